// Knobs and segment rows: their geometry, hit tests, value texts and clicks, against
// a real processor, and a few painted pixels.

#include "tests/ui/ControlTestSupport.h"
#include "ui/Knob.h"
#include "ui/Segments.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <cmath>

namespace {

using tavo::test::ControlTest;
using tavo::test::pumpMessages;

// The expected numbers further down come from these ranges: noise decay's default 25 is what a
// double-click restores, its 51 values are the length of its full list, and 24 is the middle of
// the EQ gain.
constexpr int kNoiseDecay = 6;   // 0..50, default 25
constexpr int kEqGain = 10;      // 0..48, default 24
constexpr int kFilterType = 0;   // choice of 7
constexpr int kAtkMode = 4;      // noise_atk_mode: short texts "AD", "LFO 2", "CLAP 1"

// Controls under test leave their popup menus in `menus`, where a test can read the items and
// answer by calling `done` with an item ID.
struct KnobSegmentsTest : ControlTest {
    // The background is painted first, so a pixel the control leaves alone compares equal to the
    // theme's `bg`.
    juce::Image render(juce::Component& c) {
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(ui::theme::palette().bg);
        c.paintEntireComponent(g, false);
        return image;
    }
    // Each colour channel may differ by at most 7. The palette is read at the time of the call, so
    // the theme must not change between rendering and checking.
    static bool isInk(juce::Colour c) {
        const auto ink = ui::theme::palette().ink;
        return std::abs(c.getRed() - ink.getRed()) < 8 && std::abs(c.getGreen() - ink.getGreen()) < 8 &&
               std::abs(c.getBlue() - ink.getBlue()) < 8;
    }
};

TEST_F(KnobSegmentsTest, KnobTakesShortNameStrokeAndValueArea) {
    // Sizes 80 and 79 sit on either side of the step from the 6 pixel stroke to the 8 pixel one.
    ui::Knob big(*context, 0, kNoiseDecay, 80.0f);
    ui::Knob small(*context, 0, kNoiseDecay, 79.0f);
    EXPECT_EQ(big.label, "DECAY");
    EXPECT_EQ(ui::Knob::strokeFor(big.size), 8.0f);
    EXPECT_EQ(ui::Knob::strokeFor(small.size), 6.0f);
    big.setSize(90, 130);
    // The half pixel makes the truncation visible: 80 + 4 + 12.5 + 3 = 99.5, and the area must
    // start at 99, not 100.
    big.labelHeight = 12.5f;
    // (0, size + 4 + labelHeight + 3, W, valueHeight + 6), truncated.
    EXPECT_EQ(big.valueArea(), juce::Rectangle<int>(0, 99, 90, 20));
    ui::Knob none(*context, 0, 12, 40.0f);  // echo_bpm has no host parameter
    EXPECT_TRUE(none.label.isEmpty());
    EXPECT_EQ(none.param, nullptr);
}

TEST_F(KnobSegmentsTest, KnobClicksOpenTheEntryOnlyOnTheValue) {
    struct Case {
        int index;
        juce::Point<float> at;
        bool entry, list;
    };
    const std::vector<Case> cases = {
        {kNoiseDecay, {30, 60}, true, false},   // on the value text
        {kNoiseDecay, {30, 20}, false, false},  // on the ring
        {kFilterType, {30, 20}, false, true},   // a choice knob lists wherever it is hit
    };
    for (const auto& c : cases) {
        // `menus` outlives each knob, so it is emptied to let the count below belong to this case
        // alone.
        menus.clear();
        ui::Knob knob(*context, 0, c.index, 40.0f);
        // The height is 79, so the value area is the bottom 20 rows, from 40 + 4 + 12 + 3 = 59.
        // Its centre is (30, 69), which puts a 76 x 22 entry at (-8, 58), wider than the knob
        // itself.
        knob.setSize(60, 40 + 12 + 14 + 13);
        click(knob, c.at);
        // An expected entry or list is polled for and ends the wait early. For a click that must
        // do nothing there is no event to wait for, so a fixed time has to pass before its absence
        // means anything.
        if (c.entry || c.list)
            tavo::test::pumpUntil([&] { return knob.textEntry != nullptr || !menus.empty(); });
        else
            pumpMessages(600);
        EXPECT_EQ(knob.textEntry != nullptr, c.entry);
        EXPECT_EQ(menus.size(), c.list ? 1u : 0u);
        if (c.entry) {
            // The entry is centred on the value area, at least 76 x 22.
            EXPECT_EQ(knob.textEntry->getBounds(), juce::Rectangle<int>(-8, 58, 76, 22));
        }
    }
}

TEST_F(KnobSegmentsTest, SplitUnitOnlyForANumberAndAUnitOfItsLetters) {
    ui::Knob knob(*context, 0, kNoiseDecay, 60.0f);
    knob.setSize(60, 100);
    EXPECT_FALSE(knob.splitOf("250 ms", 60.0f));  // splitUnit is off
    knob.splitUnit = true;
    struct Case {
        const char* text;
        bool split;
        const char* number;
        const char* unit;
    };
    // The last space divides the text, so "C3 261.6 Hz" keeps "C3" with the number. The refused
    // texts lack the space, the number, a known unit or any unit at all.
    const Case cases[] = {
        {"250 ms", true, "250", "ms"},     {"1.2 kHz", true, "1.2", "kHz"}, {"-6.0 dB", true, "-6.0", "dB"},
        {"C3 261.6 Hz", true, "C3 261.6", "Hz"}, {"250ms", false, "", ""}, {" ms", false, "", ""},
        {"3 steps", false, "", ""},        {"12 ", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto split = knob.splitOf(c.text, 60.0f);
        // This must be an ASSERT: the lines after it read through `split`, which a wrongly refused
        // text would leave empty.
        ASSERT_EQ(split.has_value(), c.split);
        if (!split)
            continue;
        EXPECT_EQ(split->number, c.number);
        EXPECT_EQ(split->unit, c.unit);
        EXPECT_LE(split->height, 14.0f);
        EXPECT_GT(split->height, 12.0f);
        EXPECT_GE(split->scale, 0.75f);
        EXPECT_LE(split->scale, 1.0f);
    }
    // Too wide for the width even two points smaller: drawn whole.
    EXPECT_FALSE(knob.splitOf("12345678901234567890 Hz", 40.0f));
}

TEST_F(KnobSegmentsTest, CentredKnobShowsATickAtItsMiddleAndAnArcElsewhere) {
    ui::theme::set(ui::theme::red);
    ui::Knob knob(*context, 0, kEqGain, 60.0f);
    knob.centred = true;
    knob.setSize(60, 100);
    const int stroke = 6;
    // Degrees run clockwise from the top. The sample lies on the middle of the stroke, at radius
    // 30 - 3 = 27, so 90 degrees reads pixel (57, 30), away from the ring's soft edges.
    auto atAngle = [&](const juce::Image& image, float degrees) {
        const float r = 30.0f - stroke / 2.0f;
        const float a = juce::degreesToRadians(degrees);
        return image.getPixelAt(juce::roundToInt(30.0f + r * std::sin(a)), juce::roundToInt(30.0f - r * std::cos(a)));
    };
    setValue(0, kEqGain, 24);
    auto image = render(knob);
    EXPECT_TRUE(isInk(image.getPixelAt(30, 2)));   // the tick
    EXPECT_FALSE(isInk(atAngle(image, 20.0f)));    // no arc beside it
    EXPECT_FALSE(isInk(atAngle(image, -20.0f)));
    // The ring spans -135 to +135 degrees, so 36 of 48 ends at -135 + 0.75 * 270 = 67.5. The
    // samples then fall inside the arc, on the other side of the top, and past its end.
    setValue(0, kEqGain, 36);                       // three quarters: arc from the top to +67.5
    image = render(knob);
    EXPECT_TRUE(isInk(atAngle(image, 30.0f)));
    EXPECT_FALSE(isInk(atAngle(image, -30.0f)));
    EXPECT_FALSE(isInk(atAngle(image, 100.0f)));
    // A plain knob at 0 draws no value arc at all.
    ui::Knob plain(*context, 0, kNoiseDecay, 60.0f);
    plain.setSize(60, 100);
    setValue(0, kNoiseDecay, 0);
    image = render(plain);
    // The scan stops 5 degrees short of both ends of the ring. The same angles are read again at
    // full value, which proves that they do hit the ring.
    for (float deg = -130.0f; deg <= 130.0f; deg += 10.0f)
        EXPECT_FALSE(isInk(atAngle(image, deg))) << deg;
    setValue(0, kNoiseDecay, 50);
    image = render(plain);
    for (float deg = -130.0f; deg <= 130.0f; deg += 10.0f)
        EXPECT_TRUE(isInk(atAngle(image, deg))) << deg;
}

TEST_F(KnobSegmentsTest, SegmentWidthsCoverLabelsAndRangeTexts) {
    ui::Segments row(*context, 0, kNoiseDecay, {{"OFF", 0, 0}, {"TIME", 1, 50}});
    EXPECT_EQ(row.label, "DECAY");
    ASSERT_EQ(row.widths.size(), 2u);
    const auto font = ui::label(13.0f, true, 0.045f);
    EXPECT_EQ(row.widths[0], std::ceil(font.getStringWidthFloat("OFF")) + 18.0f);
    // The segment must fit its label and every value it can show, so its width does not depend on
    // the current value.
    float widest = font.getStringWidthFloat("TIME");
    for (int v = 1; v <= 50; ++v)
        widest = std::max(widest, font.getStringWidthFloat(row.textOf(v)));
    EXPECT_EQ(row.widths[1], std::ceil(widest) + 18.0f);
    // New padding takes effect on `widths` at once, and is added after the text width is rounded
    // up.
    row.setPadding(10.0f);
    EXPECT_EQ(row.widths[0], std::ceil(font.getStringWidthFloat("OFF")) + 10.0f);

    // A list parameter measures its compact texts.
    ui::Segments modes(*context, 0, kAtkMode, {{"AD", 0, 0}, {"LFO", 1, 3}});
    // The label "LFO" can be left out of the maximum because "LFO 1" starts with it and is wider.
    EXPECT_EQ(modes.widths[1], std::ceil(std::max(font.getStringWidthFloat("LFO 1"),
                                                  std::max(font.getStringWidthFloat("LFO 2"),
                                                           font.getStringWidthFloat("LFO 3")))) + 18.0f);
}

TEST_F(KnobSegmentsTest, SegmentClicksSetValuesOrListTheirRange) {
    // Starting at 20 makes the click on OFF a real change, which must leave exactly one undo step.
    setValue(0, kNoiseDecay, 20);
    ui::Segments row(*context, 0, kNoiseDecay, {{"OFF", 0, 0}, {"TIME", 1, 50}});
    row.setSize(200, 24);
    const auto first = row.segmentBox(0);
    const auto second = row.segmentBox(1);

    // A segment covering a single value sets it directly, without a menu.
    click(row, first.getCentre());
    EXPECT_EQ(valueOf(0, kNoiseDecay), 0);
    EXPECT_EQ(processor->undoStack.size(), 1u);

    click(row, second.getCentre());
    ASSERT_EQ(menus.size(), 1u);
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menus[0].menu); it.next();)
        ids.push_back(it.getItem().itemID);
    // Item IDs are the value plus one, since a popup menu reserves 0 for being dismissed. Values 1
    // to 50 become IDs 2 to 51, and answering 31 sets 30.
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.front(), 2);
    EXPECT_EQ(ids.back(), 51);
    menus[0].done(31);
    EXPECT_EQ(valueOf(0, kNoiseDecay), 30);
    EXPECT_EQ(row.listSegment, -1);

    // Right of the last segment, or on the top or bottom pixel row: nothing.
    const juce::Point<float> misses[] = {{second.getRight() + 2.0f, 12.0f}, {first.getCentreX(), 0.5f},
                                         {first.getCentreX(), 23.5f}};
    for (auto at : misses) {
        click(row, at);
        pumpMessages(0);
    }
    EXPECT_EQ(valueOf(0, kNoiseDecay), 30);
    EXPECT_EQ(menus.size(), 1u);
    // A click may act after a delay, so the menu count is checked again once that time has passed.
    pumpMessages(500);
    EXPECT_EQ(menus.size(), 1u);  // no delayed click either
    EXPECT_EQ(row.textEntry, nullptr);

    // The menu's list shows every value, not only a segment's.
    row.openList();
    EXPECT_EQ(menus.back().menu.getNumItems(), 51);
}

