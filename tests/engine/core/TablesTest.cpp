// Golden checksums lock the results here; after a deliberate change,
// TAVO_PRINT_GOLDENS=1 build/release/tests/tavo_engine_tests --gtest_filter='Tables.*'
// prints every checksum line ready to paste (tests/engine/GoldenChecksum.h).
#include "engine/core/Tables.h"

#include "tests/engine/GoldenChecksum.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tavo;

namespace {

// Dereferences without a check, so Tables::get() must return a non-null pointer.
const Tables& tables() { return *Tables::get(); }

}  // namespace

TEST(Tables, SineEdgeValuesAndSymmetry) {
    struct Case { int k; int value; };
    // A full turn is 2048 steps. The listed values match 32768 * sin(2 * pi * k / 2048) with the
    // fraction dropped: k = 1 is 100.53 and gives 100. The peak is held at 32767, and the trough
    // is its negative, not -32768.
    const Case cases[] = {{0, 0},     {1, 100},     {256, 23170}, {511, 32767}, {512, 32767},
                          {1024, 0},  {1536, -32767}, {2048, 0},  {768, 23170}, {1280, -23170}};
    for (const Case& c : cases) EXPECT_EQ(tables().s[c.k], c.value) << "s[" << c.k << "]";
    for (int n = 0; n <= 512; ++n) EXPECT_EQ(tables().s[1024 - n], tables().s[n]) << n;
    // The second half is the first turned about 1024 and negated: n = 512 pairs s[1536] with
    // s[512]. At n = 1024 it reads s[2048], so the table needs that closing entry beyond one turn.
    for (int n = 0; n <= 1024; ++n) EXPECT_EQ(tables().s[1024 + n], -tables().s[1024 - n]) << n;
}

TEST(Tables, SelectedWords) {
    struct Case { const char* what; int index; int32_t value; };
    // All families share the array W, each found by its start offset. Velocity curves take 33
    // points each and are stored from curve 1, so curve 4 starts at 3 * 33 = 99 and curve 5 ends
    // at 4 * 33 + 32 = 164. The entry for decay time / 16 drops the fraction: 152344 / 16 = 9521.5
    // gives 9521.
    const Case cases[] = {
        {"ring-mod inc 0", Tables::kRingModInc + 0, 0},
        {"ring-mod inc 50", Tables::kRingModInc + 50, 3600},
        {"drive gain 0", Tables::kDriveGain + 0, 0},
        {"drive gain 50", Tables::kDriveGain + 50, 32459},
        {"drive level 0", Tables::kDriveLevel + 0, 0},
        {"drive level 1", Tables::kDriveLevel + 1, 32767},
        {"drive level 45", Tables::kDriveLevel + 45, 7336},
        {"drive level 50", Tables::kDriveLevel + 50, 7336},
        {"sample-hold inc 0", Tables::kSampleHoldInc + 0, 0},
        {"sample-hold inc 49", Tables::kSampleHoldInc + 49, 281},
        {"sample-hold inc 50", Tables::kSampleHoldInc + 50, 267},
        {"waveshaper 0", Tables::kWaveshaper + 0, -32768},
        {"waveshaper 128", Tables::kWaveshaper + 128, 0},
        {"waveshaper 256", Tables::kWaveshaper + 256, 10240},
        {"EQ curve 2 entry 0", Tables::kEqCurve2 + 0, 8231},
        {"EQ curve 2 entry 24", Tables::kEqCurve2 + 24, 8231},
        {"decay time 0", Tables::kDecayTime + 0, 38},
        {"decay time 50", Tables::kDecayTime + 50, 152344},
        {"decay time / 16, 50", Tables::kDecayTime16 + 50, 9521},
        {"decay rate 50", Tables::kDecayRate + 50, 28193},
        {"decay scaled 50", Tables::kDecayScaled + 50, 32767},
        {"reciprocal 0", Tables::kReciprocal + 0, 3500},
        {"reciprocal 1", Tables::kReciprocal + 1, 1753},
        {"reciprocal 2", Tables::kReciprocal + 2, 889},
        {"reciprocal 1024", Tables::kReciprocal + 1024, 2},
        {"attack rate 0", Tables::kAttackRate + 0, 980612377},
        {"LFO inc 50", Tables::kLfoInc + 50, 22553061},
        {"LFO period 50", Tables::kLfoPeriod + 50, 95},
        {"inverse sqrt 0", Tables::kInvSqrt + 0, 32767},
        {"inverse sqrt 512", Tables::kInvSqrt + 512, 4064},
        {"velocity curve 1 point 0", Tables::kVelocityCurves + 0, 0},
        {"velocity curve 1 point 32", Tables::kVelocityCurves + 32, 32767},
        {"velocity curve 4 point 0", Tables::kVelocityCurves + 99, 9830},
        {"velocity curve 5 point 32", Tables::kVelocityCurves + 164, 32767},
        {"echo feedback 1", Tables::kEchoFeedback + 1, 4000},
        {"echo feedback 20", Tables::kEchoFeedback + 20, 27853},
        {"last word", Tables::kWords - 1, 27853},
    };
    for (const Case& c : cases) EXPECT_EQ(tables().W[c.index], c.value) << c.what;
}

TEST(Tables, WordsNoTableSetsAreZero) {
    // A nonzero word here means that a table was written below kRingModInc, for example through a
    // wrong offset.
    for (int i = 0; i < Tables::kRingModInc; ++i) ASSERT_EQ(tables().W[i], 0) << i;
}

