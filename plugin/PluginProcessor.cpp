#include "plugin/PluginProcessor.h"

#include "editor/PluginEditor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

juce::AudioProcessor::BusesProperties PluginProcessor::makeBuses() {
    auto buses = BusesProperties().withOutput(
        "Main", juce::AudioChannelSet::stereo(), true);
    if (tavo::kSingleEdition) return buses;  // one stereo output
    for (int b = 1; b <= PluginProcessor::kSeparateOutputs; ++b)
        buses = buses.withOutput("Out " + juce::String(b), juce::AudioChannelSet::stereo(), false);
    return buses;
}

namespace {

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

const juce::String PluginProcessor::kRandomKitName{"RANDOM KIT"};

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor(makeBuses()),
      parameters(*this, nullptr, tavo::kSingleEdition ? "TavoVivorSingle" : "TavoVivor", createLayout()) {
    // The single edition has no USER bank: its file is never read there.
    if (!tavo::kSingleEdition) userBank.reload();
    kitName = Kit::kInitName;

    for (int c = 0; c < kChannels; ++c) {
        midiNote[c].store(36 + c);
        velocityCurve[c].store(0);
        chromatic[c].store(0);
        chromaticChannel[c].store(c + 1);
        output[c].store(0);
        appliedMidiNote[c] = -1;
        appliedVelocityCurve[c] = -1;
        appliedChromatic[c] = -1;
        appliedChromaticChannel[c] = -1;
        appliedOutput[c] = -1;
        hitCount[c].store(0);
        playRequests[c].store(0);
    }
    midiChannel.store(0);
    for (int b = 0; b < kSeparateOutputs; ++b) {
        busEnabled[b].store(false);
        appliedBusEnabled[b] = -1;
        busHold[b] = 0;
    }
    for (auto& m : meter) m.store(0.0f);
    for (auto& r : retiredPreviews) r.store(nullptr);

    // The row table: kit-wide parameters first, then each channel's block.
    const auto order = hostParamOrder();
    hostParams.reserve(order.size());
    auto addRow = [this](int channel, const tavo::host::ParamDef& def) {
        const juce::String id = paramId(channel, def);
        HostParam row;
        row.parameter = parameters.getParameter(id);
        row.value = parameters.getRawParameterValue(id);
        row.channel = channel;
        row.index = def.index;
        jassert(row.parameter != nullptr && row.value != nullptr);
        if (channel >= 0 && def.index < tavo::kNumParams) soundParams[channel][def.index] = row.parameter;
        if (def.index == tavo::host::kEchoTempo) echoTempoParam = row.parameter;
        if (channel >= 0) {
            auto& sources = displaySources[static_cast<size_t>(channel)];
            if (def.index == static_cast<int>(tavo::Param::noise_filter_type)) sources.filterType = row.value;
            if (def.index == static_cast<int>(tavo::Param::noise_atk_mode)) sources.noiseEnvMode = row.value;
            if (def.index == static_cast<int>(tavo::Param::dist_type)) sources.distType = row.value;
        }
        hostParams.push_back(row);
    };
    for (const auto& [channel, def] : order) addRow(channel, *def);

    appliedValues.assign(hostParams.size(), -1);
    pendingValues.assign(hostParams.size(), 0);

    // The single edition's engine channels 2 to 6 are muted for good; the bridge
    // keeps the flags, so every rebuild of the engine mutes them again.
    for (int c = kExposedChannels; c < kChannels; ++c) {
        bridge.mute[static_cast<size_t>(c)] = true;
        bridge.engine->setMute(c, true);
    }

    processorLayoutsChanged();
}

PluginProcessor::~PluginProcessor() {
    delete pendingPreview.exchange(nullptr);
    for (auto*& voice : activePreviews) {
        delete voice;
        voice = nullptr;
    }
    collectPreviews();
}

const juce::String PluginProcessor::getName() const { return tavo::programName(); }
double PluginProcessor::getTailLengthSeconds() const { return 12.0; }
bool PluginProcessor::acceptsMidi() const { return true; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }
bool PluginProcessor::hasEditor() const { return true; }
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram(int) {}
const juce::String PluginProcessor::getProgramName(int) { return "Current kit"; }
void PluginProcessor::changeProgramName(int, const juce::String&) {}
void PluginProcessor::releaseResources() {}

juce::AudioProcessorEditor* PluginProcessor::createEditor() {
    return new PluginEditor(*this);
}

void PluginProcessor::prepareToPlay(double sampleRate, int) {
    resampler.setup(sampleRate, kPushedValues);
    if (resampler.latency != getLatencySamples()) setLatencySamples(resampler.latency);
    bridge.reset();
    hostSamples = 0;
    eventRead = 0;
    eventWrite = 0;
    waveSwitchPending = true;
    for (int& hold : busHold) hold = 0;
    for (auto*& voice : activePreviews) {
        delete voice;
        voice = nullptr;
    }
    processorLayoutsChanged();
}

void PluginProcessor::processorLayoutsChanged() {
    for (int b = 1; b <= kSeparateOutputs; ++b) {
        const bool enabled = !tavo::kSingleEdition && getBusCount(false) > b && getBus(false, b) != nullptr &&
                             getBus(false, b)->getNumberOfChannels() > 0;
        busEnabled[b - 1].store(enabled);
    }
}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    if (layouts.outputBuses.isEmpty()) return false;
    if (layouts.outputBuses[0] != juce::AudioChannelSet::stereo()) return false;
    for (int b = 1; b < layouts.outputBuses.size(); ++b) {
        const auto& set = layouts.outputBuses[b];
        if (!set.isDisabled() && set != juce::AudioChannelSet::stereo()) return false;
    }
    for (const auto& set : layouts.inputBuses)
        if (set.size() != 0) return false;
    return true;
}

