#include "engine/device/Resampler.h"

#include "engine/core/EngineConstants.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>

namespace tavo {
namespace {

constexpr int kRateMultiplier = kEngineClockDivider;
constexpr long long kMaxHostRate = 10'000'000;
constexpr int kMaxHalfLength = 256;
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
}

void Resampler::pushZeros(int count) {
    if (count <= 0) return;
    const size_t ring = static_cast<size_t>(ringLength_);
    const size_t groups = static_cast<size_t>(groups_);
    for (int g = 0; g < groups_; ++g) {
        // The ring holds frames pushed - R .. pushed - 1 (or setup's zeros).
        if (lastSounding_[g] < pushed_ - ringLength_) continue;
        for (int k = 0; k < count; ++k) {
            const size_t pos = static_cast<size_t>(pushed_ + k) & (ring - 1);
            rings_[pos * groups + static_cast<size_t>(g)] = Lanes{};
            rings_[(pos + ring) * groups + static_cast<size_t>(g)] = Lanes{};
        }
    }
    pushed_ += count;
}

int Resampler::skipZerosFrom(int count, unsigned mask) {
    // The last sounding frame of the groups the mask reads.
    long long lastSounding = std::numeric_limits<long long>::min();
    for (int g = 0; g < groups_; ++g)
        if ((mask >> (g * kLanes)) & 0xFu) lastSounding = std::max(lastSounding, lastSounding_[g]);
    int skipped = 0;
    while (skipped < count) {
        // The conditions under which a pull leaves every group out (pullSome).
        const long long first = nextFrame_ + 1 - halfLength_;
        if (first + taps_ > pushed_ || first < pushed_ - ringLength_ || lastSounding >= first) break;
        ++pulled_;
        advance();
        ++skipped;
    }
    return skipped;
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

// Sums the taps of K device samples for N active groups into acc[q] (one Lanes per
// group, lane l of group g being channel 4 g + l): for each sample q, over j in
// increasing order, weight j times frame start_q + j, where weight j is
// step_q[j] x frac_q + coef_q[j] (a single-precision multiply and add; four weights
// at a time, lane by lane the same operations). rows[q] points at frame start_q in
// the ring. The samples' sums are independent chains of additions, interleaved so
// that the processor overlaps them; each is the chain a single sample makes.
template <int K, int N, class Layout>
void sumTaps(const Layout& layout, const float* const* coef, const float* const* step, const float* frac, int taps,
             const Lanes* const* rows, Lanes (*acc)[Resampler::kMaxChannels / Resampler::kLanes]) {
    Lanes a[K][N] = {};
    Lanes f[K];
    const Lanes* row[K];
    for (int q = 0; q < K; ++q) {
        f[q] = broadcast(frac[q]);
        row[q] = rows[q];
    }
    // Inlined, so that the accumulators stay in registers across the calls.
    auto fourTaps = [&](int j) __attribute__((always_inline)) {
        Lanes w[K];
        for (int q = 0; q < K; ++q) {
            Lanes st, co;
            std::memcpy(&st, step[q] + j, sizeof st);
            std::memcpy(&co, coef[q] + j, sizeof co);
            const Lanes slope = st * f[q];
            w[q] = slope + co;
        }
        for (int q = 0; q < K; ++q) tap<N>(layout, a[q], lane<0>(w[q]), row[q]);
        for (int q = 0; q < K; ++q) tap<N>(layout, a[q], lane<1>(w[q]), row[q]);
        for (int q = 0; q < K; ++q) tap<N>(layout, a[q], lane<2>(w[q]), row[q]);
        for (int q = 0; q < K; ++q) tap<N>(layout, a[q], lane<3>(w[q]), row[q]);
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
        for (int q = 0; q < K; ++q) {
            const float slope = step[q][j] * frac[q];
            tap<N>(layout, a[q], broadcast(slope + coef[q][j]), row[q]);
        }
    }
    for (int q = 0; q < K; ++q)
        for (int i = 0; i < N; ++i) acc[q][i] = a[q][i];
}

template <int K, int N>
void sumActive(const float* const* coef, const float* const* step, const float* frac, int taps,
               const Lanes* const* rows, int groups, const int* active,
               Lanes (*acc)[Resampler::kMaxChannels / Resampler::kLanes]) {
    if (groups == N) {
        sumTaps<K, N>(AllGroups<N>{}, coef, step, frac, taps, rows, acc);
        return;
    }
    SomeGroups layout;
    layout.stride = static_cast<size_t>(groups);
    for (int i = 0; i < N; ++i) layout.group[i] = static_cast<size_t>(active[i]);
    sumTaps<K, N>(layout, coef, step, frac, taps, rows, acc);
}

// K samples side by side for one or two active groups (the usual case: the main
// bus alone, or it and one separate output); with three or four groups a single
// sample's chains already overlap, so the samples are summed one at a time.
template <int N>
void sumSamples(int count, const float* const* coef, const float* const* step, const float* frac, int taps,
                const Lanes* const* rows, int groups, const int* active,
                Lanes (*acc)[Resampler::kMaxChannels / Resampler::kLanes]) {
    if constexpr (N <= 2) {
        switch (count) {
            case 1: sumActive<1, N>(coef, step, frac, taps, rows, groups, active, acc); return;
            case 2: sumActive<2, N>(coef, step, frac, taps, rows, groups, active, acc); return;
            case 3: sumActive<3, N>(coef, step, frac, taps, rows, groups, active, acc); return;
            default: sumActive<4, N>(coef, step, frac, taps, rows, groups, active, acc); return;
        }
    } else {
        for (int q = 0; q < count; ++q)
            sumActive<1, N>(coef + q, step + q, frac + q, taps, rows + q, groups, active, acc + q);
    }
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

void Resampler::pull(float* out, int count, unsigned mask) {
    while (count > 0) {
        const int n = count < kBatch ? count : kBatch;
        pullSome(out, n, mask);
        out += static_cast<size_t>(n) * static_cast<size_t>(channels_);
        count -= n;
    }
}

void Resampler::pullSome(float* out, int count, unsigned mask) {
    const size_t ring = static_cast<size_t>(ringLength_);
    const float* coef[kBatch];
    const float* step[kBatch];
    float frac[kBatch];
    const Lanes* rows[kBatch];
    unsigned masks[kBatch];
    unsigned any = 0;
    for (int q = 0; q < count; ++q) {
        const long long k = nextFrame_;
        const int phase = nextPhase_;
        frac[q] = nextFrac();
        ++pulled_;
        advance();

        // Groups silent under the whole window are left out. The window must hold
        // exactly its frames: all pushed, none yet overwritten by a later lap of the ring.
        const long long first = k + 1 - halfLength_;
        unsigned m = mask;
        if (first + taps_ <= pushed_ && first >= pushed_ - ringLength_) {
            for (int g = 0; g < groups_; ++g)
                if (lastSounding_[g] < first) m &= ~(0xFu << (g * kLanes));
        }
        masks[q] = m;
        any |= m;
        coef[q] = coefficientRow(phase);
        step[q] = stepRow(phase);
        rows[q] = rings_.data() + (static_cast<size_t>(first) & (ring - 1)) * static_cast<size_t>(groups_);
    }

    // The samples are summed over the groups active in any of them: a group silent
    // under one sample's window sums to +0.0 there, which is what leaving it out gives.
    if (any != mask_) useMask(any);
    const int active = count_;
    const size_t stride = static_cast<size_t>(channels_);
    if (active == 0) {
        for (size_t c = 0; c < stride * static_cast<size_t>(count); ++c) out[c] = 0.0f;
        return;
    }
    Lanes acc[kBatch][kMaxChannels / kLanes];
    switch (active) {
        case 1: sumSamples<1>(count, coef, step, frac, taps_, rows, groups_, active_, acc); break;
        case 2: sumSamples<2>(count, coef, step, frac, taps_, rows, groups_, active_, acc); break;
        case 3: sumSamples<3>(count, coef, step, frac, taps_, rows, groups_, active_, acc); break;
        default: sumSamples<4>(count, coef, step, frac, taps_, rows, groups_, active_, acc); break;
    }

    for (int q = 0; q < count; ++q) {
        float* o = out + static_cast<size_t>(q) * stride;
        if (allChannels_) {  // every group active: acc holds channel c at float c
            std::memcpy(o, acc[q], stride * sizeof(float));
            continue;
        }
        float sums[kMaxChannels] = {};
        for (int a = 0; a < active; ++a) std::memcpy(sums + active_[a] * kLanes, &acc[q][a], sizeof acc[q][a]);
        for (int c = 0; c < channels_; ++c) o[c] = ((masks[q] >> c) & 1u) ? sums[c] : 0.0f;
    }
}

}  // namespace tavo
