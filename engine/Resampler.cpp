#include "engine/Resampler.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>

namespace tavo {
namespace {

constexpr long long kEngineClock = 78'000'000;  // engine rate x 2048
constexpr int kRateMultiplier = 2048;
constexpr long long kMaxHostRate = 10'000'000;
constexpr int kMaxHalfLength = 256;
constexpr double kEngineRate = 38085.9375;
constexpr double kBeta = 10.06126;

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

long long ceilDiv(long long a, long long b) { return -floorDiv(-a, b); }

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; 2 * k < 200; ++k) {
        const double q = x / (2.0 * k);
        term = term * (q * q);
        sum += term;
        if (term < 1e-17 * sum) break;
    }
    return sum;
}

long long roundHostRate(double hostRate) {
    if (!std::isfinite(hostRate) || hostRate < 1.5) return 1;
    if (hostRate >= static_cast<double>(kMaxHostRate)) return kMaxHostRate;
    const long long rate = std::llround(hostRate);
    return rate < 2 ? 1 : rate;
}

}  // namespace

void Resampler::setup(double hostRate, int channels) {
    const long long rate = roundHostRate(hostRate);
    hostRate_ = static_cast<int>(rate);
    const uint64_t g = std::gcd(static_cast<uint64_t>(rate) * kRateMultiplier,
                                static_cast<uint64_t>(kEngineClock));
    up_ = static_cast<long long>(static_cast<uint64_t>(rate) * kRateMultiplier / g);
    down_ = static_cast<long long>(static_cast<uint64_t>(kEngineClock) / g);
    channels_ = channels < 1 ? 1 : (channels > kMaxChannels ? kMaxChannels : channels);

    long long m = 32;
    if (up_ < down_) m = ceilDiv(32 * down_, up_);
    if (m > kMaxHalfLength) m = kMaxHalfLength;
    halfLength_ = static_cast<int>(m);
    taps_ = 2 * halfLength_;
    latency = static_cast<int>(ceilDiv(up_ * m, down_));

    double cutoff = 0.4986871794871795;  // 50 Hz below the engine's Nyquist frequency
    if (up_ < down_)
        cutoff = (static_cast<double>(rate) - 3985.9375 * static_cast<double>(up_) / static_cast<double>(down_)) *
                 0.5 / kEngineRate;
    buildTable(cutoff, halfLength_);

    const long long minRing = taps_ + 2 * (down_ / up_) + kPushAhead;
    long long ring = 1;
    while (ring < minRing) ring *= 2;
    ringLength_ = static_cast<int>(ring);
    groups_ = (channels_ + kLanes - 1) / kLanes;
    wholeGroups_ = channels_ / kLanes;
    rings_.assign(static_cast<size_t>(groups_) * 2 * static_cast<size_t>(ringLength_), Lanes{});
    pushed_ = 0;
    pulled_ = 0;
    for (long long& f : lastSounding_) f = std::numeric_limits<long long>::min();

    // Position of device sample 0, and the step from one device sample to the next.
    const long long d = -static_cast<long long>(latency) * down_;
    nextFrame_ = floorDiv(d, up_);
    const long long scaled = (d - nextFrame_ * up_) * kPhases;
    nextPhase_ = static_cast<int>(scaled / up_);
    nextFraction_ = scaled % up_;
    nextFrac_ = static_cast<float>(static_cast<double>(nextFraction_) / static_cast<double>(up_));
    const long long step = down_ * kPhases;
    stepFrames_ = step / up_ / kPhases;
    stepPhase_ = static_cast<int>(step / up_ % kPhases);
    stepFraction_ = step % up_;
    useMask(0);
}

void Resampler::buildTable(double cutoff, int m) {
    const int taps = 2 * m;
    const double i0b = besselI0(kBeta);
    const double h = 2.0 * cutoff;
    const double pi = std::numbers::pi;
    std::vector<double> values(static_cast<size_t>(kPhases + 1) * static_cast<size_t>(taps));
    // The window at b = q / 1024 for |q| = 0 .. 1024 m, each worked out once: b and
    // -b give the same r x r, so the same window (-1 marks one not yet known; the
    // window is at least 1).
    std::vector<double> windows(static_cast<size_t>(kPhases) * static_cast<size_t>(m) + 1, -1.0);
    for (int i = 0; i <= kPhases; ++i) {
        for (int j = 0; j < taps; ++j) {
            const double b = static_cast<double>(i) / 1024.0 + static_cast<double>(m - 1) - static_cast<double>(j);
            double value = 0.0;
            if (std::fabs(b) < static_cast<double>(m)) {
                const double hb = h * b;
                const double s = hb == 0.0 ? 1.0 : std::sin(pi * h * b) / (pi * h * b);
                const long long q = i + static_cast<long long>(kPhases) * (m - 1 - j);
                double& w = windows[static_cast<size_t>(q < 0 ? -q : q)];
                if (w < 0.0) {
                    const double r = b / static_cast<double>(m);
                    w = besselI0(kBeta * std::sqrt(1.0 - r * r));
                }
                value = s * h * w / i0b;
            }
            values[static_cast<size_t>(i) * taps + j] = value;
        }
    }
    double sum = 0.0;
    for (size_t v = 0; v < static_cast<size_t>(kPhases) * taps; ++v) sum += values[v];
    const double scale = 1024.0 / sum;

    coefficients_.assign(values.size(), 0.0f);
    steps_.assign(static_cast<size_t>(kPhases) * taps, 0.0f);
    for (size_t v = 0; v < values.size(); ++v) coefficients_[v] = static_cast<float>(values[v] * scale);
    for (size_t v = 0; v < steps_.size(); ++v)
        steps_[v] = static_cast<float>((values[v + taps] - values[v]) * scale);
}

