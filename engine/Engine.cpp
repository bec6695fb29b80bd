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
#include <cstddef>
#include <limits>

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

// The values t in [first, first + n) with t mod m == r (0 <= r < m).
inline uint64_t countIn(uint64_t first, uint64_t n, uint64_t r, uint64_t m) {
    const uint64_t at = first + (r + m - first % m) % m;
    return at >= first + n ? 0 : (first + n - 1 - at) / m + 1;
}

// The parameters whose change reaches a channel's running state at once (the
// others are read at the next hit, or by the mixer or the echo store only).
bool reachesChannelState(Param p) {
    switch (p) {
        case Param::noise_filter_type:
        case Param::mix:
        case Param::noise_filter_freq:
        case Param::noise_filter_res:
        case Param::dist_amount:
        case Param::dist_type:
        case Param::eq_gain:
        case Param::eq_freq:
        case Param::tone_wave:
        case Param::tone_spectra:
        case Param::tone_timbre: return true;
        default: return false;
    }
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

    // ---- Rest (see Engine.h) ----
    // resting: bit c set while channel c is not stepped frame by frame. ticking: the
    // resting channels whose tick groups still run (their slow state still settles);
    // the others' ticks are brought up to date in closed form when they wake.
    // steppingTones: the resting channels whose tone still runs its frame
    // (ToneChannel::Rest::Stepping). stepPairs: bit p set while lane pair p
    // (channels 2p, 2p + 1) has a channel awake or an equaliser stepping, so the
    // lanes step it (a resting channel's noise and click lanes stand still in it).
    unsigned resting = 0;
    unsigned ticking = 0;
    unsigned steppingTones = 0;
    // The resting channels whose equaliser keeps stepping on the word they rest with
    // (it has not settled: a limit cycle of its rounding).
    unsigned eqStepping = 0;
    unsigned stepPairs = 7;
    bool restEnabled = true;
    // The first frame whose phase steps a resting channel has not taken yet.
    std::array<uint64_t, 6> restFrame{};
    // For a rest without ticks: the first frame whose ticks were left out, and the
    // channel's tick counter in it.
    std::array<uint64_t, 6> restTickFrame{};
    std::array<uint16_t, 6> restCounter{};
    // A resting channel's chain values, the same every frame: its tone plus noise
    // term, the distortion's input and output (FrameTaps).
    std::array<std::array<int64_t, 3>, 6> restChain{};
    // The frame count at which a channel is tested next (an awake one for rest, a
    // ticking one for a rest without ticks), and the least of them.
    std::array<uint64_t, 6> nextRestTest{};
    uint64_t nextRestTestAny = 0;
    // Room for the rest test's two copies of a tone channel.
    alignas(ToneChannel) std::array<std::byte, sizeof(ToneChannel)> scratchA;
    alignas(ToneChannel) std::array<std::byte, sizeof(ToneChannel)> scratchB;
    // Frames between the tests of a channel: after one that found it sounding, and
    // after one that found it silent but not yet settled.
    static constexpr uint64_t kRestRetest = 64;
    static constexpr uint64_t kRestRetestSettling = 256;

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

    bool rests(size_t i) const { return ((resting >> i) & 1u) != 0; }

    void updateStepPairs() {
        const unsigned live = ~resting | eqStepping;
        stepPairs = 0;
        for (unsigned p = 0; p < 3; ++p)
            if (((live >> (2 * p)) & 3u) != 0) stepPairs |= 1u << p;
    }

    enum class RestMode { None, Ticking, Still };

    // Whether and how channel c may rest from the next frame, tested on its state
    // after this frame (see "Rest" in Engine.h); chain gets its chain values and
    // eqSettled whether its equaliser stands still too. The cheap tests come first;
    // sets the channel's next test when it may not.
    RestMode mayRest(int c, ToneChannel::Rest& kind, std::array<int64_t, 3>& chain, bool& eqSettled) {
        const auto i = static_cast<size_t>(c);
        const ToneChannel& tone = tones[i];
        const bool quiet = noise[i].atRest() && noiseLanes.laneAtRest(c) && clickLanes.atRest(c, clicks[i]);
        kind = quiet ? tone.restKind() : ToneChannel::Rest::None;
        // A stepping tone's frame gives 0 while silent; a frozen one may hold the
        // constant output of a settled filter (tested below).
        if (kind == ToneChannel::Rest::Stepping && tone.output != 0) kind = ToneChannel::Rest::None;
        if (kind != ToneChannel::Rest::None) {
            // The distortion's input: the tone's output plus the noise filter's term,
            // both standing still (as finishChannels forms it). A sample-and-hold must
            // hold what it passes (its output is its input on the frames it samples),
            // and a ring modulator be fed 0, for their outputs to stand still.
            int64_t sum = tone.output + static_cast<int64_t>(noiseLanes.term[i]);
            if (static_cast<int32_t>(sum >> 2) != (sum >> 2)) sum = fx::sat40(sum);
            const int64_t x = sum >> 2;
            const Distortion& d = distortions[i];
            if ((d.mode == 1 && int64_t{d.heldSample} * 65536 != x) || (d.mode == 2 && x != 0)) {
                kind = ToneChannel::Rest::None;
            } else {
                // The chain's word: the distortion of that input plus the click that
                // stands still; the equaliser keeps taking it.
                Distortion probe = distortions[i];
                chain = {sum, x, probe.process(x)};
                if (wordOf40(chain[2] + static_cast<int64_t>(clickLanes.previous[i]) * 65536) != eqLanes.in[i])
                    kind = ToneChannel::Rest::None;
            }
        }
        if (kind == ToneChannel::Rest::None) {
            nextRestTest[i] = frames + kRestRetest;
            return RestMode::None;
        }
        nextRestTest[i] = frames + kRestRetestSettling;
        // A frame that moves more than the phases: a filter still ringing below one level step.
        if (kind == ToneChannel::Rest::Frozen && !tone.restFrameExact(scratchA.data(), scratchB.data()))
            return RestMode::None;
        eqSettled = eqLanes.settled(c);
        if (tone.restTicksExact(scratchA.data(), scratchB.data())) return RestMode::Still;
        // The slow state still settles: the ticks keep running, which the frame may
        // skip only while its filters hold 0 (their coefficients may still move).
        if (tone.output != 0 || (kind == ToneChannel::Rest::Frozen && !tone.restStatesClear())) return RestMode::None;
        return RestMode::Ticking;
    }

    // A channel that rests without ticks from the next frame on.
    void stillFrom(size_t i) {
        ticking &= ~(1u << i);
        restTickFrame[i] = frames;
        restCounter[i] = tickCounter(i);
    }

    // After a frame: the awake channels due for a test are tested, and rest from the
    // next frame when they may; ticking ones due for a test rest without ticks when
    // their ticks have settled.
    [[gnu::noinline]] void testRests() {
        uint64_t next = std::numeric_limits<uint64_t>::max();
        for (int c = 0; c < kChannels; ++c) {
            const auto i = static_cast<size_t>(c);
            const unsigned bit = 1u << c;
            if ((resting & bit) != 0 && (ticking & bit) == 0) continue;
            if (frames >= nextRestTest[i]) {
                if (!restEnabled) {
                    nextRestTest[i] = std::numeric_limits<uint64_t>::max();
                } else if ((resting & bit) != 0) {
                    if (tones[i].restTicksExact(scratchA.data(), scratchB.data())) {
                        stillFrom(i);
                        continue;
                    }
                    nextRestTest[i] = frames + kRestRetestSettling;
                } else {
                    ToneChannel::Rest kind = ToneChannel::Rest::None;
                    std::array<int64_t, 3> chain{};
                    bool eqSettled = false;
                    const RestMode mode = mayRest(c, kind, chain, eqSettled);
                    if (mode != RestMode::None) {
                        resting |= bit;
                        if (kind == ToneChannel::Rest::Stepping) steppingTones |= bit;
                        if (!eqSettled) eqStepping |= bit;
                        restFrame[i] = frames;
                        restChain[i] = chain;
                        noiseLanes.holdLane(c);
                        // Its tone has no switch counting (restKind): a wave tick would do nothing.
                        waveSwitching &= ~bit;
                        if (mode == RestMode::Still) {
                            stillFrom(i);
                            continue;
                        }
                        ticking |= bit;
                    }
                }
            }
            next = std::min(next, nextRestTest[i]);
        }
        nextRestTestAny = next;
        updateStepPairs();
    }

    // The phase steps of the frames a resting channel skipped since restFrame: its
    // tone's (unless its frame keeps running) and its distortion's.
    void catchUpPhases(size_t i) {
        const uint64_t n = frames - restFrame[i];
        restFrame[i] = frames;
        if (n == 0) return;
        if (((steppingTones >> i) & 1u) == 0) tones[i].restFrames(n);
        // A sample-and-hold or ring distortion steps its phase every frame.
        Distortion& d = distortions[i];
        const auto k = static_cast<uint32_t>(n & 0xFFFFu);
        if (d.mode == 1) d.holdPhase = static_cast<uint16_t>(d.holdPhase + (static_cast<uint32_t>(d.holdIncrement) & 0xFFFFu) * k);
        if (d.mode == 2) d.ringPhase = static_cast<uint16_t>(d.ringPhase + (static_cast<uint32_t>(d.ringIncrement) & 0xFFFFu) * k);
    }

    // A ticking resting channel's tick group of this frame. The increments the
    // phases step by change only on F32 (ToneChannel::tickF32), so the phases take
    // the frames before it first.
    void restingTick(size_t i) {
        const TickGroup group = tickGroup(tickCounter(i));
        if (group == TickGroup::F32) catchUpPhases(i);
        runGroup(i, group);
    }

    // Brings a resting channel up to date with the frames it was not stepped and
    // steps it again from this frame on.
    void wake(int c) {
        const auto i = static_cast<size_t>(c);
        const unsigned bit = 1u << c;
        if ((ticking & bit) == 0) {
            // Its tick groups in those frames: F2 on odd counters, F4 on counters 2 mod 4
            // (core/TickSchedule.h); the other groups found nothing to change.
            const uint64_t n = frames - restTickFrame[i];
            const uint64_t first = restCounter[i];
            tones[i].restTicks(countIn(first, n, 1, 2), countIn(first, n, 2, 4));
        }
        catchUpPhases(i);
        resting &= ~bit;
        ticking &= ~bit;
        steppingTones &= ~bit;
        eqStepping &= ~bit;
        updateStepPairs();
        nextRestTest[i] = frames + kRestRetest;
        nextRestTestAny = std::min(nextRestTestAny, nextRestTest[i]);
    }

    void wakeAll() {
        for (int c = 0; c < kChannels; ++c)
            if (rests(static_cast<size_t>(c))) wake(c);
    }

    // At a frame start: the resting channels this frame starts or chokes a voice on
    // (a queued hit, a due echo record that can sound, a choking hit in their mute
    // group) wake first.
    [[gnu::noinline]] void wakeForFrame() {
        unsigned due = 0;
        const auto& hitsNow = pending();
        for (int k = 0; k < hitsNow.size; ++k) {
            const PendingHit& h = hitsNow[k];
            due |= 1u << h.channel;
            if (h.velocity >= kChokeVelocity && p(h.channel, Param::mute_group) != 0) {
                for (int j = 0; j < kChannels; ++j)
                    if (p(j, Param::mute_group) != 0) due |= 1u << j;
            }
        }
        if (echoes.anyRecordDue(now())) {
            std::array<bool, 6> echoDue{};
            echoes.dueChannels(now(), echoDue);
            for (int c = 0; c < kChannels; ++c)
                if (echoDue[static_cast<size_t>(c)]) due |= 1u << c;
        }
        due &= resting;
        for (int c = 0; c < kChannels; ++c)
            if (((due >> c) & 1u) != 0) wake(c);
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

    // kResting: some channels rest (none of them starts a voice this frame, see
    // wakeForFrame); their tick groups are left out.
    template <bool kResting>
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
        if constexpr (kResting) {
            for (size_t i = 0; i < 6; ++i) {
                if (!rests(i)) {
                    runGroup(i, tickGroup(tickCounter(i)));
                } else if (((ticking >> i) & 1u) != 0) {
                    restingTick(i);
                }
            }
        } else if (ticksInStep || (ticksAgreeMod16 && (counter0 & 15) != 0)) {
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
    template <bool kTaps, bool kResting>
    void finishChannels(const std::array<int64_t, 6>& tone, const std::array<int32_t, 6>& clickOut, FrameTaps* taps) {
#pragma GCC unroll 6
        for (size_t i = 0; i < 6; ++i) {
            if constexpr (kResting) {
                if (rests(i)) {
                    // Its chain stands still: the word the equaliser keeps taking.
                    if constexpr (kTaps) restingTaps(i, taps);
                    continue;
                }
            }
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
        // The six equalisers step together (the pairs with a channel awake).
        if constexpr (kResting) {
            eqLanes.stepPairs(stepPairs);
        } else {
            eqLanes.step();
        }
        if constexpr (kTaps) {
            for (size_t i = 0; i < 6; ++i) taps->eqOut[i] = eqLanes.out[i];
        }
    }

    // The chain values of a resting channel: the ones it rests with, and the word
    // its equaliser takes.
    void restingTaps(size_t i, FrameTaps* taps) const {
        taps->toneNoise[i] = restChain[i][0];
        taps->distortionIn[i] = restChain[i][1];
        taps->distortionOut[i] = restChain[i][2];
        taps->channelWord[i] = eqLanes.in[i];
    }

    // A frame with every channel at rest and nothing starting: no wave tick, no
    // lane moves; only the ticks of the ticking channels, the noise stream, the
    // tones that keep stepping, the mixer and the counters run.
    [[gnu::noinline]] void renderAllResting(BusFrame& out, FrameTaps* taps) {
        if (ticking != 0) {
            for (size_t i = 0; i < 6; ++i)
                if (((ticking >> i) & 1u) != 0) restingTick(i);
        }
        // The words of the streams are not read: the shared stream steps, the
        // independent ones are brought up to date when they are read again.
        noiseSource.stepShared();
        if (steppingTones != 0) {
            for (size_t i = 0; i < 6; ++i)
                if (((steppingTones >> i) & 1u) != 0) tones[i].process();
        }
        // Six words of 0 mix to buses of 0 whatever the gains (the usual rest).
        const std::array<int32_t, 6>& words = eqLanes.out;
        if ((words[0] | words[1] | words[2] | words[3] | words[4] | words[5]) == 0) {
            out = {};
        } else {
            outputStage.mix(words, out);
        }
        // The mixer has read the outputs of the last frame; the equalisers that have
        // not settled step on.
        if (eqStepping != 0) eqLanes.stepPairs(stepPairs);
        if (taps != nullptr) {
            for (size_t i = 0; i < 6; ++i) {
                restingTaps(i, taps);
                taps->eqOut[i] = eqLanes.out[i];
            }
        }
        ++frames;
        if ((frames & 3) == 2) outputStage.tickSmoothers();
        ++tickBase;
    }

    void render(BusFrame& out, FrameTaps* taps, bool noiseIndependent, bool echoSync) {
        if (resting != 0) [[unlikely]] {
            const bool starts = pending().size > 0 || echoes.anyRecordDue(now());
            if (starts) wakeForFrame();
            if (resting == 0x3F && !starts) {
                renderAllResting(out, taps);
            } else if (resting != 0) {
                renderFrame<true>(out, taps, noiseIndependent, echoSync);
            } else {
                renderFrame<false>(out, taps, noiseIndependent, echoSync);
            }
        } else {
            renderFrame<false>(out, taps, noiseIndependent, echoSync);
        }
        if (frames >= nextRestTestAny) [[unlikely]] testRests();
    }

    // The frame start and the tones of a frame (Engine::renderVoices).
    void renderVoices(bool echoSync) {
        if (resting != 0) [[unlikely]] {
            if (pending().size > 0 || echoes.anyRecordDue(now())) wakeForFrame();
        }
        if (resting != 0) [[unlikely]] {
            frameStart<true>(echoSync);
            const unsigned frozen = resting & ~steppingTones;
            for (size_t i = 0; i < 6; ++i)
                if (((frozen >> i) & 1u) == 0) tones[i].process();
        } else {
            frameStart<false>(echoSync);
#pragma GCC unroll 6
            for (size_t i = 0; i < 6; ++i) tones[i].process();
        }
        ++frames;
        ++tickBase;
        if (frames >= nextRestTestAny) [[unlikely]] testRests();
    }

    template <bool kResting>
    void renderFrame(BusFrame& out, FrameTaps* taps, bool noiseIndependent, bool echoSync) {
        frameStart<kResting>(echoSync);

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
        if constexpr (kResting) {
            clickLanes.stepPairs(noiseWords, stepPairs);
        } else {
            clickLanes.step(noiseWords);
        }
        const std::array<int32_t, 6>& clickOut = clickLanes.previous;
#pragma GCC unroll 6
        for (size_t i = 0; i < 6; ++i) noiseLanes.env[i] = noise[i].envelopeValue();
        std::array<int64_t, 6> tone;
        if constexpr (kResting) {
            // A resting channel's tone is not stepped unless it keeps stepping; its
            // output (0) is not read.
            const unsigned frozen = resting & ~steppingTones;
            for (size_t i = 0; i < 6; ++i) tone[i] = ((frozen >> i) & 1u) != 0 ? 0 : tones[i].process();
        } else {
#pragma GCC unroll 6
            for (size_t i = 0; i < 6; ++i) tone[i] = tones[i].process();
        }
        // The six noise filters step together, their inputs (envelope value times
        // noise word) formed in the same vector code. After the tones, the values
        // stored one by one above are read as vectors from the cache, not forwarded
        // from stores.
        if constexpr (kResting) {
            noiseLanes.stepFromPairs(stepPairs);
        } else {
            noiseLanes.stepFrom();
        }
        // Then channel by channel the rest of the chain, whose values the taps copy
        // as they are made (the test for taps made once, not per channel).
        if (taps != nullptr) {
            finishChannels<true, kResting>(tone, clickOut, taps);
        } else {
            finishChannels<false, kResting>(tone, clickOut, nullptr);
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
    if (state->rests(static_cast<size_t>(channel)) && reachesChannelState(p)) state->wake(channel);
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

void Engine::renderVoices() { state->renderVoices(echoSync); }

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

void Engine::setResting(bool enabled) {
    State& s = *state;
    s.restEnabled = enabled;
    if (!enabled) s.wakeAll();
    // Every awake channel is tested again after the next frame.
    s.nextRestTest.fill(s.frames);
    s.nextRestTestAny = s.frames;
}

unsigned Engine::restingChannels() const { return state->resting; }

}  // namespace tavo
