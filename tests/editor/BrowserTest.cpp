// The browser component headless: opening, following the processor, the
// current row after loads and edits, keys, mouse, scrolling and tooltips.

#include "editor/KitLoading.h"
#include "tests/support/BrowserFixture.h"
#include "tests/plugin/ProcessorTestSupport.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using tavo::test::BrowserRig;
using tavo::test::kitOf;
using tavo::test::press;
using Tab = ui::Browser::Tab;
using KP = juce::KeyPress;

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override { tavo::test::removeUserBank(); }
    void TearDown() override { tavo::test::removeUserBank(); }

    // The item rows in order.
    static std::vector<int> items(const ui::Browser& b) {
        std::vector<int> out;
        for (int r = b.firstItem(); r >= 0; r = b.nextItem(r))
            out.push_back(r);
        return out;
    }
    static bool previewWaiting(PluginProcessor& p) { return p.pendingPreview.load() != nullptr; }
};

TEST_F(BrowserTest, OpenClampsTheChannelAndTakesTheFilterFromTheChannelName) {
    BrowserRig rig;
    auto& b = *rig.browser;
    struct Case {
        Tab tab;
        int channel;
        const char* name;  // the target channel's current name
        const char* filterBefore;
        int expectedChannel;
        const char* expectedFilter;
    };
    const Case cases[] = {
        {Tab::sounds, 9, "", "", 5, ""},
        {Tab::sounds, -2, "", "HAT", 0, "HAT"},
        {Tab::sounds, 2, "KICK 2", "HAT", 2, "KICK"},
        {Tab::sounds, 2, "Hh open", "", 2, "HAT"},
        {Tab::sounds, 2, "Zzz", "SNARE", 2, "SNARE"},  // no role: the last filter stays
        {Tab::kits, 2, "KICK 2", "SNARE", 2, "SNARE"},  // only the sounds tab takes a filter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.processor.channelNames[static_cast<size_t>(std::clamp(c.channel, 0, 5))] = c.name;
        b.filter = c.filterBefore;
        b.open(c.tab, c.channel);
        EXPECT_EQ(b.channel, c.expectedChannel);
        EXPECT_EQ(b.filter, c.expectedFilter);
        EXPECT_EQ(b.tab, c.tab);
    }
    // Kits first, then the sounds tab by Tab: the channel given to open, the filter kept.
    rig.processor.channelNames[4] = "KICK";
    b.filter = "HAT";
    b.open(Tab::kits, 4);
    EXPECT_TRUE(press(b, KP::tabKey));
    EXPECT_EQ(b.tab, Tab::sounds);
    EXPECT_EQ(b.channel, 4);
    EXPECT_EQ(b.filter, "HAT");
}

TEST_F(BrowserTest, KitsTabMarksTheLoadedKitAndNoneAfterARandomKitOrAStrangeSource) {
    tavo::test::writeUserBank({{7, kitOf("SEVEN", 5)}});
    BrowserRig rig;
    auto& b = *rig.browser;
    auto& p = rig.processor;
    struct Case {
        int bank, index;
        bool random;
        juce::String currentText;  // empty: no current row
    };
    const Case cases[] = {{0, 2, false, "Hall"},      {100, 7, false, "SEVEN"},   {0, 2, true, ""},
                          {-1, -1, false, ""},        {100, 8, false, ""},        {INT_MAX, 0, false, ""},
                          {0, INT_MAX, false, ""},    {INT_MIN, INT_MIN, false, ""}, {2147483647, -2147483648, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bank) + " " + std::to_string(c.index));
        p.presetBank = c.bank;
        p.presetIndex = c.index;
        p.presetRandom = c.random;
        b.open(Tab::kits, 0);
        if (c.currentText.isEmpty()) {
            EXPECT_EQ(b.currentRow, -1);
            EXPECT_EQ(b.cursor, b.firstItem());
        } else {
            ASSERT_GE(b.currentRow, 0);
            EXPECT_EQ(b.rows[static_cast<size_t>(b.currentRow)].text, c.currentText);
            EXPECT_EQ(b.cursor, b.currentRow);
        }
    }
    // Following the processor: a load by anyone moves the mark and the cursor.
    p.presetBank = 0;
    p.presetIndex = 1;
    p.presetRandom = false;
    b.refresh();
    ASSERT_GE(b.currentRow, 0);
    EXPECT_EQ(b.rows[static_cast<size_t>(b.currentRow)].text, "Wire");
    EXPECT_EQ(b.cursor, b.currentRow);
    p.presetRandom = true;
    b.refresh();
    EXPECT_EQ(b.currentRow, -1);
    p.presetRandom = false;
    p.presetIndex = INT_MIN;
    b.refresh();
    EXPECT_EQ(b.currentRow, -1);
}

