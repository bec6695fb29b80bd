// Previews: a private engine per voice, hits of a kit 6855 frames apart, the
// hand-over between message and audio thread, fades, retirement and deletion.

#include "ProcessorTestSupport.h"
#include "plugin/Preview.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Voice = PluginProcessor::PreviewVoice;
using tavo::test::runBlock;

// Level and click level are at their maximum of 50 so the voice is clearly audible, while the tone
// decay of 10 is shorter than the default 25. The echo tempo is a step value, not BPM.
Kit loudKit() {
    Kit kit;
    kit.name = "PREVIEW";
    for (auto& ch : kit.channels) {
        ch[tavo::Param::level] = 50;
        ch[tavo::Param::click_level] = 50;
        ch[tavo::Param::tone_decay] = 10;
    }
    kit.echoTempo = 200;
    return kit;
}

// The frame at which each channel of the voice's engine is first hit.
std::array<int64_t, 6> firstHitFrames(Voice& voice, int64_t from, int64_t to) {
    std::array<int64_t, 6> first;
    first.fill(-1);
    for (int64_t f = from; f < to; ++f) {
        float l = 0, r = 0;
        voice.render(f, l, r);
        for (int c = 0; c < 6; ++c)
            if (first[static_cast<size_t>(c)] < 0 && voice.bridge.engine->hitCount(c) > 0)
                first[static_cast<size_t>(c)] = f;
    }
    return first;
}

TEST(Preview, KitPlaysEachChannelOnceAtItsSpacing) {
    PluginProcessor p;
    auto voice = p.makePreview(6);
    preview::fillKit(*voice, loudKit());
    voice->startFrame = 1000;
    // Starting at frame 0 shows that nothing is hit before startFrame. The range runs one spacing
    // beyond the sixth hit, so a repeated hit would raise a counter.
    const auto first = firstHitFrames(*voice, 0, 1000 + 6 * 6855 + 10);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(first[static_cast<size_t>(c)], 1000 + c * 6855) << "channel " << c + 1;
        EXPECT_EQ(voice->bridge.engine->hitCount(c), 1u);
    }
    // Six hits have five gaps: 5 * 6855 = 34275.
    EXPECT_EQ(first[5] - first[0], 34275);
    EXPECT_EQ(voice->nextHit, 6);
}

TEST(Preview, SoundPlaysChannelOneOnce) {
    PluginProcessor p;
    auto voice = p.makePreview(1);
    preview::fillSound(*voice, loudKit().channels[0], 3);
    EXPECT_EQ(voice->bridge.velocityCurve[0], 3);
    voice->startFrame = 0;
    // The range covers the times at which a kit would hit its other channels, so their -1 isn't
    // just a matter of stopping early.
    const auto first = firstHitFrames(*voice, 0, 7 * 6855);
    EXPECT_EQ(first[0], 0);
    for (int c = 1; c < 6; ++c)
        EXPECT_EQ(first[static_cast<size_t>(c)], -1);
}

TEST(Preview, NewVoiceTakesTheLiveKitWideSettings) {
    PluginProcessor p;
    tavo::test::setValue(p, "master_level", 64);
    tavo::test::setValue(p, "noise_independent", 1);
    tavo::test::setValue(p, "echo_sync", 0);
    tavo::test::setValue(p, "echo_division", 7);
    tavo::test::setValue(p, "echo_tempo", 321);
    const auto voice = p.makePreview(6);
    EXPECT_EQ(voice->count, 6);
    // -1 means not started; the frame is set once the voice is taken for playing.
    EXPECT_EQ(voice->startFrame, -1);
    // The master level is held in the voice and in its bridge, and both must start from the live
    // value.
    EXPECT_EQ(voice->masterLevel, 64);
    EXPECT_EQ(voice->bridge.masterLevel, 64);
    EXPECT_TRUE(voice->bridge.noiseIndependent);
    EXPECT_TRUE(voice->bridge.engine->noiseIndependent);
    EXPECT_FALSE(voice->bridge.echoSync);
    EXPECT_FALSE(voice->bridge.engine->echoSync);
    EXPECT_EQ(voice->bridge.echoDivision, 7);
    EXPECT_EQ(voice->bridge.echoTempo, 321);
    EXPECT_EQ(voice->gain, 1.0f);
    EXPECT_EQ(voice->fadeStep, 0.0f);
    EXPECT_FALSE(voice->done);
}

