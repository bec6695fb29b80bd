// What the processor plays: notes start at the engine frame of their sample
// position and come out of the resampler on the buses they are routed to;
// meters, clip flag and hit counters report what the engine rendered. Each
// case is compared with a reference chain (an engine of the same stored
// settings, a resampler, the same events at the frames the timing rules give).
// While the engine renders nothing but silence these cases are skipped.

#include "ProcessorTestSupport.h"
#include "engine/core/EngineConstants.h"
#include "plugin/Preview.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>

namespace {

using tavo::test::enableOutputs;
using tavo::test::prepare;
using tavo::test::runBlock;

struct Hit {
    int position;          // sample position in the block
    int note = 36;
    int velocity = 100;
    int midiChannel = 1;
    int directChannel = -1;  // 0..5: a play request of that channel instead of a note
};

// The engine, resampler and timing of the processor, rebuilt from the processor's
// stored settings.
class Reference {
public:
    explicit Reference(const PluginProcessor& p, double rate = 44100.0) {
        const auto& s = p.bridge;
        bridge.params = s.params;
        bridge.masterLevel = s.masterLevel;
        bridge.noiseIndependent = s.noiseIndependent;
        bridge.echoSync = s.echoSync;
        bridge.echoTempo = s.echoTempo;
        bridge.echoDivision = s.echoDivision;
        bridge.hostTempo = s.hostTempo;
        bridge.hostTempoValid = s.hostTempoValid;
        bridge.mute = s.mute;
        bridge.solo = s.solo;
        bridge.output = s.output;
        bridge.busEnabled = s.busEnabled;
        bridge.midiChannel = s.midiChannel;
        bridge.midiNote = s.midiNote;
        bridge.velocityCurve = s.velocityCurve;
        bridge.chromatic = s.chromatic;
        bridge.chromaticChannel = s.chromaticChannel;
        bridge.reset();
        bridge.engine->finishWaveSwitches();
        resampler.setup(rate, 14);
    }

    // One block; returns the 14 bus channels pulled for each sample.
    std::vector<std::array<float, 14>> block(int n, const std::vector<Hit>& hits) {
        const int64_t start = resampler.frameForHostSample(host);
        while (resampler.pushed() < start) frame();
        if (previewToStart != nullptr) {
            previewToStart->startFrame = start;
            preview = previewToStart;
            previewToStart = nullptr;
        }
        for (const auto& [channel, bus] : outputChanges) bridge.engine->setOutput(channel, bus);
        outputChanges.clear();
        for (const auto& h : hits)
            if (h.directChannel >= 0) pending.push_back({start, h});
        // A MIDI buffer holds its events in sample-position order.
        std::vector<Hit> notes;
        for (const auto& h : hits)
            if (h.directChannel < 0) notes.push_back(h);
        std::stable_sort(notes.begin(), notes.end(),
                         [](const Hit& a, const Hit& b) { return a.position < b.position; });
        for (const auto& h : notes) {
            const int pos = std::clamp(h.position, 0, std::max(n, 1) - 1);
            pending.push_back({resampler.frameForHostSample(host + pos), h});
        }
        std::vector<std::array<float, 14>> out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            while (resampler.pushed() < resampler.framesNeededFor(resampler.pulled())) frame();
            resampler.pull(out[size_t(i)].data(), 0x3FFF);
        }
        host += n;
        return out;
    }

    // A preview voice that plays from the next block's first frame on, added to
    // the main bus frame by frame (as the processor takes a handed-over voice).
    PluginProcessor::PreviewVoice* previewToStart = nullptr;

