// The browser's data: the sounds of the USER bank beside the library, the rows
// and jump entries of both tabs, and the look-ups on them.

#include "editor/BrowserModel.h"
#include "tests/support/BrowserFixture.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using tavo::test::kitOf;
using Model = ui::BrowserModel;

// Builds a browser model from fixture content and a USER bank held in memory, without a processor,
// an editor or files. Data flows one way: a test puts kits into the bank's slots, fill() merges
// them with the library into the model's sounds and kits, and show() turns those into rows and
// jumps for one tab and filter. The look-ups then read the rows, so a slot changed after fill(),
// or a tab changed without show(), would not be seen. The tests compare the lists with
// hand-written ones, including pixel positions.
struct ModelRig {
    presets::Content content = tavo::test::fixtureContent();
    UserBank bank;
    // Built from content, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    Model model{ui::BrowserLibrary::of(content)};

    void fill() { model.fillContent(bank); }
    // Rows come before jumps because a jump holds the index of the row it leads to.
    void show(Model::Tab tab, const juce::String& filter = {}) {
        model.tab = tab;
        model.filter = filter;
        model.makeRows();
        model.makeJumps();
    }
    std::vector<juce::String> texts(int kind) const {
        std::vector<juce::String> out;
        for (const auto& r : model.rows)
            if (r.kind == kind)
                out.push_back(r.text);
        return out;
    }
};

// A USER kit whose channels are copies of library sounds (values and curves).
Kit kitOfLibrarySounds(const presets::Content& c) {
    Kit k = kitOf("COPIES", 0);
    for (int ch = 0; ch < Kit::kNumChannels; ++ch) {
        // The index wraps because the fixture library has fewer sounds than a kit has channels:
        // with 4 sounds, channels 4 and 5 reuse sounds 0 and 1.
        const Sound& s = c.sounds[static_cast<size_t>(ch) % c.sounds.size()];
        k.channels[static_cast<size_t>(ch)] = s.params;
        k.velocityCurve[static_cast<size_t>(ch)] = s.velocityCurve;
        // A name unlike the library's shows that a copy is recognised by its values and curve
        // alone.
        k.channelNames[static_cast<size_t>(ch)] = "OTHER NAME";
    }
    return k;
}

TEST(BrowserModel, SoundKeyListsTheValuesWithoutEchoTempoThenTheCurve) {
    tavo::ChannelParams zero;
    for (auto& v : zero.values)
        v = 0;
    std::string expected;
    // 33 values, each followed by a comma, then the curve without one: the key of an all-zero
    // channel with curve 2 is "0," 33 times and then "2".
    for (int i = 0; i < 33; ++i)
        expected += "0,";
    EXPECT_EQ(Model::soundKey(zero, 2), expected + "2");

    tavo::ChannelParams a = tavo::test::channelOf(7);
    tavo::ChannelParams b = a;
    b[tavo::Param::echo_bpm] = a[tavo::Param::echo_bpm] + 100;  // not part of a sound
    EXPECT_EQ(Model::soundKey(a, 1), Model::soundKey(b, 1));
    // b now differs in echo tempo and in pan, but the tempo has just been shown not to count, so
    // the pan alone changes the key.
    b[tavo::Param::pan] = a[tavo::Param::pan] + 1;
    EXPECT_NE(Model::soundKey(a, 1), Model::soundKey(b, 1));
    EXPECT_NE(Model::soundKey(a, 1), Model::soundKey(a, 2));
}

