// The noise voice's filter half: settings words, input levels, damping, routing.
#include "engine/noise/NoiseChannel.h"
#include "engine/noise/NoiseLanes.h"

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

#include <gtest/gtest.h>

#include <array>

using namespace tavo;

// Checks how the noise channel's filter turns settings into sound, in three stages. Setters store
// words and levels, updateCoefs combines them with the envelope level into F, G and inputGain, and
// process runs one frame through two sections and picks the output by type. That order matters: a
// test that changes a setting calls updateCoefs before it looks at the coefficients, while a new
// type changes the routing without it. The tests write channel fields such as level and the
// section states directly to reach the state they need. The longer ones run two copies side by
// side, comparing process with single calls of step, the six-lane NoiseLanes with separate
// channels, and a long-lived channel with a new one.
TEST(NoiseFilter, ConstructionValues) {
    NoiseChannel n;
    EXPECT_EQ(n.filterType, 0);
    // 16375 is the word for frequency 25, and the next three values are those of resonance 0 for
    // type 0, so a new channel must agree with what the setters would give for these settings.
    EXPECT_EQ(n.freqWord, 16375);
    EXPECT_EQ(n.resWord, 32767);
    EXPECT_EQ(n.damping, 32767);
    EXPECT_EQ(n.inputLevel, 5600);
    EXPECT_EQ(n.repeatFactor, 32768);
    EXPECT_EQ(n.settings, NoiseEnvSettings{});
}

TEST(NoiseFilter, FrequencyAndEnvelopeAmountWords) {
    // The word is 655 per unit, as 25 x 655 = 16375 and 49 x 655 = 32095. The top setting breaks
    // the rule: 50 x 655 would be 32750, but full scale 32767 is expected.
    const struct { int freq, word; } freqs[] = {{0, 0}, {1, 655}, {25, 16375}, {49, 32095}, {50, 32767}};
    for (const auto& c : freqs) {
        NoiseChannel n;
        n.setFilterFreq(c.freq);
        EXPECT_EQ(n.freqWord, c.word) << c.freq;
    }
    // The amount is signed around 50, at 655 per unit: 99 gives 49 x 655 = 32095 and 1 gives the
    // negative of it. Both ends are pinned to full scale instead of 50 x 655 = 32750.
    const struct { int amount, word; } envs[] = {{0, -32767}, {1, -32095}, {50, 0}, {99, 32095}, {100, 32767}};
    for (const auto& c : envs) {
        NoiseChannel n;
        n.setFilterEnv(c.amount);
        EXPECT_EQ(n.envAmount, c.word) << c.amount;
    }
}

TEST(NoiseFilter, ResonanceSetsDampingAndInputLevel) {
    // The levels hold for type 0, which a new channel has. Neither column is a straight line:
    // halfway between 5600 and 1812 lies 3706, but resonance 10 expects 4653.
    const struct { int res, damping, lp12Level; } cases[] = {{0, 32767, 5600}, {10, 18172, 4653}, {20, 3584, 1812}};
    for (const auto& c : cases) {
        NoiseChannel n;
        n.setFilterRes(c.res);
        EXPECT_EQ(n.damping, c.damping) << c.res;
        EXPECT_EQ(n.inputLevel, c.lp12Level) << c.res;
    }
    // Every type's level runs from its resonance-0 level to its full-resonance level.
    for (int type = 0; type < 7; ++type) {
        NoiseChannel n;
        n.setFilterType(static_cast<FilterType>(type));
        // The channel is still at its constructed resonance of 0 here, so setting the type alone
        // must already refresh the input level. The later setFilterRes then has to use the new
        // type's row, not that of type 0.
        EXPECT_EQ(n.inputLevel, kTypeWords[static_cast<size_t>(type)].levelZeroRes) << type;
        n.setFilterRes(20);
        EXPECT_EQ(n.inputLevel, kTypeWords[static_cast<size_t>(type)].levelFullRes) << type;
        EXPECT_EQ(n.pre1, kTypeWords[static_cast<size_t>(type)].pre1);
        EXPECT_EQ(n.cutScale, kTypeWords[static_cast<size_t>(type)].cutScale);
    }
}

