/*
 * Judges a measured sound against the limits of its role and explains each miss in words. A static
 * table holds one row of ranges per role; gateFailures finds the row, passes the figures one by
 * one to a helper that appends a text for a value out of range, and returns the collected texts.
 * Checking goes on after a miss, so a caller sees all reasons together. An empty result means the
 * sound passed.
 */
#include "tools/content/RoleGate.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tavo::content {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A range that no finite value can miss, for figures a role leaves open.
constexpr Range kAny{-kInf, kInf};

// Both bounds are inclusive. A decay40 of 0.052 against {0.07, 0.9} appends "decay40 0.052 <
// 0.07".
void check(std::vector<std::string>& out, const char* what, double value, Range r) {
    char text[96];
    if (value < r.lo) {
        std::snprintf(text, sizeof text, "%s %.3g < %.3g", what, value, r.lo);
        out.emplace_back(text);
    } else if (value > r.hi) {
        std::snprintf(text, sizeof text, "%s %.3g > %.3g", what, value, r.hi);
        out.emplace_back(text);
    }
}

}  // namespace

const std::vector<RoleRanges>& roleRanges() {
    // role, loudness, decay40, decay60 max, centroid, noise share, pitch, pitch drop, low, high,
    // flatness max
    static const std::vector<RoleRanges> ranges{
        {"KICK", {-22, 0}, {0.10, 1.6}, 3.0, {30, 800}, {0, 0.5}, {30, 160}, {0.3, 48}, {0.08, 1}, {0, 0.15}, 0.1},
        {"SNARE", {-24, 0}, {0.07, 0.9}, 3.0, {500, 7000}, {0.25, 1}, {100, 700}, kAny, {0, 0.35}, {0.05, 1}, 1},
        {"CLAP", {-26, 0}, {0.08, 0.9}, 3.0, {600, 6000}, {0.75, 1}, kAny, kAny, {0, 0.15}, {0.03, 1}, 1},
        {"HAT", {-30, 0}, {0.015, 1.2}, 3.0, {4500, 16000}, kAny, kAny, kAny, {0, 0.03}, {0.55, 1}, 1},
        {"CYMBAL", {-30, 0}, {0.8, 8.0}, 10.0, {3500, 16000}, kAny, kAny, kAny, {0, 0.05}, {0.45, 1}, 1},
        {"TOM", {-24, 0}, {0.12, 1.8}, 3.0, {50, 1500}, {0, 0.45}, {50, 500}, {-1, 24}, {0, 1}, {0, 0.2}, 0.05},
        {"RIM", {-28, 0}, {0.01, 0.18}, 2.0, {500, 7000}, kAny, kAny, kAny, {0, 0.2}, kAny, 1},
        {"PERC", {-28, 0}, {0.03, 1.5}, 3.0, {150, 8000}, kAny, {60, 5000}, kAny, {0, 0.6}, kAny, 0.15},
        {"BELL", {-30, 0}, {0.25, 6.0}, 9.0, {250, 9000}, {0, 0.3}, {250, 8000}, {-1, 1}, {0, 0.2}, kAny, 0.05},
        {"ZAP", {-26, 0}, {0.04, 1.2}, 3.0, {80, 6000}, {0, 0.5}, {80, 8000}, {4, 96}, kAny, kAny, 0.2},
        {"SHAKER", {-32, 0}, {0.03, 0.5}, 2.0, {3000, 16000}, {0.7, 1}, kAny, kAny, {0, 0.05}, {0.4, 1}, 1},
        {"NOISE", {-30, 0}, {0.15, 6.0}, 8.0, {150, 14000}, {0.6, 1}, kAny, kAny, kAny, kAny, 1},
        {"FX", {-30, 0}, {0.15, 8.0}, 10.0, {80, 14000}, kAny, kAny, kAny, kAny, kAny, 1},
    };
    return ranges;
}

std::vector<std::string> gateFailures(const std::string& role, const Measures& m) {
    std::vector<std::string> out;
    const RoleRanges* r = nullptr;
    // The match is exact and case-sensitive, and the pointer stays valid because the table is
    // static.
    for (const RoleRanges& candidate : roleRanges())
        if (role == candidate.role) r = &candidate;
    if (!r) {
        out.push_back("unknown role " + role);
        return out;
    }
    // Faults of every role: silence, clipping, a DC offset, a tail that never ends.
    check(out, "peak", m.peak, {0.02, 0.985});
    // Samples count as clipped from 0.995, above the peak limit of 0.985, so a clipped sound gets
    // a peak reason too.
    if (m.clipped > 0) out.push_back("clipped " + std::to_string(m.clipped));
    // Both DC figures are magnitudes, so only the upper bound can be missed.
    check(out, "dc", m.dc, {0, 0.01});
    check(out, "tailDc", m.tailDc, {0, 0.0005});
    check(out, "loudness", m.loudness, r->loudness);
    check(out, "decay40", m.decay40, r->decay40);
    check(out, "decay60", m.decay60, {0, r->decay60Max});
    check(out, "centroid", m.centroid, r->centroid);
    check(out, "noiseShare", m.noiseShare, r->noiseShare);
    if (m.pitch > 0.0 && m.noiseShare < 0.9) {
        // The pitch a bent tone settles on: 60 ms in when the tone lasts that long.
        check(out, "pitch", m.pitchLate > 0.0 ? m.pitchLate : m.pitch, r->pitch);
        // Without a late pitch the drop is set to 0, which would wrongly fail a KICK (at least
        // 0.3) or a ZAP (at least 4).
        if (m.pitchLate > 0.0) check(out, "pitchDrop", m.pitchDrop, r->pitchDrop);
    } else if (r->pitch.lo > 0.0 && r->noiseShare.hi < 0.9) {
        // Reached for KICK, TOM, BELL and ZAP, which need a tone. SNARE and PERC also have a pitch
        // range, but their noise share may reach 0.9, so a missing tone is accepted.
        out.emplace_back("no tone");
    }
    check(out, "low", m.bands[0], r->low);
    // Bands 3 and 4 together hold the power from 3 kHz up.
    check(out, "high", m.bands[3] + m.bands[4], r->high);
    // A limit of 1 is in effect no limit, since a geometric mean does not exceed the arithmetic
    // mean.
    check(out, "flatness", m.flatness, {0, r->flatnessMax});
    return out;
}

}  // namespace tavo::content
