/*
 * Plays one hit on a fresh engine and derives its figures from the recorded samples. The render
 * loop fills three signals: the left main output for the whole sound, and the tone and noise parts
 * for the first 0.3 s. Levels, decay, loudness and DC come from the output in the time domain, and
 * centroid, bands, flatness and the picture from its spectra. The pitch figures and the noise
 * share use the separate parts, so echo and effects on the bus do not disturb them.
 */
#include "tools/content/SoundMeasure.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tavo::content {
namespace {

constexpr int kBlock = 190;              // 5 ms blocks
constexpr int kWarmup = 16384;           // the mixer's gains glide up from 0 first
constexpr int kSpectrumSize = 8192;      // 215 ms
constexpr int kPitchWindow = 2048;       // 54 ms
// The 2048 samples are padded with zeros to this size, which places the bins eight times closer
// together.
constexpr int kPitchFft = 16384;
constexpr int kPictureFft = 1024;

// The floor turns a power of 0 into -240 dB instead of minus infinity.
double db(double power) { return 10.0 * std::log10(std::max(power, 1e-24)); }

// In-place radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Puts the input in bit-reversed order, with j as the mirrored counter of i. For n = 8, index
    // 1 pairs with 4; the test i < j swaps a pair once rather than back again.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into longer ones, 2, 4, 8 up to n. The result is not
    // scaled by n, so its powers suit ratios and comparisons within one size.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Power spectrum (bins 0..size/2) of length samples of x from start, Hann-windowed
// (or, with fadeOnly, flat with a half-Hann fade over the last quarter, so that a
// hit's start keeps its weight), zero-padded to size.
std::vector<double> powerSpectrum(const std::vector<double>& x, size_t start, size_t length, size_t size,
                                  bool fadeOnly) {
    // Starts as zeros, so a sound shorter than the window needs no special case.
    std::vector<std::complex<double>> a(size);
    const size_t fade = length / 4;
    for (size_t i = 0; i < length && start + i < x.size(); ++i) {
        double w;
        if (fadeOnly) {
            // With a length of 8192 the weight is 1 up to sample 6143, 0.5 at 7168 and close to 0
            // at the end. The condition also keeps the unsigned subtraction from wrapping.
            w = i + fade < length ? 1.0
                                  : 0.5 + 0.5 * std::cos(std::numbers::pi * static_cast<double>(i + fade - length) /
                                                         static_cast<double>(fade));
        } else {
            w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
        }
        a[i] = x[start + i] * w;
    }
    fft(a);
    std::vector<double> p(size / 2 + 1);
    for (size_t k = 0; k < p.size(); ++k) p[k] = std::norm(a[k]);
    return p;
}

double binHz(double bin, size_t size) { return bin * kRate / static_cast<double>(size); }

// Frequency of the strongest partial of x in a window from start, or 0 when the
// window holds (almost) nothing.
double strongestPartial(const std::vector<double>& x, size_t start, double floorPower) {
    // A window that does not fit whole counts as no tone.
    if (start + kPitchWindow > x.size()) return 0.0;
    double energy = 0.0;
    for (size_t i = start; i < start + kPitchWindow; ++i) energy += x[i] * x[i];
    if (energy / kPitchWindow < floorPower) return 0.0;
    const auto p = powerSpectrum(x, start, kPitchWindow, kPitchFft, false);
    // Starting at 25 Hz keeps the search off DC and leaves a valid bin below the first candidate
    // for the interpolation.
    const auto lo = static_cast<size_t>(25.0 * kPitchFft / kRate);
    const auto hi = static_cast<size_t>(12000.0 * kPitchFft / kRate);
    size_t best = lo;
    for (size_t k = lo; k <= hi; ++k)
        if (p[k] > p[best]) best = k;
    // Parabolic interpolation on the log power.
    const double a = std::log(p[best - 1] + 1e-30), b = std::log(p[best] + 1e-30), c = std::log(p[best + 1] + 1e-30);
    // Negative at a real peak. Logs of 1, 2 and 1.5 give d = -1.5 and an offset of about 0.17 bin
    // towards the higher neighbour; a flat top keeps offset 0.
    const double d = a - 2.0 * b + c;
    const double offset = d < 0.0 ? 0.5 * (a - c) / d : 0.0;
    // The clamp matters when the strongest bin lies at the edge of the search range, where a
    // neighbour outside may be higher.
    return binHz(static_cast<double>(best) + std::clamp(offset, -0.5, 0.5), kPitchFft);
}

}  // namespace