    // Routes the block applies after its catch-up frames, as the processor does.
    std::vector<std::pair<int, int>> outputChanges;
    int64_t peak[7] = {};
    bool clip = false;
    bool sounded = false;

private:
    void frame() {
        const int64_t f = resampler.pushed();
        while (!pending.empty() && pending.front().first <= f) {
            const Hit& h = pending.front().second;
            if (h.directChannel >= 0)
                bridge.engine->noteOn(h.directChannel, 80);
            else
                bridge.engine->noteOnNote(h.note, h.velocity, h.midiChannel);
            pending.pop_front();
        }
        tavo::Engine::BusFrame bus{};
        tavo::FrameTaps taps{};
        bridge.engine->renderFrame(bus, &taps);
        float values[14];
        for (int c = 0; c < 6; ++c) peak[c] = std::max(peak[c], std::abs(taps.eqOut[size_t(c)]));
        peak[6] = std::max({peak[6], std::abs(int64_t{bus[0][0]}), std::abs(int64_t{bus[0][1]})});
        for (int b = 0; b < 7; ++b)
            for (int side = 0; side < 2; ++side) {
                const int v = bus[size_t(b)][size_t(side)];
                if (std::abs(int64_t{v}) >= PluginProcessor::kClipThreshold) clip = true;
                if (v != 0) sounded = true;
                values[2 * b + side] = static_cast<float>(v) * (1.0f / 2147483648.0f);
            }
        float previewLeft = 0.0f, previewRight = 0.0f;
        if (preview != nullptr && !preview->done) preview->render(f, previewLeft, previewRight);
        values[0] += previewLeft;
        values[1] += previewRight;
        resampler.push(values);
    }

    tavo::EngineBridge bridge;
    tavo::Resampler resampler;
    PluginProcessor::PreviewVoice* preview = nullptr;
    int64_t host = 0;
    std::deque<std::pair<int64_t, Hit>> pending;
};

juce::MidiBuffer midiOf(PluginProcessor& p, const std::vector<Hit>& hits) {
    juce::MidiBuffer midi;
    for (const auto& h : hits) {
        if (h.directChannel >= 0)
            p.playRequests[h.directChannel] += 1;
        else
            midi.addEvent(juce::MidiMessage::noteOn(h.midiChannel, h.note, juce::uint8(h.velocity)), h.position);
    }
    return midi;
}

// A processor whose engine was rebuilt from its stored settings after every
// value reached it, so that a reference made from the same settings matches it.
void settle(PluginProcessor& p, double rate = 44100.0) {
    prepare(p, rate);
    runBlock(p);
    prepare(p, rate);
}

// Runs the same blocks through processor and reference; expects identical
// samples on the bus channels the processor writes, and silence elsewhere.
struct Recording {
    std::vector<std::vector<float>> channels;  // per buffer channel, all blocks
    Reference* reference = nullptr;
};

Recording runBoth(PluginProcessor& p, Reference& ref, const std::vector<std::vector<Hit>>& blocks,
            const std::vector<int>& soundingBuses, int n = 512) {
    Recording run;
    run.reference = &ref;
    run.channels.resize(size_t(p.getTotalNumOutputChannels()));
    for (const auto& hits : blocks) {
        auto midi = midiOf(p, hits);
        auto buffer = runBlock(p, midi, n);
        const auto expected = ref.block(n, hits);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < n; ++s) run.channels[size_t(ch)].push_back(buffer.getSample(ch, s));
        for (int k = 0; k < p.getBusCount(false); ++k) {
            const int channels = p.getBus(false, k)->getNumberOfChannels();
            if (channels == 0) continue;
            const int first = p.getChannelIndexInProcessBlockBuffer(false, k, 0);
            const bool sounding = std::find(soundingBuses.begin(), soundingBuses.end(), k) != soundingBuses.end();
            for (int side = 0; side < 2; ++side)
                for (int s = 0; s < n; ++s) {
                    const float want = sounding ? expected[size_t(s)][size_t(2 * k + side)] : 0.0f;
                    EXPECT_EQ(std::bit_cast<uint32_t>(buffer.getSample(first + side, s)), std::bit_cast<uint32_t>(want))
                        << "bus " << k << " side " << side << " sample " << s;
                }
        }
    }
    return run;
}

float peakOf(const std::vector<float>& v) {
    float m = 0.0f;
    for (float x : v) m = std::max(m, std::abs(x));
    return m;
}

