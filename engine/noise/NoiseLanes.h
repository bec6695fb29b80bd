#pragma once
// The six channels' noise filters stepped side by side: every filter state,
// coefficient and routing word of the six channels in arrays of six doubles, one
// lane per channel, so that the frame step is a fixed loop over the lanes that the
// compiler turns into packed vector code. The engine's NoiseChannels are attached to
// their lanes (NoiseChannel::attach); while attached, these lanes hold their filter
// states and the frame step runs here, not in NoiseChannel::process.
//
// Formats: every state, input and output is a Q15 value (an integer held in a
// double). The coefficients are held scaled by 2^-16, so that a product by one is
// the fixed-point product already reduced by 16 bits, but with its fraction still
// there: f = 4F / 2^16, g = 4G / 2^16, gain = 2 x inputGain / 2^16, and k1, k2 =
// -2 x pre1 / 2^16, -2 x pre2 / 2^16 (1 or 0).
// Runs: step once per engine frame; the setters when the channel's type or
// coefficients change; section/setSection where the envelope half rescales or
// clears the states.
//
// Why doubles give the same bits as the integer step: every input, coefficient
// and state is an integer of at most 17 bits, every product is below 2^34 and every
// sum of a step below 2^36 in magnitude (see NoiseChannel::stepSaturating), so in units
// of 2^-16 all of them are exact in a double's 53 bits, and the scaling by 2^-16 is
// exact too. The only rounding is the reduction by 16 bits: round half to even of
// p / 2^16, which is what adding and subtracting K = 1.5 x 2^52 + 32768 does to a
// double below 2^36 under the default rounding mode (the sum lies in 2^52..2^53,
// where the last place is 1; K is even, so ties go to the even integer). This
// needs IEEE double arithmetic without excess precision (as on x86-64 and arm64)
// and no value-changing float optimisation (no fast math), which the engine's
// build keeps; products and sums being exact, contraction would not change them.
//
// Saturation: the frame is stepped without it, and the sum x + K tells whether a
// result fits 16 bits: its mantissa is 2^51 + v + 32768, whose bits 16..50 are all
// zero exactly when -32768 <= v <= 32767. When the
// OR over every result of the frame has none of them set, no saturation would have
// acted, and the frame stands; otherwise it is stepped again from the same states
// with every reduction saturated (a min and a max), the reference form
// (NoiseChannel::stepSaturating). The states are double-buffered, so the old ones
// are still there for that: a frame reads one set and writes the other.

#include "engine/core/DoubleLanes.h"
#include "engine/noise/NoiseFilter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavo {

struct NoiseLanes {
    static constexpr int kLanes = dlanes::kLanes;
    using Lanes = dlanes::Lanes;

    struct Sections {
        alignas(16) Lanes low{};
        alignas(16) Lanes in1{};
        alignas(16) Lanes in2{};
        alignas(16) Lanes high{};
        alignas(16) Lanes band{};
    };
    // Two sets of the two sections' states; `current` (0 or 1) indexes the set that
    // holds them, the other is written by the next frame.
    std::array<std::array<Sections, 2>, 2> sets{};
    int current = 0;

    // Coefficients (scaled as above).
    alignas(16) Lanes f{};
    alignas(16) Lanes g{};
    alignas(16) Lanes gain{};
    alignas(16) Lanes gainSecond{};  // gain x two: section 2's input gain, 0 where it runs on 0
    alignas(16) Lanes k1{};
    alignas(16) Lanes k2{};
    // Routing by filter type, each 0 or 1: which output of a section the type
    // takes (low, band or high, one of the three), and whether section 2 runs on
    // that output of section 1 (two-section types) or on 0, with the output taken
    // from section 2 (two) or from section 1 (one = 1 - two).
    alignas(16) Lanes takeLow{};
    alignas(16) Lanes takeBand{};
    alignas(16) Lanes takeHigh{};
    alignas(16) Lanes two{};
    alignas(16) Lanes one{};

    // This frame's filter inputs (the envelope value times the noise word, Q15) and
    // the filter outputs the step leaves.
    alignas(16) std::array<int32_t, kLanes> in{};
    alignas(16) std::array<int32_t, kLanes> out{};

    static constexpr double kRound = dlanes::kRoundBias + 32768.0;  // 1.5 x 2^52 + 32768
    static constexpr uint64_t kOutside = 0x0007FFFFFFFF0000u;        // mantissa bits 16..50

