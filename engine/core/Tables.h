#pragma once
// The one read-only object of precomputed engine tables.
//
// s[0..2048]: sine, one full period plus a closing point, signed 16-bit Q15.
// W[1025..4897]: the 32-bit tables, addressed by their word index (the numbering
// continues past the space the sine table takes). W[0..1024] are unused and 0;
// every word that no table sets is 0. Each 51-entry table is indexed by a
// parameter value 0..50 (entry n at W[first + n]).
//
// One process-wide instance, zero until built: it is built during static
// initialisation, before the dynamic initialisation of anything in a translation
// unit that includes this header (the Init object below), so get() needs no guard
// and is safe from other static initialisers too. Read without locks from any
// thread afterwards; never changed or freed.

#include <cstdint>

namespace tavo {

class Tables {
public:
    static constexpr int kSineSize = 2049;
    static constexpr int kWords = 4898;

    // First word index of each table.
    static constexpr int kRingModInc = 1025;
    static constexpr int kDriveGain = 1076;
    static constexpr int kDriveLevel = 1127;
    static constexpr int kSampleHoldInc = 1178;
    static constexpr int kWaveshaper = 1229;
    static constexpr int kFilter1H = 1486;
    static constexpr int kFilter1G = 1537;
    static constexpr int kFilter2H = 1588;
    static constexpr int kFilter2G = 1639;
    static constexpr int kEqCurve1 = 1690;
    static constexpr int kEqCurve2 = 1739;
    static constexpr int kDecayTime = 1788;
    static constexpr int kDecayTime16 = 1839;
    static constexpr int kDecayRate = 1890;
    static constexpr int kDecayScaled = 1941;
    static constexpr int kReciprocal = 1992;
    static constexpr int kAttackRate = 3017;
    static constexpr int kLfoInc = 3068;
    static constexpr int kLfoPeriod = 3119;
    static constexpr int kEnvPeak = 3170;
    static constexpr int kFilterMantissa = 3175;
    static constexpr int kFilterExponent = 3687;
    static constexpr int kInvSqrt = 4199;
    static constexpr int kVelocityCurves = 4712;
    static constexpr int kEchoFeedback = 4877;

    static const Tables* get();

    Tables();

    int16_t s[kSineSize];
    int32_t W[kWords];

    // Builds the process-wide instance once (the first Init constructed does it).
    struct Init {
        Init();
    };

private:
    struct Unbuilt {};
    constexpr explicit Tables(Unbuilt) : s{}, W{} {}
    void build();

    static Tables instance;
};

// One per translation unit, constructed before any later object of that unit.
[[maybe_unused]] static const Tables::Init tablesInit;

// Q15 peak factor for a length a in envelope time steps (1 for a <= 0).
int32_t envPeakFactor(int a);

// Velocity curve lookup: curve 0 is v * 256; curves 1..5 interpolate their 33 points.
int32_t velocityCurve(int curve, int velocity);

// Inline and guard-free: per-frame readers pay neither a call nor a check.
inline const Tables* Tables::get() { return &instance; }

}  // namespace tavo