TEST_F(BrowserTest, SoundsTabMarksTheTargetChannelsSoundThroughEditsAndUndo) {
    BrowserRig rig;
    auto& b = *rig.browser;
    auto& p = rig.processor;
    b.host.loadSound = [&](const Sound& s, int channel, int) { loading::loadSound(p, s, channel); };
    p.channelNames[2] = "";
    b.open(Tab::sounds, 2);
    b.setFilter({});
    // "Tight" is the HAT sound; its row is marked once it is loaded into channel 3.
    int tight = -1;
    for (int r : items(b))
        if (b.sounds[static_cast<size_t>(b.rows[static_cast<size_t>(r)].item)].name == "Tight")
            tight = r;
    ASSERT_GE(tight, 0);
    b.load(tight);
    EXPECT_EQ(b.currentRow, tight);
    EXPECT_EQ(p.channelNames[2], "Tight");
    EXPECT_EQ(p.undoStack.size(), 1u);

    p.beginEdit();
    tavo::test::setValue(p, "c3_tone_pitch", p.currentKit().channels[2][tavo::Param::tone_pitch] + 1);
    p.endEdit();
    b.refresh();
    EXPECT_EQ(b.currentRow, -1);
    p.undo();
    b.refresh();
    EXPECT_EQ(b.currentRow, tight);

    // Another target channel: the mark follows that channel's sound.
    tavo::test::click(b, 1052 + 30 * 3 + 5, 30);
    EXPECT_EQ(b.channel, 3);
    EXPECT_EQ(b.currentRow, -1);
    tavo::test::click(b, 1052 + 30 * 2 + 5, 30);
    EXPECT_EQ(b.currentRow, tight);
}

