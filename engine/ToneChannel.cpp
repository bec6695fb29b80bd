/*
 * Runs one tone voice by dispatching each operation to the model chosen by the current wave, and
 * computes the pitch increments held in inc. A hit enters through trigger, process yields one
 * output per call, and the tick methods advance the slower state; tickF32 turns the bend and punch
 * envelopes into fresh increments. A wave change is deferred: the old model is killed, pendingWave
 * waits for a countdown, and switchNow then exchanges saved records and rebuilds the words derived
 * from the settings. The model must be assigned before those words are rebuilt, because the
 * helpers branch on it.
 */
#include "engine/ToneChannel.h"

#include <algorithm>
#include <utility>

#include "engine/FixedPoint.h"

namespace tavo {

using fx::hi;
using fx::lo;
using fx::mul;
using fx::round16;
using fx::sat40;

namespace {

const int32_t* toneWords() { return ToneTables::get()->V; }

constexpr int kWave34 = 34;

// Depends on the enum keeping the analog models first, from 0 up to Pulse. switchNow uses the same
// number as index into analogSaved, so reordering the enum would break both.
bool isAnalog(ToneModel m) { return static_cast<int>(m) <= static_cast<int>(ToneModel::Pulse); }

}  // namespace

// Follows the order of switchNow: model first, then the reset, the derived words and the
// recompute. Copying bank into bankSaved means the first bank swap also finds a record with
// constructor values.
ToneChannel::ToneChannel() {
    // Every field starts at zero except those given in the member initialisers:
    // the parameter defaults, loIndex -1, no pending wave, analog slot 0, bank slot
    // 12, and the cymbal and bank constructor values.
    bankSaved = bank;
    model = toneModelOfCode(settings.wave);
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

// Compares the new settings with the old ones to redo only what depends on a change; flags force
// parts of it regardless. It does not call computeIncrements itself, so new chain, bend and punch
// words reach inc at the next trigger or tickF32.
void ToneChannel::set(const ToneSettings& s, int flags) {
    const ToneSettings old = settings;
    const int activeWave = settings.wave;
    settings = s;
    // The sounding wave stays in settings until switchNow, since the table lookups below and in
    // the helpers must match the model still running.
    settings.wave = activeWave;

    // A decLo of 0 keeps the last index, while 1..n map to 0..n-1.
    if (s.decLo != 0) loIndex = s.decLo - 1;

    // kFlagWave forces a switch even to the wave already selected. With a count of 5, the fifth
    // waveTick performs it.
    if (s.wave != targetWave() || (flags & kFlagWave) != 0) {
        kill(model);
        pendingWave = s.wave;
        switchCount = 5;
        silenceWhilePending = false;
    }

    const bool spectraChanged = s.spectra != old.spectra;
    const bool pitchChanged = s.pitch != old.pitch;
    if ((flags & kFlagChain) != 0 || spectraChanged) setChainWords();
    // Wave 34 needs new bend words on a pitch change too, because its bend cap is looked up by
    // pitch.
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

// Performs a pending switch at once, whatever is left of the countdown. A switch requested with a
// frame count of 0 is completed only here, since waveTick ignores a zero count.
void ToneChannel::finishWaveSwitch() {
    if (pendingWave >= 0) switchNow();
}

void ToneChannel::switchNow() {
    settings.wave = pendingWave;
    pendingWave = -1;
    switchCount = 0;
    // Cleared before recompute below, which would otherwise kill the model just entered.
    silenceWhilePending = false;
    model = toneModelOfCode(settings.wave);

    const int m = static_cast<int>(model);
    // The live record is parked under its own slot before the new one is loaded. Passing through a
    // non-analog model leaves analogSlot alone, so Sine to Ring and back to Sine exchanges
    // nothing.
    if (isAnalog(model) && m != analogSlot) {
        analogSaved[analogSlot] = analog;
        analog = analogSaved[static_cast<size_t>(m)];
        analogSlot = static_cast<uint8_t>(m);
    } else if ((model == ToneModel::BankPair || model == ToneModel::Bank) && m != bankSlot) {
        // Only two bank records exist, one live and one parked, so a swap suffices; bankSlot names
        // the model that owns the live one.
        std::swap(bank, bankSaved);
        bankSlot = static_cast<uint8_t>(m);
    }

    entryReset();
    setChainWords();
    setBendWords();
    recompute(kAll);
}

void ToneChannel::entryReset() {
    switch (model) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: enterAnalog(); break;
        case ToneModel::TBridge: enterTBridge(); break;
        case ToneModel::Ring: enterRing(); break;
        case ToneModel::FmChain:
        case ToneModel::FmStack: enterFm(); break;
        case ToneModel::Cymbal: enterCymbal(); break;
        case ToneModel::BankPair:
        case ToneModel::Bank: enterBank(); break;
    }
}

void ToneChannel::recompute(int mask) {
    switch (model) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: recomputeAnalog(mask); break;
        case ToneModel::TBridge: recomputeTBridge(mask); break;
        case ToneModel::Ring: recomputeRing(mask); break;
        case ToneModel::FmChain:
        case ToneModel::FmStack: recomputeFm(mask); break;
        case ToneModel::Cymbal: recomputeCymbal(mask); break;
        case ToneModel::BankPair:
        case ToneModel::Bank: recomputeBank(mask); break;
    }
    // A settings change during a silent wait could set levels again, so the outgoing model is
    // killed once more.
    if (silenceWhilePending) kill(model);
}

void ToneChannel::kill(ToneModel m) {
    switch (m) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: killAnalog(); break;
        case ToneModel::TBridge: killTBridge(); break;
        case ToneModel::Ring: killRing(); break;
        case ToneModel::FmChain:
        case ToneModel::FmStack: killFm(m); break;
        case ToneModel::Cymbal: killCymbal(); break;
        case ToneModel::BankPair:
        case ToneModel::Bank: killBank(); break;
    }
}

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
            // Type 1 stretches once, through chainA at partial 1; type 2 stretches at every
            // partial from 1 up, through chainB.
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
        // The mantissa is scaled up by 2^n and 32 to keep its bits, and adding n + 5 to the
        // exponent undoes both. With n = 0, a mantissa of 16384 becomes 8448, and 8448 / 32 = 264
        // = 16384 x 1056 / 65536.
        int64_t x = int64_t{m} * 1056;
        if (n > 0) x = sat40(fx::shl64(x, n));
        x = sat40(x * 32);
        e = static_cast<int16_t>(static_cast<uint16_t>((e + n + 5) & 0xFFFF));
        m = round16(x);
    }

    if (settings.wave == kWave34) {
        // Wave 34 caps its bend at the pitch's own limit.
        const int c = V[ToneTables::kWave34BendCap + settings.pitch];
        // Depth is compared as mantissa x 2^-e in 16.16. For m = 16384 and e = -1 it is 32768, so
        // a cap of 20000 replaces the pair with e = 0, m = 20000; a negative cap means no limit.
        const int64_t depth = e >= 0 ? ((int64_t{m} * 65536) >> std::min(e, 16))
                                     : sat40(fx::shl64(int64_t{m} * 65536, std::min(-e, 16)));
        if (c >= 0 && int64_t{c} * 65536 < depth) {
            e = 0;
            m = c;
        }
    }

    bendExp = e;
    bendMant = m;
}