// Which USER channels become sounds, with their names, kits and roles.
TEST(BrowserModel, UserSoundsAreTheDistinctChannelsNotInTheLibrary) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, Kit>> slots;
        std::vector<std::tuple<juce::String, juce::String, juce::String>> expected;  // name, kit, role
    };
    const presets::Content content = tavo::test::fixtureContent();
    // Roles come from the channel's name whatever its case: "Hh open" and "hats closed" give HAT,
    // "BD" gives KICK. An empty name and one that matches nothing both give OTHER.
    Kit hat = kitOf("HATS", 10, {"Hh open", "hats closed", "", "BD", "Snares", "weird"});
    // Equal names do not merge sounds: the three KICK channels differ in their values and stay
    // three entries. Channels 5 and 6 get their names from kitOf.
    Kit unnamed = kitOf("BARE", 20, {"KICK", "KICK", "KICK", ""});
    Kit first = kitOf("FIRST", 30);
    Kit again = first;
    // Only the kit's name differs from the first, so its channels have the same keys and add no
    // sounds. The lower slot is read first and gives the kit name shown, even though the case
    // lists slot 9 first.
    again.name = "AGAIN";
    std::vector<Case> cases = {
        {"empty bank", {}, {}},
        {"channels equal to library sounds", {{4, kitOfLibrarySounds(content)}}, {}},
        {"names give roles", {{0, hat}},
         {{"HH OPEN", "HATS", "HAT"}, {"HATS CLOSED", "HATS", "HAT"}, {"CHANNEL 3", "HATS", "OTHER"},
          {"BD", "HATS", "KICK"}, {"SNARES", "HATS", "SNARE"}, {"WEIRD", "HATS", "OTHER"}}},
        {"an unnamed channel 4", {{2, unnamed}},
         {{"KICK", "BARE", "KICK"}, {"KICK", "BARE", "KICK"}, {"KICK", "BARE", "KICK"},
          {"CHANNEL 4", "BARE", "OTHER"}, {"KICK 5", "BARE", "KICK"}, {"KICK 6", "BARE", "KICK"}}},
        {"one kit in slots 3 and 9 is listed once, under slot 3", {{9, again}, {3, first}},
         {{"KICK 1", "FIRST", "KICK"}, {"KICK 2", "FIRST", "KICK"}, {"KICK 3", "FIRST", "KICK"},
          {"KICK 4", "FIRST", "KICK"}, {"KICK 5", "FIRST", "KICK"}, {"KICK 6", "FIRST", "KICK"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        for (const auto& [slot, kit] : c.slots)
            rig.bank.slots[static_cast<size_t>(slot)] = kit;
        rig.fill();
        const auto& m = rig.model;
        ASSERT_EQ(m.factoryCount, static_cast<int>(rig.content.sounds.size()));
        ASSERT_EQ(m.sounds.size(), m.soundKeys.size());
        // Library sounds come first and the USER sounds are appended, so factoryCount is also the
        // index of the first USER sound. With 4 library sounds and the six of "HATS" the list has
        // 10.
        ASSERT_EQ(m.sounds.size(), m.factoryCount + c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Sound& s = m.sounds[static_cast<size_t>(m.factoryCount) + i];
            EXPECT_EQ(s.name, std::get<0>(c.expected[i])) << i;
            EXPECT_EQ(s.kit, std::get<1>(c.expected[i])) << i;
            EXPECT_EQ(s.role, std::get<2>(c.expected[i])) << i;
            EXPECT_EQ(s.bank, "USER");
            EXPECT_EQ(s.presetIndex, -1);
        }
        // There is one entry per slot, empty or not, so a slot number can index the list directly.
        EXPECT_EQ(m.userKits.size(), 100u);
        const bool other = std::any_of(c.expected.begin(), c.expected.end(),
                                       [](const auto& e) { return std::get<2>(e) == "OTHER"; });
        const auto roles = m.roles();
        // OTHER is not one of the library's roles; it is added at the end when some USER sound
        // needs it.
        EXPECT_EQ(roles.size(), rig.content.roles.size() + (other ? 1 : 0));
        if (other) {
            EXPECT_EQ(roles.back(), "OTHER");
        }
    }
}

TEST(BrowserModel, UserSoundKeepsTheStoredNameAndValues) {
    ModelRig rig;
    Kit k = kitOf("STORED", 50, {"Hh open"});
    rig.bank.slots[7] = k;
    rig.fill();
    const Sound& s = rig.model.sounds[static_cast<size_t>(rig.model.factoryCount)];
    // The sound's name is shown in capitals, but channelName keeps the spelling stored in the kit.
    EXPECT_EQ(s.channelName, "Hh open");
    EXPECT_EQ(s.params, k.channels[0]);
    EXPECT_EQ(s.velocityCurve, k.velocityCurve[0]);
    EXPECT_EQ(rig.model.userKits[7], k);
}

TEST(BrowserModel, SoundsTabGroupsByRoleWithOtherLastAndCountsInHeaders) {
    ModelRig rig;
    rig.bank.slots[0] = kitOf("BARE", 20, {"KICK", "KICK", "KICK", "", "hh", "KICK"});
    rig.fill();
    rig.show(Model::Tab::sounds);
    const auto& rows = rig.model.rows;
    // Library: KICK x2, SNARE x1, HAT x1; USER: KICK x4, OTHER x1, HAT x1. No CLAP row.
    EXPECT_EQ(rig.texts(Model::groupHeader), (std::vector<juce::String>{"KICK", "SNARE", "HAT", "OTHER"}));
    std::vector<juce::String> details;
    for (const auto& r : rows)
        if (r.kind == Model::groupHeader)
            details.push_back(r.detail);
    EXPECT_EQ(details, (std::vector<juce::String>{"6 SOUNDS", "1 SOUND", "2 SOUNDS", "1 SOUND"}));
    const juce::String dot = " " + ui::kDot + " ";
    // Row 0 is the KICK header, and within a group the library's sounds precede the USER ones.
    EXPECT_EQ(rows[1].text, "Deep" + dot + "LIB KIT");
    EXPECT_EQ(rows.back().text, "CHANNEL 4" + dot + "BARE");
    int y = 0;
    for (const auto& r : rows) {
        // Rows are stacked without gaps: the first header takes 0 to 38, so the first sound starts
        // at 38 and the second at 66.
        EXPECT_EQ(r.y, y);
        EXPECT_EQ(r.height, r.kind == Model::groupHeader ? 38 : 28);
        y += r.height;
    }
    // A preset sound has no kit: its row is the name alone.
    const auto snare = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.text == "Snap"; });
    EXPECT_NE(snare, rows.end());

    // Jumps: ALL with every sound, then each role that has sounds; 25 pixels apart.
    const auto& jumps = rig.model.jumps;
    // CLAP has no sounds and gets no entry, which leaves ALL and four roles. The last one starts
    // at 82 + 4 * 25 = 182.
    ASSERT_EQ(jumps.size(), 5u);
    EXPECT_EQ(jumps[0].label, "ALL");
    EXPECT_EQ(jumps[0].count, juce::String(static_cast<int>(rig.model.sounds.size())));
    EXPECT_EQ(jumps[0].area, juce::Rectangle<float>(28, 82, 204, 25));
    EXPECT_EQ(jumps[4].label, "OTHER");
    EXPECT_EQ(jumps[4].filter, "OTHER");
    EXPECT_EQ(jumps[4].area, juce::Rectangle<float>(28, 182, 204, 25));

    rig.show(Model::Tab::sounds, "HAT");
    EXPECT_EQ(rig.texts(Model::groupHeader), std::vector<juce::String>{"HAT"});
    // The header and two sounds, one from the library and one from the USER bank.
    EXPECT_EQ(rig.model.rows.size(), 3u);
    rig.show(Model::Tab::sounds, "CLAP");  // a role without sounds shows nothing
    EXPECT_TRUE(rig.model.rows.empty());
    EXPECT_EQ(rig.model.firstItem(), -1);
}

