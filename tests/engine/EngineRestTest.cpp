// Resting channels: an engine whose silent channels rest renders, frame for frame,
// the same bits as an engine that steps every channel every frame (resting off),
// through hits, echo re-strikes, chokes, parameter changes and wave switches that
// arrive while channels rest, for every wave, noise filter, click and distortion
// type, with shared and independent noise.

#include "engine/Engine.h"
#include "engine/core/EngineConstants.h"
#include "engine/core/ParamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using tavo::Engine;
using tavo::Param;

// The sounds of one case: channel c of variant v. Over the variants every wave,
// noise filter, click type and distortion type comes up, with both tone decay
// types, the three noise decay types, attack modes, dec_lo, echoes and a mute group.
tavo::ChannelParams restChannel(int v, int c) {
    tavo::ChannelParams p;
    p[Param::tone_wave] = (6 * v + c) % 40;
    p[Param::tone_decay_type] = (v + c) % 2;
    p[Param::tone_decay] = 3 + (7 * c + 3 * v) % 12;
    p[Param::tone_bend_time] = 5 + 2 * c;
    p[Param::tone_timb_dec] = 5 + 3 * c;
    p[Param::tone_dec_lo] = c == 3 ? 20 : 0;
    p[Param::tone_punch] = (v + c) % 6;
    p[Param::tone_bend] = 30 + 10 * c;
    p[Param::tone_timbre] = (9 * c + 4 * v) % 51;
    p[Param::noise_filter_type] = (v + c) % 7;
    p[Param::noise_filter_res] = c == 5 ? 12 : (c + v) % 3;
    p[Param::noise_decay_type] = (v + 2 * c) % 3;
    p[Param::noise_atk_mode] = (5 * v + 3 * c) % 13;
    p[Param::noise_decay] = 2 + (5 * c + v) % 10;
    p[Param::noise_dec_lo] = c == 4 ? 15 : 0;
    p[Param::click_type] = (6 * v + c) % 36;
    p[Param::click_level] = 10 + 5 * c;
    p[Param::dist_type] = (v + c) % 3;
    p[Param::dist_amount] = c == 1 || c == 3 ? 15 + v : 0;
    p[Param::mix] = (8 * c + 5 * v) % 41;
    p[Param::eq_gain] = 10 + 6 * c;
    p[Param::eq_freq] = 5 + 8 * c;
    p[Param::echo_feedback] = c == 1 ? 12 : (c == 2 ? 4 : 0);
    p[Param::echo_amount] = c == 1 || c == 2 ? 14 : 0;
    p[Param::mute_group] = c >= 4 ? 1 : 0;
    return p;
}

struct RestCase {
    const char* name;
    int variant;
    bool independentNoise;
    int64_t frames;
};

// What happens to a channel some frames after it came to rest.
enum class Action { hit, softHit, chokingHit, filterAndHit, waveSwitch, chainChange, toneChange };

struct Event {
    int channel;
    Action action;
};

// Both engines get every call; the resting one (a) decides when the events come.
struct Pair {
    Engine a;  // resting on (the default)
    Engine b;  // every channel stepped every frame

    Pair() { b.setResting(false); }

    template <typename F>
    void both(F&& f) {
        f(a);
        f(b);
    }
};

