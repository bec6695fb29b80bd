#include "engine/Engine.h"

#include "engine/chain/ChannelEq.h"
#include "engine/chain/Click.h"
#include "engine/chain/Distortion.h"
#include "engine/chain/Echo.h"
#include "engine/core/EngineConstants.h"
#include "engine/core/FixedPoint.h"
#include "engine/chain/Mix.h"
#include "engine/noise/NoiseChannel.h"
#include "engine/noise/NoiseLanes.h"
#include "engine/noise/NoiseSource.h"
#include "engine/chain/OutputStage.h"
#include "engine/core/Tables.h"
#include "engine/core/TickSchedule.h"
#include "engine/tone/ToneChannel.h"
#include "engine/tone/ToneRandom.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tavo {

namespace {

struct PendingHit {
    int channel = 0;
    int velocity = 0;
    int pitchOffset = 0;
};

// A fixed-capacity list: room reserved once, appends beyond it are refused.
template <typename T, int N>
struct FixedList {
    std::array<T, N> items{};
    int size = 0;

    bool full() const { return size >= N; }
    void clear() { size = 0; }
    void push(const T& v) {
        if (size < N) items[static_cast<size_t>(size++)] = v;
    }
    const T& operator[](int i) const { return items[static_cast<size_t>(i)]; }
};

bool validChannel(int c) { return c >= 0 && c < Engine::kChannels; }

// fx::word(fx::sat40(v)), with one test in the usual case: a v within 32 bits is
// its own word (v >> 16 is then within 16 bits, so neither saturation acts and the
// upper and lower halves are v's own bits).
inline int32_t wordOf40(int64_t v) {
    if (static_cast<int32_t>(v) == v) [[likely]] return static_cast<int32_t>(v);
    return fx::word(fx::sat40(v));
}

}  // namespace

struct Engine::State {
    // Settings.
    std::array<ChannelParams, 6> params{};
    int masterLevel = 127;
    int echoTempo = 90;
    int echoDivision = 2;
    int midiChannel = 0;
    double hostTempo = 120.0;
    bool hostTempoValid = false;
    std::array<bool, 7> busEnabled{true, true, true, true, true, true, true};
    std::array<bool, 6> mute{};
    std::array<bool, 6> solo{};
    std::array<int, 6> output{};
    // The bus each channel's mixer sum goes to: its output bus, or 0 (main) while
    // that bus is disabled. Kept up to date by setOutput and setBusEnabled.
    std::array<int, 6> routes{};
    std::array<int, 6> midiNote{36, 37, 38, 39, 40, 41};
    std::array<int, 6> velocityCurve{};
    std::array<bool, 6> chromatic{};
    std::array<int, 6> chromaticChannel{1, 2, 3, 4, 5, 6};

    // Run-time state.
    std::array<std::atomic<uint32_t>, 6> hits{};
    // Two lists, swapped at a frame start that has hits: hits queued now wait for the next frame.
    std::array<FixedList<PendingHit, kMaxPendingHits>, 2> hitLists{};
    // The list hits are queued to now (one of hitLists).
    FixedList<PendingHit, kMaxPendingHits>* pendingList = &hitLists[0];
    std::array<int, 6> pitchOffset{};
    uint64_t frames = 0;
    // Each channel's 16-bit tick counter counts frames from its own phase: the
    // counter of channel c is tickBase + tickPhase[c] (wrapping), so one increment
    // per frame advances all six. ticksInStep: all six phases are equal (every
    // channel re-phased at the same frames, or never); ticksAgreeMod16: they agree
    // in their low four bits (as after any frame that re-phased them all).
    uint16_t tickBase = 0;
    std::array<uint16_t, 6> tickPhase{};
    bool ticksInStep = true;
    bool ticksAgreeMod16 = true;
    // Bit c set while channel c's tone may have a timed wave switch counting down
    // (set after every call that can schedule one, cleared once its count is out),
    // so waveTick runs only on those channels; on the others it would do nothing.
    unsigned waveSwitching = 0;
    EchoList echoes;
    FixedList<EchoTrigger, EchoList::kCapacity> echoStarts;
    std::array<EchoList::Record, EchoList::kCapacity> served{};
    XorShiftRandom random;

