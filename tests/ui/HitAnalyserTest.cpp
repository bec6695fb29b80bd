// The hit analyser: soft renders only for a dec_lo above 0, request de-duplication
// and the one pending slot, curves in dB, stopping during a long render, and the
// audio thread running untouched beside a render.

#include "ui/HitAnalyser.h"

#include "plugin/PluginProcessor.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>
#include <thread>

namespace {

using tavo::Param;
constexpr float kMinusInf = -std::numeric_limits<float>::infinity();

// A short hit: the default channel with quick tone and noise decays.
tavo::ChannelParams shortHit() {
    tavo::ChannelParams p;
    p[Param::tone_decay] = 10;
    p[Param::noise_decay] = 10;
    return p;
}

// A hit that sounds for the whole 20 seconds: a long 16-partial bank, a long noise
// decay and a long echo series.
tavo::ChannelParams fullLengthHit() {
    tavo::ChannelParams p;
    p[Param::tone_wave] = tavo::waveIndexFromCode(1);
    p[Param::tone_decay] = 50;
    p[Param::noise_attack] = 50;
    p[Param::noise_decay] = 50;
    p[Param::echo_feedback] = 20;
    p[Param::echo_amount] = 20;
    return p;
}

template <typename Condition>
bool waitFor(Condition condition, double seconds = 60.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(HitAnalyser, RendersSoftCurvesExactlyWhenADecLoIsAboveZero) {
    struct Case {
        int toneDecLo, noiseDecLo;
        size_t toneSoft, noiseSoft;
    };
    const Case cases[] = {{0, 0, 0, 0}, {3, 0, 400, 0}, {0, 5, 0, 400}, {2, 2, 400, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tone_dec_lo " << c.toneDecLo << ", noise_dec_lo "
                                        << c.noiseDecLo);
        ui::HitAnalyser analyser;  // not started: the test takes its requests
        auto key = shortHit();
        key[Param::tone_dec_lo] = c.toneDecLo;
        key[Param::noise_dec_lo] = c.noiseDecLo;
        EXPECT_EQ(analyser.request(2, key), nullptr);
        ASSERT_TRUE(analyser.analysePending());
        const auto r = analyser.request(2, key);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->params, key);
        EXPECT_EQ(r->toneLoud.size(), 400u);
        EXPECT_EQ(r->noiseLoud.size(), 400u);
        EXPECT_EQ(r->toneSoft.size(), c.toneSoft);
        EXPECT_EQ(r->noiseSoft.size(), c.noiseSoft);

        // The loudest bin of each loud curve is 0 dB; a soft curve is never louder.
        float toneTop = kMinusInf, noiseTop = kMinusInf, softTop = kMinusInf;
        for (float v : r->toneLoud) toneTop = std::max(toneTop, v);
        for (float v : r->noiseLoud) noiseTop = std::max(noiseTop, v);
        for (float v : r->toneSoft) softTop = std::max(softTop, v);
        for (float v : r->noiseSoft) softTop = std::max(softTop, v);
        EXPECT_NEAR(toneTop, 0.0f, 1e-4f);
        EXPECT_NEAR(noiseTop, 0.0f, 1e-4f);
        EXPECT_LT(softTop, 0.0f);
        // Nothing is left in the slot.
        EXPECT_FALSE(analyser.analysePending());
    }
}

TEST(HitAnalyser, PostsEachKeyOnceAndOnlyWhenItsResultIsMissing) {
    ui::HitAnalyser analyser;
    const auto a = shortHit();
    auto b = a;
    b[Param::tone_pitch] = 60;

    EXPECT_EQ(analyser.pendingChannel(), -1);
    analyser.request(0, a);
    EXPECT_EQ(analyser.pendingChannel(), 0);
    analyser.request(0, a);  // the same key again: still one render
    ASSERT_TRUE(analyser.analysePending());
    EXPECT_FALSE(analyser.analysePending());

    // Its result is current: asking again posts nothing and returns it.
    const auto first = analyser.request(0, a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(analyser.pendingChannel(), -1);
    EXPECT_EQ(analyser.request(0, a), first);
    EXPECT_EQ(analyser.pendingChannel(), -1);

    // A new key posts; the old result is returned until the new one is published.
    EXPECT_EQ(analyser.request(0, b), first);
    EXPECT_EQ(analyser.pendingChannel(), 0);
    ASSERT_TRUE(analyser.analysePending());
    const auto second = analyser.request(0, b);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->params, b);
    EXPECT_EQ(first->params, a);  // a view still holding the old result reads it unchanged

    // Back to a key whose result is gone posts it again.
    analyser.request(0, a);
    EXPECT_EQ(analyser.pendingChannel(), 0);
}

TEST(HitAnalyser, RefusesChannelsOutsideZeroToFive) {
    ui::HitAnalyser analyser;
    const auto key = shortHit();
    for (int channel : {6, -1, 100}) {
        EXPECT_EQ(analyser.request(channel, key), nullptr) << channel;
        EXPECT_EQ(analyser.pendingChannel(), -1) << channel;
    }
    EXPECT_FALSE(analyser.analysePending());
}

TEST(HitAnalyser, AChannelPushedOutOfTheSlotGetsFreshCurvesOnItsNextRequest) {
    ui::HitAnalyser analyser;
    const auto a = shortHit();
    auto b = a;
    b[Param::tone_wave] = 3;

    analyser.request(0, a);
    analyser.request(1, b);  // replaces channel 0's request before the thread took it
    EXPECT_EQ(analyser.pendingChannel(), 1);
    ASSERT_TRUE(analyser.analysePending());
    ASSERT_NE(analyser.request(1, b), nullptr);

    // Channel 0 asks again with the same key: without a result it is posted anew.
    EXPECT_EQ(analyser.request(0, a), nullptr);
    EXPECT_EQ(analyser.pendingChannel(), 0);
    ASSERT_TRUE(analyser.analysePending());
    const auto r = analyser.request(0, a);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->params, a);
    EXPECT_EQ(analyser.pendingChannel(), -1);
}

