// Renders a panel of the toolkit's look in each theme into PNG files in the build
// folder (gallery/theme-<key>.png), for people to look at; the test itself checks only
// a few sampled colours against the palettes.

#include "tests/support/Picture.h"
#include "ui/LookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace {

// Both numbers set the size of the image and of the component the tooltip is placed in. The text
// column fills x 28 to 348 and the menu starts at x 400, so a wider column or a longer menu entry
// may need a larger canvas.
constexpr int kWidth = 760;
constexpr int kHeight = 440;

// Filled by position in the entries table, so the order of the fields matters. For example {item,
// "Paste value", {}, false} is a disabled item, and the four flags after the shortcut of "More
// choices" make it active with a submenu arrow.
struct MenuEntry {
    enum Kind { header, item, separator } kind;
    juce::String text;
    juce::String shortcut;
    bool active = true, highlighted = false, ticked = false, subMenu = false;
};

// Where the gallery puts its parts, so the checks can sample them.
struct Layout {
    // All rectangles are in image coordinates, although the menu and the tooltip are painted with
    // a shifted origin.
    juce::Rectangle<int> menu;
    juce::Rectangle<int> highlightedItem;
    juce::Rectangle<int> tooltip;
    juce::Rectangle<float> logo;
    juce::Rectangle<float> bigLogo;
};