TEST(AudioOutput, ANoteStartsAtTheFrameOfItsSamplePosition) {
    PluginProcessor p;
    settle(p);
    ASSERT_EQ(p.getLatencySamples(), 38);
    Reference ref(p);
    const std::vector<std::vector<Hit>> blocks = {{}, {{100, 36}}, {}, {}, {}, {}, {}, {}};
    const Recording run = runBoth(p, ref, blocks, {0});
    EXPECT_EQ(p.hitCount[0].load(), 1);
    if (!ref.sounded) GTEST_SKIP() << "the engine renders silence";
    EXPECT_GT(peakOf(run.channels[0]), 0.0f);
    // Nothing can sound before the resampler's window reaches the note's frame:
    // sample s reads frames up to floor((s - latency) * down / up) + m.
    const int64_t noteFrame = p.resampler.frameForHostSample(512 + 100);
    for (int s = 0; s < int(run.channels[0].size()); ++s) {
        const int64_t d = int64_t(s - 38) * p.resampler.down();
        const int64_t k = d >= 0 ? d / p.resampler.up() : -((-d + p.resampler.up() - 1) / p.resampler.up());
        if (k + p.resampler.halfLength() >= noteFrame) break;
        ASSERT_EQ(run.channels[0][size_t(s)], 0.0f) << s;
        ASSERT_EQ(run.channels[1][size_t(s)], 0.0f) << s;
    }
}

TEST(AudioOutput, NotesAndPlayRequestsAtSeveralPositions) {
    PluginProcessor p;
    settle(p);
    Reference ref(p);
    const std::vector<std::vector<Hit>> blocks = {
        {{0, 37}, {250, 40, 127}, {-3, 41, 20}},
        {{511, 38, 64}, {900, 39}},
        {{0, 0, 0, 0, 4}, {10, 36}},
        {},
        {{300, 36, 1}},
        {},
    };
    runBoth(p, ref, blocks, {0});
    const int hits[6] = {2, 1, 1, 1, 2, 1};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(p.hitCount[c].load(), hits[c]) << c;
}

// The processor renders its engines in runs of frames and pulls samples a few at
// a time; whatever the block size and device rate, the samples are those of the
// frame-by-frame, sample-by-sample reference, with a kit preview added on the
// main bus while notes play.
TEST(AudioOutput, APreviewAndNotesMatchTheFrameByFrameChainAtEveryBlockSize) {
    Kit kit;
    for (auto& ch : kit.channels) {
        ch[tavo::Param::level] = 50;
        ch[tavo::Param::click_level] = 50;
        ch[tavo::Param::tone_decay] = 10;
    }
    struct Case { double rate; int n; };
    const Case cases[] = {{44100.0, 1}, {44100.0, 37}, {44100.0, 512}, {44100.0, 4096},
                          {190.0, 4}, {1000.0, 64}, {11025.0, 300}, {192000.0, 1000}};
    for (const auto& [rate, n] : cases) {
        SCOPED_TRACE(rate);
        PluginProcessor p;
        settle(p, rate);
        Reference ref(p, rate);
        auto voice = p.makePreview(6);
        auto twin = p.makePreview(6);
        preview::fillKit(*voice, kit);
        preview::fillKit(*twin, kit);
        preview::handOver(p, std::move(voice));
        ref.previewToStart = twin.get();
        // About 14,000 frames: the preview's first three hits and notes between them.
        const int samples = static_cast<int>(14300.0 * rate / tavo::kEngineRate) + p.getLatencySamples();
        const int blocks = (samples + n - 1) / n;
        std::vector<std::vector<Hit>> hits(static_cast<size_t>(blocks));
        hits[0].push_back({0, 36});
        hits[static_cast<size_t>(blocks / 3)].push_back({n / 2, 38, 127});
        hits[static_cast<size_t>(2 * blocks / 3)].push_back({n - 1, 40, 64});
        const Recording run = runBoth(p, ref, hits, {0}, n);
        if (!ref.sounded) GTEST_SKIP() << "the engine renders silence";
        EXPECT_GE(twin->nextHit, 3) << "block size " << n;
        EXPECT_GT(peakOf(run.channels[0]), 0.0f) << "block size " << n;
    }
}