TEST_F(KnobSegmentsTest, SegmentDoubleClickResets) {
    setValue(0, kNoiseDecay, 40);
    ui::Segments row(*context, 0, kNoiseDecay, {{"OFF", 0, 0}, {"TIME", 1, 50}});
    row.setSize(200, 24);
    // A single click here would set 0, so ending at 25 shows that the reset has the last word.
    doubleClick(row, row.segmentBox(0).getCentre());
    EXPECT_EQ(valueOf(0, kNoiseDecay), 25);
}

TEST_F(KnobSegmentsTest, SelectedSegmentIsFilledAndShowsTheValue) {
    ui::theme::set(ui::theme::red);
    // 33 lies in the 1 to 50 range, so TIME is the selected segment and OFF is not.
    setValue(0, kNoiseDecay, 33);
    ui::Segments row(*context, 0, kNoiseDecay, {{"OFF", 0, 0}, {"TIME", 1, 50}});
    row.setSize(static_cast<int>(row.frameWidth()), 24);
    auto image = render(row);
    const auto second = row.segmentBox(1).toNearestInt();
    // One pixel in from the corner is clear of both the frame and the centred text, so it shows
    // the segment's fill.
    EXPECT_TRUE(isInk(image.getPixelAt(second.getX() + 1, second.getY() + 1)));
    const auto first = row.segmentBox(0).toNearestInt();
    EXPECT_EQ(image.getPixelAt(first.getX() + 1, first.getY() + 1), ui::theme::palette().bg);
    EXPECT_EQ(image.getPixelAt(0, 10), ui::theme::palette().inkDim);  // the frame
}

}  // namespace
