/*
 * Computes the engine's lookup tables once, during static initialisation, and offers two lookups
 * on them. Tables::build clears the arrays, then fills each table from a formula, a polynomial or
 * a constant list, rounded to integers; some entries are afterwards moved by one, which must
 * follow the loop that writes them. envPeakFactor and velocityCurve read the finished instance
 * through Tables::get, so the build has to come first. The tables lie in W without gaps, so a loop
 * that runs one entry too far overwrites the start of the next table.
 */
#include "engine/core/Tables.h"

#include "engine/core/EngineConstants.h"
#include "engine/core/FixedPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

namespace tavo {

namespace {

constexpr double kPi = std::numbers::pi;

// Round to nearest, ties to even (the default floating-point rounding mode).
int32_t rint32(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Chebyshev series sum c_i T_i(x), T_0 = 1, T_1 = x, T_(i+1) = 2 x T_i - T_(i-1).
template <std::size_t N>
double chebyshev(const double (&c)[N], double x) {
    double tPrev = 1.0;
    double t = x;
    double sum = c[0] * tPrev;
    // A one-term series has no c[1]; the test keeps that case from reading past the array.
    if (N > 1) sum += c[1] * t;
    for (std::size_t i = 2; i < N; ++i) {
        const double tNext = 2.0 * x * t - tPrev;
        tPrev = t;
        t = tNext;
        sum += c[i] * t;
    }
    return sum;
}

// Coefficients run from T_0 upwards. The argument must lie in -1..1, so build maps the parameter
// range onto it: n = 1 gives -1 and n = 50 gives 1.
constexpr double kChebDriveGain[] = {19146.95857, 16693.29019, -2877.342, -1063.032314,
                                     675.9523549, -89.55592925, -50.87945517, 29.25663926,
                                     -5.190640424, -1.249605838, 1.033718603, -0.2559861529};
// This series yields the natural logarithm of the level; build applies exp to the sum before
// rounding.
constexpr double kChebDriveLevel[] = {9.104272681, -0.3693533518, 0.2765255212, -0.1731968567,
                                      0.09221348489, -0.04237338077, 0.017066243, -0.006095500431,
                                      0.001949024805, -0.0005710990321, 0.0001421883172,
                                      -0.00004572888152};
constexpr double kChebShaperLow[] = {-20469.16757, 16663.43832, 4477.030735, -318.7485792,
                                     -362.1561828, 55.46384026, -35.7294652, -19.77686622,
                                     5.978651644, 5.257940435, -0.5667521488, -1.274272819,
                                     0.7092044569};
constexpr double kChebShaperHigh[] = {7829.540008, 4081.421534, -2334.613414, 1137.973537,
                                      -417.7393178, -22.32973337, 100.6769, -62.50561442,
                                      -56.03388549, -14.3527688, -1.875720614, -0.1178960566,
                                      0.1384225406};

// Velocity curves 1..5, points 0..31 (point 32 repeats 32767).
constexpr int32_t kVelocityPoints[5][32] = {
    {0, 2735, 5113, 7218, 9105, 10815, 12379, 13820, 15155, 16400, 17565, 18661, 19694, 20672,
     21601, 22484, 23327, 24133, 24905, 25645, 26357, 27042, 27702, 28340, 28956, 29551, 30128,
     30688, 31230, 31757, 32270, 32767},
    {0, 7312, 11255, 13971, 16044, 17722, 19131, 20346, 21414, 22366, 23225, 24009, 24728, 25393,
     26011, 26589, 27131, 27642, 28125, 28583, 29018, 29433, 29830, 30209, 30572, 30921, 31257,
     31581, 31893, 32194, 32486, 32767},
    {0, 14701, 18242, 20356, 21868, 23047, 24012, 24830, 25539, 26166, 26727, 27234, 27698, 28125,
     28520, 28888, 29233, 29557, 29862, 30151, 30425, 30685, 30934, 31172, 31399, 31617, 31827,
     32029, 32224, 32411, 32593, 32767},
    {9830, 10570, 11310, 12050, 12790, 13530, 14270, 15010, 15750, 16490, 17230, 17970, 18709,
     19449, 20189, 20929, 21669, 22409, 23149, 23889, 24629, 25369, 26109, 26849, 27589, 28328,
     29068, 29808, 30548, 31288, 32028, 32767},
    {19661, 20084, 20506, 20929, 21352, 21775, 22198, 22620, 23043, 23466, 23889, 24312, 24735,
     25157, 25580, 26003, 26426, 26849, 27271, 27694, 28117, 28540, 28963, 29385, 29808, 30231,
     30654, 31077, 31500, 31922, 32345, 32767},
};

constexpr int32_t kEchoFeedbackFactors[21] = {0,     4000,  8105,  11526, 14377, 16752, 18731,
                                              20381, 21755, 22900, 23854, 24649, 25312, 25864,
                                              26324, 26707, 27026, 27292, 27514, 27699, 27853};

constexpr int32_t kEnvPeakFactors[5] = {1, 519, 4125, 8231, 11627};

// Decay time in 2-frame ticks for a parameter value 0..50.
double decayTicks(int n) { return (std::pow(1.1146037952, n) - 1.0) * 673.91886 + 38.0859375; }

// Attack time in 2-frame ticks.
double attackTicks(int n) {
    // Value 0 has its own shorter time: the formula below would give 4.7607421875 ticks at n = 0.
    if (n == 0) return 2.1899414063789653;
    return (std::pow(1.096478190142, n) - 1.0) * 384.65847 + 4.7607421875;
}

// LFO frequency in Hz, 15 .. 200.
double lfoHz(int n) { return (std::pow(1.05, n) - 1.0) * 185.0 / 10.4673997857537 + 15.0; }

// EQ curve 1 as four polynomial segments of t in [0, 1).
double eqCurve1(int u) {
    if (u <= 11) {
        const double t = u / 12.0;
        return -311.1608392 * t * t * t + 1082.085914 * t * t - 1.705294706 * t - 3856.137363;
    }
    if (u <= 23) {
        const double t = (u - 12) / 12.0;
        return 1852.939061 * t * t + 1234.027972 * t - 3087.010989;
    }
    if (u <= 35) {
        const double t = (u - 24) / 12.0;
        return 849.7836281 * t * t * t * t - 3504.098725 * t * t * t + 3884.083093 * t * t +
               4958.957278 * t - 0.4734970913;
    }
    // The last segment also takes the end point: u = 48 gives t = 1, where the terms add up to
    // about 15299.85, stored as 15300.
    const double t = (u - 36) / 12.0;
    return -1278.407239 * t * t * t * t * t + 7043.323734 * t * t * t * t -
           16707.29494 * t * t * t + 14458.34019 * t * t + 5596.020156 * t + 6187.871041;
}

// One coefficient pair of the noise filter's fixed sections.
void filterPair(int32_t* hOut, int32_t* gOut, int n, double base, double scale, double offset,
                double sinScale) {
    const double f = std::pow(base, n) * scale - offset;
    // Angle in radians per engine frame at frequency f. With the constants passed by build, f
    // starts near 49.4 Hz at n = 0 and rises, so h below is above zero and can serve as a divisor.
    const double w = 2.0 * kPi * f / kEngineRate;
    const double s = sinScale * std::sin(w);
    const double h = 2.0 * std::sin(w / 2.0) / std::sqrt(1.0 + s);
    *hOut = rint32(16384.0 * h);
    *gOut = rint32(16384.0 * 2.0 * s / ((1.0 + s) * h));
}

}  // namespace


// Constant-initialised to zeros through the Unbuilt constructor, so no dynamic initialiser for
// this object can run later and wipe tables that an Init has already built.
constinit Tables Tables::instance{Unbuilt{}};

Tables::Init::Init() {
    // Each including translation unit constructs an Init, but a function-local static is
    // initialised once, so the first one builds and the others find the work done.
    static const bool built = (instance.build(), true);
    (void)built;
}

// Gives a separate object with its own full set of tables; the shared instance does not pass
// through here.
Tables::Tables() { build(); }

void Tables::build() {
    // Clearing first gives the words that no loop writes their 0, such as entry 0 of the four
    // distortion tables that are filled from n = 1.
    std::memset(s, 0, sizeof(s));
    std::memset(W, 0, sizeof(W));

    // Sine: the first quarter from the formula, the rest by symmetry.
    for (int k = 0; k < 512; ++k)
        s[k] = static_cast<int16_t>(
            std::min(32767.0, std::floor(32768.0 * std::sin(2.0 * kPi * k / 2048.0))));
    // The exact peak would be 32768, one more than int16_t can hold.
    s[512] = 32767;
    for (int n = 0; n <= 512; ++n) s[1024 - n] = s[n];
    // The second half is the negated mirror of the first, so s[1536] = -s[512] = -32767 and -32768
    // does not occur. At n = 1024 this writes the closing point s[2048] = 0.
    for (int n = 0; n <= 1024; ++n) s[1024 + n] = static_cast<int16_t>(-s[1024 - n]);

    // Distortion type 2: ring-modulation increment.
    for (int n = 1; n <= 50; ++n)
        W[kRingModInc + n] = rint32(8.96453 * std::pow(1.1274458, n) - 8.37823);

    // Distortion type 0: drive gain and output level.
    for (int n = 1; n <= 50; ++n)
        W[kDriveGain + n] = rint32(chebyshev(kChebDriveGain, (n - 1) / 24.5 - 1.0));
    W[kDriveGain + 4] -= 1;
    // Entry 1 is fixed at full scale and stands outside the fit, which is why the series below
    // maps 2..50, not 1..50, onto -1..1.
    W[kDriveLevel + 1] = 32767;
    for (int n = 2; n <= 50; ++n)
        W[kDriveLevel + n] = rint32(std::exp(chebyshev(kChebDriveLevel, (n - 2) / 24.0 - 1.0)));
    W[kDriveLevel + 12] -= 1;

    // Distortion type 1: sample-and-hold increment.
    for (int n = 1; n <= 50; ++n) {
        // x falls from 32112 at n = 1 to 17 at n = 50, so it stays positive over the whole
        // parameter range.
        const int32_t x = 32767 - 655 * n;
        W[kSampleHoldInc + n] = 267 + fx::mul(32500, fx::mul(x, x));
    }

    // Distortion waveshaper, two Chebyshev halves.
    for (int k = 0; k <= 128; ++k) W[kWaveshaper + k] = rint32(chebyshev(kChebShaperLow, k / 64.0 - 1.0));
    // Point 128 belongs to the lower half, where its argument is 1. This half starts one step in,
    // at k = 129 with -0.984375, and reaches 1 at k = 256.
    for (int k = 129; k <= 256; ++k)
        W[kWaveshaper + k] = rint32(chebyshev(kChebShaperHigh, (k - 128) / 64.0 - 1.0));
    // Single points are corrected by one after both halves are written; no point is in both lists.
    for (int k : {48, 120, 155, 176, 189, 225, 227}) W[kWaveshaper + k] -= 1;
    for (int k : {54, 85, 130, 151}) W[kWaveshaper + k] += 1;

    // Noise filter coefficient pairs.
    for (int n = 0; n <= 50; ++n)
        filterPair(&W[kFilter1H + n], &W[kFilter1G + n], n, 1.0867358333, 187.358977, 137.953441, 1.0);
    for (int n = 0; n <= 50; ++n)
        filterPair(&W[kFilter2H + n], &W[kFilter2G + n], n, 1.086735, 187.3628, 137.9309, 0.25);
    W[kFilter2H + 5] -= 1;
    W[kFilter2H + 32] -= 1;
    for (int n : {31, 47, 50}) W[kFilter2H + n] += 1;

    // Channel EQ curves.
    for (int u = 0; u <= 48; ++u) W[kEqCurve1 + u] = rint32(eqCurve1(u));
    for (int u : {19, 29, 34, 45}) W[kEqCurve1 + u] += 1;
    for (int u : {25, 31}) W[kEqCurve1 + u] -= 1;
    // Flat up to u = 24, then falling by 0.5 dB a step. The formula also gives 8231 at u = 24, so
    // the parts join without a jump; u = 48 ends at 2068.
    for (int u = 0; u <= 24; ++u) W[kEqCurve2 + u] = 8231;
    for (int u = 25; u <= 48; ++u)
        W[kEqCurve2 + u] = rint32(32768.0 * std::pow(10.0, -0.6 - (u - 24) / 40.0));

    // Decay times and their derived forms.
    for (int n = 0; n <= 50; ++n) {
        // All four forms are derived from the unrounded time, so one rounding does not feed
        // another. At n = 0, t = 38.0859375 gives 38, 2, 112770423 and 8; this shortest time has
        // the largest rate, and it still fits int32_t.
        const double t = decayTicks(n);
        W[kDecayTime + n] = rint32(t);
        W[kDecayTime16 + n] = rint32(t / 16.0);
        W[kDecayRate + n] = rint32(4294967296.0 / t);
        W[kDecayScaled + n] = std::min(32767, rint32(0.2150915 * t));
    }

    // Reciprocal table.
    W[kReciprocal] = 3500;
    // Entry 0 is set apart because the small offset would make it about 64820. From there the
    // formula runs from 1753 at j = 1 down to 2 at j = 1024.
    for (int j = 1; j <= 1024; ++j) W[kReciprocal + j] = rint32(1802.0 / (j + 0.0278));

    // Attack rates per 2-frame tick.
    for (int n = 0; n <= 50; ++n) W[kAttackRate + n] = rint32(2147483648.0 / attackTicks(n));

    // LFO increments (1/2^32 cycle per tick) and periods (ticks).
    for (int n = 0; n <= 49; ++n) W[kLfoInc + n] = rint32(lfoHz(n) * 2147483648.0 / kTickRate);
    // Entry 50 is a literal, while the period table below takes its entry 50 from lfoHz. A change
    // to lfoHz therefore moves that period but not this increment.
    W[kLfoInc + 50] = 22553061;
    for (int n = 0; n <= 50; ++n) W[kLfoPeriod + n] = rint32(kTickRate / lfoHz(n));

    for (int a = 0; a < 5; ++a) W[kEnvPeak + a] = kEnvPeakFactors[a];

    // Filter frequency words: mantissa and exponent of tan(pi F / rate).
    for (int j = 0; j <= 511; ++j) {
        // Runs exponentially from 50 Hz at j = 0 to 17100 Hz at j = 511. That is below half the
        // engine rate, which keeps the tangent positive and finite.
        const double f = 50.0 + 270.63492063492066 * (std::pow(2.0, 6.0 * j / 511.0) - 1.0);
        const double t = std::tan(kPi * f / kEngineRate);
        int k = 0;
        const double m = std::frexp(t, &k);  // t = m 2^k, 0.5 <= m < 1
        W[kFilterMantissa + j] = rint32(32768.0 * m);
        // The sign is turned: t = m / 2^stored. At 50 Hz t is about 0.0041, so k = -7 and 7 is
        // stored; near the top t exceeds 1 and the stored value is negative.
        W[kFilterExponent + j] = -k;
    }

    // Inverse square roots.
    for (int j = 0; j <= 511; ++j)
        W[kInvSqrt + j] = std::min(32767, rint32(32768.0 / std::sqrt(1.0 + j / 8.0)));
    // Closing point, the rounded value of 32768 / sqrt(65). The limit in the loop above matters at
    // j = 0, where the formula gives 32768.
    W[kInvSqrt + 512] = 4064;

    // Velocity curves 1..5 at W[4679 + 33 c + i].
    for (int c = 1; c <= 5; ++c) {
        for (int i = 0; i < 32; ++i) W[kVelocityCurves - 33 + 33 * c + i] = kVelocityPoints[c - 1][i];
        // velocityCurve reads point i + 1 as well, so velocities 124..127 (i = 31) need this extra
        // point. Being equal to point 31, it keeps them all at 32767.
        W[kVelocityCurves - 33 + 33 * c + 32] = 32767;
    }

    for (int i = 0; i < 21; ++i) W[kEchoFeedback + i] = kEchoFeedbackFactors[i];
}

int32_t envPeakFactor(int a) {
    // Short lengths come from the table, and zero or negative ones use entry 0. This also keeps a
    // = 0 away from the division below.
    if (a <= 4) return Tables::get()->W[Tables::kEnvPeak + std::max(a, 0)];
    // The integer quotient is the negated exponent in Q15. At a = 5 it is 27162, within 16 bits,
    // while a = 4 would give 33953, which is not.
    const int32_t x = -(135812 / a);
    const int32_t x2 = fx::mul(x, x);
    const int32_t x3 = fx::mul(x2, x);
    const int32_t x4 = fx::mul(x2, x2);
    const int32_t x5 = fx::mul(x2, x3);
    const int32_t x6 = fx::mul(x5, x);
    const int64_t q7 = static_cast<int64_t>(x6) * x * 2;
    const int32_t x7 = fx::round16(q7);
    const int64_t q8 = static_cast<int64_t>(x7) * x * 2;
    // The sum is kept in Q31: x * 65536 lifts x from Q15, and 1 << 31 is 1.0. The factors 32768,
    // 10922, 2730 and 546 are 65536 divided by 2, 6, 24 and 120, cut to integers, as in the series
    // of e^x.
    int64_t acc = static_cast<int64_t>(x) * 65536;
    acc = fx::add40(acc, static_cast<int64_t>(x2) * 32768);
    acc = fx::add40(acc, int64_t{1} << 31);
    acc = fx::add40(acc, static_cast<int64_t>(x3) * 10922);
    acc = fx::add40(acc, static_cast<int64_t>(x4) * 2730);
    acc = fx::add40(acc, static_cast<int64_t>(x5) * 546);
    acc = fx::add40(acc, q7);
    acc = fx::add40(acc, q8);
    return fx::round16(acc);
}

int32_t velocityCurve(int curve, int velocity) {
    const int v = std::clamp(velocity, 0, 127);
    const int c = std::clamp(curve, 0, 5);
    // The straight line has no table and ends at 32512 for velocity 127, whereas curves 1..5 end
    // at 32767.
    if (c == 0) return v * 256;
    const int32_t* p = &Tables::get()->W[Tables::kVelocityCurves + 33 * (c - 1)];
    const int i = v / 4;
    const int f = v % 4;
    const int32_t a = p[i];
    const int32_t b = p[i + 1];
    // Linear interpolation in quarters. Curve 1 at velocity 6 has i = 1 and f = 2, so it lies
    // halfway from 2735 to 5113: 2735 + (2 * 2378 >> 2) = 3924.
    return a + ((f * (b - a)) >> 2);
}

}  // namespace tavo