    // Components.
    NoiseSource noiseSource;
    std::array<NoiseChannel, 6> noise;
    NoiseLanes noiseLanes;  // the six noise filters, stepped together (noise[i] is attached to lane i)
    std::array<Click, 6> clicks;
    ClickLanes clickLanes;  // the six click filters, stepped together (loaded from clicks[i] into lane i)
    std::array<ToneChannel, 6> tones;
    std::array<Distortion, 6> distortions;
    std::array<ChannelEq, 6> eqs;
    // The six equalisers, stepped together (their coefficients copied from eqs[i] into
    // lane i); their outputs, left in eqLanes.out, are what the mixer reads next frame.
    EqLanes eqLanes;
    OutputStage outputStage;

    FixedList<PendingHit, kMaxPendingHits>& pending() {
        return *pendingList;
    }

    int p(int c, Param param) const { return params[static_cast<size_t>(c)][param]; }

    ToneSettings toneSettings(int c) const {
        ToneSettings s;
        s.wave = waveCodeFromIndex(p(c, Param::tone_wave));
        s.spectra = p(c, Param::tone_spectra);
        s.timbre = p(c, Param::tone_timbre);
        s.timbEnv = p(c, Param::tone_timb_env);
        s.timbDec = p(c, Param::tone_timb_dec);
        s.punch = p(c, Param::tone_punch);
        s.decayType = p(c, Param::tone_decay_type);
        s.decay = p(c, Param::tone_decay);
        s.decLo = p(c, Param::tone_dec_lo);
        s.pitch = p(c, Param::tone_pitch);
        s.bend = p(c, Param::tone_bend);
        s.bendTime = p(c, Param::tone_bend_time);
        return s;
    }

    NoiseEnvSettings noiseEnvSettings(int c) const {
        NoiseEnvSettings s;
        s.mode = p(c, Param::noise_atk_mode);
        s.attack = p(c, Param::noise_attack);
        s.decay = p(c, Param::noise_decay);
        s.decayType = p(c, Param::noise_decay_type);
        s.decLo = p(c, Param::noise_dec_lo);
        return s;
    }

    uint64_t now() const { return frames << 32; }

    void updateRoutes() {
        for (size_t i = 0; i < 6; ++i) {
            const int bus = output[i];
            routes[i] = busEnabled[static_cast<size_t>(bus)] ? bus : 0;
        }
        outputStage.setRoutes(routes);
    }

    uint64_t echoInterval(bool echoSync) const {
        return echo::interval(echoSync, echoDivision, echoTempo, hostTempo, hostTempoValid);
    }

    void applyParam(int c, Param param, int previous) {
        const auto i = static_cast<size_t>(c);
        const int value = p(c, param);
        switch (param) {
            case Param::noise_filter_type:
            case Param::mix: {
                const int m = p(c, Param::mix);
                const int type = p(c, Param::noise_filter_type);
                tones[i].setGain(mix::toneGain(m));
                noise[i].setNoiseWord(mix::noiseWord(m, type));
                if (param == Param::noise_filter_type) noise[i].setFilterType(static_cast<FilterType>(type));
                break;
            }
            case Param::noise_filter_freq: noise[i].setFilterFreq(value); break;
            case Param::noise_filter_res: noise[i].setFilterRes(value); break;
            case Param::dist_amount:
            case Param::dist_type:
                distortions[i].set(p(c, Param::dist_amount), static_cast<DistType>(p(c, Param::dist_type)));
                break;
            case Param::eq_gain:
            case Param::eq_freq:
                eqLanes.set(c, eqs[i], p(c, Param::eq_freq), p(c, Param::eq_gain));
                break;
            case Param::echo_feedback:
                if (previous >= 0 && ((previous <= kEchoSeriesMaxFeedback) != (value <= kEchoSeriesMaxFeedback)))
                    echoes.purge(c);
                break;
            case Param::level: outputStage.setLevel(c, value); break;
            case Param::tone_wave: {
                if (previous < 0) break;
                const int code = waveCodeFromIndex(value);
                if (code != tones[i].targetWave()) tones[i].changeWave(code, kWaveSwitchFrames, true);
                noteWaveSwitch(c);
                break;
            }
            case Param::tone_spectra:
            case Param::tone_timbre: {
                if (previous < 0) break;
                ToneSettings s = tones[i].settings;
                s.wave = tones[i].targetWave();
                s.spectra = p(c, Param::tone_spectra);
                s.timbre = p(c, Param::tone_timbre);
                tones[i].set(s, 0);
                noteWaveSwitch(c);
                break;
            }
            case Param::pan: outputStage.setPan(c, value); break;
            default:
                // Latched at the next hit or echo start, read at each hit, or never read.
                break;
        }
    }

