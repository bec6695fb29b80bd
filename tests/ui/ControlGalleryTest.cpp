// Renders every kind of parameter control, action text and setup row in each theme
// into PNG files in the build folder (gallery/controls-<theme>.png), for people to
// look at; the test itself samples a few pixels.

#include "tests/support/Picture.h"
#include "tests/ui/ControlTestSupport.h"
#include "ui/ActionText.h"
#include "ui/Knob.h"
#include "ui/LevelBar.h"
#include "ui/LookAndFeel.h"
#include "ui/Segments.h"
#include "ui/SetupRow.h"
#include "ui/Tag.h"
#include "ui/Theme.h"
#include "ui/ToggleBox.h"
#include "ui/UiText.h"
#include "ui/ValueText.h"
#include "ui/WaveSelector.h"

namespace {

using tavo::test::ControlTest;

// The picture has to hold the controls on the left and the whole open wave list on the right; the
// checks at the end of the test fail if the list outgrows it.
constexpr int kWidth = 1240;
constexpr int kHeight = 700;

namespace P {
// The index that Context::param takes. Those below 100 and the mute and solo switches belong to a
// channel; master and echoTempo are used with channel -1.
constexpr int filterType = 0, filterFreq = 1, atkMode = 4, noiseDecay = 6, distAmount = 8, eqGain = 10,
              level = 15, wave = 16, toneDecayType = 22, pitch = 25, pan = 33, mute = 100, solo = 101,
              master = 102, echoTempo = 105;
}

// The page that holds the controls; it paints the background and the muted band.
struct Page : juce::Component {
    // JUCE paints a component before its children, so the band ends up behind the controls placed
    // on it.
    void paint(juce::Graphics& g) override {
        const auto& p = ui::theme::palette();
        g.fillAll(p.bg);
        g.setColour(p.bgMuted);
        g.fillRect(mutedBand);
        g.setColour(p.line);
        // Separates the controls, which end left of x = 400, from the wave list drawn from x =
        // 420.
        g.fillRect(400, 16, 1, kHeight - 32);
    }
    // Empty until the test sets it, and an empty rectangle fills nothing.
    juce::Rectangle<int> mutedBand;
};

struct ControlGalleryTest : ControlTest {
    // Builds a control, makes it a child of the page and hands its ownership to owned. The
    // reference returned stays valid when the vector grows, because only the pointers move.
    template <typename T, typename... Args>
    T& add(juce::Rectangle<int> bounds, Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        auto& ref = *c;
        page.addAndMakeVisible(ref);
        ref.setBounds(bounds);
        owned.push_back(std::move(c));
        return ref;
    }
    // The bounds follow from the size: 56 gives 80 by 95 and 80 gives 104 by 119. Options such as
    // centred are set on the returned knob, before anything is painted.
    ui::Knob& knob(int x, int y, int channel, int index, float size) {
        const int h = static_cast<int>(size) + 12 + 14 + 13;
        return add<ui::Knob>({x, y, static_cast<int>(size) + 24, h}, *context, channel, index, size);
    }

