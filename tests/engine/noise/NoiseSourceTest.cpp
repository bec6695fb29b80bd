// The seven noise generators and the words each channel takes.
#include "engine/noise/NoiseSource.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavo;

TEST(NoiseSource, StartsAtMultiplesOfTheGoldenRatioWord) {
    NoiseSource n;
    const uint32_t expected[7] = {0, 0x9E3779B9u, 0x3C6EF372u, 0xDAA66D2Bu, 0x78DDE6E4u, 0x1715609Du, 0xB54CDA56u};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(n.s[static_cast<size_t>(i)], expected[i]);
}

TEST(NoiseSource, FirstSharedWordOfAnEvenChannelIs13849) {
    NoiseSource n;
    n.step();
    EXPECT_EQ(n.s[0], 907633515u);
    EXPECT_EQ(n.word(0, false), 13849);
    // Odd channels hear the upper half mixed with the lower half.
    const uint32_t s0 = n.s[0];
    EXPECT_EQ(n.word(1, false), static_cast<int32_t>(s0 ^ (s0 << 16)) >> 16);
}

TEST(NoiseSource, SharedWordsPairUpAndIndependentWordsDiffer) {
    NoiseSource n;
    for (int frame = 0; frame < 100; ++frame) {
        n.step();
        EXPECT_EQ(n.word(0, false), n.word(2, false));
        EXPECT_EQ(n.word(2, false), n.word(4, false));
        EXPECT_EQ(n.word(1, false), n.word(3, false));
        EXPECT_EQ(n.word(3, false), n.word(5, false));
        std::set<int> independent;
        for (int c = 0; c < 6; ++c) {
            const int w = n.word(c, true);
            EXPECT_EQ(w, static_cast<int32_t>(n.s[static_cast<size_t>(c) + 1]) >> 16);
            EXPECT_GE(w, -32768);
            EXPECT_LE(w, 32767);
            independent.insert(w);
        }
        EXPECT_EQ(independent.size(), 6u);
    }
}

// Stepping the shared stream alone and catching the independent streams up later
// gives every stream the state of plain steps, after any number of missed steps.
TEST(NoiseSource, CatchUpGivesTheStatesOfPlainSteps) {
    for (int missed : {0, 1, 2, 3, 7, 64, 1000, 65537, 1000003}) {
        NoiseSource plain;
        NoiseSource lazy;
        for (int k = 0; k < 5; ++k) {
            plain.step();
            lazy.step();
        }
        for (int k = 0; k < missed; ++k) {
            plain.step();
            lazy.stepShared();
            ASSERT_EQ(lazy.s[0], plain.s[0]);
        }
        EXPECT_EQ(lazy.behind, static_cast<uint64_t>(missed));
        lazy.catchUp();
        EXPECT_EQ(lazy.behind, 0u);
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lazy.s[i], plain.s[i]) << missed << " " << i;
        plain.step();
        lazy.step();
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lazy.s[i], plain.s[i]) << missed << " " << i;
    }
}
