/*
 * Builds preview voices on the message thread and plays them on the audio thread. makePreview
 * creates a voice with the live kit-wide settings, a fill function adds the channel values, and
 * handOver leaves it in pendingPreview. handOverPreviews moves it to a free activePreviews slot,
 * render sounds it until done is set, and a later handOverPreviews parks it in retiredPreviews for
 * collectPreviews to delete. Pointers cross between the threads by atomic operations, so a voice
 * has one owner at a time.
 */
#include "plugin/Preview.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The live value of a kit-wide host parameter, rounded; 0 when there is none.
int globalValue(const std::vector<PluginProcessor::HostParam>& rows, int index) {
    // Rows with a negative channel are the kit-wide ones; the index alone could also match a
    // channel's row.
    for (const auto& row : rows)
        if (row.channel < 0 && row.index == index && row.value != nullptr)
            return juce::roundToInt(row.value->load());
    return 0;
}

// Each value goes to both the bridge's copy and the engine, so that the two agree when the voice
// is handed over.
void fillChannel(tavo::EngineBridge& bridge, int channel, const tavo::ChannelParams& params, int curve) {
    const auto c = static_cast<size_t>(channel);
    for (int p = 0; p < tavo::kNumParams; ++p) {
        bridge.params[c][p] = params[p];
        bridge.engine->setParam(channel, static_cast<tavo::Param>(p), params[p]);
    }
    bridge.velocityCurve[c] = curve;
    bridge.engine->setVelocityCurve(channel, curve);
}

}  // namespace

PluginProcessor::PreviewVoice::PreviewVoice(int hits) : count(hits) {}

void PluginProcessor::PreviewVoice::render(int64_t frame, float& left, float& right) {
    tavo::Engine& engine = *bridge.engine;
    // Hit n is due at startFrame + n * 6855, so the third falls 13710 frames after the start. The
    // loop also catches up on several hits if the frame number has jumped.
    while (nextHit < count && frame >= startFrame + nextHit * preview::kHitSpacing) {
        const int i = nextHit++;
        if (i >= 0 && i < kChannels)
            engine.noteOn(i, preview::kHitVelocity);
    }

    tavo::Engine::BusFrame out{};
    engine.renderFrame(out);
    const int mainLeft = out[0][0];
    const int mainRight = out[0][1];
    left += static_cast<float>(mainLeft) * kBusScale * gain;
    right += static_cast<float>(mainRight) * kBusScale * gain;

    // The gain falls after the frame is mixed, so the first fading frame still has its old level.
    // From 1, 256 steps of 1/256 reach exactly 0, in about 7 ms.
    if (fadeStep > 0.0f) {
        gain -= fadeStep;
        if (gain <= 0.0f) {
            gain = 0.0f;
            done = true;
        }
    }

    // Silence and running time count only once the last hit has been started, so gaps between hits
    // cannot end the voice.
    if (nextHit >= count) {
        // Widened to 64 bits because the magnitude of the lowest int does not fit in an int.
        const bool quiet = std::abs(static_cast<int64_t>(mainLeft)) <= preview::kQuietMagnitude &&
                           std::abs(static_cast<int64_t>(mainRight)) <= preview::kQuietMagnitude &&
                           !engine.hasPendingEcho();
        if (quiet) {
            // The old count is tested, so done is set on the 9521st quiet frame in a row; one
            // louder frame or a pending echo starts the count again.
            if (quietFrames++ >= preview::kQuietFramesToFinish - 1)
                done = true;
        } else {
            quietFrames = 0;
        }
        // Reached on the 380860th frame after the last hit; the gain begins to fall with the next
        // call.
        if (frames++ >= preview::kFramesToFade - 1)
            fadeStep = preview::kFadeStep;
    }
}

std::unique_ptr<PluginProcessor::PreviewVoice> PluginProcessor::makePreview(int count) const {
    // The single edition previews its one channel only.
    auto voice = std::make_unique<PreviewVoice>(tavo::kSingleEdition ? 1 : count);
    tavo::EngineBridge& b = voice->bridge;
    const int master = std::clamp(globalValue(hostParams, tavo::host::kMasterLevel), 0, preview::kMaxMasterLevel);
    voice->masterLevel = master;
    b.masterLevel = master;
    b.engine->setMasterLevel(master);
    b.noiseIndependent = globalValue(hostParams, tavo::host::kNoiseIndependent) != 0;
    b.engine->noiseIndependent = b.noiseIndependent;
    b.echoSync = globalValue(hostParams, tavo::host::kEchoSync) != 0;
    b.engine->echoSync = b.echoSync;
    b.echoDivision = globalValue(hostParams, tavo::host::kEchoDivision);
    b.engine->setEchoDivision(b.echoDivision);
    b.echoTempo = globalValue(hostParams, tavo::host::kEchoTempo);
    b.engine->setEchoTempo(b.echoTempo);
    return voice;
}