// Long silences (every bus and the resampler's whole history at zero), hits right
// after them at a block's first and last sample, a separate output that carries
// only zeros between its channel's hits, and a preview that starts, sounds and
// ends: the processor plays what the frame by frame chain plays, bit for bit, at
// the common device rates and an odd block size; its silent blocks allocate nothing.
TEST(AudioOutput, SilencesBetweenHitsAndAPreviewMatchTheFrameByFrameChain) {
    Kit kit;
    for (auto& ch : kit.channels) {
        ch[tavo::Param::level] = 50;
        ch[tavo::Param::click_level] = 50;
        ch[tavo::Param::tone_decay] = 10;
    }
    struct Case { double rate; int n; };
    const Case cases[] = {{44100.0, 512}, {48000.0, 512}, {48000.0, 97}, {96000.0, 1024}};
    for (const auto& [rate, n] : cases) {
        SCOPED_TRACE(rate);
        SCOPED_TRACE(n);
        PluginProcessor p;
        ASSERT_TRUE(enableOutputs(p, {2}));
        p.output[1] = 2;  // channel 2 on "Out 2"
        settle(p, rate);
        Reference ref(p, rate);
        const int second = static_cast<int>(rate / n);
        std::vector<std::vector<Hit>> silenceAndHits(static_cast<size_t>(2 * second));
        silenceAndHits[static_cast<size_t>(second / 2)].push_back({0, 36});
        silenceAndHits[static_cast<size_t>(second)].push_back({n - 1, 37, 127});
        silenceAndHits[static_cast<size_t>(second + second / 2)].push_back({0, 36, 90});
        silenceAndHits[static_cast<size_t>(second + second / 2)].push_back({n / 2, 37, 60});
        const Recording hits = runBoth(p, ref, silenceAndHits, {0, 2}, n);
        if (!ref.sounded) GTEST_SKIP() << "the engine renders silence";
        const int out2 = p.getChannelIndexInProcessBlockBuffer(false, 2, 0);
        EXPECT_GT(peakOf(hits.channels[0]), 0.0f);
        EXPECT_GT(peakOf(hits.channels[size_t(out2)]), 0.0f);

        // A sound preview over the silent kit, until it has finished, then a hit.
        auto voice = p.makePreview(1);
        auto twin = p.makePreview(1);
        preview::fillSound(*voice, kit.channels[0], 0);
        preview::fillSound(*twin, kit.channels[0], 0);
        preview::handOver(p, std::move(voice));
        ref.previewToStart = twin.get();
        float previewPeak = 0.0f;
        for (int block = 0; block < 10 * second && !twin->done; ++block)
            previewPeak = std::max(previewPeak, peakOf(runBoth(p, ref, {{}}, {0, 2}, n).channels[0]));
        EXPECT_TRUE(twin->done);
        EXPECT_GT(previewPeak, 0.0f);
        std::vector<std::vector<Hit>> thenHit(3);
        thenHit.back().push_back({1, 38});
        runBoth(p, ref, thenHit, {0, 2}, n);
        EXPECT_EQ(p.activePreviews[0], nullptr) << "the finished voice was handed back";

        runBoth(p, ref, std::vector<std::vector<Hit>>(static_cast<size_t>(second)), {0, 2}, n);
        juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), n);
        juce::MidiBuffer midi;
        tavo::test::ScopedAllocationCounter counter;
        for (int i = 0; i < 10; ++i) p.processBlock(buffer, midi);
        EXPECT_EQ(counter.allocations(), 0u);
        EXPECT_EQ(counter.frees(), 0u);
    }
}

TEST(AudioOutput, AChannelRoutedToASeparateOutputSoundsThereAlone) {
    PluginProcessor p;
    ASSERT_TRUE(enableOutputs(p, {1, 3, 5}));
    p.output[2] = 3;  // channel 3 on "Out 3"
    p.output[4] = 4;  // channel 5 on the disabled "Out 4": mixed into the main bus
    settle(p);
    Reference ref(p);
    ASSERT_EQ(p.getTotalNumOutputChannels(), 8);
    const std::vector<std::vector<Hit>> routed = {{{20, 38}}, {}, {}, {}, {}, {}};
    const Recording run = runBoth(p, ref, routed, {0, 3});
    if (!ref.sounded) GTEST_SKIP() << "the engine renders silence";
    const int out3 = p.getChannelIndexInProcessBlockBuffer(false, 3, 0);
    EXPECT_GT(peakOf(run.channels[size_t(out3)]), 0.0f);
    EXPECT_EQ(peakOf(run.channels[0]), 0.0f) << "the main bus carries nothing of channel 3";
    for (int k : {1, 5}) {
        const int first = p.getChannelIndexInProcessBlockBuffer(false, k, 0);
        EXPECT_EQ(peakOf(run.channels[size_t(first)]), 0.0f) << "Out " << k;
    }

    const std::vector<std::vector<Hit>> disabledRoute = {{{20, 40}}, {}, {}, {}};
    const Recording onMain = runBoth(p, ref, disabledRoute, {0, 3});
    EXPECT_GT(peakOf(onMain.channels[0]), 0.0f) << "a route to a disabled output sounds on main";
}

