// Tavo Vivor Single's sounds browser over a small library: opening (arguments
// ignored, the library alone, no USER sounds, never "OTHER"), the filter taken
// from channel 1's name and kept across openings, the top band's reduced mouse
// and keys and tooltips, the row texts, loading into channel 1 with the library
// index, and previews through a one-channel voice.

#include "editor/Browser.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/BrowserFixture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

// Fails the build, not the tests, if this suite is compiled with the six-channel settings.
static_assert(tavo::kSingleEdition, "this suite tests the single edition's build of the editor");

namespace {

using tavo::test::click;
using tavo::test::press;
using Tab = ui::Browser::Tab;

// The rig is a member, so it is built before the constructor body writes the USER bank and
// destroyed after the destructor has removed it. The bank is therefore in place for each open call
// in the tests.
struct SingleBrowser : ::testing::Test {
    SingleBrowser() {
        // USER kits that the six-channel browser would list as sounds, one of them
        // named so that its role would be "OTHER".
        tavo::test::writeUserBank({{0, tavo::test::kitOf("MINE", 900, {"Conga", "Kick", "", "Hh", "Snare", "Bell"})}});
    }
    ~SingleBrowser() override { tavo::test::removeUserBank(); }

    ui::Browser& browser() { return *rig.browser; }
    // The name has to be set before the browser opens, because opening is when the filter is taken
    // from it. The tab and channel are passed on as given, so tests can ask for ones this edition
    // ignores.
    void open(const juce::String& name, Tab tab = Tab::sounds, int channel = 0) {
        rig.processor.channelNames[0] = name;
        browser().open(tab, channel);
    }
    // The filter the browser shows: its own, and the role of every item row.
    std::vector<juce::String> shownRoles() {
        // Neighbouring rows of the same role collapse into one entry, so a list grouped by role
        // yields each role once, in display order. A role split into two groups would appear twice
        // and fail the comparison.
        std::vector<juce::String> roles;
        for (const auto& r : browser().rows)
            if (r.kind == ui::Browser::item) {
                // An item row's r.item is an index into sounds. Other kinds of row are skipped
                // before it is used.
                const auto& role = browser().sounds[static_cast<size_t>(r.item)].role;
                if (roles.empty() || roles.back() != role) roles.push_back(role);
            }
        return roles;
    }
    // Compares the sound's own name and not the row text, which may have the kit's name added.
    // Returns the first match, or -1 when no row shows the sound, so callers check the result
    // before indexing.
    int rowOf(const juce::String& name) {
        for (size_t i = 0; i < browser().rows.size(); ++i)
            if (browser().rows[i].kind == ui::Browser::item &&
                browser().sounds[static_cast<size_t>(browser().rows[i].item)].name == name)
                return static_cast<int>(i);
        return -1;
    }
    juce::Point<float> jumpCentre(const juce::String& label) {
        for (const auto& j : browser().jumps)
            if (j.label == label) return j.area.getCentre();
        // ADD_FAILURE records the failure and carries on, which a function returning a value
        // needs, as the ASSERT macros return nothing. The caller then gets the point 0, 0.
        ADD_FAILURE() << "no jump entry " << label;
        return {};
    }

