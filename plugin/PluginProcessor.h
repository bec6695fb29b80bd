#pragma once
// The plug-in's audio side: the host parameters, the USER bank, the engine
// (through its bridge), the resampler, the requested per-channel setup, and
// every hand-over between the message thread and the audio thread (values,
// play requests, MIDI learn, previews, meters, clip flag, hit counters), plus
// the identity of the loaded kit and the undo and redo history.
//
// Threads: members marked (message) are written on the message thread, those
// marked (audio) only by the audio thread; between the two the processor takes
// no lock. Bulk writes of host or setup values (a kit, a channel, an undo step,
// a saved state) increment `sequence` before and after, so the counter is odd
// while one is under way and the audio thread never applies half of it.
//
// Tavo Vivor Single builds this class with one exposed channel (engine channel
// 0): 37 host parameters with bare ids, the "Main" output alone, channels 2 to 6
// of the engine muted for good, every note-on playing channel 1, no MIDI learn
// and no USER bank. The per-channel arrays keep their six-channel shape there;
// only index 0 of the requested setup ever changes.

#include "content/Kit.h"
#include "content/UserBank.h"
#include "engine/Engine.h"
#include "engine/EngineBridge.h"
#include "engine/core/ParamTable.h"
#include "engine/device/Resampler.h"
#include "plugin/Edition.h"
#include "plugin/HostParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PluginProcessor : public juce::AudioProcessor {
public:
    static constexpr int kChannels = 6;
    // Channels the program shows, plays and saves: all six, or channel 1 alone.
    static constexpr int kExposedChannels = tavo::kSingleEdition ? 1 : kChannels;
    static constexpr int kSeparateOutputs = 6;
    static constexpr int kBusValues = 14;  // seven stereo buses, main first
    // Output buses, and values pushed into the resampler per engine frame: the
    // single edition has the main pair only.
    static constexpr int kOutputBuses = tavo::kSingleEdition ? 1 : 7;
    static constexpr int kPushedValues = 2 * kOutputBuses;
    static constexpr int kEventRingSize = 4096;
    static constexpr int kPlayVelocity = 80;
    static constexpr int kPlayingPreviews = 2;
    static constexpr int kRetiredPreviews = 8;
    // A bus value of this magnitude or more (0.999 of full scale) counts as a clip.
    static constexpr int64_t kClipThreshold = 2145336164;
    // Engine bus words are 16.16 fixed point: scaled by 2^-31 a full-scale 16-bit
    // sample is 1.0.
    static constexpr float kBusScale = 1.0f / 2147483648.0f;

    // Codes of `presetBank`: -1 no source, 0.. a built-in kit bank in its order.
    static constexpr int kPresetNone = -1;
    static constexpr int kPresetUserBank = 100;
    static constexpr int kPresetChannelPreset = 200;
    static constexpr int kPresetSound = 300;

    // What a preset source (a `presetBank` code and a `presetIndex`) names: a kit
    // of a built-in kit bank, a USER slot (which may be empty), a built-in channel
    // preset or a library sound. Every other pair, however large or negative (a
    // restored state keeps the fields as it finds them), names nothing, so a
    // caller that checks first never indexes outside a list. Any thread.
    enum class PresetKind { none, bankKit, userKit, channelPreset, sound };
    static PresetKind presetKind(int bank, int index);

    // One row of the host-parameter table, in host-parameter order.
    struct HostParam {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* value = nullptr;  // raw value 0..max as the parameter state keeps it
        int channel = -1;                     // -1 kit-wide, 0..5 channel
        int index = 0;                        // tavo::host::ParamDef index
    };

    // One entry of the event ring.
    struct NoteEvent {
        int64_t frame = 0;    // engine frame at which it is due
        int channel = 0;      // -1 MIDI note, 0..5 direct hit of that channel
        int note = 0;
        int velocity = 0;
        int midiChannel = 0;  // 1..16 for a MIDI note, 0 for a direct hit
    };

    // A preview: a private engine that plays a sound or a kit once, mixed into
    // the main output. Made and filled on the message thread, played on the
    // audio thread, deleted on the message thread.
    struct PreviewVoice {
        explicit PreviewVoice(int hits);

        // One frame of the voice added to the two sums (audio thread).
        void render(int64_t frame, float& left, float& right);

        tavo::EngineBridge bridge;
        int count = 0;            // channels to hit: 1 for a sound, 6 for a kit
        int64_t startFrame = -1;  // processor engine frame of the first hit
        int nextHit = 0;
        int quietFrames = 0;
        int64_t frames = 0;       // frames rendered after the last hit started
        int masterLevel = -1;
        float gain = 1.0f;
        float fadeStep = 0.0f;    // gain decrement per frame; 0 = no fade
        bool done = false;
    };

    // The state an edit can change, for undo and redo.
    struct Snapshot {
        std::vector<int> values;  // one per row of hostParams
        std::array<int, kChannels> velocityCurve{};
        juce::String kitName;
        std::array<juce::String, kChannels> channelNames;
        int presetBank = -1;
        int presetIndex = -1;
        bool presetRandom = false;

        bool operator==(const Snapshot&) const = default;
    };

    // The kit name the editor's random-kit action gives.
    static const juce::String kRandomKitName;

    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    void processorLayoutsChanged() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Host parameter ids: "master_level" for a kit-wide one (channel < 0),
    // "c3_mix" for channel 2's mix; in the single edition channel 1's are bare
    // ("mix") too.
    static juce::String paramId(int channel, const tavo::host::ParamDef& def);
    // The host parameters in table order, as (channel, definition) pairs: the
    // kit-wide ones (channel -1), then each exposed channel's. Tavo Vivor: 215;
    // the single edition: 37, without independent noise, mute and solo.
    static std::vector<std::pair<int, const tavo::host::ParamDef*>> hostParamOrder();
    // The layout of all host parameters; the text conversions read this
    // processor's current values.
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // Engine frames rendered in one go: each engine (the main one, then each
    // preview) renders the whole run before the next, so its state and code stay
    // in the processor's caches; the values pushed are those of one frame at a time.
    static constexpr int kRenderRun = 32;
    static_assert(kRenderRun <= tavo::Resampler::kPushAhead);

    // Renders `count` (1..kRenderRun) engine frames and pushes them into the
    // resampler (audio thread).
    void renderFrames(int count);
    // Renders and pushes frames until `frames` have been pushed, in runs of at
    // most kRenderRun.
    void renderUpTo(int64_t frames);

    // Previews (message thread).
    std::unique_ptr<PreviewVoice> makePreview(int count) const;
    void stopPreview();
    void collectPreviews();

    // Snapshots, undo and redo (message thread).
    Snapshot snapshot() const;
    void restore(const Snapshot& s);
    void beginEdit();
    void endEdit();
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    // Loading kits and channels (message thread).
    void loadKit(const Kit& kit);
    void loadChannel(int channel, const tavo::ChannelParams& params, int velocityCurve, bool flag,
                     std::optional<juce::String> name);
    Kit currentKit() const;

    // ---- Data, in declaration order. Public: the editor and the tests read
    // the hand-over members directly.

    struct DisplaySources {
        std::atomic<float>* filterType = nullptr;  // noise_filter_type
        std::atomic<float>* noiseEnvMode = nullptr;  // noise_atk_mode
        std::atomic<float>* distType = nullptr;  // dist_type
    };
    std::array<DisplaySources, kChannels> displaySources{};

    juce::AudioProcessorValueTreeState parameters;
    UserBank userBank;
    int page = 0;  // 0 kit page, 1..6 channel pages; kept for the next editor, never saved

    tavo::EngineBridge bridge;
    tavo::Resampler resampler;
    int64_t hostSamples = 0;        // (audio)
    bool waveSwitchPending = true;  // (audio)

    std::vector<HostParam> hostParams;  // 215 rows (single: 37), fixed after construction
    std::vector<int> appliedValues;     // (audio) last given to the engine, per row
    std::vector<int> pendingValues;     // (audio) this block's copy of the rounded values
    juce::RangedAudioParameter* soundParams[kChannels][tavo::kNumParams] = {};
    juce::RangedAudioParameter* echoTempoParam = nullptr;

    // Requested setup (message), taken over by the audio thread in its next block.
    std::atomic<int> midiNote[kChannels];
    std::atomic<int> velocityCurve[kChannels];
    std::atomic<int> chromatic[kChannels];
    std::atomic<int> chromaticChannel[kChannels];
    std::atomic<int> output[kChannels];  // 0 main, 1..6 separate outputs
    int appliedMidiNote[kChannels];      // (audio), -1 before the first block
    int appliedVelocityCurve[kChannels];
    int appliedChromatic[kChannels];
    int appliedChromaticChannel[kChannels];
    int appliedOutput[kChannels];
    std::atomic<int> midiChannel{0};  // 0 omni, 1..16
    int appliedMidiChannel = -1;
    std::atomic<int> learnChannel{-1};  // channel waiting for MIDI learn, -1 none

    // Entries 0..5 stand for the separate outputs 1..6.
    std::atomic<bool> busEnabled[kSeparateOutputs];
    int appliedBusEnabled[kSeparateOutputs];  // (audio)
    int busHold[kSeparateOutputs];            // (audio) host samples still to sound

    std::atomic<int> hitCount[kChannels];      // (audio) published each block
    std::atomic<int> playRequests[kChannels];  // editor adds, audio takes

    tavo::FrameTaps taps{};                    // (audio)
    int64_t peak[7] = {};                      // (audio) channels 1..6, then main
    bool clipPending = false;                  // (audio)
    std::atomic<float> meter[7];               // channels 1..6 then main; 1.0 = full scale
    std::atomic<bool> clipped{false};

    std::vector<Snapshot> undoStack;
    std::vector<Snapshot> redoStack;
    Snapshot editStart;
    int editDepth = 0;

    int presetBank = kPresetNone;
    int presetIndex = -1;
    bool presetRandom = false;
    Kit loadedKit;

    std::atomic<int> sequence{0};  // odd while a bulk change is under way
    juce::String kitName;
    std::array<juce::String, kChannels> channelNames;

    NoteEvent events[kEventRingSize] = {};  // (audio)
    int eventRead = 0;
    int eventWrite = 0;
    std::array<std::array<int, 2>, 7> frameOut{};  // (audio) bus values of the last frame
    float runValues[kRenderRun][kBusValues] = {};  // (audio) the pushed values of a run
    float runPreview[2][kRenderRun] = {};          // (audio) the previews' sum per frame, left and right
    bool runSilent[kRenderRun] = {};               // (audio) frames of the run whose bus words are all zero

    std::atomic<PreviewVoice*> pendingPreview{nullptr};
    std::atomic<PreviewVoice*> retiredPreviews[kRetiredPreviews];
    PreviewVoice* activePreviews[kPlayingPreviews] = {};  // (audio)
    std::atomic<bool> stopPreviews{false};

