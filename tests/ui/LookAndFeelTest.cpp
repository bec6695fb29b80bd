/*
 * Checks the look-and-feel class against the theme palette, in three ways: by reading back its
 * colours and fonts, by calling its static layout functions with plain rectangles, and by drawing
 * into off-screen images and reading pixels. The current theme is state shared by the tests, set
 * through free functions, so the fixture puts it back after each test. Within a test the theme is
 * set first, the palette is fetched next, and the drawn or stored colours are compared with it.
 * The drawing tests lean on the column positions that the layout tests pin down, so a change of
 * layout touches both.
 */
#include "ui/LookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The theme outlives a single test, so TearDown returns it to red; otherwise a test that sets no
// theme, such as MenuItemDrawing, would depend on the test that ran before it.
struct LookAndFeelTest : ::testing::Test {
    void TearDown() override { ui::theme::set(ui::theme::red); }
    // Keeps JUCE's GUI side running while the fixture exists. The locals of a test body, such as
    // components and fonts, are gone before this member is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
};

using R = juce::Rectangle<float>;

// One LookAndFeel goes through the three themes in turn, so applyTheme has to overwrite the
// colours left by the previous round, not just fill in ones that are unset.
TEST_F(LookAndFeelTest, ApplyThemeCopiesTheLivePalette) {
    ui::LookAndFeel lf;
    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        ui::theme::set(id);
        lf.applyTheme();
        const auto& p = ui::theme::palette();
        // Each palette colour and the colour ids it paints.
        const std::pair<juce::Colour, std::vector<int>> expected[] = {
            {p.menuBg, {juce::PopupMenu::backgroundColourId, juce::AlertWindow::backgroundColourId}},
            {p.menuInk,
             {juce::PopupMenu::textColourId, juce::PopupMenu::highlightedTextColourId,
              juce::AlertWindow::textColourId, juce::TextButton::buttonOnColourId,
              juce::TextButton::textColourOffId, juce::Label::textColourId}},
            {p.menuHeader, {juce::PopupMenu::headerTextColourId}},
            {p.menuHighlight,
             {juce::PopupMenu::highlightedBackgroundColourId, juce::AlertWindow::outlineColourId,
              juce::TextButton::buttonColourId, juce::TextButton::textColourOnId}},
            {p.tipBg, {juce::TooltipWindow::backgroundColourId}},
            {p.tipInk, {juce::TooltipWindow::textColourId}},
            {p.tipOutline, {juce::TooltipWindow::outlineColourId}},
            {p.ink,
             {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
              juce::TextEditor::focusedOutlineColourId}},
            {p.bg,
             {juce::TextEditor::textColourId, juce::TextEditor::highlightedTextColourId,
              juce::CaretComponent::caretColourId, juce::ResizableWindow::backgroundColourId}},
            {p.inkDim, {juce::TextEditor::highlightColourId}},
            {p.fieldBg, {juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId}},
            {p.fieldInk, {juce::ComboBox::textColourId, juce::ComboBox::arrowColourId}},
        };
        // The message gives the id in hex, the form in which JUCE's headers define colour ids, so
        // a failing one can be searched for.
        for (const auto& [colour, colourIds] : expected)
            for (int colourId : colourIds)
                EXPECT_EQ(lf.findColour(colourId), colour)
                    << "theme " << id << " id 0x" << std::hex << colourId;
    }
    // White: text editors inverted, combo boxes white with near-black text.
    EXPECT_EQ(lf.findColour(juce::TextEditor::backgroundColourId).getARGB(), 0xFF111111u);
    // The loop ended on white, so lf still holds that theme here. These literals do not come from
    // the palette, so they also catch a change in the palette itself, which the loop above would
    // follow without failing.
    EXPECT_EQ(lf.findColour(juce::TextEditor::textColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(lf.findColour(juce::ComboBox::backgroundColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(lf.findColour(juce::ComboBox::textColourId).getARGB(), 0xFF111111u);
}

// Each font is compared with one built by the ui::label or ui::display helper, so the sizes and
// spacings in the table are the contract. The components passed in are plain defaults.
TEST_F(LookAndFeelTest, FontsUseTheEmbeddedFaces) {
    ui::LookAndFeel lf;
    juce::TextButton button;
    juce::ComboBox combo;
    juce::Label labelComponent;
    struct Case {
        const char* what;
        juce::Font font;
        juce::Font expected;
    };
    const Case cases[] = {
        {"text button", lf.getTextButtonFont(button, 30), ui::label(15.0f, true, 0.06f)},
        {"alert title", lf.getAlertWindowTitleFont(), ui::display(15.0f, 0.04f)},
        {"alert message", lf.getAlertWindowMessageFont(), ui::label(16.0f, false, 0.045f)},
        {"alert", lf.getAlertWindowFont(), ui::label(15.0f, false, 0.045f)},
        {"popup menu", lf.getPopupMenuFont(), ui::label(16.0f, false, 0.045f)},
        {"combo box", lf.getComboBoxFont(combo), ui::label(16.0f, false, 0.045f)},
        {"label", lf.getLabelFont(labelComponent), ui::label(16.0f, false, 0.045f)},
    };
    for (const auto& c : cases) {
        // Equal pointers mean that both fonts resolved to the same typeface object, which is
        // stricter than equal names. A typeface carries neither height nor kerning, so those are
        // compared separately.
        EXPECT_EQ(c.font.getTypefacePtr(), c.expected.getTypefacePtr()) << c.what;
        EXPECT_FLOAT_EQ(c.font.getHeight(), c.expected.getHeight()) << c.what;
        EXPECT_FLOAT_EQ(c.font.getExtraKerningFactor(), c.expected.getExtraKerningFactor())
            << c.what;
    }
}

// The columns are cut from both ends. In a 200-wide item the tick takes 10 to 22 and the text
// starts at 28; from the right, the arrow takes 22 pixels (178 to 200) and the shortcut the 80
// before it (98 to 178), which leaves 28 to 98 for the text. When space runs out a column shrinks
// to what is left: in the item from x 5 to 45, the arrow gets 33 to 45, and shortcut and text have
// width 0.
TEST_F(LookAndFeelTest, MenuItemColumns) {
    struct Case {
        const char* what;
        juce::Rectangle<int> area;
        bool subMenu, shortcut;
        // The arrow, chevron and shortcut boxes are compared only when their flag is set, so the
        // R() entries in the table are mere placeholders.
        R tick, arrow, chevron, shortcutBox, text;
    };
    const Case cases[] = {
        {"shortcut and submenu",
         {0, 0, 200, 24},
         true,
         true,
         R(10, 0, 12, 24),
         R(178, 0, 22, 24),
         R(184, 7, 10, 10),
         R(98, 0, 80, 24),
         R(28, 0, 70, 24)},
        {"plain item",
         {0, 24, 200, 24},
         false,
         false,
         R(10, 24, 12, 24),
         R(),
         R(),
         R(),
         R(28, 24, 172, 24)},
        {"narrow item",
         {5, 0, 40, 24},
         true,
         true,
         R(15, 0, 12, 24),
         R(33, 0, 12, 24),
         R(34, 7, 10, 10),
         R(33, 0, 0, 24),
         R(33, 0, 0, 24)},
        {"too narrow for the tick",
         {0, 0, 16, 24},
         false,
         false,
         R(10, 0, 6, 24),
         R(),
         R(),
         R(),
         R(16, 0, 0, 24)},
    };
    for (const auto& c : cases) {
        const auto layout = ui::LookAndFeel::menuItemLayout(c.area, c.subMenu, c.shortcut);
        EXPECT_EQ(layout.tick, c.tick) << c.what;
        if (c.subMenu) {
            EXPECT_EQ(layout.arrow, c.arrow) << c.what;
            EXPECT_EQ(layout.chevron, c.chevron) << c.what;
        } else {
            // An unused column just has to have no area; its position is left open, so it is not
            // compared with R().
            EXPECT_TRUE(layout.arrow.isEmpty()) << c.what;
        }
        if (c.shortcut)
            EXPECT_EQ(layout.shortcut, c.shortcutBox) << c.what;
        else
            EXPECT_TRUE(layout.shortcut.isEmpty()) << c.what;
        EXPECT_EQ(layout.text, c.text) << c.what;
    }
    // The dot is centred in the tick column: that spans x 10 to 22 and y 0 to 24, so its middle is
    // (16, 12), and 6 pixels around it give 13 to 19 and 9 to 15. MenuItemDrawing reads the pixel
    // at that middle.
    EXPECT_EQ(ui::LookAndFeel::menuItemLayout({0, 0, 200, 24}, false, false).tickDot,
              R(13, 9, 6, 6));

    // The line is inset by 8 on both sides, 200 - 16 = 184, and lies at half the height rounded
    // down, 9 / 2 = 4.
    EXPECT_EQ(ui::LookAndFeel::separatorLine({0, 0, 200, 9}), juce::Rectangle<int>(8, 4, 184, 1));
    // A width of 10 is less than the two insets, so the width stops at 0 instead of becoming
    // negative.
    EXPECT_EQ(ui::LookAndFeel::separatorLine({3, 10, 10, 9}), juce::Rectangle<int>(11, 14, 0, 1));
}

// The results are the same for three different standard heights, so the height that JUCE suggests
// has no influence: a separator is 50 x 9 and an item is 24 high.
TEST_F(LookAndFeelTest, IdealMenuItemSizes) {
    ui::LookAndFeel lf;
    for (int standard : {0, 17, 40}) {
        // Neither -1 is a valid result, so a size that is not written fails the test. The second
        // call starts with the separator's 50 x 9 and therefore has to write both again.
        int w = -1, h = -1;
        lf.getIdealPopupMenuItemSize("anything", true, standard, w, h);
        EXPECT_EQ(w, 50);
        EXPECT_EQ(h, 9);
        lf.getIdealPopupMenuItemSize("Reset to default (120)", false, standard, w, h);
        EXPECT_EQ(h, 24);
        EXPECT_EQ(
            w, juce::roundToInt(
                   ui::label(16.0f, false, 0.045f).getStringWidthFloat("Reset to default (120)")) +
                   70);
    }
    // Text of no width leaves just the fixed 70 pixels that go with the columns around it.
    int w = -1, h = -1;
    lf.getIdealPopupMenuItemSize("", false, 24, w, h);
    EXPECT_EQ(w, 70);
}

juce::Colour pixel(const juce::Image& image, int x, int y) {
    return image.getPixelAt(x, y);
}

// Colours are compared exactly, so an antialiased edge, being a blend of ink and background, does
// not count: at least one pixel must be covered in full. The right and bottom edges are exclusive,
// and an empty area gives false.
bool anyPixelIs(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour) {
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixel(image, x, y) == colour)
                return true;
    return false;
}

TEST_F(LookAndFeelTest, MenuItemDrawing) {
    ui::LookAndFeel lf;
    const auto& p = ui::theme::palette();
    // Draws one item on a fresh image filled with menuBg, so a pixel that the item leaves alone
    // reads as menuBg. The Graphics object ends with the lambda, before the caller looks at the
    // image.
    auto draw = [&](bool separator, bool active, bool highlighted, bool ticked, bool sub,
                    const juce::String& shortcut) {
        juce::Image image(juce::Image::RGB, 200, 24, true);
        juce::Graphics g(image);
        g.fillAll(p.menuBg);
        lf.drawPopupMenuItem(g, {0, 0, 200, 24}, separator, active, highlighted, ticked, sub,
                             "Gate HHHH", shortcut, nullptr, nullptr);
        return image;
    };

    // Highlighted and active: the whole item in menuHighlight, the text in menuInk.
    auto lit = draw(false, true, true, true, true, "Ctrl+Z");
    // (2, 2) lies left of the tick column and (199, 23) is the last pixel of the item, so together
    // they show that the highlight runs from edge to edge.
    EXPECT_EQ(pixel(lit, 2, 2), p.menuHighlight);
    EXPECT_EQ(pixel(lit, 199, 23), p.menuHighlight);
    EXPECT_EQ(pixel(lit, 16, 12), p.menuInk);  // the tick dot's centre
    // With a shortcut and a submenu the text box is x 28 to 98, as in MenuItemColumns, so neither
    // the tick dot nor the shortcut can satisfy this check.
    EXPECT_TRUE(anyPixelIs(lit, {28, 0, 70, 24}, p.menuInk));

    // Inactive and highlighted: no highlight, text and tick in menuInkDisabled.
    auto off = draw(false, false, true, true, true, {});
    EXPECT_EQ(pixel(off, 2, 2), p.menuBg);
    EXPECT_EQ(pixel(off, 16, 12), p.menuInkDisabled);
    EXPECT_FALSE(anyPixelIs(off, {0, 0, 200, 24}, p.menuHighlight));
    // The scan covers the full item, so the submenu chevron must not use menuInk on an inactive
    // item either.
    EXPECT_FALSE(anyPixelIs(off, {0, 0, 200, 24}, p.menuInk));

    // Unticked: the tick column stays empty.
    auto plain = draw(false, true, false, false, false, {});
    EXPECT_EQ(pixel(plain, 16, 12), p.menuBg);

    // A separator is one line from x 8 to 192 at y 11 of a 24-high item.
    auto sep = draw(true, true, true, false, false, {});
    // The row is half the item's height, 24 / 2 = 12, with 11 and 13 left clear. The item was
    // passed as active and highlighted, yet its surroundings stay menuBg: a separator takes no
    // highlight.
    EXPECT_EQ(pixel(sep, 8, 12), p.menuLine);
    EXPECT_EQ(pixel(sep, 191, 12), p.menuLine);
    EXPECT_EQ(pixel(sep, 7, 12), p.menuBg);
    EXPECT_EQ(pixel(sep, 192, 12), p.menuBg);
    EXPECT_EQ(pixel(sep, 100, 11), p.menuBg);
    EXPECT_EQ(pixel(sep, 100, 13), p.menuBg);
}

// The bounding box of the pixels that differ from the background.
juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Colour background) {
    // The first ink pixel becomes the box and later ones widen it; with no ink it stays empty. Any
    // difference from the background counts, however faint, so antialiased fringes are included.
    // The right and bottom edges are exclusive: ink at x 199 gives a right edge of 200.
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y) != background) {
                const juce::Rectangle<int> dot(x, y, 1, 1);
                bounds = any ? bounds.getUnion(dot) : dot;
                any = true;
            }
    return bounds;
}