void PluginProcessor::pushEvent(const NoteEvent& e) {
    const int next = (eventWrite + 1) % kEventRingSize;
    if (next == eventRead) return;  // ring full: the event is dropped
    events[eventWrite] = e;
    eventWrite = next;
}

// The audio block, step by step. Each step is a private member below, in this
// order; they run on the audio thread and neither allocate nor wait.
void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    buffer.clear();

    // Catch up with the frame of the block's first sample.
    const int64_t start = resampler.frameForHostSample(hostSamples);
    renderUpTo(start);

    SetupValues setup;
    const bool applied = copyHostAndSetupValues(setup);
    if (applied) {
        takeOverHostValues();
        takeOverSetup(setup);
    }
    takeOverBusEnables();
    finishStartWaveSwitches(applied);
    const HostTempo tempo = takeOverHostTempo();
    handOverPreviews(start, tempo.bpm, tempo.valid);
    queuePlayRequests(start);
    queueMidiNotes(midi, n);
    const BlockOutputs outputs = activeOutputs(buffer, n);
    pullSamples(outputs, n);
    hostSamples += n;
    publishCounters();
    publishMeters();
}

// Host and setup values are read under the sequence counter: nothing is taken
// over while a bulk change is under way or when one began during the copy.
bool PluginProcessor::copyHostAndSetupValues(SetupValues& setup) {
    const int seq = sequence.load();
    if ((seq & 1) != 0) return false;
    const size_t rows = hostParams.size();
    for (size_t i = 0; i < rows; ++i) pendingValues[i] = juce::roundToInt(hostParams[i].value->load());
    for (int c = 0; c < kExposedChannels; ++c) {
        setup.note[c] = midiNote[c].load();
        setup.curve[c] = velocityCurve[c].load();
        setup.chroma[c] = chromatic[c].load();
        setup.chromaChannel[c] = chromaticChannel[c].load();
        setup.out[c] = output[c].load();
    }
    setup.channelOfNotes = midiChannel.load();
    return sequence.load() == seq;
}

// The copied host values that changed since the last block, into the bridge's
// settings and the engine.
void PluginProcessor::takeOverHostValues() {
    tavo::Engine& engine = *bridge.engine;
    const size_t rows = hostParams.size();
    for (size_t i = 0; i < rows; ++i) {
        const int v = pendingValues[i];
        if (v == appliedValues[i]) continue;
        appliedValues[i] = v;
        const HostParam& row = hostParams[i];
        const int c = row.channel;
        const bool channelOk = c >= 0 && c < kChannels;
        const auto ci = static_cast<size_t>(c);
        if (row.index >= 0 && row.index < tavo::kNumParams) {
            if (!channelOk) continue;
            bridge.params[ci][row.index] = v;
            engine.setParam(c, static_cast<tavo::Param>(row.index), v);
            continue;
        }
        switch (row.index) {
            case tavo::host::kMute:
                if (!channelOk) break;
                bridge.mute[ci] = v != 0;
                engine.setMute(c, v != 0);
                break;
            case tavo::host::kSolo:
                if (!channelOk) break;
                bridge.solo[ci] = v != 0;
                engine.setSolo(c, v != 0);
                break;
            case tavo::host::kMasterLevel:
                bridge.masterLevel = v;
                engine.setMasterLevel(v);
                break;
            case tavo::host::kNoiseIndependent:
                bridge.noiseIndependent = v != 0;
                engine.noiseIndependent = v != 0;
                break;
            case tavo::host::kEchoSync:
                bridge.echoSync = v != 0;
                engine.echoSync = v != 0;
                break;
            case tavo::host::kEchoTempo:
                bridge.echoTempo = v;
                engine.setEchoTempo(v);
                break;
            case tavo::host::kEchoDivision:
                bridge.echoDivision = v;
                engine.setEchoDivision(v);
                break;
            default: break;
        }
    }
}

