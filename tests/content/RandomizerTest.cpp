/*
 * Checks that the randomizer builds a channel section by section, each copied from one channel
 * drawn from a pool, while level, pan, mute_group and echo_bpm keep their values. Synthetic banks
 * with numbered channels make the origin of a value traceable, and a small copy of the JUCE
 * generator predicts which pool entry is drawn. The pool holds pointers into the banks, so the
 * banks must outlive it.
 */
#include "content/Randomizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using tavo::Param;

// Every value of channel `id` is derived from id, so channels differ in every
// parameter whose range allows it.
tavo::ChannelParams numbered(int id) {
    tavo::ChannelParams p;
    // The remainder by max + 1 keeps the value within 0..max. With a maximum of 50, parameter 2 of
    // channel 10 gets 72 % 51 = 21.
    for (int i = 0; i < tavo::kNumParams; ++i)
        p[i] = (id * 7 + i) % (tavo::paramTable()[i].max + 1);
    return p;
}

// Numbers the channels in sequence from firstId, six per kit: two kits starting at 1000 use the
// ids 1000..1011.
KitBank bank(const char* name, int kits, int firstId) {
    KitBank b;
    b.name = name;
    for (int k = 0; k < kits; ++k) {
        KitBank::Entry e;
        for (int c = 0; c < 6; ++c)
            e.kit.channels[static_cast<size_t>(c)] = numbered(firstId + k * 6 + c);
        b.kits.push_back(e);
    }
    return b;
}

// The draws juce::Random makes: a 48-bit linear congruential seed, the index the
// upper 32 bits times n, shifted right by 32.
struct PredictedDraws {
    uint64_t seed;
    int next(int n) {
        // The unsigned product may wrap at 64 bits without harm, as only the low 48 bits are kept.
        // From seed 0 the first state is 11, whose upper part is 0, so the first index is 0 for
        // any n.
        seed = (seed * 25214903917ULL + 11) & ((uint64_t{1} << 48) - 1);
        const auto upper = static_cast<uint32_t>(seed >> 16);
        return static_cast<int>((static_cast<uint64_t>(upper) * static_cast<uint64_t>(n)) >> 32);
    }
};

tavo::ChannelParams current() {
    tavo::ChannelParams c;
    c[Param::level] = 33;
    c[Param::pan] = 7;
    c[Param::mute_group] = 1;
    c[Param::echo_bpm] = 444;
    return c;
}

void expectKept(const tavo::ChannelParams& result, const tavo::ChannelParams& from) {
    for (auto p : {Param::level, Param::pan, Param::mute_group, Param::echo_bpm})
        EXPECT_EQ(result[p], from[p]) << static_cast<int>(p);
}

TEST(RandomizerTest, SectionsCoverEveryParameterButTheKeptFour) {
    // Counts how often each parameter is listed: a forgotten one stays at 0 and one listed in two
    // sections reaches 2, and both fail below.
    std::vector<int> seen(tavo::kNumParams, 0);
    for (const auto& s : randomizer::sections())
        for (auto p : s)
            ++seen[static_cast<size_t>(p)];
    EXPECT_EQ(randomizer::sections().size(), 7u);
    EXPECT_EQ(randomizer::sections()[0].size(), 12u);
    EXPECT_EQ(randomizer::sections()[2].size(), 9u);
    for (int i = 0; i < tavo::kNumParams; ++i) {
        const auto p = static_cast<Param>(i);
        const bool kept = p == Param::level || p == Param::pan || p == Param::mute_group || p == Param::echo_bpm;
        EXPECT_EQ(seen[static_cast<size_t>(i)], kept ? 0 : 1) << tavo::paramTable()[i].name;
    }
}