// Builds inc[0] from the table pitch, bend and punch, then derives each later increment from the
// one before. A is the running increment in 16.16, saturated to 40 bits between steps.
void ToneChannel::computeIncrements() {
    const int32_t* V = toneWords();
    const int table = model == ToneModel::Cymbal ? ToneTables::kCymbalPitch
                      : settings.wave == kWave34 ? ToneTables::kWave34Pitch
                                                 : ToneTables::kPitch;
    const int n = std::clamp(settings.pitch + pitchOffset, 0, 255);
    const int64_t B = V[table + n];

    const int k = bendExp + bendShift;
    const int t = std::clamp(k, -6, 26);
    int64_t d = int64_t{bendLevel} * B * 2;
    // An exponent of 10 leaves the product unshifted: 12 divides the bend by 4, 7 multiplies it by
    // 8. The clamp on t limits the shift to 16 either way.
    d = k >= 10 ? (d >> (t - 10)) : sat40(fx::shl64(d, 10 - t));

    int64_t A = sat40(B * 65536 + d);
    // Scales the increment by 1 + punchLevel / 32768, so a level of 16384 gives 1.5 times the
    // pitch and -16384 half of it.
    A = sat40(A + int64_t{2} * punchLevel * round16(A));
    A = std::max<int64_t>(A, 0);

    inc[0] = round16(A);

    // The first step is scaled by the table pitch B, not by the bent increment, so bend and punch
    // do not widen it.
    A = sat40(A + int64_t{2} * steps[0] * B);
    // Adds chainA / 1024 of the increment: with 1000 and chainA 512, x rounds to 500 and the
    // result is 1500.
    const int64_t x = sat40(int64_t{64} * chainA * round16(A));
    A = sat40(A + int64_t{round16(x)} * 65536);

    int64_t g = round16(A);
    int64_t C = A + int64_t{2} * chainB * g;
    inc[1] = C < 0 ? 0 : std::min(round16(sat40(C)), 32767);
    A = sat40(C);

    for (size_t i = 1; i < 15; ++i) {
        // The step scales g, the previous increment before its chainB term. With g = 1000, a step
        // of 16384 adds 500. Only the stored inc is limited to 0..32767; A carries on unclamped,
        // so later partials keep their spacing.
        A = sat40(A + int64_t{2} * steps[i] * g);
        g = round16(A);
        C = A + int64_t{2} * chainB * g;
        inc[i + 1] = C < 0 ? 0 : std::min(round16(sat40(C)), 32767);
        A = sat40(C);
    }
}

void ToneChannel::decLoWeights(int v) {
    const tm::DecLoWeights w = tm::decLoWeights(settings.decLo, v);
    hiWeight = w.hiWeight;
    loWeight = w.loWeight;
}

