#pragma once
// Drives one tone channel frame by frame the way the engine does: the wave timer
// every frame, one tick group per frame from a 16-bit tick counter on the engine's
// schedule (engine/core/TickSchedule.h, re-phased when a hit is due), queued hits started after the group
// (finish a pending switch, latch the settings, trigger), then the frame rendered.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/EngineConstants.h"
#include "engine/core/TickSchedule.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneRandom.h"

namespace tavo::test {

class ToneDriver {
public:
    static constexpr int kDefaultVelocity = 80 * 256;  // velocity 80 on the linear curve
    static constexpr int kDefaultGain = 32766;          // the tone gain of the centre mix

    explicit ToneDriver(int channelIndex = 0, const ToneSettings& initial = ToneSettings{})
        : settings(initial), channel(channelIndex) {
        tone.setGain(kDefaultGain);
        // As the engine builds a channel: latch, then set once more.
        tone.finishWaveSwitch();
        tone.set(settings, 0);
        tone.set(settings, 0);
    }

    // Queues a hit with a velocity word (and pitch offset) for the next frame.
    void hit(int velocityWord = kDefaultVelocity, int offset = 0) {
        if (pendingCount < pending.size()) pending[pendingCount++] = {velocityWord, offset};
    }

    // A tone_wave change while running: a timed switch over kWaveSwitchFrames frames.
    void changeWave(int code) {
        settings.wave = code;
        if (code != tone.targetWave()) tone.changeWave(code, kWaveSwitchFrames, true);
    }

    // tone_spectra or tone_timbre changed while running: they act at once.
    void changeSpectraTimbre(int spectra, int timbre) {
        settings.spectra = spectra;
        settings.timbre = timbre;
        ToneSettings s = tone.settings;
        s.wave = tone.targetWave();
        s.spectra = spectra;
        s.timbre = timbre;
        tone.set(s, 0);
    }

    int64_t frame() {
        tone.waveTick();
        if (pendingCount > 0) counter = rephasedTickCounter(counter);
        runGroup();
        for (size_t i = 0; i < pendingCount; ++i) {
            tone.finishWaveSwitch();
            tone.set(settings, 0);
            tone.pitchOffset = pending[i].offset;
            tone.trigger(pending[i].velocity, random, channel);
        }
        pendingCount = 0;
        const int64_t out = tone.process();
        counter = static_cast<uint16_t>(counter + 1);
        return out;
    }

    // Renders n frames into out (which must have room), without allocating.
    void render(int64_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i) out[i] = frame();
    }

    std::vector<int64_t> render(size_t n) {
        std::vector<int64_t> out(n);
        render(out.data(), n);
        return out;
    }

    ToneChannel tone;
    XorShiftRandom random;
    ToneSettings settings;
    int channel;
    uint16_t counter = 0;

private:
    void runGroup() {
        switch (tickGroup(counter)) {
            case TickGroup::F2: tone.tickF2(); break;
            case TickGroup::F4: tone.tickF4(); break;
            case TickGroup::F16: tone.tickF16(); break;
            case TickGroup::F32: tone.tickF32(); break;
            case TickGroup::F256: tone.tickF256(); break;
            case TickGroup::None: break;
        }
    }

    struct Hit {
        int velocity;
        int offset;
    };
    std::array<Hit, 8> pending{};
    size_t pendingCount = 0;
};

// Peak of |x >> 16| (the Q15 sample of a tone value) over [begin, end).
inline int64_t peak(const std::vector<int64_t>& v, size_t begin, size_t end) {
    int64_t p = 0;
    for (size_t i = begin; i < end && i < v.size(); ++i) {
        const int64_t a = (v[i] >> 16) < 0 ? -(v[i] >> 16) : (v[i] >> 16);
        if (a > p) p = a;
    }
    return p;
}

}  // namespace tavo::test