// The copied setup (MIDI notes, velocity curves, chromatic play, outputs, the
// MIDI channel) where it changed.
void PluginProcessor::takeOverSetup(const SetupValues& setup) {
    tavo::Engine& engine = *bridge.engine;
    for (int c = 0; c < kExposedChannels; ++c) {
        const auto ci = static_cast<size_t>(c);
        if (setup.note[c] != appliedMidiNote[c]) {
            appliedMidiNote[c] = setup.note[c];
            bridge.midiNote[ci] = setup.note[c];
            engine.setMidiNote(c, setup.note[c]);
        }
        if (setup.curve[c] != appliedVelocityCurve[c]) {
            appliedVelocityCurve[c] = setup.curve[c];
            bridge.velocityCurve[ci] = setup.curve[c];
            engine.setVelocityCurve(c, setup.curve[c]);
        }
        if (setup.chroma[c] != appliedChromatic[c]) {
            appliedChromatic[c] = setup.chroma[c];
            bridge.chromatic[ci] = setup.chroma[c] != 0;
            engine.setChromatic(c, setup.chroma[c] != 0);
        }
        if (setup.chromaChannel[c] != appliedChromaticChannel[c]) {
            appliedChromaticChannel[c] = setup.chromaChannel[c];
            bridge.chromaticChannel[ci] = setup.chromaChannel[c];
            engine.setChromaticChannel(c, setup.chromaChannel[c]);
        }
        if (setup.out[c] != appliedOutput[c]) {
            appliedOutput[c] = setup.out[c];
            // The single edition's channel always plays on the main output: its
            // output value is kept, never applied.
            if (tavo::kSingleEdition) continue;
            bridge.output[ci] = setup.out[c];
            engine.setOutput(c, setup.out[c]);
        }
    }
    // The single edition keeps the engine's MIDI channel 0, which accepts
    // every MIDI channel.
    if (!tavo::kSingleEdition && setup.channelOfNotes != appliedMidiChannel) {
        appliedMidiChannel = setup.channelOfNotes;
        bridge.midiChannel = setup.channelOfNotes;
        engine.setMidiChannel(setup.channelOfNotes);
    }
}

// Bus enables of the current layout.
void PluginProcessor::takeOverBusEnables() {
    for (int b = 1; b <= kSeparateOutputs; ++b) {
        const bool e = busEnabled[b - 1].load();
        if (static_cast<int>(e) != appliedBusEnabled[b - 1]) {
            appliedBusEnabled[b - 1] = e ? 1 : 0;
            bridge.busEnabled[static_cast<size_t>(b)] = e;
            bridge.engine->setBusEnabled(b, e);
        }
    }
}

// After a start the waves of the first values applied sound at once rather
// than through a timed switch. The flag stays set while a bulk change is
// under way, and also when this block applied nothing (the counter was odd
// when the block began or moved during the copy), so that the block that
// finally gives the values to the engine completes their switches.
void PluginProcessor::finishStartWaveSwitches(bool applied) {
    if (!waveSwitchPending) return;
    bridge.engine->finishWaveSwitches();
    waveSwitchPending = !applied || (sequence.load() & 1) != 0;
}

// The host's tempo, or 120 BPM marked invalid when it gives none.
PluginProcessor::HostTempo PluginProcessor::takeOverHostTempo() {
    HostTempo tempo;
    if (auto* head = getPlayHead()) {
        if (const auto position = head->getPosition()) {
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0) {
                tempo.bpm = *bpm;
                tempo.valid = true;
            }
        }
    }
    if (tempo.bpm != bridge.hostTempo || tempo.valid != bridge.hostTempoValid) {
        bridge.hostTempo = tempo.bpm;
        bridge.hostTempoValid = tempo.valid;
        bridge.engine->setHostTempo(tempo.bpm, tempo.valid);
    }
    return tempo;
}

// Play requests of the editor: any number since the last block is one hit.
void PluginProcessor::queuePlayRequests(int64_t startFrame) {
    for (int c = 0; c < kExposedChannels; ++c)
        if (playRequests[c].exchange(0) > 0) pushEvent({startFrame, c, 0, kPlayVelocity, 0});
}