void ToneChannel::trigger(int v, ToneRandom& random, int channel) {
    velocity = v;
    // punchVel follows the fourth power of the velocity, so half the velocity leaves about a
    // sixteenth of the punch.
    const int q = mul(v, v);
    punchVel = mul(q, q);

    const bool blip = settings.punch == 4 || settings.punch == 5;
    punchCount = blip ? 2048 : 0;
    punchLevel = blip ? mul(punchWord, punchVel) : 0;

    switch (model) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: hitAnalog(v); break;
        case ToneModel::TBridge: hitTBridge(v); break;
        case ToneModel::Ring: hitRing(v, random, channel); break;
        case ToneModel::FmChain:
        case ToneModel::FmStack: hitFm(v, random, channel); break;
        case ToneModel::Cymbal: hitCymbal(v); break;
        case ToneModel::BankPair:
        case ToneModel::Bank: hitBank(v, random, channel); break;
    }

    // The bend envelope restarts unless it still stands above the new hit.
    const int cur = bendShift >= 16
                        ? 0
                        : static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint32_t>(bendEnv) >> 16) >> bendShift));
    // bendEnv is held scaled up by bendShift, so the comparison uses the true level. An upper half
    // of 24576 with shift 2 stands at 6144: a hit of 8000 restarts the bend, one of 5000 lets it
    // run on.
    if (cur <= v) {
        bendEnv = tm::withHi(bendEnv, v);
        bendShift = 0;
    }

    bendLevel = mul(hi(bendEnv), bendMant);
    computeIncrements();
}

int64_t ToneChannel::process() {
    switch (model) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: output = processAnalog(); break;
        case ToneModel::TBridge: output = processTBridge(); break;
        case ToneModel::Ring: output = processRing(); break;
        case ToneModel::FmChain: output = processFmChain(); break;
        case ToneModel::FmStack: output = processFmStack(); break;
        case ToneModel::Cymbal: output = processCymbal(); break;
        case ToneModel::BankPair:
        case ToneModel::Bank: output = processBank(); break;
    }
    return output;
}

void ToneChannel::tickF2() {
    switch (model) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: tickAnalogF2(); break;
        case ToneModel::TBridge: tickTBridgeF2(); break;
        case ToneModel::FmChain:
        case ToneModel::FmStack: tickFmF2(); break;
        // BankPair steps this handler here, Bank steps the same one from tickF4.
        case ToneModel::BankPair: tickBankF2F4(); break;
        default: break;
    }
}

void ToneChannel::tickF4() {
    switch (model) {
        case ToneModel::HpSquare: tickAnalogF4(); break;
        case ToneModel::Ring: tickRingF4(); break;
        case ToneModel::Cymbal: tickCymbalF4(); break;
        case ToneModel::Bank: tickBankF2F4(); break;
        default: break;
    }
}

void ToneChannel::tickF16() {
    switch (model) {
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: tickAnalogF16(); break;
        case ToneModel::TBridge: tickTBridgeF16(); break;
        default: break;
    }
}

void ToneChannel::tickF32() {
    // Removes bendRate / 65536 of the level per tick: at rate 16384, an upper half of 20000 falls
    // to 15000. The product cannot exceed bendEnv, so the unsigned subtraction never wraps.
    bendEnv = static_cast<Env32>(static_cast<uint32_t>(bendEnv) -
                                 (static_cast<uint32_t>(bendEnv) >> 16) * (static_cast<uint32_t>(bendRate) & 0xFFFFu));
    // The punch lasts a distance in pitch increments, not a fixed time. At a steady inc[0] of 500
    // the count of 2048 runs out on the fifth tick, and higher notes end sooner.
    punchCount = std::max(punchCount - inc[0], 0);
    punchLevel = punchCount > 0 ? mul(punchWord, punchVel) : 0;
    bendLevel = mul(hi(bendEnv), bendMant);
    computeIncrements();
}

void ToneChannel::tickF256() {
    // Doubling a small envelope keeps the decay, which multiplies only the upper half, from
    // stalling. bendShift records the doubling and computeIncrements adds it to the exponent;
    // trigger and tickF32 refresh bendLevel first, so both take effect together. At shift 16
    // trigger counts the level as 0.
    if (bendShift <= 15 && bendEnv <= 0x3FFFFFFF) {
        bendEnv = tm::upperDouble(bendEnv);
        ++bendShift;
    }
    switch (model) {
        case ToneModel::Sine:
        case ToneModel::Triangle:
        case ToneModel::Saw:
        case ToneModel::Square:
        case ToneModel::HpSquare:
        case ToneModel::Pulse: tickAnalogF256(); break;
        case ToneModel::TBridge: renormTBridge(); break;
        case ToneModel::Ring: renormRing(); break;
        case ToneModel::FmChain:
        case ToneModel::FmStack: renormFm(); break;
        case ToneModel::Cymbal: renormCymbal(); break;
        case ToneModel::BankPair:
        case ToneModel::Bank: renormBank(); break;
    }
}

}  // namespace tavo