// A voice is finished on the 9,521st quiet frame in a row after its last hit.
TEST(Preview, FinishesAfterAQuarterSecondOfQuiet) {
    PluginProcessor p;
    auto voice = p.makePreview(1);
    preview::fillSound(*voice, loudKit().channels[0], 0);
    voice->startFrame = 0;
    // About 0.000015 of full scale; a frame is quiet only if both sides stay at or below it.
    const float quiet = 32767.0f / 2147483648.0f;
    int64_t lastLoud = -1;
    int64_t f = 0;
    // The upper limit ends the test if the voice never finishes.
    for (; !voice->done && f < 2000000; ++f) {
        float l = 0, r = 0;
        voice->render(f, l, r);
        // A silent frame with an echo still pending counts as loud, because sound is yet to come.
        if (std::fabs(l) > quiet || std::fabs(r) > quiet || voice->bridge.engine->hasPendingEcho())
            lastLoud = f;
    }
    ASSERT_TRUE(voice->done);
    // f has already moved on when the loop ends, so f - 1 is the frame that set done. That is 9521
    // frames after the last loud one.
    EXPECT_EQ(f - 1, lastLoud + 9521);
    // The voice ended by itself, without a fade.
    EXPECT_EQ(voice->fadeStep, 0.0f);
}

TEST(Preview, StillSoundingVoiceFadesTenSecondsAfterItsLastHit) {
    PluginProcessor p;
    auto voice = p.makePreview(1);
    voice->startFrame = 0;
    float l = 0, r = 0;
    voice->render(0, l, r);
    voice->frames = 380858;  // as if it had sounded for that long
    // Resetting the quiet count keeps the silence rule from ending the voice before the time limit
    // does.
    voice->quietFrames = 0;
    // The first frame after the jump only brings the count to the limit; the fade is set on the
    // next.
    voice->render(1, l, r);
    EXPECT_EQ(voice->fadeStep, 0.0f);
    voice->render(2, l, r);
    EXPECT_EQ(voice->fadeStep, 1.0f / 256.0f);
    // The fade takes 256 frames, counted from the frame after it was set.
    int frames = 0;
    while (!voice->done) {
        voice->render(3 + frames, l, r);
        ++frames;
    }
    EXPECT_EQ(frames, 256);
    // 1/256 is a power of two, so 256 subtractions from 1.0 reach exactly 0 with no rounding left
    // over.
    EXPECT_EQ(voice->gain, 0.0f);
}

struct Fixture {
    PluginProcessor p;
    Fixture() { tavo::test::prepare(p); }
    // Passes ownership to the processor and returns a raw pointer for watching only. It must not
    // be followed once the voice has been deleted by a later hand-over, a stop or a collection.
    // The voice is filled with a whole kit whatever the count is; the count limits how many
    // channels are hit.
    Voice* hand(int count) {
        auto voice = p.makePreview(count);
        preview::fillKit(*voice, loudKit());
        Voice* raw = voice.get();
        preview::handOver(p, std::move(voice));
        return raw;
    }
};

