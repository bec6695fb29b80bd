/*
 * Checks the colour themes, the embedded fonts and the helpers that draw text, chevrons and the
 * logo. The current theme is one process-wide value: set clamps the id, stores it and tells the
 * listeners if it changed, and palette() then reads that theme's colours. Because this state
 * outlives a test, the fixture goes back to red after each one. The drawing tests render into
 * images in memory and compare pixels, mostly with a reference drawn by plain JUCE calls or with
 * sizes worked out by hand.
 */
#include "ui/Theme.h"

#include <TavoUiData.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace {

// Writes its id to a log shared with the other recorders, so one vector shows both who was told
// and in which order. The log is held by reference and must outlive the recorder.
struct Recorder : ui::theme::Listener {
    Recorder(std::vector<int>& logTo, int tag) : log(logTo), id(tag) {}
    void themeChanged() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

// Restores the start-up theme for the tests that follow.
struct ThemeTest : ::testing::Test {
    void TearDown() override { ui::theme::set(ui::theme::red); }
    // Keeps JUCE's GUI side running for fonts and images. As a member it is destroyed after
    // TearDown, so the theme is still reset with JUCE alive.
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(ThemeTest, KeysMapToThemesExactly) {
    using ui::theme::Id;
    struct Case {
        const char* key;
        Id fallback;
        Id expected;
    };
    // Each known key has a fallback that differs from its theme, so returning the fallback by
    // mistake would fail. Matching is exact: "Black" with fallback red gives red, and a leading
    // space is enough to miss.
    const Case cases[] = {
        {"red", Id::white, Id::red},     {"black", Id::red, Id::black},
        {"white", Id::red, Id::white},   {"Black", Id::red, Id::red},
        {"", Id::white, Id::white},      {" red", Id::black, Id::black},
        {"WHITE", Id::black, Id::black}, {"blue", Id::white, Id::white},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::theme::fromKey(c.key, c.fallback), c.expected) << c.key;

    EXPECT_EQ(ui::theme::keyOf(Id::red), "red");
    EXPECT_EQ(ui::theme::keyOf(Id::black), "black");
    EXPECT_EQ(ui::theme::keyOf(Id::white), "white");
    // Ids out of range give "red" at both ends. paletteOf differs: it takes the nearest theme, so
    // there a large id reads white.
    EXPECT_EQ(ui::theme::keyOf(static_cast<Id>(7)), "red");
    EXPECT_EQ(ui::theme::keyOf(static_cast<Id>(-1)), "red");
}

TEST_F(ThemeTest, PalettesHoldTheTableValues) {
    using ui::Palette;
    // The pointer to member lets one loop read the same colour from all three palettes.
    struct Row {
        juce::Colour Palette::*member;
        // Written as alpha, red, green, blue. An alpha of 0x59 is 89 of 255, about 35 %, and 0x38
        // is about 22 %; those colours let the background show through.
        juce::uint32 red, black, white;
    };
    const Row rows[] = {
        {&Palette::bg, 0xFFB9031A, 0xFF0B0B0C, 0xFFFFFFFF},
        {&Palette::ink, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF111111},
        {&Palette::inkDim, 0xFFF6C7CD, 0xFFB8B8BE, 0xFF5C5C63},
        {&Palette::bgMuted, 0xFF8E0214, 0xFF26262A, 0xFFE3E3E6},
        {&Palette::inkMuted, 0xFFD98A94, 0xFF808088, 0xFF76767E},
        {&Palette::line, 0x59FFFFFF, 0x59FFFFFF, 0x59111111},
        {&Palette::faint, 0x38FFFFFF, 0x38FFFFFF, 0x38111111},
        {&Palette::stripBg, 0xFF140A0B, 0xFF202024, 0xFF141414},
        {&Palette::stripInk, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {&Palette::stripInkDim, 0xFFF6C7CD, 0xFFB8B8BE, 0xFFC4C4C9},
        {&Palette::stripTrack, 0xFF3A2023, 0xFF3A3A40, 0xFF38383C},
        {&Palette::stripOutline, 0xFF6E3238, 0xFF5C5C64, 0xFF64646A},
        {&Palette::stripInkFaint, 0xFF8A5A5F, 0xFF8C8C94, 0xFF8C8C94},
        {&Palette::stripSelected, 0xFF2A1416, 0xFF303036, 0xFF2C2C2E},
        {&Palette::menuBg, 0xFF140A0B, 0xFF202024, 0xFF141414},
        {&Palette::menuInk, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {&Palette::menuHeader, 0xFFF6C7CD, 0xFFB8B8BE, 0xFFC4C4C9},
        {&Palette::menuLine, 0xFF3A2023, 0xFF3A3A40, 0xFF38383C},
        {&Palette::menuHighlight, 0xFFB9031A, 0xFF45454C, 0xFF3A3A3E},
        {&Palette::menuInkDisabled, 0xFF8A5A5F, 0xFF8C8C94, 0xFF8C8C94},
        {&Palette::tipBg, 0xFF8E0214, 0xFF303036, 0xFF141414},
        {&Palette::tipInk, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {&Palette::tipOutline, 0xFF8E0214, 0xFF45454C, 0xFF141414},
        {&Palette::clip, 0xFFFFD84D, 0xFFFFD84D, 0xFFFFD84D},
        {&Palette::clipInk, 0xFF140A0B, 0xFF202024, 0xFF141414},
        {&Palette::fieldBg, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {&Palette::fieldInk, 0xFFB9031A, 0xFF0B0B0C, 0xFF111111},
    };
    // The table has 27 rows, one for each colour. A colour added to Palette stops the build here,
    // as a reminder to give it a row as well.
    static_assert(sizeof(Palette) == 27 * sizeof(juce::Colour));
    int index = 0;
    // A pointer to member prints nothing readable, so a failure reports the row number, counted
    // from 0.
    for (const auto& row : rows) {
        // The parentheses are needed: without them getARGB() would bind to row.member before .*
        // picks the colour.
        EXPECT_EQ((ui::theme::paletteOf(ui::theme::red).*row.member).getARGB(), row.red) << index;
        EXPECT_EQ((ui::theme::paletteOf(ui::theme::black).*row.member).getARGB(), row.black)
            << index;
        EXPECT_EQ((ui::theme::paletteOf(ui::theme::white).*row.member).getARGB(), row.white)
            << index;
        ++index;
    }
    // Out-of-range ids read the nearest theme.
    EXPECT_EQ(ui::theme::paletteOf(static_cast<ui::theme::Id>(9)).bg.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(ui::theme::paletteOf(static_cast<ui::theme::Id>(-3)).bg.getARGB(), 0xFFB9031Au);
}

TEST_F(ThemeTest, SetTellsListenersOnceInOrderAndOnlyOnChange) {
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    ui::theme::addListener(&a);
    ui::theme::addListener(&b);
    ui::theme::addListener(&a);  // registered once
    ui::theme::addListener(&c);

    // Holds only if earlier tests left red behind, which is what the fixture's TearDown ensures.
    EXPECT_EQ(ui::theme::current(), ui::theme::red);
    EXPECT_EQ(ui::theme::palette().bg.getARGB(), 0xFFB9031Au);  // red before any change
    // Setting the current theme again must stay silent, or controls would repaint for nothing.
    ui::theme::set(ui::theme::red);
    EXPECT_TRUE(log.empty());

    ui::theme::set(ui::theme::black);
    // The second addListener(&a) neither adds a fourth call nor moves a behind b.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ui::theme::current(), ui::theme::black);
    EXPECT_EQ(ui::theme::palette().bg.getARGB(), 0xFF0B0B0Cu);

    log.clear();
    ui::theme::set(ui::theme::black);
    EXPECT_TRUE(log.empty());

    ui::theme::removeListener(&b);
    ui::theme::removeListener(&b);  // no longer registered: nothing happens
    ui::theme::set(ui::theme::white);
    // Removing b leaves the order of the others as it was.
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    EXPECT_EQ(ui::theme::palette().ink.getARGB(), 0xFF111111u);
    EXPECT_EQ(ui::theme::palette().line.getARGB(), 0x59111111u);

    // An id outside 0..2 is clamped before it is stored.
    log.clear();
    // 5 becomes 2, which is white. The comparison with the current theme uses the clamped id, so
    // nobody is told.
    ui::theme::set(static_cast<ui::theme::Id>(5));
    EXPECT_TRUE(log.empty());  // clamps to white, already current
    EXPECT_EQ(ui::theme::current(), ui::theme::white);
    // -4 becomes 0, which is red. That is a real change from white, so both remaining listeners
    // hear of it.
    ui::theme::set(static_cast<ui::theme::Id>(-4));
    EXPECT_EQ(ui::theme::current(), ui::theme::red);
    EXPECT_EQ(ui::theme::palette().bg.getARGB(), 0xFFB9031Au);
    EXPECT_EQ(log, (std::vector<int>{1, 3}));

    // The theme code keeps plain pointers and the recorders are locals. One left registered would
    // be called after its lifetime at the next change of theme.
    ui::theme::removeListener(&a);
    ui::theme::removeListener(&c);
}

// Shows that the fonts come from the embedded data: a system fallback font would have another
// family name.
TEST_F(ThemeTest, EmbeddedFacesLoad) {
    struct Case {
        juce::Font font;
        const char* family;
    };
    const Case cases[] = {
        {ui::display(20.0f, 0.0f), "Michroma"},
        {ui::label(20.0f, false, 0.0f), "Barlow Condensed"},
        {ui::label(20.0f, true, 0.0f), "Barlow Condensed"},
    };
    for (const auto& c : cases) {
        auto face = c.font.getTypefacePtr();
        // Stops the test here, since the next line uses the pointer.
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->getName().startsWith(c.family)) << face->getName();
        EXPECT_GT(c.font.getStringWidthFloat("TAVO"), 10.0f);
    }
    // The two weights must be separate faces, while height and kerning are properties of the font
    // and must not create another face.
    EXPECT_NE(ui::label(14.0f, true, 0.0f).getTypefacePtr(),
              ui::label(14.0f, false, 0.0f).getTypefacePtr());
    EXPECT_EQ(ui::label(14.0f, true, 0.0f).getTypefacePtr(),
              ui::label(30.0f, true, 0.1f).getTypefacePtr());  // one shared face

    // The height and kerning arrive as asked.
    const auto font = ui::label(11.5f, true, 0.08f);
    EXPECT_FLOAT_EQ(font.getHeight(), 11.5f);
    EXPECT_FLOAT_EQ(font.getExtraKerningFactor(), 0.08f);
    EXPECT_FLOAT_EQ(ui::display(15.0f, 0.04f).getExtraKerningFactor(), 0.04f);
}

TEST_F(ThemeTest, LabelDigitsShareOneAdvanceWidth) {
    for (bool semibold : {false, true}) {
        const auto font = ui::label(40.0f, semibold, 0.0f);
        const float zero = font.getStringWidthFloat("0");
        // Rules out an empty glyph. If every digit had width 0, the comparisons below would all
        // hold and show nothing.
        EXPECT_GT(zero, 5.0f);
        for (char d = '1'; d <= '9'; ++d)
            EXPECT_FLOAT_EQ(font.getStringWidthFloat(juce::String::charToString(d)), zero)
                << "semibold " << semibold << " digit " << d;
        // So numbers of one length have one width whatever their digits.
        EXPECT_FLOAT_EQ(font.getStringWidthFloat("111"), font.getStringWidthFloat("808"));
    }
}

TEST_F(ThemeTest, DotIsTheMiddleDot) {
    // The dot is one character but two bytes in UTF-8. Read byte by byte it would become two
    // characters, and the length would be 2.
    ASSERT_EQ(ui::kDot.length(), 1);
    EXPECT_EQ(static_cast<int>(ui::kDot[0]), 0xB7);
    EXPECT_EQ(std::string(ui::kDot.toRawUTF8()), "\xc2\xb7");
}

TEST_F(ThemeTest, DrawTextSqueezesThenCuts) {
    const auto font = ui::label(16.0f, false, 0.045f);
    // The 1000-pixel box is far wider than the text, so this is the natural width from which the
    // cases below are built.
    const float w = ui::fitText("SQUEEZE ME PLEASE", 1000.0f, font).textWidth;
    // Keeps boxes such as w - 0.6 positive and makes half a pixel a small part of the text.
    ASSERT_GT(w, 50.0f);
    struct Case {
        const char* what;
        float boxWidth;
        bool squeezed;
        float scale;
    };
    // Up to half a pixel of overhang is let through unscaled. Beyond that the scale is box width
    // over text width, but not below 0.8: a box of w / 1.1 gives about 0.909, w / 1.25 just
    // reaches 0.8, and w / 2 would need 0.5 and stays at 0.8.
    const Case cases[] = {
        {"roomy box", w * 2.0f, false, 1.0f},
        {"exact fit", w, false, 1.0f},
        {"0.5 wider than the box", w - 0.5f, false, 1.0f},
        {"just over the half pixel", w - 0.6f, true, (w - 0.6f) / w},
        {"10 % wider", w / 1.1f, true, 1.0f / 1.1f},
        {"a quarter wider", w / 1.25f, true, 0.8f},
        {"twice as wide", w / 2.0f, true, 0.8f},
        {"empty box", 0.0f, true, 0.8f},
    };
    for (const auto& c : cases) {
        const auto fit = ui::fitText("SQUEEZE ME PLEASE", c.boxWidth, font);
        EXPECT_EQ(fit.squeezed, c.squeezed) << c.what;
        EXPECT_NEAR(fit.scale, c.scale, 1e-4) << c.what;
    }
    // The squeezed font of a text 10 % too wide fits its box; 80 % of a text twice as
    // wide does not, so drawText cuts it with an ellipsis.
    EXPECT_LE(font.withHorizontalScale(1.0f / 1.1f).getStringWidthFloat("SQUEEZE ME PLEASE"),
              w / 1.1f + 1.0f);
    // At 0.8 the text takes about 0.8 w in a box of 0.5 w. With w above 50 that is some 15 pixels
    // too many, well clear of the one pixel allowed for rounding.
    EXPECT_GT(font.withHorizontalScale(0.8f).getStringWidthFloat("SQUEEZE ME PLEASE"),
              w / 2.0f + 1.0f);
    EXPECT_FALSE(ui::fitText("", 0.0f, font).squeezed);
}

// drawText draws what fitText decides: the squeezed font, and an ellipsis only then.
TEST_F(ThemeTest, DrawTextRendersTheFit) {
    const juce::String text = "SQUEEZE ME PLEASE";
    const auto font = ui::label(16.0f, false, 0.045f);
    const float w = ui::fitText(text, 1000.0f, font).textWidth;
    // Runs one drawing on a fresh black image in white, so two results differ only through what
    // was drawn.
    auto render = [&](auto&& draw) {
        juce::Image image(juce::Image::RGB, 200, 24, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        draw(g);
        return image;
    };
    // Compares exactly, without tolerance: both images come from the same renderer, so the same
    // font, scale and box must give the same pixels.
    auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    struct Case {
        const char* what;
        float boxWidth;
        float scale;
        bool ellipsis;
    };
    const Case cases[] = {
        {"0.5 wider: unscaled", w - 0.5f, 1.0f, false},
        {"10 % wider: whole, squeezed", w / 1.1f, 1.0f / 1.1f, false},
        {"twice as wide: 80 % and cut", w / 2.0f, 0.8f, true},
    };
    for (const auto& c : cases) {
        // The offset of (4, 2) leaves a margin in which text spilling over the left or top edge
        // would show up.
        const juce::Rectangle<float> box(4.0f, 2.0f, c.boxWidth, 20.0f);
        const auto drawn = render([&](juce::Graphics& g) {
            ui::drawText(g, text, box, font, juce::Justification::centredLeft);
        });
        // The reference uses JUCE directly with the scale and ellipsis the table states, so
        // drawText has to reach both decisions by itself.
        const auto expected = render([&](juce::Graphics& g) {
            g.setFont(font.withHorizontalScale(c.scale));
            g.drawText(text, box, juce::Justification::centredLeft, c.ellipsis);
        });
        EXPECT_TRUE(same(drawn, expected)) << c.what;
    }
    // The cut one really ends in an ellipsis: the same font without it draws otherwise.
    const juce::Rectangle<float> half(4.0f, 2.0f, w / 2.0f, 20.0f);
    const auto cut = render([&](juce::Graphics& g) {
        ui::drawText(g, text, half, font, juce::Justification::centredLeft);
    });
    const auto uncut = render([&](juce::Graphics& g) {
        g.setFont(font.withHorizontalScale(0.8f));
        g.drawText(text, half, juce::Justification::centredLeft, false);
    });
    EXPECT_FALSE(same(cut, uncut));
}

// The chevron is laid out on a 12 x 12 grid centred in the area, with a unit u of a twelfth of the
// shorter side. For 120 x 36, u is 3 and the grid starts at x 60 - 18 = 42. The right chevron
// begins 4 units in, at 54, and spans 5 by 10 units, so 15 by 30 pixels.
TEST_F(ThemeTest, ChevronGeometry) {
    // A 24 x 12 area: u = 1, grid origin at the centre minus (6, 6).
    const auto right = ui::chevronPath({0.0f, 0.0f, 24.0f, 12.0f}, true);
    const auto left = ui::chevronPath({0.0f, 0.0f, 24.0f, 12.0f}, false);
    EXPECT_EQ(right.getBounds(), juce::Rectangle<float>(10.0f, 1.0f, 5.0f, 10.0f));
    // The left one mirrors the right one about the centre at x 12: an extent of 10..15 becomes
    // 9..14.
    EXPECT_EQ(left.getBounds(), juce::Rectangle<float>(9.0f, 1.0f, 5.0f, 10.0f));

    juce::Image image(juce::Image::ARGB, 24, 12, true);
    {
        juce::Graphics g(image);
        ui::drawChevron(g, {0.0f, 0.0f, 24.0f, 12.0f}, true, juce::Colours::white);
    }
    // The tip at (15, 6) is inked, the area's corners are not.
    EXPECT_GT(image.getPixelAt(14, 6).getAlpha(), 100);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(23, 11).getAlpha(), 0);

    // The stroke is 1.8 grid units thick: in a 120 x 120 area (u = 10) the 45-degree
    // upper arm, 18 pixels thick, crosses a row over 18 x sqrt(2), about 25.5 pixels.
    juce::Image big(juce::Image::ARGB, 120, 120, true);
    {
        juce::Graphics g(big);
        ui::drawChevron(g, {0.0f, 0.0f, 120.0f, 120.0f}, true, juce::Colours::white);
    }
    // Adding up alpha counts half-covered edge pixels by their share, so the sum measures the
    // stroke's width along the row. Row 35 is halfway down the upper arm, which runs from y 10 to
    // 60, clear of its end and the tip.
    float covered = 0.0f;
    for (int x = 0; x < 120; ++x)
        covered += big.getPixelAt(x, 35).getFloatAlpha();
    EXPECT_NEAR(covered, 18.0f * std::sqrt(2.0f), 1.0f);

    // A 120 x 36 area scales the grid by 3.
    EXPECT_EQ(ui::chevronPath({0.0f, 0.0f, 120.0f, 36.0f}, true).getBounds(),
              juce::Rectangle<float>(54.0f, 3.0f, 15.0f, 30.0f));
}

TEST_F(ThemeTest, LogoMaskAndScaledWidth) {
    const auto mask = ui::logoMask();
    ASSERT_TRUE(mask.isValid());
    EXPECT_EQ(mask.getWidth(), 4178);
    EXPECT_EQ(mask.getHeight(), 896);
    EXPECT_EQ(mask.getFormat(), juce::Image::SingleChannel);
    // The corners are background; the picture holds white letters with soft edges.
    EXPECT_EQ(mask.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(mask.getPixelAt(4177, 895).getAlpha(), 0);
    // Samples every third pixel of the middle row. Fully opaque pixels show the letters; the
    // partial ones show that their soft edges survived and were not cut to on or off.
    int full = 0, partial = 0;
    for (int x = 0; x < mask.getWidth(); x += 3) {
        const int a = mask.getPixelAt(x, 448).getAlpha();
        full += a == 255;
        partial += a > 0 && a < 255;
    }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 2);

    const auto picture = juce::ImageCache::getFromMemory(TavoUiData::tavodrumslogo_png,
                                                         TavoUiData::tavodrumslogo_pngSize);
    // The source has no alpha of its own, so the mask's alpha has to be derived from the picture's
    // colours.
    EXPECT_FALSE(picture.hasAlphaChannel());

    struct Case {
        float width, scale;
        int expected;
    };
    // The result is width times scale, rounded and kept between 16 and the mask's own width. 220
    // at 0.05 would be 11 and becomes 16; 220 at 100 would be 22000 and becomes 4178, so the logo
    // is not enlarged beyond its source.
    const Case cases[] = {
        {220.0f, 2.0f, 440},    {220.0f, 0.05f, 16}, {220.0f, 1.0f, 220},
        {220.0f, 100.0f, 4178}, {3.0f, 1.0f, 16},    {100.25f, 1.0f, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::logoPixelWidth(c.width, c.scale, 4178), c.expected)
            << c.width << " " << c.scale;

    // The mask is built once and shared, so asking for it while painting costs nothing.
    EXPECT_EQ(ui::logoMask().getPixelData(), mask.getPixelData());
}

// The logo is scaled to device pixels: drawn 220 wide on a display of scale 2 it uses
// a 440-pixel mask, and so gives exactly the pixels of a 440-wide logo at scale 1.
TEST_F(ThemeTest, LogoFollowsThePhysicalPixelScale) {
    const float aspect = 896.0f / 4178.0f;
    // Draws the logo under a transform that stands in for the display scale. 440 wide gives a
    // height of about 94, which fits the 100 rows of the image.
    auto render = [&](float areaWidth, float scale) {
        juce::Image image(juce::Image::ARGB, 440, 100, true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        ui::drawLogo(g, {0.0f, 0.0f, areaWidth, areaWidth * aspect});
        return image;
    };
    auto differingPixels = [](const juce::Image& a, const juce::Image& b) {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt(x, y) != b.getPixelAt(x, y);
        return count;
    };
    const auto direct = render(440.0f, 1.0f);
    const auto scaled = render(220.0f, 2.0f);
    // Both calls cover 440 device pixels, so drawLogo must take the transform into account and not
    // just the width of its area.
    EXPECT_EQ(differingPixels(direct, scaled), 0);
    // A 220-pixel mask blown up twice would look different.
    const auto blownUp = [&] {
        juce::Image image(juce::Image::ARGB, 440, 100, true);
        juce::Graphics g(image);
        g.drawImageTransformed(render(220.0f, 1.0f), juce::AffineTransform::scale(2.0f));
        return image;
    }();
    // Shows that the comparison can tell the two apart, so the zero above means something.
    EXPECT_GT(differingPixels(direct, blownUp), 100);
}

}  // namespace