TEST(BrowserModel, KitsTabListsBanksByCategoryThenTheUserBank) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, Kit>> slots;
        std::vector<std::tuple<int, juce::String, juce::String>> rows;  // kind, text, detail
    };
    // A bank header counts with its unit, "3 KITS" or "1 KIT"; a category header shows the bare
    // number.
    const std::vector<std::tuple<int, juce::String, juce::String>> builtIn = {
        {Model::bankHeader, "FACTORY", "3 KITS"}, {Model::groupHeader, "ACOUSTIC", "2"},
        {Model::item, "Room", ""},                {Model::item, "Hall", ""},
        {Model::groupHeader, "ELECTRO", "1"},     {Model::item, "Wire", ""},
        {Model::bankHeader, "ONE", "1 KIT"},      {Model::groupHeader, "SOLO", "1"},
        {Model::item, "Alone", ""}};
    auto with = [&](std::vector<std::tuple<int, juce::String, juce::String>> tail) {
        auto all = builtIn;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const std::vector<Case> cases = {
        {"empty USER bank", {},
         with({{Model::bankHeader, "USER", "0 KITS"}, {Model::message, Model::kNoUserKitsMessage, ""}})},
        {"one stored kit", {{41, kitOf("MINE", 5)}},
         with({{Model::bankHeader, "USER", "1 KIT"}, {Model::item, "MINE", ""}})},
        {"two stored kits in slot order", {{9, kitOf("LATER", 5)}, {2, kitOf("EARLY", 6)}},
         with({{Model::bankHeader, "USER", "2 KITS"}, {Model::item, "EARLY", ""}, {Model::item, "LATER", ""}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        for (const auto& [slot, kit] : c.slots)
            rig.bank.slots[static_cast<size_t>(slot)] = kit;
        rig.fill();
        rig.show(Model::Tab::kits);
        const auto& rows = rig.model.rows;
        ASSERT_EQ(rows.size(), c.rows.size());
        int y = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, std::get<0>(c.rows[i])) << i;
            EXPECT_EQ(rows[i].text, std::get<1>(c.rows[i])) << i;
            EXPECT_EQ(rows[i].detail, std::get<2>(c.rows[i])) << i;
            EXPECT_EQ(rows[i].y, y) << i;
            // Indexed by the row's kind, so it depends on the order of the kinds: bank header 60,
            // group header 38, message 40, item 30.
            const int heights[] = {60, 38, 40, 30};
            EXPECT_EQ(rows[i].height, heights[rows[i].kind]) << i;
            y += rows[i].height;
        }
    }
}

TEST(BrowserModel, KitRowsNameTheirSourceAndJumpsLeaveAGapBeforeEachBank) {
    ModelRig rig;
    rig.bank.slots[7] = kitOf("SEVEN", 5);
    rig.fill();
    rig.show(Model::Tab::kits);
    const auto& m = rig.model;
    // Items: Room (0,0), Hall (0,2), Wire (0,1), Alone (1,0), SEVEN (100,7).
    std::vector<std::pair<int, int>> sources;
    for (const auto& r : m.rows)
        if (r.kind == Model::item)
            sources.emplace_back(r.bank, r.kit);
    // Wire is kit 1 of its bank but is listed after kit 2, since rows follow the categories. A row
    // must therefore carry its own bank and kit index.
    EXPECT_EQ(sources, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {0, 1}, {1, 0}, {100, 7}}));

    struct JumpCase {
        juce::String label, count;
        int heading;
        float y, h;
    };
    // A bank entry is 26 high, a category 23, with 10 left free before each bank but the first:
    // ELECTRO ends at 131 + 23 = 154, so ONE starts at 164.
    const std::vector<JumpCase> expected = {{"FACTORY", "3", 1, 82, 26},  {"ACOUSTIC", "2", 0, 108, 23},
                                            {"ELECTRO", "1", 0, 131, 23}, {"ONE", "1", 1, 164, 26},
                                            {"SOLO", "1", 0, 190, 23},    {"USER", "1", 1, 223, 26}};
    ASSERT_EQ(m.jumps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& j = m.jumps[i];
        EXPECT_EQ(j.label, expected[i].label) << i;
        EXPECT_EQ(j.count, expected[i].count) << i;
        EXPECT_EQ(j.heading, expected[i].heading) << i;
        EXPECT_EQ(j.area, juce::Rectangle<float>(28, expected[i].y, 204, expected[i].h)) << i;
        ASSERT_GE(j.row, 0);
        // A jump leads to a header, not to a kit, and in this tab it carries no filter.
        EXPECT_NE(m.rows[static_cast<size_t>(j.row)].kind, Model::item);
        EXPECT_TRUE(j.filter.isEmpty());
    }
}