namespace {

// A channel whose envelope is held at a fixed value, for filter checks.
NoiseChannel held(int type, int freq, int res, int envValue) {
    NoiseChannel n;
    n.setFilterType(static_cast<FilterType>(type));
    n.setFilterFreq(freq);
    n.setFilterRes(res);
    n.setNoiseWord(65532);
    n.level = envValue << 16;
    n.updateCoefs();
    return n;
}

}  // namespace

TEST(NoiseFilter, TypeChangeKeepsStatesAndSwitchesRoutingAtOnce) {
    NoiseChannel n = held(0, 30, 5, 20000);
    // The multiply and modulo scatter the input over the whole 16-bit range without a random
    // source. For i = 9, 71271 % 65536 = 5735, which gives -27033. This leaves nonzero states for
    // the type change to preserve.
    for (int i = 0; i < 100; ++i) n.process((i * 7919) % 65536 - 32768);
    const FilterSection s1 = n.section1, s2 = n.section2;
    const int F = n.F, G = n.G;
    n.setFilterType(FilterType::HP24);
    EXPECT_EQ(n.section1.band, s1.band);
    EXPECT_EQ(n.section2.low, s2.low);
    EXPECT_EQ(n.F, F);  // coefficients wait for the next update
    EXPECT_EQ(n.G, G);
    // No updateCoefs comes between the type change and this frame, so the output can only match
    // section 2's high if process goes by the new type while F and G are still the old ones.
    n.process(1000);
    EXPECT_EQ(n.output, n.section2.high);
}

TEST(NoiseFilter, SingleSectionTypesStepTheSecondSectionWithZero) {
    for (int type : {0, 2, 4}) {
        NoiseChannel n = held(type, 40, 0, 30000);
        // Prime section 2 with a state, then see it decay on zero input.
        n.section2.band = 5000;
        n.section2.low = 3000;
        // The copy is taken after the states are primed and before the frame runs, so it starts
        // from the same section 2 and carries the same coefficients.
        NoiseChannel ref = n;
        n.process(12345);
        // Section 2 runs with input 0: the same as stepping it alone with 0.
        ref.step(ref.section2, 0);
        EXPECT_EQ(n.section2.low, ref.section2.low) << type;
        EXPECT_EQ(n.section2.band, ref.section2.band) << type;
        EXPECT_EQ(n.section2.high, ref.section2.high) << type;
    }
}

TEST(NoiseFilter, OutputsComeFromTheTypesSection) {
    for (int type = 0; type < 7; ++type) {
        NoiseChannel n = held(type, 35, 8, 25000);
        for (int i = 0; i < 50; ++i) n.process((i * 104729) % 65536 - 32768);
        // Indexed by type: 0, 2 and 4 read section 1, the others section 2. Types 5 and 6 both
        // read section 2's high, so this check alone cannot tell them apart.
        const int expected[7] = {n.section1.low, n.section2.low, n.section1.band, n.section2.band,
                                 n.section1.high, n.section2.high, n.section2.high};
        EXPECT_EQ(n.output, expected[type]) << type;
    }
}

TEST(NoiseFilter, HighCutoffsWithNegativeExponentsSaturateInsteadOfWrapping) {
    const auto& W = Tables::get()->W;
    int negative = -1;
    for (int j = 0; j < 512; ++j)
        if (W[Tables::kFilterExponent + j] < 0) {
            negative = j;
            break;
        }
    // Without a negative exponent the case under test cannot occur, so the test reports a skip
    // rather than a pass.
    if (negative < 0) GTEST_SKIP() << "no negative exponent in the cutoff table";
    for (int type = 0; type < 7; ++type) {
        for (int res : {0, 20}) {
            NoiseChannel n = held(type, 50, res, 32767);
            n.setFilterEnv(100);
            // held computed the coefficients with the constructed envelope amount, so they are
            // computed again to bring in the amount of 100. With frequency 50 and the envelope at
            // 32767, this pushes the cutoff to the top of its settings.
            n.updateCoefs();
            EXPECT_GE(n.F, 0) << type;
            EXPECT_LE(n.F, 32767) << type;
            EXPECT_GE(n.G, 0) << type;
            for (int i = 0; i < 500; ++i) {
                // The input swings from one 16-bit end to the other on successive frames, so a sum
                // that wrapped instead of saturating would have many chances to show.
                n.process(i % 2 == 0 ? 32767 : -32768);
                ASSERT_GE(n.output, -32768);
                ASSERT_LE(n.output, 32767);
            }
        }
    }
}

