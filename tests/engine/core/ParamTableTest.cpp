/*
 * Guards the parameter table, the defaults built from it and the wave numbering against accidental
 * edits. General checks walk every parameter for order, value range and bit layout, and spot
 * checks then compare chosen rows with literal numbers. Both are needed: a consistent but wrong
 * row passes the general checks.
 */
#include "engine/core/ParamTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavo;

TEST(ParamTable, RowsAreInParamOrderAndFitTheirBitFields) {
    for (int p = 0; p < kNumParams; ++p) {
        const ParamInfo& info = paramInfo(static_cast<Param>(p));
        EXPECT_EQ(static_cast<int>(info.id), p);
        // Lookup must return the table's own row, not a copy, so that paramInfo and direct
        // indexing agree.
        EXPECT_EQ(&info, paramTable() + p);
        // The largest value must fit the unsigned field: tone_pitch has 8 bits, so 255 < 256 just
        // passes.
        EXPECT_LT(info.max, 1 << info.bitWidth) << info.name;
        EXPECT_GE(info.def, 0) << info.name;
        EXPECT_LE(info.def, info.max) << info.name;
    }
}

TEST(ParamTable, BitFieldsDoNotOverlapAndEndAtBit205) {
    std::set<int> used;
    int end = 0;
    for (int p = 0; p < kNumParams; ++p) {
        const ParamInfo& info = paramInfo(static_cast<Param>(p));
        // insert reports false for a bit that an earlier field already claimed, which exposes an
        // overlap.
        for (int b = info.bitOffset; b < info.bitOffset + info.bitWidth; ++b)
            EXPECT_TRUE(used.insert(b).second) << info.name << " bit " << b;
        end = std::max(end, info.bitOffset + info.bitWidth);
    }
    // end is one past the last used bit: pan starts at 200 and is 6 wide, giving 206.
    EXPECT_EQ(end, 206);
    for (int b : {0, 1, 16, 17, 18, 19, 20, 21, 28, 29, 54, 55, 56, 97, 98, 99, 100, 101, 133, 134, 135})
        EXPECT_EQ(used.count(b), 0u) << "bit " << b;
}

TEST(ParamTable, SelectedRows) {
    struct Row { Param p; const char* name; int code, offset, width, max, def; };
    const Row rows[] = {
        {Param::noise_filter_type, "noise_filter_type", 30, 2, 3, 6, 0},
        {Param::noise_dec_lo, "noise_dec_lo", 38, 42, 6, 51, 0},
        {Param::echo_bpm, "echo_bpm", -1, 71, 10, 570, 90},
        {Param::tone_wave, "tone_wave", 0, 102, 6, 39, 26},
        {Param::tone_dec_lo, "tone_dec_lo", 8, 147, 6, 51, 0},
        {Param::tone_pitch, "tone_pitch", 9, 153, 8, 255, 120},
        {Param::mute_group, "mute_group", 92, 192, 1, 1, 0},
        {Param::pan, "pan", 91, 200, 6, 40, 20},
    };
    for (const Row& r : rows) {
        const ParamInfo& info = paramInfo(r.p);
        EXPECT_EQ(info.name, r.name);
        EXPECT_EQ(info.hostCode, r.code) << r.name;
        EXPECT_EQ(info.bitOffset, r.offset) << r.name;
        EXPECT_EQ(info.bitWidth, r.width) << r.name;
        EXPECT_EQ(info.max, r.max) << r.name;
        EXPECT_EQ(info.def, r.def) << r.name;
    }
}

TEST(ParamTable, DefaultChannelMatchesDefaults) {
    const ChannelParams params;
    // Values follow Param order. An added parameter without a value here is expected to be 0,
    // because C++ zero-fills the rest of the array.
    const int expected[kNumParams] = {0, 25, 0, 0, 0, 0, 25, 0, 0, 0, 24, 25, 90, 0, 0, 50, 26,
                                      50, 25, 0, 25, 0, 0, 25, 0, 120, 50, 25, 0, 0, 20, 0, 50, 20};
    for (int p = 0; p < kNumParams; ++p) EXPECT_EQ(params[p], expected[p]) << p;
}

TEST(WaveCodes, PermutationAndRange) {
    for (int bad : {-1, 40, -1000, 1000}) {
        EXPECT_EQ(waveCodeFromIndex(bad), -1);
        EXPECT_EQ(waveIndexFromCode(bad), -1);
    }
    std::set<int> codes;
    for (int i = 0; i < kNumWaves; ++i) {
        codes.insert(waveCodeFromIndex(i));
        // The round trip also rules out shared codes, since one code cannot map back to two
        // indices.
        EXPECT_EQ(waveIndexFromCode(waveCodeFromIndex(i)), i);
    }
    EXPECT_EQ(codes.size(), 40u);
    EXPECT_EQ(waveCodeFromIndex(26), 7);   // d1 Drum head 1, the default wave
    EXPECT_EQ(waveCodeFromIndex(0), 23);   // A1 Sine
    EXPECT_EQ(waveCodeFromIndex(39), 20);  // d11 Drum head 11
}
