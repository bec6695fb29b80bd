/*
 * Draws the editor's top band and turns mouse input on it into calls of the Actions callbacks. The
 * area functions compute the layout afresh from the current texts and height, and painting, hit
 * tests and tooltips all use them, so what is drawn and what reacts stay aligned. The only state
 * kept between events is that of a press on the name and the wheel remainder. Callbacks are tested
 * before each call, since any of them may be unset.
 */
#include "editor/Header.h"

#include "plugin/Edition.h"

#include <cmath>

namespace ui {

namespace {

constexpr float kTabsRight = 1412.0f;
const char* const kTabTexts[] = {"KIT", "1", "2", "3", "4", "5", "6"};

juce::Font titleFont() { return label(14.0f, false, 0.045f); }
juce::Font tabFont() { return label(14.0f, true, 0.045f); }

// Text width plus 32, rounded to whole pixels and at least 39, so that the one-digit tabs do not
// become too narrow.
float tabWidth(int n) {
    return std::max(39.0f, static_cast<float>(std::round(tabFont().getStringWidthFloat(kTabTexts[n]) + 32.0f)));
}

}  // namespace

// Only the addresses are kept, so both objects must outlive the header.
Header::Header(Context& contextToUse, Actions& actionsToUse) : context(&contextToUse), actions(&actionsToUse) {}

Header::~Header() = default;

juce::String Header::name() const { return actions->kitName ? actions->kitName().toUpperCase() : juce::String(); }

juce::String Header::title() const { return actions->kitTitle ? actions->kitTitle().toUpperCase() : juce::String(); }

// Must measure with the same font that paint uses for the name; the changed dot, the name's hit
// area and the next arrow are all placed from this width.
float Header::nameWidth() const { return display(nameFontSize(), 0.01f).getStringWidthFloat(name()); }

// Starts the chain of areas: the title's width places this arrow, the arrow places the name and
// the name places the next arrow. A longer title or name therefore shifts everything to its right.
juce::Rectangle<float> Header::prevArea() const {
    const float h = static_cast<float>(getHeight());
    return {298.0f + titleFont().getStringWidthFloat(title()), h - 34.0f, 26.0f, 32.0f};
}

// The 30 pixels after the text make room for the changed dot, which is centred 18 pixels past the
// text and ends at 22.5.
juce::Rectangle<float> Header::nameArea() const {
    const float h = static_cast<float>(getHeight());
    return {prevArea().getX() + 34.0f, h - 34.0f, nameWidth() + 30.0f, 32.0f};
}

juce::Rectangle<float> Header::nextArea() const {
    const auto n = nameArea();
    return {n.getRight(), n.getY(), 26.0f, n.getHeight()};
}

// Tabs are laid out from the right edge: starting at 1412, the widths of tabs 6 down to n are
// subtracted. If all were 39 wide, tab 6 would start at 1373 and tab 5 at 1334.
juce::Rectangle<float> Header::navTab(int n) const {
    n = juce::jlimit(0, 6, n);
    float x = kTabsRight;
    for (int k = 6; k >= n; --k) x -= tabWidth(k);
    return {x, static_cast<float>(getHeight()) - 35.0f, tabWidth(n), 34.0f};
}

juce::Rectangle<float> Header::themeButton(int i) const {
    return {1372.0f + 22.0f * static_cast<float>(i), static_cast<float>(getHeight()) - 65.0f, 22.0f, 22.0f};
}

// Counts through the themes in id order, skipping the current one. With red current, button 0
// offers black and button 1 white; with black current they offer red and white. tooltipAt spells
// out the same mapping by hand, so the two must change together.
theme::Id Header::offeredTheme(int button) {
    const theme::Id current = theme::current();
    int seen = 0;
    for (int id = theme::red; id <= theme::white; ++id) {
        if (id == current) continue;
        if (seen++ == button) return static_cast<theme::Id>(id);
    }
    // Reached only for a button number outside 0 and 1.
    return theme::red;
}

bool Header::hovered(juce::Rectangle<float> area) const {
    return isMouseOver(false) && area.contains(getMouseXYRelative().toFloat());
}

void Header::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const float h = static_cast<float>(getHeight());
    const float fs = nameFontSize();
    const juce::String nameText = name();
    const float nw = nameWidth();

