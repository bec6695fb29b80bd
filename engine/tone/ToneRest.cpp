// The rest of a silent tone: the test that it may rest, and the closed forms that
// bring what still moves up to date when it wakes.
//
// While every envelope a model's frame reads stands below one level step (its upper
// half 0), the frame's output is 0 whatever the phases hold, and so is the input of
// every filter in the model (each takes the oscillators only through an envelope).
// What still moves then:
//  - the phases, every frame, each by an increment that the slow steps keep as it
//    is (the increments follow the pitch state, which the test finds settled);
//  - the lower half of an envelope that decays linearly: decayLin of a word w in
//    0..65535 by a step s >= 0 gives w - s when that is not negative and
//    (w - s) mod 2^16 when it is, so both ways (w - s) mod 2^16 again within
//    0..65535. After k ticks the word is (w - k s) mod 2^16.
// An exponential decay (decayExp) of such a word leaves it as it is (its upper half,
// the factor's multiplicand, is 0). Everything else must stand still under every
// tick group, which the test proves by running one step of each on a copy.

#include "engine/tone/ToneChannel.h"

#include <cstring>
#include <type_traits>

#include "engine/core/FixedPoint.h"

namespace tavo {

static_assert(std::is_trivially_copyable_v<ToneChannel>, "the rest test copies tone channels byte for byte");

namespace {

using fx::hi;

// Calls f(word, step, onF4) for each envelope word of the active model that decays
// linearly on its envelope tick (F2, or F4 where onF4), with the step it decays by.
template <typename Tone, typename F>
void forEachLinearTail(Tone& t, F&& f) {
    const bool linear = t.settings.decayType == 1;
    switch (t.model) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse:
            f(t.analog.env1, t.analog.rate1, false);
            if (linear) f(t.analog.env2, t.analog.rate2, false);
            break;
        case ToneModel::TBridge:
            f(t.tbridge.env1, t.tbridge.step1, false);
            if (linear) {
                f(t.tbridge.env2, t.tbridge.step2, false);
                f(t.tbridge.env3, t.tbridge.step3, false);
            }
            break;
        case ToneModel::Ring:
            f(t.ring.env1, t.ring.step1, true);
            if (linear)
                for (size_t k = 0; k < 10; ++k) f(t.ring.env[k], t.ring.step[k], true);
            break;
        case ToneModel::FmChain:
            f(t.fmChain.env1, t.fmChain.rate1, false);
            if (linear) f(t.fmChain.env2, t.fmChain.rate2, false);
            break;
        case ToneModel::FmStack:
            for (size_t i = 0; i < 3; ++i) {
                f(t.fmStack.env1[i], t.fmStack.rate1[i], false);
                if (linear) f(t.fmStack.env2[i], t.fmStack.rate2[i], false);
            }
            break;
        case ToneModel::Cymbal:
            if (linear) f(t.cymbal.env, t.cymbal.rateLin, true);
            break;
        case ToneModel::BankPair:
        case ToneModel::Bank: {
            const bool pair = t.model == ToneModel::BankPair;
            f(t.bank.env1, t.bank.step1, !pair);
            if (linear)
                for (size_t k = 0; k < (pair ? 2u : 16u); ++k) f(t.bank.env[k], t.bank.step[k], !pair);
            break;
        }
    }
}

// Every envelope word the active model's frame reads has upper half 0.
bool framesSilent(const ToneChannel& t) {
    auto quiet = [](int32_t env) { return hi(env) == 0; };
    switch (t.model) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: return quiet(t.analog.env1) && quiet(t.analog.env2);
        case ToneModel::TBridge:
            return quiet(t.tbridge.env1) && quiet(t.tbridge.env2) && quiet(t.tbridge.env3) && t.tbridge.hold0 == 0 &&
                   t.tbridge.hold1 == 0;
        case ToneModel::Ring: {
            bool q = quiet(t.ring.env1);
            for (size_t k = 0; k < 10; ++k) q = q && quiet(t.ring.env[k]);
            return q;
        }
        case ToneModel::FmChain: return quiet(t.fmChain.env1) && quiet(t.fmChain.env2);
        case ToneModel::FmStack: {
            bool q = true;
            for (size_t i = 0; i < 3; ++i) q = q && quiet(t.fmStack.env1[i]) && quiet(t.fmStack.env2[i]);
            return q;
        }
        case ToneModel::Cymbal: return quiet(t.cymbal.env);
        case ToneModel::BankPair:
            return quiet(t.bank.env1) && quiet(t.bank.env[0]) && quiet(t.bank.env[1]);
        case ToneModel::Bank: {
            // The frame reads the sounding words made from the envelopes.
            bool q = quiet(t.bank.env1);
            for (size_t k = 0; k < 16; ++k) q = q && quiet(t.bank.env[k]) && t.bank.sounding[k] == 0;
            return q;
        }
    }
    return false;
}

// p + k x inc in 16-bit phase arithmetic, for k frames of an increment inc.
uint16_t advanced(uint16_t p, int64_t inc, uint64_t k) {
    const uint32_t step = static_cast<uint32_t>(static_cast<uint64_t>(inc) & 0xFFFFu);
    return static_cast<uint16_t>(p + step * static_cast<uint32_t>(k & 0xFFFFu));
}

}  // namespace

ToneChannel::Rest ToneChannel::restKind() const {
    if (pendingWave >= 0 || switchCount != 0) return Rest::None;
    if (!framesSilent(*this)) return Rest::None;
    bool tails = true;
    forEachLinearTail(*this, [&](int32_t env, int32_t step, bool) {
        tails = tails && env >= 0 && env <= 0xFFFF && step >= 0;
    });
    if (!tails) return Rest::None;
    return (model == ToneModel::FmChain || model == ToneModel::FmStack) ? Rest::Stepping : Rest::Frozen;
}

