// tavo_hit_measure: the content generator's render gate. Reads one candidate per
// line from standard input, "ROLE ECHO_TEMPO v0 v1 ... v33" (the 34 channel values in
// parameter-table order), renders and measures it, and writes one JSON line per
// candidate to standard output: the figures, the gate's failures for the role, the
// level curve and the picture cells as hex.
//
// A line "AUDITION PATH ECHO_TEMPO" followed by six lines of 34 values writes that
// kit's audition WAV file (KitAudition.h) and answers {"written":true|false}.

#include "tools/content/KitAudition.h"
#include "tools/content/RoleGate.h"
#include "tools/content/SoundMeasure.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string role;
        int tempo = 90;
        tavo::ChannelParams params;
        in >> role;
        if (role == "AUDITION") {
            std::string path;
            in >> path >> tempo;
            std::array<tavo::ChannelParams, 6> kit;
            for (auto& channel : kit) {
                std::string values;
                std::getline(std::cin, values);
                std::istringstream vin(values);
                for (int p = 0; p < 34; ++p) vin >> channel[p];
            }
            const bool ok = tavo::content::writeKitAudition(kit, tempo, path);
            std::printf("{\"written\":%s}\n", ok ? "true" : "false");
            std::fflush(stdout);
            continue;
        }
        in >> tempo;
        for (int p = 0; p < 34; ++p) in >> params[p];
        if (!in) {
            std::printf("{\"error\":\"bad line\"}\n");
            std::fflush(stdout);
            continue;
        }
        const tavo::content::Measures m = tavo::content::measureHit(params, tempo);
        const auto failures = tavo::content::gateFailures(role, m);
        std::printf("{\"peak\":%.5f,\"clipped\":%d,\"dc\":%.6f,\"tailDc\":%.6f,\"loudness\":%.3f,"
                    "\"attack\":%.4f,\"decay40\":%.4f,\"decay60\":%.4f,\"length\":%.4f,\"centroid\":%.1f,"
                    "\"bands\":[%.4f,%.4f,%.4f,%.4f,%.4f],\"noiseShare\":%.4f,\"pitch\":%.2f,"
                    "\"pitchLate\":%.2f,\"pitchDrop\":%.3f,\"flatness\":%.4f,\"failures\":[",
                    m.peak, m.clipped, m.dc, m.tailDc, m.loudness, m.attack, m.decay40, m.decay60, m.length,
                    m.centroid, m.bands[0], m.bands[1], m.bands[2], m.bands[3], m.bands[4], m.noiseShare, m.pitch,
                    m.pitchLate, m.pitchDrop, m.flatness);
        for (size_t i = 0; i < failures.size(); ++i) std::printf("%s\"%s\"", i ? "," : "", failures[i].c_str());
        std::printf("],\"curve\":[");
        for (size_t i = 0; i < m.curve.size(); ++i) std::printf("%s%.1f", i ? "," : "", m.curve[i]);
        std::printf("],\"picture\":\"");
        for (unsigned char c : m.picture) std::printf("%02x", c);
        std::printf("\"}\n");
        std::fflush(stdout);
    }
    return 0;
}
