#pragma once
// The tone generator of one drum channel.
//
// Latches the channel's twelve tone settings, picks one of 13 tone models from the
// wave code, switches models on a timer when the wave changes, keeps the pitch
// state every model shares (pitch table, bend words and bend envelope, punch blip,
// the chain of partial increments) and passes hits, frames and tick groups to the
// active model.
//
// Formats: velocity words and gain are Q15; inc[] are phase increments per frame
// in 1/65536 cycle (0..32767); bendEnv is a 32-bit envelope word (hi = Q15 level)
// read at 2^-bendShift; process() returns a 40-bit value (the tone of one frame,
// 16.16 scale, saturated to -2^39..2^39-1).
//
// Rates: process() and waveTick() once per frame; tickF2/F4/F16/F32/F256 on the
// engine's tick schedule (at most one group per frame); set(), trigger() and the
// model hits at a hit or a parameter change. Nothing allocates.
//
// The model operations are members of this class so that each model reads the
// shared pitch state directly; each family's operations are defined in its own
// file (AnalogModel.cpp, TBridgeModel.cpp, RingModel.cpp, FmModel.cpp,
// CymbalModel.cpp, HarmonicBankModel.cpp) beside its state record.

#include <array>
#include <cstdint>

#include "engine/tone/models/AnalogModel.h"
#include "engine/tone/models/CymbalModel.h"
#include "engine/tone/models/FmModel.h"
#include "engine/tone/models/HarmonicBankModel.h"
#include "engine/tone/models/RingModel.h"
#include "engine/tone/models/TBridgeModel.h"
#include "engine/core/Tables.h"
#include "engine/tone/ToneMath.h"
#include "engine/tone/ToneRandom.h"
#include "engine/tone/ToneTables.h"

namespace tavo {

// The twelve tone values a tone channel latches (wave is the wave code 0..39, not
// the wave-list index). The defaults are the parameter defaults.
struct ToneSettings {
    int32_t wave = 7;
    int32_t spectra = 50;
    int32_t timbre = 0;
    int32_t timbEnv = 25;
    int32_t timbDec = 25;
    int32_t punch = 0;
    int32_t decayType = 0;
    int32_t decay = 25;
    int32_t decLo = 0;
    int32_t pitch = 120;
    int32_t bend = 50;
    int32_t bendTime = 25;

    bool operator==(const ToneSettings&) const = default;
};

class ToneChannel {
public:
    using Env32 = tm::Env32;

    // Flags of set(): force a new chain, pitch-dependent bend, wave switch, bend words.
    static constexpr int kFlagChain = 0x4;
    static constexpr int kFlagPitch = 0x8;
    static constexpr int kFlagWave = 0x10;
    static constexpr int kFlagBend = 0x20;

    // Bits of a recompute mask.
    static constexpr int kDecay = 1;
    static constexpr int kTimbre = 2;
    static constexpr int kSpectra = 4;
    static constexpr int kPitch = 8;
    static constexpr int kAll = 15;

    // The default channel: wave 7 ("d1 Drum head 1"), parameter defaults, silent
    // until its first trigger, increments already computed.
    ToneChannel();

    // --- Called by the engine -------------------------------------------------

    // Latches settings (all but the wave, which only a completed switch changes).
    void set(const ToneSettings& newSettings, int flags);
    // Silences the active model and schedules a switch to code after `frames` frames.
    void changeWave(int code, int frames, bool silence);
    // Once per frame: counts a scheduled switch down and completes it at zero.
    void waveTick();
    // Completes a scheduled switch at once (nothing when none is pending).
    void finishWaveSwitch();
    // Completes the scheduled switch.
    void switchNow();
    // The wave a pending switch heads to, else the active wave.
    int targetWave() const { return pendingWave >= 0 ? pendingWave : settings.wave; }
    void setGain(int g) {
        gain = g;
        gainThird = static_cast<int32_t>(fx::reduce16(int64_t{g} * 21844));
    }
    // Starts a hit with the Q15 velocity word v; channel (0..5) picks the random stream.
    void trigger(int v, ToneRandom& random, int channel);
    // One frame of the active model: a 40-bit value, also kept in `output`.
    int64_t process();
    void tickF2();
    void tickF4();
    void tickF16();
    void tickF32();
    void tickF256();
    // Mute-group choke: silences every state record a model may be reading.
    void choke();

    // --- Rest (ToneRest.cpp) --------------------------------------------------
    //
    // A silent tone whose slow steps change nothing but envelope words below one
    // level step need not be stepped frame by frame: what still moves then (the
    // phases every frame, the lower halves of linearly decaying envelopes on their
    // ticks) moves by closed forms, applied at once when the channel wakes.

