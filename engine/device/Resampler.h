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
// sample (or once per few samples, pulled side by side). setup allocates; push
// and pull never allocate or lock.
//
// The rings hold a frame as its channels side by side (channel c at float c of the
// frame, padded with zeros to whole groups of four), so that one pass over the taps
// serves every group with a mask bit set (each channel still sums its own taps in
// order, in its own lane). The position of the next pull (its frame, phase row and
// fraction) is carried from pull to pull by exact integer steps instead of being
// divided out anew.
//
// A group of four channels whose frames under a pull's window are all +0.0 (every
// bit zero: a silent bus) is not summed: each of its products is +0.0 or -0.0 and a
// sum started at +0.0 stays +0.0, which is what a masked-off channel gets.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo {

class Resampler {
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kPhases = 1024;
    // Frames that may be pushed beyond framesNeededFor(pulled()) without disturbing
    // the next pull (or the next batch of pulls): the ring holds them besides the
    // first pull's window.
    static constexpr int kPushAhead = 64;

    Resampler() = default;

    // Rebuilds everything for a device rate (rounded to the nearest integer, at
    // least 1, at most 10,000,000; not finite counts as 1) and 1..16 channels.
    // Discards all history; pushed and pulled restart at 0.
    void setup(double hostRate, int channels);

    // Engine frames that must have been pushed before device sample n can be pulled.
    long long framesNeededFor(long long n) const {
        return n == pulled_ ? nextFrame_ + 1 + halfLength_ : framesNeededForAny(n);
    }
    // The engine frame of device sample n, rounded up.
    long long frameForHostSample(long long n) const;

    // Stores frame[0..channels-1], one value per channel.
    void push(const float* frame);
    // Stores `count` frames of +0.0 in every channel: exactly what `count` pushes of
    // such frames give. A group whose ring holds nothing but zeros already (its last
    // sounding frame a whole ring back) is not written, so a long silence costs
    // next to nothing.
    void pushZeros(int count);
    // Writes device sample number `pulled` of every channel into out[0..channels-1];
    // a channel whose bit in mask is clear gets 0 without computation.
    void pull(float* out, unsigned mask) { pullSome(out, 1, mask); }
    // Writes the next `count` device samples, sample i at out[i x channels ..]:
    // exactly what `count` single pulls give, all frames of the last one pushed.
    // Up to kBatch samples are summed side by side, so that the serial additions
    // of each sample's taps overlap with those of the others.
    void pull(float* out, int count, unsigned mask);
    static constexpr int kBatch = 4;
    // Moves on over the next device samples, at most `count`, whose every channel
    // with its bit set in mask would be pulled as 0 from the frames pushed so far
    // (the whole window of each pushed, and all +0.0 in those channels' groups),
    // and returns how many: exactly the state those pulls leave, their outputs
    // being all 0. Stops at the first sample that needs a frame not yet pushed or
    // a sounding one.
    int skipZeros(int count, unsigned mask) {
        // While the first group sounds under the next pull's window there is nothing
        // to skip: the common case of a sounding main bus, answered here.
        if ((mask & 0xFu) != 0 && lastSounding_[0] >= nextFrame_ + 1 - halfLength_) return 0;
        return skipZerosFrom(count, mask);
    }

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
    long long framesNeededForAny(long long n) const;
    // Moves the position of the next pull on by one device sample.
    void advance();
    // The fraction of the next pull's position between two phase rows, fraction / up
    // in single precision.
    float nextFrac() const { return static_cast<float>(static_cast<double>(nextFraction_) / static_cast<double>(up_)); }
    // skipZeros past its first test.
    int skipZerosFrom(int count, unsigned mask);
    // Pulls 1..kBatch samples.
    void pullSome(float* out, int count, unsigned mask);
    // Decodes a pull mask into the active groups.
    void useMask(unsigned mask);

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
    int ringLength_ = 0;               // R, a power of two
    int groups_ = 0;                   // ceil(channels / 4)
    int wholeGroups_ = 0;              // floor(channels / 4)
    std::vector<Lanes> rings_;         // 2R x groups; every frame stored at p and p + R
    long long pushed_ = 0;
    long long pulled_ = 0;
    // Device sample `pulled` sits at engine frame k + (phase + fraction / up) / 1024:
    // (pulled - latency) x down x 1024 = (1024 k + phase) x up + fraction, with
    // 0 <= phase < 1024 and 0 <= fraction < up. One pull moves that by down x 1024 =
    // (1024 stepFrames + stepPhase) x up + stepFraction.
    long long nextFrame_ = 0;          // k
    int nextPhase_ = 0;
    long long nextFraction_ = 0;
    long long stepFrames_ = 0;
    int stepPhase_ = 0;
    long long stepFraction_ = 0;
    // The mask of the last pull, decoded: the groups with a bit set, in increasing
    // order, and whether every channel has its bit set.
    unsigned mask_ = 0;
    int count_ = 0;
    int active_[kMaxChannels / kLanes] = {};
    bool allChannels_ = false;
    // Per group, the last pushed frame with a bit set in any of its lanes (frames
    // before 0 are the zeros setup leaves in the rings).
    long long lastSounding_[kMaxChannels / kLanes] = {};
};

}  // namespace tavo