TEST(Tables, FilterFrequencyMantissaIsNormalised) {
    for (int j = 0; j < 512; ++j) {
        // A mantissa from 16384 to 32767 is 0.5 up to just under 1.0 in Q15, which keeps its top
        // value bit set. The exponent then carries the scale as a right shift: 7 at entry 0 puts
        // the value between 1/256 and 1/128.
        EXPECT_GE(tables().W[Tables::kFilterMantissa + j], 16384) << j;
        EXPECT_LE(tables().W[Tables::kFilterMantissa + j], 32767) << j;
    }
    EXPECT_EQ(tables().W[Tables::kFilterExponent + 0], 7);
    // 17100 Hz is above a quarter of the rate: tan is above 1, the exponent negative.
    EXPECT_LT(tables().W[Tables::kFilterExponent + 511], 0);
}

// Whole-table checksums: any change to a formula, a constant or a correction shows here.
TEST(Tables, ChecksumsOfEveryTableFamily) {
    // Each case gives a start offset, a word count and the expected checksum. Splitting by family
    // shows which table moved, while the last case also covers words outside the listed ranges.
    // The counts must follow the table sizes: 461 is four tables of 51 entries plus a waveshaper
    // of 257, and 165 is five curves of 33 points.
    const test::ChecksumCase cases[] = {
        {"distortion (ring-mod, drive, sample-hold, shaper)", Tables::kRingModInc, 461, 0x11982eecfa285806ull},
        {"filter pairs", Tables::kFilter1H, 204, 0x8eb687671707fa3ull},
        {"EQ curves", Tables::kEqCurve1, 98, 0xbbc73125289f303eull},
        {"decay times", Tables::kDecayTime, 204, 0x1900ec061e031e21ull},
        {"reciprocals", Tables::kReciprocal, 1025, 0xaebeecd4cd7472d2ull},
        {"attack rates", Tables::kAttackRate, 51, 0x79ae33abd42138cbull},
        {"LFO", Tables::kLfoInc, 102, 0xfa1d79234c101986ull},
        {"envelope peak factors", Tables::kEnvPeak, 5, 0x846c1a7ec6f15c8dull},
        {"filter frequency words", Tables::kFilterMantissa, 1024, 0xbf0e04e18419e3a7ull},
        {"inverse square roots", Tables::kInvSqrt, 513, 0x2de2dd71c2cac766ull},
        {"velocity curves", Tables::kVelocityCurves, 165, 0xa01a2e6ca685caf4ull},
        {"echo feedback", Tables::kEchoFeedback, 21, 0xc867ce0df9553783ull},
        {"all words", 0, Tables::kWords, 0xbfd443e4a01463c1ull},
    };
    test::expectChecksums(tables().W, cases);
    // The sine table is a separate array outside W, so the checksum of all words does not cover
    // it.
    const uint64_t sine = test::tableChecksum(tables().s, Tables::kSineSize);
    test::expectGolden(sine, 0xf869ff32f3abefaull, "sine: checksum " + test::hex64(sine));
}

TEST(Tables, FirstUseFromManyThreadsGivesOneObject) {
    // The vector has its full size before the threads start, and each thread writes only its own
    // element, so no lock is needed.
    std::vector<const Tables*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = Tables::get(); });
    // Joining first makes the writes to seen visible to this thread before the comparison below
    // reads them.
    for (auto& t : threads) t.join();
    for (const Tables* p : seen) EXPECT_EQ(p, Tables::get());
}

TEST(EnvPeakFactor, TableAndPolynomial) {
    struct Case { int a; int32_t factor; };
    // Zero and negative lengths give 1, not 0. The kEnvPeak family holds five words, which fits
    // lengths 0 to 4 coming from the table and longer ones from the polynomial. The last three
    // cases show the factor resting at 32767, even for the largest int.
    const Case cases[] = {{-5, 1},       {-1, 1},       {0, 1},        {1, 519},
                          {2, 4125},     {3, 8231},     {4, 11627},    {5, 12784},
                          {20, 26635},   {1000, 32634}, {135812, 32767}, {135813, 32767},
                          {2147483647, 32767}};
    for (const Case& c : cases) EXPECT_EQ(envPeakFactor(c.a), c.factor) << "a = " << c.a;
}

TEST(EnvPeakFactor, RisesWithLengthAndStaysQ15) {
    // Starting from the factor for 4 makes the first comparison span the change from table to
    // polynomial, where a mismatch would show as a drop. Equal neighbours are allowed because a
    // rising curve in whole Q15 steps can repeat a value.
    int32_t previous = envPeakFactor(4);
    for (int a = 5; a <= 40000; ++a) {
        const int32_t f = envPeakFactor(a);
        ASSERT_GE(f, previous) << a;
        ASSERT_LE(f, 32767) << a;
        previous = f;
    }
}

TEST(VelocityCurve, Readings) {
    struct Case { int curve; int velocity; int32_t value; };
    // Curve 0 is velocity * 256, so 127 gives 32512 and falls short of full scale. Curves 1 to 5
    // have 33 points for 128 velocities, so many readings must fall between stored points.
    const Case cases[] = {
        {0, 1, 256},      {0, 127, 32512},  {0, 64, 16384},
        {1, 123, 32642},  {4, 4, 10570},    {4, 0, 9830},    {1, 1, 683},
        {2, 2, 3656},     {5, 6, 20295},    {3, 5, 15586},
        // Out-of-range input is clamped to curve 0..5, velocity 0..127.
        {-1, 10, 2560},   {6, 127, 32767},  {1, 200, 32767}, {0, -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(velocityCurve(c.curve, c.velocity), c.value)
            << "curve " << c.curve << " velocity " << c.velocity;
    // Curve 0 is left out because it gives only 124 * 256 = 31744 at velocity 124; the other five
    // are already flat at full scale there.
    for (int curve = 1; curve <= 5; ++curve)
        for (int v = 124; v <= 127; ++v) EXPECT_EQ(velocityCurve(curve, v), 32767) << curve << " " << v;
}
