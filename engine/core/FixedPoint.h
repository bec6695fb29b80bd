#pragma once
// Fixed-point arithmetic shared by every engine component.
//
// Formats:
//   Q15   - signed 16-bit v standing for v / 32768 (32767 is full scale).
//   Q31   - signed value in a 64-bit integer standing for v / 2^31.
//   40-bit accumulators - held in int64_t, saturated to -2^39 .. 2^39-1 after each addition.
//   16.16 - 32-bit word: upper 16 bits a saturated Q15 sample, lower 16 bits the fraction.
//
// Right shifts of signed values are arithmetic (C++20). Nothing here shifts a
// negative value left; wrapping arithmetic goes through unsigned types.

#include <cstdint>

namespace tavo::fx {

inline constexpr int64_t kSat40Min = -(int64_t{1} << 39);
inline constexpr int64_t kSat40Max = (int64_t{1} << 39) - 1;

// One unsigned compare tells whether v is within -32768..32767 (the usual case).
constexpr int32_t sat16(int64_t v) {
    if (static_cast<uint64_t>(v) + 32768u <= 65535u) [[likely]] return static_cast<int32_t>(v);
    return v < 0 ? -32768 : 32767;
}

// v fits 40 bits exactly when bits 39..63 all equal its sign, that is when v >> 39
// is 0 or -1: one shift and one well-predicted test in the usual case.
constexpr int64_t sat40(int64_t v) {
    if (static_cast<uint64_t>((v >> 39) + 1) <= 1u) [[likely]] return v;
    return v < 0 ? kSat40Min : kSat40Max;
}

// Reduce by 16 bits with round half to even (no saturation); |p| below 2^62. Branch-free: adding
// 0x7FFF plus the lowest kept bit carries into the kept bits exactly when the
// dropped half is above 0x8000, or equal to it with an odd kept part.
constexpr int64_t reduce16(int64_t p) {
    const uint64_t odd = (static_cast<uint64_t>(p) >> 16) & 1u;
    return static_cast<int64_t>(static_cast<uint64_t>(p) + 0x7FFFu + odd) >> 16;
}

// The low 16 bits of v read as a signed value: v wrapped to -32768..32767, as a
// 16-bit register would hold it.
constexpr int32_t wrap16(int64_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu));
}

// round16: reduce by the rounding rule, then saturate to 16 bits.
constexpr int32_t round16(int64_t v) { return sat16(reduce16(v)); }

// round15: p reduced by 15 bits with round half to even on the dropped bits, then
// saturated to 16 bits.
constexpr int32_t round15(int64_t p) {
    const int64_t dropped = p & 0x7FFF;
    int64_t q = p >> 15;
    if (dropped > 0x4000 || (dropped == 0x4000 && (q & 1) != 0)) q += 1;
    return sat16(q);
}

// Q15 multiply: a * b * 2, rounded half to even on the 16-bit reduction, saturated.
constexpr int32_t mul(int32_t a, int32_t b) {
    return round16(static_cast<int64_t>(a) * b * 2);
}

// Upper 16 bits of a 32-bit word, signed; lower 16 bits, unsigned.
constexpr int32_t hi(int32_t x) { return x >> 16; }
constexpr int32_t lo(int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) & 0xFFFFu); }

// Product of a 16.16 word or 40-bit value x and a Q15 factor g, saturated to 40 bits.
constexpr int64_t wmul(int64_t x, int32_t g) {
    const int64_t fracPart = ((x & 0xFFFF) * g) >> 15;
    const int64_t h = sat16(x >> 16);
    return sat40(fracPart + h * g * 2);
}

// wmul for a Q15 factor, |g| <= 32768: the sum stays below 2^31 + 2^16 in magnitude
// whatever x is, so the 40-bit saturation cannot act and is left out. Same result.
constexpr int64_t wmulQ15(int64_t x, int32_t g) {
    const int64_t fracPart = ((x & 0xFFFF) * g) >> 15;
    return fracPart + static_cast<int64_t>(sat16(x >> 16)) * g * 2;
}

// wmulQ15 of a 16.16 word (x sign-extended from 32 bits): sat16(x >> 16) cannot act,
// and with x = hi * 2^16 + lo, floor(lo g / 2^15) + hi g 2 is floor(x g / 2^15), so
// the product is one multiply and one shift. Same result as wmulQ15(x, g).
constexpr int64_t wordMulQ15(int32_t x, int32_t g) { return (static_cast<int64_t>(x) * g) >> 15; }

// wmulQ15 for any x: within 32 bits (the usual case, tested by the same single
// well-predicted branch that sat16 would take) as wordMulQ15, otherwise wmulQ15.
constexpr int64_t wmulQ15Fit(int64_t x, int32_t g) {
    if (static_cast<int64_t>(static_cast<int32_t>(x)) == x) [[likely]]
        return wordMulQ15(static_cast<int32_t>(x), g);
    return wmulQ15(x, g);
}

// The 16.16 word of a 40-bit value: saturated upper half, raw lower half.
constexpr int32_t word(int64_t v) {
    const uint32_t upper = static_cast<uint32_t>(sat16(v >> 16)) << 16;
    const uint32_t lower = static_cast<uint32_t>(v) & 0xFFFFu;
    return static_cast<int32_t>(upper | lower);
}

// word for any v: sat16(v >> 16) acts exactly when v leaves 32 bits, so the usual v
// within 32 bits is its own word (one well-predicted test). Same result as word(v).
constexpr int32_t wordFit(int64_t v) {
    if (static_cast<int64_t>(static_cast<int32_t>(v)) == v) [[likely]] return static_cast<int32_t>(v);
    return word(v);
}

// v x 2^k saturated to 40 bits (v already within 40 bits, k >= 0), without
// shifting a negative value.
constexpr int64_t shlSat40(int64_t v, int k) {
    if (v == 0 || k == 0) return v;
    if (k >= 39) return v > 0 ? kSat40Max : kSat40Min;
    if (v > (kSat40Max >> k)) return kSat40Max;
    if (v < (kSat40Min >> k)) return kSat40Min;
    return v * (int64_t{1} << k);
}

// 40-bit saturating addition.
constexpr int64_t add40(int64_t a, int64_t b) { return sat40(a + b); }

// Wrapping 32-bit arithmetic for phase accumulators and similar counters.
constexpr int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Left shift that is defined for negative values too (wraps like the hardware).
constexpr int32_t wrapShl(int32_t a, int s) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) << s);
}
constexpr int64_t shl64(int64_t a, int s) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) << s);
}

}  // namespace tavo::fx