// Keys from a given cursor: where the cursor ends and whether a preview was handed over.
TEST_F(BrowserTest, KeysMoveTheCursorOverItemRowsAndPlayThem) {
    std::vector<std::pair<int, Kit>> user;
    for (int s = 0; s < 6; ++s)
        user.push_back({s, kitOf("U" + juce::String(s), 500 + 10 * s)});
    tavo::test::writeUserBank(user);  // 4 built-in kits + 6 USER kits = 10 item rows
    BrowserRig rig;
    auto& b = *rig.browser;
    b.open(Tab::kits, 0);
    const auto it = items(b);
    ASSERT_EQ(it.size(), 10u);
    struct Case {
        int from;  // item ordinal, -1 no cursor
        int key;
        int to;  // item ordinal
    };
    const Case cases[] = {
        {-1, KP::upKey, 0},       {-1, KP::downKey, 0},     {-1, KP::pageDownKey, 0}, {-1, KP::pageUpKey, 0},
        {0, KP::upKey, 0},        {0, KP::downKey, 1},      {9, KP::downKey, 9},      {5, KP::upKey, 4},
        {4, KP::pageDownKey, 9},  {9, KP::pageUpKey, 0},    {3, KP::homeKey, 0},      {3, KP::endKey, 9},
        {-1, KP::endKey, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        rig.processor.stopPreview();
        b.cursor = c.from < 0 ? -1 : it[static_cast<size_t>(c.from)];
        EXPECT_TRUE(press(b, c.key));
        EXPECT_EQ(b.cursor, it[static_cast<size_t>(c.to)]);
        EXPECT_TRUE(previewWaiting(rig.processor));
    }

    // Space plays the cursor row; Return loads it; Escape closes; other keys are not used.
    rig.processor.stopPreview();
    b.cursor = it[2];
    EXPECT_TRUE(press(b, KP::spaceKey));
    EXPECT_TRUE(previewWaiting(rig.processor));
    EXPECT_TRUE(press(b, KP::returnKey));
    ASSERT_EQ(rig.log.kits.size(), 1u);
    EXPECT_EQ(rig.log.kits[0], (std::pair<int, int>{0, 1}));  // the third item is Wire
    EXPECT_TRUE(press(b, KP::escapeKey));
    EXPECT_EQ(rig.log.closes, 1);
    EXPECT_FALSE(press(b, KP::leftKey));
    EXPECT_FALSE(press(b, KP::rightKey));
    EXPECT_FALSE(press(b, 'x'));

    // With the preview switch off the keys move the cursor in silence.
    tavo::test::click(b, b.previewX() + 10, 30);
    EXPECT_FALSE(b.previewOn);
    EXPECT_EQ(rig.log.previewSwitch, std::vector<bool>{false});
    EXPECT_TRUE(press(b, KP::downKey));
    EXPECT_EQ(b.cursor, it[3]);
    EXPECT_TRUE(press(b, KP::spaceKey));
    EXPECT_FALSE(previewWaiting(rig.processor));
}

TEST_F(BrowserTest, EscapeWithoutACloseCallbackIsStillUsed) {
    BrowserRig rig(false);
    rig.browser->open(Tab::kits, 0);
    EXPECT_TRUE(press(*rig.browser, KP::escapeKey));
    EXPECT_TRUE(press(*rig.browser, KP::returnKey));  // no loadKit callback: skipped
}

TEST_F(BrowserTest, LeftAndRightStepThroughTheJumpEntries) {
    BrowserRig rig;
    auto& b = *rig.browser;
    b.open(Tab::sounds, 0);
    // Jumps: ALL, KICK, SNARE, HAT.
    struct Case {
        const char* from;
        int key;
        const char* to;
    };
    const Case cases[] = {{"", KP::leftKey, ""},        {"", KP::rightKey, "KICK"},   {"KICK", KP::leftKey, ""},
                          {"HAT", KP::rightKey, "HAT"}, {"SNARE", KP::rightKey, "HAT"}, {"CLAP", KP::rightKey, "KICK"},
                          {"CLAP", KP::leftKey, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.key));
        b.setFilter(c.from);
        EXPECT_TRUE(press(b, c.key));
        EXPECT_EQ(b.filter, c.to);
    }
    EXPECT_FALSE(previewWaiting(rig.processor));  // filter changes play nothing
}

TEST_F(BrowserTest, FilterKeepsTheCursorsSoundOrTakesTheFirstItem) {
    BrowserRig rig;
    auto& b = *rig.browser;
    b.open(Tab::sounds, 0);
    b.setFilter({});
    const auto it = items(b);
    b.cursor = it.back();  // "Tight", the HAT sound
    const int item = b.rows[static_cast<size_t>(b.cursor)].item;
    b.setFilter("HAT");
    EXPECT_EQ(b.rows[static_cast<size_t>(b.cursor)].item, item);
    b.setFilter("KICK");
    EXPECT_EQ(b.cursor, b.firstItem());
    b.setFilter("CLAP");
    EXPECT_EQ(b.cursor, -1);
    EXPECT_TRUE(press(b, KP::downKey));  // no item rows: nothing moves, the key is still used
    EXPECT_EQ(b.cursor, -1);
    EXPECT_FALSE(previewWaiting(rig.processor));
    b.load(-1);
    b.load(0);
    EXPECT_TRUE(rig.log.sounds.empty());
}