    tavo::test::BrowserRig rig;
};

TEST_F(SingleBrowser, OpenShowsTheLibraryForChannelOneWhateverItIsAsked) {
    // Mixes the other tab, channels beyond the first and a negative channel; all must end on the
    // sounds tab with channel 0.
    const std::tuple<Tab, int> asked[] = {{Tab::kits, 0}, {Tab::sounds, 4}, {Tab::kits, 5}, {Tab::sounds, -3}};
    rig.processor.channelNames[3] = "HH open";  // another channel's name plays no part
    for (const auto& [tab, channel] : asked) {
        SCOPED_TRACE(juce::String(static_cast<int>(tab)) + " " + juce::String(channel));
        // The plain opening first gives each round the same start, and the empty name leaves the
        // filter alone in both openings.
        open("");
        browser().open(tab, channel);
        EXPECT_EQ(browser().tab, Tab::sounds);
        EXPECT_EQ(browser().channel, 0);
        EXPECT_EQ(browser().filter, "");
        // The four library sounds, nothing from the USER bank.
        ASSERT_EQ(browser().sounds.size(), rig.content.sounds.size());
        // Sounds beyond factoryCount would come from elsewhere, so equality with the library size
        // leaves no place for USER sounds.
        EXPECT_EQ(browser().factoryCount, static_cast<int>(rig.content.sounds.size()));
        EXPECT_TRUE(browser().userKits.empty());
        EXPECT_EQ(browser().roles(), rig.content.roles);
        std::vector<juce::String> jumps;
        for (const auto& j : browser().jumps) jumps.push_back(j.label);
        EXPECT_EQ(jumps, (std::vector<juce::String>{"ALL", "KICK", "SNARE", "HAT"}));
        for (const auto& r : browser().rows) {
            EXPECT_TRUE(r.kind == ui::Browser::groupHeader || r.kind == ui::Browser::item);
            EXPECT_NE(r.text, "OTHER");
        }
        // The cursor stands on the first sound, with no preview played.
        EXPECT_EQ(browser().cursor, browser().firstItem());
        EXPECT_EQ(rig.processor.pendingPreview.load(), nullptr);
    }
}

TEST_F(SingleBrowser, FilterComesFromChannelOnesNameOrStaysAsItWas) {
    struct Case {
        const char* before;
        const char* name;
        const char* after;
    };
    // A name with a recognised role replaces the earlier filter, as "Hats" turns KICK into HAT.
    // Case, outer spaces and a plural do not matter: "  snares  " gives SNARE. A blank name or one
    // without a role, such as "Conga", keeps what was there.
    const Case cases[] = {
        {"", "HH x", "HAT"},        {"", "hh", "HAT"},          {"KICK", "Hats", "HAT"},
        {"", "bd", "KICK"},         {"", "BD 909", "KICK"},     {"", "KICKS 2", "KICK"},
        {"HAT", "sd", "SNARE"},     {"SNARE", "S", "SNARE"},    {"SNARE", "", "SNARE"},
        {"KICK", "   ", "KICK"},    {"", "Conga", ""},          {"HAT", "open hat", "HAT"},
        {"", "  snares  ", "SNARE"}, {"KICK", "CLAPS", "CLAP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.before) + " / " + c.name);
        // Set directly, this stands for the filter left over from an earlier opening. It has to
        // come before open, which either replaces or keeps it.
        browser().filter = c.before;
        open(c.name);
        EXPECT_EQ(browser().filter, c.after);
        const juce::String f = c.after;
        if (f.isEmpty()) {
            EXPECT_EQ(shownRoles(), (std::vector<juce::String>{"KICK", "SNARE", "HAT"}));
        } else if (f == "CLAP") {
            // A role without sounds shows no rows and no cursor.
            EXPECT_TRUE(browser().rows.empty());
            // With no row to stand on, the cursor is -1 and the title falls back to the general
            // word instead of a sound's name.
            EXPECT_EQ(browser().cursor, -1);
            EXPECT_EQ(browser().title(), "SOUNDS");
        } else {
            EXPECT_EQ(shownRoles(), std::vector<juce::String>{f});
        }
    }
}

TEST_F(SingleBrowser, ChosenFilterOutlivesClosingAndANameWithoutRole) {
    open("Conga");
    EXPECT_EQ(browser().filter, "");
    // The filter now comes from a click and not from a name, which is the case that has to survive
    // the close and the next opening.
    click(browser(), jumpCentre("HAT").x, jumpCentre("HAT").y);
    EXPECT_EQ(browser().filter, "HAT");
    EXPECT_TRUE(press(browser(), juce::KeyPress::escapeKey));
    EXPECT_EQ(rig.log.closes, 1);

    open("Tumba 2");
    EXPECT_EQ(browser().filter, "HAT");
    EXPECT_EQ(shownRoles(), std::vector<juce::String>{"HAT"});
    // Left and Right step through the entries from there.
    EXPECT_TRUE(press(browser(), juce::KeyPress::leftKey));
    // The entries run ALL, KICK, SNARE, HAT, so one step left of HAT is SNARE.
    EXPECT_EQ(browser().filter, "SNARE");
    click(browser(), jumpCentre("ALL").x, jumpCentre("ALL").y);
    open("");
    EXPECT_EQ(browser().filter, "");
}

TEST_F(SingleBrowser, TopBandHasNoTabsNoChannelButtonsAndMovesThePreviewSwitch) {
    open("");
    const int cursor = browser().cursor;
    // The cursor and row count are kept from before the clicks, so that a click which selected or
    // filtered something would show.
    const auto rowsBefore = browser().rows.size();
    // Where the six-channel sounds tab has its tab buttons, its preview switch
    // (x 864..956), "LOAD INTO" and its channel buttons (x 1052..1232, of which
    // 1140 on is this preview switch), nothing acts.
    const juce::Point<float> dead[] = {{30, 30},   {100, 40},  {140, 30},  {231, 51},  {864, 30},
                                       {900, 40},  {955, 22},  {1000, 30}, {1052, 30}, {1100, 30},
                                       {1139, 47}, {1240, 30}, {1336, 30}, {1420, 30}, {1200, 48}};
    // Several points lie just past an edge: x 1139 is one pixel left of the preview switch, 1336
    // one pixel right of LOAD, and y 48 one pixel below the buttons.
    for (const auto& p : dead) {
        SCOPED_TRACE(p.toString());
        click(browser(), p.x, p.y);
        EXPECT_EQ(browser().tab, Tab::sounds);
        EXPECT_EQ(browser().channel, 0);
        EXPECT_TRUE(browser().previewOn);
        EXPECT_EQ(browser().cursor, cursor);
        EXPECT_EQ(browser().rows.size(), rowsBefore);
        EXPECT_TRUE(browser().tooltipAt(p.toInt()).isEmpty());
    }
    // The logs must still be empty here, because the checks below count entries from the start of
    // the test.
    EXPECT_TRUE(rig.log.sounds.empty());
    EXPECT_TRUE(rig.log.previewSwitch.empty());
    EXPECT_EQ(rig.log.closes, 0);

    // The preview switch stands at x 1140..1232.
    EXPECT_EQ(browser().previewX(), 1140.0f);
    // The first and last pixels inside the switch, 1140, 22 and 1231, 47, both toggle it, and the
    // log gets the new state each time. The right edge is exclusive, so the later click at 1232
    // changes nothing.
    click(browser(), 1140, 22);
    EXPECT_FALSE(browser().previewOn);
    click(browser(), 1231, 47);
    EXPECT_TRUE(browser().previewOn);
    EXPECT_EQ(rig.log.previewSwitch, (std::vector<bool>{false, true}));
    click(browser(), 1232, 30);
    EXPECT_TRUE(browser().previewOn);

    // LOAD and CLOSE.
    click(browser(), 1252, 30);
    ASSERT_EQ(rig.log.sounds.size(), 1u);
    click(browser(), 1411, 47);
    EXPECT_EQ(rig.log.closes, 1);
}

TEST_F(SingleBrowser, KeysWithoutTab) {
    open("");
    const auto rows = browser().rows.size();
    // False means the key was not handled. The tab and the rows must also stay as they were.
    EXPECT_FALSE(press(browser(), juce::KeyPress::tabKey));
    EXPECT_EQ(browser().tab, Tab::sounds);
    EXPECT_EQ(browser().rows.size(), rows);
    EXPECT_TRUE(press(browser(), juce::KeyPress::downKey));
    // Down goes to the next item row, so group headers are passed over.
    EXPECT_EQ(browser().cursor, browser().nextItem(browser().firstItem()));
    EXPECT_TRUE(press(browser(), juce::KeyPress::returnKey));
    EXPECT_TRUE(press(browser(), juce::KeyPress::escapeKey));
    EXPECT_EQ(rig.log.closes, 1);
    EXPECT_FALSE(press(browser(), 'k'));
    ASSERT_EQ(rig.log.sounds.size(), 1u);
    // The second field of a logged load is the target channel, counted from 0.
    EXPECT_EQ(std::get<1>(rig.log.sounds[0]), 0);
}

TEST_F(SingleBrowser, Tooltips) {
    // Asked for channel 4, the browser still loads into channel 1 and says so.
    open("", Tab::sounds, 3);
    // The names are there to show that the LOAD tip does not use them: it speaks of channel 1 by
    // number only.
    rig.processor.channelNames[0] = "Big kick";
    rig.processor.channelNames[2] = "Snare";
    const juce::String load = "Load the selected sound into channel 1 (Enter or double-click). Undo goes back";
    const juce::String on = "On: a click or the arrow keys play the kit or sound before you load it. Click to browse in silence";
    struct Case {
        juce::Point<int> at;
        juce::String text;
    };
    const auto all = jumpCentre("ALL").toInt();
    const auto hat = jumpCentre("HAT").toInt();
    // The pairs around each button mark its bounds: 1231 still has the switch's tip and 1232 has
    // none, 1335 still has LOAD's and 1336 none. The table expects the "On" text, so it must run
    // before the click that follows it.
    const Case cases[] = {
        {{1140, 22}, on},          {{1231, 47}, on},   {{1232, 30}, ""},  {{1252, 22}, load},
        {{1335, 47}, load},        {{1336, 30}, ""},   {{1348, 30}, "Back to the page (Esc)"},
        {{1411, 47}, "Back to the page (Esc)"},        {{1252, 48}, ""},  {all, "Every sound"},
        {hat, "Only HAT sounds"}, {{60, 30}, ""},    {{1062, 30}, ""},  {{1112, 40}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(browser().tooltipAt(c.at), c.text) << c.at.toString();
    click(browser(), 1150, 30);
    EXPECT_EQ(browser().tooltipAt({1150, 30}), "Off: browse in silence. Click to hear what you select");
}

TEST_F(SingleBrowser, RowsNameKitSoundsWithTheirKitAndPresetSoundsAlone) {
    open("");
    struct Case {
        const char* sound;
        juce::String row;
    };
    // The middle dot is built from its character code, so the expected text does not depend on the
    // encoding of this source.
    const juce::String dot = juce::String::charToString(0xB7);
    const Case cases[] = {
        {"Deep", "Deep " + dot + " LIB KIT"},
        {"Snap", "Snap"},  // from a channel preset
        {"Round", "Round " + dot + " LIB KIT"},
    };
    for (const auto& c : cases) {
        const int row = rowOf(c.sound);
        // Must stop the test on -1, which would turn into a huge index in the next check.
        ASSERT_GE(row, 0) << c.sound;
        EXPECT_EQ(browser().rows[static_cast<size_t>(row)].text, c.row);
        // False moves the cursor without a preview; the preview test passes true. The title then
        // follows the row under the cursor, in capitals.
        browser().moveCursor(row, false);
        EXPECT_EQ(browser().title(), c.row.toUpperCase());
    }
}

TEST_F(SingleBrowser, LoadingTargetsChannelOneWithTheLibraryIndex) {
    // The empty name leaves the filter empty, so the loop below walks the whole library.
    rig.processor.channelNames[0] = "";
    browser().open(Tab::sounds, 3);
    // Every row, by Return, double-click or LOAD, loads into channel 0 with its
    // position in the library.
    int way = 0;
    // nextItem gives a negative row after the last item, which ends the loop. The counter picks
    // the way of loading by its remainder: rows 0, 1, 2, 3 use Return, double-click, LOAD and
    // Return again.
    for (int row = browser().firstItem(); row >= 0; row = browser().nextItem(row), ++way) {
        // Cleared for each row, so that the single entry checked below belongs to this row.
        rig.log.sounds.clear();
        browser().moveCursor(row, false);
        const auto& r = browser().rows[static_cast<size_t>(row)];
        if (way % 3 == 0) {
            press(browser(), juce::KeyPress::returnKey);
        } else if (way % 3 == 1) {
            // The position is in the list's own coordinates, 5 pixels below the row's top, and so
            // the event goes to the list and not to the browser.
            const auto pos = juce::Point<float>(100.0f, static_cast<float>(r.y + 5));
            browser().list->mouseDoubleClick(tavo::test::mouseAt(*browser().list, pos, 2));
        } else {
            click(browser(), 1290, 35);
        }
        ASSERT_EQ(rig.log.sounds.size(), 1u) << row;
        const auto& [name, channel, index] = rig.log.sounds[0];
        EXPECT_EQ(channel, 0);
        ASSERT_GE(index, 0);
        // The row's item number and the logged index agree because the list holds library sounds
        // only; the name check then ties that index to the library itself.
        EXPECT_EQ(index, r.item);
        EXPECT_EQ(name, rig.content.sounds[static_cast<size_t>(index)].name);
    }
    // Guards against a loop that ran too few times: with four rows, each of the three ways has
    // been used at least once.
    EXPECT_GE(way, 4);
}

TEST_F(SingleBrowser, PreviewIsOneChannelVoiceOfTheSound) {
    open("");
    const int row = rowOf("Round");
    ASSERT_GE(row, 0);
    browser().moveCursor(row, true);
    // Only looks at the pointer and leaves it pending, so the switch further down still has
    // something to clear.
    auto* voice = rig.processor.pendingPreview.load();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->count, 1);
    // "Round" stands at position 3 in the library. That is not its row number, since the rows also
    // include group headers.
    const Sound& s = rig.content.sounds[3];
    for (int p = 0; p < tavo::kNumParams; ++p) {
        // echo_bpm is left out of the comparison; every other parameter of the voice's only
        // channel must equal the sound's.
        if (p != static_cast<int>(tavo::Param::echo_bpm)) {
            EXPECT_EQ(voice->bridge.params[0][p], s.params[p]) << p;
        }
    }
    EXPECT_EQ(voice->bridge.velocityCurve[0], s.velocityCurve);
    // The switch off stops it and plays nothing more.
    click(browser(), 1180, 30);
    EXPECT_EQ(rig.processor.pendingPreview.load(), nullptr);
    // Space is still taken as handled while the switch is off, but it must not queue a voice.
    EXPECT_TRUE(press(browser(), juce::KeyPress::spaceKey));
    EXPECT_EQ(rig.processor.pendingPreview.load(), nullptr);
}

}  // namespace
