#include "engine/tone/ToneMath.h"

#include <algorithm>
#include <bit>

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"
#include "engine/tone/ToneTables.h"

namespace tavo::tm {

using fx::round16;
using fx::sat16;
using fx::sat40;
using fx::wrap16;

namespace {

constexpr int kPamt[6] = {0, 6759, 16384, 32767, 0, 0};

// True when v lies in the signed 16-bit range.
constexpr bool fits16(int64_t v) { return v >= -32768 && v <= 32767; }

}  // namespace

int nsb(int x) {
    // Bits 14..0 with bit 15 cleared out of them (inverted when it is set): the
    // count is the number of leading zeros among those 15 bits.
    const uint32_t v = static_cast<uint32_t>(x) & 0xFFFFu;
    const uint32_t y = (v ^ (0u - (v >> 15))) & 0x7FFFu;
    return 15 - static_cast<int>(std::bit_width(y));
}

int merge(int target, int current, uint16_t& phase, int cap, bool full) {
    return full ? mergeWith<true>(target, current, phase, cap) : mergeWith<false>(target, current, phase, cap);
}

void strike(int v, int amount, int64_t base, Env32& env1, Env32& env2, int& shift, uint16_t& phase, int cap) {
    // The upper halves are 16-bit values, so the sum is below 2^33 in magnitude and
    // neither 40-bit saturation of it can act.
    int64_t A = int64_t{fx::hi(env1)} * (int64_t{1} << 17) + int64_t{fx::hi(env2)} * 65536;
    A = shiftByExponent(A, shift);

    const int64_t half = v >> 1;
    const int sq = round16(sat40(4 * half * half));
    const int64_t S = sat40(int64_t{4} * sq * amount);
    const int64_t T = sat40(base + S);

    const int t = round16(T >> 2);
    const int w = round16(S >> 2);
    const int a = round16(A >> 2);

    const int R = mergeWith<false>(t, a, phase, cap);

    const int b = (t == 0 || t == 1) ? 1 : t;
    // ratioQ15(w, b) in 32-bit unsigned arithmetic: w and b are round16 results, so
    // |w| x 32768 <= 2^30 and 1 <= |b| <= 32768. Same quotient.
    const uint32_t wa = static_cast<uint32_t>(w < 0 ? -w : w);
    const uint32_t ba = static_cast<uint32_t>(b < 0 ? -b : b);
    const int32_t fa = static_cast<int32_t>((wa << 15) / ba);
    const int32_t f = ((w < 0) != (b < 0)) ? -fa : fa;
    const int64_t F = fits16(f) ? 2 * f : 65534;

    // R is a 16-bit value and F lies in -65536..65534, so |2 R F| <= 2^32 and
    // |4 (65536 - F) R| <= 2^34: none of the 40-bit saturations can act.
    env1 = withHi(env1, round16(2 * R * F));
    env2 = withHi(env2, round16(4 * ((65536 - F) * R)));
    shift = 0;
}

int punchAmount(int punch) { return (punch >= 0 && punch < 6) ? kPamt[punch] : kPamt[0]; }

DecLoWeights decLoWeights(int decLo, int v) {
    if (decLo == 0) return {32767, 0};
    const int t = std::max<int>(wrap16(static_cast<int64_t>(v) - 8192), 0);
    const int x = static_cast<int>(std::min<int64_t>(fx::reduce16(int64_t{t} * 87380), 32767));
    const int h = static_cast<int>(fx::reduce16(int64_t{2} * x * x));
    return {h, 32767 - h};
}

int32_t loTime(int loIndex) {
    return loIndex < 0 ? 0 : Tables::get()->W[Tables::kDecayScaled + loIndex];
}

int32_t loRate(int loIndex) {
    return loIndex < 0 ? 0x7FFFFFFF : Tables::get()->W[Tables::kDecayRate + loIndex];
}

namespace {

// pfmul with the normalisation counts P = nsb(pm) and Q = nsb(g) already known.
int pfmulNormalised(int g, int pm, int P, int Q) {
    int64_t x = int64_t{g} * 2 * pm;
    // nsb is never negative, so only the left shifts can apply.
    if (P > 0) x = sat40(fx::shl64(x, P));
    if (Q > 0) x = sat40(fx::shl64(x, Q));
    return round16(x);
}

}  // namespace

int pfmul(int g, int pm) { return pfmulNormalised(g, pm, nsb(pm), nsb(g)); }

void RunningProduct::step(int pe, int pm) {
    const int P = nsb(pm);
    const int Q = nsb(g);
    g = pfmulNormalised(g, pm, P, Q);
    e = wrap16(static_cast<int64_t>(e) + pe + P + Q);
}

int pfscale(int a, int g, int e) {
    return round16(shiftByExponent(int64_t{2} * a * g, e));
}

int32_t decayFactor(int u) {
    const int32_t* W = Tables::get()->W;
    const int i = u >> 5;
    const int32_t lower = W[Tables::kReciprocal + i];
    const int32_t diff = wrap16(int64_t{W[Tables::kReciprocal + 1 + i]} - lower);
    return fx::wrapAdd(lower, (((u & 31) * 2048) * diff) >> 16);
}

Env32 upperDouble(Env32 x) {
    const uint32_t h = static_cast<uint32_t>(x) >> 16;
    return static_cast<Env32>(((h << 17) & 0xFFFF0000u) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

int32_t wholeDouble(int32_t x) {
    const uint32_t upper = static_cast<uint32_t>(sat16(x >> 15)) << 16;
    const uint32_t lower = (static_cast<uint32_t>(x) << 1) & 0xFFFFu;
    return static_cast<int32_t>(upper | lower);
}

int32_t smallDouble(int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) << 17) >> 16; }

int64_t shiftByExponent(int64_t v, int shift) {
    if (shift >= 0) return v >> std::min(shift, 16);
    return sat40(fx::shl64(v, std::min(-shift, 16)));
}

int64_t reduceBits(int64_t p, int n) {
    const int64_t mask = (int64_t{1} << n) - 1;
    const int64_t half = int64_t{1} << (n - 1);
    const int64_t low = p & mask;
    int64_t r = p >> n;
    if (low > half || (low == half && (r & 1) != 0)) r += 1;
    return r;
}

int strikeCap(int level, int amount) {
    return sat16(reduceBits(sat40((int64_t{level} + 2 * int64_t{amount}) * 65534), 18));
}

}  // namespace tavo::tm
