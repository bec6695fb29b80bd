#include "engine/Resampler.h"

#include <cmath>
#include <cstring>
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

    work_.assign(static_cast<size_t>(taps_), 0.0f);
    const long long minRing = taps_ + 2 * (down_ / up_) + 64;
    long long ring = 1;
    while (ring < minRing) ring *= 2;
    ringLength_ = static_cast<int>(ring);
    groups_ = (channels_ + kLanes - 1) / kLanes;
    rings_.assign(static_cast<size_t>(groups_) * 2 * static_cast<size_t>(ringLength_), Lanes{});
    pushed_ = 0;
    pulled_ = 0;
}

void Resampler::buildTable(double cutoff, int m) {
    const int taps = 2 * m;
    const double i0b = besselI0(kBeta);
    const double h = 2.0 * cutoff;
    const double pi = std::numbers::pi;
    std::vector<double> values(static_cast<size_t>(kPhases + 1) * static_cast<size_t>(taps));
    for (int i = 0; i <= kPhases; ++i) {
        for (int j = 0; j < taps; ++j) {
            const double b = static_cast<double>(i) / 1024.0 + static_cast<double>(m - 1) - static_cast<double>(j);
            double value = 0.0;
            if (std::fabs(b) < static_cast<double>(m)) {
                const double hb = h * b;
                const double s = hb == 0.0 ? 1.0 : std::sin(pi * h * b) / (pi * h * b);
                const double r = b / static_cast<double>(m);
                const double w = besselI0(kBeta * std::sqrt(1.0 - r * r));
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

long long Resampler::framesNeededFor(long long n) const {
    return floorDiv((n - latency) * down_, up_) + 1 + halfLength_;
}

long long Resampler::frameForHostSample(long long n) const { return ceilDiv(n * down_, up_); }

void Resampler::push(const float* frame) {
    const size_t ring = static_cast<size_t>(ringLength_);
    const size_t pos = static_cast<size_t>(pushed_) & (ring - 1);
    Lanes* first = rings_.data() + pos * static_cast<size_t>(groups_);
    Lanes* mirror = first + ring * static_cast<size_t>(groups_);
    for (int g = 0; g < groups_; ++g) {
        Lanes v{};
        for (int l = 0; l < kLanes; ++l) {
            const int c = g * kLanes + l;
            if (c < channels_) v[l] = frame[c];
        }
        first[g] = v;
        mirror[g] = v;
    }
    ++pushed_;
}

namespace {

// Sums the taps of N groups of four channels in one pass: acc[n] lane l is the sum
// over j, in increasing j, of work[j] x frame (start + j) of channel 4 x group[n] + l.
template <int N>
void sumTaps(const float* work, int taps, const Resampler::Lanes* window, size_t stride, const int* group,
             Resampler::Lanes* acc) {
    using Lanes = Resampler::Lanes;
    Lanes a0{}, a1{}, a2{}, a3{};
    const size_t g0 = static_cast<size_t>(group[0]);
    const size_t g1 = static_cast<size_t>(group[N > 1 ? 1 : 0]);
    const size_t g2 = static_cast<size_t>(group[N > 2 ? 2 : 0]);
    const size_t g3 = static_cast<size_t>(group[N > 3 ? 3 : 0]);
    const Lanes* row = window;
    for (int j = 0; j < taps; ++j, row += stride) {
        const float s = work[j];
        const Lanes w = {s, s, s, s};
        const Lanes p0 = w * row[g0];
        a0 = a0 + p0;
        if constexpr (N > 1) {
            const Lanes p1 = w * row[g1];
            a1 = a1 + p1;
        }
        if constexpr (N > 2) {
            const Lanes p2 = w * row[g2];
            a2 = a2 + p2;
        }
        if constexpr (N > 3) {
            const Lanes p3 = w * row[g3];
            a3 = a3 + p3;
        }
    }
    acc[0] = a0;
    if constexpr (N > 1) acc[1] = a1;
    if constexpr (N > 2) acc[2] = a2;
    if constexpr (N > 3) acc[3] = a3;
}

}  // namespace

void Resampler::pull(float* out, unsigned mask) {
    const long long n = pulled_++;
    int active[kMaxChannels / kLanes];
    int count = 0;
    for (int g = 0; g < groups_; ++g)
        if ((mask >> (g * kLanes)) & 0xFu) active[count++] = g;
    for (int c = 0; c < channels_; ++c) out[c] = 0.0f;
    if (count == 0) return;

    const long long d = (n - latency) * down_;
    const long long k = floorDiv(d, up_);
    const long long rem = d - k * up_;
    const long long scaled = rem * kPhases;
    const int phase = static_cast<int>(scaled / up_);
    const float frac = static_cast<float>(static_cast<double>(scaled % up_) / static_cast<double>(up_));

    const int taps = taps_;
    const float* coef = coefficientRow(phase);
    const float* step = stepRow(phase);
    float* work = work_.data();
    // The work row, four taps at a time (lane by lane the same single-precision
    // multiply and add as the plain loop that finishes the row).
    const Lanes f = {frac, frac, frac, frac};
    int j = 0;
    for (; j + kLanes <= taps; j += kLanes) {
        Lanes st, co;
        std::memcpy(&st, step + j, sizeof st);
        std::memcpy(&co, coef + j, sizeof co);
        const Lanes slope = st * f;
        const Lanes w = slope + co;
        std::memcpy(work + j, &w, sizeof w);
    }
    for (; j < taps; ++j) {
        const float slope = step[j] * frac;
        work[j] = slope + coef[j];
    }

    const size_t ring = static_cast<size_t>(ringLength_);
    const size_t start = static_cast<size_t>(k + 1 - halfLength_) & (ring - 1);
    const size_t stride = static_cast<size_t>(groups_);
    const Lanes* window = rings_.data() + start * stride;
    Lanes acc[kMaxChannels / kLanes];
    switch (count) {
        case 1: sumTaps<1>(work, taps, window, stride, active, acc); break;
        case 2: sumTaps<2>(work, taps, window, stride, active, acc); break;
        case 3: sumTaps<3>(work, taps, window, stride, active, acc); break;
        default: sumTaps<4>(work, taps, window, stride, active, acc); break;
    }
    for (int a = 0; a < count; ++a) {
        for (int l = 0; l < kLanes; ++l) {
            const int c = active[a] * kLanes + l;
            if (c < channels_ && ((mask >> c) & 1u)) out[c] = acc[a][l];
        }
    }
}

}  // namespace tavo
