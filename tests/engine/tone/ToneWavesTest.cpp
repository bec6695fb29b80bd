/*
 * Plays whole hits through the driver and judges the rendered sound by its peaks, without looking
 * into the models' arithmetic. One test checks that each wave sounds, dies away, stays within 16
 * bits and renders the same twice. The other changes the wave under a sounding hit, for every
 * ordered pair of a few chosen waves, and follows the channel through the fade, the change of
 * model and the next hit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneTables.h"
#include "tests/engine/tone/ToneDriver.h"

namespace tavo {
namespace {

using test::ToneDriver;

// Every wave code.
std::vector<int> sweptWaves() {
    std::vector<int> codes;
    for (int code = 0; code < 40; ++code) codes.push_back(code);
    return codes;
}

// Runs 100 frames before the hit and drops them. The hit is only queued, so it starts in the first
// frame returned.
std::vector<int64_t> renderHit(int code, size_t frames) {
    ToneSettings s;
    s.wave = code;
    ToneDriver d(0, s);
    d.render(100);
    d.hit();
    return d.render(frames);
}

TEST(ToneWaves, EveryWaveSoundsDecaysAndRepeats) {
    constexpr size_t kFrames = 2 * 38086;
    for (int code : sweptWaves()) {
        const std::vector<int64_t> a = renderHit(code, kFrames);
        const int64_t early = test::peak(a, 0, 4000);
        const int64_t late = test::peak(a, kFrames - 4000, kFrames);
        EXPECT_GT(early, 500) << "wave " << code;
        EXPECT_LT(late, early / 4) << "wave " << code;
        for (int64_t v : a) {
            ASSERT_LT(v >> 16, 32768) << "wave " << code;
            ASSERT_GE(v >> 16, -32768) << "wave " << code;
        }
        // The second render uses a new driver with freshly seeded random streams, so even waves
        // that draw random numbers must match exactly.
        EXPECT_EQ(a, renderHit(code, kFrames)) << "wave " << code;
    }
}

// One wave of each family, of each bank and FM model, and two analog models.
const int kFamilyWaves[] = {7, 0, 35, 38, 23, 36, 28, 29, 21};

TEST(ToneWaves, SwitchingWhileAHitSoundsSilencesThenStartsTheNewModel) {
    for (int from : kFamilyWaves) {
        for (int to : kFamilyWaves) {
            if (from == to) continue;
            ToneSettings s;
            s.wave = from;
            ToneDriver d(0, s);
            d.render(100);
            d.hit();
            const std::vector<int64_t> before = d.render(600);
            const ToneModel oldModel = d.tone.model;
            d.changeWave(to);
            // The old model keeps running, silenced, until the 1016th frame.
            std::vector<int64_t> pending(1015);
            for (size_t i = 0; i < pending.size(); ++i) {
                pending[i] = d.frame();
                ASSERT_EQ(d.tone.model, oldModel) << from << " -> " << to << " frame " << i;
            }
            // The first 600 frames are left out to give the fade time to work.
            EXPECT_LT(test::peak(pending, 600, 1015), test::peak(before, 400, 600) / 4) << from << " -> " << to;
            // This is frame 1016: the wave timer runs first in a frame, so the new model is in
            // place before it renders.
            d.frame();
            EXPECT_EQ(d.tone.model, toneModelOfCode(to)) << from << " -> " << to;
            EXPECT_EQ(d.tone.settings.wave, to);
            // The new model starts from its entry reset: silent until hit.
            EXPECT_LT(test::peak(d.render(500), 0, 500), 16) << from << " -> " << to;
            d.hit();
            const std::vector<int64_t> after = d.render(3000);
            EXPECT_GT(test::peak(after, 0, 3000), 1000) << from << " -> " << to;
            // And back: the first wave sounds again at its next hit.
            d.changeWave(from);
            // The wait must outlast the 1016 frames of the switch, as an earlier hit would finish
            // the switch itself.
            d.render(2000);
            d.hit();
            EXPECT_GT(test::peak(d.render(3000), 0, 3000), 1000) << from << " -> " << to << " -> " << from;
        }
    }
}

}  // namespace
}  // namespace tavo
