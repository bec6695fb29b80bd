// The header's mouse handling (arrows, drag and wheel stepping on the name, the page
// tabs and the theme buttons) and its areas and tooltips, with a recording actions table.

#include "EditorTestSupport.h"

#include "editor/Header.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::mouseAt;

// Feeds made-up mouse events straight to the header's handlers and records what reaches the
// actions table, so nothing behind the table is needed. Each action set here appends to a list,
// raises a counter, or returns a field that a test may change on the way, such as the title that
// moves the arrows. The header is constructed before the table is filled, so it has to look
// actions up when they are used, not copy them early. The current theme is shared by the process,
// hence it is set to red before and after each test.
struct HeaderTest : ::testing::Test {
    HeaderTest() : context(nullptr, nullptr), header(context, actions) {
        ui::theme::set(ui::theme::red);
        actions.page = [this] { return page; };
        actions.showPage = [this](int p) { shownPages.push_back(p); };
        actions.stepPreset = [this](int d) { steps.push_back(d); };
        actions.kitName = [this] { return name; };
        actions.kitTitle = [this] { return title; };
        actions.kitChanged = [this] { return changed; };
        actions.toggleBrowser = [this](juce::Component*) { ++browserToggles; };
        actions.beginEdit = [this] { ++begins; };
        actions.endEdit = [this] { ++ends; };
        actions.setTheme = [this](ui::theme::Id id) { themes.push_back(id); };
        header.setBounds(0, 44, 1440, 92);
    }
    ~HeaderTest() override { ui::theme::set(ui::theme::red); }

    juce::Point<float> nameCentre() const { return header.nameArea().getCentre(); }

    void press(juce::Point<float> p) { header.mouseDown(mouseAt(header, p)); }
    void drag(juce::Point<float> p, juce::Point<float> from) { header.mouseDrag(mouseAt(header, p, juce::ModifierKeys::leftButtonModifier, true, from)); }
    void release(juce::Point<float> p) { header.mouseUp(mouseAt(header, p)); }
    void wheel(float dy, bool smooth) {
        juce::MouseWheelDetails w{};
        w.deltaY = dy;
        w.isSmooth = smooth;
        header.mouseWheelMove(mouseAt(header, nameCentre()), w);
    }

    int page = 0;
    juce::String name = "INIT", title;
    bool changed = false;
    std::vector<int> shownPages, steps;
    std::vector<ui::theme::Id> themes;
    int browserToggles = 0, begins = 0, ends = 0;
    // This and the context come before the header because members are built in declaration order
    // and the header is given both.
    ui::Actions actions;
    ui::Context context;
    ui::Header header;
};

TEST_F(HeaderTest, DragOnTheNameStepsEvery18Pixels) {
    const auto start = nameCentre();
    press(start);
    drag(start.translated(0, -17), start);
    EXPECT_TRUE(steps.empty()) << "17 pixels do nothing";
    EXPECT_EQ(begins, 0);
    // The bracket opens with the first step, not on the press, so a press that never steps leaves
    // no edit behind.
    drag(start.translated(0, -18), start);
    EXPECT_EQ(steps, std::vector<int>{1});
    EXPECT_EQ(begins, 1);
    release(start.translated(0, -18));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(browserToggles, 0) << "a drag that stepped never opens the browser";

    steps.clear();
    press(start);
    // 40 / 18 gives 2 whole steps. The anchor moves by 36, so later drags count from there: 53 -
    // 36 = 17 is too little, 54 - 36 = 18 is one step.
    drag(start.translated(0, -40), start);
    EXPECT_EQ(steps, std::vector<int>{2});
    EXPECT_FLOAT_EQ(header.dragAnchorY, start.y - 36.0f) << "4 pixels kept toward the next step";
    drag(start.translated(0, -53), start);
    EXPECT_EQ(steps, (std::vector<int>{2})) << "13 more pixels do not step";
    drag(start.translated(0, -54), start);
    // Back to the start from the anchor at -54 is 54 pixels down, 3 steps in one event.
    drag(start.translated(0, 0), start);
    EXPECT_EQ(steps, (std::vector<int>{2, 1, -3})) << "down steps back";
    EXPECT_EQ(begins, 2) << "one edit bracket per drag";
    release(start);
    EXPECT_EQ(ends, 2);
}

TEST_F(HeaderTest, ClickOnTheNameOpensTheBrowserOnRelease) {
    press(nameCentre());
    EXPECT_EQ(browserToggles, 0);
    release(nameCentre());
    EXPECT_EQ(browserToggles, 1);
    press(nameCentre());
    release({20.0f, 20.0f});
    EXPECT_EQ(browserToggles, 1) << "released outside the name";
    EXPECT_EQ(begins + ends, 0);
}

