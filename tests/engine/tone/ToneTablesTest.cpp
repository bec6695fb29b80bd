// Golden checksums lock the results here; after a deliberate change,
// TAVO_PRINT_GOLDENS=1 build/release/tests/tavo_engine_tests --gtest_filter='ToneTables.*'
// prints every checksum line ready to paste (tests/engine/GoldenChecksum.h).
#include "engine/tone/ToneTables.h"

#include "tests/engine/GoldenChecksum.h"

#include <gtest/gtest.h>

using namespace tavo;

// Codes 1 and 20 stand in the table and the loop below fills in 2 to 19, so together they cover 0
// to 39 without a gap. The last two rows, 40 and -1, pin the fallback: a code past either end
// selects the Bank model.
TEST(ToneTables, ModelOfEveryWaveCode) {
    struct Case { int code; ToneModel model; };
    const Case cases[] = {
        {0, ToneModel::BankPair}, {1, ToneModel::Bank},     {20, ToneModel::Bank},
        {21, ToneModel::Cymbal},  {22, ToneModel::Cymbal},  {23, ToneModel::Sine},
        {24, ToneModel::Saw},     {25, ToneModel::Square},  {26, ToneModel::Triangle},
        {27, ToneModel::Bank},    {28, ToneModel::FmChain}, {29, ToneModel::FmStack},
        {30, ToneModel::FmStack}, {31, ToneModel::FmStack}, {32, ToneModel::FmChain},
        {33, ToneModel::FmChain}, {34, ToneModel::FmStack}, {35, ToneModel::TBridge},
        {36, ToneModel::HpSquare}, {37, ToneModel::Pulse},  {38, ToneModel::Ring},
        {39, ToneModel::Ring},    {40, ToneModel::Bank},    {-1, ToneModel::Bank},
    };
    // The code goes into the failure message because many rows expect the same model, so the model
    // alone would not tell which row failed.
    for (const Case& c : cases) EXPECT_EQ(toneModelOfCode(c.code), c.model) << "code " << c.code;
    for (int code = 2; code <= 19; ++code) EXPECT_EQ(toneModelOfCode(code), ToneModel::Bank) << code;
}

// Addresses are compared where two codes must share one row, since equal contents would not prove
// that. Codes 30 and -1 must both resolve to the very row of code 7, which is the fallback.
TEST(ToneTables, PartialDataRowsByWaveCode) {
    // Asking twice for one code must give the same object, so callers can hold the reference: it
    // points into stored data, not at a fresh copy.
    EXPECT_EQ(&bankWave(27), &bankWave(27));
    EXPECT_EQ(bankWave(27).levels[3], 2920);  // row 21 differs from row 20 here
    EXPECT_EQ(bankWave(20).levels[3], 2603);
    EXPECT_EQ(&bankWave(30), &bankWave(7));
    EXPECT_EQ(&bankWave(-1), &bankWave(7));
    EXPECT_EQ(bankWave(0).count, 2);
    EXPECT_EQ(bankWave(18).count, 14);
    EXPECT_EQ(bankWave(1).type, 2);
    EXPECT_EQ(bankWave(1).shift, 2);
    EXPECT_EQ(bankWave(16).steps[15], 5309);
    // A first step of 0 is required for codes 0 to 27, including 21 to 26, which other models
    // play.
    for (int code = 0; code <= 27; ++code) EXPECT_EQ(bankWave(code).steps[0], 0) << code;

    // The ring and cymbal lookups have fallbacks of their own: a code that is not theirs gets the
    // row of their first wave, so ring code 0 reads the row of 38 and cymbal code 5 the row of 21.
    EXPECT_EQ(ringSteps(38)[1], 15729);
    EXPECT_EQ(&ringSteps(0), &ringSteps(38));
    EXPECT_EQ(ringSteps(39)[9], 7910);
    EXPECT_EQ(cymbalSteps(21)[1], 11385);
    EXPECT_EQ(&cymbalSteps(5), &cymbalSteps(21));
    EXPECT_EQ(cymbalSteps(22)[5], 11683);
}

namespace {

// All the tone tables lie in one array of words, and the table constants are offsets into it. The
// tests below therefore index from this single base pointer.
const int32_t* V() { return ToneTables::get()->V; }

}  // namespace

