// Toggle boxes, the wave selector, value texts and level bars: their own click rules,
// lists, texts and drawing.

#include "tests/ui/ControlTestSupport.h"
#include "ui/LevelBar.h"
#include "ui/Tag.h"
#include "ui/Theme.h"
#include "ui/ToggleBox.h"
#include "ui/UiText.h"
#include "ui/ValueText.h"
#include "ui/WaveSelector.h"

namespace {

using tavo::test::ControlTest;
using tavo::test::pumpMessages;

// The tests pass these as an index together with a channel: 0 or higher picks one channel's value,
// -1 the kit-wide one, which is how the toggle test reaches kEchoSync.
constexpr int kMute = 100;
constexpr int kWave = 16;        // tone_wave, choice of 40, default 26
constexpr int kLevel = 15;       // 0..50, default 50
constexpr int kNoiseDecay = 6;   // 0..50, default 25
constexpr int kEchoSync = 104;   // kit-wide switch

// Paints a control off screen over the current theme's background, so a pixel the control leaves
// alone equals palette().bg. The palette is read during the call, so set the theme before calling
// render.
struct SmallControlsTest : ControlTest {
    juce::Image render(juce::Component& c) {
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(ui::theme::palette().bg);
        c.paintEntireComponent(g, false);
        return image;
    }
};

TEST_F(SmallControlsTest, ToggleClicksFlipAndADoubleClickEndsWhereItStarted) {
    // One pass covers a channel's switch and one the kit-wide switch, because both must flip and
    // undo alike.
    for (int channel : {0, -1}) {
        const int index = channel < 0 ? kEchoSync : kMute;
        SCOPED_TRACE(index);
        // The processor outlives the pass. Without this the second pass would count the first
        // one's four steps too and find 8.
        processor->undoStack.clear();
        ui::ToggleBox box(*context, channel, index);
        box.setSize(40, 20);
        const int start = valueOf(channel, index);
        click(box, {20, 10});
        EXPECT_EQ(valueOf(channel, index), 1 - start);
        click(box, {20, 10});
        EXPECT_EQ(valueOf(channel, index), start);
        doubleClick(box, {20, 10});
        EXPECT_EQ(valueOf(channel, index), start);
        EXPECT_EQ(processor->undoStack.size(), 4u);  // every click one step
        // A click put off by a timer would only show up once messages have run, so checking the
        // menus at once would prove nothing.
        pumpMessages(500);
        EXPECT_TRUE(menus.empty());  // no delayed click
    }
}

TEST_F(SmallControlsTest, ToggleOnIsFilledAndItsTextFollowsTheMutedColour) {
    ui::theme::set(ui::theme::black);
    ui::ToggleBox box(*context, 0, kMute);
    box.text = "M";
    box.setSize(40, 20);
    auto image = render(box);
    EXPECT_EQ(image.getPixelAt(20, 2), ui::theme::palette().bg);  // off: outline only
    EXPECT_EQ(image.getPixelAt(0, 10), ui::theme::palette().inkDim);
    setValue(0, kMute, 1);
    image = render(box);
    EXPECT_EQ(image.getPixelAt(3, 3), ui::theme::palette().ink);
    // The theme is shared by the whole process and would otherwise stay black for the tests that
    // follow.
    ui::theme::set(ui::theme::red);
}

TEST_F(SmallControlsTest, WaveListHasEightHeadersInFourColumns) {
    ui::WaveSelector wave(*context, 0, kWave);
    setValue(0, kWave, 37);
    juce::PopupMenu menu;
    wave.fillList(menu);
    std::vector<juce::String> headers;
    std::vector<int> breaksAfter;
    int items = 0;
    // Headers and waves come out of one flat list. Headers are set aside first, since they carry
    // no wave and must not count towards the 40.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        if (item.isSectionHeader) {
            headers.push_back(item.text);
            continue;
        }
        ++items;
        // Item ids are the wave plus one, because a popup menu keeps id 0 for "nothing chosen".
        // Wave 37 is therefore item 38, and only that one is ticked.
        EXPECT_EQ(item.isTicked, item.itemID == 38);
        EXPECT_EQ(item.text, uitext::waveCode(item.itemID - 1) + "   " + uitext::waveName(item.itemID - 1));
        if (item.shouldBreakAfter)
            breaksAfter.push_back(item.itemID - 1);
    }
    EXPECT_EQ(items, 40);
    EXPECT_EQ(headers, (std::vector<juce::String>{"Analog", "Ring and T-bridge", "FM", "Harmonic",
                                                  "Tuned percussion", "Drum head", "Cymbal", "Drum head (extra)"}));
    // Breaks after waves 8, 21 and 34 give columns of 9, 13, 13 and 5 waves.
    EXPECT_EQ(breaksAfter, (std::vector<int>{8, 21, 34}));
}