TEST_F(BrowserTest, MouseOnTheTopBand) {
    BrowserRig rig;
    auto& b = *rig.browser;
    rig.processor.channelNames[3] = "";
    b.open(Tab::kits, 0);

    // The shown tab clicked again does nothing; the other tab is shown.
    b.cursor = b.lastItem();
    tavo::test::click(b, 60, 30);
    EXPECT_EQ(b.cursor, b.lastItem());
    tavo::test::click(b, 140, 30);
    EXPECT_EQ(b.tab, Tab::sounds);
    tavo::test::click(b, 60, 51.5f);
    EXPECT_EQ(b.tab, Tab::kits);

    // A right click or a drag does nothing but take the focus.
    b.mouseUp(tavo::test::mouseAt(b, {140, 30}, 1, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    b.mouseUp(tavo::test::mouseAt(b, {140, 30}, 1, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    b.mouseUp(tavo::test::mouseAt(b, {140, 30}, 1, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), true));
    EXPECT_EQ(b.tab, Tab::kits);

    // LOAD, CLOSE; a click beside them does nothing.
    b.cursor = b.firstItem();
    tavo::test::click(b, 1260, 30);
    EXPECT_EQ(rig.log.kits.size(), 1u);
    tavo::test::click(b, 1400, 30);
    EXPECT_EQ(rig.log.closes, 1);
    tavo::test::click(b, 1340, 30);
    tavo::test::click(b, 1260, 48);
    EXPECT_EQ(rig.log.kits.size(), 1u);
    EXPECT_EQ(rig.log.closes, 1);

    // Jump entries: the kits tab scrolls a header to the top, the sounds tab filters.
    b.setTab(Tab::sounds);
    ASSERT_GE(b.jumps.size(), 3u);
    tavo::test::click(b, 100, b.jumps[2].area.getCentreY());
    EXPECT_EQ(b.filter, b.jumps[2].filter);
    tavo::test::click(b, 100, b.jumps[0].area.getCentreY());
    EXPECT_EQ(b.filter, "");

    // Channel buttons: the target channel, its caption and the LOAD tooltip.
    tavo::test::click(b, 1052 + 90 + 1, 40);
    EXPECT_EQ(b.channel, 3);
    EXPECT_EQ(b.tooltipAt({1260, 30}), "Load the selected sound into channel 4 (Enter or double-click). Undo goes back");
    EXPECT_EQ(b.tooltipAt({1052 + 90, 22}), "Load sounds into channel 4. Its MIDI note, output, mute and solo stay");
    rig.processor.channelNames[3] = "Snare top";
    EXPECT_EQ(b.tooltipAt({1081 + 90, 47}),
              "Load sounds into channel 4 (SNARE TOP). Its MIDI note, output, mute and solo stay");
}

TEST_F(BrowserTest, MouseOnTheList) {
    BrowserRig rig;
    auto& b = *rig.browser;
    auto& list = *b.list;
    b.open(Tab::kits, 0);
    const auto it = items(b);
    const auto centre = [&](int row) {
        const auto& r = b.rows[static_cast<size_t>(row)];
        return juce::Point<float>(100.0f, static_cast<float>(r.y + r.height / 2));
    };

    // A right click or Ctrl-click neither selects nor plays.
    b.cursor = it[0];
    list.mouseDown(tavo::test::mouseAt(list, centre(it[1]), 1, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    list.mouseDown(tavo::test::mouseAt(list, centre(it[1]), 1, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ(b.cursor, it[0]);
    EXPECT_FALSE(previewWaiting(rig.processor));

    // A header selects nothing.
    list.mouseDown(tavo::test::mouseAt(list, {100.0f, 10.0f}));
    EXPECT_EQ(b.cursor, it[0]);

    // A double click: the first click selects and plays, the second only loads.
    list.mouseDown(tavo::test::mouseAt(list, centre(it[1])));
    EXPECT_EQ(b.cursor, it[1]);
    EXPECT_TRUE(previewWaiting(rig.processor));
    rig.processor.stopPreview();
    list.mouseDown(tavo::test::mouseAt(list, centre(it[1]), 2));
    EXPECT_FALSE(previewWaiting(rig.processor));
    list.mouseDoubleClick(tavo::test::mouseAt(list, centre(it[1]), 2));
    ASSERT_EQ(rig.log.kits.size(), 1u);
    EXPECT_EQ(rig.log.kits[0], (std::pair<int, int>{b.rows[static_cast<size_t>(it[1])].bank, b.rows[static_cast<size_t>(it[1])].kit}));

    // Hover follows item rows only.
    list.mouseMove(tavo::test::mouseAt(list, centre(it[2])));
    EXPECT_EQ(b.hoverRow, it[2]);
    list.mouseMove(tavo::test::mouseAt(list, {100.0f, 10.0f}));
    EXPECT_EQ(b.hoverRow, -1);
}

TEST_F(BrowserTest, CursorScrollsTheListWithSixtyPixelsOfContext) {
    std::vector<std::pair<int, Kit>> user;
    for (int s = 0; s < 30; ++s)
        user.push_back({s, kitOf("K" + juce::String(s), 1000 + 7 * s)});
    tavo::test::writeUserBank(user);
    BrowserRig rig;
    auto& b = *rig.browser;
    b.open(Tab::sounds, 0);
    b.setFilter({});
    auto& vp = *b.viewport;
    const int vh = vp.getViewHeight();
    ASSERT_EQ(vh, 748 - 146);
    ASSERT_GT(b.totalHeight(), 3 * vh);

    // Near the bottom of the view, Down brings 60 pixels below the new row.
    vp.setViewPosition(0, 0);
    int row = b.firstItem();
    while (b.rows[static_cast<size_t>(b.nextItem(row))].y + 28 <= vh - 8)
        row = b.nextItem(row);
    b.cursor = row;
    press(b, KP::downKey);
    const auto& down = b.rows[static_cast<size_t>(b.cursor)];
    EXPECT_EQ(vp.getViewPositionY(), down.y + down.height - vh + 60);

    // Near the top, Up keeps 60 pixels above it.
    vp.setViewPosition(0, 2000);
    const int top = vp.getViewPositionY();
    ASSERT_EQ(top, 2000);
    row = b.lastItem();
    while (b.rows[static_cast<size_t>(b.previousItem(row))].y >= top + 8)
        row = b.previousItem(row);
    b.cursor = row;
    press(b, KP::upKey);
    EXPECT_EQ(vp.getViewPositionY(), b.rows[static_cast<size_t>(b.cursor)].y - 60);

    // Home scrolls back to the very top.
    press(b, KP::homeKey);
    EXPECT_EQ(vp.getViewPositionY(), 0);
    b.setTab(Tab::kits);
    // A kits-tab jump puts its header at the top of the view (as far as the list allows).
    tavo::test::click(b, 100, b.jumps[3].area.getCentreY());
    EXPECT_EQ(vp.getViewPositionY(), b.rows[static_cast<size_t>(b.jumps[3].row)].y);
}

TEST_F(BrowserTest, TooltipsOfTheTopBandAndJumpColumn) {
    BrowserRig rig;
    auto& b = *rig.browser;
    b.open(Tab::kits, 0);
    struct Case {
        int x, y;
        const char* text;
    };
    const Case kits[] = {
        {28, 22, "Whole kits from the FACTORY, TECHNO/ELECTRO and USER banks (Tab switches)"},
        {129, 51, "Whole kits from the FACTORY, TECHNO/ELECTRO and USER banks (Tab switches)"},
        {130, 22, "Single sounds, to load into one channel (Tab switches)"},
        {1140, 30, "On: a click or the arrow keys play the kit or sound before you load it. Click to browse in silence"},
        {1231, 47, "On: a click or the arrow keys play the kit or sound before you load it. Click to browse in silence"},
        {1232, 30, ""},
        {1252, 22, "Load the selected kit (Enter or double-click). Undo goes back"},
        {1335, 47, "Load the selected kit (Enter or double-click). Undo goes back"},
        {1411, 40, "Back to the page (Esc)"},
        {1412, 40, ""},
        {1300, 48, ""},
        {100, 90, "Jump to FACTORY"},
        {600, 300, ""},
    };
    for (const auto& c : kits)
        EXPECT_EQ(b.tooltipAt({c.x, c.y}), c.text) << c.x << "," << c.y;
    tavo::test::click(b, b.previewX() + 1, 30);
    EXPECT_EQ(b.tooltipAt({1140, 30}), "Off: browse in silence. Click to hear what you select");
    b.setTab(Tab::sounds);
    EXPECT_EQ(b.tooltipAt({864, 30}), "Off: browse in silence. Click to hear what you select");
    EXPECT_EQ(b.tooltipAt({100, 90}), "Every sound");
    EXPECT_EQ(b.tooltipAt({100, 110}), "Only KICK sounds");
}

TEST_F(BrowserTest, TitleAndInfoLineDescribeTheCursorRow) {
    tavo::test::writeUserBank({{6, kitOf("SEVEN", 5)}});
    BrowserRig rig;
    auto& b = *rig.browser;
    b.open(Tab::kits, 0);
    const juce::String dot = " " + ui::kDot + " ";
    b.cursor = b.lastItem();
    EXPECT_EQ(b.title(), "SEVEN");
    EXPECT_EQ(b.infoLine(), "USER" + dot + "SLOT 007");
    b.cursor = b.kitRow(0, 2);
    EXPECT_EQ(b.title(), "HALL");
    EXPECT_EQ(b.infoLine(), "FACTORY" + dot + "ACOUSTIC" + dot + "003 / 3");
    b.cursor = -1;
    EXPECT_EQ(b.title(), "KITS");
    EXPECT_EQ(b.infoLine(), "");
    b.setTab(Tab::sounds);
    b.setFilter("SNARE");
    EXPECT_EQ(b.title(), "SNAP");
    EXPECT_EQ(b.infoLine(), "SNARE" + dot + "CHANNEL PRESET" + dot + "A3 SAW");
    b.setFilter("KICK");
    EXPECT_EQ(b.title(), "DEEP" + dot + "LIB KIT");
    EXPECT_EQ(b.infoLine(), "KICK" + dot + "FACTORY KIT LIB KIT" + dot + "A2 TRIANGLE");
}

// The host callbacks' loads: one undo step each, with the kit's source recorded.
TEST_F(BrowserTest, LoadsAreOneUndoStepWithTheirSource) {
    UserBank bank;
    bank.slots[7] = kitOf("SEVEN", 5);
    tavo::test::writeUserBank({{7, bank.slots[7]}});
    PluginProcessor p;
    p.userBank.reload();
    ASSERT_FALSE(presets::kitBanks().empty());

    ASSERT_TRUE(loading::loadBankKit(p, 0, 0));
    EXPECT_EQ(p.presetBank, 0);
    EXPECT_EQ(p.presetIndex, 0);
    const Kit first = p.currentKit();
    p.presetRandom = true;  // as after a random kit
    const size_t before = p.undoStack.size();

    ASSERT_TRUE(loading::loadBankKit(p, 100, 7));
    EXPECT_EQ(p.presetBank, 100);
    EXPECT_EQ(p.presetIndex, 7);
    EXPECT_FALSE(p.presetRandom);
    EXPECT_EQ(p.kitName, "SEVEN");
    EXPECT_EQ(p.undoStack.size(), before + 1);
    p.undo();
    EXPECT_EQ(p.presetBank, 0);
    EXPECT_EQ(p.presetIndex, 0);
    EXPECT_TRUE(p.presetRandom);
    EXPECT_EQ(p.currentKit().channels, first.channels);

    // Nothing is loaded for a source that names no kit.
    const size_t undoBefore = p.undoStack.size();
    for (auto [bk, ix] : std::vector<std::pair<int, int>>{{-1, 0}, {static_cast<int>(presets::kitBanks().size()), 0},
                                                           {0, INT_MAX}, {0, -1}, {100, 100}, {100, INT_MIN}, {INT_MAX, INT_MAX}})
        EXPECT_FALSE(loading::loadBankKit(p, bk, ix)) << bk << " " << ix;
    EXPECT_EQ(p.undoStack.size(), undoBefore);

    // A sound into channel 3: that channel only, one step, the source untouched.
    const Kit k = p.currentKit();
    Sound s = tavo::test::soundOf("Bright", "HAT", 77, 4);
    loading::loadSound(p, s, 2);
    const Kit after = p.currentKit();
    for (int c = 0; c < 6; ++c) {
        const auto i = static_cast<size_t>(c);
        EXPECT_EQ(after.channels[i], c == 2 ? s.params : k.channels[i]) << c;
        EXPECT_EQ(after.velocityCurve[i], c == 2 ? 4 : k.velocityCurve[i]) << c;
        EXPECT_EQ(after.channelNames[i], c == 2 ? juce::String("Bright") : k.channelNames[i]) << c;
    }
    EXPECT_EQ(after.name, k.name);
    EXPECT_EQ(p.presetBank, 0);
    EXPECT_EQ(p.undoStack.size(), undoBefore + 1);
    p.undo();
    EXPECT_EQ(p.currentKit(), k);
}

}  // namespace