TEST_F(HeaderTest, WheelStepsWholeNotchesAndAccumulatesTrackpadDeltas) {
    // Without isSmooth only the sign counts: 0.3 and -0.1 are one step each.
    wheel(0.3f, false);
    wheel(-0.1f, false);
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));
    steps.clear();
    // Smooth deltas are multiplied by 12 and summed: 0.05 gives 0.6, the second makes 1.2, which
    // steps once and leaves 0.2.
    wheel(0.05f, true);
    EXPECT_TRUE(steps.empty());
    EXPECT_NEAR(header.wheelAccumulator, 0.6f, 1e-6f);
    wheel(0.05f, true);
    EXPECT_EQ(steps, std::vector<int>{1});
    EXPECT_NEAR(header.wheelAccumulator, 0.2f, 1e-5f);
    EXPECT_EQ(begins, 0) << "wheel steps open no edit bracket";

    steps.clear();
    juce::MouseWheelDetails w{};
    w.deltaY = 1.0f;
    header.mouseWheelMove(mouseAt(header, {1000.0f, 40.0f}), w);
    EXPECT_TRUE(steps.empty()) << "the wheel steps only over the arrows and the name";
    w.isReversed = true;
    // Drops the 0.2 left over, so the step below comes from this event alone; reversed, a positive
    // delta steps back.
    header.wheelAccumulator = 0.0f;
    header.mouseWheelMove(mouseAt(header, header.prevArea().getCentre()), w);
    EXPECT_EQ(steps, std::vector<int>{-1});
}

TEST_F(HeaderTest, ArrowsTabsAndRightClicks) {
    press(header.prevArea().getCentre());
    press(header.nextArea().getCentre());
    EXPECT_EQ(steps, (std::vector<int>{-1, 1}));
    header.mouseDown(mouseAt(header, header.prevArea().getCentre(), tavo::test::rightButton()));
    header.mouseDown(mouseAt(header, header.navTab(3).getCentre(), tavo::test::rightButton()));
    EXPECT_EQ(steps.size(), 2u) << "a right click does nothing";
    EXPECT_TRUE(shownPages.empty());
    for (int n = 0; n < 7; ++n) press(header.navTab(n).getCentre());
    EXPECT_EQ(shownPages, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(HeaderTest, Areas) {
    EXPECT_FLOAT_EQ(header.prevArea().getX(), 298.0f) << "an empty label puts the arrow at 298";
    EXPECT_EQ(header.prevArea().getY(), 92.0f - 34.0f);
    // The title is read through the actions table when an area is asked for, so the arrow moves
    // without a new layout.
    title = "FACTORY " + ui::kDot + " 3 / 200";
    EXPECT_GT(header.prevArea().getX(), 298.0f);
    EXPECT_FLOAT_EQ(header.nameArea().getX(), header.prevArea().getX() + 34.0f);
    EXPECT_FLOAT_EQ(header.nextArea().getX(), header.nameArea().getRight());
    EXPECT_FLOAT_EQ(header.navTab(6).getRight(), 1412.0f);
    for (int n = 0; n < 6; ++n) {
        EXPECT_FLOAT_EQ(header.navTab(n).getRight(), header.navTab(n + 1).getX());
        EXPECT_GE(header.navTab(n).getWidth(), 39.0f);
    }
    EXPECT_EQ(header.navTab(0).getY(), 92.0f - 35.0f);
    // The tabs hang from the bottom edge: with the height at 76 they move up from 92 - 35 = 57 to
    // 41.
    header.setSize(1440, 76);
    EXPECT_EQ(header.navTab(0).getY(), 76.0f - 35.0f);
}

TEST_F(HeaderTest, ThemeButtonsOfferTheOtherThemes) {
    struct Case {
        ui::theme::Id current, first, second;
    };
    // Each button offers one of the two themes not in use, kept in the order red, black, white.
    const Case cases[] = {{ui::theme::red, ui::theme::black, ui::theme::white},
                          {ui::theme::black, ui::theme::red, ui::theme::white},
                          {ui::theme::white, ui::theme::red, ui::theme::black}};
    for (const auto& c : cases) {
        ui::theme::set(c.current);
        EXPECT_EQ(ui::Header::offeredTheme(0), c.first);
        EXPECT_EQ(ui::Header::offeredTheme(1), c.second);
    }
    ui::theme::set(ui::theme::red);
    // With red current the buttons offer black and white, so button 1 asks for white.
    press(header.themeButton(1).getCentre());
    EXPECT_EQ(themes, std::vector<ui::theme::Id>{ui::theme::white});
    EXPECT_TRUE(steps.empty());
}

}  // namespace