Layout drawGallery(juce::Graphics& g, ui::LookAndFeel& lf) {
    Layout layout;
    const auto& p = ui::theme::palette();
    g.fillAll(p.bg);

    layout.logo = {28.0f, 20.0f, 220.0f, 47.0f};
    ui::drawLogo(g, layout.logo);

    // Text in both faces.
    float y = 84.0f;
    // Captures y by reference and moves it down by the height plus a gap of 4, so the calls must
    // stay in reading order: the first line sits at 84, the second at 84 + 22 + 4 = 110.
    auto line = [&](const juce::String& text, const juce::Font& font, juce::Colour colour,
                    float height, float width = 320.0f) {
        g.setColour(colour);
        ui::drawText(g, text, {28.0f, y, width, height}, font, juce::Justification::centredLeft);
        y += height + 4.0f;
    };
    const juce::String dot = " " + ui::kDot + " ";
    line("KIT 01" + dot + "FACTORY", ui::display(16.0f, 0.04f), p.ink, 22.0f);
    line("d1  DRUM HEAD 1", ui::display(22.0f, 0.0f), p.ink, 28.0f);
    line("TONE PITCH  C3 261.6 Hz", ui::label(18.0f, true, 0.06f), p.ink, 22.0f);
    line("0123456789  1111111111  8888888888", ui::label(16.0f, true, 0.045f), p.ink, 20.0f);
    line("0123456789  1111111111  8888888888", ui::label(16.0f, false, 0.045f), p.inkDim, 20.0f);
    line("P4" + dot + "PULSE 4    LFO 2    CLAP 9", ui::label(15.0f, false, 0.045f), p.inkDim,
         20.0f);
    // This line and the next get a box 150 wide instead of the default 320, to show how drawText
    // treats text that is wider than its box.
    line("SQUEEZED TO FIT THIS BOX", ui::label(15.0f, true, 0.045f), p.ink, 20.0f, 150.0f);
    line("THIS TEXT IS FAR TOO LONG FOR ITS BOX", ui::label(15.0f, true, 0.045f), p.ink, 20.0f,
         150.0f);
    g.setColour(p.line);
    g.fillRect(28.0f, y, 320.0f, 1.0f);
    y += 8.0f;
    g.setColour(p.bgMuted);
    g.fillRect(28.0f, y, 320.0f, 26.0f);
    g.setColour(p.inkMuted);
    ui::drawText(g, "MUTED CHANNEL 3", {36.0f, y, 200.0f, 26.0f}, ui::label(14.0f, true, 0.045f),
                 juce::Justification::centredLeft);
    // The band is 26 high and a chevron 16, so an offset of 5 centres it.
    ui::drawChevron(g, {300.0f, y + 5.0f, 16.0f, 16.0f}, false, p.inkMuted);
    ui::drawChevron(g, {320.0f, y + 5.0f, 16.0f, 16.0f}, true, p.inkMuted);
    y += 34.0f;
    // The height follows from the width by the ratio 896 : 4178, about 68.6 for 320. With y at 330
    // here the logo ends near 399, inside the 440 of the canvas.
    layout.bigLogo = {28.0f, y, 320.0f, 320.0f * 896.0f / 4178.0f};
    ui::drawLogo(g, layout.bigLogo);

    // A popup menu as the look and feel draws it.
    const MenuEntry entries[] = {
        {MenuEntry::header, "Tone Pitch", {}},
        {MenuEntry::item, "Reset to default (C3 261.6 Hz)", {}, true, true},
        {MenuEntry::item, "Type a value...", {}},
        {MenuEntry::separator, {}, {}},
        {MenuEntry::item, "Copy value", "Ctrl+C"},
        {MenuEntry::item, "Paste value", {}, false},
        {MenuEntry::separator, {}, {}},
        {MenuEntry::item, "Exponential", {}, true, false, true},
        {MenuEntry::item, "Linear", {}},
        {MenuEntry::item, "More choices", {}, true, false, false, true},
    };
    // First pass: measures the entries, since the background needs the full size before a row is
    // drawn. 120 is the least width.
    int menuWidth = 120;
    int menuHeight = 0;
    for (const auto& e : entries) {
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize(e.text, e.kind == MenuEntry::separator, 24, w, h);
        if (e.kind == MenuEntry::item)
            w += 80;  // room for a shortcut column
        menuWidth = std::max(menuWidth, w);
        // Headers are given a fixed 26 here and in the drawing loop below; the two must agree, or
        // the rows no longer fill the box.
        menuHeight += e.kind == MenuEntry::header ? 26 : h;
    }
    // The extra 8 is a margin of 4 above the first row and 4 below the last.
    layout.menu = {400, 20, menuWidth, menuHeight + 8};
    {
        // Restores origin and clip at the end of the block, so that later parts draw in image
        // coordinates again. The clip comes after setOrigin because it is given relative to the
        // menu's corner.
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(layout.menu.getPosition());
        g.reduceClipRegion(0, 0, layout.menu.getWidth(), layout.menu.getHeight());
        lf.drawPopupMenuBackground(g, layout.menu.getWidth(), layout.menu.getHeight());
        int top = 4;
        for (const auto& e : entries) {
            // These row heights have to match what getIdealPopupMenuItemSize returned in the first
            // pass, as the box was sized from those.
            const int h = e.kind == MenuEntry::header      ? 26
                          : e.kind == MenuEntry::separator ? 9
                                                           : 24;
            const juce::Rectangle<int> area(0, top, layout.menu.getWidth(), h);
            if (e.kind == MenuEntry::header)
                lf.drawPopupMenuSectionHeader(g, area, e.text);
            else
                lf.drawPopupMenuItem(g, area, e.kind == MenuEntry::separator, e.active,
                                     e.highlighted, e.ticked, e.subMenu, e.text, e.shortcut,
                                     nullptr, nullptr);
            // Rows are relative to the menu, so its position is added: the highlighted row starts
            // at 4 + 26 = 30 in the menu, which is y 50 in the image.
            if (e.highlighted)
                layout.highlightedItem = area + layout.menu.getPosition();
            top += h;
        }
    }

    // A tooltip over an imagined 40 x 20 control below the menu.
    const juce::String tip = "Tone Pitch: C3 261.6 Hz";
    const juce::Rectangle<int> control(520, layout.menu.getBottom() + 60, 40, 20);
    g.setColour(p.ink);
    g.drawRect(control, 1);
    // Neither component is painted; they only give placeTooltip something to work with. Content
    // starts at 0, 0 and has the size of the image, so the returned rectangle serves as image
    // coordinates. The anchor is declared last and therefore leaves its parent before that is
    // destroyed.
    juce::Component content, anchor;
    content.setComponentID(ui::LookAndFeel::contentId);
    content.setBounds(0, 0, kWidth, kHeight);
    content.addAndMakeVisible(anchor);
    anchor.setBounds(control);
    layout.tooltip = ui::LookAndFeel::placeTooltip(
        ui::LookAndFeel::tooltipWidth(tip), control.getCentre(), content.getLocalBounds(), &anchor);
    {
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(layout.tooltip.getPosition());
        g.reduceClipRegion(0, 0, layout.tooltip.getWidth(), layout.tooltip.getHeight());
        lf.drawTooltip(g, tip, layout.tooltip.getWidth(), layout.tooltip.getHeight());
    }

    // The corner resizer at the bottom right.
    {
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(kWidth - 18, kHeight - 18);
        lf.drawCornerResizer(g, 18, 18, false, false);
    }
    return layout;
}