TEST(HitAnalyser, AKeyUnderWayIsNotPostedAgain) {
    ui::HitAnalyser analyser;
    const auto key = fullLengthHit();
    analyser.request(3, key);
    analyser.startThread(juce::Thread::Priority::low);
    ASSERT_TRUE(waitFor([&] { return analyser.renderingChannel() == 3; }));
    analyser.request(3, key);  // the render in progress holds it
    EXPECT_EQ(analyser.pendingChannel(), -1);
    ASSERT_TRUE(analyser.stopThread(4000));
}

TEST(HitAnalyser, ConvertsLevelsToDecibels) {
    // Bin times: bin 0 is 1 ms, bin 100 about 11.9 ms, bin 200 about 141 ms.
    EXPECT_DOUBLE_EQ(ui::HitAnalyser::binTime(0), 0.001);
    EXPECT_NEAR(ui::HitAnalyser::binTime(399), 19.5, 0.05);

    std::vector<double> values(400, 0.0);
    std::vector<bool> set(400, false);
    values[0] = 1.0;  set[0] = true;
    values[10] = 0.1; set[10] = true;
    values[20] = 0.5; set[20] = false;  // not set: no value
    values[30] = 0.0; set[30] = true;   // silent: -inf
    values[300] = 0.01; set[300] = true;  // after the end: -inf
    const double end = ui::HitAnalyser::binTime(200);
    const auto db = ui::HitAnalyser::toDb(values, set, end, 1.0);
    ASSERT_EQ(db.size(), 400u);
    EXPECT_FLOAT_EQ(db[0], 0.0f);
    EXPECT_FLOAT_EQ(db[10], -20.0f);
    EXPECT_TRUE(std::isnan(db[20]));
    EXPECT_TRUE(std::isnan(db[1]));
    EXPECT_EQ(db[30], kMinusInf);
    EXPECT_EQ(db[300], kMinusInf);
    EXPECT_EQ(db[301], kMinusInf);  // after the end, set or not

    // A silent part (reference 0) is -inf everywhere.
    for (float v : ui::HitAnalyser::toDb(values, set, 100.0, 0.0)) EXPECT_EQ(v, kMinusInf);
    EXPECT_TRUE(ui::HitAnalyser::toDb({}, {}, 1.0, 1.0).empty());
}

TEST(HitAnalyser, SmoothsToneCrests) {
    EXPECT_TRUE(ui::HitAnalyser::smoothCrests({}, {}).empty());

    // A steady level stays as it is; unset bins stay 0.
    std::vector<double> steady(400, 0.25);
    std::vector<bool> set(400, true);
    set[7] = false;
    const auto flat = ui::HitAnalyser::smoothCrests(steady, set);
    ASSERT_EQ(flat.size(), 400u);
    for (int i = 0; i < 400; ++i) {
        if (i == 7)
            EXPECT_EQ(flat[7], 0.0);
        else
            EXPECT_NEAR(flat[static_cast<size_t>(i)], 0.25, 1e-12) << i;
    }

    // One late crest among low bins: the bins within 8 % of its time take it over
    // fully (their crest is its value), those further away not at all.
    std::vector<double> late(400, 0.01);
    std::vector<bool> all(400, true);
    late[300] = 1.0;
    const auto s = ui::HitAnalyser::smoothCrests(late, all);
    EXPECT_NEAR(s[300], 1.0, 1e-12);  // its window holds only bins whose crest is 1
    EXPECT_GT(s[303], 0.1);
    EXPECT_LT(s[303], 1.0);
    EXPECT_NEAR(s[310], 0.01, 1e-12);
    EXPECT_NEAR(s[290], 0.01, 1e-12);
    // Zeros make no crest and stay 0 (a window of zeros has nothing to average).
    std::vector<double> zeros(400, 0.0);
    for (double v : ui::HitAnalyser::smoothCrests(zeros, all)) EXPECT_EQ(v, 0.0);
}