    // Lays the wave list out as a popup menu draws it, in its columns, at origin.
    juce::Rectangle<int> drawWaveList(juce::Graphics& g, ui::LookAndFeel& lf, ui::WaveSelector& wave,
                                      juce::Point<int> origin) {
        juce::PopupMenu menu;
        wave.fillList(menu);
        struct Entry {
            juce::PopupMenu::Item item;
            int column;
        };
        std::vector<Entry> entries;
        int column = 0;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
            entries.push_back({it.getItem(), column});
            // The break comes after this entry, so the entry still belongs to the old column and
            // only the next one starts a new column.
            if (it.getItem().shouldBreakAfter)
                ++column;
        }
        const int columns = column + 1;
        // All columns share the width of the widest entry, and none is narrower than 120.
        int columnWidth = 120;
        for (const auto& e : entries) {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(e.item.text, false, 24, w, h);
            columnWidth = std::max(columnWidth, w);
        }
        std::vector<int> heights(static_cast<size_t>(columns), 0);
        for (const auto& e : entries)
            heights[static_cast<size_t>(e.column)] += e.item.isSectionHeader ? 26 : 24;
        // The tallest column sets the height, plus 4 px above and 4 below. A heading with five
        // entries would take 26 + 5 * 24 + 8 = 154.
        const int height = *std::max_element(heights.begin(), heights.end()) + 8;
        const juce::Rectangle<int> area(origin.x, origin.y, columnWidth * columns, height);
        // Undoes the shifted origin and the clip on return; without it the tags drawn next would
        // land inside the list.
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(area.getPosition());
        g.reduceClipRegion(0, 0, area.getWidth(), area.getHeight());
        lf.drawPopupMenuBackground(g, area.getWidth(), area.getHeight());
        // Each column fills downwards on its own, starting at the 4 px margin counted in the
        // height.
        std::vector<int> tops(static_cast<size_t>(columns), 4);
        // The entry with id 4 is drawn highlighted, since no mouse is there to do it, and the
        // ticked entry comes from the selector's own list.
        for (const auto& e : entries) {
            auto& top = tops[static_cast<size_t>(e.column)];
            // Must match the heights summed above, or the entries would run past the background.
            const int h = e.item.isSectionHeader ? 26 : 24;
            const juce::Rectangle<int> r(e.column * columnWidth, top, columnWidth, h);
            if (e.item.isSectionHeader)
                lf.drawPopupMenuSectionHeader(g, r, e.item.text);
            else
                lf.drawPopupMenuItem(g, r, false, true, e.item.itemID == 4, e.item.isTicked, false, e.item.text, {},
                                     nullptr, nullptr);
            top += h;
        }
        // In page coordinates, although the drawing above used the list's own origin, so the
        // caller can sample pixels with it.
        return area;
    }

    // Declared before owned, so the controls are destroyed first and can still detach themselves
    // from the page.
    Page page;
    std::vector<std::unique_ptr<juce::Component>> owned;
};