// True as soon as one pixel has red, green and blue each within the tolerance, limits included:
// with 8, a channel of 200 accepts 192 to 208. Suits antialiased shapes, where the exact position
// of a full-colour pixel is unknown. An empty area gives false.
bool anyNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
             int tolerance) {
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const auto c = image.getPixelAt(x, y);
            if (std::abs(c.getRed() - colour.getRed()) <= tolerance &&
                std::abs(c.getGreen() - colour.getGreen()) <= tolerance &&
                std::abs(c.getBlue() - colour.getBlue()) <= tolerance)
                return true;
        }
    return false;
}

TEST(Gallery, RendersEachThemeAndSamplesItsColours) {
    // Declared first so that JUCE outlives the look and feel and the components made while
    // drawing.
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = juce::File(TAVO_BINARY_DIR).getChildFile("gallery");
    ASSERT_TRUE(folder.createDirectory());
    ui::LookAndFeel lf;

    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        // The palette is global: it has to be switched before applyTheme and before the reference
        // below is taken.
        ui::theme::set(id);
        lf.applyTheme();
        const auto& p = ui::theme::palette();
        SCOPED_TRACE(ui::theme::keyOf(id).toStdString());

        juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
        Layout layout;
        {
            // The context is closed at the end of this block, before any pixel is read or the file
            // is written.
            juce::Graphics g(image);
            layout = drawGallery(g, lf);
        }

        const juce::File file = folder.getChildFile("theme-" + ui::theme::keyOf(id) + ".png");
        // A fatal failure inside a helper only leaves that helper; the macro makes it end this
        // test too.
        ASSERT_NO_FATAL_FAILURE(tavo::test::writePng(image, file));
        EXPECT_GT(file.getSize(), 1000);

        // Page background, menu background, border and highlight, tooltip fill and outline.
        EXPECT_EQ(image.getPixelAt(4, 4), p.bg);
        EXPECT_EQ(image.getPixelAt(layout.menu.getX(), layout.menu.getY() + 2), p.menuLine);
        // Three pixels down is still in the margin of 4 above the header row, so only the
        // background shows here.
        EXPECT_EQ(image.getPixelAt(layout.menu.getX() + 3, layout.menu.getY() + 3), p.menuBg);
        EXPECT_EQ(
            image.getPixelAt(layout.highlightedItem.getX() + 3, layout.highlightedItem.getY() + 3),
            p.menuHighlight);
        EXPECT_EQ(image.getPixelAt(layout.tooltip.getX() + 4, layout.tooltip.getY() + 4), p.tipBg);
        EXPECT_EQ(image.getPixelAt(layout.tooltip.getX(), layout.tooltip.getY()), p.tipOutline);
        EXPECT_TRUE(anyNear(image, layout.tooltip.reduced(10, 4), p.tipInk, 8));
        // The logo is drawn in ink, whatever the theme.
        EXPECT_TRUE(anyNear(image, layout.bigLogo.toNearestInt(), p.ink, 12));
        // The smaller logo gets a wider tolerance, since thinner strokes blend more with the
        // background at their edges.
        EXPECT_TRUE(anyNear(image, layout.logo.toNearestInt(), p.ink, 60));
        // Just inside the corner of its box the logo must leave the background untouched.
        EXPECT_EQ(image.getPixelAt(layout.bigLogo.toNearestInt().getX() + 1,
                                   layout.bigLogo.toNearestInt().getY() + 1),
                  p.bg);
    }
    // The theme outlives this test; without this, later tests in the same process would start with
    // white, the last one of the loop.
    ui::theme::set(ui::theme::red);
}

}  // namespace