TEST(Preview, NewPreviewFadesThePlayingOneAndTheThirdWaits) {
    Fixture fx;
    PluginProcessor& p = fx.p;
    runBlock(p);
    Voice* a = fx.hand(6);
    // A hand-over only parks the voice; it starts when the next block takes it.
    EXPECT_EQ(p.pendingPreview.load(), a);
    runBlock(p);
    EXPECT_EQ(p.activePreviews[0], a);
    EXPECT_EQ(p.pendingPreview.load(), nullptr);
    EXPECT_GE(a->startFrame, 0);
    EXPECT_EQ(a->fadeStep, 0.0f);

    Voice* b = fx.hand(6);
    runBlock(p);
    EXPECT_EQ(p.activePreviews[1], b);
    EXPECT_EQ(a->fadeStep, 1.0f / 256.0f);
    EXPECT_TRUE(a->done);  // 256 frames fit in one block of 512 samples
    EXPECT_EQ(b->fadeStep, 0.0f);

    // Both slots are held (a finished, not yet retired): the third waits.
    Voice* c = fx.hand(1);
    runBlock(p);
    // The slot that this block empties can be used only from the next one, so the third voice
    // waits one block longer.
    EXPECT_EQ(p.pendingPreview.load(), c);
    EXPECT_EQ(p.activePreviews[0], nullptr);
    EXPECT_EQ(p.retiredPreviews[0].load(), a);  // retired, still alive
    EXPECT_EQ(p.activePreviews[1], b);
    runBlock(p);
    EXPECT_EQ(p.activePreviews[0], c);
    EXPECT_EQ(b->fadeStep, 1.0f / 256.0f);
    EXPECT_EQ(c->fadeStep, 0.0f);

    // Deletion happens on the message thread.
    p.collectPreviews();
    for (auto& slot : p.retiredPreviews)
        EXPECT_EQ(slot.load(), nullptr);
}

TEST(Preview, ANewerWaitingVoiceReplacesTheOneNeverTaken) {
    Fixture fx;
    Voice* first = fx.hand(6);
    juce::ignoreUnused(first);  // deleted by the hand-over below
    // The second hand-over deletes the voice that no block has taken, so its pointer is dead from
    // here on.
    Voice* second = fx.hand(1);
    EXPECT_EQ(fx.p.pendingPreview.load(), second);
    runBlock(fx.p);
    EXPECT_EQ(fx.p.activePreviews[0], second);
    EXPECT_EQ(fx.p.activePreviews[1], nullptr);
}

TEST(Preview, StopDeletesTheWaitingVoiceAndFadesThePlayingOnes) {
    Fixture fx;
    PluginProcessor& p = fx.p;
    Voice* a = fx.hand(6);
    runBlock(p);
    ASSERT_EQ(p.activePreviews[0], a);
    // Left waiting on purpose: no block runs between this hand-over and the stop.
    fx.hand(6);
    // The waiting voice can be deleted at once because the audio thread never had it. The playing
    // one is only asked to stop and fades in the next block.
    p.stopPreview();
    EXPECT_EQ(p.pendingPreview.load(), nullptr);
    runBlock(p);
    EXPECT_TRUE(a->done);
    EXPECT_EQ(p.activePreviews[1], nullptr);
    // The first block finishes the fade and this one retires the voice, so two are needed to empty
    // the slot.
    runBlock(p);
    EXPECT_EQ(p.activePreviews[0], nullptr);
    EXPECT_FALSE(p.stopPreviews.load());
    p.collectPreviews();
}

TEST(Preview, FinishedVoicesWaitWhenEveryRetireSlotIsFull) {
    Fixture fx;
    PluginProcessor& p = fx.p;
    Voice* a = fx.hand(1);
    // Fill the eight retire slots with voices nobody collects (the hand-over
    // above already collected).
    for (auto& slot : p.retiredPreviews)
        slot.store(p.makePreview(1).release());
    runBlock(p);
    // Set by hand so that the voice is finished while no retire slot is free to take it.
    a->done = true;
    runBlock(p);
    // The audio thread may not delete it, so it keeps its place until a slot opens.
    EXPECT_EQ(p.activePreviews[0], a);  // stays, silent
    p.collectPreviews();
    runBlock(p);
    EXPECT_EQ(p.activePreviews[0], nullptr);
    EXPECT_EQ(p.retiredPreviews[0].load(), a);
    p.collectPreviews();
}