    void setType(int lane, FilterType type, int32_t pre1, int32_t pre2) {
        const auto i = static_cast<size_t>(lane);
        k1[i] = -2.0 * pre1 / 65536.0;
        k2[i] = -2.0 * pre2 / 65536.0;
        takeLow[i] = (type == FilterType::LP12 || type == FilterType::LP24) ? 1.0 : 0.0;
        takeBand[i] = (type == FilterType::BP6 || type == FilterType::BP12) ? 1.0 : 0.0;
        takeHigh[i] = static_cast<int>(type) >= static_cast<int>(FilterType::HP12) ? 1.0 : 0.0;
        const bool twoSections = type == FilterType::LP24 || type == FilterType::BP12 || type == FilterType::HP24 ||
                                 type == FilterType::HPHC;
        two[i] = twoSections ? 1.0 : 0.0;
        one[i] = twoSections ? 0.0 : 1.0;
        gainSecond[i] = two[i] * gain[i];
    }

    void setCoefs(int lane, int32_t F, int32_t G, int32_t inputGain) {
        const auto i = static_cast<size_t>(lane);
        f[i] = 4.0 * F / 65536.0;
        g[i] = 4.0 * G / 65536.0;
        gain[i] = 2.0 * inputGain / 65536.0;
        gainSecond[i] = two[i] * gain[i];
    }

    // Section `which` (1 or 2) of a lane, as integers.
    FilterSection section(int lane, int which) const {
        const Sections& s = sets[static_cast<size_t>(current)][which == 1 ? 0 : 1];
        const auto i = static_cast<size_t>(lane);
        return {static_cast<int32_t>(s.low[i]), static_cast<int32_t>(s.in1[i]), static_cast<int32_t>(s.in2[i]),
                static_cast<int32_t>(s.high[i]), static_cast<int32_t>(s.band[i])};
    }

    void setSection(int lane, int which, const FilterSection& v) {
        Sections& s = sets[static_cast<size_t>(current)][which == 1 ? 0 : 1];
        const auto i = static_cast<size_t>(lane);
        s.low[i] = v.low;
        s.in1[i] = v.in1;
        s.in2[i] = v.in2;
        s.high[i] = v.high;
        s.band[i] = v.band;
    }

    // One frame of all six filters from `in`, the states read from the current set
    // and written to the other; the outputs are left in `out`.
    void step() {
        const bool fits = current == 0 ? stepFast<false>(sets[0], sets[1]) : stepFast<false>(sets[1], sets[0]);
        if (!fits) [[unlikely]] redoSaturating();
        current ^= 1;
    }

    // The same frame with the inputs formed here: lane i's input is
    // fx::mul(env[i], noise[i]), the envelope value times the noise word, reduced as
    // the other results are (its saturation, which acts only at -32768 x -32768, is
    // left to the saturating pass like theirs). The outputs are left in `term`
    // (scaled as above), and `out` and `in` as they were, unless the frame is stepped
    // again with saturation, which sets them.
    void stepFrom() {
        const bool fits = current == 0 ? stepFast<true>(sets[0], sets[1]) : stepFast<true>(sets[1], sets[0]);
        if (!fits) [[unlikely]] {
            for (size_t i = 0; i < kLanes; ++i) {
                const int64_t p = static_cast<int64_t>(env[i]) * noise[i] * 2;
                const auto odd = (static_cast<uint64_t>(p) >> 16) & 1u;
                const int64_t r = static_cast<int64_t>(static_cast<uint64_t>(p) + 0x7FFFu + odd) >> 16;
                in[i] = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(r, -32768), 32767));
            }
            redoSaturating();
            for (size_t i = 0; i < kLanes; ++i) term[i] = out[i] * scale[i];
        }
        current ^= 1;
    }

    // stepFrom over the lane pairs whose bit is set in `pairs` (bit p: lanes 2p and
    // 2p + 1); the others are left as they are, which is their step when both of
    // their lanes rest (laneAtRest, holdLane).
    void stepFromPairs(unsigned pairs) {
        const bool fits =
            current == 0 ? stepFast<true, true>(sets[0], sets[1], pairs) : stepFast<true, true>(sets[1], sets[0], pairs);
        if (!fits) [[unlikely]] {
            for (size_t i = 0; i < kLanes; ++i) {
                const int64_t p = static_cast<int64_t>(env[i]) * noise[i] * 2;
                const auto odd = (static_cast<uint64_t>(p) >> 16) & 1u;
                const int64_t r = static_cast<int64_t>(static_cast<uint64_t>(p) + 0x7FFFu + odd) >> 16;
                in[i] = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(r, -32768), 32767));
            }
            redoSaturating();
            for (size_t i = 0; i < kLanes; ++i) term[i] = out[i] * scale[i];
        }
        current ^= 1;
    }

    // A lane at rest: a step on an input of 0 (an envelope value of 0) leaves both
    // sections' states and the term as they are (the filter has settled, at 0 or at
    // a point its rounding holds).
    bool laneAtRest(int lane) const {
        const auto i = static_cast<size_t>(lane);
        const std::array<Sections, 2>& from = sets[static_cast<size_t>(current)];
        std::array<Sections, 2> to = from;
        uint64_t o = 0;
        stepSection<true>(from[0], to[0], i, 0.0, gain[i], o);
        const double from1 = takeLow[i] * to[0].low[i] + takeBand[i] * to[0].band[i] + takeHigh[i] * to[0].high[i];
        stepSection<true>(from[1], to[1], i, from1, gainSecond[i], o);
        const double from2 = takeLow[i] * to[1].low[i] + takeBand[i] * to[1].band[i] + takeHigh[i] * to[1].high[i];
        bool same = (one[i] * from1 + two[i] * from2) * scale[i] == term[i];
        for (size_t k = 0; k < 2; ++k) {
            same = same && to[k].low[i] == from[k].low[i] && to[k].in1[i] == from[k].in1[i] &&
                   to[k].in2[i] == from[k].in2[i] && to[k].high[i] == from[k].high[i] && to[k].band[i] == from[k].band[i];
        }
        return same;
    }
    // Makes the lane's states the same in both sets, so that the lane keeps them
    // whether or not a frame steps it.
    void holdLane(int lane) {
        const auto i = static_cast<size_t>(lane);
        const auto& from = sets[static_cast<size_t>(current)];
        auto& to = sets[static_cast<size_t>(current ^ 1)];
        for (size_t k = 0; k < 2; ++k) {
            to[k].low[i] = from[k].low[i];
            to[k].in1[i] = from[k].in1[i];
            to[k].in2[i] = from[k].in2[i];
            to[k].high[i] = from[k].high[i];
            to[k].band[i] = from[k].band[i];
        }
    }

    // The inputs of stepFrom: the Q15 envelope values and noise words of the six channels.
    alignas(16) std::array<int32_t, kLanes> env{};
    alignas(16) std::array<int32_t, kLanes> noise{};
    // What stepFrom leaves instead of `out`: each output times 2^(16 - exponent), the
    // channel's noise term (out x 65536 >> exponent, exact: exponent is 0..16), an
    // integer below 2^31 in magnitude. scale holds 2^(16 - exponent) (setExponent).
    alignas(16) Lanes term{};
    alignas(16) Lanes scale{65536.0, 65536.0, 65536.0, 65536.0, 65536.0, 65536.0};

    void setExponent(int lane, int exponent) {
        scale[static_cast<size_t>(lane)] = static_cast<double>(int32_t{1} << (16 - exponent));
    }

