// Action texts and setup rows: clicks, drags, the wheel, lists and menus of the
// controls that are not bound to a host parameter.

#include "tests/ui/ControlTestSupport.h"
#include "ui/ActionText.h"
#include "ui/SetupRow.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

namespace {

using tavo::test::ControlTest;
using tavo::test::pumpMessages;

// Keeps the value a row edits in the fixture, so a test can change it without the row's setter and
// the row still sees the change through its getter. The row's functions capture this, so a row
// must not be used after the fixture is gone.
struct ActionTextSetupRowTest : ControlTest {
    // A setup row over a plain value, counting the stores.
    std::unique_ptr<ui::SetupRow> row(int min, int max, int def, int start) {
        // Set directly and not through the setter, so building a row puts the start value in place
        // without counting a store.
        stored = start;
        auto r = std::make_unique<ui::SetupRow>(
            "NOTE", "MIDI note", [this] { return stored; },
            [this](int v) {
                stored = v;
                // Counts every call of the setter, even one with an unchanged value, which is how
                // the wheel test can tell a skipped store from a repeated one.
                ++stores;
            },
            [](int v) { return "v" + juce::String(v); }, min, max, def);
        r->setSize(200, 24);
        return r;
    }
    int stored = 0;
    int stores = 0;
};

TEST_F(ActionTextSetupRowTest, ActionTextRunsOnAReleaseInsideWithoutMoving) {
    int runs = 0;
    bool enabled = true;
    ui::ActionText action("copy", [&] { ++runs; });
    action.enabled = [&] { return enabled; };
    action.setSize(60, 20);
    const juce::Point<float> in(10, 10);
    // mods 0 means a plain left click; a nonzero value is used for the press and the release
    // alike.
    struct Case {
        const char* what;
        juce::Point<float> up;
        bool moved;
        int mods;
        bool enabled;
        bool runs;
    };
    // The text is 60 by 20, so x = 70 is outside it, while {20, 10} is inside but 10 px from the
    // press and flagged as moved.
    const Case cases[] = {
        {"a click", in, false, 0, true, true},
        {"released outside", {70, 10}, true, 0, true, false},
        {"released inside after moving", {20, 10}, true, 0, true, false},
        {"a popup click", in, false, juce::ModifierKeys::rightButtonModifier, true, false},
        {"disabled", in, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runs = 0;
        // The action's enabled callback captures this local by reference, so the assignment is
        // what switches the action between cases.
        enabled = c.enabled;
        // A press needs a button, so mods 0 becomes the left button here, while the release below
        // passes 0 on, as no button is down by then.
        action.mouseDown(event(action, in, juce::ModifierKeys(c.mods ? c.mods : juce::ModifierKeys::leftButtonModifier), in));
        action.mouseUp(event(action, c.up, juce::ModifierKeys(c.mods), in, 1, c.moved));
        EXPECT_EQ(runs, c.runs ? 1 : 0);
    }
}

TEST_F(ActionTextSetupRowTest, DisabledActionTextIsDrawnAtReducedAlpha) {
    ui::theme::set(ui::theme::red);
    ui::ActionText action("paste", nullptr);
    action.setSize(100, 24);
    action.fontSize = 20.0f;
    // Paints on a fully transparent image and returns the highest alpha found. Edge pixels of a
    // glyph are only partly covered, so the maximum, not a single pixel, gives the alpha the text
    // was drawn with.
    auto darkest = [&] {
        juce::Image image(juce::Image::ARGB, 100, 24, true);
        juce::Graphics g(image);
        action.paintEntireComponent(g, false);
        int alpha = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 100; ++x)
                alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return alpha;
    };
    EXPECT_EQ(darkest(), 255);
    action.enabled = [] { return false; };
    // 255 * 0.45 is 114.75, which rounds to 115.
    EXPECT_EQ(darkest(), juce::roundToInt(255 * 0.45f));
    // The width is that of the upper case text, though the action was given "paste", rounded up to
    // whole pixels plus 2.
    EXPECT_EQ(action.preferredWidth(),
              static_cast<int>(std::ceil(ui::label(20.0f, false, 0.045f).getStringWidthFloat("PASTE"))) + 2);
}

TEST_F(ActionTextSetupRowTest, SetupRowDragsAndClamps) {
    struct Case {
        const char* what;
        float dy;
        int mods;
        int expected;
    };
    const int shift = juce::ModifierKeys::shiftModifier;
    // From 10 in the range 5 to 20, a step takes 10 px, or 15 px with Shift: 30 px give 3 or 2
    // steps, and 40 px down give 10 - 4 = 6. The default is 7, so the Command case, which stays at
    // 10, also shows that no reset took place.
    const Case cases[] = {
        {"30 px up adds 3", -30, 0, 13},      {"with Shift 2", -30, shift, 12},
        {"down subtracts", 40, 0, 6},         {"2 px is no drag", -2, 0, 10},
        {"past the top stops", -500, 0, 20},  {"past the bottom stops", 500, 0, 5},
        {"Command held while dragging: nothing", -30, juce::ModifierKeys::commandModifier, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new row for each case puts stored back to 10, so no case builds on the one before.
        auto r = row(5, 20, 7, 10);
        drag(*r, {100, 12}, {{0, c.dy}}, {0, c.mods});
        EXPECT_EQ(stored, c.expected);
    }
    pumpMessages(500);  // the click that the 2 px press scheduled
}

TEST_F(ActionTextSetupRowTest, SetupRowListsFlatOrInBlocksOfTwelve) {
    struct Case {
        int min, max;
        bool flat;
        int blocks;
    };
    // Up to 24 values are listed flat, and more go into blocks of twelve. 0 to 24 is 25 values, so
    // 12 + 12 + 1 makes 3 blocks; 0 to 127 is 128 values, which makes 11.
    const Case cases[] = {{0, 23, true, 0}, {0, 24, false, 3}, {0, 127, false, 11}, {1, 16, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        auto r = row(c.min, c.max, c.min, c.min + 13 > c.max ? c.max : c.min + 13);
        const auto list = r->makeList();
        std::vector<juce::String> texts;
        int ticked = 0;
        for (juce::PopupMenu::MenuItemIterator it(list); it.next();) {
            texts.push_back(it.getItem().text);
            // The iterator does not enter submenus, so in a blocked list the one tick counted is
            // on a block entry and not on the value inside it.
            ticked += it.getItem().isTicked ? 1 : 0;
            EXPECT_EQ(it.getItem().subMenu != nullptr, !c.flat);
        }
        EXPECT_EQ(ticked, 1);
        if (c.flat) {
            EXPECT_EQ(static_cast<int>(texts.size()), c.max - c.min + 1);
            EXPECT_EQ(texts.front(), "v" + juce::String(c.min));
        } else {
            EXPECT_EQ(static_cast<int>(texts.size()), c.blocks);
            EXPECT_EQ(texts.front(), "v0 to v11");
        }
    }
    auto notes = row(0, 127, 36, 60);
    // Kept in a variable because the iterator and lastBlock both point into it; a temporary would
    // leave them dangling.
    const auto list = notes->makeList();
    juce::PopupMenu::MenuItemIterator it(list);
    juce::String last;
    const juce::PopupMenu* lastBlock = nullptr;
    while (it.next()) {
        last = it.getItem().text;
        lastBlock = it.getItem().subMenu.get();
    }
    EXPECT_EQ(last, "v120 to v127");
    ASSERT_NE(lastBlock, nullptr);
    EXPECT_EQ(lastBlock->getNumItems(), 8);
}

TEST_F(ActionTextSetupRowTest, SetupRowClickOpensTheListAndStoresTheAnswer) {
    auto r = row(1, 16, 1, 4);
    r->menuExtras = [](juce::PopupMenu& m) { m.addItem("Learn", [] {}); };
    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    click(*r, {100, 12});
    pumpMessages(200);
    // On a loaded machine the pump can take longer than asked, so the measured time decides
    // whether the list may still be expected to be absent.
    if (juce::Time::getMillisecondCounterHiRes() - pressed < 400.0) {  // not yet due
        EXPECT_TRUE(menus.empty());
    }
    tavo::test::pumpUntil([&] { return !menus.empty(); });
    ASSERT_EQ(menus.size(), 1u);
    const auto texts = itemTexts(menus[0].menu);
    // 16 values, the separator and the entry from menuExtras make 18.
    EXPECT_EQ(texts.size(), 18u);
    EXPECT_EQ(texts[16], "---");
    EXPECT_EQ(texts[17], "Learn");
    // A popup menu answers 0 when it is dismissed without a choice, so this must not reach the
    // setter.
    menus[0].done(0);
    EXPECT_EQ(stores, 0);
    menus[0].done(10);
    EXPECT_EQ(stored, 10);
}

TEST_F(ActionTextSetupRowTest, SetupRowDoubleAndCommandClickStoreTheDefault) {
    auto r = row(0, 127, 36, 60);
    doubleClick(*r, {100, 12});
    EXPECT_EQ(stored, 36);
    // Waits past the 400 ms up to which the test above expects no list, so a list still scheduled
    // by the first of the two clicks would show up here.
    pumpMessages(600);
    EXPECT_TRUE(menus.empty());
    // Moves the value off the default again, so that the 36 below can only come from the Command
    // click.
    stored = 60;
    click(*r, {100, 12}, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(stored, 36);
    pumpMessages(600);
    EXPECT_TRUE(menus.empty());
}

TEST_F(ActionTextSetupRowTest, SetupRowMenuHasTheDescriptionResetAndExtras) {
    auto r = row(0, 127, 36, 60);
    r->menuExtras = [](juce::PopupMenu& m) { m.addItem("Learn", [] {}); };
    rightClick(*r, {100, 12});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(itemTexts(menus[0].menu), (std::vector<juce::String>{"# MIDI note", "Reset to default (v36)", "Learn"}));
    EXPECT_TRUE(choose(menus[0].menu, "Reset to default (v36)"));
    EXPECT_EQ(stored, 36);
    pumpMessages(600);
    EXPECT_EQ(menus.size(), 1u);  // the right click schedules no list
    // The row gone, its menu's reset does nothing.
    stored = 50;
    r.reset();
    // The recorded menu outlives the row, so the entry is still found and its action still runs;
    // the action has to notice that the row is gone. The value 50 would turn into 36 if it did
    // not.
    EXPECT_TRUE(choose(menus[0].menu, "Reset to default (v36)"));
    EXPECT_EQ(stored, 50);
}

TEST_F(ActionTextSetupRowTest, SetupRowWheelMovesOneStepPerEvent) {
    auto r = row(0, 10, 0, 5);
    // The size of the delta does not matter: 0.01 moves one step just as -0.3 does.
    wheel(*r, 0.01f, true);
    EXPECT_EQ(stored, 6);
    wheel(*r, -0.3f);
    EXPECT_EQ(stored, 5);
    wheel(*r, 0.0f, false, 1.0f);  // only the vertical delta counts
    EXPECT_EQ(stored, 5);
    stored = 10;
    stores = 0;
    wheel(*r, 0.2f);
    EXPECT_EQ(stored, 10);
    EXPECT_EQ(stores, 0);  // nothing stored when clamped to the same value
    EXPECT_EQ(r->getTooltip(), "MIDI note: v10");
}

// The fixture and its recorded menus outlive the row, so a delayed click that still fired would
// leave a menu to be counted.
TEST_F(ActionTextSetupRowTest, SetupRowDestroyedWithAPendingClickDoesNothing) {
    auto r = row(0, 10, 0, 5);
    click(*r, {100, 12});
    r.reset();
    pumpMessages(600);
    EXPECT_TRUE(menus.empty());
}

}  // namespace