// A kit source restored from a saved state may hold any int: only a source that
// names a listed row marks one, and no look-up reads outside a list.
TEST(BrowserModel, KitSourcesThatNameNothingFindNoRow) {
    ModelRig rig;
    rig.bank.slots[7] = kitOf("SEVEN", 5);
    rig.fill();
    rig.show(Model::Tab::kits);
    const auto& m = rig.model;
    struct Case {
        int bank, index;
        bool found;
    };
    // Bank 0 has three kits, so index 3 is the first one past its end, and bank 2 is the first
    // past the built-in ones. The INT_MIN and INT_MAX cases would expose an index used before its
    // range is checked.
    const Case cases[] = {{0, 2, true},         {1, 0, true},        {100, 7, true},      {100, 8, false},
                          {0, 3, false},        {2, 0, false},       {-1, -1, false},     {-1, 0, false},
                          {INT_MAX, 0, false},  {0, INT_MAX, false}, {INT_MIN, 0, false}, {0, INT_MIN, false},
                          {INT_MAX, INT_MIN, false}, {200, 0, false}, {300, 0, false}};
    for (const auto& c : cases) {
        const int row = m.kitRow(c.bank, c.index);
        EXPECT_EQ(row >= 0, c.found) << c.bank << " " << c.index;
        if (row >= 0) {
            EXPECT_EQ(m.rows[static_cast<size_t>(row)].bank, c.bank);
            EXPECT_EQ(m.rows[static_cast<size_t>(row)].kit, c.index);
        }
        Model::Row r;
        r.kind = Model::item;
        r.bank = c.bank;
        r.kit = c.index;
        // kitOf is wider than kitRow: an empty USER slot such as 8 has no row but still has an
        // entry in userKits, so any index from 0 to 99 in bank 100 gives a kit.
        EXPECT_EQ(m.kitOf(r) != nullptr, c.found || (c.bank == 100 && c.index >= 0 && c.index < 100))
            << c.bank << " " << c.index;
    }
}