// Indices are mostly written as plain numbers, so a table that moves within the array fails here
// even if its contents are right. Paired tables store exponent then mantissa, two words per entry:
// bend 50 is at 1024 + 2 * 50 = 1124, with its mantissa at 1125. The arcsine is centred, so its
// zero lies 512 words after its start at 1328, at 1840.
TEST(ToneTables, SelectedWords) {
    struct Case { const char* what; int index; int32_t value; };
    const Case cases[] = {
        {"pitch 120 (middle C)", 120, 450},
        {"pitch 0", 0, 14},
        {"pitch 255", 255, 22217},
        {"cymbal pitch 0", 256, 224},
        {"cymbal pitch 255", 511, 1024},
        {"wave-34 pitch 0", 512, 567},
        {"wave-34 bend cap 0", 768, 1817},
        {"bend 50 exponent", 1124, 0},
        {"bend 50 mantissa", 1125, 0},
        {"bend 100 exponent", 1224, 1},
        {"bend 100 mantissa", 1225, 32704},
        {"bend 0 exponent", 1024, 10},
        {"bend 0 mantissa", 1025, -30720},
        {"bend decay 0", 1226, 26531},
        {"bend decay 49", 1275, 52},
        {"bend decay 50", 1276, 19},
        {"time rate 0", 1277, 112770423},
        {"time rate 50", 1327, 1127704},
        {"arcsine -1", 1328, -16384},
        {"arcsine 0", 1840, 0},
        {"arcsine last", 2351, 15732},
        {"ratio 0", 2352, 512},
        {"ratio 50", 2352 + 50, 4096},
        {"ratio 99 (clipped)", 2352 + 99, 32767},
        {"stretch 0", 2708, -782},
        {"stretch 50", 2708 + 50, 0},
        {"bank stretch 0", 2808, -5388},
        {"bank stretch 50", 2808 + 50, 0},
        {"bank stretch 99", 2808 + 99, 4502},
        {"semitone ratio 50", 2908 + 50, 1024},
        {"quarter-tone ratio 50", 3008 + 50, 4096},
        {"gain pair 0 exponent", 3108, 0},
        {"gain pair 0 mantissa", 3109, 16422},
        {"gain pair 64 exponent", 3108 + 128, 0},
        {"gain pair 64 mantissa", 3109 + 128, 32767},
        {"gain pair 127 exponent", 3108 + 254, -1},
        {"gain pair 127 mantissa", 3109 + 254, 19419},
        {"timbre-decay word 0 exponent", 3364, 5},
        {"timbre-decay word 0 mantissa", 3365, 16384},
        {"timbre-decay reciprocal 0 exponent", 3466, -7},
        {"timbre-decay reciprocal 0 mantissa", 3467, 16384},
        {"T-bridge level A 0", 3568, 32767},
        {"T-bridge level B 0", 3619, 0},
        {"T-bridge level B 50", 3619 + 50, 32767},
    };
    // The message gives both the label and the index, as a wrong value can come from a changed
    // formula or from a shifted table.
    for (const Case& c : cases) EXPECT_EQ(V()[c.index], c.value) << c.what << " (V[" << c.index << "])";
}

// The sign of the mantissa carries the direction of the bend: negative below setting 50, positive
// above it. Bend 0, for instance, holds exponent 10 and mantissa -30720, and bend 100 holds 1 and
// 32704.
TEST(ToneTables, BendPairsKeepTheirMantissaInRange) {
    for (int b = 0; b <= 100; ++b) {
        const int32_t p = V()[ToneTables::kBendWords + 2 * b];
        const int32_t e = V()[ToneTables::kBendWords + 2 * b + 1];
        // Only an upper limit is checked for the exponent.
        EXPECT_LE(p, 16) << b;
        // The lower limit is -32767 and not -32768, so the mantissa can be negated and still fit a
        // signed 16-bit word.
        EXPECT_GE(e, -32767) << b;
        EXPECT_LE(e, 32767) << b;
        // Setting 50 takes neither branch, because its mantissa is exactly 0; SelectedWords checks
        // that value.
        if (b < 50) {
            EXPECT_LT(e, 0) << b;
        } else if (b > 50) {
            EXPECT_GT(e, 0) << b;
        }
    }
}

// The two timbre-decay tables must stay in step, entry by entry, so changing the exponents of one
// means changing the other. Entry 0 shows the rule: the reciprocal exponent is -7, so the word
// exponent must be -2 + 7 = 5.
TEST(ToneTables, TimbreDecayReciprocalsAreNormalised) {
    for (int i = 0; i <= 50; ++i) {
        const int32_t p = V()[ToneTables::kTimbDecRecip + 2 * i];
        EXPECT_EQ(V()[ToneTables::kTimbDecWords + 2 * i], -2 - p) << i;
        // The mantissa limits are one wider at each end than the usual normalised range of 16384
        // to 32767, which leaves room for rounding.
        EXPECT_GE(V()[ToneTables::kTimbDecRecip + 2 * i + 1], 16383) << i;
        EXPECT_LE(V()[ToneTables::kTimbDecRecip + 2 * i + 1], 32768) << i;
    }
}

