#pragma once
// The channel equaliser: a one-band peaking filter (a state-variable band path)
// over a fixed direct-path attenuation.
//
// Formats: process takes and returns a 16.16 word (held in 64 bits, sign-extended);
// the coefficients are Q15, the band gain signed (negative cuts); the two states
// are 16.16 words.
// Runs once per engine frame; set when eq_freq or eq_gain change.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/DoubleLanes.h"
#include "engine/core/FixedPoint.h"

namespace tavo {

class ChannelEq {
public:
    // freq is eq_freq 0..50, gain is eq_gain 0..48 (24 is flat). States are kept.
    void set(int freq, int gain);
    int64_t process(int64_t x);

    int f = 0;
    int r = 0;
    int bandGain = 0;
    int directGain = 0;
    int64_t low = 0;
    int64_t band = 0;
};

// Inline: the engine's lanes run it for a frame that leaves the fast path.
inline int64_t ChannelEq::process(int64_t x) {
    // x, low and band are 32-bit words and every coefficient is Q15 (the tables
    // hold 133..32635 for f and r, -3856..15300 and 2068..8231 for the gains), so
    // no sum below leaves 2^35 and none of the 40-bit saturations can act. The
    // products of the words band and x are one multiply and shift each
    // (fx::wordMulQ15); hp and band + bandNew may leave 32 bits (fx::wmulQ15Fit),
    // and the words are packed by fx::wordFit (usually already within 32 bits).
    const auto band32 = static_cast<int32_t>(band);
    const int64_t lowNew = low + 2 * fx::wordMulQ15(band32, f);
    const int64_t hp = x - (lowNew + 2 * fx::wordMulQ15(band32, r));
    const int64_t bandNew = band + 2 * fx::wmulQ15Fit(hp, f);
    const int64_t out = fx::wmulQ15Fit(band + bandNew, bandGain) +
                        fx::wordMulQ15(static_cast<int32_t>(x), directGain);
    low = fx::wordFit(lowNew);
    band = fx::wordFit(bandNew);
    return fx::wordFit(out);
}

// The six channels' equalisers stepped side by side: ChannelEq::process for all six
// at once, in lanes of doubles (one per channel) that the step takes two at a time
// in vector code. The engine's ChannelEqs take the settings through set, which
// also copies their coefficients into the lanes; it steps the lanes instead of
// calling process, so while it does, the lanes hold the states (low, band).
//
// Formats: the input words, states and outputs are integers (16.16 words) held in
// doubles; the coefficients are held as coefficient / 2^15.
//
// Why the doubles give the bits of process: each product word x coefficient is an
// integer below 2^48 in magnitude times 2^-15, exact in a double, and its floor
// (fx::wordMulQ15) is what adding -0.5 + 2^-16 and then adding and subtracting
// K = 1.5 x 2^52 gives: the fraction has at most 15 bits, so the sum lies strictly
// within half of floor(y) and rounds to it. Every sum is an integer below 2^36, exact.
// The range tests of process (fx::wmulQ15Fit and fx::wordFit: is a value within 32
// bits) are made by adding 1.5 x 2^52 + 2^31, whose mantissa bits 32..50 are then
// all zero exactly when the value is within 32 bits; when one is not, the frame is
// stepped again by ChannelEq::process from the same states.
struct EqLanes {
    static constexpr int kLanes = dlanes::kLanes;
    using Lanes = dlanes::Lanes;

    alignas(16) Lanes f{};
    alignas(16) Lanes r{};
    alignas(16) Lanes bandGain{};
    alignas(16) Lanes directGain{};
    alignas(16) Lanes low{};
    alignas(16) Lanes band{};
    // This frame's input words, and the output words the step leaves.
    alignas(16) std::array<int32_t, kLanes> in{};
    alignas(16) std::array<int32_t, kLanes> out{};

    static constexpr double kRound = dlanes::kRoundBias;               // 1.5 x 2^52
    static constexpr double kFloor = -0.5 + 1.0 / 65536.0;             // -0.5 + 2^-16
    static constexpr double kFit = dlanes::kRoundBias + 2147483648.0;  // 1.5 x 2^52 + 2^31
    static constexpr uint64_t kOutside = 0x0007FFFF00000000u;                  // mantissa bits 32..50

    // ChannelEq::set of equaliser eq, with its coefficients copied into lane `lane`.
    void set(int lane, ChannelEq& eq, int freq, int gain) {
        eq.set(freq, gain);
        setCoefs(lane, eq);
    }