// Builds the page once and then paints it in each theme, so every colour has to be looked up at
// paint time. Nothing is put on screen; the page paints straight into an image.
TEST_F(ControlGalleryTest, RendersEveryControlInEachTheme) {
    const juce::File gallery = juce::File(TAVO_BINARY_DIR).getChildFile("gallery");
    ASSERT_TRUE(gallery.createDirectory());
    ui::LookAndFeel lf;
    page.setLookAndFeel(&lf);
    page.setBounds(0, 0, kWidth, kHeight);

    // Values shown: channel 1 plain, channel 2 muted.
    setValue(0, P::noiseDecay, 30);
    setValue(0, P::eqGain, 24);
    setValue(0, P::pan, 31);
    setValue(0, P::filterFreq, 70);
    setValue(0, P::atkMode, 2);
    setValue(0, P::distAmount, 12);
    setValue(0, P::filterType, 3);
    setValue(0, P::wave, 26);
    setValue(1, P::mute, 1);
    setValue(1, P::atkMode, 7);
    setValue(1, P::level, 50);
    setValue(0, P::level, 0);
    setValue(-1, P::echoTempo, 120);

    // Knobs: two sizes, a centred one at its middle and off it, a split unit, a list
    // parameter, a dimmed one.
    knob(20, 20, -1, P::master, 80.0f);
    knob(130, 32, 0, P::noiseDecay, 56.0f);
    knob(216, 32, 0, P::eqGain, 56.0f).centred = true;
    knob(302, 32, 0, P::pan, 56.0f).centred = true;
    knob(20, 150, 0, P::filterFreq, 56.0f).splitUnit = true;
    knob(106, 150, 0, P::pitch, 56.0f).splitUnit = true;
    knob(192, 150, 0, P::atkMode, 56.0f);
    auto& unused = knob(278, 150, 0, P::distAmount, 56.0f);
    // Asked by the control itself, so the dimmed look needs no change to the parameter.
    unused.inUse = [] { return false; };

    // Segment rows: single values, a range showing its value, a muted channel's row.
    std::vector<ui::Segments::Seg> modes = {{"AD", 0, 0}, {"LFO", 1, 3}, {"CLAP", 4, 12}};
    // Each segment has a label and the first and last value it stands for. Channel 0 holds mode 2,
    // which falls in LFO (1 to 3), and channel 1 holds 7, which falls in CLAP (4 to 12).
    auto& rowA = add<ui::Segments>({20, 262, 300, 24}, *context, 0, P::atkMode, modes);
    // The width the segments need is known only once the row exists, so the 300 given above is a
    // placeholder that is replaced here.
    rowA.setSize(static_cast<int>(rowA.frameWidth()), 24);
    auto& rowB = add<ui::Segments>({20, 296, 300, 24}, *context, 0, P::toneDecayType,
                                   std::vector<ui::Segments::Seg>{{"EXP", 0, 0}, {"LINEAR", 1, 1}});
    rowB.setSize(static_cast<int>(rowB.frameWidth()), 24);
    auto& rowC = add<ui::Segments>({20, 336, 300, 24}, *context, 1, P::atkMode, modes);
    rowC.setSize(static_cast<int>(rowC.frameWidth()), 24);
    // Spans x 12 to 392 and y 330 to 366, which encloses the muted channel's row at y 336 to 360
    // and stops short of the dividing line.
    page.mutedBand = {12, 330, 380, 36};
    auto& dimRow = add<ui::Segments>({200, 296, 190, 24}, *context, 0, P::filterType,
                                     std::vector<ui::Segments::Seg>{{"LP", 0, 1}, {"BP", 2, 3}, {"HP", 4, 6}});
    dimRow.setSize(static_cast<int>(dimRow.frameWidth()), 24);
    dimRow.inUse = [] { return false; };

    // Toggles on and off, on a plain and on the muted channel.
    auto& mute = add<ui::ToggleBox>({20, 380, 30, 22}, *context, 1, P::mute);
    mute.text = "M";
    auto& solo = add<ui::ToggleBox>({56, 380, 30, 22}, *context, 1, P::solo);
    solo.text = "S";
    auto& sync = add<ui::ToggleBox>({100, 380, 60, 22}, *context, -1, 104);
    sync.text = "SYNC";
    auto& indep = add<ui::ToggleBox>({166, 380, 100, 22}, *context, -1, 103);
    indep.text = "INDEPENDENT";

    // The wave selector closed; its open list on the right.
    auto& wave = add<ui::WaveSelector>({20, 416, 370, 40}, *context, 0, P::wave);

    // Value texts: plain, with a caption, centred, right-aligned with a formatter, dimmed.
    auto& v1 = add<ui::ValueText>({20, 468, 120, 20}, *context, 0, P::noiseDecay);
    v1.textHeight = 16.0f;
    auto& v2 = add<ui::ValueText>({150, 468, 120, 20}, *context, -1, P::echoTempo);
    v2.caption = "TEMPO";
    v2.justification = juce::Justification::centred;
    v2.semibold = true;
    auto& v3 = add<ui::ValueText>({280, 468, 110, 20}, *context, -1, P::master);
    v3.caption = "MASTER";
    v3.justification = juce::Justification::centredRight;
    v3.formatter = [](int v) { return juce::String(v) + " / 127"; };
    auto& v4 = add<ui::ValueText>({20, 492, 200, 20}, *context, 0, P::atkMode);
    v4.caption = "MODE";
    v4.inUse = [] { return false; };

    // Level bars at 0, in between and at max.
    add<ui::LevelBar>({20, 524, 110, 12}, *context, 0, P::level);
    add<ui::LevelBar>({146, 524, 110, 12}, *context, 0, P::noiseDecay);
    // Channel 1's level was set to 50, the top of its range, so this is the full bar that the
    // pixel check looks at.
    add<ui::LevelBar>({272, 524, 110, 12}, *context, 1, P::level);

    // Action texts enabled and disabled.
    add<ui::ActionText>({20, 548, 60, 20}, "Browse", [] {});
    auto& copy = add<ui::ActionText>({90, 548, 60, 20}, "Copy", [] {});
    copy.semibold = true;
    // A pointer to a palette member names the colour without fixing its value, so the same control
    // can take the ink of each theme.
    copy.colour = &ui::Palette::ink;
    auto& paste = add<ui::ActionText>({160, 548, 60, 20}, "Paste", [] {});
    paste.enabled = [] { return false; };
    auto& random = add<ui::ActionText>({230, 548, 90, 20}, "Random kit", [] {});
    random.fontSize = 16.0f;
    random.enabled = [] { return false; };
    random.colour = &ui::Palette::ink;

    // Setup rows.
    int note = 36, curve = 2, chromatic = 0;
    // The rows keep references to these locals but are owned by the fixture, so no row may be
    // asked for its value once the test body has ended.
    add<ui::SetupRow>({20, 578, 220, 22}, "MIDI NOTE", "MIDI note", [&] { return note; }, [&](int v) { note = v; },
                      [](int v) { return uitext::noteName(v); }, 0, 127, 36);
    // Values count from 0 and the text from 1, so the 2 held here is shown as CURVE 3.
    add<ui::SetupRow>({20, 602, 220, 22}, "VELOCITY", "Velocity curve", [&] { return curve; },
                      [&](int v) { curve = v; }, [](int v) { return "CURVE " + juce::String(v + 1); }, 0, 5, 0);
    add<ui::SetupRow>({20, 626, 220, 22}, "CHROMATIC", "Chromatic mode", [&] { return chromatic; },
                      [&](int v) { chromatic = v; }, [](int v) { return v == 0 ? juce::String("OFF") : "MIDI CH " + juce::String(v); },
                      0, 16, 0);

    for (auto id : {ui::theme::red, ui::theme::black, ui::theme::white}) {
        ui::theme::set(id);
        // Takes no theme as an argument, so it has to come after the new theme is set.
        lf.applyTheme();
        const auto& p = ui::theme::palette();
        SCOPED_TRACE(ui::theme::keyOf(id).toStdString());

        juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
        juce::Rectangle<int> list;
        {
            // The block ends the drawing before the image is written and sampled.
            juce::Graphics g(image);
            page.paintEntireComponent(g, false);
            list = drawWaveList(g, lf, wave, {420, 20});
            // State tags beside the muted row.
            ui::drawTag(g, {240.0f, 340.0f, 56.0f, 16.0f}, "MUTED", p.bgMuted, true, &ui::Palette::ink,
                        &ui::Palette::line);
            // Both tags lie within the muted band, at x 240 to 296 and 304 to 360.
            ui::drawTag(g, {304.0f, 340.0f, 56.0f, 16.0f}, "SILENT", p.ink, false, &ui::Palette::ink,
                        &ui::Palette::line);
        }
        const juce::File file = gallery.getChildFile("controls-" + ui::theme::keyOf(id) + ".png");
        ASSERT_NO_FATAL_FAILURE(tavo::test::writePng(image, file));
        EXPECT_GT(file.getSize(), 1000);

        EXPECT_EQ(image.getPixelAt(4, 4), p.bg);
        // 3 px in from the corner is past the frame and clear of the letter, so it shows the fill
        // alone.
        EXPECT_EQ(image.getPixelAt(mute.getX() + 3, mute.getY() + 3), p.ink);       // on
        EXPECT_EQ(image.getPixelAt(solo.getX() + 3, solo.getY() + 3), p.bg);        // off
        // Lies 2 px in and 6 px down in the bar that starts at 272, 524.
        EXPECT_EQ(image.getPixelAt(274, 530), p.ink);                                // a full bar
        EXPECT_EQ(image.getPixelAt(list.getX() + 3, list.getY() + 3), p.menuBg);
        // The column width depends on the measured texts, so the list's size is not fixed in
        // advance and could run off the picture.
        EXPECT_LE(list.getRight(), kWidth);
        EXPECT_LE(list.getBottom(), kHeight);
    }
    // The theme is shared by the whole process, so it is put back for tests that run later.
    ui::theme::set(ui::theme::red);
    // The look and feel is a local and the page a fixture member, so the page has to let go of it
    // before this function returns.
    page.setLookAndFeel(nullptr);
}

}  // namespace