    // How a silent tone rests: Frozen (not stepped; its phases advance in closed
    // form), Stepping (its frame keeps running: the FM models, whose phases move by
    // their own sines) or None (it sounds, or still changes).
    enum class Rest { None, Frozen, Stepping };
    // The quick test: no wave switch pending, every envelope the frame reads below
    // one level step (so the frame's output is 0 whatever the phases), and every
    // linearly decaying envelope word in the range its closed form covers.
    Rest restKind() const;
    // The whole tests for a tone that passes restKind, on copies in the two scratch
    // buffers (each sizeof(ToneChannel) bytes, aligned as ToneChannel): one step of
    // each tick group gives exactly what the closed forms give (restTicksExact), and
    // one frame of a Frozen tone gives its output again and moves nothing but the
    // phases, as the closed form does (restFrameExact).
    bool restTicksExact(void* scratchA, void* scratchB) const;
    bool restFrameExact(void* scratchA, void* scratchB) const;
    // The states the frame filters (the model's filters and sweeps) are all 0: with
    // the frame silent they stay 0 whatever the slow steps do to the coefficients,
    // so a silent tone may skip its frames while its ticks still run.
    bool restStatesClear() const;
    // The closed forms: f2 and f4 ticks of the linear envelope tails, and (Frozen)
    // `frames` frames of the phases.
    void restTicks(uint64_t f2, uint64_t f4);
    void restFrames(uint64_t frames);

    // --- Used by the models --------------------------------------------------

    // The active model's recompute (bits: 1 decay, 2 timbre, 4 spectra, 8 pitch),
    // then silence while a timed switch is pending with silence.
    void recompute(int mask);
    // Sets model m's envelope words to its silence values (fast decay rates).
    void kill(ToneModel m);
    // The chain of partial increments from the pitch state. Only as many as the
    // active model reads are computed at once (see kIncsRead in ToneChannel.cpp);
    // completeIncrements() finishes the rest, as computeIncrements would have, and
    // runs before the model or the chain words change.
    void computeIncrements();
    void completeIncrements();
    void setChainWords();
    void setBendWords();
    int pamt() const { return tm::punchAmount(settings.punch); }
    void decLoWeights(int v);
    int32_t loTime() const { return tm::loTime(loIndex); }
    int32_t loRate() const { return tm::loRate(loIndex); }

    // The entry reset of the model that has just become active.
    void entryReset();
    // Sets ops (and the copied operations) to those of `model`.
    void useOps();

    // --- Model operations (each family in its own file) ----------------------

    // Analog family, models 0..5 (AnalogModel.cpp). The live record is `analog`.
    void recomputeAnalog(int mask);
    void hitAnalog(int v);
    // One frame of each analog model (the analog family's frame operations).
    int64_t processSine();
    int64_t processTriangle();
    int64_t processSaw();
    int64_t processSquare();
    int64_t processHpSquare();
    int64_t processPulse();
    void tickAnalogF2();
    void tickAnalogF4();  // model 4 only: the high-pass coefficients
    void tickAnalogF16();
    void tickAnalogF256();
    void killAnalog();
    void enterAnalog();
    // The words the analog frames read that follow inc[0] and spectra (the second
    // oscillator's increment), brought up to date; run by recomputeAnalog and
    // whenever the increments move.
    void analogIncrementsMoved();

    // T-bridge, model 6 (TBridgeModel.cpp).
    void recomputeTBridge(int mask);
    void hitTBridge(int v);
    int64_t processTBridge();
    void tickTBridgeF2();
    void tickTBridgeF16();
    void renormTBridge();
    void killTBridge();
    void enterTBridge();

    // Ring, model 7 (RingModel.cpp).
    void recomputeRing(int mask);
    void hitRing(int v, ToneRandom& random, int channel);
    int64_t processRing();
    void tickRingF4();
    void renormRing();
    void killRing();
    void enterRing();
    void ringIncrementsMoved();  // the modulator increment of inc[0], kept current for the frame

    // FM chain and FM stack, models 8 and 9 (FmModel.cpp). The hit, recompute,
    // F2 tick, renormalisation and entry reset act on the active model's record.
    void recomputeFm(int mask);
    void hitFm(int v, ToneRandom& random, int channel);
    int64_t processFmChain();
    int64_t processFmStack();
    void tickFmF2();
    void renormFm();
    void killFm(ToneModel m);  // FmChain or FmStack
    void enterFm();
    void fmStackIncrementsMoved();  // the FM stack's phase steps of inc[0], kept current for the frame

