// The tone/noise mix law.
#include "engine/chain/Mix.h"

#include <gtest/gtest.h>

using namespace tavo;

TEST(MixLaw, ToneGainFollowsTheSquareLawUpToTheCentre) {
    const struct { int mix, gain; } cases[] = {
        {0, 0}, {10, 8188}, {19, 29559}, {20, 32766}, {21, 32767}, {30, 32767}, {40, 32767},
    };
    for (const auto& c : cases) EXPECT_EQ(mix::toneGain(c.mix), c.gain) << "mix " << c.mix;
}

TEST(MixLaw, NoiseWordDependsOnTheTypeOnlyThroughItsSectionCount) {
    // Columns: mix, word for single-section types (LP12, BP6, HP12), word for
    // two-section types (LP24, BP12, HP24, HPHC).
    const struct { int mix, single, twoSection; } cases[] = {
        {0, 65532, 65534}, {20, 65532, 65534}, {21, 59118, 62244},
        {30, 16376, 32760}, {40, 0, 0},
    };
    for (const auto& c : cases) {
        for (int type : {0, 2, 4}) EXPECT_EQ(mix::noiseWord(c.mix, type), c.single) << c.mix << " type " << type;
        for (int type : {1, 3, 5, 6})
            EXPECT_EQ(mix::noiseWord(c.mix, type), c.twoSection) << c.mix << " type " << type;
    }
}