Measures measureHit(const ChannelParams& input, int echoTempo, double maxSeconds) {
    // Works on a copy with fixed level and pan, so a sound's own mix settings do not shift its
    // loudness or peak.
    ChannelParams params = input;
    params[Param::level] = 50;
    params[Param::pan] = 20;

    Engine engine;
    for (int p = 0; p < 34; ++p) engine.setParam(0, static_cast<Param>(p), params[p]);
    engine.setEchoTempo(echoTempo);
    engine.finishWaveSwitches();
    Engine::BusFrame out{};
    // Runs before the note, otherwise the gain glide would be measured as part of the attack.
    for (int i = 0; i < kWarmup; ++i) engine.renderFrame(out);

    const auto maxFrames = static_cast<size_t>(maxSeconds * kRate);
    std::vector<double> x, tone, noise;
    x.reserve(maxFrames);
    FrameTaps taps;
    engine.noteOn(0, 127);
    double blockPower = 0.0, loudestBlock = 0.0;
    size_t quietSince = 0;
    const double toQ31 = 1.0 / 2147483648.0;
    // 65536 * 32768 is 2^31, so this is the same factor as toQ31.
    const double toneScale = 1.0 / (65536.0 * 32768.0);
    const auto tapFrames = static_cast<size_t>(0.3 * kRate);
    for (size_t j = 0; j < maxFrames; ++j) {
        engine.renderFrame(out, j < tapFrames ? &taps : nullptr);
        const double v = out[0][0] * toQ31;
        x.push_back(v);
        if (j < tapFrames) {
            const int64_t t = engine.toneOutput(0);
            tone.push_back(static_cast<double>(t) * toneScale);
            // The tap carries tone and noise summed, so subtracting the tone leaves the noise.
            noise.push_back(static_cast<double>(taps.toneNoise[0] - t) * toneScale);
        }
        blockPower += v * v;
        if ((j + 1) % kBlock == 0) {
            const double power = blockPower / kBlock;
            blockPower = 0.0;
            if (power > loudestBlock) loudestBlock = power;
            // Remembers the end of the last block within 90 dB of the loudest so far.
            if (power > loudestBlock * 1e-9) quietSince = j + 1;
            // Stops after 0.3 s of quiet: if the last audible block ends at 1.0 s, rendering ends
            // at about 1.3 s. A pending echo keeps it going, since a repeat may follow a long gap.
            // maxFrames bounds the loop in either case.
            if (j + 1 >= static_cast<size_t>(0.2 * kRate) && j + 1 - quietSince >= static_cast<size_t>(0.3 * kRate) &&
                !engine.hasPendingEcho())
                break;
        }
    }

    Measures m;
    // Includes the quiet stretch that ended the render, so it exceeds the audible length.
    m.length = static_cast<double>(x.size()) / kRate;
    for (double v : x) {
        m.peak = std::max(m.peak, std::abs(v));
        if (std::abs(v) >= 0.995) ++m.clipped;
    }

    // Block levels.
    const size_t blocks = x.size() / kBlock;
    std::vector<double> block(blocks, 0.0);
    for (size_t b = 0; b < blocks; ++b) {
        double s = 0.0;
        for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i) s += x[i] * x[i];
        block[b] = s / kBlock;
    }
    size_t loudest = 0;
    for (size_t b = 0; b < blocks; ++b)
        if (block[b] > block[loudest]) loudest = b;
    const double top = blocks ? block[loudest] : 0.0;
    // The start of the loudest block, hence in 5 ms steps; among equal blocks the first wins.
    m.attack = static_cast<double>(loudest * kBlock) / kRate;
    size_t last40 = 0, last60 = 0;
    for (size_t b = 0; b < blocks; ++b) {
        // 1e-4 in power is -40 dB and 1e-6 is -60 dB. The last block above the line counts, not
        // the first below it, so an echo extends the decay. If block 19 is the last, last40 is 20
        // and the decay about 100 ms.
        if (block[b] >= top * 1e-4) last40 = b + 1;
        if (block[b] >= top * 1e-6) last60 = b + 1;
    }
    m.decay40 = static_cast<double>(last40 * kBlock) / kRate;
    m.decay60 = static_cast<double>(last60 * kBlock) / kRate;

    // Loudness: the loudest 50 ms window (ten blocks), stepped by blocks.
    double best = 0.0;
    for (size_t b = 0; b < blocks; ++b) {
        double s = 0.0;
        // Windows that run past the end are still divided by ten, so the missing blocks count as
        // silence.
        for (size_t k = b; k < b + 10 && k < blocks; ++k) s += block[k];
        best = std::max(best, s / 10.0);
    }
    // Mean power against 1.0: a full-scale sine has 0.5 and reads about -3 dB.
    m.loudness = db(best);

    // DC over the loud part and at the end.
    {
        // Limited to the part within 40 dB of the top, because trailing silence would dilute an
        // offset; at least one sample is used if there is one.
        const size_t n = std::min(std::max<size_t>(last40 * kBlock, 1), x.size());
        double s = 0.0;
        for (size_t i = 0; i < n; ++i) s += x[i];
        m.dc = n ? std::abs(s / static_cast<double>(n)) : 0.0;
        const size_t tail = std::min<size_t>(x.size(), static_cast<size_t>(0.05 * kRate));
        double t = 0.0;
        for (size_t i = x.size() - tail; i < x.size(); ++i) t += x[i];
        m.tailDc = tail ? std::abs(t / static_cast<double>(tail)) : 0.0;
    }

    // Spectrum of the first 215 ms: centroid, balance, flatness.
    {
        // Uses the fade-only window, since a Hann window starts at 0 and would suppress the
        // attack.
        const auto p = powerSpectrum(x, 0, kSpectrumSize, kSpectrumSize, true);
        const double edges[kBands - 1] = {150.0, 800.0, 3000.0, 8000.0};
        double total = 0.0, weighted = 0.0, logSum = 0.0, linSum = 0.0;
        int flatBins = 0;
        // Bin 0 is left out, so a DC offset does not count as bass.
        for (size_t k = 1; k < p.size(); ++k) {
            const double hz = binHz(static_cast<double>(k), kSpectrumSize);
            total += p[k];
            weighted += p[k] * hz;
            size_t band = 0;
            while (band < kBands - 1 && hz >= edges[band]) ++band;
            // An edge belongs to the band above it: 150 Hz goes to band 1 and 1 kHz to band 2.
            m.bands[band] += p[k];
            if (hz >= 50.0 && hz <= 15000.0) {
                logSum += std::log(p[k] + 1e-30);
                linSum += p[k];
                ++flatBins;
            }
        }
        if (total > 0.0) {
            m.centroid = weighted / total;
            for (double& b : m.bands) b /= total;
        }
        // Geometric mean over arithmetic mean: near 1 for an even spectrum, near 0 for a few sharp
        // peaks. Powers 1 and 4 give 2 / 2.5 = 0.8.
        if (linSum > 0.0 && flatBins > 0) m.flatness = std::exp(logSum / flatBins) / (linSum / flatBins);
    }

    // Noise share and the pitch of the tone part.
    {
        double te = 0.0, ne = 0.0;
        for (size_t i = 0; i < tone.size(); ++i) {
            te += tone[i] * tone[i];
            ne += noise[i] * noise[i];
        }
        m.noiseShare = te + ne > 0.0 ? ne / (te + ne) : 0.0;
        double tonePeak = 0.0;
        for (double t : tone) tonePeak = std::max(tonePeak, t * t);
        // 50 dB under the tone's peak power, with an absolute minimum so that a near-silent tone
        // yields no pitch.
        const double floorPower = std::max(tonePeak * 1e-5, 1e-12);
        m.pitch = strongestPartial(tone, 38, floorPower);
        // Looks again 60 ms later with the same floor; 0 means the tone has faded by then.
        m.pitchLate = m.pitch > 0.0 ? strongestPartial(tone, 38 + static_cast<size_t>(0.06 * kRate), floorPower) : 0.0;
        // In semitones, positive for a falling pitch: 200 Hz to 100 Hz gives 12.
        m.pitchDrop = m.pitch > 0.0 && m.pitchLate > 0.0 ? 12.0 * std::log2(m.pitch / m.pitchLate) : 0.0;
    }

    // The picture: a log-time, log-frequency spectrogram and the level curve.
    {
        std::array<double, kPictureColumns * kPictureRows> cells{};
        double topCell = 1e-30;
        for (int c = 0; c < kPictureColumns; ++c) {
            // Columns run from 2 ms to 4 s in equal ratios, which gives the attack more room than
            // the tail.
            const double t = 0.002 * std::pow(2000.0, c / static_cast<double>(kPictureColumns - 1));
            const auto start = static_cast<size_t>(t * kRate);
            // Centres the window on the column's time; near the start it begins at 0 instead, as
            // the unsigned difference would wrap.
            const size_t from = start > kPictureFft / 2 ? start - kPictureFft / 2 : 0;
            std::vector<double> p;
            // Past the end of the sound p stays empty and the column's cells stay 0.
            if (from < x.size()) p = powerSpectrum(x, from, kPictureFft, kPictureFft, false);
            for (int r = 0; r < kPictureRows; ++r) {
                // Rows split 30 Hz to 16 kHz into equal ratios, with the lowest band in row 0.
                const double f0 = 30.0 * std::pow(16000.0 / 30.0, r / static_cast<double>(kPictureRows));
                const double f1 = 30.0 * std::pow(16000.0 / 30.0, (r + 1) / static_cast<double>(kPictureRows));
                double s = 0.0;
                int n = 0;
                for (size_t k = 0; k < p.size(); ++k) {
                    const double hz = binHz(static_cast<double>(k), kPictureFft);
                    if (hz >= f0 && hz < f1) {
                        s += p[k];
                        ++n;
                    }
                }
                // Bands narrower than one bin take the nearest bin.
                if (n == 0 && !p.empty())
                    s = p[std::min(p.size() - 1,
                                   static_cast<size_t>(std::lround(0.5 * (f0 + f1) * kPictureFft / kRate)))];
                else if (n > 0)
                    s /= n;
                cells[static_cast<size_t>(r * kPictureColumns + c)] = s;
                topCell = std::max(topCell, s);
            }
            const size_t b = start / kBlock;
            // Absolute level of the 5 ms block at the column's time, unlike the picture, which is
            // relative to its loudest cell.
            m.curve[static_cast<size_t>(c)] = b < blocks ? db(block[b]) : -120.0;
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            // Needs a second pass, because the loudest cell is known only once all are filled. The
            // top 72 dB map to 0..255: the loudest cell gives 255, one 24 dB below it gives 48 *
            // 255 / 72 = 170.
            const double rel = db(cells[i]) - db(topCell);
            m.picture[i] = static_cast<uint8_t>(std::lround(std::clamp(rel + 72.0, 0.0, 72.0) * 255.0 / 72.0));
        }
    }
    return m;
}

}  // namespace tavo::content
