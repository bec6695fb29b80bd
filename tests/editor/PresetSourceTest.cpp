// Stepping through the source bank, the source label and the kit-modified test, over
// small fixture banks (the built-in content changes; these rules must not depend on it).

#include "editor/PresetSource.h"

#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

using presetsource::Source;
using presetsource::Target;

// Makes one bank per name and count. Kits are numbered from 0 in their names, and the level of the
// first channel follows the number so that neighbouring kits differ; the remainder keeps it within
// 0 to 127, so kit 130 gets level 2.
std::vector<KitBank> makeBanks(std::vector<std::pair<juce::String, int>> shape) {
    std::vector<KitBank> banks;
    for (const auto& [name, count] : shape) {
        KitBank bank;
        bank.name = name;
        for (int k = 0; k < count; ++k) {
            KitBank::Entry entry;
            entry.kit.name = name + " " + juce::String(k);
            entry.kit.channels[0][tavo::Param::level] = k % 128;
            bank.kits.push_back(entry);
        }
        banks.push_back(bank);
    }
    return banks;
}

// Built once and shared by the tests. The sizes 200 and 76 are what the expected wrap points and
// the totals in the titles rest on, so changing them means changing those cases too.
const std::vector<KitBank>& fixtureBanks() {
    static const auto banks = makeBanks({{"FACTORY", 200}, {"TECHNO/ELECTRO", 76}});
    return banks;
}

// The returned function answers whether a slot is empty, so it gives true for slots that are not
// in the set. It holds its own copy of the set and can outlive the argument.
std::function<bool(int)> storedSlots(std::set<int> stored) {
    return [stored](int slot) { return stored.count(slot) == 0; };
}

juce::String dotted(const char* a, const char* b) { return juce::String(a) + " " + ui::kDot + " " + b; }