    void noteWaveSwitch(int c) {
        if (tones[static_cast<size_t>(c)].switchCount > 0) waveSwitching |= 1u << c;
    }

    uint16_t tickCounter(size_t i) const { return static_cast<uint16_t>(tickBase + tickPhase[i]); }

    void latch(int c) {
        const auto i = static_cast<size_t>(c);
        tones[i].finishWaveSwitch();
        tones[i].set(toneSettings(c), 0);
        noteWaveSwitch(c);
        noise[i].setEnvSettings(noiseEnvSettings(c));
        noise[i].setFilterEnv(p(c, Param::noise_filter_env));
        clickLanes.set(c, clicks[i], p(c, Param::click_type), p(c, Param::click_level));
    }

    void choke(int c) {
        if (p(c, Param::mute_group) == 0) return;
        int members = 0;
        for (int j = 0; j < kChannels; ++j)
            if (p(j, Param::mute_group) != 0) ++members;
        for (int j = 0; j < kChannels; ++j) {
            if (j == c) continue;
            if (members == 1) {
                echoes.purge(j);
            } else if (p(j, Param::mute_group) != 0) {
                noise[static_cast<size_t>(j)].choke();
                tones[static_cast<size_t>(j)].choke();
                echoes.purge(j);
            }
        }
    }

    void startHit(int c, int velocity, bool echoSync) {
        const auto i = static_cast<size_t>(c);
        const int level = tavo::velocityCurve(velocityCurve[i], velocity);
        if (velocity >= kChokeVelocity) choke(c);
        EchoList::Record record;
        record.channel = c;
        echo::recordForHit(level, p(c, Param::echo_feedback), record.level, record.count);
        record.pitchOffset = pitchOffset[i];
        record.due = now() + echoInterval(echoSync);
        echoes.append(record);
        latch(c);
        tones[i].pitchOffset = pitchOffset[i];
        tones[i].trigger(level, random, c);
        noteWaveSwitch(c);
        noise[i].trigger(level, false);
        clickLanes.trigger(c, clicks[i], level);
    }

    void startEcho(const EchoTrigger& t) {
        const auto i = static_cast<size_t>(t.channel);
        pitchOffset[i] = t.pitchOffset;
        latch(t.channel);
        tones[i].pitchOffset = pitchOffset[i];
        tones[i].trigger(t.level, random, t.channel);
        noteWaveSwitch(t.channel);
        noise[i].trigger(t.level, true);
        clickLanes.trigger(t.channel, clicks[i], t.level);
    }

    void runGroup(size_t i, TickGroup group) {
        switch (group) {
            case TickGroup::F2:
                noise[i].tickF2();
                clickLanes.tickF2(static_cast<int>(i), clicks[i]);
                tones[i].tickF2();
                break;
            case TickGroup::F4:
                clicks[i].tickF4();
                tones[i].tickF4();
                break;
            case TickGroup::F16:
                clicks[i].tickF16();
                tones[i].tickF16();
                break;
            case TickGroup::F32:
                noise[i].tickF32();
                tones[i].tickF32();
                break;
            case TickGroup::F256:
                tones[i].tickF256();
                noise[i].tickF256();
                break;
            case TickGroup::None: break;
        }
    }