// MIDI note-ons, timed in engine frames; a waiting MIDI learn takes the note
// first. In the single edition every note-on plays channel 1: at the note's
// pitch (a MIDI note on channel 1's chromatic MIDI channel) when it is
// chromatic, else as a direct hit; there is no MIDI learn.
void PluginProcessor::queueMidiNotes(const juce::MidiBuffer& midi, int n) {
    const int lastPosition = std::max(n, 1) - 1;
    const bool singleChromatic = tavo::kSingleEdition && chromatic[0].load() != 0;
    const int singleChromaticChannel = chromaticChannel[0].load();
    for (const auto metadata : midi) {
        if (metadata.numBytes < 3) continue;
        const juce::uint8* data = metadata.data;
        if ((data[0] & 0xF0) != 0x90 || data[2] == 0) continue;
        const int pos = std::clamp(metadata.samplePosition, 0, lastPosition);
        const int64_t frame = resampler.frameForHostSample(hostSamples + pos);
        const int note = data[1];
        const int velocity = data[2];
        const int channelOfNote = (data[0] & 0x0F) + 1;
        if (tavo::kSingleEdition) {
            if (singleChromatic)
                pushEvent({frame, -1, note, velocity, singleChromaticChannel});
            else
                pushEvent({frame, 0, note, velocity, channelOfNote});
            continue;
        }
        const int learn = learnChannel.exchange(-1);
        if (learn >= 0 && learn < kChannels) {
            const int learned = std::min(note, 127);
            midiNote[learn].store(learned);
            appliedMidiNote[learn] = learned;
            bridge.midiNote[static_cast<size_t>(learn)] = learned;
            bridge.engine->setMidiNote(learn, learned);
        }
        pushEvent({frame, -1, note, velocity, channelOfNote});
    }
}

// The output channels each active bus writes. A separate output sounds while a
// channel is routed to it and for the resampler's tail after the last one left.
PluginProcessor::BlockOutputs PluginProcessor::activeOutputs(juce::AudioBuffer<float>& buffer, int n) {
    bool active[7] = {true, false, false, false, false, false, false};
    for (int b = 1; b < kOutputBuses; ++b) {
        bool routed = false;
        for (int c = 0; c < kChannels; ++c) routed = routed || appliedOutput[c] == b;
        int& hold = busHold[b - 1];
        if (routed) {
            active[b] = true;
            hold = 2 * resampler.latency + 4;
        } else {
            active[b] = hold > 0;
            hold = std::max(hold - n, 0);
        }
    }

    BlockOutputs outputs;
    const int busCount = std::min(getBusCount(false), kOutputBuses);
    for (int k = 0; k < busCount; ++k) {
        const auto* bus = getBus(false, k);
        if (bus == nullptr || !active[k]) continue;
        const int channels = bus->getNumberOfChannels();
        if (channels < 1) continue;
        const int first = getChannelIndexInProcessBlockBuffer(false, k, 0);
        if (channels < 2 || first + 1 >= buffer.getNumChannels()) continue;
        outputs.left[k] = buffer.getWritePointer(first);
        outputs.right[k] = buffer.getWritePointer(first + 1);
        outputs.mask |= 3u << (2 * k);
    }
    return outputs;
}

// The pull loop: the frames this block's samples need, rendered in runs as the
// pulls reach them, never more than the last sample needs, so events of later
// blocks still apply at their own frames. Samples are pulled a few at a time
// (the resampler sums them side by side), as many as keep the frames they need,
// with a run rendered for them, within what the resampler holds beyond the
// first one's.
void PluginProcessor::pullSamples(const BlockOutputs& outputs, int n) {
    const int64_t blockFrames = n > 0 ? resampler.framesNeededFor(resampler.pulled() + n - 1) : 0;
    float values[tavo::Resampler::kBatch * kPushedValues];
    for (int s = 0; s < n;) {
        const int64_t first = resampler.framesNeededFor(resampler.pulled());
        int count = std::min(n - s, tavo::Resampler::kBatch);
        int64_t needed = resampler.framesNeededFor(resampler.pulled() + count - 1);
        while (count > 1 && needed + kRenderRun > first + tavo::Resampler::kPushAhead) {
            --count;
            needed = resampler.framesNeededFor(resampler.pulled() + count - 1);
        }
        if (resampler.pushed() < needed)
            renderUpTo(std::max<int64_t>(needed, std::min<int64_t>(blockFrames, resampler.pushed() + kRenderRun)));
        // Samples that are silent in every active output stay the cleared buffer's zeros.
        if (const int silent = resampler.skipZeros(n - s, outputs.mask); silent > 0) {
            s += silent;
            continue;
        }
        resampler.pull(values, count, outputs.mask);
        for (int q = 0; q < count; ++q, ++s) {
            const float* sample = values + q * kPushedValues;
            for (int k = 0; k < kOutputBuses; ++k) {
                if (outputs.left[k] == nullptr) continue;
                outputs.left[k][s] = sample[2 * k];
                outputs.right[k][s] = sample[2 * k + 1];
            }
        }
    }
}

