/*
 * Checks what a ui::Context built over a real PluginProcessor answers: which host parameter a
 * channel and index lead to, whether a channel is silenced and under which tag word, and a
 * parameter's value as an integer. The mute and solo tests flip their switches through
 * context->param, so they rest on the lookup that the parameter test covers. Outside a TickScope
 * the mute and solo answers follow the switches at once; inside one they stay as first found.
 * There is no editor, so the context gets a null one.
 */
#include "ui/Context.h"

#include "plugin/HostParams.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A processor whose user files live in a fresh temporary folder.
struct ContextTest : ::testing::Test {
    // The variables are set before the processor is built, so that paths it works out while
    // starting already lead to the folder. They change the whole process and are not put back; the
    // next fixture overwrites them with its own folder.
    ContextTest() {
        // createTempFile only picks an unused name, so the folder has to be created here.
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("TAVO_VIVOR_TEST_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();
        context = std::make_unique<ui::Context>(processor.get(), nullptr);
    }
    ~ContextTest() override {
        // The context was given a raw pointer to the processor, so it goes first. The folder is
        // deleted last, once the processor can no longer write to it.
        context.reset();
        processor.reset();
        folder.deleteRecursively();
    }

    // Sets a switch the way a host does, with a normalised value of 0 or 1. A failed assertion
    // leaves only this helper, and the calling test goes on.
    void setSwitch(int channel, int index, bool on) {
        auto* p = context->param(channel, index);
        ASSERT_NE(p, nullptr);
        p->setValueNotifyingHost(on ? 1.0f : 0.0f);
    }

    // Declared first, so JUCE is up before the other members are built and is shut down after they
    // are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = juce::File::createTempFile("tavo-context");
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<ui::Context> context;
};

// Gives a failure message something to print when there is no parameter.
juce::String idOf(const juce::RangedAudioParameter* p) {
    return p == nullptr ? juce::String("(none)") : p->getParameterID();
}

TEST_F(ContextTest, StartsEmpty) {
    for (double t : context->hitUntilMs)
        EXPECT_EQ(t, 0.0);
    EXPECT_EQ(context->lastParam, nullptr);
    // -1 stands for none, because 0 is a real channel and a real index.
    EXPECT_EQ(context->lastChannel, -1);
    EXPECT_EQ(context->lastIndex, -1);
    EXPECT_TRUE(context->controls.empty());
    EXPECT_EQ(context->analyser, nullptr);
    EXPECT_EQ(context->processor, processor.get());
    EXPECT_EQ(context->editor, nullptr);
    EXPECT_TRUE(context->cache.empty());
}

// The key is (channel + 1) * 1000 + index, so channel 5 with index 33 gives 6033, and channel -1
// leaves the bare index. The ids count channels from 1, so channel 2 gives "c3_". Parameters
// without a channel are found under any of the channels tried, and each such pair gets its own
// entry.
TEST_F(ContextTest, FindsParametersAndCachesEveryAnswer) {
    struct Case {
        int channel, index;
        int key;
        const char* id;  // nullptr: no parameter
    };
    const Case cases[] = {
        {0, 0, 1000, "c1_noise_filter_type"},
        {0, 25, 1025, "c1_tone_pitch"},
        {2, 16, 3016, "c3_tone_wave"},
        {5, 33, 6033, "c6_pan"},
        {5, 100, 6100, "c6_mute"},
        {5, 101, 6101, "c6_solo"},
        {-1, 102, 102, "master_level"},
        {3, 102, 4102, "master_level"},
        {-1, 103, 103, "noise_independent"},
        {-1, 104, 104, "echo_sync"},
        {-1, 105, 105, "echo_tempo"},
        {0, 106, 1106, "echo_division"},
        {2, 12, 3012, nullptr},   // echo_bpm is no host parameter
        {0, 107, 1107, nullptr},  // past the table
        {0, 34, 1034, nullptr},
        {0, -1, 999, nullptr},
        {-1, 25, 25, nullptr},   // a channel parameter needs a channel
        {6, 25, 7025, nullptr},  // there are six channels
    };
    for (const auto& c : cases) {
        auto* p = context->param(c.channel, c.index);
        EXPECT_EQ(ui::Context::cacheKey(c.channel, c.index), c.key);
        // Checked fatally because at() below throws for a missing key. An answer of no parameter
        // must be stored too.
        ASSERT_EQ(context->cache.count(c.key), 1u) << c.key;
        EXPECT_EQ(context->cache.at(c.key), p) << c.key;
        if (c.id == nullptr) {
            EXPECT_EQ(p, nullptr) << c.channel << "/" << c.index << " " << idOf(p);
        } else {
            ASSERT_NE(p, nullptr) << c.id;
            EXPECT_EQ(p->getParameterID(), c.id);
            EXPECT_EQ(p, processor->parameters.getParameter(c.id));
        }
        EXPECT_EQ(context->param(c.channel, c.index), p);  // the second answer is the same
    }
    // The keys in the table all differ, so one entry per case means that the second lookups added
    // nothing.
    EXPECT_EQ(context->cache.size(), std::size(cases));
    EXPECT_EQ(context->param(-1, 102), context->param(3, 102));

    // The cache answers before the processor is asked.
    context->cache[ui::Context::cacheKey(1, 25)] = nullptr;
    // Key 2025 was not looked up before. The processor has a pitch parameter for this channel, so
    // a null answer can only come from the planted entry.
    EXPECT_EQ(context->param(1, 25), nullptr);
}

// A channel's own mute comes first and gives "MUTED", even when it is soloed. Otherwise its own
// solo gives "SOLO", and a solo on some other channel gives "SILENT". A negative channel is never
// silenced and has no tag.
TEST_F(ContextTest, MuteAndSoloTruthTable) {
    struct Case {
        const char* what;
        unsigned mutes, solos;  // bit c: channel c's switch on
        int channel;
        bool muted;
        const char* tag;
    };
    const Case cases[] = {
        {"nothing on", 0, 0, 0, false, ""},
        {"nothing on", 0, 0, 5, false, ""},
        {"own mute", 1u << 1, 0, 1, true, "MUTED"},
        {"another's mute", 1u << 1, 0, 0, false, ""},
        {"mute and solo", 1u << 0, 1u << 0, 0, true, "MUTED"},
        {"mute and solo: the others", 1u << 0, 1u << 0, 1, true, "SILENT"},
        {"only channel 2 soloed", 0, 1u << 2, 2, false, "SOLO"},
        {"only channel 2 soloed", 0, 1u << 2, 0, true, "SILENT"},
        {"only channel 2 soloed", 0, 1u << 2, 5, true, "SILENT"},
        {"two solos", 0, (1u << 0) | (1u << 3), 3, false, "SOLO"},
        {"two solos", 0, (1u << 0) | (1u << 3), 4, true, "SILENT"},
        {"solo and a muted other", 1u << 4, 1u << 3, 4, true, "MUTED"},
        {"every channel soloed", 0, 0x3F, 5, false, "SOLO"},
        {"every channel muted", 0x3F, 0, 2, true, "MUTED"},
        {"no channel", 0x3F, 0x3F, -1, false, ""},
        {"no channel", 0, 0, -3, false, ""},
    };
    for (const auto& c : cases) {
        // Writes all twelve switches for each case, since the processor keeps its state from the
        // case before.
        for (int ch = 0; ch < 6; ++ch) {
            setSwitch(ch, tavo::host::kMute, (c.mutes >> ch) & 1u);
            setSwitch(ch, tavo::host::kSolo, (c.solos >> ch) & 1u);
        }
        EXPECT_EQ(context->muted(c.channel), c.muted) << c.what << ", channel " << c.channel;
        EXPECT_EQ(context->tag(c.channel), c.tag) << c.what << ", channel " << c.channel;
    }
}

// Inside a tick each channel is worked out once: the same answers (silenced and tag
// word) as outside, kept
// for the rest of the tick even when a switch changes, fresh again in the next tick.
TEST_F(ContextTest, ATickAnswersMuteAndSoloAsItFoundThem) {
    // Read in pairs with solos: nothing on, channel 1 muted, channel 0 both muted and soloed,
    // channels 0 and 3 soloed, all six muted.
    const unsigned mutes[] = {0, 1u << 1, 1u << 0, 0, 0x3F};
    const unsigned solos[] = {0, 0, 1u << 0, (1u << 0) | (1u << 3), 0};
    for (size_t k = 0; k < std::size(mutes); ++k) {
        for (int ch = 0; ch < 6; ++ch) {
            setSwitch(ch, tavo::host::kMute, (mutes[k] >> ch) & 1u);
            setSwitch(ch, tavo::host::kSolo, (solos[k] >> ch) & 1u);
        }
        bool outside[6];
        juce::String tags[6];
        for (int ch = 0; ch < 6; ++ch) {
            outside[ch] = context->muted(ch);
            tags[ch] = context->tag(ch);
        }
        {
            const ui::Context::TickScope tick(*context);
            // Asks for every channel before the switch changes, so the loop after the change
            // compares against answers this tick has already given. Channel -1 is tested first in
            // each condition, which keeps the arrays from being read at -1.
            for (int ch = -1; ch < 6; ++ch) {
                EXPECT_EQ(context->muted(ch), ch >= 0 && outside[ch]) << k << ", channel " << ch;
                EXPECT_EQ(context->tag(ch), ch >= 0 ? tags[ch] : juce::String()) << k << ", channel " << ch;
            }
            // Channel 2 soloed in the middle of the tick: this tick still answers as
            // it began, for every channel.
            setSwitch(2, tavo::host::kSolo, true);
            for (int ch = 0; ch < 6; ++ch) {
                EXPECT_EQ(context->muted(ch), outside[ch]) << k << ", channel " << ch;
                EXPECT_EQ(context->tag(ch), tags[ch]) << k << ", channel " << ch;
            }
        }
        // Outside the tick, and in the next one, the solo counts.
        const bool muted2 = (mutes[k] >> 2) & 1u;
        // Channel 2 is soloed by now, so only its own mute can silence it.
        EXPECT_EQ(context->muted(2), muted2) << k;
        // With channel 2 soloed, channel 0 sounds only if it is soloed itself and not muted. In
        // round 3 the solos are 0b1001 and there are no mutes, so it is heard; in round 2 its mute
        // silences it despite its solo.
        EXPECT_EQ(context->muted(0), ((mutes[k] | ~solos[k]) & 1u) != 0) << k;
        // Lives to the end of the loop body, so it is over before the next round sets its
        // switches.
        const ui::Context::TickScope next(*context);
        EXPECT_EQ(context->muted(2), muted2) << k;
        EXPECT_EQ(context->muted(0), ((mutes[k] | ~solos[k]) & 1u) != 0) << k;
    }
}

TEST_F(ContextTest, IntegerValuesRoundToNearest) {
    auto* pitch = context->param(0, 25);
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ(ui::Context::valueOf(pitch), 120);  // the default
    // The host interface takes values from 0 to 1, and the way there and back in floats can end
    // just beside 200. Rounding absorbs that, where cutting off the fraction could give 199.
    pitch->setValueNotifyingHost(pitch->convertTo0to1(200.0f));
    EXPECT_EQ(ui::Context::valueOf(pitch), 200);
    EXPECT_EQ(ui::Context::valueOf(nullptr), 0);
}

}  // namespace
