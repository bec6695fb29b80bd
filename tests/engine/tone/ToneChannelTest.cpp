#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/FixedPoint.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneTables.h"
#include "tests/engine/tone/ToneDriver.h"
#include "tests/support/AllocationCounter.h"

namespace tavo {
namespace {

using test::ToneDriver;

const int32_t* V() { return ToneTables::get()->V; }

TEST(ToneChannel, ConstructionGivesTheDefaultDrumHeadReadyToPlay) {
    ToneChannel t;
    EXPECT_EQ(t.settings, ToneSettings{});
    EXPECT_EQ(t.settings.wave, 7);
    EXPECT_EQ(t.model, ToneModel::Bank);
    EXPECT_EQ(t.pendingWave, -1);
    EXPECT_EQ(t.loIndex, -1);
    EXPECT_EQ(t.analogSlot, 0);
    EXPECT_EQ(t.bankSlot, 12);
    EXPECT_EQ(t.bendRate, V()[1226 + 25]);
    // The increments are there before the first tick: pitch 120 is middle C.
    EXPECT_EQ(t.inc[0], 450);
    EXPECT_GT(t.inc[1], t.inc[0]);
    // The saved bank record is the bank record as constructed.
    EXPECT_EQ(t.bankSaved.timeHi[0], 50);
    EXPECT_EQ(t.bankSaved.rateLo[15], 0x7FFFFFFF);
    EXPECT_EQ(t.cymbal.phases[5], 5669);
    // Silent until the first trigger.
    ToneDriver d;
    const std::vector<int64_t> out = d.render(2000);
    EXPECT_EQ(test::peak(out, 0, out.size()), 0);
}

TEST(ToneChannel, PitchTableIndexIsClamped) {
    struct Case {
        int pitch;
        int offset;
        int entry;
    };
    const Case cases[] = {{255, 134, 255}, {0, -10, 0}, {120, 0, 120}, {120, -240, 0}, {60, 20, 80}};
    for (const Case& c : cases) {
        ToneChannel t;
        ToneSettings s;
        s.pitch = c.pitch;
        t.set(s, 0);
        t.pitchOffset = c.offset;
        t.computeIncrements();
        // Bend 50 has no depth and punch 0 no blip, so inc[0] is the table word.
        EXPECT_EQ(t.inc[0], V()[c.entry]) << c.pitch << " " << c.offset;
    }
}

TEST(ToneChannel, IncrementsStayWithinHalfTheFrameRate) {
    ToneChannel t;
    ToneSettings s;
    s.pitch = 255;
    s.spectra = 99;
    t.set(s, 0);
    t.pitchOffset = 100;
    t.computeIncrements();
    for (int i = 0; i < 16; ++i) {
        EXPECT_GE(t.inc[static_cast<size_t>(i)], 0) << i;
        EXPECT_LE(t.inc[static_cast<size_t>(i)], 32767) << i;
    }
}

TEST(ToneChannel, DecLoOfZeroKeepsTheLastIndex) {
    ToneChannel t;
    ToneSettings s;
    s.decLo = 12;
    t.set(s, 0);
    EXPECT_EQ(t.loIndex, 11);
    const int32_t time = t.loTime();
    const int32_t rate = t.loRate();
    s.decLo = 0;
    t.set(s, 0);
    EXPECT_EQ(t.loIndex, 11);
    EXPECT_EQ(t.loTime(), time);
    EXPECT_EQ(t.loRate(), rate);
    t.decLoWeights(20000);
    EXPECT_EQ(t.hiWeight, 32767);
    EXPECT_EQ(t.loWeight, 0);
}

TEST(ToneChannel, PunchUpLastsOneCycleOfTheFundamental) {
    struct Case {
        int pitch;
    };
    for (const Case c : {Case{120}, Case{40}, Case{200}, Case{255}}) {
        ToneChannel t;
        ToneSettings s;
        s.punch = 4;
        s.pitch = c.pitch;
        t.set(s, 0);
        XorShiftRandom r;
        t.trigger(32767, r, 0);
        const int level = fx::mul(32767, t.punchVel);
        EXPECT_EQ(t.punchLevel, level);
        // The budget falls by inc[0] (the blip raises inc[0], which runs it out sooner).
        int ticks = 0;
        while (t.punchLevel != 0 && ticks < 10000) {
            const int budget = t.punchCount;
            const int step = t.inc[0];
            t.tickF32();
            ++ticks;
            EXPECT_EQ(t.punchCount, std::max(budget - step, 0));
            if (t.punchCount > 0) {
                EXPECT_EQ(t.punchLevel, level);
            }
        }
        EXPECT_EQ(t.punchCount, 0) << c.pitch;
        if (t.inc[0] >= 2048) {
            EXPECT_EQ(ticks, 1) << c.pitch;
        }
    }
}

TEST(ToneChannel, PunchBlipRaisesOrLowersTheFundamental) {
    for (int punch : {4, 5}) {
        ToneChannel t;
        ToneSettings s;
        s.punch = punch;
        t.set(s, 0);
        XorShiftRandom r;
        t.trigger(32767, r, 0);
        if (punch == 4) {
            EXPECT_GT(t.inc[0], 450 * 3 / 2);  // up to an octave up
        } else {
            EXPECT_LT(t.inc[0], 450 * 3 / 4);  // down
        }
    }
}

TEST(ToneChannel, SofterHitKeepsTheBendEnvelope) {
    ToneChannel t;
    XorShiftRandom r;
    t.trigger(30000, r, 0);
    t.bendEnv = fx::wrapAdd(t.bendEnv, 0x1234);  // a fraction
    const int32_t env = t.bendEnv;
    t.trigger(10000, r, 0);
    EXPECT_EQ(t.bendEnv, env);
    EXPECT_EQ(t.bendShift, 0);
    // A louder hit restarts it, keeping the fraction.
    t.trigger(32000, r, 0);
    EXPECT_EQ(fx::hi(t.bendEnv), 32000);
    EXPECT_EQ(fx::lo(t.bendEnv), fx::lo(env));
}

TEST(ToneChannel, BendEnvelopeRenormalisesAndDecays) {
    ToneChannel t;
    ToneSettings s;
    s.bend = 100;
    t.set(s, 0);
    EXPECT_EQ(t.bendExp, 1);
    EXPECT_EQ(t.bendMant, 32704);
    XorShiftRandom r;
    t.trigger(32767, r, 0);
    const int high = t.inc[0];
    EXPECT_GT(high, 450 * 4);
    for (int i = 0; i < 400; ++i) {
        t.tickF32();
        if (i % 8 == 7) t.tickF256();
    }
    EXPECT_GT(t.bendShift, 0);
    EXPECT_LT(t.inc[0], high);
    EXPECT_GE(t.inc[0], 450);
}

TEST(ToneChannel, BendZeroBendsDown) {
    ToneChannel t;
    ToneSettings s;
    s.bend = 0;
    t.set(s, 0);
    EXPECT_EQ(t.bendExp, 10);
    EXPECT_EQ(t.bendMant, -30720);
    XorShiftRandom r;
    t.trigger(32767, r, 0);
    EXPECT_LT(t.inc[0], 450);
}

TEST(ToneChannel, WaveChangeSilencesAndSwitchesOnThe1016thFrame) {
    ToneDriver d;
    d.hit();
    d.render(500);
    d.changeWave(35);  // t1 T-bridge
    // The old model is silenced: its envelope words decay fast.
    EXPECT_EQ(d.tone.bank.step1, 0x00800000);
    EXPECT_EQ(d.tone.bank.rate[3], 0x400);
    for (int frame = 1; frame < 1016; ++frame) {
        d.frame();
        ASSERT_EQ(d.tone.model, ToneModel::Bank) << frame;
    }
    d.frame();
    EXPECT_EQ(d.tone.model, ToneModel::TBridge);
    EXPECT_EQ(d.tone.settings.wave, 35);
    EXPECT_EQ(d.tone.pendingWave, -1);
}

TEST(ToneChannel, AHitCompletesAPendingSwitchAtOnce) {
    ToneDriver d;
    d.render(10);
    d.changeWave(0);  // H1 Harmonic 1
    d.render(100);
    EXPECT_EQ(d.tone.model, ToneModel::Bank);
    d.hit();
    d.frame();
    EXPECT_EQ(d.tone.model, ToneModel::BankPair);
    EXPECT_EQ(d.tone.settings.wave, 0);
}

TEST(ToneChannel, SecondChangeWhilePendingReplacesTheCodeAndRestartsTheCount) {
    ToneDriver d;
    d.changeWave(35);
    d.render(1000);
    d.changeWave(38);
    EXPECT_EQ(d.tone.pendingWave, 38);
    EXPECT_EQ(d.tone.switchCount, 1016);
    d.render(1015);
    EXPECT_EQ(d.tone.model, ToneModel::Bank);
    d.frame();
    EXPECT_EQ(d.tone.model, ToneModel::Ring);
    // Changing back to the active wave is a change too (the target was 38).
    d.changeWave(7);
    EXPECT_EQ(d.tone.pendingWave, 7);
    // A change to the wave already targeted does nothing.
    d.changeWave(7);
    EXPECT_EQ(d.tone.switchCount, 1016);
}

TEST(ToneChannel, SetWithANewWaveSchedulesAFiveFrameSwitch) {
    ToneChannel t;
    ToneSettings s;
    s.wave = 23;  // A1 Sine
    t.set(s, 0);
    EXPECT_EQ(t.pendingWave, 23);
    EXPECT_EQ(t.switchCount, 5);
    EXPECT_FALSE(t.silenceWhilePending);
    EXPECT_EQ(t.settings.wave, 7);  // the active wave stays until the switch
    for (int i = 0; i < 4; ++i) t.waveTick();
    EXPECT_EQ(t.model, ToneModel::Bank);
    t.waveTick();
    EXPECT_EQ(t.model, ToneModel::Sine);
}

TEST(ToneChannel, EachAnalogAndBankModelKeepsItsOwnRecord) {
    ToneChannel t;
    auto switchTo = [&](int code) {
        t.changeWave(code, 1, false);
        t.waveTick();
    };
    switchTo(23);  // A1 Sine, model 0
    t.analog.phase1 = 1234;
    t.analog.lp[0] = 77;
    switchTo(26);  // A2 Triangle, model 1
    EXPECT_EQ(t.analogSlot, 1);
    EXPECT_EQ(t.analog.phase1, 0);
    t.analog.phase1 = 999;
    switchTo(23);
    EXPECT_EQ(t.analogSlot, 0);
    EXPECT_EQ(t.analog.phase1, 1234);
    EXPECT_EQ(t.analog.lp[0], 77);
    EXPECT_EQ(t.analog.env1, 0);  // entry reset
    EXPECT_EQ(t.analogSaved[1].phase1, 999);

    // Bank models 11 and 12 exchange their one record with the saved copy.
    switchTo(7);
    t.bank.phase[3] = 4321;
    switchTo(0);  // H1, model 11
    EXPECT_EQ(t.bankSlot, 11);
    EXPECT_EQ(t.bank.phase[3], 0);
    switchTo(9);  // d3, model 12 again
    EXPECT_EQ(t.bankSlot, 12);
    EXPECT_EQ(t.bank.phase[3], 4321);
    // A switch between two waves of the same bank model exchanges nothing.
    switchTo(7);
    EXPECT_EQ(t.bank.phase[3], 4321);
}

TEST(ToneChannel, SineToTriangleAndBackRestoresTheSineRecord) {
    ToneSettings s;
    s.wave = 23;  // A1 Sine
    ToneDriver d(0, s);
    d.render(100);
    d.hit();
    d.render(500);
    d.changeWave(26);  // A2 Triangle
    d.render(1015);
    const AnalogState left = d.tone.analog;  // silenced, as the sine leaves it
    EXPECT_EQ(left.rate3, 0x400);
    d.frame();
    ASSERT_EQ(d.tone.model, ToneModel::Triangle);
    d.hit();
    d.render(3000);
    d.changeWave(23);
    d.render(1015);
    d.tone.waveTick();  // the switch itself, before the frame renders with the sine
    ASSERT_EQ(d.tone.model, ToneModel::Sine);
    // Only the entry reset (env1, env2) and the decay words, which the switch
    // recomputes from the kept start levels, differ from the record as left.
    const AnalogState& back = d.tone.analog;
    EXPECT_EQ(back.env1, 0);
    EXPECT_EQ(back.env2, 0);
    EXPECT_EQ(back.phase1, left.phase1);
    EXPECT_EQ(back.phase2, left.phase2);
    EXPECT_EQ(back.env1Start, left.env1Start);
    EXPECT_EQ(back.env2Start, left.env2Start);
    EXPECT_EQ(back.envShift, left.envShift);
    EXPECT_EQ(back.timbEnvLevel, left.timbEnvLevel);
    EXPECT_EQ(back.lp, left.lp);
    EXPECT_EQ(back.oscMix, left.oscMix);
    EXPECT_EQ(back.slope1, left.slope1);
    EXPECT_EQ(back.coefA, left.coefA);
}

TEST(ToneChannel, RecomputeSilencesWhileASilentSwitchIsPending) {
    ToneChannel t;
    t.changeWave(35, 1016, true);
    t.bank.step1 = 5;
    ToneSettings s = t.settings;
    s.decay = 40;
    s.wave = 35;
    t.set(s, 0);
    EXPECT_EQ(t.bank.step1, 0x00800000);
}

TEST(ToneChannel, ChainWordsByModel) {
    ToneChannel t;
    auto switchTo = [&](int code) {
        t.changeWave(code, 1, false);
        t.waveTick();
    };
    switchTo(35);
    EXPECT_EQ(t.chainA, V()[2708 + 50]);
    EXPECT_EQ(t.chainB, 0);
    EXPECT_EQ(t.steps[0], 32767);
    switchTo(39);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(t.steps[i], ringSteps(39)[i + 1]) << i;
    switchTo(22);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t.steps[i], cymbalSteps(22)[i + 1]) << i;
    switchTo(1);  // bank row of type 2: the stretch goes to chainB
    EXPECT_EQ(t.chainA, 0);
    EXPECT_EQ(t.chainB, V()[2808 + 50]);
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(t.steps[i], bankWave(1).steps[i + 1]) << i;
    // The stretch follows spectra at once.
    ToneSettings s = t.settings;
    s.spectra = 99;
    t.set(s, 0);
    EXPECT_EQ(t.chainB, V()[2808 + 99]);
}

TEST(ToneChannel, CymbalAndWave34BendWords) {
    ToneChannel t;
    ToneSettings s;
    s.bend = 100;
    t.changeWave(21, 1, false);
    t.waveTick();
    t.set(s, 0);
    // The cymbal's bend depth is 1056/65536 of the others': 32704 x 1056 x 2 / 65536 = 1054 at
    // exponent 1 + 5, stored normalised.
    const int n = tm::nsb(32704);
    EXPECT_EQ(t.bendExp, 1 + n + 5);
    EXPECT_EQ(t.bendMant, fx::round16(fx::sat40(fx::sat40((int64_t{32704} * 1056) << n) * 32)));

    // Wave 34 caps the bend at its pitch's limit.
    ToneChannel f;
    f.changeWave(34, 1, false);
    f.waveTick();
    f.set(s, 0);
    const int cap = V()[768 + 120];
    EXPECT_EQ(f.bendExp, 0);
    EXPECT_EQ(f.bendMant, cap);
}

TEST(ToneChannel, ChokeSilencesEveryRecord) {
    ToneChannel t;
    t.choke();
    EXPECT_EQ(t.bank.step1, 0x00800000);
    EXPECT_EQ(t.bank.rate[0], 0x400);
}

TEST(ToneChannel, DefaultHitIsADecayingDrumHeadTone) {
    ToneDriver d;
    d.hit();
    const std::vector<int64_t> out = d.render(38086);  // one second
    const int64_t first = test::peak(out, 0, 2000);
    EXPECT_GT(first, 1000);
    EXPECT_LT(first, 32768);
    // Each later window is quieter than an earlier one, and it dies away.
    int64_t last = first;
    for (size_t w = 1; w < 9; ++w) {
        const int64_t p = test::peak(out, w * 4000, w * 4000 + 2000);
        EXPECT_LE(p, last) << w;
        last = p;
    }
    EXPECT_LT(last, first / 4);
    for (int64_t v : out) ASSERT_LT((v < 0 ? -v : v) >> 16, 32768);
    // It oscillates (a tone, not a click): many sign changes in the first window.
    int crossings = 0;
    for (size_t i = 1; i < 2000; ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_GT(crossings, 20);
}

TEST(ToneChannel, TheSameHitsRenderTheSameWords) {
    ToneDriver a;
    ToneDriver b;
    for (ToneDriver* d : {&a, &b}) {
        d->hit(25600);
        d->render(3000);
        d->hit(12000, 6);
        d->render(100);
        d->changeSpectraTimbre(70, 30);
    }
    EXPECT_EQ(a.render(20000), b.render(20000));
}

TEST(ToneChannel, ChannelsDrawFromTheirOwnStreams) {
    // A hit on a decayed sound scatters the partial levels by the channel's stream.
    ToneDriver a(0);
    ToneDriver b(1);
    ToneDriver c(0);
    for (ToneDriver* d : {&a, &b, &c}) {
        d->hit();
        d->render(20000);
        EXPECT_GT(d->tone.bank.exponent, 0);
        d->hit();
    }
    const std::vector<int64_t> ra = a.render(4000);
    const std::vector<int64_t> rb = b.render(4000);
    const std::vector<int64_t> rc = c.render(4000);
    EXPECT_NE(ra, rb);
    EXPECT_EQ(ra, rc);
}

TEST(ToneChannel, RenderingAllocatesNothing) {
    ToneDriver d;
    std::vector<int64_t> out(5000);
    test::ScopedAllocationCounter counter;
    d.hit();
    d.render(out.data(), out.size());
    d.changeWave(35);
    d.render(out.data(), out.size());
    d.hit(30000);
    d.render(out.data(), out.size());
    EXPECT_EQ(counter.allocations(), 0u);
}

}  // namespace
}  // namespace tavo