TEST_F(LookAndFeelTest, MenuBackgroundHeaderAndShortcut) {
    ui::LookAndFeel lf;
    // The theme changes after lf was built and applyTheme is not called again, so what is drawn
    // has to match a palette chosen after construction.
    ui::theme::set(ui::theme::black);
    const auto& p = ui::theme::palette();

    // The background: menuBg inside a 1-pixel menuLine frame.
    juce::Image back(juce::Image::RGB, 60, 40, true);
    {
        // The inner scope ends the Graphics object before any pixel is read, so drawing is
        // complete by then.
        juce::Graphics g(back);
        lf.drawPopupMenuBackground(g, 60, 40);
    }
    for (auto [x, y] : {std::pair{0, 0}, {59, 0}, {0, 39}, {59, 39}, {30, 0}, {0, 20}})
        EXPECT_EQ(pixel(back, x, y), p.menuLine) << x << "," << y;
    EXPECT_EQ(pixel(back, 1, 1), p.menuBg);
    EXPECT_EQ(pixel(back, 30, 20), p.menuBg);

    // A section header: the name in capitals, in menuHeader, inside
    // (x + 28, y + 4, width - 56, height - 4).
    auto header = [&](const juce::String& name, int width) {
        // The image stays 200 wide even for a header of 120, so text running past the header would
        // land in the image and show up in inkBounds.
        juce::Image image(juce::Image::RGB, 200, 36, true);
        juce::Graphics g(image);
        g.fillAll(p.menuBg);
        lf.drawPopupMenuSectionHeader(g, {0, 0, width, 36}, name);
        return image;
    };
    const auto mixed = header("Tone Pitch", 200);
    const auto capitals = header("TONE PITCH", 200);
    // Equal boxes stand for equal capitals: small letters would differ in width or height from the
    // capital ones.
    EXPECT_EQ(inkBounds(mixed, p.menuBg), inkBounds(capitals, p.menuBg));
    const auto ink = inkBounds(mixed, p.menuBg);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.getX(), 28);
    EXPECT_GE(ink.getY(), 4);
    EXPECT_LE(ink.getRight(), 172);
    // Centred vertically in the box below the 4-pixel top margin.
    EXPECT_NEAR(ink.getCentreY(), 4 + 32 / 2, 2);
    // A long name is cut with an ellipsis inside the box.
    const auto cut = inkBounds(header("A very long section header name that cannot fit", 120),
                               p.menuBg);
    EXPECT_GE(cut.getX(), 28);
    // The box ends at 120 - 28 = 92, with one pixel allowed for an antialiased fringe. The next
    // check wants ink beyond 70, so the name is shortened near the end of the box and not dropped.
    EXPECT_LE(cut.getRight(), 120 - 28 + 1);
    EXPECT_GT(cut.getRight(), 70);
    // Its colour is menuHeader: the brightest ink pixel is no brighter than it.
    float brightest = 0.0f;
    // The maximum includes background pixels, so this works only where menuHeader is brighter than
    // menuBg, and it needs a glyph pixel that is covered almost fully.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 200; ++x)
            brightest = std::max(brightest, pixel(mixed, x, y).getBrightness());
    EXPECT_NEAR(brightest, p.menuHeader.getBrightness(), 0.02f);

    // The shortcut text of a 200-wide item without a submenu is drawn right-justified
    // in its right-most 80 pixels (120..200), in menuHeader.
    juce::Image item(juce::Image::RGB, 200, 24, true);
    {
        juce::Graphics g(item);
        g.fillAll(p.menuBg);
        // The item's own text is empty and it has no tick or arrow, so the shortcut is the only
        // ink and inkBounds measures it alone.
        lf.drawPopupMenuItem(g, {0, 0, 200, 24}, false, true, false, false, false, {}, "Ctrl+Z",
                             nullptr, nullptr);
    }
    const auto shortcut = inkBounds(item, p.menuBg);
    EXPECT_GE(shortcut.getX(), 120);
    EXPECT_LE(shortcut.getRight(), 200);
    // The last glyph may end up to 4 pixels short of the edge, which leaves room for its own side
    // spacing.
    EXPECT_GE(shortcut.getRight(), 196);
    float shortcutBrightest = 0.0f;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            shortcutBrightest = std::max(shortcutBrightest, pixel(item, x, y).getBrightness());
    EXPECT_NEAR(shortcutBrightest, p.menuHeader.getBrightness(), 0.02f);
}

