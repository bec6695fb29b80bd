#pragma once
// Renders one hit of a channel through the engine and measures what a listener
// hears: peak, loudness, decay, spectral centroid and balance, the pitch of the tone
// part and how it moves, and the share of noise. The content generator decides with
// these figures which drawn sounds ship (see RoleGate.h), and the content tests use
// them to check shipped sounds.
//
// The hit is rendered at velocity 127 on channel 0 of a fresh engine, at full level
// and centre pan (the kit's level and pan are a mix decision, balanced separately:
// the level is a pure gain after everything else), with the given echo tempo.
// Everything is computed from the engine's integer output in double precision with
// fixed window positions, so the same channel always measures the same.

#include "engine/core/EngineConstants.h"
#include "engine/core/ParamTable.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tavo::content {

inline constexpr double kRate = tavo::kEngineRate;
inline constexpr int kPictureColumns = 48;  // log-spaced times, 2 ms .. 4 s
inline constexpr int kPictureRows = 24;     // log-spaced bands, 30 Hz .. 16 kHz
inline constexpr int kBands = 5;            // < 150 Hz, 150-800, 800-3k, 3k-8k, > 8k

struct Measures {
    double peak = 0.0;        // largest |sample|, 1.0 is full scale
    int clipped = 0;          // samples at or beyond 0.995 of full scale
    double dc = 0.0;          // |mean| over the loud part (to -40 dB), full scale units
    double tailDc = 0.0;      // |mean| of the last 50 ms rendered
    double loudness = -120.0; // largest 50 ms RMS, dB full scale
    double attack = 0.0;      // seconds to the loudest 5 ms block
    double decay40 = 0.0;     // seconds from the hit to the last block within 40 dB of the loudest
    double decay60 = 0.0;     // likewise within 60 dB
    double length = 0.0;      // seconds rendered
    double centroid = 0.0;    // Hz, power-weighted, first 215 ms
    std::array<double, kBands> bands{};  // power shares of the same spectrum
    double noiseShare = 0.0;  // noise energy / (tone + noise energy) before distortion, first 300 ms
    double pitch = 0.0;       // Hz, strongest partial of the tone part at the start (0: no tone)
    double pitchLate = 0.0;   // Hz, the same 60 ms later (0: the tone is gone by then)
    double pitchDrop = 0.0;   // semitones from pitch to pitchLate (positive: falls)
    double flatness = 0.0;    // spectral flatness of the first 215 ms, 0 tonal .. 1 white
    // dB under the loudest cell, 0..255 for 0..-72 dB, row-major (row 0 lowest band).
    std::array<uint8_t, kPictureColumns * kPictureRows> picture{};
    // 5 ms block RMS in dB full scale, one per picture column.
    std::array<double, kPictureColumns> curve{};
};

// Renders and measures one hit; maxSeconds bounds the render (it ends earlier once
// the sound has stayed 90 dB under its loudest block for 0.3 s and no echo is due).
Measures measureHit(const ChannelParams& params, int echoTempo, double maxSeconds = 10.0);

}  // namespace tavo::content