void apply(Pair& e, const Event& ev, int variant, std::multimap<int64_t, Event>& later, int64_t frame) {
    const int c = ev.channel;
    switch (ev.action) {
        case Action::hit: e.both([&](Engine& x) { x.noteOn(c, 100); }); break;
        case Action::softHit: e.both([&](Engine& x) { x.noteOn(c, 12); }); break;
        case Action::chokingHit: e.both([&](Engine& x) { x.noteOn(c, 127); }); break;
        case Action::filterAndHit:
            e.both([&](Engine& x) {
                x.setParam(c, Param::noise_filter_freq, (frame / 7 + c * 11) % 51);
                x.setParam(c, Param::noise_filter_res, (frame / 13 + c) % 21);
            });
            later.insert({frame + 200, {c, Action::hit}});
            break;
        case Action::waveSwitch:
            e.both([&](Engine& x) { x.setParam(c, Param::tone_wave, (x.params(c)[Param::tone_wave] + 7) % 40); });
            later.insert({frame + tavo::kWaveSwitchFrames + 50, {c, Action::hit}});
            break;
        case Action::chainChange:
            e.both([&](Engine& x) {
                x.setParam(c, Param::mix, (frame / 3 + c * 7) % 41);
                x.setParam(c, Param::eq_gain, (frame / 5 + c * 3) % 49);
                x.setParam(c, Param::dist_type, (x.params(c)[Param::dist_type] + 1) % 3);
                x.setParam(c, Param::dist_amount, 10 + variant);
                x.setParam(c, Param::noise_filter_type, (x.params(c)[Param::noise_filter_type] + 3) % 7);
            });
            later.insert({frame + 1000, {c, Action::hit}});
            break;
        case Action::toneChange:
            e.both([&](Engine& x) {
                x.setParam(c, Param::tone_spectra, (frame / 11 + c * 13) % 100);
                x.setParam(c, Param::tone_timbre, (frame / 17 + c * 5) % 51);
            });
            later.insert({frame + 31, {c, Action::softHit}});
            break;
    }
}

class EngineRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(EngineRest, RestingChannelsRenderTheBitsOfChannelsSteppedEveryFrame) {
    const RestCase& rc = GetParam();
    Pair e;
    for (int c = 0; c < 6; ++c) {
        const tavo::ChannelParams p = restChannel(rc.variant, c);
        e.both([&](Engine& x) {
            for (int k = 0; k < tavo::kNumParams; ++k) x.setParam(c, static_cast<Param>(k), p[k]);
            x.noiseIndependent = rc.independentNoise;
            x.setEchoDivision(6);
            x.finishWaveSwitches();
        });
    }
    e.both([](Engine& x) {
        for (int c = 0; c < 6; ++c) x.noteOn(c, 90 + 5 * c);
    });

    // The k-th rest of a channel is ended by the k-th delay and action in turn: a
    // frame after it began, a few frames, hundreds, and over a second or two.
    static constexpr int64_t kDelays[] = {1, 5, 37, 700, 30011, 2, 70001, 300};
    static constexpr Action kActions[] = {Action::hit,         Action::filterAndHit, Action::softHit,
                                          Action::waveSwitch,  Action::chokingHit,   Action::chainChange,
                                          Action::toneChange,  Action::hit};
    std::array<int, 6> rests{};
    std::multimap<int64_t, Event> events;
    unsigned wasResting = 0;
    int wokenByEvents = 0;
    int64_t restingFrames = 0;