TEST(NoiseFilter, EnvelopeMovesTheCutoff) {
    // The three channels differ only in envelope amount. Frequency 20 has the word 13100, which
    // leaves room for the cutoff to move both ways before it meets an end of the range.
    NoiseChannel low = held(0, 20, 0, 30000);
    low.setFilterEnv(0);
    low.updateCoefs();
    NoiseChannel high = held(0, 20, 0, 30000);
    high.setFilterEnv(100);
    high.updateCoefs();
    NoiseChannel flat = held(0, 20, 0, 30000);
    EXPECT_LT(low.F, flat.F);
    EXPECT_GT(high.F, flat.F);
}

TEST(NoiseFilter, InputGainIsTheNoiseWordTimesTheLevelFactor) {
    NoiseChannel n = held(0, 25, 0, 0);
    // 65532 x 5600 = 366979200, and the shift by 16 drops the fraction to give 5599, one below the
    // level factor. The envelope is held at 0 here, so the gain must not depend on it.
    EXPECT_EQ(n.inputGain, (65532 * 5600) >> 16);
    n.setNoiseWord(0);
    n.updateCoefs();
    EXPECT_EQ(n.inputGain, 0);
}

// The frame step (process) against the reference step with a saturation after every
// reduction, over every type, loud inputs at full resonance and states thrown to the
// 16-bit ends, so that both the usual case and the saturating one are compared.
TEST(NoiseFilter, FrameStepEqualsTheSaturatingStep) {
    uint32_t seed = 12345;
    // The unsigned seed wraps by definition, and its upper 16 bits less 32768 cover -32768 to
    // 32767. The fixed start value makes a failure repeat at the same type and frame.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16) - 32768;
    };
    const struct { int freq, res, env; } settings[] = {{50, 20, 32767}, {30, 18, 30000}, {5, 0, 20000}, {45, 12, 32767}};
    for (int type = 0; type < 7; ++type) {
        for (const auto& s : settings) {
            NoiseChannel n = held(type, s.freq, s.res, s.env);
            int saturated = 0;
            for (int i = 0; i < 4000; ++i) {
                // The ends rotate between low and band: frame 499 sets -32768 and 32767, frame 999
                // sets 32767 and 0, frame 1499 sets 0 and -32768. The states go into n before ref
                // is copied, so both start from them.
                if (i % 500 == 499) {
                    for (FilterSection* sec : {&n.section1, &n.section2}) {
                        const int32_t ends[3] = {-32768, 32767, 0};
                        sec->low = ends[(i / 500) % 3];
                        sec->band = ends[(i / 500 + 1) % 3];
                        sec->in1 = next();
                        sec->in2 = next();
                    }
                }
                // Copying anew each frame makes this a comparison of single steps from equal
                // states, so a mismatch belongs to the frame it is reported for.
                NoiseChannel ref = n;
                const int noise = (i % 7 < 3) ? (i % 2 == 0 ? 32767 : -32768) : next();
                n.process(noise);
                // Section 1 must step first, because section 2 takes its fresh output from the
                // routing table. Types 0, 2 and 4 feed section 2 with zero, which still has to be
                // stepped since its states are compared too.
                ref.step(ref.section1, fx::mul(ref.envelopeValue(), noise));
                const int routed[7] = {0, ref.section1.low, 0, ref.section1.band, 0, ref.section1.high, ref.section1.high};
                ref.step(ref.section2, routed[type]);
                const int expected[7] = {ref.section1.low,  ref.section2.low,  ref.section1.band, ref.section2.band,
                                         ref.section1.high, ref.section2.high, ref.section2.high};
                for (const FilterSection* sec : {&n.section1, &n.section2}) {
                    for (int v : {sec->low, sec->in1, sec->in2, sec->high, sec->band}) {
                        if (v == 32767 || v == -32768) ++saturated;
                    }
                }
                ASSERT_EQ(n.section1.low, ref.section1.low) << type << " " << i;
                ASSERT_EQ(n.section1.in1, ref.section1.in1) << type << " " << i;
                ASSERT_EQ(n.section1.in2, ref.section1.in2) << type << " " << i;
                ASSERT_EQ(n.section1.high, ref.section1.high) << type << " " << i;
                ASSERT_EQ(n.section1.band, ref.section1.band) << type << " " << i;
                ASSERT_EQ(n.section2.low, ref.section2.low) << type << " " << i;
                ASSERT_EQ(n.section2.in1, ref.section2.in1) << type << " " << i;
                ASSERT_EQ(n.section2.in2, ref.section2.in2) << type << " " << i;
                ASSERT_EQ(n.section2.high, ref.section2.high) << type << " " << i;
                ASSERT_EQ(n.section2.band, ref.section2.band) << type << " " << i;
                ASSERT_EQ(n.output, expected[type]) << type << " " << i;
            }
            // This guards the test itself: if no value reached a 16-bit end at full resonance, the
            // saturating case would have gone uncompared.
            if (s.res == 20) {
                EXPECT_GT(saturated, 0) << type;
            }
        }
    }
}