bool ToneChannel::restTicksExact(void* scratchA, void* scratchB) const {
    auto* a = static_cast<ToneChannel*>(scratchA);
    auto* b = static_cast<ToneChannel*>(scratchB);
    auto same = [&] { return std::memcmp(scratchA, scratchB, sizeof(ToneChannel)) == 0; };
    auto copies = [&] {
        std::memcpy(scratchA, static_cast<const void*>(this), sizeof(ToneChannel));
        std::memcpy(scratchB, static_cast<const void*>(this), sizeof(ToneChannel));
    };
    copies();
    a->tickF2();
    b->restTicks(1, 0);
    if (!same()) return false;
    copies();
    a->tickF4();
    b->restTicks(0, 1);
    if (!same()) return false;
    // The other groups must change nothing at all.
    copies();
    a->tickF16();
    if (!same()) return false;
    copies();
    a->tickF32();
    if (!same()) return false;
    copies();
    a->tickF256();
    return same();
}

bool ToneChannel::restFrameExact(void* scratchA, void* scratchB) const {
    auto* a = static_cast<ToneChannel*>(scratchA);
    auto* b = static_cast<ToneChannel*>(scratchB);
    std::memcpy(scratchA, static_cast<const void*>(this), sizeof(ToneChannel));
    std::memcpy(scratchB, static_cast<const void*>(this), sizeof(ToneChannel));
    a->process();  // also sets a->output: equal only when the frame gives the output it holds
    b->restFrames(1);
    return std::memcmp(scratchA, scratchB, sizeof(ToneChannel)) == 0;
}

bool ToneChannel::restStatesClear() const {
    auto clear = [](const auto& states) {
        for (int32_t v : states)
            if (v != 0) return false;
        return true;
    };
    switch (model) {
        case ToneModel::Sine: return true;
        case ToneModel::Triangle:
        case ToneModel::Square:
        case ToneModel::Pulse: return clear(analog.lp);
        case ToneModel::Saw: return clear(analog.lpWide);
        case ToneModel::HpSquare:
            return clear(analog.lp) && analog.hp1 == 0 && analog.hp2 == 0 && analog.hp3 == 0;
        case ToneModel::TBridge: return tbridge.sweep0 == 0 && tbridge.sweep1 == 0;
        case ToneModel::Ring: return clear(ring.stage);
        case ToneModel::Cymbal: {
            const CymbalState& c = cymbal;
            return clear(c.lp) && c.low == 0 && c.band == 0 && c.inPrev == 0 && c.inSum == 0 && c.high == 0 &&
                   c.hpIn1 == 0 && c.hpOut1 == 0 && c.hpOut2 == 0;
        }
        case ToneModel::FmChain:
        case ToneModel::FmStack:  // their frames keep running
        case ToneModel::BankPair:
        case ToneModel::Bank: return true;
    }
    return false;
}

void ToneChannel::restTicks(uint64_t f2, uint64_t f4) {
    if (f2 == 0 && f4 == 0) return;
    const auto k2 = static_cast<uint32_t>(f2 & 0xFFFFu);
    const auto k4 = static_cast<uint32_t>(f4 & 0xFFFFu);
    forEachLinearTail(*this, [&](int32_t& env, int32_t step, bool onF4) {
        const uint32_t k = onF4 ? k4 : k2;
        env = static_cast<int32_t>((static_cast<uint32_t>(env) - static_cast<uint32_t>(step) * k) & 0xFFFFu);
    });
}

void ToneChannel::restFrames(uint64_t n) {
    if (n == 0) return;
    switch (model) {
        case ToneModel::Sine:
        case ToneModel::Pulse: analog.phase1 = advanced(analog.phase1, inc[0], n); break;
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
            analog.phase1 = advanced(analog.phase1, inc[0], n);
            analog.phase2 = advanced(analog.phase2, analog.inc2, n);
            break;
        case ToneModel::TBridge: {
            // The sweeps stand still at rest, so each frame's phase step is the same.
            const int j0 = fx::round16((int64_t{tbridge.sweep0} * 4 + 65536) * inc[0]);
            const int j1 = fx::round16((int64_t{tbridge.sweep1} * 4 + 65536) * inc[1]);
            tbridge.phase0 = advanced(tbridge.phase0, j0, n);
            tbridge.phase1 = advanced(tbridge.phase1, j1, n);
            break;
        }
        case ToneModel::Ring:
            for (size_t k = 0; k < 16; ++k) ring.phase[k] = advanced(ring.phase[k], inc16[k], n);
            ring.modPhase = advanced(static_cast<uint16_t>(ring.modPhase), ring.modInc, n);
            break;
        case ToneModel::Cymbal:
            // Lanes 6 and 7 only pad the frame's vector and stay 0.
            for (size_t k = 0; k < 6; ++k) cymbal.phases[k] = advanced(cymbal.phases[k], inc16[k], n);
            break;
        case ToneModel::BankPair:
            bank.phase[0] = advanced(bank.phase[0], inc[0], n);
            bank.phase[1] = advanced(bank.phase[1], inc[1], n);
            break;
        case ToneModel::Bank:
            for (size_t k = 0; k < 16; ++k) bank.phase[k] = advanced(bank.phase[k], inc16[k], n);
            break;
        case ToneModel::FmChain:
        case ToneModel::FmStack: break;  // they keep stepping
    }
}

}  // namespace tavo