    // Serves the due records of the echo store (called when anyRecordDue).
    [[gnu::noinline]] void serveEchoes(bool echoSync) {
        const uint64_t t = now();
        // The due records leave the store in order; the others keep theirs.
        const int n = echoes.takeDue(t, served.data());
        if (n == 0) return;
        const uint64_t step = echoInterval(echoSync);  // the same for every record served now
        echoStarts.clear();
        for (int k = 0; k < n; ++k) {
            EchoList::Record r = served[static_cast<size_t>(k)];
            const EchoChannelParams ep{p(r.channel, Param::echo_feedback), p(r.channel, Param::echo_amount)};
            EchoTrigger trig;
            bool again = false;
            if (echo::due(r.channel, r.level, r.count, r.pitchOffset, ep, trig, again)) echoStarts.push(trig);
            if (again) {
                // Re-queued at the end, after the records that stayed, in serving order.
                r.due += step;
                echoes.append(r);
            }
        }
        for (int k = 0; k < echoStarts.size; ++k) startEcho(echoStarts[k]);
    }

    // A channel with a hit or an audible due echo record starts this frame: its tick
    // counter is re-phased to 8 within its 16-frame cycle first.
    [[gnu::noinline]] void rephaseTicks(bool echoDue) {
        const auto& hitsNow = pending();
        std::array<bool, 6> due{};
        if (echoDue) echoes.dueChannels(now(), due);
        for (int k = 0; k < hitsNow.size; ++k) due[static_cast<size_t>(hitsNow[k].channel)] = true;
        for (size_t i = 0; i < 6; ++i) {
            if (!due[i]) continue;
            tickPhase[i] = static_cast<uint16_t>(rephasedTickCounter(tickCounter(i)) - tickBase);
        }
        ticksInStep = true;
        ticksAgreeMod16 = true;
        for (size_t i = 1; i < 6; ++i) {
            ticksInStep = ticksInStep && tickPhase[i] == tickPhase[0];
            ticksAgreeMod16 = ticksAgreeMod16 && ((tickPhase[i] ^ tickPhase[0]) & 15) == 0;
        }
    }

    [[gnu::noinline]] void runWaveTicks() {
        for (int c = 0; c < kChannels; ++c) {
            const auto i = static_cast<size_t>(c);
            if ((waveSwitching & (1u << c)) == 0) continue;
            tones[i].waveTick();
            if (tones[i].switchCount <= 0) waveSwitching &= ~(1u << c);
        }
    }

    // Swaps the hit lists (hits queued from now on go to the other, empty, list) and
    // starts the hits of the one taken.
    [[gnu::noinline]] void startHits(bool echoSync) {
        auto& hitsNow = pending();
        pendingList = pendingList == &hitLists[0] ? &hitLists[1] : &hitLists[0];
        pending().clear();
        for (int k = 0; k < hitsNow.size; ++k) {
            const PendingHit& h = hitsNow[k];
            pitchOffset[static_cast<size_t>(h.channel)] = h.pitchOffset;
            startHit(h.channel, h.velocity, echoSync);
        }
        hitsNow.clear();
    }