// The engine steps its six filters together in lanes: every lane must give the
// states and output of its channel's own frame step, also where saturations act
// (forced by end-of-range states and full-scale input), after type changes and
// coefficient updates, and through the envelope half's doubling, halving and choke.
TEST(NoiseFilter, LanesStepLikeEachChannel) {
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16) - 32768;
    };
    const struct { int freq, res, env; } settings[] = {{50, 20, 32767}, {30, 18, 30000}, {5, 0, 20000}, {45, 12, 32767}};
    // Six lanes cannot hold seven types at once, so the first pass starts with types 0 to 5 and
    // the second with 1 to 6.
    for (int firstType : {0, 1}) {
        for (const auto& s : settings) {
            std::array<NoiseChannel, 6> ref;
            std::array<NoiseChannel, 6> att;
            NoiseLanes lanes;
            for (size_t c = 0; c < 6; ++c) {
                ref[c] = held(firstType + static_cast<int>(c), s.freq, s.res, s.env);
                att[c] = ref[c];
                // Attaching comes after the copy, so the assignment cannot overwrite the link to
                // the lane. From here the test hands the lanes only inputs and section states;
                // types and coefficients have to reach them through the attached channel.
                att[c].attach(&lanes, static_cast<int>(c));
            }
            int saturated = 0;
            for (int i = 0; i < 3000; ++i) {
                for (size_t c = 0; c < 6; ++c) {
                    if (i % 500 == 499) {
                        const int32_t ends[3] = {-32768, 32767, 0};
                        for (FilterSection* sec : {&ref[c].section1, &ref[c].section2}) {
                            sec->low = ends[(i / 500 + c) % 3];
                            sec->band = ends[(i / 500 + c + 1) % 3];
                            sec->in1 = next();
                            sec->in2 = next();
                        }
                        // The random words are drawn once into ref and then copied to the lane;
                        // drawing again for the lane would give it different states.
                        lanes.setSection(static_cast<int>(c), 1, ref[c].section1);
                        lanes.setSection(static_cast<int>(c), 2, ref[c].section2);
                    }
                    if (i % 700 == 350) {
                        // Types wrap past 6: first type 1, lane 5 and frame 350 give (1 + 5 + 0 +
                        // 1) % 7 = 0. Coefficients are next updated at frame 352, so frames 350
                        // and 351 run the new routing with the old coefficients.
                        const auto type = static_cast<FilterType>((firstType + static_cast<int>(c) + i / 700 + 1) % 7);
                        ref[c].setFilterType(type);
                        att[c].setFilterType(type);
                    }
                    if (i % 32 == 0) {
                        // The modulo keeps the frequency within 0 to 50 while it climbs one unit
                        // every 32 frames; from 50 the next value is 0, a full jump of the cutoff.
                        const int freq = (s.freq + i / 32) % 51;
                        ref[c].setFilterFreq(freq);
                        att[c].setFilterFreq(freq);
                        ref[c].updateCoefs();
                        att[c].updateCoefs();
                    }
                    if (i % 900 == 600) {
                        for (NoiseChannel* n : {&ref[c], &att[c]}) {
                            n->level = 3000 << 16;
                            n->tickF256();
                            n->tickF256();
                            n->renormDown();
                        }
                    }
                    if (i == 2500 && c == 3) {
                        ref[c].choke();
                        att[c].choke();
                    }
                }
                for (size_t c = 0; c < 6; ++c) {
                    const int noise = (i % 7 < 3) ? (i % 2 == 0 ? 32767 : -32768) : next();
                    ref[c].process(noise);
                    // The attached channel's own process is not called. Its envelope scales the
                    // noise here, and the same noise word goes to ref, whose process does that
                    // scaling itself.
                    lanes.in[c] = fx::mul(att[c].envelopeValue(), noise);
                }
                // One call advances all six lanes, so it must wait until the loop above has filled
                // every input.
                lanes.step();
                for (size_t c = 0; c < 6; ++c) {
                    const auto lane = static_cast<int>(c);
                    const FilterSection* mine[2] = {&ref[c].section1, &ref[c].section2};
                    for (int which : {1, 2}) {
                        const FilterSection a = lanes.section(lane, which);
                        const FilterSection& e = *mine[which - 1];
                        ASSERT_EQ(a.low, e.low) << c << " " << which << " " << i;
                        ASSERT_EQ(a.in1, e.in1) << c << " " << which << " " << i;
                        ASSERT_EQ(a.in2, e.in2) << c << " " << which << " " << i;
                        ASSERT_EQ(a.high, e.high) << c << " " << which << " " << i;
                        ASSERT_EQ(a.band, e.band) << c << " " << which << " " << i;
                        for (int v : {e.low, e.in1, e.in2, e.high, e.band}) {
                            if (v == 32767 || v == -32768) ++saturated;
                        }
                    }
                    ASSERT_EQ(lanes.out[c], ref[c].output) << c << " " << i;
                }
            }
            if (s.res == 20) {
                EXPECT_GT(saturated, 0);
            }
        }
    }
}

