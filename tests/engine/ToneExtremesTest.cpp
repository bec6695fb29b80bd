#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/FixedPoint.h"
#include "engine/ToneChannel.h"
#include "tests/engine/ToneDriver.h"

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
    std::vector<Corner> out;
    ToneSettings low;
    low.spectra = 0;
    low.timbre = 0;
    low.timbEnv = 0;
    low.timbDec = 0;
    low.punch = 4;
    low.decayType = 0;
    low.decay = 0;
    low.decLo = 1;
    low.pitch = 0;
    low.bend = 0;
    low.bendTime = 0;
    out.push_back({"all low", low});

    ToneSettings high;
    high.spectra = 99;
    high.timbre = 50;
    high.timbEnv = 50;
    high.timbDec = 50;
    high.punch = 5;
    high.decayType = 1;
    high.decay = 50;
    high.decLo = 51;
    high.pitch = 255;
    high.bend = 100;
    high.bendTime = 50;
    out.push_back({"all high", high});

    ToneSettings mixedA = high;
    mixedA.decayType = 0;
    mixedA.decay = 0;
    mixedA.decLo = 0;
    mixedA.pitch = 0;
    mixedA.punch = 3;
    out.push_back({"high timbre, fast decay, low pitch", mixedA});

    ToneSettings mixedB = low;
    mixedB.decayType = 1;
    mixedB.decay = 50;
    mixedB.pitch = 255;
    mixedB.bend = 100;
    mixedB.spectra = 50;
    out.push_back({"low timbre, long linear decay, high pitch", mixedB});
    return out;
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