void PluginProcessor::stopPreview() {
    // The waiting voice is removed before the stop flag is set. In the other order the audio
    // thread could use up the flag, then take the voice and play it in full.
    delete pendingPreview.exchange(nullptr);
    stopPreviews.store(true);
    collectPreviews();
}

void PluginProcessor::collectPreviews() {
    for (auto& slot : retiredPreviews)
        delete slot.exchange(nullptr);
}

void PluginProcessor::handOverPreviews(int64_t startFrame, double tempo, bool tempoValid) {
    // Reading the flag also clears it, so one stop request fades the voices playing now and not
    // those started later.
    if (stopPreviews.exchange(false))
        for (auto* voice : activePreviews)
            if (voice != nullptr)
                voice->fadeStep = preview::kFadeStep;

    int freeSlot = -1;
    if (activePreviews[0] == nullptr)
        freeSlot = 0;
    else if (activePreviews[1] == nullptr)
        freeSlot = 1;
    // With both slots busy the new voice stays in pendingPreview and is tried again on the next
    // call.
    if (freeSlot >= 0) {
        if (PreviewVoice* voice = pendingPreview.exchange(nullptr)) {
            // Runs before the new voice gets its slot, so only the older one fades.
            for (auto* playing : activePreviews)
                if (playing != nullptr)
                    playing->fadeStep = preview::kFadeStep;
            voice->startFrame = startFrame;
            activePreviews[freeSlot] = voice;
        }
    }

    // Playing previews follow the live master level and host tempo; the other kit-wide settings
    // stay as they were filled in.
    const int master = std::clamp(globalValue(hostParams, tavo::host::kMasterLevel), 0, preview::kMaxMasterLevel);
    for (auto*& voice : activePreviews) {
        if (voice == nullptr)
            continue;
        if (voice->done) {
            for (auto& slot : retiredPreviews) {
                // Reset for each slot, because a failed exchange overwrites it with the pointer
                // found there. If no slot is empty, the voice stays in activePreviews and is
                // offered again next time.
                PreviewVoice* empty = nullptr;
                if (slot.compare_exchange_strong(empty, voice)) {
                    voice = nullptr;
                    break;
                }
            }
            continue;
        }
        tavo::EngineBridge& b = voice->bridge;
        if (voice->masterLevel != master) {
            voice->masterLevel = master;
            b.masterLevel = master;
            b.engine->setMasterLevel(master);
        }
        if (tempo != b.hostTempo || tempoValid != b.hostTempoValid) {
            b.hostTempo = tempo;
            b.hostTempoValid = tempoValid;
            b.engine->setHostTempo(tempo, tempoValid);
        }
    }
}

namespace preview {

void fillKit(PluginProcessor::PreviewVoice& voice, const Kit& kit) {
    for (int c = 0; c < PluginProcessor::kChannels; ++c)
        fillChannel(voice.bridge, c, kit.channels[static_cast<size_t>(c)], kit.velocityCurve[static_cast<size_t>(c)]);
    voice.bridge.echoTempo = kit.echoTempo;
    // Replaces the live tempo set by makePreview; fillSound leaves that one in place.
    voice.bridge.engine->setEchoTempo(kit.echoTempo);
    voice.bridge.engine->finishWaveSwitches();
}

void fillSound(PluginProcessor::PreviewVoice& voice, const tavo::ChannelParams& params, int velocityCurve) {
    fillChannel(voice.bridge, 0, params, velocityCurve);
    voice.bridge.engine->finishWaveSwitches();
}

void handOver(PluginProcessor& processor, std::unique_ptr<PluginProcessor::PreviewVoice> voice) {
    processor.collectPreviews();
    // The exchange returns a voice only if the audio thread has not taken it, so this thread may
    // delete it; deleting null does nothing.
    delete processor.pendingPreview.exchange(voice.release());
}

void playKit(PluginProcessor& processor, const Kit& kit) {
    auto voice = processor.makePreview(PluginProcessor::kChannels);
    fillKit(*voice, kit);
    handOver(processor, std::move(voice));
}

void playSound(PluginProcessor& processor, const tavo::ChannelParams& params, int velocityCurve) {
    auto voice = processor.makePreview(1);
    fillSound(*voice, params, velocityCurve);
    handOver(processor, std::move(voice));
}

}  // namespace preview
