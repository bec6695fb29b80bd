/*
 * Fills a table of integer words from closed formulas evaluated in double precision, and selects
 * constant partial data and tone models by wave code. An Init object triggers build() on the
 * shared instance, which clears V and then writes it section by section. Most sections stand
 * alone, but the wave-34 bend cap reads the wave-34 pitch word written just before it. Four curves
 * add small integer corrections, looked up by index, after rounding. The lookup functions at the
 * end read constant arrays rather than V, so they do not depend on build() having run.
 */
#include "engine/tone/ToneTables.h"

#include "engine/core/EngineConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavo {

namespace {

// Partial data of the harmonic-bank waves: rows 0..20 are wave codes 0..20, row 21 is code 27.
constexpr BankWave kBank[22] = {
    {2, 1, 0, {0, 32767, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {32767, 32767, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // row 0
    {16, 2, 2, {0, 32767, 16384, 10923, 8192, 6554, 5461, 4681, 4096, 3641, 3277, 2979, 2731, 2521, 2341, 2185}, {32767, 16423, 11627, 8231, 6538, 5193, 4629, 4125, 3677, 3277, 2920, 2603, 2320, 2068, 1642, 1464}},  // row 1
    {16, 2, 2, {0, 32767, 32767, 16384, 10923, 8192, 6554, 5461, 4681, 4096, 3641, 3277, 2979, 2731, 2521, 2341}, {32767, 16423, 11627, 8231, 6538, 5193, 4629, 4125, 3677, 3277, 2920, 2603, 2320, 2068, 1642, 1464}},  // row 2
    {16, 2, 2, {0, 32767, 16384, 21845, 13107, 9362, 7282, 5958, 5041, 4369, 3855, 3449, 3121, 2849, 2621, 2427}, {32767, 0, 16423, 11627, 8231, 6538, 5193, 4629, 4125, 3677, 3277, 2920, 2603, 2320, 2068, 1642}},  // row 3
    {16, 2, 2, {0, 16384, 10923, 8192, 6554, 5461, 4681, 4096, 3641, 3277, 2979, 2731, 2521, 2341, 2185, 2048}, {32767, 16423, 11627, 8231, 6538, 5193, 4629, 4125, 3677, 3277, 2920, 2603, 2320, 2068, 1642, 1464}},  // row 4
    {16, 2, 2, {0, 8908, 8505, 8341, 8548, 8537, 8565, 8528, 8521, 8503, 8567, 8513, 8496, 8522, 8517, 8512}, {32767, 16423, 11627, 8231, 6538, 5193, 4629, 4125, 3677, 3277, 2920, 2603, 2320, 2068, 1642, 1464}},  // row 5
    {16, 2, 2, {0, 11028, 10844, 10982, 11011, 10923, 10947, 10941, 11048, 10954, 10977, 10964, 10967, 10979, 10972, 10971}, {32767, 16423, 11627, 8231, 6538, 5193, 4629, 4125, 3677, 3277, 2920, 2603, 2320, 2068, 1642, 1464}},  // row 6
    {16, 1, 0, {0, 14418, 12971, 2445, 1062, 7053, 9431, 1221, 5884, 3760, 5989, 466, 2755, 423, 3136, 1049}, {32767, 5193, 654, 654, 583, 1163, 1642, 2320, 1642, 924, 519, 583, 368, 368, 207, 184}},  // row 7
    {16, 1, 0, {0, 23921, 1515, 29871, 6251, 4533, 3773, 689, 7916, 4646, 1428, 2986, 1445, 3022, 2233, 1872}, {32767, 4629, 4629, 3677, 924, 1036, 654, 368, 292, 463, 328, 260, 146, 260, 73, 65}},  // row 8
    {16, 1, 0, {0, 22464, 734, 30017, 6304, 4449, 4563, 4612, 2943, 683, 5355, 3069, 2981, 1447, 2221, 1442}, {32767, 10362, 5827, 3677, 1642, 368, 654, 260, 823, 368, 260, 368, 146, 260, 82, 46}},  // row 9
    {16, 1, 0, {0, 16384, 18350, 17644, 10832, 6978, 6768, 2992, 3512, 1896, 2816, 3705, 3510, 1421, 2960, 2763}, {32767, 0, 8231, 4125, 2068, 1305, 1036, 734, 654, 583, 519, 463, 413, 368, 328, 292}},  // row 10
    {16, 1, 1, {0, 21955, 12754, 12570, 3369, 3610, 6170, 6666, 1458, 447, 2588, 970, 3668, 3879, 3707, 3724}, {32767, 16423, 13045, 10362, 8231, 6538, 5193, 4125, 3277, 2603, 2068, 1843, 1464, 1163, 1036, 924}},  // row 11
    {16, 1, 1, {0, 20098, 14218, 850, 13439, 457, 8691, 2239, 4334, 3029, 2310, 3453, 4783, 6020, 288, 1712}, {23197, 4125, 9235, 7335, 7335, 7335, 5193, 5193, 3676, 3676, 3277, 2920, 2920, 2067, 1842, 1642}},  // row 12
    {16, 1, 0, {0, 15729, 10406, 9410, 2480, 4005, 7570, 1669, 5266, 5905, 2563, 2094, 3617, 1054, 4827, 3560}, {32767, 11627, 5827, 4629, 2320, 1464, 1305, 1036, 924, 734, 654, 519, 413, 328, 260, 184}},  // row 13
    {16, 1, 0, {0, 19005, 2074, 11313, 1305, 7669, 7119, 3063, 2801, 2581, 2755, 3879, 6279, 1656, 2866, 2592}, {32767, 10362, 5827, 4125, 2920, 2320, 1305, 924, 734, 654, 583, 463, 413, 368, 328, 260}},  // row 14
    {16, 1, 1, {0, 31775, 16636, 11034, 8380, 19820, 7385, 3343, 20497, 15833, 1830, 469, 10697, 483, 6347, 598}, {32767, 328, 1036, 9235, 1163, 1642, 11627, 1163, 583, 292, 164, 116, 92, 52, 29, 29}},  // row 15
    {16, 1, 1, {0, 31457, 32767, 8922, 13107, 16805, 26053, 13497, 12465, 10755, 9316, 8166, 7263, 6380, 6165, 5309}, {32767, 1036, 18427, 0, 0, 9235, 734, 3277, 1843, 463, 130, 232, 146, 33, 15, 15}},  // row 16
    {16, 1, 0, {0, 32569, 16683, 10923, 12721, 25191, 12861, 10387, 6315, 1857, 6973, 2434, 2142, 3613, 6624, 751}, {32767, 463, 368, 14637, 184, 232, 823, 207, 146, 52, 52, 92, 26, 26, 21, 15}},  // row 17
    {14, 1, 1, {0, 29491, 14314, 31568, 21336, 32767, 10822, 19971, 15164, 6026, 5435, 5081, 9634, 4051, 0, 0}, {32767, 0, 16423, 10362, 6538, 4629, 3277, 2068, 1464, 1036, 734, 519, 413, 328, 0, 0}},  // row 18
    {16, 1, 0, {0, 16225, 3617, 12360, 487, 3016, 502, 4822, 3234, 4954, 3196, 388, 537, 5889, 608, 1037}, {32767, 2920, 10362, 924, 924, 823, 823, 463, 1036, 413, 184, 164, 164, 184, 184, 232}},  // row 19
    {16, 1, 0, {0, 9667, 9489, 981, 11526, 3312, 4992, 3277, 959, 2207, 3906, 3080, 3678, 3881, 1690, 2869}, {32767, 5827, 5827, 2603, 2320, 1036, 654, 232, 260, 104, 65, 146, 41, 37, 37, 33}},  // row 20
    {16, 1, 0, {0, 9667, 9489, 981, 11526, 3312, 4992, 3277, 959, 2207, 3906, 3080, 3678, 3881, 1690, 2869}, {32767, 5827, 5827, 2920, 2603, 1305, 823, 328, 368, 164, 104, 260, 92, 82, 73, 65}},  // row 21
};

// Ratio steps of the ring partials: row 0 for code 38 (and any other), row 1 for code 39.
constexpr RingSteps kRing[2] = {
    RingSteps{0, 15729, 17934, 14738, 17568, 15420, 17258, 15740, 16916, 15683},
    RingSteps{0, 32767, 32767, 32767, 20480, 15124, 12072, 10082, 9156, 7910},
};

// Ratio steps of the cymbal partials: row 0 for code 21 (and any other), row 1 for code 22.
constexpr CymbalSteps kCymbal[2] = {
    CymbalSteps{0, 11385, 3847, 6271, 9805, 2105},
    CymbalSteps{0, 18521, 3186, 13190, 1242, 11683},
};

// Tone model of each wave code 0..39.
constexpr uint8_t kModelOfCode[40] = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0..9
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 10..19
    12, 10, 10, 0,  2,  3,  1,  12, 8,  9,   // 20..29
    9,  9,  8,  8,  9,  6,  4,  5,  7,  7,   // 30..39
};

// Corrections (index, delta) added to rounded values of the formulas.
struct Correction { int index; int delta; };

// Deltas for the kCymbalC2 words, indexed by s. At s = 55, for example, 1 is added to the rounded
// polynomial; an index not listed gets 0.
constexpr Correction kResCorrC2[] = {{55, +1}, {57, +1}, {77, -1}, {88, +1}, {90, +1}, {98, -1}};
// Deltas for the kCymbalC3 words, also indexed by s and independent of the C2 list.
constexpr Correction kResCorrC3[] = {{7, +1},  {8, +1},  {14, +1}, {23, -1}, {25, -1},
                                     {40, +1}, {46, +1}, {47, +1}, {68, -1}, {69, -1},
                                     {77, -1}, {78, -1}, {89, +1}, {90, +1}, {92, +1}};
// Deltas for the mantissas at kTimbDecRecip, indexed by i. The exponent words beside them are
// never corrected.
constexpr Correction kTimbDecCorrR[] = {
    {1, +1},  {2, +1},  {4, -1},  {5, -1},  {9, -1},  {12, +1}, {13, -1}, {16, -1}, {17, -1},
    {19, +1}, {20, +1}, {22, -1}, {23, -1}, {25, +1}, {28, -1}, {29, +1}, {30, +1}, {31, -1},
    {32, -2}, {36, +1}, {40, -1}, {41, -1}, {42, -1}, {44, -1}, {45, -1}};
// Deltas for the mantissas at kTimbDecWords. They are added after the clamp to 32767, so the clamp
// does not bound the corrected value.
constexpr Correction kTimbDecCorrT[] = {
    {5, +1},  {10, +1}, {11, -1}, {15, -1}, {18, +1}, {20, -1}, {22, +1}, {23, +1}, {25, -1},
    {27, +1}, {28, +1}, {29, -1}, {30, -1}, {31, +1}, {32, +1}, {35, -1}, {37, -1}, {38, -1},
    {40, +1}, {42, +1}, {47, -1}};

// Scans the whole list, so the entries need no order. The first match wins, and a second entry
// with the same index would have no effect.
template <std::size_t N>
int correction(const Correction (&list)[N], int index) {
    for (const Correction& c : list)
        if (c.index == index) return c.delta;
    return 0;
}

// Round to nearest, ties to even (the default floating-point rounding mode).
double rintd(double v) { return std::nearbyint(v); }
// The rounded value must fit in 32 bits, because an out-of-range conversion from double is
// undefined. Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t rint32(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Polynomial coefficients of the timbre-decay logarithm, three segments.
constexpr double kTimbDecC0[] = {-5.999993, 4.06763, 0.373193, -0.117519, 0.093623, -0.334173, 0.064745};
// Middle segment, i = 12..29. Its constant term of -1.852472 almost meets the first segment's
// value at j = 1, which is about -1.852494, so the curve has no visible jump at i = 12.
constexpr double kTimbDecC1[] = {-1.852472, 5.328175, -3.784412, -5.294851, 0.368211,
                                 29.869897, -49.388106, 32.597068, -8.047081};
// Last segment, i = 30..50. At j = 1 the coefficients sum to about -0.00003, which makes the
// factor practically 1 at i = 50.
constexpr double kTimbDecC2[] = {-0.203455, 0.199036, -0.016791, 0.03437, -0.013189};

// Sum of c_k J^k, k upward, J^k by repeated multiplication.
template <std::size_t N>
double polynomial(const double (&c)[N], double j) {
    // Terms are added from the lowest power upward. Nested evaluation would be equal on paper but
    // can differ in the last bits, and so can the rounded words to which the corrections are
    // added.
    double sum = 0.0;
    double power = 1.0;
    for (std::size_t k = 0; k < N; ++k) {
        sum += c[k] * power;
        power = j * power;
    }
    return sum;
}

// log2 of the timbre-decay factor M_i, i = 0..50 (-6 at 0, about 0 at 50).
double timbDecLog(int i) {
    // Each segment has its own local argument starting at 0: i = 6 gives j = 0.5 in the first,
    // while i = 30 gives j = 0 in the last. The coefficients fit only with these offsets and
    // divisors.
    if (i <= 11) return polynomial(kTimbDecC0, i / 12.0);
    if (i <= 29) return polynomial(kTimbDecC1, (i - 12) / 18.0);
    return polynomial(kTimbDecC2, (i - 30) / 20.0);
}

// Pitch n = 0..255 as a multiple of 440 Hz (n = 138 is A4; n = 120 middle C).
double pitchFactor(int n) { return std::pow(2.0, (0.5 * n - 69.0) / 12.0); }

}  // namespace


// The Unbuilt tag picks the constexpr constructor, so the zeros are in place before any dynamic
// initialiser runs. The default constructor calls build() and could not satisfy constinit.
constinit ToneTables ToneTables::instance{Unbuilt{}};

// Every including unit constructs an Init, but the function-local static runs build() for the
// first one only. The comma expression gives the void call a bool value to store.
ToneTables::Init::Init() {
    static const bool built = (instance.build(), true);
    (void)built;
}

// An object made this way computes its own full copy of the table; the shared instance does not
// pass through here.
ToneTables::ToneTables() { build(); }

void ToneTables::build() {
    std::memset(V, 0, sizeof(V));

    // Pitch, cymbal and wave-34 tables and the one-pole coefficients, one pass over n.
    for (int n = 0; n < 256; ++n) {
        // 28835840 is 440 x 65536, so n = 138, where the factor is 1, gives the increment of 440
        // Hz. Each n is half a semitone, and 24 steps double the increment.
        V[kPitch + n] = rint32(pitchFactor(n) * 28835840.0 / kEngineRate);
        V[kCymbalPitch + n] = rint32(static_cast<double>(n * 800) / 255.0 + 224.0);
        V[kWave34Pitch + n] = rint32(std::pow(2.0, n * 0.015625) * 21602471.569841843 / kEngineRate);
        // Solves pitch x (1 + cap / 32) = 32768, half a cycle per frame. An increment of 1024
        // gives (32 - 1) x 32 = 992. The pitch word above must already be written, or this divides
        // by zero.
        V[kWave34BendCap + n] = rint32((32768.0 / V[kWave34Pitch + n] - 1.0) * 32.0);
        V[kOnePole + n] = static_cast<int32_t>(std::floor(
            (1.0 - std::exp(pitchFactor(n) * 440.0 * -6.283185307179586 / kEngineRate)) * 32768.0));
    }

    // Bend words: exponent p and mantissa e with e 2^-p close to y 32768.
    for (int b = 0; b <= 100; ++b) {
        // The centre, b = 50, keeps both words 0. Sent through the search, its zero offset would
        // fit at once and store exponent 16 instead.
        int32_t p = 0;
        int32_t e = 0;
        if (b != 50) {
            const double x = std::abs(b - 50) / 50.0;
            // w is the bend in octaves, from -4 at b = 0 to 9 at b = 100, with slightly different
            // curves on each side.
            const double w = b < 50 ? -4.0 * std::pow(x, 1.55) : 9.0 * std::pow(x, 1.551);
            // The offset from an unbent ratio of 1, divided by 1024: (512 - 1) / 1024 at b = 100
            // and (1/16 - 1) / 1024 at b = 0.
            const double y = (std::pow(2.0, w) - 1.0) * 0.0009765625;
            // The largest exponent whose mantissa fits; none fitting leaves both 0.
            for (int q = 16; q >= -40; --q) {
                // For b = 100, y x 32768 is 16352: q = 2 gives 65408, too large, and q = 1 gives
                // 32704, so the pair is (1, 32704). For b = 0 it is -30, which ends as (10,
                // -30720).
                const double m = rintd(y * 32768.0 * std::ldexp(1.0, q));
                if (m >= -32767.0 && m <= 32767.0) {
                    p = q;
                    e = static_cast<int32_t>(m);
                    break;
                }
            }
        }
        V[kBendWords + 2 * b] = p;
        V[kBendWords + 2 * b + 1] = e;
    }

    // Bend envelope decay per 32-frame tick.
    for (int t = 0; t <= 49; ++t)
        V[kBendDecay + t] = rint32((24876.17 * std::pow(0.831761, t)) + (t * -32.771 + 1654.93));
    // The loop stops at 49, so the last entry is set directly. It is the smallest of a falling
    // curve that starts at 26531.
    V[kBendDecay + 50] = 19;

    // Time rates: per-2-frame step of a 32-bit ramp.
    for (int n = 0; n <= 49; ++n) {
        const double seconds = ((std::pow(2.0, 0.08 * n) - 1.0) * 0.198) / 15.0 + 0.002;
        // The step that carries the ramp through its full 2^32 range in the given seconds, 0.002
        // at n = 0. The tick count must exceed 2, or the step would not fit a signed word.
        V[kTimeRates + n] = rint32(4294967296.0 / (seconds * kTickRate));
    }
    V[kTimeRates + 50] = 1127704;

    // Arcsine, as a phase in 1/65536 cycle.
    for (int j = 0; j < 1024; ++j)
        V[kArcsine + j] = rint32(std::asin((j - 512) * 0.001953125) * 10430.378350470453);

    // The seven 100-entry tables, one pass over s.
    for (int s = 0; s < 100; ++s) {
        // Four pieces cover s: semitone steps from 1/8 up to s = 35, much finer steps around the
        // ratio 1 at s = 50, and semitone steps again from s = 65.
        double ratio = 0.0;
        if (s <= 35)
            ratio = std::pow(2.0, s / 12.0) * 0.125;
        else if (s <= 50)
            ratio = std::pow(2.0, (s - 50) / 180.0);
        else if (s <= 64)
            ratio = std::pow(2.0, (s - 50) / 168.0);
        else
            ratio = std::pow(2.0, (s - 63) / 12.0);
        // At s = 99 the ratio is 2^3 = 8, and 8 x 4096 = 32768 is one too many for a signed 16-bit
        // value, hence the cap.
        V[kRatio + s] = std::min(32767, rint32(ratio * 4096.0));

        // Stored as the ratio minus 1, so s = 50 gives 0, s = 74 gives 1024 and s = 26 gives -512.
        V[kStretch + s] = rint32((std::pow(2.0, (s - 50) / 24.0) - 1.0) * 1024.0);

        if (s < 50) {
            // Floor rounds toward minus infinity, not toward 0: s = 49 gives -107.75 and stores
            // -108.
            V[kBankStretch + s] = static_cast<int32_t>(std::floor((50 - s) * -431 * 0.25));
        } else {
            const double c = std::floor((655 * s - 32750) * 0.125);
            // Adds a square term, c + c x c / 32768. At s = 99, c is 4011, the term rounds to 491
            // and the word is 4502. At s = 50, c is 0, which continues the lower branch.
            V[kBankStretch + s] = static_cast<int32_t>(c + rintd(c * 2.0 * c * (1.0 / 65536.0)));
        }

        V[kSemitoneRatio + s] = rint32(std::pow(2.0, (s - 50) / 12.0) * 1024.0);
        V[kQuarterToneRatio + s] = rint32(std::pow(2.0, (s - 50) / 24.0) * 4096.0);

        const double j = s / 99.0;
        const double j2 = j * j;
        const double j3 = j * j2;
        const double j4 = j * j3;
        const double j5 = j * j4;
        // Regrouping these sums can change the last bits and, near a half, the rounded word that
        // the correction expects. At s = 99, j is exactly 1 and the result is 21091.
        V[kCymbalC2 + s] = rint32(j5 * 1888.2 + (j4 * -6050.954 + (j3 * 791.464 +
                                  ((j * 11.8 + 5134.946) + j2 * 19315.906)))) +
                           correction(kResCorrC2, s);
        V[kCymbalC3 + s] = rint32(j5 * -124.815 + (j4 * -163.486 + (j3 * -698.693 +
                                  ((j * -23.276 + 9347.446) + j2 * -2430.844)))) +
                           correction(kResCorrC3, s);
    }

    // Gain pairs (exponent word, mantissa).
    for (int g = 0; g < 128; ++g) {
        // The pair for g = 64 is unity gain, held as 32767 because 32768 does not fit. Below it
        // the gain falls by 6/64 dB per step, to -6 dB and a mantissa of 16422 at g = 0.
        int32_t first = 0;
        int32_t mantissa = 32767;
        if (g < 64) {
            mantissa = static_cast<int32_t>(
                std::floor(std::pow(10.0, ((6 * g - 384) * 0.015625) / 20.0) * 32768.0));
        } else if (g > 64) {
            // Gains above 1 exceed Q15, so the mantissa holds half the gain and the exponent word
            // -1 marks the doubling. For g = 65 the pair is (-1, 16428).
            first = -1;
            mantissa = static_cast<int32_t>(
                std::floor(std::pow(10.0, ((g - 64) * 1.5 * 0.015625) / 20.0) * 16384.0));
        }
        V[kGainPairs + 2 * g] = first;
        V[kGainPairs + 2 * g + 1] = mantissa;
    }

    // Timbre-decay words and their reciprocals.
    for (int i = 0; i <= 50; ++i) {
        const double m = std::pow(2.0, timbDecLog(i));
        auto scaled = [m](int e) { return rintd(32768.0 * std::ldexp(1.0, e) / m); };
        // Finds the exponent that puts the reciprocal's mantissa in 16384..32767: the first loop
        // lowers it until the value fits, the second raises it if the value is too small. Both end
        // because m is a positive power of 2.
        int e = 0;
        while (scaled(e) > 32767.0) --e;
        int p = e;
        while (scaled(p) < 16384.0) ++p;
        // Both pairs mean mantissa / 32768 x 2^-exponent. At i = 0, m is about 1/64 and p = -7, so
        // the factor is stored as (5, 16384) and its reciprocal 64 as (-7, 16384).
        V[kTimbDecWords + 2 * i] = -2 - p;
        V[kTimbDecWords + 2 * i + 1] =
            std::min(32767, rint32(m * std::ldexp(1.0, -2 - p) * 32768.0)) + correction(kTimbDecCorrT, i);
        V[kTimbDecRecip + 2 * i] = p;
        V[kTimbDecRecip + 2 * i + 1] = rint32(32768.0 * std::ldexp(1.0, p) / m) + correction(kTimbDecCorrR, i);
    }

    // T-bridge level tables.
    V[kTBridgeLevelA] = 32767;
    // Entry 0 lies before the curve, so k is stored at 1 + k. The level is flat up to k = 24, then
    // falls 0.36 dB per step to -9 dB at k = 49.
    for (int k = 0; k <= 49; ++k)
        V[kTBridgeLevelA + 1 + k] =
            k <= 24 ? 32767 : rint32(std::pow(10.0, ((k - 24) * -0.36) / 20.0) * 32768.0);
    V[kTBridgeLevelB] = 0;
    // Rises from -29.04 dB at k = 0 to -6 dB at k = 24, then more slowly to 0 dB at k = 49, where
    // 32768 is capped to 32767. Entry 0 is a true zero.
    for (int k = 0; k <= 49; ++k) {
        if (k <= 24)
            V[kTBridgeLevelB + 1 + k] = rint32(std::pow(10.0, ((24 - k) * -0.96 + -6.0) / 20.0) * 32768.0);
        else
            V[kTBridgeLevelB + 1 + k] =
                std::min(32767, rint32(std::pow(10.0, (((49 - k) * -6) / 25.0) / 20.0) * 32768.0));
    }
}

// The map's numbers are cast straight to ToneModel, so renumbering the enum means changing the map
// as well. Code 23, for example, holds 0 and gives Sine.
ToneModel toneModelOfCode(int code) {
    if (code < 0 || code > 39) return ToneModel::Bank;
    return static_cast<ToneModel>(kModelOfCode[code]);
}

// Codes that belong to other models also get a valid row, so a caller need not check first. The
// reference points to constant static data and stays valid throughout the program.
const BankWave& bankWave(int code) {
    if (code >= 0 && code <= 20) return kBank[code];
    if (code == 27) return kBank[21];
    return kBank[7];
}

const RingSteps& ringSteps(int code) { return kRing[code == 39 ? 1 : 0]; }

const CymbalSteps& cymbalSteps(int code) { return kCymbal[code == 22 ? 1 : 0]; }

}  // namespace tavo
