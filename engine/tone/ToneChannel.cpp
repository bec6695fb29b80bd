#include "engine/tone/ToneChannel.h"

#include <algorithm>
#include <utility>

#include "engine/core/FixedPoint.h"

namespace tavo {

using fx::hi;
using fx::lo;
using fx::mul;
using fx::round16;
using fx::sat40;

namespace {

const int32_t* toneWords() { return ToneTables::get()->V; }

constexpr int kWave34 = 34;

bool isAnalog(ToneModel m) { return static_cast<int>(m) <= static_cast<int>(ToneModel::Pulse); }

}  // namespace

// The operations of one tone model. Models of a family share their family's
// functions; an operation a model does not have is null (its tick group does
// nothing for that model).
struct ToneChannel::ModelOps {
    void (*enter)(ToneChannel&);
    void (*recompute)(ToneChannel&, int mask);
    void (*kill)(ToneChannel&);
    void (*hit)(ToneChannel&, int v, ToneRandom& random, int channel);
    int64_t (*process)(ToneChannel&);
    void (*tickF2)(ToneChannel&);
    void (*tickF4)(ToneChannel&);
    void (*tickF16)(ToneChannel&);
    void (*tickF256)(ToneChannel&);
    // Run after every computation of the increments (null: the model keeps no word
    // made from them).
    void (*incrementsMoved)(ToneChannel&) = nullptr;
};

namespace {

using Ops = ToneChannel::ModelOps;

// The analog family: model 0 (sine) has no 16-frame tick, only model 4 (HP square)
// a 4-frame one; each model has its own frame.
constexpr Ops analogOps(bool f4, bool f16, int64_t (*process)(ToneChannel&)) {
    return {[](ToneChannel& t) { t.enterAnalog(); },
            [](ToneChannel& t, int mask) { t.recomputeAnalog(mask); },
            [](ToneChannel& t) { t.killAnalog(); },
            [](ToneChannel& t, int v, ToneRandom&, int) { t.hitAnalog(v); },
            process,
            [](ToneChannel& t) { t.tickAnalogF2(); },
            f4 ? +[](ToneChannel& t) { t.tickAnalogF4(); } : nullptr,
            f16 ? +[](ToneChannel& t) { t.tickAnalogF16(); } : nullptr,
            [](ToneChannel& t) { t.tickAnalogF256(); },
            [](ToneChannel& t) { t.analogIncrementsMoved(); }};
}

constexpr Ops kTBridgeOps{[](ToneChannel& t) { t.enterTBridge(); },
                          [](ToneChannel& t, int mask) { t.recomputeTBridge(mask); },
                          [](ToneChannel& t) { t.killTBridge(); },
                          [](ToneChannel& t, int v, ToneRandom&, int) { t.hitTBridge(v); },
                          [](ToneChannel& t) { return t.processTBridge(); },
                          [](ToneChannel& t) { t.tickTBridgeF2(); },
                          nullptr,
                          [](ToneChannel& t) { t.tickTBridgeF16(); },
                          [](ToneChannel& t) { t.renormTBridge(); }};

constexpr Ops kRingOps{[](ToneChannel& t) { t.enterRing(); },
                       [](ToneChannel& t, int mask) { t.recomputeRing(mask); },
                       [](ToneChannel& t) { t.killRing(); },
                       [](ToneChannel& t, int v, ToneRandom& r, int c) { t.hitRing(v, r, c); },
                       [](ToneChannel& t) { return t.processRing(); },
                       nullptr,
                       [](ToneChannel& t) { t.tickRingF4(); },
                       nullptr,
                       [](ToneChannel& t) { t.renormRing(); },
                       [](ToneChannel& t) { t.ringIncrementsMoved(); }};

// FM chain and FM stack share everything but their kill, their frame and what
// follows the increments.
constexpr Ops fmOps(void (*kill)(ToneChannel&), int64_t (*process)(ToneChannel&),
                    void (*incrementsMoved)(ToneChannel&)) {
    return {[](ToneChannel& t) { t.enterFm(); },
            [](ToneChannel& t, int mask) { t.recomputeFm(mask); },
            kill,
            [](ToneChannel& t, int v, ToneRandom& r, int c) { t.hitFm(v, r, c); },
            process,
            [](ToneChannel& t) { t.tickFmF2(); },
            nullptr,
            nullptr,
            [](ToneChannel& t) { t.renormFm(); },
            incrementsMoved};
}

constexpr Ops kCymbalOps{[](ToneChannel& t) { t.enterCymbal(); },
                         [](ToneChannel& t, int mask) { t.recomputeCymbal(mask); },
                         [](ToneChannel& t) { t.killCymbal(); },
                         [](ToneChannel& t, int v, ToneRandom&, int) { t.hitCymbal(v); },
                         [](ToneChannel& t) { return t.processCymbal(); },
                         nullptr,
                         [](ToneChannel& t) { t.tickCymbalF4(); },
                         nullptr,
                         [](ToneChannel& t) { t.renormCymbal(); }};

// The two-partial bank ticks its envelopes every 2nd frame, the sixteen-partial
// bank every 4th.
constexpr Ops bankOps(bool pair) {
    return {[](ToneChannel& t) { t.enterBank(); },
            [](ToneChannel& t, int mask) { t.recomputeBank(mask); },
            [](ToneChannel& t) { t.killBank(); },
            [](ToneChannel& t, int v, ToneRandom& r, int c) { t.hitBank(v, r, c); },
            pair ? +[](ToneChannel& t) { return t.processBankPair(); } : +[](ToneChannel& t) { return t.processBank(); },
            pair ? +[](ToneChannel& t) { t.tickBankF2F4(); } : nullptr,
            pair ? nullptr : +[](ToneChannel& t) { t.tickBankF2F4(); },
            nullptr,
            [](ToneChannel& t) { t.renormBank(); }};
}

// Indexed by ToneModel.
constexpr Ops kModelOps[13] = {
    analogOps(false, false, [](ToneChannel& t) { return t.processSine(); }),
    analogOps(false, true, [](ToneChannel& t) { return t.processTriangle(); }),
    analogOps(false, true, [](ToneChannel& t) { return t.processSaw(); }),
    analogOps(false, true, [](ToneChannel& t) { return t.processSquare(); }),
    analogOps(true, true, [](ToneChannel& t) { return t.processHpSquare(); }),
    analogOps(false, true, [](ToneChannel& t) { return t.processPulse(); }),
    kTBridgeOps,
    kRingOps,
    fmOps([](ToneChannel& t) { t.killFm(ToneModel::FmChain); }, [](ToneChannel& t) { return t.processFmChain(); },
          nullptr),
    fmOps([](ToneChannel& t) { t.killFm(ToneModel::FmStack); }, [](ToneChannel& t) { return t.processFmStack(); },
          [](ToneChannel& t) { t.fmStackIncrementsMoved(); }),
    kCymbalOps,
    bankOps(true),
    bankOps(false),
};

const Ops& opsOf(ToneModel m) { return kModelOps[static_cast<size_t>(m)]; }

}  // namespace

ToneChannel::ToneChannel() {
    // Every field starts at zero except those given in the member initialisers:
    // the parameter defaults, loIndex -1, no pending wave, analog slot 0, bank slot
    // 12, and the cymbal and bank constructor values.
    bankSaved = bank;
    model = toneModelOfCode(settings.wave);
    useOps();
    // The state exchange of a switch to the default wave: the bank record already
    // belongs to model 12, so nothing is exchanged.
    entryReset();
    setChainWords();
    setBendWords();
    bendRate = toneWords()[ToneTables::kBendDecay + settings.bendTime];
    recompute(kAll);
    // A fresh channel has its increments at once, as after a 32-frame tick, so the
    // first hit on a fresh engine starts at the right pitch.
    computeIncrements();
}

void ToneChannel::set(const ToneSettings& s, int flags) {
    const ToneSettings old = settings;
    const int activeWave = settings.wave;
    settings = s;
    settings.wave = activeWave;

    if (s.decLo != 0) loIndex = s.decLo - 1;

    if (s.wave != targetWave() || (flags & kFlagWave) != 0) {
        kill(model);
        pendingWave = s.wave;
        switchCount = 5;
        silenceWhilePending = false;
    }

    const bool spectraChanged = s.spectra != old.spectra;
    const bool pitchChanged = s.pitch != old.pitch;
    if ((flags & kFlagChain) != 0 || spectraChanged) setChainWords();
    if ((flags & kFlagBend) != 0 || s.bend != old.bend ||
        (settings.wave == kWave34 && ((flags & kFlagPitch) != 0 || pitchChanged))) {
        setBendWords();
    }

    bendRate = toneWords()[ToneTables::kBendDecay + settings.bendTime];
    punchWord = settings.punch == 4 ? 32767 : (settings.punch == 5 ? -16384 : 0);

    int mask = flags & 0xF;
    if (s.decay != old.decay || s.timbre != old.timbre || s.timbDec != old.timbDec ||
        (s.decLo != old.decLo && s.decLo != 0)) {
        mask |= kDecay;
    }
    if (s.timbre != old.timbre || s.timbEnv != old.timbEnv || s.timbDec != old.timbDec) mask |= kTimbre;
    if (spectraChanged) mask |= kSpectra;
    if (pitchChanged) mask |= kPitch;
    if (mask != 0) recompute(mask);
}

void ToneChannel::changeWave(int code, int frames, bool silence) {
    kill(model);
    pendingWave = code;
    switchCount = frames;
    silenceWhilePending = silence;
}

void ToneChannel::waveTick() {
    if (switchCount > 0) {
        --switchCount;
        if (switchCount == 0 && pendingWave >= 0) switchNow();
    }
}

void ToneChannel::finishWaveSwitch() {
    if (pendingWave >= 0) switchNow();
}

void ToneChannel::switchNow() {
    completeIncrements();  // the next model may read more of them
    settings.wave = pendingWave;
    pendingWave = -1;
    switchCount = 0;
    silenceWhilePending = false;
    model = toneModelOfCode(settings.wave);
    useOps();
    incsValid = false;  // the next model may read a different number of increments

    const int m = static_cast<int>(model);
    if (isAnalog(model) && m != analogSlot) {
        analogSaved[analogSlot] = analog;
        analog = analogSaved[static_cast<size_t>(m)];
        analogSlot = static_cast<uint8_t>(m);
    } else if ((model == ToneModel::BankPair || model == ToneModel::Bank) && m != bankSlot) {
        std::swap(bank, bankSaved);
        bankSlot = static_cast<uint8_t>(m);
    }

    entryReset();
    setChainWords();
    setBendWords();
    recompute(kAll);
}

void ToneChannel::useOps() {
    ops = &opsOf(model);
    processOp = ops->process;
    tickF2Op = ops->tickF2;
    tickF4Op = ops->tickF4;
    tickF16Op = ops->tickF16;
}

void ToneChannel::entryReset() { ops->enter(*this); }

void ToneChannel::recompute(int mask) {
    ops->recompute(*this, mask);
    if (silenceWhilePending) kill(model);
}

void ToneChannel::kill(ToneModel m) { opsOf(m).kill(*this); }

void ToneChannel::choke() {
    // Models 1..5 share model 0's record and model 11 shares model 12's, so these
    // seven silence every record a model may be reading.
    kill(ToneModel::Sine);
    kill(ToneModel::TBridge);
    kill(ToneModel::Ring);
    kill(ToneModel::FmChain);
    kill(ToneModel::FmStack);
    kill(ToneModel::Cymbal);
    kill(ToneModel::Bank);
}

void ToneChannel::setChainWords() {
    completeIncrements();  // the increments not yet finished follow the old chain words
    incsValid = false;     // the next computation reads the new words
    const int32_t* V = toneWords();
    switch (model) {
        case ToneModel::TBridge:
            chainA = V[ToneTables::kStretch + settings.spectra];
            chainB = 0;
            steps[0] = 32767;
            break;
        case ToneModel::Ring: {
            chainA = chainB = 0;
            const RingSteps& r = ringSteps(settings.wave);
            for (size_t i = 0; i < 9; ++i) steps[i] = r[i + 1];
            break;
        }
        case ToneModel::Cymbal: {
            chainA = chainB = 0;
            const CymbalSteps& c = cymbalSteps(settings.wave);
            for (size_t i = 0; i < 5; ++i) steps[i] = c[i + 1];
            break;
        }
        case ToneModel::BankPair:
        case ToneModel::Bank: {
            const BankWave& b = bankWave(settings.wave);
            if (b.type == 1) {
                chainA = V[ToneTables::kStretch + settings.spectra];
                chainB = 0;
            } else if (b.type == 2) {
                chainA = 0;
                chainB = V[ToneTables::kBankStretch + settings.spectra];
            } else {
                chainA = chainB = 0;
            }
            // Entry i of the wave's step list is the step from partial i - 1 to i.
            for (int i = 0; i + 1 < b.count && i < 15; ++i) {
                steps[static_cast<size_t>(i)] = b.steps[static_cast<size_t>(i + 1)];
            }
            break;
        }
        default: break;
    }
}

void ToneChannel::setBendWords() {
    const int32_t* V = toneWords();
    int e = V[ToneTables::kBendWords + 2 * settings.bend];
    int m = V[ToneTables::kBendWords + 1 + 2 * settings.bend];

    if (model == ToneModel::Cymbal && m > 0) {
        // The cymbal's bend depth is 1056/65536 of the others'.
        const int n = tm::nsb(m);
        int64_t x = int64_t{m} * 1056;
        if (n > 0) x = sat40(fx::shl64(x, n));
        x = sat40(x * 32);
        e = static_cast<int16_t>(static_cast<uint16_t>((e + n + 5) & 0xFFFF));
        m = round16(x);
    }

    if (settings.wave == kWave34) {
        // Wave 34 caps its bend at the pitch's own limit.
        const int c = V[ToneTables::kWave34BendCap + settings.pitch];
        const int64_t depth = tm::shiftByExponent(int64_t{m} * 65536, e);
        if (c >= 0 && int64_t{c} * 65536 < depth) {
            e = 0;
            m = c;
        }
    }

    bendExp = e;
    bendMant = m;
}

namespace {

// How many of the chain's increments each model reads (inc[0 .. n - 1]), at least
// two: the analog family and the FM models read inc[0], the T-bridge and the bank
// pair inc[0..1], the ring inc[0..9], the cymbal inc[0..5], the bank all sixteen.
constexpr uint8_t kIncsRead[13] = {2, 2, 2, 2, 2, 2, 2, 10, 2, 2, 6, 2, 16};

// Steps from .. to - 1 of the partial chain (step i gives inc[i + 1]), from the
// running value A and the last rounded value g, which move on with the steps.
inline void chainSteps(int64_t& A, int64_t& g, const std::array<int32_t, 15>& steps, int32_t chainB,
                       std::array<int32_t, 16>& inc, size_t from, size_t to) {
    // Each step moves A by 2 steps[i] g + 2 chainB g with |steps[i]|, |g| <= 2^15
    // and |chainB| <= 5388 (the bank stretch words), so by less than 2^31.3, and
    // at most 14 steps by less than 2^35.1. From |A| < 2^38 no 40-bit saturation
    // can act, and round16 of a non-negative value is at most 32767 already, so the
    // usual case drops both.
    if (static_cast<uint64_t>(A + (int64_t{1} << 38)) < (uint64_t{1} << 39)) {
        if (chainB == 0) {
            // C is A: a negative A rounds to g <= 0 and a non-negative one to
            // g >= 0, so the increment is max(g, 0).
            for (size_t i = from; i < to; ++i) {
                A += int64_t{2} * steps[i] * g;
                g = round16(A);
                inc[i + 1] = static_cast<int32_t>(std::max<int64_t>(g, 0));
            }
        } else {
            for (size_t i = from; i < to; ++i) {
                A += int64_t{2} * steps[i] * g;
                g = round16(A);
                A += int64_t{2} * chainB * g;
                inc[i + 1] = A < 0 ? 0 : round16(A);
            }
        }
    } else {
        for (size_t i = from; i < to; ++i) {
            A = sat40(A + int64_t{2} * steps[i] * g);
            g = round16(A);
            const int64_t C = A + int64_t{2} * chainB * g;
            inc[i + 1] = C < 0 ? 0 : std::min(round16(sat40(C)), 32767);
            A = sat40(C);
        }
    }
}

}  // namespace

void ToneChannel::computeIncrements() {
    const int32_t* V = toneWords();
    const int table = model == ToneModel::Cymbal ? ToneTables::kCymbalPitch
                      : settings.wave == kWave34 ? ToneTables::kWave34Pitch
                                                 : ToneTables::kPitch;
    const int n = std::clamp(settings.pitch + pitchOffset, 0, 255);
    const int64_t B = V[table + n];

    // Everything below follows from B, bendLevel, bendExp + bendShift, punchLevel,
    // the chain words and the model: with all of them as at the last computation,
    // the increments and the chain's rest already stand as it would leave them.
    const int32_t shift = bendExp + bendShift;
    if (incsValid && B == incsPitchWord && bendLevel == incsBend && shift == incsShift && punchLevel == incsPunch)
        return;
    incsValid = true;
    incsPitchWord = B;
    incsBend = bendLevel;
    incsShift = shift;
    incsPunch = punchLevel;

    const int64_t d = tm::shiftByExponent(int64_t{bendLevel} * B * 2, shift - 10);

    int64_t A = sat40(B * 65536 + d);
    // A is within 40 bits, so without a blip (or a chainA stretch below) the
    // step adds nothing and its saturation leaves A as it is.
    if (punchLevel != 0) A = sat40(A + int64_t{2} * punchLevel * round16(A));
    A = std::max<int64_t>(A, 0);

    inc[0] = round16(A);

    A = sat40(A + int64_t{2} * steps[0] * B);
    if (chainA != 0) {
        const int64_t x = sat40(int64_t{64} * chainA * round16(A));
        A = sat40(A + int64_t{round16(x)} * 65536);
    }

    int64_t g = round16(A);
    const int64_t C = A + int64_t{2} * chainB * g;
    inc[1] = C < 0 ? 0 : std::min(round16(sat40(C)), 32767);
    A = sat40(C);

    // The rest of the chain only as far as the model reads it; the increments
    // after those follow from A, g, steps and chainB alone, so they are finished
    // (completeIncrements) only when the model or the chain words change.
    const size_t count = kIncsRead[static_cast<size_t>(model)];
    if (count == 16) {
        chainSteps(A, g, steps, chainB, inc, 1, 15);
        incCount = 16;
    } else {
        chainSteps(A, g, steps, chainB, inc, 1, count - 1);
        chainRest = A;
        chainRound = static_cast<int32_t>(g);
        incCount = static_cast<int32_t>(count);
    }
    for (size_t i = 0; i < 16; ++i) inc16[i] = static_cast<uint16_t>(inc[i]);
    if (ops->incrementsMoved != nullptr) ops->incrementsMoved(*this);
}

void ToneChannel::completeIncrements() {
    if (incCount >= 16) return;
    int64_t A = chainRest;
    int64_t g = chainRound;
    chainSteps(A, g, steps, chainB, inc, static_cast<size_t>(incCount - 1), 15);
    incCount = 16;
    for (size_t i = 0; i < 16; ++i) inc16[i] = static_cast<uint16_t>(inc[i]);
}

void ToneChannel::decLoWeights(int v) {
    const tm::DecLoWeights w = tm::decLoWeights(settings.decLo, v);
    hiWeight = w.hiWeight;
    loWeight = w.loWeight;
}

void ToneChannel::trigger(int v, ToneRandom& random, int channel) {
    const int q = mul(v, v);
    punchVel = mul(q, q);

    const bool blip = settings.punch == 4 || settings.punch == 5;
    punchCount = blip ? 2048 : 0;
    punchLevel = blip ? mul(punchWord, punchVel) : 0;

    ops->hit(*this, v, random, channel);

    // The bend envelope restarts unless it still stands above the new hit.
    const int cur = static_cast<int16_t>(tm::presentLevel(bendEnv, bendShift));
    if (cur <= v) {
        bendEnv = tm::withHi(bendEnv, v);
        bendShift = 0;
    }

    bendLevel = mul(hi(bendEnv), bendMant);
    computeIncrements();
}

int64_t ToneChannel::process() {
    output = processOp(*this);
    return output;
}

void ToneChannel::tickF2() {
    if (tickF2Op != nullptr) tickF2Op(*this);
}

void ToneChannel::tickF4() {
    if (tickF4Op != nullptr) tickF4Op(*this);
}

void ToneChannel::tickF16() {
    if (tickF16Op != nullptr) tickF16Op(*this);
}

void ToneChannel::tickF32() {
    bendEnv = tm::decayExp(bendEnv, bendRate);
    punchCount = std::max(punchCount - inc[0], 0);
    punchLevel = punchCount > 0 ? mul(punchWord, punchVel) : 0;
    bendLevel = mul(hi(bendEnv), bendMant);
    computeIncrements();
}

void ToneChannel::tickF256() {
    if (bendShift <= 15 && bendEnv <= 0x3FFFFFFF) {
        bendEnv = tm::upperDouble(bendEnv);
        ++bendShift;
    }
    ops->tickF256(*this);
}

}  // namespace tavo