    Engine::BusFrame outA{}, outB{};
    tavo::FrameTaps tapsA, tapsB;
    for (int64_t f = 0; f < rc.frames; ++f) {
        for (auto it = events.begin(); it != events.end() && it->first <= f;) {
            if ((e.a.restingChannels() >> it->second.channel) & 1u) ++wokenByEvents;
            apply(e, it->second, rc.variant, events, f);
            it = events.erase(it);
        }
        e.a.renderFrame(outA, &tapsA);
        e.b.renderFrame(outB, &tapsB);
        ASSERT_EQ(outA, outB) << "frame " << f;
        ASSERT_EQ(tapsA.eqOut, tapsB.eqOut) << "frame " << f;
        ASSERT_EQ(tapsA.channelWord, tapsB.channelWord) << "frame " << f;
        ASSERT_EQ(tapsA.distortionOut, tapsB.distortionOut) << "frame " << f;
        ASSERT_EQ(tapsA.toneNoise, tapsB.toneNoise) << "frame " << f;
        for (int c = 0; c < 6; ++c) {
            ASSERT_EQ(e.a.toneOutput(c), e.b.toneOutput(c)) << "frame " << f << " channel " << c;
            ASSERT_EQ(e.a.noiseEnvelopeValue(c), e.b.noiseEnvelopeValue(c)) << "frame " << f << " channel " << c;
            ASSERT_EQ(e.a.noiseEnvelopeExponent(c), e.b.noiseEnvelopeExponent(c)) << "frame " << f << " channel " << c;
        }
        const unsigned now = e.a.restingChannels();
        ASSERT_EQ(e.b.restingChannels(), 0u);
        if (now != 0) ++restingFrames;
        for (int c = 0; c < 6; ++c) {
            const unsigned bit = 1u << c;
            if ((now & bit) != 0 && (wasResting & bit) == 0) {
                const int k = rests[static_cast<size_t>(c)]++ % 8;
                events.insert({f + kDelays[k], {c, kActions[k]}});
            }
        }
        wasResting = now;
    }
    // The comparison is real: most channels came to rest (a distortion fed by a
    // filter that holds a value below one level step keeps some sounding), and
    // channels were woken from rest by hits and changes many times.
    int rested = 0;
    for (int n : rests) rested += n > 0 ? 1 : 0;
    EXPECT_GE(rested, 5);
    EXPECT_GE(wokenByEvents, 12);
    EXPECT_GT(restingFrames, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWaveFilterAndClick, EngineRest,
    ::testing::Values(RestCase{"waves0to5", 0, false, 300000}, RestCase{"waves6to11", 1, true, 300000},
                      RestCase{"waves12to17", 2, false, 300000}, RestCase{"waves18to23", 3, true, 300000},
                      RestCase{"waves24to29", 4, false, 300000}, RestCase{"waves30to35", 5, true, 300000},
                      RestCase{"waves36to39", 6, false, 300000}),
    [](const ::testing::TestParamInfo<RestCase>& param) { return std::string(param.param.name); });

// Frames of the voices alone give the tone outputs and noise envelopes of whole
// frames, through hits, echoes, chokes and rests, for every variant's sounds.
TEST(EngineVoices, VoicesAloneGiveTheTonesAndNoiseEnvelopesOfWholeFrames) {
    for (int v = 0; v < 7; ++v) {
        Engine whole;
        Engine voices;
        for (int c = 0; c < 6; ++c) {
            const tavo::ChannelParams p = restChannel(v, c);
            for (Engine* x : {&whole, &voices}) {
                for (int k = 0; k < tavo::kNumParams; ++k) x->setParam(c, static_cast<Param>(k), p[k]);
                x->setEchoDivision(6);
                x->finishWaveSwitches();
            }
        }
        Engine::BusFrame out{};
        for (int64_t f = 0; f < 120000; ++f) {
            if (f % 30000 == 0) {
                for (Engine* x : {&whole, &voices}) {
                    x->noteOn(static_cast<int>(f / 30000) % 6, 127);
                    x->noteOn(5 - static_cast<int>(f / 30000) % 6, 60);
                }
            }
            whole.renderFrame(out);
            voices.renderVoices();
            for (int c = 0; c < 6; ++c) {
                ASSERT_EQ(whole.toneOutput(c), voices.toneOutput(c)) << "variant " << v << " frame " << f;
                ASSERT_EQ(whole.noiseEnvelopeValue(c), voices.noiseEnvelopeValue(c)) << "variant " << v << " frame " << f;
                ASSERT_EQ(whole.noiseEnvelopeExponent(c), voices.noiseEnvelopeExponent(c)) << "variant " << v;
            }
        }
    }
}

// A fresh engine with no hits at all rests entirely, and a hit wakes its channel
// into the same frames as an engine that never rested.
TEST(EngineRestIdle, AnIdleEngineRestsAndAHitWakesItsChannelExactly) {
    Pair e;
    Engine::BusFrame outA{}, outB{};
    for (int64_t f = 0; f < 60000; ++f) {
        if (f == 50000) e.both([](Engine& x) { x.noteOn(3, 127); });
        e.a.renderFrame(outA);
        e.b.renderFrame(outB);
        ASSERT_EQ(outA, outB) << "frame " << f;
        if (f == 49999) {
            EXPECT_EQ(e.a.restingChannels(), 0x3Fu);
        }
        if (f == 50000) {
            EXPECT_EQ(e.a.restingChannels() & (1u << 3), 0u);
        }
    }
}

}  // namespace