TEST(PresetStepping, UserBankSkipsEmptySlotsAndWraps) {
    struct Case {
        const char* what;
        std::set<int> stored;
        Source from;
        int delta;
        std::optional<Target> expected;
    };
    const int user = presetsource::kUserBank;
    // Steps count stored slots only, in a circle. With 3 and 10 stored, +1 from 3 passes over 4 to
    // 9 and lands on 10, and +2 comes round to 3 again, which is a target only when the random
    // flag is set. With three stored slots only the remainder by 3 matters: INT_MAX leaves 1, so 3
    // goes to 10, and INT_MIN amounts to two steps back, which also ends at 10.
    const Case cases[] = {
        {"3 +1 gives 10", {3, 10}, {user, 3, false}, 1, Target{user, 10}},
        {"10 +1 wraps to 3", {3, 10}, {user, 10, false}, 1, Target{user, 3}},
        {"3 -1 wraps to 10", {3, 10}, {user, 3, false}, -1, Target{user, 10}},
        {"3 +2 comes back: nothing", {3, 10}, {user, 3, false}, 2, std::nullopt},
        {"3 +2 comes back over a random kit", {3, 10}, {user, 3, true}, 2, Target{user, 3}},
        {"single slot: nothing", {5}, {user, 5, false}, 1, std::nullopt},
        {"single slot, random, +1 reloads", {5}, {user, 5, true}, 1, Target{user, 5}},
        {"single slot, random, -1 reloads", {5}, {user, 5, true}, -1, Target{user, 5}},
        {"empty slot 42, all empty: nothing", {}, {user, 42, false}, 1, std::nullopt},
        {"empty slot 42, all empty, random: nothing", {}, {user, 42, true}, 1, std::nullopt},
        {"from empty 42 to the next stored", {3, 10}, {user, 42, false}, 1, Target{user, 3}},
        {"from empty 42 back", {3, 10}, {user, 42, false}, -1, Target{user, 10}},
        {"slot 99 +1 wraps to 0", {0, 99}, {user, 99, false}, 1, Target{user, 0}},
        {"a huge delta costs one round", {3, 10, 20}, {user, 3, false}, INT_MAX, Target{user, 10}},
        {"the most negative delta", {3, 10, 20}, {user, 3, false}, INT_MIN, Target{user, 10}},
        {"delta 0: nothing", {3, 10}, {user, 3, true}, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetsource::step(c.from, c.delta, fixtureBanks(), storedSlots(c.stored)), c.expected) << c.what;
}

TEST(PresetStepping, BuiltInBankWrapsBothWays) {
    struct Case {
        Source from;
        int delta;
        Target expected;
    };
    // Built-in banks have no gaps, so the target is plain modular arithmetic within the bank: 2 -
    // 202 = -200, which is 0 in a bank of 200. The expected values use 64 bits because 10 +
    // INT_MAX overflows an int. They come to 16 for INT_MIN from kit 0 and 69 for INT_MAX from kit
    // 10.
    const Case cases[] = {
        {{0, 199, false}, 1, {0, 0}},
        {{0, 0, false}, -1, {0, 199}},
        {{0, 2, false}, -202, {0, 0}},
        {{0, 5, true}, 1, {0, 6}},  // a random kit steps from the kit it replaced
        {{1, 75, false}, 1, {1, 0}},
        {{1, 0, false}, INT_MIN, {1, static_cast<int>(((0 + static_cast<int64_t>(INT_MIN)) % 76 + 76) % 76)}},
        {{1, 10, false}, INT_MAX, {1, static_cast<int>((10 + static_cast<int64_t>(INT_MAX)) % 76)}},
    };
    // Every user slot counts as empty here, which must not affect stepping in the built-in banks.
    for (const auto& c : cases)
        EXPECT_EQ(presetsource::step(c.from, c.delta, fixtureBanks(), storedSlots({})), c.expected)
            << c.from.bank << "/" << c.from.index << " by " << c.delta;
}

// A source outside its bank's range counts as standing just before the first kit going forward and
// just after the last going back, so +1 gives kit 0 and -1 gives kit 199. This differs from an
// empty user slot within 0 to 99, which steps on inside the user bank; the stored slot 7 must
// therefore not be chosen here.
TEST(PresetStepping, SourcesThatNameNothingStartAtBankZero) {
    const Source sources[] = {
        {-1, -1, false},          {presetsource::kChannelPresetBank, 4, false},
        {presetsource::kSoundBank, 17, false}, {INT_MAX, INT_MAX, false},
        {INT_MIN, INT_MIN, false}, {0, INT_MAX, false},  // an index beyond the bank
        {1, INT_MIN, false},      {presetsource::kUserBank, INT_MAX, false},
        {presetsource::kUserBank, -1, true}, {presetsource::kUserBank, 100, false},
        {2, 0, false},            // a bank that does not exist
    };
    for (const auto& s : sources) {
        EXPECT_EQ(presetsource::step(s, 1, fixtureBanks(), storedSlots({7})), (Target{0, 0})) << s.bank << "/" << s.index;
        EXPECT_EQ(presetsource::step(s, -1, fixtureBanks(), storedSlots({7})), (Target{0, 199})) << s.bank << "/" << s.index;
    }
}

// Without built-in banks there is no bank zero to fall back on, so the result is empty, while the
// user bank keeps working on its own slots.
TEST(PresetStepping, NoBuiltInBanksGiveNothingOutsideTheUserBank) {
    const std::vector<KitBank> none;
    EXPECT_EQ(presetsource::step({0, 3, false}, 1, none, storedSlots({})), std::nullopt);
    EXPECT_EQ(presetsource::step({-1, -1, false}, -1, none, storedSlots({})), std::nullopt);
    EXPECT_EQ(presetsource::step({presetsource::kUserBank, 3, false}, 1, none, storedSlots({3, 4})),
              (Target{presetsource::kUserBank, 4}));
}

// The index in this list matters as much as the role: titles of sounds count within the role, so
// sound 2 is the second of the three kicks at 0, 2 and 3. The sound with preset index -1 still
// counts among them.
std::vector<Sound> fixtureSounds() {
    std::vector<Sound> sounds;
    auto add = [&sounds](const char* role, int presetIndex) {
        Sound s;
        s.role = role;
        s.name = juce::String(role) + " " + juce::String(static_cast<int>(sounds.size()));
        s.presetIndex = presetIndex;
        sounds.push_back(s);
    };
    add("KICK", 0);    // 0
    add("SNARE", 1);   // 1
    add("KICK", -1);   // 2
    add("KICK", 2);    // 3
    add("HAT", 2);     // 4: a second sound from preset 2, the last one counts
    return sounds;
}

TEST(PresetTitle, NamesTheSourceOrNothing) {
    const auto sounds = fixtureSounds();
    struct Case {
        Source source;
        juce::String expected;
    };
    // Indexes are zero-based and the shown numbers start at 1. A channel preset is shown through a
    // sound made from it: preset 0 leads to sound 0, hence KICK 1 / 3, and preset 2 leads to sound
    // 4, hence HAT 1 / 1. Anything that names no entry gives an empty title, including the extreme
    // integers.
    const Case cases[] = {
        {{0, 2, false}, dotted("FACTORY", "3 / 200")},
        {{1, 75, false}, dotted("TECHNO/ELECTRO", "76 / 76")},
        {{presetsource::kUserBank, 6, false}, dotted("USER", "7 / 100")},
        {{presetsource::kSoundBank, 2, false}, dotted("KICK", "2 / 3")},
        {{presetsource::kSoundBank, 1, false}, dotted("SNARE", "1 / 1")},
        {{presetsource::kChannelPresetBank, 0, false}, dotted("KICK", "1 / 3")},
        {{presetsource::kChannelPresetBank, 2, false}, dotted("HAT", "1 / 1")},
        {{presetsource::kChannelPresetBank, 9, false}, ""},  // no sound made from preset 9
        {{0, 2, true}, ""},                                  // a random kit
        {{-1, -1, false}, ""},
        {{0, 200, false}, ""},
        {{0, INT_MAX, false}, ""},
        {{0, INT_MIN, false}, ""},
        {{presetsource::kUserBank, 100, false}, ""},
        {{presetsource::kUserBank, INT_MAX, false}, ""},
        {{presetsource::kUserBank, INT_MIN, false}, ""},
        {{presetsource::kSoundBank, 5, false}, ""},
        {{presetsource::kSoundBank, INT_MAX, false}, ""},
        {{presetsource::kChannelPresetBank, INT_MIN, false}, ""},
        {{INT_MAX, 0, false}, ""},
        {{INT_MIN, 0, false}, ""},
        {{150, 0, false}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetsource::title(c.source, fixtureBanks(), sounds), c.expected) << c.source.bank << "/" << c.source.index;
}

// Holds one example of each kind of source, each marked with a value of its own, so that a
// comparison with the wrong one shows up as a difference.
struct ChangedFixture {
    std::vector<KitBank> banks = makeBanks({{"FACTORY", 3}});
    std::vector<ChannelPreset> channelPresets;
    std::vector<Sound> sounds;
    Kit userSlot;
    Kit loaded;

    ChangedFixture() {
        userSlot.name = "STORED";
        userSlot.channelNames[0] = "KICK";
        userSlot.channels[1][tavo::Param::tone_pitch] = 40;
        ChannelPreset preset;
        preset.channelName = "SNARE";
        preset.params[tavo::Param::tone_decay] = 12;
        preset.velocityCurve = 2;
        channelPresets.push_back(preset);
        Sound sound;
        sound.channelName = "CLAP";
        sound.params[tavo::Param::noise_decay] = 33;
        sounds.push_back(sound);
        loaded.channels[4][tavo::Param::mix] = 7;
    }

    bool changed(const Kit& current, Source source) const {
        // The slot reader returns the same stored kit whatever slot is asked for, so the slot
        // number in a test only has to be in range. It captures this fixture, and the references
        // are built afresh for the one call.
        const presetsource::References r{banks, channelPresets, sounds, [this](int) { return userSlot; }, loaded};
        return presetsource::changed(current, source, r);
    }
};

TEST(PresetChanged, ComparesWithTheSource) {
    ChangedFixture f;
    const int user = presetsource::kUserBank;
    // The kit is copied from the stored one again before most checks, so that a single difference
    // decides the result. The changed name may stay in place for the tempo check because it has
    // just been shown not to count.
    Kit kit = f.userSlot;
    EXPECT_FALSE(f.changed(kit, {user, 4, false}));
    kit.name = "RENAMED";
    EXPECT_FALSE(f.changed(kit, {user, 4, false})) << "the kit name never counts";
    kit.echoTempo = 91;
    EXPECT_TRUE(f.changed(kit, {user, 4, false})) << "the echo tempo counts for a whole kit";
    kit = f.userSlot;
    kit.channelNames[0] = "Kick";
    EXPECT_TRUE(f.changed(kit, {user, 4, false})) << "channel names compare byte for byte";
    kit = f.userSlot;
    kit.velocityCurve[5] = 1;
    EXPECT_TRUE(f.changed(kit, {user, 4, false}));
    kit = f.userSlot;
    kit.channels[2][tavo::Param::echo_bpm] = 300;
    EXPECT_FALSE(f.changed(kit, {user, 4, false})) << "echo_bpm is no kit value";
    EXPECT_FALSE(f.changed(kit, {user, 4, true})) << "a random kit never shows as changed";

    // The same comparison has to hold for a built-in kit, where a single pan value in the last
    // channel is enough to count as changed.
    Kit bankKit = f.banks[0].kits[2].kit;
    EXPECT_FALSE(f.changed(bankKit, {0, 2, false}));
    bankKit.channels[5][tavo::Param::pan] = 1;
    EXPECT_TRUE(f.changed(bankKit, {0, 2, false}));
}

TEST(PresetChanged, ChannelPresetsAndSoundsCompareChannelOneAlone) {
    ChangedFixture f;
    Kit kit;
    kit.channels[0] = f.channelPresets[0].params;
    kit.velocityCurve[0] = 2;
    kit.channelNames[0] = "SNARE";
    // These two differ from a default kit on purpose: a channel preset covers the first channel's
    // parameters, name and velocity curve, so another channel's level and the echo tempo must not
    // count.
    kit.channels[3][tavo::Param::level] = 1;
    kit.echoTempo = 200;
    EXPECT_FALSE(f.changed(kit, {presetsource::kChannelPresetBank, 0, false}));
    kit.velocityCurve[0] = 3;
    EXPECT_TRUE(f.changed(kit, {presetsource::kChannelPresetBank, 0, false}));

    Kit soundKit;
    soundKit.channels[0] = f.sounds[0].params;
    soundKit.channelNames[0] = "CLAP";
    EXPECT_FALSE(f.changed(soundKit, {presetsource::kSoundBank, 0, false}));
    // The parameters still match, so the name alone makes the difference here.
    soundKit.channelNames[0] = "CLAP 2";
    EXPECT_TRUE(f.changed(soundKit, {presetsource::kSoundBank, 0, false}));
}

TEST(PresetChanged, SourcesThatNameNothingCompareWithTheLoadedKit) {
    ChangedFixture f;
    // Several of these lie just past the end: the bank holds kits 0 to 2, the user bank slots 0 to
    // 99, and there is a single channel preset at 0.
    const Source sources[] = {
        {-1, -1, false},
        {0, 3, false},
        {0, INT_MAX, false},
        {0, INT_MIN, false},
        {presetsource::kUserBank, 100, false},
        {presetsource::kUserBank, INT_MIN, false},
        {presetsource::kChannelPresetBank, 1, false},
        {presetsource::kChannelPresetBank, INT_MAX, false},
        {presetsource::kSoundBank, -1, false},
        {INT_MAX, INT_MAX, false},
        {INT_MIN, INT_MIN, false},
    };
    for (const auto& s : sources) {
        EXPECT_FALSE(f.changed(f.loaded, s)) << s.bank << "/" << s.index;
        // Moving one value from 7 to 8 must be noticed. Without this second check, a function that
        // answered false for every unknown source would pass.
        Kit other = f.loaded;
        other.channels[4][tavo::Param::mix] = 8;
        EXPECT_TRUE(f.changed(other, s)) << s.bank << "/" << s.index;
    }
}

}  // namespace