    // Cymbal, model 10 (CymbalModel.cpp).
    void recomputeCymbal(int mask);
    void hitCymbal(int v);
    int64_t processCymbal();
    void tickCymbalF4();
    void renormCymbal();
    void killCymbal();
    void enterCymbal();

    // Harmonic bank, models 11 and 12 (HarmonicBankModel.cpp). The live record is `bank`.
    void bankTimeWords();
    void recomputeBank(int mask);
    void hitBank(int v, ToneRandom& random, int channel);
    int64_t processBankPair();  // model 11
    int64_t processBank();      // model 12
    void tickBankF2F4();
    void renormBank();
    void killBank();
    void enterBank();

    // The operations of each model (hit, frame, tick groups...), defined with the
    // dispatch in ToneChannel.cpp.
    struct ModelOps;

    // --- State ---------------------------------------------------------------

    ToneSettings settings;             // latched; settings.wave is the active wave
    ToneModel model = ToneModel::Bank;  // always toneModelOfCode(settings.wave)
    const ModelOps* ops = nullptr;     // the operations of `model`
    // The per-frame and tick operations of `model` copied out of *ops when it is
    // set (useOps), so a frame calls them with one load less.
    int64_t (*processOp)(ToneChannel&) = nullptr;
    void (*tickF2Op)(ToneChannel&) = nullptr;
    void (*tickF4Op)(ToneChannel&) = nullptr;
    void (*tickF16Op)(ToneChannel&) = nullptr;
    int32_t gain = 0;                  // Q15 tone gain (set by setGain only)
    int32_t gainThird = 0;             // a third of it, reduce16(gain x 21844), for the FM stack's frame
    int32_t pitchOffset = 0;           // added to pitch before the pitch table is read
    int64_t output = 0;                // last result of process()
    // The sine table (Tables::s), held so that the frame functions skip the
    // tables' initialisation guard.
    const int16_t* sine = Tables::get()->s;
    int32_t bendExp = 0;
    int32_t bendMant = 0;
    int32_t bendRate = 0;              // lower 16 bits: decay factor per F32 tick
    Env32 bendEnv = 0;
    int32_t bendShift = 0;             // 0..16: true level is hi(bendEnv) x 2^-bendShift
    int32_t bendLevel = 0;             // Q15, mul(hi(bendEnv), bendMant)
    int32_t punchWord = 0;             // 32767 (punch 4), -16384 (punch 5), else 0
    int32_t punchVel = 0;              // Q15, velocity^4 of the last trigger
    int32_t punchCount = 0;            // phase budget of the punch blip
    int32_t punchLevel = 0;            // Q15
    int32_t chainA = 0;                // Q10 stretch of the first chain step
    int32_t chainB = 0;                // stretch of every chain step
    std::array<int32_t, 15> steps{};   // Q15 ratio steps of the partial chain
    std::array<int32_t, 16> inc{};     // phase increments per frame, 0..32767 (see incCount)
    int32_t incCount = 16;             // inc[0 .. incCount - 1] are current, the rest wait for completeIncrements
    int64_t chainRest = 0;             // the chain's running value and last rounded value after
    int32_t chainRound = 0;            //   inc[incCount - 1], from which the rest follow
    std::array<uint16_t, 16> inc16{};  // inc[] as 16-bit words, for the models' 16-bit phase adds
    // What the increments were last computed from besides the chain words: the pitch
    // word, the bend level, the bend shift sum and the punch level. While incsValid
    // (cleared when the chain words or the model change), a computation from the same
    // inputs would leave everything as it stands, so it is skipped.
    int64_t incsPitchWord = 0;
    int32_t incsBend = 0;
    int32_t incsShift = 0;
    int32_t incsPunch = 0;
    bool incsValid = false;
    int32_t hiWeight = 0;              // Q15 dec_lo weights of the last hit
    int32_t loWeight = 0;
    int32_t loIndex = -1;              // decLo - 1 of the last non-zero decLo
    int32_t pendingWave = -1;          // wave code of a scheduled switch, -1 for none
    int32_t switchCount = 0;           // frames left until the scheduled switch
    bool silenceWhilePending = false;
    uint8_t analogSlot = 0;            // analog model (0..5) that owns `analog`
    uint8_t bankSlot = 12;             // bank model (11 or 12) that owns `bank`

    AnalogState analog;
    std::array<AnalogState, 6> analogSaved{};
    TBridgeState tbridge;
    RingState ring;
    FmChainState fmChain;
    FmStackState fmStack;
    CymbalState cymbal;
    BankState bank;
    BankState bankSaved;
};

}  // namespace tavo