TEST(BrowserModel, ItemNavigationAndRowsUnderAY) {
    ModelRig rig;
    rig.fill();
    rig.show(Model::Tab::kits);
    const auto& m = rig.model;
    // Rows: 0 FACTORY(0..60) 1 ACOUSTIC(60..98) 2 Room(98..128) 3 Hall(128..158)
    // 4 ELECTRO(158..196) 5 Wire(196..226) 6 ONE 7 SOLO 8 Alone 9 USER 10 message.
    EXPECT_EQ(m.firstItem(), 2);
    // The message row comes later but is not an item, so the last item is Alone.
    EXPECT_EQ(m.lastItem(), 8);
    struct Step {
        int from, next, previous;
    };
    // Headers are skipped: after Hall (3) comes Wire (5). Start points outside the list are
    // allowed: -1 leads forward to the first item, and 99 leads back to the last. With no item
    // left in that direction the result is -1.
    for (const Step s : {Step{-1, 2, -1}, Step{2, 3, -1}, Step{3, 5, 2}, Step{5, 8, 3}, Step{8, -1, 5},
                         Step{10, -1, 8}, Step{99, -1, 8}}) {
        EXPECT_EQ(m.nextItem(s.from), s.next) << s.from;
        EXPECT_EQ(m.previousItem(s.from), s.previous) << s.from;
    }
    struct Hit {
        int y, row;
    };
    // A row owns its top pixel but not the one below its last: 127 is still Room and 128 is Hall.
    // Headers give -1, as does anything above or below the list, whose height here is 454.
    for (const Hit h : {Hit{-5, -1}, Hit{0, -1}, Hit{59, -1}, Hit{97, -1}, Hit{98, 2}, Hit{127, 2}, Hit{128, 3},
                        Hit{157, 3}, Hit{158, -1}, Hit{225, 5}, Hit{m.totalHeight(), -1},
                        Hit{m.totalHeight() + 500, -1}})
        EXPECT_EQ(m.itemAtY(h.y), h.row) << h.y;
    EXPECT_FALSE(m.isItem(-1));
    EXPECT_FALSE(m.isItem(0));
    EXPECT_TRUE(m.isItem(2));
    EXPECT_FALSE(m.isItem(static_cast<int>(m.rows.size())));
}

TEST(BrowserModel, SoundRowIsTheFirstRowWithTheKey) {
    ModelRig rig;
    // A USER channel equal to the library's "Tight" adds nothing; the row found is the library's.
    rig.fill();
    rig.show(Model::Tab::sounds);
    const Sound& tight = rig.content.sounds[2];
    const int row = rig.model.soundRow(Model::soundKey(tight.params, tight.velocityCurve));
    ASSERT_GE(row, 0);
    // Library sounds lead the model's list in their own order, so the row's item equals the index
    // in the content.
    EXPECT_EQ(rig.model.rows[static_cast<size_t>(row)].item, 2);
    EXPECT_EQ(rig.model.soundRow(Model::soundKey(tight.params, 5)), -1);
    rig.show(Model::Tab::sounds, "KICK");
    // Only the rows currently made are searched, so a sound that the filter hides is not found.
    EXPECT_EQ(rig.model.soundRow(Model::soundKey(tight.params, tight.velocityCurve)), -1);
}

}  // namespace
