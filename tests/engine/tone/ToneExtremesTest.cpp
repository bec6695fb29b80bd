#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/FixedPoint.h"
#include "engine/tone/ToneChannel.h"
#include "tests/engine/tone/ToneDriver.h"

namespace tavo {
namespace {

using test::ToneDriver;

// Every tone setting at its ends and a few mixed corners: the arithmetic of every
// model must stay within its widths (the sanitizer build checks for overflow and
// bad shifts) and the 40-bit output range, and render the same twice.
struct Corner {
    const char* name;
    ToneSettings s;
};

std::vector<Corner> corners() {
    const ToneSettings low{.spectra = 0, .timbre = 0, .timbEnv = 0, .timbDec = 0, .punch = 4, .decayType = 0,
                           .decay = 0, .decLo = 1, .pitch = 0, .bend = 0, .bendTime = 0};
    const ToneSettings high{.spectra = 99, .timbre = 50, .timbEnv = 50, .timbDec = 50, .punch = 5, .decayType = 1,
                            .decay = 50, .decLo = 51, .pitch = 255, .bend = 100, .bendTime = 50};

    ToneSettings mixedA = high;
    mixedA.decayType = 0;
    mixedA.decay = 0;
    mixedA.decLo = 0;
    mixedA.pitch = 0;
    mixedA.punch = 3;

    ToneSettings mixedB = low;
    mixedB.decayType = 1;
    mixedB.decay = 50;
    mixedB.pitch = 255;
    mixedB.bend = 100;
    mixedB.spectra = 50;

    return {{"all low", low},
            {"all high", high},
            {"high timbre, fast decay, low pitch", mixedA},
            {"low timbre, long linear decay, high pitch", mixedB}};
}

// Loud and soft hits, chromatic offsets beyond both ends of the pitch table, a
// spectra and timbre sweep while sounding, and a long tail that renormalises the
// envelopes to their last count before the final hits.
std::vector<int64_t> play(int code, const ToneSettings& base) {
    ToneSettings s = base;
    s.wave = code;
    ToneDriver d(3, s);
    std::vector<int64_t> out;
    out.reserve(24000);
    auto run = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) out.push_back(d.frame());
    };
    run(40);
    d.hit(32767, 0);
    run(1500);
    d.hit(300, 134);
    run(1500);
    d.hit(32767, -300);
    run(500);
    d.changeSpectraTimbre(99 - s.spectra, 50 - s.timbre);
    run(500);
    d.changeSpectraTimbre(s.spectra, s.timbre);
    run(12000);
    d.hit(1, 0);
    run(200);
    d.hit(32767, 0);
    d.hit(32767, 0);
    run(4000);
    d.tone.choke();
    run(500);
    return out;
}

TEST(ToneExtremes, EveryWaveAtTheEndsOfEverySettingStaysInRange) {
    for (const Corner& c : corners()) {
        for (int code = 0; code < 40; ++code) {
            const std::vector<int64_t> a = play(code, c.s);
            for (size_t i = 0; i < a.size(); ++i) {
                ASSERT_LE(a[i], fx::kSat40Max) << c.name << ", wave " << code << ", frame " << i;
                ASSERT_GE(a[i], fx::kSat40Min) << c.name << ", wave " << code << ", frame " << i;
            }
            EXPECT_EQ(a, play(code, c.s)) << c.name << ", wave " << code;
        }
    }
}

}  // namespace
}  // namespace tavo