// Whole-table checksums: any change to a formula, a constant or a correction shows here.
TEST(ToneTables, ChecksumsOfEveryTable) {
    // Each row gives a name, a start offset, a length in words and the expected checksum. Lengths
    // count words, not entries, so a table of pairs has twice its entries: 101 bends make 202
    // words and 51 timbre decays make 102. The last row runs over the whole array, so it also
    // catches a change in a word that no other row covers.
    const test::ChecksumCase cases[] = {
        {"pitch", ToneTables::kPitch, 256, 0xa1fd6bc17622d421ull},
        {"cymbal pitch", ToneTables::kCymbalPitch, 256, 0xb3a56fb4a6cfa90bull},
        {"wave-34 pitch", ToneTables::kWave34Pitch, 256, 0x48ab867570dd395dull},
        {"wave-34 bend cap", ToneTables::kWave34BendCap, 256, 0xee346048e4cf0924ull},
        {"bend words", ToneTables::kBendWords, 202, 0xe2ddc8477ed1b838ull},
        {"bend decay", ToneTables::kBendDecay, 51, 0xfeded3036b5e7f16ull},
        {"time rates", ToneTables::kTimeRates, 51, 0x32854495845ba17cull},
        {"arcsine", ToneTables::kArcsine, 1024, 0x6a6fbf517b513910ull},
        {"ratio", ToneTables::kRatio, 100, 0x8313b3f4f6bfe46cull},
        {"one-pole", ToneTables::kOnePole, 256, 0xf89466b62f0049d8ull},
        {"stretch", ToneTables::kStretch, 100, 0x5f59452a41107abfull},
        {"bank stretch", ToneTables::kBankStretch, 100, 0x6b70363040441a3ull},
        {"semitone ratio", ToneTables::kSemitoneRatio, 100, 0xab77c21a1e9a9e1dull},
        {"quarter-tone ratio", ToneTables::kQuarterToneRatio, 100, 0x483c1592d33eb389ull},
        {"gain pairs", ToneTables::kGainPairs, 256, 0xd07b028eae96281ull},
        {"timbre-decay words", ToneTables::kTimbDecWords, 102, 0x46904c4e76247063ull},
        {"timbre-decay reciprocals", ToneTables::kTimbDecRecip, 102, 0xcdd029c9cb71a053ull},
        {"T-bridge level A", ToneTables::kTBridgeLevelA, 51, 0x80e97c89d8a2e005ull},
        {"T-bridge level B", ToneTables::kTBridgeLevelB, 51, 0x2f53c9fe8b428546ull},
        {"cymbal C2", ToneTables::kCymbalC2, 100, 0xf14c00964a62e9cdull},
        {"cymbal C3", ToneTables::kCymbalC3, 100, 0x4cdf2b832e51b01dull},
        {"all words", 0, ToneTables::kWords, 0x413f6f8df950e3e3ull},
    };
    test::expectChecksums(V(), cases);
}

// Folds the data of every code into one number, going one code past each end of 0 to 39 so that
// the fallback rows are locked too. Multiplying by 31 before each addition makes the order count,
// so the same rows under swapped codes give another sum. The arithmetic is unsigned and may wrap
// freely.
TEST(ToneTables, ChecksumOfThePartialData) {
    uint64_t sum = 0;
    for (int code = -1; code <= 40; ++code) {
        const BankWave& b = bankWave(code);
        // The three single fields are copied into an array because the checksum reads a run of
        // 32-bit words.
        const int32_t head[3] = {b.count, b.type, b.shift};
        sum = sum * 31 + test::tableChecksum(head, 3);
        // All 16 slots are summed whatever the count says, so entries past the count are locked as
        // well; wave 0 has a count of only 2.
        sum = sum * 31 + test::tableChecksum(b.steps.data(), 16);
        sum = sum * 31 + test::tableChecksum(b.levels.data(), 16);
        sum = sum * 31 + test::tableChecksum(ringSteps(code).data(), 10);
        sum = sum * 31 + test::tableChecksum(cymbalSteps(code).data(), 6);
    }
    test::expectGolden(sum, 0xf17fca3394be893dull, "partial data: checksum " + test::hex64(sum));
}