    void step() {
        if (!stepFast()) [[unlikely]] stepExact();
    }

    // The same over the lane pairs whose bit is set in `pairs` (bit p: lanes 2p and
    // 2p + 1); the others are left as they are, which is their step when both of
    // their lanes are settled.
    void stepPairs(unsigned pairs) {
        if (!stepFast<true>(pairs)) [[unlikely]] stepExact();
    }

    // A step of lane `lane` on its present input would leave its states and output
    // as they are (a fixed point of the equaliser on a constant input).
    bool settled(int lane) const {
        const auto i = static_cast<size_t>(lane);
        ChannelEq eq = laneEq(i);
        const int64_t y = eq.process(in[i]);
        return y == out[i] && static_cast<double>(eq.low) == low[i] && static_cast<double>(eq.band) == band[i];
    }

private:
    using V2 = dlanes::V2;
    using U2 = dlanes::U2;

    void setCoefs(int lane, const ChannelEq& eq) {
        const auto i = static_cast<size_t>(lane);
        f[i] = eq.f / 32768.0;
        r[i] = eq.r / 32768.0;
        bandGain[i] = eq.bandGain / 32768.0;
        directGain[i] = eq.directGain / 32768.0;
    }

    // Lane i as an equaliser object (the values are integers).
    ChannelEq laneEq(size_t i) const {
        ChannelEq eq;
        eq.f = static_cast<int>(f[i] * 32768.0);
        eq.r = static_cast<int>(r[i] * 32768.0);
        eq.bandGain = static_cast<int>(bandGain[i] * 32768.0);
        eq.directGain = static_cast<int>(directGain[i] * 32768.0);
        eq.low = static_cast<int64_t>(low[i]);
        eq.band = static_cast<int64_t>(band[i]);
        return eq;
    }

    // The frame with every range test passed; false (and nothing changed) otherwise.
    template <bool kMasked = false>
    bool stepFast(unsigned pairs = 7) {
        EqLanes& l = *std::assume_aligned<16>(this);
        const V2 k = {kRound, kRound};
        const V2 c = {kFloor, kFloor};
        const V2 fit = {kFit, kFit};
        U2 o = {0, 0};
        auto floorOf = [&](V2 y) { return ((y + c) + k) - k; };
        auto test = [&](V2 v) { o |= std::bit_cast<U2>(v + fit); };
        V2 lows[3], bands[3], outs[3];
        for (size_t p = 0; p < 3; ++p) {
            if constexpr (kMasked) {
                if (((pairs >> p) & 1u) == 0) continue;
            }
            const V2 x = {static_cast<double>(l.in[2 * p]), static_cast<double>(l.in[2 * p + 1])};
            const V2 bandOld = dlanes::load(l.band, p), fCoef = dlanes::load(l.f, p);
            const V2 t1 = floorOf(bandOld * fCoef);
            const V2 lowNew = (dlanes::load(l.low, p) + t1) + t1;
            const V2 t2 = floorOf(bandOld * dlanes::load(l.r, p));
            const V2 hp = x - ((lowNew + t2) + t2);
            test(hp);
            const V2 t3 = floorOf(hp * fCoef);
            const V2 bandNew = (bandOld + t3) + t3;
            const V2 sum = bandOld + bandNew;
            test(sum);
            const V2 outNew = floorOf(sum * dlanes::load(l.bandGain, p)) + floorOf(x * dlanes::load(l.directGain, p));
            test(lowNew);
            test(bandNew);
            test(outNew);
            lows[p] = lowNew;
            bands[p] = bandNew;
            outs[p] = outNew;
        }
        if (((o[0] | o[1]) & kOutside) != 0) return false;
        for (size_t p = 0; p < 3; ++p) {
            if constexpr (kMasked) {
                if (((pairs >> p) & 1u) == 0) continue;
            }
            dlanes::store(l.low, p, lows[p]);
            dlanes::store(l.band, p, bands[p]);
            l.out[2 * p] = static_cast<int32_t>(outs[p][0]);
            l.out[2 * p + 1] = static_cast<int32_t>(outs[p][1]);
        }
        return true;
    }

    // The frame by ChannelEq::process, lane by lane (the values are integers).
    [[gnu::noinline]] void stepExact() {
        for (size_t i = 0; i < kLanes; ++i) {
            ChannelEq eq = laneEq(i);
            out[i] = static_cast<int32_t>(eq.process(in[i]));
            low[i] = static_cast<double>(eq.low);
            band[i] = static_cast<double>(eq.band);
        }
    }
};

}  // namespace tavo