TEST(RandomizerTest, PoolIsFactoryOnlyWhenFactoryHasChannels) {
    // The FACTORY bank is placed second and a lower-case namesake follows, so neither position nor
    // a case-blind match may decide. Its three kits give 18 entries in kit order: entry 7 is kit
    // 1, channel 1.
    const std::vector<KitBank> banks = {bank("TECHNO/ELECTRO", 2, 1000), bank("FACTORY", 3, 0),
                                        bank("factory", 1, 500)};
    const auto pool = randomizer::poolOf(banks);
    ASSERT_EQ(pool.size(), 18u);
    for (size_t i = 0; i < pool.size(); ++i)
        EXPECT_EQ(pool[i], &banks[1].kits[i / 6].kit.channels[i % 6]);

    // No FACTORY bank, or one without kits: every channel of every bank.
    const std::vector<KitBank> others = {bank("FACTORY", 0, 0), bank("A", 1, 0), bank("B", 2, 100)};
    const auto fallback = randomizer::poolOf(others);
    ASSERT_EQ(fallback.size(), 18u);
    EXPECT_EQ(fallback[0], &others[1].kits[0].kit.channels[0]);
    EXPECT_EQ(fallback[17], &others[2].kits[1].kit.channels[5]);
    EXPECT_TRUE(randomizer::poolOf({}).empty());
}

TEST(RandomizerTest, SeededGeneratorGivesThePredictedDraws) {
    const std::vector<KitBank> banks = {bank("FACTORY", 200, 0), bank("TECHNO/ELECTRO", 76, 5000)};
    const auto pool = randomizer::poolOf(banks);
    ASSERT_EQ(pool.size(), 1200u);
    for (const juce::int64 seed : {juce::int64{0}, juce::int64{12345}, juce::int64{0x7fffffffffff}}) {
        juce::Random random(seed);
        PredictedDraws predicted{static_cast<uint64_t>(seed)};
        const auto in = current();
        // The second call goes on from the generator state the first one left, so an extra or
        // missing draw would shift its results.
        for (int call = 0; call < 2; ++call) {
            const auto out = randomizer::channel(in, random, pool);
            expectKept(out, in);
            for (const auto& section : randomizer::sections()) {
                // One draw serves a whole section, and the draws follow the order of sections().
                // Reordering the sections would change what a given seed produces.
                const auto& source = *pool[static_cast<size_t>(predicted.next(1200))];
                for (auto p : section)
                    EXPECT_EQ(out[p], source[p]) << seed << " " << tavo::paramInfo(p).name;
            }
        }
        EXPECT_EQ(random.nextInt(1200), predicted.next(1200));  // exactly seven draws per call
    }
}

TEST(RandomizerTest, EmptyPoolReturnsTheChannelAndDrawsNothing) {
    // Two generators with the same seed: if the call had drawn from one, their next numbers would
    // differ.
    juce::Random random(99), untouched(99);
    const auto in = current();
    EXPECT_EQ(randomizer::channel(in, random, {}), in);
    EXPECT_EQ(random.nextInt(), untouched.nextInt());
}

TEST(RandomizerTest, BuiltInPoolUsesOnlyFactoryChannels) {
    const auto& banks = presets::kitBanks();
    ASSERT_FALSE(banks.empty());
    ASSERT_EQ(banks[0].name, "FACTORY");
    std::vector<const tavo::ChannelParams*> factory;
    for (const auto& e : banks[0].kits)
        for (const auto& c : e.kit.channels)
            factory.push_back(&c);
    EXPECT_EQ(randomizer::poolOf(banks), factory);

    // Each section of every result equals that section of some FACTORY channel.
    juce::Random random(2024);
    const auto in = current();
    for (int call = 0; call < 50; ++call) {
        // Without a pool argument the built-in banks are used, so the source is found by searching
        // the factory channels instead of predicting the draw.
        const auto out = randomizer::channel(in, random);
        expectKept(out, in);
        for (const auto& section : randomizer::sections()) {
            bool found = false;
            for (const auto* c : factory) {
                bool same = true;
                // All parameters of a section must match the same channel; matches spread over
                // several channels do not count.
                for (auto p : section)
                    same = same && (*c)[p] == out[p];
                found = found || same;
            }
            EXPECT_TRUE(found) << "section starting " << tavo::paramInfo(section[0]).name;
        }
    }
}

}  // namespace