    // Logo.
    const auto mask = logoMask();
    // An invalid mask gives a height of zero instead of a division by zero.
    const float aspect = mask.isValid() ? static_cast<float>(mask.getHeight()) / static_cast<float>(mask.getWidth()) : 0.0f;
    g.setColour(p.ink);
    drawLogo(g, {28.0f, h - 53.0f, 220.0f, 220.0f * aspect});

    // Source label.
    g.setColour(p.inkDim);
    g.setFont(titleFont());
    g.drawText(title(), juce::Rectangle<float>(288.0f, h - 28.0f, 400.0f, 20.0f), juce::Justification::centredLeft,
               false);

    const auto prev = prevArea();
    const auto nameBox = nameArea();
    const auto next = nextArea();
    // Title, arrows, name and dot all share the centre line h - 18; here 14 pixels start at h -
    // 25. The cast selects withAlpha's 8-bit overload, where 0xD9 is 217 of 255, about 85 %.
    drawChevron(g, {prev.getX() + 6.0f, h - 25.0f, 14.0f, 14.0f}, false,
                hovered(prev) ? p.ink : p.ink.withAlpha(static_cast<juce::uint8>(0xD9)));

    g.setColour(p.ink);
    g.setFont(display(fs, 0.01f));
    g.drawText(nameText, juce::Rectangle<float>(nameBox.getX(), (h - 18.0f) - 0.75f * fs, nw + 4.0f, 1.5f * fs),
               juce::Justification::centredLeft, false);

    if (actions->kitChanged && actions->kitChanged()) {
        g.setColour(p.ink);
        g.fillEllipse(nameBox.getX() + nw + 18.0f - 4.5f, h - 18.0f - 4.5f, 9.0f, 9.0f);
    }

    drawChevron(g, {next.getX() + 6.0f, h - 25.0f, 14.0f, 14.0f}, true,
                hovered(next) ? p.ink : p.ink.withAlpha(static_cast<juce::uint8>(0xD9)));

    if (hovered(nameBox)) {
        g.setColour(p.ink.withAlpha(static_cast<juce::uint8>(0x80)));
        g.fillRect(juce::Rectangle<float>(nameBox.getX(), (h - 18.0f) + 0.62f * fs, nw, 1.0f));
    }

    // Theme buttons: a swatch of each offered theme's background.
    for (int i = 0; i < 2; ++i) {
        // The 14 pixel swatch sits 4 pixels inside its 22 pixel themeButton area, so the positions
        // here and there must move together.
        const float x = 1376.0f + 22.0f * static_cast<float>(i);
        const juce::Rectangle<float> swatch(x, h - 61.0f, 14.0f, 14.0f);
        g.setColour(theme::paletteOf(offeredTheme(i)).bg);
        g.fillRect(swatch);
        g.setColour(p.ink);
        g.drawRect(swatch, 1.0f);
        if (hovered(themeButton(i))) g.drawRect(juce::Rectangle<float>(x - 3.0f, h - 64.0f, 20.0f, 20.0f), 1.0f);
    }

    // Page tabs (Tavo Vivor Single has one page and no tabs).
    if (tavo::kSingleEdition) return;
    const int current = actions->page ? actions->page() : 0;
    g.setColour(p.ink);
    g.drawRect(navTab(0).getUnion(navTab(6)), 1.0f);
    g.setFont(tabFont());
    for (int n = 0; n < 7; ++n) {
        const auto tab = navTab(n);
        // The current tab is filled with ink and its text drawn in the background colour, so each
        // pass has to set the colour again.
        if (n == current) {
            g.setColour(p.ink);
            g.fillRect(tab);
            g.setColour(p.bg);
        } else {
            g.setColour(hovered(tab) ? p.ink : p.ink.withAlpha(static_cast<juce::uint8>(0xEB)));
        }
        g.drawText(kTabTexts[n], tab, juce::Justification::centred, false);
    }
}

// Hover is not stored but worked out during paint, so each move needs a repaint to update the
// highlights.
void Header::mouseMove(const juce::MouseEvent&) { repaint(); }

void Header::mouseExit(const juce::MouseEvent&) { repaint(); }

