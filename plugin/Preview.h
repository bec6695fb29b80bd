#pragma once
// Previews: a private engine (PluginProcessor::PreviewVoice) that plays a sound
// or a kit once, mixed into the main output beside the playing kit. The message
// thread makes and fills a voice and hands it over by atomic pointer; the audio
// thread plays at most two (a new one starting while the previous one fades)
// and hands finished ones back, which the message thread deletes. The audio
// thread never allocates or frees a voice.
//
// Formats: the voice's engine renders 16.16 bus words; its main pair is added to
// the processor's main bus as floats (x 2^-31) times the voice's gain 0..1.
// Times are engine frames (38,085.9375 per second).

#include "plugin/PluginProcessor.h"

#include <cstdint>
#include <memory>

namespace preview {

inline constexpr int64_t kHitSpacing = 6855;       // frames between the hits of a kit (0.18 s)
inline constexpr int kHitVelocity = 100;
inline constexpr float kFadeStep = 1.0f / 256.0f;  // gain lost per frame while fading
inline constexpr int kQuietFramesToFinish = 9521;  // 0.25 s of quiet after the last hit
inline constexpr int64_t kFramesToFade = 380860;   // a voice still sounding fades 10 s after its last hit
inline constexpr int kQuietMagnitude = 32767;      // below half a 16-bit step, in 16.16
inline constexpr int kMaxMasterLevel = 127;

// The caller's part of a preview (message thread): the channel values (channel 1
// for a sound, channels 1..6 for a kit, with velocity curves, and for a kit its
// echo tempo) written into the voice's bridge and engine, wave switches
// completed.
void fillKit(PluginProcessor::PreviewVoice& voice, const Kit& kit);
void fillSound(PluginProcessor::PreviewVoice& voice, const tavo::ChannelParams& params, int velocityCurve);

// Collects finished voices, then hands the voice to the audio thread; a voice
// that was still waiting (never taken) is deleted here.
void handOver(PluginProcessor& processor, std::unique_ptr<PluginProcessor::PreviewVoice> voice);

// A kit preview (six hits) or a sound preview (one hit on channel 1), made from
// the live kit-wide settings, filled and handed over.
void playKit(PluginProcessor& processor, const Kit& kit);
void playSound(PluginProcessor& processor, const tavo::ChannelParams& params, int velocityCurve);

}  // namespace preview