    void frameStart(bool echoSync) {
        const bool anyHit = pending().size > 0;
        const bool echoDue = echoes.anyRecordDue(now());
        if (echoDue || anyHit) rephaseTicks(echoDue);
        // Each channel's components change only their own state, so the wave ticks
        // of all channels may run before the tick groups (per channel the order stays
        // wave tick, then group).
        if (waveSwitching != 0) runWaveTicks();
        // A counter that is not a multiple of 16 runs F2, F4, F16 or nothing, decided
        // by its low four bits alone: channels agreeing in those run the same group.
        const uint16_t counter0 = tickCounter(0);
        if (ticksInStep || (ticksAgreeMod16 && (counter0 & 15) != 0)) {
            switch (tickGroup(counter0)) {
                case TickGroup::F2:
#pragma GCC unroll 6
                    for (size_t i = 0; i < 6; ++i) runGroup(i, TickGroup::F2);
                    break;
                case TickGroup::F4:
#pragma GCC unroll 6
                    for (size_t i = 0; i < 6; ++i) runGroup(i, TickGroup::F4);
                    break;
                case TickGroup::F16:
#pragma GCC unroll 6
                    for (size_t i = 0; i < 6; ++i) runGroup(i, TickGroup::F16);
                    break;
                case TickGroup::F32:
                    for (size_t i = 0; i < 6; ++i) runGroup(i, TickGroup::F32);
                    break;
                case TickGroup::F256:
                    for (size_t i = 0; i < 6; ++i) runGroup(i, TickGroup::F256);
                    break;
                case TickGroup::None: break;
            }
        } else {
            for (size_t i = 0; i < 6; ++i) runGroup(i, tickGroup(tickCounter(i)));
        }
        // Without hits the lists need no swap: both are empty.
        if (anyHit) startHits(echoSync);
        // Only hits change the store between the two tests: they may queue records
        // (due one interval later) or purge some.
        if (anyHit ? echoes.anyRecordDue(now()) : echoDue) serveEchoes(echoSync);
    }

    // The chain after the tone: the tone plus noise sum, the distortion, the click
    // and the EQ, whose result the mixer reads next frame.
    template <bool kTaps>
    void finishChannels(const std::array<int64_t, 6>& tone, const std::array<int32_t, 6>& clickOut, FrameTaps* taps) {
#pragma GCC unroll 6
        for (size_t i = 0; i < 6; ++i) {
            // The noise filter's output x 65536 >> the noise exponent, made in the lanes.
            const auto noiseTerm = static_cast<int64_t>(noiseLanes.term[i]);
            // A sum whose quarter is within 32 bits is within 34 bits, so sat40
            // cannot act: one test of the distortion input covers both.
            int64_t sum = tone[i] + noiseTerm;
            int64_t dist;
            if (const int64_t quarter = sum >> 2; static_cast<int32_t>(quarter) == quarter) [[likely]] {
                dist = distortions[i].processWord(static_cast<int32_t>(quarter));
            } else {
                sum = fx::sat40(sum);
                dist = distortions[i].process(sum >> 2);
            }
            const int32_t word = wordOf40(dist + static_cast<int64_t>(clickOut[i]) * 65536);
            eqLanes.in[i] = word;
            if constexpr (kTaps) {
                taps->toneNoise[i] = sum;
                taps->distortionIn[i] = sum >> 2;
                taps->distortionOut[i] = dist;
                taps->channelWord[i] = word;
            }
        }
        // The six equalisers step together.
        eqLanes.step();
        if constexpr (kTaps) {
            for (size_t i = 0; i < 6; ++i) taps->eqOut[i] = eqLanes.out[i];
        }
    }

    void render(BusFrame& out, FrameTaps* taps, bool noiseIndependent, bool echoSync) {
        frameStart(echoSync);

        // The noise words go where the noise filters' step reads them. Words from
        // the shared stream need only that stream; the independent ones are brought
        // up to date when they are read again.
        std::array<int32_t, 6>& noiseWords = noiseLanes.noise;
        if (noiseIndependent) [[unlikely]] {
            if (noiseSource.behind != 0) noiseSource.catchUp();
            noiseSource.step();
            for (int c = 0; c < kChannels; ++c) noiseWords[static_cast<size_t>(c)] = noiseSource.word(c, true);
        } else {
            // Shared words: one for the even channels, one for the odd ones.
            noiseSource.stepShared();
            const int32_t even = noiseSource.word(0, false);
            const int32_t odd = noiseSource.word(1, false);
            for (size_t c = 0; c < 6; c += 2) {
                noiseWords[c] = even;
                noiseWords[c + 1] = odd;
            }
        }

        // The mixer reads the previous frame's channel outputs and the clicks add
        // their previous output to this frame's chain, so both can run first. Then
        // the noise voices and the tones, each over the six channels: the channels
        // are independent, so the six computations can overlap in the processor.
        // The loops over the six channels are unrolled (here and in the tick groups):
        // each channel's components are then addressed at fixed offsets, with no
        // per-array pointer steps or loop counter.
        outputStage.mix(eqLanes.out, out);
        // The clicks step together; their outputs before the step are this frame's.
        clickLanes.step(noiseWords);
        const std::array<int32_t, 6>& clickOut = clickLanes.previous;
#pragma GCC unroll 6
        for (size_t i = 0; i < 6; ++i) noiseLanes.env[i] = noise[i].envelopeValue();
        std::array<int64_t, 6> tone;
#pragma GCC unroll 6
        for (size_t i = 0; i < 6; ++i) tone[i] = tones[i].process();
        // The six noise filters step together, their inputs (envelope value times
        // noise word) formed in the same vector code. After the tones, the values
        // stored one by one above are read as vectors from the cache, not forwarded
        // from stores.
        noiseLanes.stepFrom();
        // Then channel by channel the rest of the chain, whose values the taps copy
        // as they are made (the test for taps made once, not per channel).
        if (taps != nullptr) {
            finishChannels<true>(tone, clickOut, taps);
        } else {
            finishChannels<false>(tone, clickOut, nullptr);
        }

        ++frames;
        if ((frames & 3) == 2) outputStage.tickSmoothers();
        ++tickBase;
    }
};