TEST(HitAnalyser, ToneCurvesEndAtTheLastSoundingFrame) {
    ui::HitAnalyser analyser;
    const auto key = shortHit();
    analyser.request(0, key);
    ASSERT_TRUE(analyser.analysePending());
    const auto r = analyser.request(0, key);
    ASSERT_NE(r, nullptr);
    tavo::HitLevels loud;
    ASSERT_TRUE(tavo::renderHitLevels(key, 127, loud, {}));
    for (int i = 0; i < 400; ++i) {
        if (ui::HitAnalyser::binTime(i) > loud.toneEnd) {
            EXPECT_EQ(r->toneLoud[static_cast<size_t>(i)], kMinusInf) << i;
        }
        if (ui::HitAnalyser::binTime(i) > loud.noiseEnd) {
            EXPECT_EQ(r->noiseLoud[static_cast<size_t>(i)], kMinusInf) << i;
        }
    }
    // The hit is short: the tone has ended well before a second, and sounds before.
    EXPECT_LT(loud.toneEnd, 1.0);
    EXPECT_GT(std::count_if(r->toneLoud.begin(), r->toneLoud.end(), [](float v) { return std::isfinite(v); }),
              20);
}

TEST(HitAnalyser, AnAbortedRenderPublishesNothing) {
    ui::HitAnalyser analyser;
    const auto key = fullLengthHit();
    analyser.request(1, key);
    analyser.signalThreadShouldExit();  // seen at the render's first poll
    EXPECT_FALSE(analyser.analysePending());
    EXPECT_EQ(analyser.renderingChannel(), -1);
    EXPECT_EQ(analyser.request(1, key), nullptr);
}

TEST(HitAnalyser, DestroyingItDuringAFullLengthRenderEndsWellWithinItsTimeOut) {
    auto analyser = std::make_unique<ui::HitAnalyser>();
    EXPECT_EQ(analyser->getThreadName(), "Tavo Vivor levels");
    analyser->startThread(juce::Thread::Priority::low);
    analyser->request(0, fullLengthHit());
    ASSERT_TRUE(waitFor([&] { return analyser->renderingChannel() == 0; }));
    const auto start = std::chrono::steady_clock::now();
    analyser.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);  // the time-out is 4 s; a render polls every 4096 frames
}

// The processor's audio thread runs blocks while the analyser renders a long hit:
// the analyser works on its own thread with its own engine, the audio thread takes
// none of its locks (it runs while the analyser's lock is held), allocates nothing,
// and plays exactly what it plays with no analyser at all.
struct ProcessorBesideAnalyser : ::testing::Test {
    ProcessorBesideAnalyser() {
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("TAVO_VIVOR_TEST_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ProcessorBesideAnalyser() override { folder.deleteRecursively(); }

    // Plays a hit of channel 1 and renders blocks of it, returning the main bus.
    static std::vector<float> play(PluginProcessor& p, int blocks) {
        p.setRateAndBufferSizeDetails(44100.0, 512);
        p.prepareToPlay(44100.0, 512);
        juce::AudioBuffer<float> buffer(std::max(p.getTotalNumOutputChannels(), 2), 512);
        juce::MidiBuffer midi, none;
        midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(100)), 0);
        std::vector<float> out;
        out.reserve(static_cast<size_t>(blocks) * 512);
        p.processBlock(buffer, midi);  // warms up; the counted blocks follow
        for (int i = 0; i < 512; ++i) out.push_back(buffer.getSample(0, i));
        size_t allocations = 0;
        for (int b = 1; b < blocks; ++b) {
            {
                tavo::test::ScopedAllocationCounter counter;
                p.processBlock(buffer, none);
                allocations += counter.allocations();
            }
            for (int i = 0; i < 512; ++i) out.push_back(buffer.getSample(0, i));
        }
        EXPECT_EQ(allocations, 0u);
        return out;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = juce::File::createTempFile("tavo-analyser");
};

TEST_F(ProcessorBesideAnalyser, ProcessBlockWhileTheAnalyserRenders) {
    constexpr int kBlocks = 60;
    std::vector<float> reference;
    {
        PluginProcessor alone;
        reference = play(alone, kBlocks);
    }

    PluginProcessor processor;
    ui::HitAnalyser analyser;
    analyser.startThread(juce::Thread::Priority::low);
    const auto key = fullLengthHit();
    analyser.request(0, key);
    ASSERT_TRUE(waitFor([&] { return analyser.renderingChannel() == 0; }));

    std::vector<float> played;
    {
        const juce::ScopedLock held(analyser.lock);  // the analyser cannot publish now
        auto audio = std::async(std::launch::async, [&] { return play(processor, kBlocks); });
        ASSERT_EQ(audio.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        played = audio.get();
        // All the while the analysis was under way (rendering, or waiting to publish).
        EXPECT_EQ(analyser.renderingChannel(), 0);
        EXPECT_EQ(analyser.request(0, key), nullptr);
    }
    EXPECT_EQ(played, reference);

    // The render carries on and publishes once the lock is free.
    ASSERT_TRUE(waitFor([&] { return analyser.request(0, key) != nullptr; }));
    EXPECT_EQ(analyser.request(0, key)->toneLoud.size(), 400u);
}

}  // namespace
