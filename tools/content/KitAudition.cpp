/*
 * Renders a six-channel kit offline and stores it as a WAV file. The engine is set up and warmed
 * up first, then the output loop pulls 48 kHz frames from the resampler, which in turn makes
 * pushFrame render engine frames and start the hits. All samples are collected in memory before
 * the file is opened, so the header sizes are known when they are written.
 */
#include "tools/content/KitAudition.h"

#include "engine/Engine.h"
#include "engine/core/EngineConstants.h"
#include "engine/device/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tavo::content {
namespace {

// Splits the value by hand so that the file is little-endian on any host.
void put16(std::FILE* f, uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

// Low half first: 0x12345678 goes out as 78 56 34 12.
void put32(std::FILE* f, uint32_t v) {
    put16(f, static_cast<uint16_t>(v & 0xFFFF));
    put16(f, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool writeKitAudition(const std::array<ChannelParams, 6>& channels, int echoTempo, const std::string& path,
                      double spacing) {
    constexpr double kRate = tavo::kEngineRate;
    constexpr int kOutRate = 48000;
    Engine engine;
    for (int c = 0; c < 6; ++c)
        for (int p = 0; p < 34; ++p) engine.setParam(c, static_cast<Param>(p), channels[static_cast<size_t>(c)][p]);
    engine.setEchoTempo(echoTempo);
    engine.finishWaveSwitches();
    Engine::BusFrame out{};
    for (int i = 0; i < 16384; ++i) engine.renderFrame(out);  // the mixer's gains glide up first

    Resampler resampler;
    resampler.setup(kOutRate, 2);
    // Must come to at least one frame, because pushFrame divides by it.
    const auto hitFrames = static_cast<long long>(spacing * kRate);
    // With the default spacing of 0.7 s this is 4.2 + 1.5 = 5.7 s, which leaves the last hit, at
    // 3.5 s, 2.2 s to ring.
    const long long totalFrames = hitFrames * 6 + static_cast<long long>(1.5 * kRate);
    std::vector<int16_t> samples;
    long long frame = 0;
    auto pushFrame = [&] {
        // The hit starts before its frame is rendered; the second test stops a seventh one from
        // starting in the closing pause.
        if (frame % hitFrames == 0 && frame / hitFrames < 6) engine.noteOn(static_cast<int>(frame / hitFrames), 110);
        engine.renderFrame(out);
        const float f[2] = {static_cast<float>(out[0][0] * (1.0 / 2147483648.0)),
                            static_cast<float>(out[0][1] * (1.0 / 2147483648.0))};
        resampler.push(f);
        ++frame;
    };
    const auto total = static_cast<long long>(static_cast<double>(totalFrames) * kOutRate / kRate);
    // Engine frames are rendered on demand, just as many as the resampler needs for output frame
    // n.
    for (long long n = 0; n < total; ++n) {
        while (resampler.pushed() < resampler.framesNeededFor(n)) pushFrame();
        float s[2];
        resampler.pull(s, 0x3u);
        for (float v : s)
            samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Two bytes per sample, with left and right already counted separately in samples.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's head make 36.
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    // Format 1 is plain PCM; the fields after it are 2 channels, the frame rate, 192000 bytes per
    // second, 4 bytes per frame and 16 bits per sample.
    put16(f, 1);
    put16(f, 2);
    put32(f, kOutRate);
    put32(f, kOutRate * 4);
    put16(f, 4);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (int16_t v : samples) put16(f, static_cast<uint16_t>(v));
    // Closing flushes what is still buffered, so a failure at that point is reported as well.
    return std::fclose(f) == 0;
}

}  // namespace tavo::content
