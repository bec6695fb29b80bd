#pragma once
// Converts up to 16 parallel channels of engine frames (38,085.9375 frames/s) into
// device samples with a Kaiser-windowed sinc polyphase interpolator at the exact
// rational ratio up / down (one device sample is down / up engine frames).
//
// Formats: push takes one float per channel per engine frame (the engine's 16.16
// bus words scaled by 2^-31, so a full-scale 16-bit sample is 1.0); pull gives one
// float per channel per device sample in the same scale. All arithmetic on the
// samples is single precision, taps summed in increasing order, so the output is
// reproducible bit for bit (the build forbids FMA contraction).
//
// Runs on the audio thread: push once per engine frame, pull once per device
// sample. setup allocates; push and pull never allocate or lock.
//
// The rings hold the channels in groups of four, side by side per frame, so that
// one pass over the taps serves every group with a mask bit set (each channel
// still sums its own taps in order, in its own lane).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo {

class Resampler {
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kPhases = 1024;

    Resampler() = default;

    // Rebuilds everything for a device rate (rounded to the nearest integer, at
    // least 1, at most 10,000,000; not finite counts as 1) and 1..16 channels.
    // Discards all history; pushed and pulled restart at 0.
    void setup(double hostRate, int channels);

    // Engine frames that must have been pushed before device sample n can be pulled.
    long long framesNeededFor(long long n) const;
    // The engine frame of device sample n, rounded up.
    long long frameForHostSample(long long n) const;

    // Stores frame[0..channels-1], one value per channel.
    void push(const float* frame);
    // Writes device sample number `pulled` of every channel into out[0..channels-1];
    // a channel whose bit in mask is clear gets 0 without computation.
    void pull(float* out, unsigned mask);

    int hostRate() const { return hostRate_; }
    long long up() const { return up_; }
    long long down() const { return down_; }
    int channels() const { return channels_; }
    int halfLength() const { return halfLength_; }
    int taps() const { return taps_; }
    int ringLength() const { return ringLength_; }
    long long pushed() const { return pushed_; }
    long long pulled() const { return pulled_; }
    // Coefficient row i (0..1024) and step row i (0..1023), taps values each.
    const float* coefficientRow(int i) const { return coefficients_.data() + static_cast<std::size_t>(i) * taps_; }
    const float* stepRow(int i) const { return steps_.data() + static_cast<std::size_t>(i) * taps_; }

    // Four channels of one frame, one per lane (GCC and Clang vector extension).
    typedef float Lanes __attribute__((vector_size(16)));
    static constexpr int kLanes = 4;

private:
    void buildTable(double cutoff, int m);

    int hostRate_ = 0;
    long long up_ = 1;
    long long down_ = 1;
    int channels_ = 0;
    int halfLength_ = 0;
    int taps_ = 0;

public:
    // Delay in device samples: ceil(up x m / down). The processor reports it as its latency.
    int latency = 0;

private:
    std::vector<float> coefficients_;  // (kPhases + 1) x taps
    std::vector<float> steps_;         // kPhases x taps
    std::vector<float> work_;          // taps
    int ringLength_ = 0;               // R, a power of two
    int groups_ = 0;                   // ceil(channels / 4)
    std::vector<Lanes> rings_;         // 2R x groups; every frame stored at p and p + R
    long long pushed_ = 0;
    long long pulled_ = 0;
};

}  // namespace tavo