long long Resampler::framesNeededForAny(long long n) const {
    return floorDiv((n - latency) * down_, up_) + 1 + halfLength_;
}

long long Resampler::frameForHostSample(long long n) const { return ceilDiv(n * down_, up_); }

namespace {

// Whether any bit of the four lanes is set (-0.0 counts as sounding).
inline bool sounding(const Resampler::Lanes& v) {
    uint64_t b[2];
    std::memcpy(b, &v, sizeof b);
    return (b[0] | b[1]) != 0;
}

}  // namespace

void Resampler::push(const float* frame) {
    const size_t ring = static_cast<size_t>(ringLength_);
    const size_t pos = static_cast<size_t>(pushed_) & (ring - 1);
    Lanes* first = rings_.data() + pos * static_cast<size_t>(groups_);
    Lanes* mirror = first + ring * static_cast<size_t>(groups_);
    // Whole groups of four as they are; the lanes past the last channel stay 0.
    const int whole = wholeGroups_;
    for (int g = 0; g < whole; ++g) {
        Lanes v;
        std::memcpy(&v, frame + g * kLanes, sizeof v);
        first[g] = v;
        mirror[g] = v;
        if (sounding(v)) lastSounding_[g] = pushed_;
    }
    const float* rest = frame + whole * kLanes;
    Lanes v;
    switch (channels_ - whole * kLanes) {
        case 0: ++pushed_; return;
        case 1: v = Lanes{rest[0], 0.0f, 0.0f, 0.0f}; break;
        case 2: v = Lanes{rest[0], rest[1], 0.0f, 0.0f}; break;
        default: v = Lanes{rest[0], rest[1], rest[2], 0.0f}; break;
    }
    first[whole] = v;
    mirror[whole] = v;
    if (sounding(v)) lastSounding_[whole] = pushed_;
    ++pushed_;
}

void Resampler::advance() {
    nextFraction_ += stepFraction_;
    nextPhase_ += stepPhase_;
    if (nextFraction_ >= up_) {
        nextFraction_ -= up_;
        ++nextPhase_;
    }
    nextFrame_ += stepFrames_;
    if (nextPhase_ >= kPhases) {  // at most 1023 + 1023 + 1
        nextPhase_ -= kPhases;
        ++nextFrame_;
    }
    nextFrac_ = static_cast<float>(static_cast<double>(nextFraction_) / static_cast<double>(up_));
}

