// Tavo Vivor Single's source rules over a small library: stepping within the
// current sound's role, the source a loaded sound records, the name shown for a
// source and the one-channel changed test.

#include "single/SoundSource.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using soundsource::Source;

// A library of 40 kicks with other roles between them, and sounds at the ends
// that are no kicks, so that a step that ignored the role would land on them.
struct Library {
    // Builds 58 sounds: a HAT at 0, the kicks with a SNARE after the 1st, 4th, 7th and so on, then
    // a sound without a role at 55, the CLAP at 56 and a HAT at 57.
    Library() {
        // Adds a sound and returns its position. Name and pitch are taken from the size before the
        // push, which is that same position, so no two sounds are alike.
        auto add = [this](const juce::String& role, int presetIndex) {
            Sound s;
            s.role = role;
            s.name = role + " " + juce::String(static_cast<int>(sounds.size()));
            s.presetIndex = presetIndex;
            s.params[tavo::Param::tone_pitch] = static_cast<int32_t>(sounds.size());
            s.channelName = s.name;
            sounds.push_back(s);
            return static_cast<int>(sounds.size()) - 1;
        };
        add("HAT", -1);
        for (int k = 0; k < 40; ++k) {
            // Only the 6th kick (k = 5) comes from a preset. Its preset number 7 differs from its
            // position, so mixing up the two shows.
            kicks.push_back(add("KICK", k == 5 ? 7 : -1));
            if (k % 3 == 0) add("SNARE", -1);
        }
        add("", -1);
        lone = add("CLAP", -1);
        add("HAT", -1);
    }
    // Valid for n from 1 to 40 only; there is no range check.
    int kick(int n) const { return kicks[static_cast<size_t>(n - 1)]; }  // the n-th kick, from 1

    std::vector<Sound> sounds;
    std::vector<int> kicks;
    int lone = -1;
};

TEST(SoundStepping, WalksWithinTheRoleAndWraps) {
    const Library lib;
    const auto n = static_cast<int>(lib.sounds.size());
    struct Case {
        const char* what;
        Source from;
        int delta;
        int lands;
    };
    // Bank 300 means a position in the library and bank 200 a preset number, which has to be
    // looked up among the sounds. Steps wrap within the 40 kicks: the 3rd kick is place 2 from 0,
    // and 2 - 5 = -3 wraps to 37, the 38th kick. INT_MIN % 40 is -8, which wraps to place 32, the
    // 33rd kick. Without a usable source, +1 gives the first sound and -1 the last.
    const Case cases[] = {
        {"3rd kick +1", {300, lib.kick(3)}, 1, lib.kick(4)},
        {"1st kick -1", {300, lib.kick(1)}, -1, lib.kick(40)},
        {"40th kick +1", {300, lib.kick(40)}, 1, lib.kick(1)},
        {"3rd kick +3", {300, lib.kick(3)}, 3, lib.kick(6)},
        {"3rd kick -5", {300, lib.kick(3)}, -5, lib.kick(38)},
        {"a whole round and one", {300, lib.kick(3)}, 41, lib.kick(4)},
        {"huge delta", {300, lib.kick(3)}, 40 * 1000000 + 1, lib.kick(4)},
        {"most negative delta", {300, lib.kick(1)}, INT_MIN, lib.kick(1 + ((INT_MIN % 40) + 40) % 40)},
        {"the preset of the 6th kick (code 200)", {200, 7}, 1, lib.kick(7)},
        {"a role of one sound reloads it", {300, lib.lone}, 1, lib.lone},
        {"random flag is not consulted", {300, lib.kick(3), true}, 1, lib.kick(4)},
        {"no source +1: first sound", {}, 1, 0},
        {"no source -1: last sound", {}, -1, n - 1},
        {"no source +2", {}, 2, 1},
        {"index out of range counts as none", {300, n}, 1, 0},
        {"negative index counts as none", {300, -4}, -1, n - 1},
        {"an unknown preset counts as none", {200, 99}, 1, 0},
        {"a kit bank code counts as none", {0, 3}, -1, n - 1},
        {"an empty role walks the whole library", {300, n - 3}, 1, n - 2},
    };
    for (const auto& c : cases) {
        const auto d = soundsource::step(c.from, c.delta, lib.sounds);
        ASSERT_TRUE(d.has_value()) << c.what;
        EXPECT_EQ(*d, c.lands) << c.what;
        const auto& from = soundsource::currentSound(c.from, lib.sounds);
        // Only a source that resolves to a sound with a role binds the result to that role; the
        // others walk the whole library, so there is nothing to compare.
        if (from >= 0 && lib.sounds[static_cast<size_t>(from)].role.isNotEmpty()) {
            EXPECT_EQ(lib.sounds[static_cast<size_t>(*d)].role, lib.sounds[static_cast<size_t>(from)].role) << c.what;
        }
    }
    // A step of zero and an empty library both give no result, rather than the current sound or an
    // invalid position.
    EXPECT_FALSE(soundsource::step({300, lib.kick(3)}, 0, lib.sounds).has_value());
    EXPECT_FALSE(soundsource::step({}, 1, {}).has_value());
}

