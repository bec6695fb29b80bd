#pragma once
// Read-only data of the tone generator: which tone model renders which wave code,
// the per-wave partial data of the bank, ring and cymbal waves, and the 3870-word
// table object V[n] of pitch, bend, time and shape values the tone models read.
//
// Formats (per range of V, see the word-index constants below):
//   pitch increments     - 1/65536 cycle per engine frame
//   ratio / stretch words - Q12 or Q10 as noted
//   arcsine              - phase in 1/65536 cycle
//   gain and level words - Q15 (with an exponent word where paired)
// kBank / kRing / kCymbal steps and levels are Q15.
//
// V is one process-wide instance, zero until built: it is built during static
// initialisation, before the dynamic initialisation of anything in a translation
// unit that includes this header (the Init object below), so get() needs no guard
// and is safe from other static initialisers too. Read without locks from any
// thread afterwards; never changed or freed. Nothing here runs per frame except
// the lookups, which are constant-time.

#include <array>
#include <cstdint>

namespace tavo {

// The 13 tone models, in six families.
enum class ToneModel : uint8_t {
    Sine = 0,       // analog
    Triangle = 1,   // analog
    Saw = 2,        // analog
    Square = 3,     // analog
    HpSquare = 4,   // analog
    Pulse = 5,      // analog
    TBridge = 6,    // T-bridge
    Ring = 7,       // ring
    FmChain = 8,    // FM
    FmStack = 9,    // FM
    Cymbal = 10,    // cymbal
    BankPair = 11,  // harmonic bank, two partials
    Bank = 12,      // harmonic bank, sixteen partials
};

// One wave of the harmonic-bank family.
struct BankWave {
    int32_t count;                 // number of partials (2, 14 or 16)
    int32_t type;                  // partial-chain stretch: 1 chainA from V[2708 + spectra], 2 chainB from V[2808 + spectra]
    int32_t shift;                 // output shift of the bank model
    std::array<int16_t, 16> steps;   // [0] = 0; [i] = Q15 ratio step from partial i-1 to partial i
    std::array<int16_t, 16> levels;  // Q15 level of partials 0..15
};

using RingSteps = std::array<int16_t, 10>;    // [0] = 0, [1..9] Q15 ratio steps of the ring partials
using CymbalSteps = std::array<int16_t, 6>;   // [0] = 0, [1..5] Q15 ratio steps of the cymbal partials

class ToneTables {
public:
    static constexpr int kWords = 3870;

    // First word index of each table.
    static constexpr int kPitch = 0;              // 256: pitch increments, n = 0..255 (120 = middle C)
    static constexpr int kCymbalPitch = 256;      // 256: cymbal pitch words 224..1024
    static constexpr int kWave34Pitch = 512;      // 256: wave-34 pitch increments
    static constexpr int kWave34BendCap = 768;    // 256: wave-34 bend cap
    static constexpr int kBendWords = 1024;       // 101 pairs (exponent p, mantissa e), bend 0..100
    static constexpr int kBendDecay = 1226;       // 51: bend envelope decay per 32-frame tick
    static constexpr int kTimeRates = 1277;       // 51: per-2-frame step of a 32-bit ramp
    static constexpr int kArcsine = 1328;         // 1024: arcsine, phase in 1/65536 cycle
    static constexpr int kRatio = 2352;           // 100: ratio words, Q12
    static constexpr int kOnePole = 2452;         // 256: one-pole coefficients by pitch, Q15
    static constexpr int kStretch = 2708;         // 100: stretch words (chainA), Q10
    static constexpr int kBankStretch = 2808;     // 100: bank stretch words (chainB)
    static constexpr int kSemitoneRatio = 2908;   // 100: 2^((s-50)/12), Q10
    static constexpr int kQuarterToneRatio = 3008; // 100: 2^((s-50)/24), Q12
    static constexpr int kGainPairs = 3108;       // 128 pairs (exponent word, Q15 mantissa)
    static constexpr int kTimbDecWords = 3364;    // 51 pairs
    static constexpr int kTimbDecRecip = 3466;    // 51 pairs
    static constexpr int kTBridgeLevelA = 3568;   // 51
    static constexpr int kTBridgeLevelB = 3619;   // 51
    static constexpr int kCymbalC2 = 3670;        // 100
    static constexpr int kCymbalC3 = 3770;        // 100

    static const ToneTables* get();

    ToneTables();

    int32_t V[kWords];

    // Builds the process-wide instance once (the first Init constructed does it).
    struct Init {
        Init();
    };

private:
    struct Unbuilt {};
    constexpr explicit ToneTables(Unbuilt) : V{} {}
    void build();

    static ToneTables instance;
};

// One per translation unit, constructed before any later object of that unit.
[[maybe_unused]] static const ToneTables::Init toneTablesInit;

// Tone model of a wave code; Bank (12) for a code outside 0..39.
ToneModel toneModelOfCode(int code);

// kBank record of a wave code: row code for 0..20, row 21 for 27, row 7 otherwise.
const BankWave& bankWave(int code);

// kRing row: row 1 for code 39, row 0 otherwise.
const RingSteps& ringSteps(int code);

// kCymbal row: row 1 for code 22, row 0 otherwise.
const CymbalSteps& cymbalSteps(int code);

// Inline and guard-free: per-frame readers pay neither a call nor a check.
inline const ToneTables* ToneTables::get() { return &instance; }

}  // namespace tavo