// updateCoefs keeps its results when its inputs are those of its last computation;
// after every kind of change, and after none, they must equal a full computation
// from the same settings, envelope and previous G.
TEST(NoiseFilter, CoefficientUpdateFollowsEveryInput) {
    struct Change { int type, freq, res, env, word, level, exponent; };
    // Rows 2 to 8 each change one field in turn: frequency, resonance, envelope amount, level,
    // exponent, noise word and type. An input missed when deciding whether to recompute therefore
    // fails at its own row. Repeated rows cover the case where nothing changed, and the last rows
    // change several fields at once.
    const Change changes[] = {
        {3, 30, 18, 50, 40000, 20000, 0}, {3, 30, 18, 50, 40000, 20000, 0}, {3, 31, 18, 50, 40000, 20000, 0},
        {3, 31, 17, 50, 40000, 20000, 0}, {3, 31, 17, 80, 40000, 20000, 0}, {3, 31, 17, 80, 40000, 12000, 0},
        {3, 31, 17, 80, 40000, 12000, 3}, {3, 31, 17, 80, 30000, 12000, 3}, {1, 31, 17, 80, 30000, 12000, 3},
        {1, 31, 17, 80, 30000, 12000, 3}, {5, 31, 17, 80, 30000, 12000, 3}, {6, 31, 17, 80, 30000, 12000, 3},
        {2, 10, 0, 20, 65534, 32767, 0},  {2, 10, 0, 20, 65534, 32767, 0},  {4, 45, 20, 100, 65534, 32767, 0},
    };
    // This one channel lives through all the changes and carries its kept results along, while the
    // channel it is compared with is built new for each update.
    NoiseChannel n;
    for (size_t k = 0; k < std::size(changes); ++k) {
        const Change& c = changes[k];
        auto apply = [&c](NoiseChannel& m) {
            m.setFilterType(static_cast<FilterType>(c.type));
            m.setFilterFreq(c.freq);
            m.setFilterRes(c.res);
            m.setFilterEnv(c.env);
            m.setNoiseWord(c.word);
            m.level = c.level << 16;
            m.exponent = c.exponent;
        };
        // Three updates per change: G settles after the first, so the last ones see
        // unchanged inputs and the next change is the only difference.
        for (int repeat = 0; repeat < 3; ++repeat) {
            NoiseChannel fresh;
            apply(fresh);
            fresh.G = n.G;  // the previous G, which the band-pass level factor reads
            apply(n);
            // This overwrites n.G, so the copy into fresh above has to come first; otherwise fresh
            // would start from the new G instead of the previous one.
            n.updateCoefs();
            fresh.updateCoefs();
            EXPECT_EQ(n.F, fresh.F) << k << " " << repeat;
            EXPECT_EQ(n.G, fresh.G) << k << " " << repeat;
            EXPECT_EQ(n.inputGain, fresh.inputGain) << k << " " << repeat;
        }
    }
}