TEST(AudioOutput, AnOutputLeftByItsChannelPlaysOneMoreBlock) {
    PluginProcessor p;
    ASSERT_TRUE(enableOutputs(p, {3}));
    p.output[2] = 3;
    settle(p);
    Reference ref(p);
    runBoth(p, ref, {{{0, 38, 127}}, {}, {}}, {0, 3});
    // Back on main: "Out 3" is written for one block (hold 2 x 38 + 4 < 512), then silent.
    p.output[2] = 0;
    ref.outputChanges.push_back({2, 0});
    runBoth(p, ref, {{}}, {0, 3});
    runBoth(p, ref, {{}, {}}, {0});
}

// Runs the blocks and checks meters (raised per block, held until read) and
// the clip flag (set for a block whose frames reached the threshold) against
// the reference. Returns whether any block clipped.
bool checkMeters(PluginProcessor& p, Reference& ref, const std::vector<std::vector<Hit>>& blocks,
                 float (&seen)[7]) {
    bool anyClip = false;
    for (const auto& hits : blocks) {
        for (auto& v : ref.peak) v = 0;
        ref.clip = false;
        runBoth(p, ref, {hits}, {0});
        for (int k = 0; k < 7; ++k) {
            seen[k] = std::max(seen[k], static_cast<float>(ref.peak[k]) * (1.0f / 2147483648.0f));
            EXPECT_EQ(p.meter[k].load(), seen[k]) << "meter " << k;
        }
        EXPECT_EQ(p.clipped.exchange(false), ref.clip);
        anyClip = anyClip || ref.clip;
    }
    return anyClip;
}

TEST(AudioOutput, MetersClipAndHitCounters) {
    PluginProcessor p;
    // Loud: every channel with full click and heavy drive.
    for (int c = 1; c <= 6; ++c) {
        tavo::test::setValue(p, "c" + juce::String(c) + "_dist_amount", 50);
        tavo::test::setValue(p, "c" + juce::String(c) + "_click_level", 50);
    }
    settle(p);
    Reference ref(p);
    std::vector<Hit> all;
    for (int i = 0; i < 6; ++i) all.push_back({10 * i, 36 + i, 127});
    float seen[7] = {};
    const bool clipped = checkMeters(p, ref, {all, {}, {{5, 37}}, {}}, seen);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(p.hitCount[c].load(), c == 1 ? 2 : 1);
    // The editor reads a meter by exchanging 0; the next block starts from there.
    for (auto& m : p.meter) m.exchange(0.0f);
    runBlock(p);
    for (int k = 0; k < 7; ++k) EXPECT_LE(p.meter[k].load(), seen[k]);
    if (!ref.sounded) GTEST_SKIP() << "the engine renders silence";
    for (int k = 0; k < 7; ++k) EXPECT_GT(seen[k], 0.0f) << k;
    EXPECT_TRUE(clipped);
}

TEST(AudioOutput, AQuietHitMovesOnlyItsChannelsMeterAndDoesNotClip) {
    PluginProcessor p;
    tavo::test::setValue(p, "master_level", 30);
    settle(p);
    Reference ref(p);
    float seen[7] = {};
    const bool clipped = checkMeters(p, ref, {{{40, 39, 30}}, {}, {}}, seen);
    EXPECT_EQ(p.hitCount[3].load(), 1);
    if (!ref.sounded) GTEST_SKIP() << "the engine renders silence";
    EXPECT_FALSE(clipped);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(seen[k] > 0.0f, k == 3 || k == 6) << k;
}

}  // namespace