TEST(SoundStepping, EveryStepFromAKickStaysAKick) {
    const Library lib;
    Source source{300, lib.kick(1)};
    std::vector<int> visited;
    for (int i = 0; i < 80; ++i) {
        const auto d = soundsource::step(source, 1, lib.sounds);
        ASSERT_TRUE(d.has_value());
        ASSERT_EQ(lib.sounds[static_cast<size_t>(*d)].role, "KICK");
        visited.push_back(*d);
        // The next step starts from what loading the sound would record. At the 6th kick that is
        // preset 7 rather than a position, so the walk goes on only if the preset is found in the
        // library again.
        source = soundsource::ofLoadedSound(lib.sounds[static_cast<size_t>(*d)], *d);
    }
    // Two rounds through the 40 kicks in library order.
    for (size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(visited[i], lib.kick(static_cast<int>((i + 1) % 40) + 1)) << i;
}

TEST(SoundSourceCodes, ALoadedSoundRecordsItsPresetOrItsPosition) {
    Sound fromPreset;
    fromPreset.presetIndex = 7;
    Sound fromKit;
    struct Case {
        const char* what;
        // A reference, so the sounds declared above must outlive the table.
        const Sound& sound;
        int index;
        Source source;
    };
    // The preset number wins over the position: preset 7 at position 12 records {200, 7}. Position
    // 0 is valid, and only a negative one without a preset gives {-1, -1}.
    const Case cases[] = {
        {"channel preset 7", fromPreset, 12, {200, 7}},
        {"channel preset without a position", fromPreset, -1, {200, 7}},
        {"kit sound at 12", fromKit, 12, {300, 12}},
        {"kit sound at 0", fromKit, 0, {300, 0}},
        {"neither", fromKit, -1, {-1, -1}},
    };
    for (const auto& c : cases) EXPECT_EQ(soundsource::ofLoadedSound(c.sound, c.index), c.source) << c.what;
}

TEST(SoundSourceName, NamesThePresetTheSoundOrTheKit) {
    std::vector<ChannelPreset> presets(3);
    presets[2].name = "Deep Kick";
    std::vector<Sound> sounds(2);
    sounds[0].name = "Deep Kick";
    sounds[0].presetIndex = 2;
    sounds[1].name = "BD";
    sounds[1].kit = "House 3";
    sounds[1].bank = "FACTORY";
    // The two bytes are one character in UTF-8, so the string has to be built with fromUTF8 for
    // the comparison to match.
    const juce::String dot = juce::String::fromUTF8("\xc2\xb7");
    struct Case {
        Source source;
        juce::String name;
    };
    // A sound from a kit shows its own name and the kit's, while one from a preset shows its name
    // alone. Every source that does not resolve falls back to the kit name: preset 3 of three and
    // sound 2 of two are one past the end. The random flag does so even with a valid index.
    const Case cases[] = {
        {{200, 2}, "Deep Kick"},
        {{300, 1}, "BD " + dot + " House 3"},
        {{300, 0}, "Deep Kick"},
        {{300, 1, true}, "MY KIT"},
        {{200, 3}, "MY KIT"},
        {{300, 2}, "MY KIT"},
        {{300, -1}, "MY KIT"},
        {{-1, -1}, "MY KIT"},
        {{100, 4}, "MY KIT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soundsource::name(c.source, "MY KIT", presets, sounds), c.name) << c.source.bank << "/" << c.source.index;
}

TEST(SoundSourceChanged, ComparesChannelOneAlone) {
    std::vector<ChannelPreset> presets(1);
    presets[0].params[tavo::Param::tone_pitch] = 40;
    presets[0].velocityCurve = 2;
    presets[0].channelName = "KICK";
    std::vector<Sound> sounds(1);
    sounds[0].params[tavo::Param::noise_decay] = 90;
    sounds[0].channelName = "HAT";
    std::vector<KitBank> banks(1);
    banks[0].kits.resize(1);
    // Makes the bank kit differ from a default Kit in channel 3 only, so the case comparing the
    // two passes only if that channel is ignored.
    banks[0].kits[0].kit.channels[2][tavo::Param::tone_pitch] = 10;

    Kit loaded;
    // The loaded kit has a name that neither the preset nor the sound has, so a fall back to it
    // can be told from a match with them.
    loaded.channelNames[0] = "SNARE";
    const soundsource::References refs{banks, presets, sounds, loaded};

    // The kit as it stands just after the preset is loaded. The curve and name repeat the values
    // given to presets[0] and must be changed together with them.
    auto asPreset = [&] {
        Kit k;
        k.channels[0] = presets[0].params;
        k.velocityCurve[0] = 2;
        k.channelNames[0] = "KICK";
        return k;
    };
    auto asSound = [&] {
        Kit k;
        k.channels[0] = sounds[0].params;
        k.channelNames[0] = "HAT";
        return k;
    };
    // Takes the kit by value, so each case changes its own copy.
    auto edit = [](Kit k, auto f) {
        f(k);
        return k;
    };
    struct Case {
        const char* what;
        Kit current;
        Source source;
        bool changed;
    };
    // The kit's echo tempo counts against a bank kit or the loaded kit, but not against a single
    // preset or sound, where the channel's echo_bpm is ignored too. Names compare with case.
    // Preset 1 of a single preset is out of range, so the kit is held against the loaded one and
    // its KICK differs from SNARE: changed.
    const Case cases[] = {
        {"the preset as loaded", asPreset(), {200, 0}, false},
        {"the preset, another tempo and kit name", edit(asPreset(), [](Kit& k) { k.echoTempo = 300; k.name = "X"; }), {200, 0}, false},
        {"the preset, channel 3 changed", edit(asPreset(), [](Kit& k) { k.channels[2][tavo::Param::tone_decay] = 1; }), {200, 0}, false},
        {"the preset, a value changed", edit(asPreset(), [](Kit& k) { k.channels[0][tavo::Param::tone_decay] = 1; }), {200, 0}, true},
        {"the preset, echo_bpm changed", edit(asPreset(), [](Kit& k) { k.channels[0][tavo::Param::echo_bpm] = 1; }), {200, 0}, false},
        {"the preset, the curve changed", edit(asPreset(), [](Kit& k) { k.velocityCurve[0] = 3; }), {200, 0}, true},
        {"the preset, the name's case changed", edit(asPreset(), [](Kit& k) { k.channelNames[0] = "Kick"; }), {200, 0}, true},
        {"the sound as loaded", asSound(), {300, 0}, false},
        {"the sound, renamed", edit(asSound(), [](Kit& k) { k.channelNames[0] = "HATS"; }), {300, 0}, true},
        {"random is never changed", Kit{}, {300, 0, true}, false},
        {"the bank kit, channel 3 differs", Kit{}, {0, 0}, false},
        {"the bank kit, another tempo", edit(Kit{}, [](Kit& k) { k.echoTempo = 300; }), {0, 0}, true},
        {"no source: the loaded kit", loaded, {-1, -1}, false},
        {"no source, another tempo", edit(loaded, [](Kit& k) { k.echoTempo = 300; }), {-1, -1}, true},
        {"no source, channel 1 renamed", edit(loaded, [](Kit& k) { k.channelNames[0] = ""; }), {-1, -1}, true},
        {"a USER code falls to the loaded kit", loaded, {100, 3}, false},
        {"a preset index out of range falls to the loaded kit", asPreset(), {200, 1}, true},
        {"a sound index out of range falls to the loaded kit", loaded, {300, 5}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(soundsource::changed(c.current, c.source, refs), c.changed) << c.what;
}

}  // namespace
