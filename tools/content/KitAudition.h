#pragma once
// A kit's audition: its six channels hit in turn on one engine (channel 1 first,
// one hit every `spacing` seconds, then a last pause), the main bus resampled to
// 48 kHz by the engine's resampler and written as a 16-bit stereo WAV file.

#include "engine/core/ParamTable.h"

#include <array>
#include <string>

namespace tavo::content {

// Returns false when the file cannot be written.
bool writeKitAudition(const std::array<ChannelParams, 6>& channels, int echoTempo, const std::string& path,
                      double spacing = 0.7);

}  // namespace tavo::content