TEST_F(SmallControlsTest, WaveClickOpensTheListAndItsAnswerSwitchesTheWave) {
    ui::WaveSelector wave(*context, 1, kWave);
    wave.setSize(300, 40);
    click(wave, {250, 20});
    // The list need not be open when click returns, so wait for the request to arrive. The
    // assertion after it protects menus[0].
    tavo::test::pumpUntil([&] { return !menus.empty(); });
    ASSERT_EQ(menus.size(), 1u);
    // Answers the recorded menu with item 3, which is wave 2 by the same offset of one.
    menus[0].done(3);
    EXPECT_EQ(valueOf(1, kWave), 2);
    EXPECT_EQ(processor->undoStack.size(), 1u);
}

TEST_F(SmallControlsTest, ValueTextUsesItsFormatterOrTheCompactText) {
    ui::ValueText text(*context, 0, kNoiseDecay);
    EXPECT_EQ(text.valueText(), text.textOf(25));
    text.formatter = [](int v) { return "#" + juce::String(v); };
    EXPECT_EQ(text.valueText(), "#25");
    ui::ValueText mode(*context, 0, 4);  // noise_atk_mode: compact forms
    setValue(0, 4, 2);
    EXPECT_EQ(mode.valueText(), "LFO 2");
    text.setSize(120, 20);
    // It edits like any control: a drag up raises it.
    drag(text, {60, 10}, {{0, -50}});
    // Up is negative y. 50 pixels raise the default 25 by 10, so one step of this 0..50 range
    // takes 5 pixels.
    EXPECT_EQ(valueOf(0, kNoiseDecay), 35);
}

TEST_F(SmallControlsTest, LevelBarDragsSidewaysAndNeverOpensTheEntryOnAClick) {
    setValue(0, kLevel, 0);
    ui::LevelBar bar(*context, 0, kLevel);
    bar.setSize(100, 12);
    drag(bar, {10, 6}, {{125, 0}});  // half the range to the right
    // 125 pixels at 5 per step give 25. The pointer ends at x 135, outside the 100-pixel bar, so
    // the distance moved counts and not the place under the pointer.
    EXPECT_EQ(valueOf(0, kLevel), 25);
    click(bar, {50, 6});
    // Leaves time for an entry that would open with a delay after the click.
    pumpMessages(500);
    EXPECT_EQ(bar.textEntry, nullptr);
    bar.openTextEntry();
    ASSERT_NE(bar.textEntry, nullptr);
    EXPECT_EQ(bar.textEntry->getBounds(), juce::Rectangle<int>(-20, -11, 76, 22));
}

TEST_F(SmallControlsTest, LevelBarCoversItsTrackAtMaxAndOnlyTheTrackAtZero) {
    ui::theme::set(ui::theme::red);
    ui::LevelBar bar(*context, 0, kLevel);
    bar.setSize(100, 12);
    setValue(0, kLevel, 0);
    EXPECT_EQ(bar.barArea().getWidth(), 0.0f);
    auto image = render(bar);
    const auto track = image.getPixelAt(50, 6);
    EXPECT_NE(track, ui::theme::palette().ink);
    // The empty track needs a colour of its own, or a level of zero would look like no control at
    // all or like a full bar.
    EXPECT_NE(track, ui::theme::palette().bg);
    setValue(0, kLevel, 50);
    EXPECT_EQ(bar.barArea(), bar.trackArea());
    image = render(bar);
    EXPECT_EQ(image.getPixelAt(1, 6), ui::theme::palette().ink);
    EXPECT_EQ(image.getPixelAt(98, 6), ui::theme::palette().ink);
    // Row 1 lies above the track, so even a full bar leaves background there.
    EXPECT_EQ(image.getPixelAt(50, 1), ui::theme::palette().bg);
}

TEST_F(SmallControlsTest, TagsAreFilledOrOutlined) {
    ui::theme::set(ui::theme::red);
    const auto& p = ui::theme::palette();
    juce::Image image(juce::Image::ARGB, 100, 40, true);
    {
        // The inner scope ends the Graphics object before pixels are read, so all drawing has
        // reached the image.
        juce::Graphics g(image);
        g.fillAll(p.bg);
        ui::drawTag(g, {0, 0, 50, 20}, "SOLO", p.bg, true, &ui::Palette::ink, &ui::Palette::line);
        ui::drawTag(g, {50, 20, 50, 20}, "MUTED", p.ink, false, &ui::Palette::ink, &ui::Palette::line);
    }
    EXPECT_EQ(image.getPixelAt(1, 1), p.ink);
    // The left edge of the outlined tag. None of the arguments names inkDim, so drawTag supplies
    // that colour itself.
    EXPECT_EQ(image.getPixelAt(50, 30), p.inkDim);
    EXPECT_EQ(image.getPixelAt(52, 22), p.bg);
}

}  // namespace