namespace {

using Lanes = Resampler::Lanes;

Lanes broadcast(float s) { return Lanes{s, s, s, s}; }

// Lane L of v in all four lanes. The shuffle is done on the bits (an integer vector),
// which x86 can do from one register into another without a copy; the value is not
// touched.
typedef int32_t Bits __attribute__((vector_size(16)));
template <int L>
Lanes lane(const Lanes v) {
#if defined(__clang__) || __GNUC__ >= 12
    const Bits b = std::bit_cast<Bits>(v);
    return std::bit_cast<Lanes>(Bits{__builtin_shufflevector(b, b, L, L, L, L)});
#else
    return broadcast(v[L]);  // compilers without __builtin_shufflevector
#endif
}

// Where the active groups of a frame lie: all groups of the frame, so that their
// offsets and the frame size are constants, ...
template <int N>
struct AllGroups {
    static constexpr size_t stride = N;
    static const Lanes& at(const Lanes* row, int i) { return row[i]; }
};

// ... or some of them, at offsets known only at run time.
struct SomeGroups {
    size_t stride;
    size_t group[Resampler::kMaxChannels / Resampler::kLanes];
    const Lanes& at(const Lanes* row, int i) const { return row[group[i]]; }
};

// One tap for the N active groups: acc[i] += w x frame, lane by lane; row moves on
// to the next frame.
template <int N, class Layout>
inline void tap(const Layout& layout, Lanes* acc, const Lanes w, const Lanes*& row) {
    for (int i = 0; i < N; ++i) acc[i] = acc[i] + w * layout.at(row, i);
    row += layout.stride;
}

// Sums the taps of one device sample for N active groups into acc (one Lanes per
// group, lane l of group g being channel 4 g + l): over j in increasing order,
// weight j times frame start + j, where weight j is step[j] x frac + coef[j] (a
// single-precision multiply and add; four weights at a time, lane by lane the same
// operations). row points at frame start in the ring.
template <int N, class Layout>
void sumTaps(const Layout& layout, const float* coef, const float* step, float frac, int taps, const Lanes* row,
             Lanes* acc) {
    Lanes a[N] = {};
    const Lanes f = broadcast(frac);
    auto fourTaps = [&](int j) {
        Lanes st, co;
        std::memcpy(&st, step + j, sizeof st);
        std::memcpy(&co, coef + j, sizeof co);
        const Lanes slope = st * f;
        const Lanes w = slope + co;
        tap<N>(layout, a, lane<0>(w), row);
        tap<N>(layout, a, lane<1>(w), row);
        tap<N>(layout, a, lane<2>(w), row);
        tap<N>(layout, a, lane<3>(w), row);
    };
    int j = 0;
    for (; j + 2 * Resampler::kLanes <= taps; j += 2 * Resampler::kLanes) {
        fourTaps(j);
        fourTaps(j + Resampler::kLanes);
    }
    if (j + Resampler::kLanes <= taps) {
        fourTaps(j);
        j += Resampler::kLanes;
    }
    for (; j < taps; ++j) {
        const float slope = step[j] * frac;
        tap<N>(layout, a, broadcast(slope + coef[j]), row);
    }
    for (int i = 0; i < N; ++i) acc[i] = a[i];
}

template <int N>
void sumActive(const float* coef, const float* step, float frac, int taps, const Lanes* row, int groups,
               const int* active, Lanes* acc) {
    if (groups == N) {
        sumTaps<N>(AllGroups<N>{}, coef, step, frac, taps, row, acc);
        return;
    }
    SomeGroups layout;
    layout.stride = static_cast<size_t>(groups);
    for (int i = 0; i < N; ++i) layout.group[i] = static_cast<size_t>(active[i]);
    sumTaps<N>(layout, coef, step, frac, taps, row, acc);
}

}  // namespace

void Resampler::useMask(unsigned mask) {
    mask_ = mask;
    count_ = 0;
    for (int g = 0; g < groups_; ++g)
        if ((mask >> (g * kLanes)) & 0xFu) active_[count_++] = g;
    const unsigned all = (2u << (channels_ - 1)) - 1u;
    allChannels_ = (mask & all) == all;
}

void Resampler::pull(float* out, unsigned mask) {
    const long long k = nextFrame_;
    const int phase = nextPhase_;
    const float frac = nextFrac_;
    ++pulled_;
    advance();

    // Groups silent under the whole window are left out. The window must hold
    // exactly its frames: all pushed, none yet overwritten by a later lap of the ring.
    const long long first = k + 1 - halfLength_;
    if (first + taps_ <= pushed_ && first >= pushed_ - ringLength_) {
        for (int g = 0; g < groups_; ++g)
            if (lastSounding_[g] < first) mask &= ~(0xFu << (g * kLanes));
    }
    if (mask != mask_) useMask(mask);
    const int count = count_;
    if (count == 0) {
        for (int c = 0; c < channels_; ++c) out[c] = 0.0f;
        return;
    }

    const size_t ring = static_cast<size_t>(ringLength_);
    const size_t start = static_cast<size_t>(k + 1 - halfLength_) & (ring - 1);
    const Lanes* window = rings_.data() + start * static_cast<size_t>(groups_);
    const float* coef = coefficientRow(phase);
    const float* step = stepRow(phase);
    Lanes acc[kMaxChannels / kLanes];
    switch (count) {
        case 1: sumActive<1>(coef, step, frac, taps_, window, groups_, active_, acc); break;
        case 2: sumActive<2>(coef, step, frac, taps_, window, groups_, active_, acc); break;
        case 3: sumActive<3>(coef, step, frac, taps_, window, groups_, active_, acc); break;
        default: sumActive<4>(coef, step, frac, taps_, window, groups_, active_, acc); break;
    }

    if (allChannels_) {  // every group active: acc holds channel c at float c
        std::memcpy(out, acc, static_cast<size_t>(channels_) * sizeof(float));
        return;
    }
    float sums[kMaxChannels] = {};
    for (int a = 0; a < count; ++a) std::memcpy(sums + active_[a] * kLanes, &acc[a], sizeof acc[a]);
    for (int c = 0; c < channels_; ++c) out[c] = ((mask >> c) & 1u) ? sums[c] : 0.0f;
}

}  // namespace tavo