// Each channel's hit count, for the editor.
void PluginProcessor::publishCounters() {
    for (int c = 0; c < kChannels; ++c) hitCount[c].store(static_cast<int>(bridge.engine->hitCount(c)));
}

// Each meter raised to the block's peak, the peaks cleared for the next block,
// and a clip seen in the block into the clip flag.
void PluginProcessor::publishMeters() {
    for (int k = 0; k < 7; ++k) {
        const float v = static_cast<float>(peak[k]) * kBusScale;
        float seen = meter[k].load();
        while (v > seen && !meter[k].compare_exchange_weak(seen, v)) {
        }
        peak[k] = 0;
    }

    if (clipPending) clipped.store(true);
    clipPending = false;
}

void PluginProcessor::renderUpTo(int64_t frames) {
    while (resampler.pushed() < frames)
        renderFrames(static_cast<int>(std::min<int64_t>(frames - resampler.pushed(), kRenderRun)));
}

void PluginProcessor::renderFrames(int count) {
    tavo::Engine& engine = *bridge.engine;
    const int64_t first = resampler.pushed();

    // Frames whose every bus word is zero are marked rather than converted.
    bool runSounding = false;
    for (int k = 0; k < count; ++k) {
        const int64_t f = first + k;
        while (eventRead != eventWrite && events[eventRead].frame <= f) {
            const NoteEvent& e = events[eventRead];
            if (e.channel == -1 && e.velocity > 0)
                engine.noteOnNote(e.note, e.velocity, e.midiChannel);
            else if (e.channel >= 0 && e.channel < kChannels && e.velocity > 0)
                engine.noteOn(e.channel, e.velocity);
            eventRead = (eventRead + 1) % kEventRingSize;
        }

        engine.renderFrame(frameOut, &taps);

        for (int c = 0; c < kExposedChannels; ++c)
            peak[c] = std::max(peak[c], magnitude(taps.eqOut[static_cast<size_t>(c)]));

        // The main bus first: while the kit sounds, it alone settles the question.
        int any = frameOut[0][0] | frameOut[0][1];
        for (int b = 1; any == 0 && b < kOutputBuses; ++b)
            any = frameOut[static_cast<size_t>(b)][0] | frameOut[static_cast<size_t>(b)][1];
        runPreview[0][k] = 0.0f;
        runPreview[1][k] = 0.0f;
        runSilent[k] = any == 0;
        if (any == 0) continue;
        runSounding = true;
        peak[6] = std::max({peak[6], magnitude(frameOut[0][0]), magnitude(frameOut[0][1])});
        float* values = runValues[k];
        for (int b = 0; b < kOutputBuses; ++b) {
            for (int side = 0; side < 2; ++side) {
                const int v = frameOut[static_cast<size_t>(b)][static_cast<size_t>(side)];
                if (magnitude(v) >= kClipThreshold) clipPending = true;
                values[2 * b + side] = static_cast<float>(v) * kBusScale;
            }
        }
    }

    // Each voice over the whole run: the voices are independent of each other and
    // of the main engine, and every frame's sum still adds them in slot order.
    bool previewSounding = false;
    for (auto* voice : activePreviews) {
        if (voice == nullptr) continue;
        for (int k = 0; k < count && !voice->done; ++k) voice->render(first + k, runPreview[0][k], runPreview[1][k]);
        previewSounding = true;
    }
    if (previewSounding) {
        // A voice that gave nothing but +0.0 leaves the run as silent as it was.
        uint32_t bits = 0;
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < count; ++k) bits |= std::bit_cast<uint32_t>(runPreview[side][k]);
        previewSounding = bits != 0;
    }

    if (!runSounding && !previewSounding) {
        resampler.pushZeros(count);
        return;
    }
    for (int k = 0; k < count; ++k) {
        float* values = runValues[k];
        if (runSilent[k]) {
            std::fill_n(values, kPushedValues, 0.0f);
            values[0] = 0.0f + runPreview[0][k];
            values[1] = 0.0f + runPreview[1][k];
        } else {
            values[0] += runPreview[0][k];
            values[1] += runPreview[1][k];
        }
        resampler.push(values);
    }
}

// The plug-in factory: the standalone wrapper creates the processor through it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PluginProcessor(); }