private:
    // The 16-bit reduction of x; `outside` collects the bits that show a result
    // beyond 16 bits (Saturate false), or the result is saturated (Saturate true).
    template <bool Saturate>
    static double reduce(double x, uint64_t& outside) {
        const double u = x + kRound;
        const double r = u - kRound;
        if constexpr (Saturate) return std::min(std::max(r, -32768.0), 32767.0);
        outside |= std::bit_cast<uint64_t>(u);
        return r;
    }

    // One step of a section in lane i: NoiseChannel::stepSaturating with every sum
    // scaled by 2^-16 (the products by 4F, 4G, 2 x input gain and -2 x pre are the
    // products by f, g, gain, k1 and k2). The input gain is xGain: gain, or 0 for the
    // second section of a single-section type, whose input is 0 (x times 0, exact).
    template <bool Saturate>
    void stepSection(const Sections& s, Sections& d, size_t i, double x, double xGain, uint64_t& outside) const {
        const double low = s.low[i], in1 = s.in1[i], in2 = s.in2[i], band = s.band[i];
        const double acc = x * xGain;
        const double lowNew = reduce<Saturate>(low + f[i] * band, outside);
        const double in1New = reduce<Saturate>(acc, outside);
        const double acc2 = acc + k1[i] * in1;
        const double in2New = reduce<Saturate>(acc2, outside);
        const double highNew = reduce<Saturate>(((acc2 + k2[i] * in2) - g[i] * band) - lowNew, outside);
        const double bandNew = reduce<Saturate>(band + f[i] * highNew, outside);
        d.low[i] = lowNew;
        d.in1[i] = in1New;
        d.in2[i] = in2New;
        d.high[i] = highNew;
        d.band[i] = bandNew;
    }

    // The frame from states `from` into `to`. The selections multiply by 0 or 1 and
    // add zeros, so they are exact. Returns whether every result fits 16 bits
    // (always true when saturating).
    template <bool Saturate>
    bool stepFrame(const std::array<Sections, 2>& from, std::array<Sections, 2>& to) {
        // Each lane collects its own bits, so the lanes stay independent.
        alignas(16) std::array<uint64_t, kLanes> outside{};
        for (size_t i = 0; i < kLanes; ++i) {
            uint64_t o = 0;
            stepSection<Saturate>(from[0], to[0], i, static_cast<double>(in[i]), gain[i], o);
            const double from1 = takeLow[i] * to[0].low[i] + takeBand[i] * to[0].band[i] + takeHigh[i] * to[0].high[i];
            stepSection<Saturate>(from[1], to[1], i, from1, gainSecond[i], o);
            const double from2 = takeLow[i] * to[1].low[i] + takeBand[i] * to[1].band[i] + takeHigh[i] * to[1].high[i];
            out[i] = static_cast<int32_t>(one[i] * from1 + two[i] * from2);
            outside[i] = o;
        }
        uint64_t any = 0;
        for (size_t i = 0; i < kLanes; ++i) any |= outside[i];
        return (any & kOutside) == 0;
    }

    // Two lanes as one vector (DoubleLanes.h).
    using V2 = dlanes::V2;
    using U2 = dlanes::U2;

    // stepFrame<false>, two lanes at a time with the same operations on each lane:
    // an explicit loop over the three lane pairs keeps the values of one pair in
    // registers. The outside bits of every result go into one vector, as they are made.
    template <bool kFormInput, bool kMasked = false>
    bool stepFast(const std::array<Sections, 2>& from, std::array<Sections, 2>& to, unsigned pairs = 7) {
        NoiseLanes& l = *std::assume_aligned<16>(this);
        const V2 k = {kRound, kRound};
        U2 o = {0, 0};
        auto reduce = [&](V2 x) {
            const V2 u = x + k;
            o |= std::bit_cast<U2>(u);
            return u - k;
        };
        auto section = [&](const Sections& s, Sections& d, size_t p, V2 x, V2 xGain) {
            const V2 low = dlanes::load(s.low, p), in1 = dlanes::load(s.in1, p);
            const V2 in2 = dlanes::load(s.in2, p), band = dlanes::load(s.band, p);
            const V2 fCoef = dlanes::load(l.f, p);
            const V2 acc = x * xGain;
            const V2 lowNew = reduce(low + fCoef * band);
            const V2 in1New = reduce(acc);
            const V2 acc2 = acc + dlanes::load(l.k1, p) * in1;
            const V2 in2New = reduce(acc2);
            const V2 highNew = reduce(((acc2 + dlanes::load(l.k2, p) * in2) - dlanes::load(l.g, p) * band) - lowNew);
            const V2 bandNew = reduce(band + fCoef * highNew);
            dlanes::store(d.low, p, lowNew);
            dlanes::store(d.in1, p, in1New);
            dlanes::store(d.in2, p, in2New);
            dlanes::store(d.high, p, highNew);
            dlanes::store(d.band, p, bandNew);
            return std::array<V2, 3>{lowNew, bandNew, highNew};
        };
#pragma GCC unroll 3
        for (size_t p = 0; p < kLanes / 2; ++p) {
            if constexpr (kMasked) {
                if (((pairs >> p) & 1u) == 0) continue;
            }
            V2 x;
            if constexpr (kFormInput) {
                // env x noise x 2 / 2^16: an integer below 2^31 in magnitude times a power
                // of two, exact; its reduction is the 16-bit one of fx::mul.
                const V2 e = {static_cast<double>(l.env[2 * p]), static_cast<double>(l.env[2 * p + 1])};
                const V2 n = {static_cast<double>(l.noise[2 * p]), static_cast<double>(l.noise[2 * p + 1])};
                x = reduce(e * n * (1.0 / 32768.0));
            } else {
                x = V2{static_cast<double>(l.in[2 * p]), static_cast<double>(l.in[2 * p + 1])};
            }
            const V2 toLow = dlanes::load(l.takeLow, p), toBand = dlanes::load(l.takeBand, p);
            const V2 toHigh = dlanes::load(l.takeHigh, p);
            const auto r1 = section(from[0], to[0], p, x, dlanes::load(l.gain, p));
            const V2 from1 = toLow * r1[0] + toBand * r1[1] + toHigh * r1[2];
            const auto r2 = section(from[1], to[1], p, from1, dlanes::load(l.gainSecond, p));
            const V2 from2 = toLow * r2[0] + toBand * r2[1] + toHigh * r2[2];
            const V2 v = dlanes::load(l.one, p) * from1 + dlanes::load(l.two, p) * from2;
            if constexpr (kFormInput) {
                dlanes::store(l.term, p, v * dlanes::load(l.scale, p));
            } else {
                l.out[2 * p] = static_cast<int32_t>(v[0]);
                l.out[2 * p + 1] = static_cast<int32_t>(v[1]);
            }
        }
        return ((o[0] | o[1]) & kOutside) == 0;
    }

    [[gnu::noinline]] void redoSaturating() {
        if (current == 0) stepFrame<true>(sets[0], sets[1]);
        else stepFrame<true>(sets[1], sets[0]);
    }
};

}  // namespace tavo