Engine::Engine() : state(std::make_unique<State>()) {
    State& s = *state;
    for (int c = 0; c < kChannels; ++c) s.noise[static_cast<size_t>(c)].attach(&s.noiseLanes, c);
    s.outputStage.setMaster(s.masterLevel);
    // Every parameter passed on once (this sets the EQs and the mixer gains), then
    // latched as at a hit (the tone settings, noise envelope and clicks).
    for (int c = 0; c < kChannels; ++c) {
        for (int p = 0; p < kNumParams; ++p) s.applyParam(c, static_cast<Param>(p), -1);
        s.latch(c);
    }
    for (int c = 0; c < kChannels; ++c) {
        s.noteWaveSwitch(c);
        s.clickLanes.load(c, s.clicks[static_cast<size_t>(c)]);
    }
}

Engine::~Engine() = default;

void Engine::setParam(int channel, Param p, int value) {
    if (!validChannel(channel)) return;
    const int i = static_cast<int>(p);
    if (i < 0 || i >= kNumParams) return;
    int32_t& stored = state->params[static_cast<size_t>(channel)][p];
    const int previous = stored;
    stored = std::clamp(value, 0, paramInfo(p).max);
    state->applyParam(channel, p, previous);
}

const ChannelParams& Engine::params(int channel) const {
    return state->params[static_cast<size_t>(std::clamp(channel, 0, kChannels - 1))];
}

void Engine::setMasterLevel(int level) {
    state->masterLevel = std::clamp(level, 0, 127);
    state->outputStage.setMaster(state->masterLevel);
}

void Engine::setEchoTempo(int code) { state->echoTempo = std::clamp(code, 0, 570); }
void Engine::setEchoDivision(int division) { state->echoDivision = std::clamp(division, 0, 10); }
void Engine::setMidiChannel(int midiChannel) { state->midiChannel = std::clamp(midiChannel, 0, 16); }

void Engine::setHostTempo(double bpm, bool valid) {
    // A tempo that is not finite or below 1 BPM would make the interval overflow.
    const bool ok = valid && std::isfinite(bpm) && bpm >= 1.0;
    state->hostTempoValid = ok;
    if (ok) state->hostTempo = bpm;
}

void Engine::setMute(int channel, bool mute) {
    if (!validChannel(channel)) return;
    state->mute[static_cast<size_t>(channel)] = mute;
    updateMutes();
}

void Engine::setSolo(int channel, bool solo) {
    if (!validChannel(channel)) return;
    state->solo[static_cast<size_t>(channel)] = solo;
    updateMutes();
}

void Engine::updateMutes() {
    const bool anySolo = std::any_of(state->solo.begin(), state->solo.end(), [](bool b) { return b; });
    for (size_t c = 0; c < 6; ++c) {
        const bool muted = state->mute[c] || (anySolo && !state->solo[c]);
        state->outputStage.setMuted(static_cast<int>(c), muted);
    }
}

