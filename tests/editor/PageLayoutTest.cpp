// Where the pages put their children in the 1440 x 900 design space: the six kit
// columns end exactly at 1440, the column knobs stand in two columns of four, the
// channel page's actions follow its setup rows, and the captioned switches sit
// centred under or left-aligned below their captions.

#include "PageTestSupport.h"
#include "editor/LinkText.h"

namespace {

struct PageLayout : tavo::test::PageTest {};

TEST_F(PageLayout, KitColumnsAndTheirControls) {
    auto& kit = kitPage();
    EXPECT_EQ(kit.getBounds(), juce::Rectangle<int>(0, 152, 1440, 748));
    const int xs[] = {260, 457, 653, 850, 1047, 1243};
    const int ws[] = {197, 196, 197, 197, 196, 197};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(kit.columns[i]->getBounds(), juce::Rectangle<int>(xs[i], 2, ws[i], 714)) << i;
    }
    EXPECT_EQ(kit.columns[5]->getRight(), 1440);
    auto& column = *kit.columns[0];
    const int ys[] = {178, 178, 306, 306, 434, 434, 562, 562};
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(column.knobs[k]->getBounds(), juce::Rectangle<int>(k % 2 == 0 ? 14 : 102, ys[k], 80, 103)) << k;
    }
    EXPECT_EQ(column.level.getBounds(), juce::Rectangle<int>(14, 688, 28, 20));
    EXPECT_EQ(column.levelBar.getBounds(), juce::Rectangle<int>(48, 688, 89, 20));
    EXPECT_EQ(column.pan.getBounds(), juce::Rectangle<int>(145, 688, 38, 20));
    EXPECT_EQ(column.group.getRight() + 14, column.getWidth());
    EXPECT_EQ(kit.midiIn.getBounds(), juce::Rectangle<int>(28, 142, 204, 18));
    EXPECT_EQ(kit.readout.getBounds(), juce::Rectangle<int>(28, 581, 204, 135));
    EXPECT_EQ(kit.redo.getX(), kit.undo.getRight() + 16);
    // The name area leaves room for the note at the right.
    EXPECT_EQ(column.nameRect().getX(), 14.0f);
    EXPECT_LT(column.nameRect().getRight(), 197.0f - 14.0f - 20.0f);
}

TEST_F(PageLayout, ChannelPageBlocksRowsAndActions) {
    auto& page = channelPage(4);
    EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 138, 1440, 762));
    for (size_t i = 0; i < page.rows.size(); ++i)
        EXPECT_EQ(page.rows[i]->getBounds(), juce::Rectangle<int>(28, 212 + 23 * static_cast<int>(i), 204, 18));
    EXPECT_EQ(page.browse.getY(), 341);
    EXPECT_EQ(page.random.getY(), 366);
    EXPECT_EQ(page.copy.getY(), 391);
    EXPECT_EQ(page.paste.getX(), page.copy.getRight() + 16);
    EXPECT_EQ(page.undo.getY(), 416);
    EXPECT_EQ(page.learn->getBounds(), juce::Rectangle<int>(108, 212, page.learn->preferredWidth() + 4, 18));
    EXPECT_EQ(page.wave.getBounds(), juce::Rectangle<int>(278, 43, 563, 42));
    EXPECT_EQ(page.knobFor(30)->getBounds(), juce::Rectangle<int>(865, 156, 120, 124));
    EXPECT_EQ(page.knobFor(15)->getBounds(), juce::Rectangle<int>(1190, 480, 110, 101));
    EXPECT_EQ(page.knobFor(15)->size, 58.0f);
    EXPECT_EQ(page.knobFor(25)->size, 54.0f);
    EXPECT_EQ(page.knobFor(30)->size, 84.0f);
    EXPECT_EQ(page.knobFor(25)->caption(), "PITCH");
    EXPECT_EQ(page.knobFor(30)->caption(), "TONE " + ui::kDot + " NOISE");
    EXPECT_TRUE(page.knobFor(26)->centred && page.knobFor(32)->centred && page.knobFor(10)->centred &&
                page.knobFor(33)->centred);
    // The tone decay switch is centred in its cell with its caption below; the noise
    // switches start at x 0 below their captions.
    auto* decayType = page.labelledFor(22);
    const int c = static_cast<int>(std::ceil(decayType->segments.frameWidth()));
    EXPECT_EQ(decayType->segments.getBounds(), juce::Rectangle<int>((90 - c) / 2, 15, c, 24));
    EXPECT_EQ(page.labelledFor(4)->segments.getPosition(), juce::Point<int>(0, 18));
    EXPECT_EQ(page.labelledFor(4)->segments.padding, 14.0f);
    EXPECT_EQ(page.labelledFor(31)->segments.padding, 22.0f);
    EXPECT_EQ(page.distType->padding, 20.0f);
    EXPECT_EQ(page.echoDivision.getX(), page.sync.getRight() + 8);
    EXPECT_EQ(page.echoTempo.getX(), page.echoDivision.getRight() + 6);
    EXPECT_EQ(page.getTooltip(), juce::String());
}

TEST(LinkText, ShowsTheAddressWithoutScheme) {
    EXPECT_TRUE(ui::LinkText::address().startsWith("https://"));
    EXPECT_FALSE(ui::LinkText::shownText().contains("://"));
    EXPECT_FALSE(ui::LinkText::shownText().endsWith("/"));
    EXPECT_TRUE(ui::LinkText::address().contains(ui::LinkText::shownText()));
}

}  // namespace