// A control inside the content that is less than 400 wide and less than 200 high anchors the
// tooltip: centred on it, 30 above its top, or 4 below its bottom when that would leave the parent
// area. Otherwise the tooltip is centred on the mouse, 38 above it, or 20 below it near the top.
// The result is then kept inside the parent area, shrinking if it is too large.
TEST_F(LookAndFeelTest, TooltipPlacement) {
    // The editor's content (800 x 600) with a small control, a large area and a
    // control nested in a panel.
    juce::Component content, small, top, big, panel, nested, outside, wide, tall;
    // placeTooltip receives just the anchor, so this id is what marks the component in whose
    // coordinates the tooltip is placed.
    content.setComponentID(ui::LookAndFeel::contentId);
    content.setBounds(0, 0, 800, 600);
    // addAndMakeVisible takes no ownership. Locals are destroyed in reverse order, so the children
    // go before content, and nested before panel.
    for (auto* c : {&small, &top, &big, &panel, &wide, &tall})
        content.addAndMakeVisible(c);
    small.setBounds(100, 100, 40, 20);
    top.setBounds(100, 10, 40, 20);
    big.setBounds(0, 100, 400, 100);
    // One pixel under both limits, while big (400 wide) and tall (200 high) each reach one of
    // them.
    wide.setBounds(0, 300, 399, 199);
    tall.setBounds(600, 100, 50, 200);
    panel.setBounds(300, 200, 200, 200);
    panel.addAndMakeVisible(nested);
    nested.setBounds(10, 20, 60, 30);
    // Same bounds as small, so the missing parent alone makes the result differ.
    outside.setBounds(100, 100, 40, 20);  // not inside the content

    const juce::Rectangle<int> parent(0, 0, 800, 600);
    using Rect = juce::Rectangle<int>;
    struct Case {
        const char* what;
        int w;
        juce::Point<int> mouse;
        juce::Rectangle<int> parentArea;
        const juce::Component* anchor;
        Rect expected;
    };
    // Worked through for the first case: the control spans x 100 to 140, so (40 - 60) / 2 = -10
    // puts the tooltip at 90, and 100 - 30 = 70. For the nested one, 300 + 10 and 200 + 20 give
    // (310, 220) in the content, hence x 310 + (60 - 40) / 2 = 320 and y 190.
    const Case cases[] = {
        {"small control: 30 above, centred", 60, {110, 105}, parent, &small, Rect(90, 70, 60, 26)},
        {"odd widths halve toward zero", 61, {0, 0}, parent, &small, Rect(90, 70, 61, 26)},
        {"at the top edge: 4 below", 60, {110, 15}, parent, &top, Rect(90, 34, 60, 26)},
        {"nested control in content coordinates",
         40,
         {0, 0},
         parent,
         &nested,
         Rect(320, 190, 40, 26)},
        {"399 x 199 is still anchored", 100, {50, 350}, parent, &wide, Rect(149, 270, 100, 26)},
        {"400 wide: at the mouse", 100, {50, 150}, parent, &big, Rect(0, 112, 100, 26)},
        {"200 high: at the mouse", 100, {620, 150}, parent, &tall, Rect(570, 112, 100, 26)},
        {"near the top: 20 below the mouse", 100, {620, 30}, parent, &tall, Rect(570, 50, 100, 26)},
        {"the content itself: at the mouse",
         100,
         {400, 300},
         parent,
         &content,
         Rect(350, 262, 100, 26)},
        {"outside the content: at the mouse",
         60,
         {110, 105},
         parent,
         &outside,
         Rect(80, 67, 60, 26)},
        {"no component: at the mouse", 60, {110, 105}, parent, nullptr, Rect(80, 67, 60, 26)},
        {"kept inside on the left", 60, {5, 300}, parent, nullptr, Rect(0, 262, 60, 26)},
        {"kept inside on the right", 60, {798, 300}, parent, nullptr, Rect(740, 262, 60, 26)},
        {"kept inside at the bottom", 60, {400, 590}, parent, nullptr, Rect(370, 552, 60, 26)},
        {"wider than the parent", 900, {400, 300}, parent, &small, Rect(0, 70, 800, 26)},
        {"parent lower than a tooltip",
         60,
         {400, 300},
         Rect(0, 0, 800, 20),
         nullptr,
         Rect(370, 0, 60, 20)},
        {"offset parent", 60, {110, 105}, Rect(50, 80, 300, 300), &small, Rect(90, 124, 60, 26)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::LookAndFeel::placeTooltip(c.w, c.mouse, c.parentArea, c.anchor), c.expected)
            << c.what;

    EXPECT_EQ(ui::LookAndFeel::tooltipWidth("Tone Pitch: C3 261.6 Hz"),
              juce::roundToInt(
                  ui::label(15.0f, false, 0.045f).getStringWidthFloat("Tone Pitch: C3 261.6 Hz")) +
                  20);
    // The fixed 20 is 10 pixels on either side of the text, and drawTooltip's text is looked for
    // from x 10 on in the next test.
    EXPECT_EQ(ui::LookAndFeel::tooltipWidth(""), 20);
}

TEST_F(LookAndFeelTest, TooltipAndResizerDrawing) {
    ui::LookAndFeel lf;
    ui::theme::set(ui::theme::black);
    const auto& p = ui::theme::palette();
    juce::Image tip(juce::Image::RGB, 120, 26, true);
    {
        juce::Graphics g(tip);
        lf.drawTooltip(g, "HHHH", 120, 26);
    }
    EXPECT_EQ(pixel(tip, 0, 0), p.tipOutline);
    EXPECT_EQ(pixel(tip, 119, 25), p.tipOutline);
    // x 5 is before the text and x 110 after it, so both show plain background.
    EXPECT_EQ(pixel(tip, 5, 13), p.tipBg);
    EXPECT_EQ(pixel(tip, 110, 13), p.tipBg);
    EXPECT_TRUE(anyPixelIs(tip, {10, 0, 40, 26}, p.tipInk));

    juce::Image corner(juce::Image::RGB, 20, 20, true);
    {
        juce::Graphics g(corner);
        g.fillAll(juce::Colours::black);
        lf.drawCornerResizer(g, 20, 20, true, false);
    }
    // The three diagonals end on the bottom and right edges; the top-left corner is clear.
    EXPECT_EQ(pixel(corner, 0, 0), juce::Colours::black);
    EXPECT_GT(pixel(corner, 16, 16).getBrightness(), 0.3f);  // on x + y = 33

    // Away from the mouse the lines are inkDim at half alpha; under it, ink in full.
    auto strongest = [&](bool over, bool dragging) {
        // A transparent ARGB image keeps the alpha of the lines readable; on an opaque background
        // it would already be blended in.
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g(image);
            lf.drawCornerResizer(g, 40, 40, over, dragging);
        }
        // Starts at alpha 0 and is replaced by strictly stronger pixels only, so if nothing is
        // drawn the result is transparent and the alpha checks below fail.
        juce::Colour best = juce::Colours::transparentBlack;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt(x, y);
        return best;
    };
    const auto idle = strongest(false, false);
    EXPECT_LE(idle.getAlpha(), 0x80);
    EXPECT_GT(idle.getAlpha(), 0x30);
    // getPixelAt undoes the premultiplied alpha, so the brightness of a half-transparent pixel can
    // be compared with the opaque palette colour; the tolerance covers the rounding this brings.
    EXPECT_NEAR(idle.getBrightness(), p.inkDim.getBrightness(), 0.03f);
    // Hovering or dragging is enough by itself: a drag may run ahead of the corner, with the mouse
    // no longer over it.
    for (auto [over, dragging] : {std::pair{true, false}, {false, true}, {true, true}}) {
        const auto lit = strongest(over, dragging);
        EXPECT_GT(lit.getAlpha(), idle.getAlpha() + 0x20);
        EXPECT_NEAR(lit.getBrightness(), p.ink.getBrightness(), 0.03f);
    }
}

}  // namespace