void Engine::setOutput(int channel, int bus) {
    if (!validChannel(channel)) return;
    state->output[static_cast<size_t>(channel)] = (bus >= 0 && bus <= 6) ? bus : 0;
    state->updateRoutes();
}

void Engine::setBusEnabled(int bus, bool enabled) {
    if (bus < 1 || bus > 6) return;
    state->busEnabled[static_cast<size_t>(bus)] = enabled;
    state->updateRoutes();
}

void Engine::setMidiNote(int channel, int note) {
    if (validChannel(channel)) state->midiNote[static_cast<size_t>(channel)] = std::clamp(note, 0, 127);
}

void Engine::setVelocityCurve(int channel, int curve) {
    if (validChannel(channel)) state->velocityCurve[static_cast<size_t>(channel)] = std::clamp(curve, 0, 5);
}

void Engine::setChromatic(int channel, bool chromatic) {
    if (validChannel(channel)) state->chromatic[static_cast<size_t>(channel)] = chromatic;
}

void Engine::setChromaticChannel(int channel, int midiChannel) {
    if (validChannel(channel))
        state->chromaticChannel[static_cast<size_t>(channel)] = std::clamp(midiChannel, 1, 16);
}

void Engine::finishWaveSwitches() {
    for (auto& tone : state->tones) tone.finishWaveSwitch();
}

void Engine::noteOn(int channel, int velocity) {
    if (!validChannel(channel) || velocity <= 0) return;
    trigger(channel, std::min(velocity, 127), 0);
}

void Engine::noteOnNote(int note, int velocity, int midiChannel) {
    if (note < 0 || note > 127 || velocity <= 0) return;
    velocity = std::min(velocity, 127);
    bool taken = false;
    for (int c = 0; c < kChannels; ++c) {
        const auto i = static_cast<size_t>(c);
        if (state->chromatic[i] && state->chromaticChannel[i] == midiChannel) {
            trigger(c, velocity, 2 * note - 120);
            taken = true;
        }
    }
    if (taken) return;
    if (state->midiChannel != 0 && state->midiChannel != midiChannel) return;
    for (int c = 0; c < kChannels; ++c) {
        const auto i = static_cast<size_t>(c);
        if (!state->chromatic[i] && state->midiNote[i] == note) trigger(c, velocity, 0);
    }
}

void Engine::trigger(int channel, int velocity, int pitchOffset) {
    if (!validChannel(channel)) return;
    auto& list = state->pending();
    if (list.full()) return;
    state->hits[static_cast<size_t>(channel)].fetch_add(1, std::memory_order_relaxed);
    list.push({channel, std::clamp(velocity, 1, 127), pitchOffset});
}

void Engine::purgeEcho(int channel) { state->echoes.purge(channel); }

void Engine::renderFrame(BusFrame& out, FrameTaps* taps) {
    state->render(out, taps, noiseIndependent, echoSync);
}

uint32_t Engine::hitCount(int channel) const {
    if (!validChannel(channel)) return 0;
    return state->hits[static_cast<size_t>(channel)].load(std::memory_order_relaxed);
}

uint64_t Engine::frameCount() const { return state->frames; }

int64_t Engine::toneOutput(int channel) const {
    return validChannel(channel) ? state->tones[static_cast<size_t>(channel)].output : 0;
}

int Engine::noiseEnvelopeValue(int channel) const {
    return validChannel(channel) ? state->noise[static_cast<size_t>(channel)].envelopeValue() : 0;
}

int Engine::noiseEnvelopeExponent(int channel) const {
    return validChannel(channel) ? state->noise[static_cast<size_t>(channel)].exponent : 0;
}

double Engine::noiseEnvelopeLevel(int channel) const {
    if (!validChannel(channel)) return 0.0;
    const NoiseChannel& n = state->noise[static_cast<size_t>(channel)];
    return std::ldexp(n.envelopeValue() / 32768.0, -n.exponent);
}

bool Engine::hasPendingEcho() const { return state->echoes.anyAudible(); }

}  // namespace tavo