TEST(Preview, MasterLevelChangesReachAPlayingVoiceAtTheNextBlock) {
    Fixture fx;
    PluginProcessor& p = fx.p;
    Voice* a = fx.hand(6);
    runBlock(p);
    tavo::test::setValue(p, "master_level", 50);
    // The voice holds its own copy of the level, which is refreshed when a block runs and not when
    // the parameter changes.
    EXPECT_NE(a->masterLevel, 50);
    runBlock(p);
    EXPECT_EQ(a->masterLevel, 50);
    EXPECT_EQ(a->bridge.masterLevel, 50);
    EXPECT_FALSE(a->bridge.hostTempoValid);
    EXPECT_EQ(a->bridge.hostTempo, 120.0);
}

// A preview beside the playing kit: the separate outputs, the meters, the clip
// flag and the hit counters are those of the kit alone; only the main bus
// carries the preview. The audio thread neither allocates nor frees.
TEST(Preview, SoundsOnTheMainBusOnlyAndTheAudioThreadNeverAllocates) {
    // Two processors get the same setup, kit and play requests; only one also plays previews, so a
    // difference between them comes from the preview.
    PluginProcessor with, without;
    for (PluginProcessor* p : {&with, &without}) {
        ASSERT_TRUE(tavo::test::enableOutputs(*p, {1, 2, 3, 4, 5, 6}));
        tavo::test::prepare(*p);
        p->loadKit(loudKit());
        p->output[2].store(3);
        runBlock(*p);
    }
    // The same preview rendered alone tells whether it makes any sound at all.
    auto probe = with.makePreview(6);
    preview::fillKit(*probe, loudKit());
    probe->startFrame = 0;
    bool previewSounds = false;
    for (int64_t f = 0; f < 12 * 442 && !previewSounds; ++f) {
        float l = 0, r = 0;
        probe->render(f, l, r);
        previewSounds = l != 0.0f || r != 0.0f;
    }

    auto kit = with.makePreview(6);
    preview::fillKit(*kit, loudKit());
    preview::handOver(with, std::move(kit));
    bool mainDiffers = false;
    size_t allocations = 0, frees = 0;
    for (int block = 0; block < 12; ++block) {
        if (block == 6) {  // a sound preview starts and fades the kit preview
            // Creating and handing over a voice allocates, so it happens here, outside the counted
            // scope.
            auto sound = with.makePreview(1);
            preview::fillSound(*sound, loudKit().channels[0], 0);
            preview::handOver(with, std::move(sound));
        }
        for (PluginProcessor* p : {&with, &without})
            if (block % 3 == 0)
                p->playRequests[2].fetch_add(1);
        // The buffers are allocated before counting starts, so only processBlock itself is
        // measured.
        juce::AudioBuffer<float> a(with.getTotalNumOutputChannels(), 512);
        juce::AudioBuffer<float> b(without.getTotalNumOutputChannels(), 512);
        juce::MidiBuffer midi;
        {
            tavo::test::ScopedAllocationCounter counter;
            with.processBlock(a, midi);
            allocations += counter.allocations();
            frees += counter.frees();
        }
        without.processBlock(b, midi);
        // Channels 0 and 1 are the main bus; 2 to 13 are the six separate stereo outputs, which
        // must match sample for sample.
        for (int ch = 2; ch < 14; ++ch)
            for (int s = 0; s < 512; ++s)
                ASSERT_EQ(a.getSample(ch, s), b.getSample(ch, s)) << "output channel " << ch;
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 512; ++s)
                mainDiffers = mainDiffers || a.getSample(ch, s) != b.getSample(ch, s);
        // exchange reads each meter and resets it, so every block is compared by itself.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(with.meter[k].exchange(0.0f), without.meter[k].exchange(0.0f));
        EXPECT_EQ(with.clipped.exchange(false), without.clipped.exchange(false));
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(with.hitCount[c].load(), without.hitCount[c].load());
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
    // Equality instead of a plain true: the main bus must differ exactly when the preview makes a
    // sound.
    EXPECT_EQ(mainDiffers, previewSounds);
    EXPECT_NE(with.retiredPreviews[0].load(), nullptr);  // the kit preview, freed only here:
    with.collectPreviews();
    EXPECT_EQ(with.retiredPreviews[0].load(), nullptr);
}

}  // namespace
