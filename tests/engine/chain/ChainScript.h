#pragma once
// A fixed script for the channel chain without tone: every channel has mix 0, so the
// tone generators contribute exactly nothing and the buses carry only the noise
// voices, the clicks, the distortions, the equalisers, the mixer and the echoes.
// Six channels cover all seven filter types, the AD, LFO and clap modes with each
// decay type, every click family, every distortion type, both EQ filter pairs, pans,
// routes, a disabled bus, the mute group, series and fixed-count echoes (sync off,
// then on), independent noise, mute, solo and master changes.

#include "engine/Engine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tavo::test {

struct ChainEvent {
    int frame;
    char kind;  // P setParam(a, b, c), H noteOn(a, b), V curve, O output, B bus enable,
                // U mute, L solo, M master, N independent noise, S echo sync, T tempo, D division
    int a, b, c;
};

inline constexpr int kChainFrames = 48000;

inline std::vector<ChainEvent> chainScript() {
    using P = Param;
    std::vector<ChainEvent> ev;
    auto set = [&](int frame, int ch, P p, int v) { ev.push_back({frame, 'P', ch, static_cast<int>(p), v}); };
    auto hit = [&](int frame, int ch, int vel) { ev.push_back({frame, 'H', ch, vel, 0}); };
    // Per channel: filter type, freq, res, env; mode, attack, decay type, decay, dec_lo;
    // click type, level; dist amount, type; eq gain, freq; level, pan; mute group;
    // echo feedback, amount.
    struct Setup {
        int type, freq, res, env, mode, attack, decayType, decay, decLo, clickType, clickLevel, distAmount,
            distType, eqGain, eqFreq, level, pan, group, feedback, amount;
    };
    const std::array<Setup, 6> setups{{
        {0, 30, 5, 70, 0, 0, 0, 20, 10, 2, 40, 30, 0, 30, 20, 45, 10, 0, 15, 14},
        {1, 40, 15, 80, 1, 20, 0, 40, 0, 13, 50, 20, 1, 10, 30, 50, 30, 1, 0, 0},
        {3, 25, 20, 50, 5, 10, 1, 30, 30, 20, 30, 40, 2, 18, 45, 40, 20, 1, 23, 20},
        {4, 10, 0, 0, 3, 30, 2, 15, 5, 30, 45, 0, 0, 0, 5, 48, 0, 1, 0, 0},
        {5, 45, 10, 60, 0, 5, 1, 35, 20, 35, 20, 50, 0, 36, 40, 44, 40, 0, 29, 10},
        {6, 50, 3, 100, 12, 45, 0, 50, 51, 8, 50, 0, 0, 48, 50, 30, 25, 0, 0, 0},
    }};
    for (int c = 0; c < 6; ++c) {
        const Setup& s = setups[static_cast<size_t>(c)];
        set(0, c, P::mix, 0);
        set(0, c, P::noise_filter_type, s.type);
        set(0, c, P::noise_filter_freq, s.freq);
        set(0, c, P::noise_filter_res, s.res);
        set(0, c, P::noise_filter_env, s.env);
        set(0, c, P::noise_atk_mode, s.mode);
        set(0, c, P::noise_attack, s.attack);
        set(0, c, P::noise_decay_type, s.decayType);
        set(0, c, P::noise_decay, s.decay);
        set(0, c, P::noise_dec_lo, s.decLo);
        set(0, c, P::click_type, s.clickType);
        set(0, c, P::click_level, s.clickLevel);
        set(0, c, P::dist_amount, s.distAmount);
        set(0, c, P::dist_type, s.distType);
        set(0, c, P::eq_gain, s.eqGain);
        set(0, c, P::eq_freq, s.eqFreq);
        set(0, c, P::level, s.level);
        set(0, c, P::pan, s.pan);
        set(0, c, P::mute_group, s.group);
        set(0, c, P::echo_feedback, s.feedback);
        set(0, c, P::echo_amount, s.amount);
        ev.push_back({0, 'V', c, c, 0});
    }
    ev.push_back({0, 'O', 2, 3, 0});
    ev.push_back({0, 'O', 4, 5, 0});
    ev.push_back({0, 'O', 5, 6, 0});
    ev.push_back({0, 'B', 6, 0, 0});  // channel 5's bus is disabled: it plays on main
    ev.push_back({0, 'S', 0, 0, 0});
    ev.push_back({0, 'T', 170, 0, 0});  // 200 BPM
    // Hits: each channel, soft and loud, re-hits while sounding, mute-group chokes
    // at velocity 16 and 17.
    const int hits[][3] = {
        {10, 0, 127}, {10, 5, 90}, {400, 1, 100}, {900, 2, 70}, {1500, 3, 127}, {2100, 4, 60},
        {2600, 0, 30}, {3000, 1, 16}, {3400, 2, 17}, {4000, 5, 127}, {4200, 5, 40}, {5000, 3, 110},
        {6100, 1, 127}, {6105, 1, 127}, {7000, 4, 127}, {8000, 0, 127}, {8003, 2, 50}, {9500, 3, 17},
        {11000, 5, 10}, {12500, 1, 80}, {14000, 2, 127}, {15500, 0, 64}, {17000, 4, 100},
        {19000, 3, 127}, {21000, 0, 127}, {21000, 1, 127}, {23000, 5, 127}, {25000, 2, 90},
        {27000, 4, 127}, {29000, 0, 100}, {31000, 1, 45}, {33000, 3, 90}, {35000, 5, 70},
        {37000, 2, 127}, {39000, 0, 127}, {41000, 4, 80}, {43000, 1, 127}, {45000, 5, 127},
    };
    for (const auto& h : hits) hit(h[0], h[1], h[2]);
    // Changes while sounding.
    set(5000, 0, P::noise_filter_type, 5);
    set(8200, 0, P::noise_filter_freq, 48);
    set(10000, 2, P::echo_feedback, 10);  // crosses 20/21: purges channel 2's records
    set(12000, 4, P::dist_type, 2);
    set(13000, 1, P::noise_atk_mode, 7);
    set(13000, 1, P::noise_decay_type, 1);
    set(16000, 3, P::click_type, 24);
    ev.push_back({18000, 'N', 1, 0, 0});
    ev.push_back({18000, 'S', 1, 0, 0});
    ev.push_back({18000, 'D', 8, 0, 0});
    ev.push_back({20000, 'U', 3, 1, 0});
    ev.push_back({22000, 'L', 0, 1, 0});
    ev.push_back({26000, 'L', 0, 0, 0});
    ev.push_back({26000, 'U', 3, 0, 0});
    ev.push_back({28000, 'M', 100, 0, 0});
    set(30000, 5, P::eq_gain, 17);
    set(32000, 2, P::pan, 5);
    ev.push_back({34000, 'B', 6, 1, 0});
    set(36000, 0, P::dist_amount, 0);
    set(38000, 0, P::dist_amount, 44);
    set(40000, 3, P::noise_filter_res, 18);
    std::stable_sort(ev.begin(), ev.end(), [](const ChainEvent& x, const ChainEvent& y) { return x.frame < y.frame; });
    return ev;
}

inline void applyChainEvent(Engine& e, const ChainEvent& ev) {
    switch (ev.kind) {
        case 'P': e.setParam(ev.a, static_cast<Param>(ev.b), ev.c); break;
        case 'H': e.noteOn(ev.a, ev.b); break;
        case 'V': e.setVelocityCurve(ev.a, ev.b); break;
        case 'O': e.setOutput(ev.a, ev.b); break;
        case 'B': e.setBusEnabled(ev.a, ev.b != 0); break;
        case 'U': e.setMute(ev.a, ev.b != 0); break;
        case 'L': e.setSolo(ev.a, ev.b != 0); break;
        case 'M': e.setMasterLevel(ev.a); break;
        case 'N': e.noiseIndependent = ev.a != 0; break;
        case 'S': e.echoSync = ev.a != 0; break;
        case 'T': e.setEchoTempo(ev.a); break;
        case 'D': e.setEchoDivision(ev.a); break;
        default: break;
    }
}

}  // namespace tavo::test
