/*
 * Renders one default hit on each wave of the bank, ring and TBridge models and checks that it
 * sounds, dies away, keeps within range and repeats exactly. The codes are picked through
 * toneModelOfCode, so a remapped code enters or leaves the sweep by itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ToneChannel.h"
#include "engine/ToneTables.h"
#include "tests/engine/ToneDriver.h"

namespace tavo {
namespace {

using test::ToneDriver;

// The wave codes whose families the sweep covers.
std::vector<int> sweptWaves() {
    std::vector<int> codes;
    for (int code = 0; code < 40; ++code) {
        const ToneModel m = toneModelOfCode(code);
        if (m == ToneModel::TBridge || m == ToneModel::Ring || m == ToneModel::BankPair || m == ToneModel::Bank) {
            codes.push_back(code);
        }
    }
    return codes;
}

std::vector<int64_t> renderHit(int code, size_t frames) {
    ToneSettings s;
    s.wave = code;
    ToneDriver d(0, s);
    // These frames are discarded; the hit lands on a channel that is already running.
    d.render(100);
    d.hit();
    return d.render(frames);
}

TEST(ToneWaves, EveryWaveSoundsDecaysAndRepeats) {
    // About three seconds at the engine rate.
    constexpr size_t kFrames = 3 * 38086;
    for (int code : sweptWaves()) {
        const std::vector<int64_t> a = renderHit(code, kFrames);
        const int64_t early = test::peak(a, 0, 4000);
        const int64_t late = test::peak(a, kFrames - 4000, kFrames);
        EXPECT_GT(early, 500) << "wave " << code;
        EXPECT_LT(late, early / 4) << "wave " << code;
        for (int64_t v : a) {
            // The value shifted right by 16 must fit a signed 16-bit word.
            ASSERT_LT(v >> 16, 32768) << "wave " << code;
            ASSERT_GE(v >> 16, -32768) << "wave " << code;
        }
        // A second render from a fresh driver must match every frame, so no state may carry over
        // between drivers.
        EXPECT_EQ(a, renderHit(code, kFrames)) << "wave " << code;
    }
}

}  // namespace
}  // namespace tavo