private:
    // "Main" stereo, then the separate outputs "Out 1".."Out 6", stereo and disabled.
    static BusesProperties makeBuses();
    // Appends an event to the ring; drops it when the ring is full (audio).
    void pushEvent(const NoteEvent& e);

    // The steps of processBlock, in the order it runs them (audio).
    struct SetupValues {
        int note[kChannels];
        int curve[kChannels];
        int chroma[kChannels];
        int chromaChannel[kChannels];
        int out[kChannels];
        int channelOfNotes;
    };
    struct HostTempo {
        double bpm = 120.0;
        bool valid = false;
    };
    // The channels each bus writes this block; null for a bus that is off.
    struct BlockOutputs {
        unsigned mask = 0;
        float* left[7] = {};
        float* right[7] = {};
    };
    bool copyHostAndSetupValues(SetupValues& setup);
    void takeOverHostValues();
    void takeOverSetup(const SetupValues& setup);
    void takeOverBusEnables();
    void finishStartWaveSwitches(bool applied);
    HostTempo takeOverHostTempo();
    void queuePlayRequests(int64_t startFrame);
    void queueMidiNotes(const juce::MidiBuffer& midi, int n);
    BlockOutputs activeOutputs(juce::AudioBuffer<float>& buffer, int n);
    void pullSamples(const BlockOutputs& outputs, int n);
    void publishCounters();
    void publishMeters();
    // The block's preview step: stop requests, taking the waiting preview into a
    // free slot, retiring finished ones, passing master level and tempo on.
    void handOverPreviews(int64_t startFrame, double tempo, bool tempoValid);
    // Undo (from the undo stack to the redo stack) and redo (the other way): the
    // newest snapshot of `from` becomes the state and the state it replaces goes
    // onto `to`. Nothing happens with `from` empty or inside an edit bracket.
    void stepHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    // A channel's sound values (echo_bpm has none of its own) into its host
    // parameters and its velocity curve, clamped; inside a sequence bracket.
    void writeChannel(int channel, const tavo::ChannelParams& params, int curve);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};