// A press on the name only records the anchor; whether it becomes a click or a drag is settled in
// mouseDrag and mouseUp. Arrows, tabs and theme buttons act at once.
void Header::mouseDown(const juce::MouseEvent& e) {
    stepping = false;
    namePressed = false;
    if (e.mods.isPopupMenu()) return;
    const auto pos = e.position;
    for (int i = 0; i < 2; ++i) {
        if (themeButton(i).contains(pos)) {
            if (actions->setTheme) actions->setTheme(offeredTheme(i));
            return;
        }
    }
    if (prevArea().contains(pos)) {
        if (actions->stepPreset) actions->stepPreset(-1);
    } else if (nextArea().contains(pos)) {
        if (actions->stepPreset) actions->stepPreset(1);
    } else if (nameArea().contains(pos)) {
        namePressed = true;
        dragAnchorY = pos.y;
    } else if (!tavo::kSingleEdition) {
        for (int n = 0; n < 7; ++n) {
            if (navTab(n).contains(pos)) {
                if (actions->showPage) actions->showPage(n);
                break;
            }
        }
    }
    repaint();
}

// Upward movement gives positive steps. The cast truncates toward zero, and the anchor moves by
// whole steps only, so the remainder counts toward the next one: after 2.5 steps of travel, 2 are
// sent and 0.5 is kept.
void Header::mouseDrag(const juce::MouseEvent& e) {
    if (!namePressed) return;
    const int s = static_cast<int>((dragAnchorY - e.position.y) / kDragStep);
    if (s == 0) return;
    // The edit opens at the first real step, not at the press, so a plain click opens none.
    // mouseUp closes it, which makes the whole drag one edit.
    if (!stepping) {
        stepping = true;
        if (actions->beginEdit) actions->beginEdit();
    }
    if (actions->stepPreset) actions->stepPreset(s);
    dragAnchorY -= kDragStep * static_cast<float>(s);
}

// A drag that has stepped never opens the browser, even when released over the name. A click does
// so only if the release is still inside the name area, which lets the user slide off to cancel.
void Header::mouseUp(const juce::MouseEvent& e) {
    if (stepping) {
        stepping = false;
        if (actions->endEdit) actions->endEdit();
    } else if (namePressed && nameArea().contains(e.position)) {
        if (actions->toggleBrowser) actions->toggleBrowser(this);
    }
    namePressed = false;
}

void Header::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    const auto pos = e.position;
    if (!prevArea().contains(pos) && !nameArea().contains(pos) && !nextArea().contains(pos)) return;
    // Undoes the system's reversed scrolling, so the sign follows the physical movement.
    float d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (wheel.isSmooth)
        d *= 12.0f;
    else
        d = d > 0.0f ? 1.0f : (d < 0.0f ? -1.0f : 0.0f);
    // Smooth devices send small fractions, which add up here until a whole step is reached: two
    // events of 0.05 give 0.6 and then 1.2, so one step is sent and 0.2 stays. A notched wheel
    // adds exactly one step per event, whatever its delta.
    wheelAccumulator += d;
    const int n = static_cast<int>(wheelAccumulator);
    if (n == 0) return;
    wheelAccumulator -= static_cast<float>(n);
    if (actions->stepPreset) actions->stepPreset(n);
}

juce::String Header::getTooltip() { return tooltipAt(getMouseXYRelative().toFloat()); }

juce::String Header::tooltipAt(juce::Point<float> pos) const {
    const theme::Id current = theme::current();
    if (themeButton(0).contains(pos)) return current == theme::red ? "Black theme" : "Red theme";
    if (themeButton(1).contains(pos)) return current == theme::white ? "Black theme" : "White theme";
    if (prevArea().contains(pos)) return "Previous preset";
    if (nextArea().contains(pos)) return "Next preset";
    if (nameArea().contains(pos)) {
        juce::String tip = tavo::kSingleEdition ? "Click to browse and hear the sounds"
                                                : "Click to browse and hear the kits and sounds";
        tip << ". Drag up or down, or scroll, to step through them";
        if (actions->kitChanged && actions->kitChanged()) tip << ". The dot: changed since it was loaded";
        return tip;
    }
    if (tavo::kSingleEdition) return {};
    if (navTab(0).contains(pos)) return "The whole kit";
    for (int n = 1; n < 7; ++n)
        if (navTab(n).contains(pos)) return "Channel " + juce::String(n);
    return {};
}

}  // namespace ui
