/*
 * Gives the plug-in's menus, tooltips, alert windows and text fields their colours, fonts and
 * measures. Colours take two paths: applyTheme() copies the palette into JUCE's colour table for
 * the widgets that look there, while the drawing methods here read the palette at each paint. For
 * menus and tooltips, one method measures and another draws, and the two agree only while they
 * share the same font and margins.
 */
#include "ui/LookAndFeel.h"

#include "ui/Theme.h"

#include <algorithm>

namespace ui {

namespace {

// Fonts shared by several parts ("regular" is the Medium weight).
juce::Font menuFont() {
    return label(16.0f, false, 0.045f);
}
juce::Font tooltipFont() {
    return label(15.0f, false, 0.045f);
}

}  // namespace

// The table holds copies, so this has to run again after the palette changes; otherwise stock
// widgets keep the old colours while the methods below already paint the new ones.
void LookAndFeel::applyTheme() {
    const Palette& p = theme::palette();
    const std::pair<int, juce::Colour> table[] = {
        {juce::PopupMenu::backgroundColourId, p.menuBg},
        {juce::PopupMenu::textColourId, p.menuInk},
        {juce::PopupMenu::headerTextColourId, p.menuHeader},
        {juce::PopupMenu::highlightedBackgroundColourId, p.menuHighlight},
        {juce::PopupMenu::highlightedTextColourId, p.menuInk},
        {juce::TooltipWindow::backgroundColourId, p.tipBg},
        {juce::TooltipWindow::textColourId, p.tipInk},
        {juce::TooltipWindow::outlineColourId, p.tipOutline},
        {juce::TextEditor::backgroundColourId, p.ink},
        {juce::TextEditor::textColourId, p.bg},
        {juce::TextEditor::highlightColourId, p.inkDim},
        {juce::TextEditor::highlightedTextColourId, p.bg},
        {juce::TextEditor::outlineColourId, p.ink},
        {juce::TextEditor::focusedOutlineColourId, p.ink},
        {juce::CaretComponent::caretColourId, p.bg},
        {juce::AlertWindow::backgroundColourId, p.menuBg},
        {juce::AlertWindow::textColourId, p.menuInk},
        {juce::AlertWindow::outlineColourId, p.menuHighlight},
        {juce::TextButton::buttonColourId, p.menuHighlight},
        {juce::TextButton::buttonOnColourId, p.menuInk},
        {juce::TextButton::textColourOffId, p.menuInk},
        {juce::TextButton::textColourOnId, p.menuHighlight},
        {juce::ComboBox::backgroundColourId, p.fieldBg},
        {juce::ComboBox::textColourId, p.fieldInk},
        {juce::ComboBox::outlineColourId, p.fieldBg},
        {juce::ComboBox::arrowColourId, p.fieldInk},
        {juce::Label::textColourId, p.menuInk},
        {juce::ResizableWindow::backgroundColourId, p.bg},
    };
    for (const auto& [id, colour] : table)
        setColour(id, colour);
}

// The button height passed in is ignored, so the text has the same size on buttons of different
// heights.
juce::Font LookAndFeel::getTextButtonFont(juce::TextButton&, int) {
    return label(15.0f, true, 0.06f);
}

juce::Font LookAndFeel::getAlertWindowTitleFont() {
    return display(15.0f, 0.04f);
}

juce::Font LookAndFeel::getAlertWindowMessageFont() {
    return label(16.0f, false, 0.045f);
}

juce::Font LookAndFeel::getAlertWindowFont() {
    return label(15.0f, false, 0.045f);
}

void LookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height) {
    const Palette& p = theme::palette();
    g.fillAll(p.menuBg);
    g.setColour(p.menuLine);
    g.drawRect(0, 0, width, height, 1);
}

// Cuts strips off the row from the outside in. Margin, tick column and gap take 10 + 12 + 6 = 28
// px, so text starts at x + 28. In a row 200 px wide the text gets 172 px, 150 beside a submenu
// arrow, and 70 with a shortcut as well.
LookAndFeel::MenuItemLayout LookAndFeel::menuItemLayout(const juce::Rectangle<int>& area,
                                                        bool hasSubMenu, bool hasShortcut) {
    MenuItemLayout layout;
    auto rest = area.toFloat();
    rest.removeFromLeft(10.0f);
    layout.tick = rest.removeFromLeft(12.0f);
    rest.removeFromLeft(6.0f);
    layout.tickDot = {layout.tick.getX() + (layout.tick.getWidth() - 6.0f) / 2.0f,
                      layout.tick.getY() + (layout.tick.getHeight() - 6.0f) / 2.0f, 6.0f, 6.0f};
    // The arrow is taken before the shortcut so that it stays at the right edge when an item has
    // both.
    if (hasSubMenu) {
        layout.arrow = rest.removeFromRight(std::min(rest.getWidth(), 22.0f));
        layout.chevron = layout.arrow.withSizeKeepingCentre(10.0f, 10.0f);
    }
    if (hasShortcut)
        layout.shortcut = rest.removeFromRight(std::min(rest.getWidth(), 80.0f));
    layout.text = rest;
    return layout;
}

// In the 9 px row that getIdealPopupMenuItemSize() asks for, the line falls at y + 4 with 4 px on
// either side.
juce::Rectangle<int> LookAndFeel::separatorLine(const juce::Rectangle<int>& area) {
    return {area.getX() + 8, area.getY() + area.getHeight() / 2, std::max(area.getWidth() - 16, 0),
            1};
}

void LookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    bool isSeparator, bool isActive, bool isHighlighted,
                                    bool isTicked, bool hasSubMenu, const juce::String& text,
                                    const juce::String& shortcutKeyText, const juce::Drawable*,
                                    const juce::Colour* textColour) {
    const Palette& p = theme::palette();
    if (isSeparator) {
        g.setColour(p.menuLine);
        g.fillRect(separatorLine(area));
        return;
    }

    // A disabled item gets no highlight under the mouse.
    if (isHighlighted && isActive) {
        g.setColour(p.menuHighlight);
        g.fillRect(area.toFloat());
    }

    // The disabled colour wins over an item's own text colour, so a coloured item still greys out.
    const juce::Colour colour =
        isActive ? (textColour != nullptr ? *textColour : p.menuInk) : p.menuInkDisabled;
    const auto layout = menuItemLayout(area, hasSubMenu, shortcutKeyText.isNotEmpty());

    if (isTicked) {
        g.setColour(colour);
        g.fillEllipse(layout.tickDot);
    }
    if (hasSubMenu)
        drawChevron(g, layout.chevron, true, colour);

    g.setFont(menuFont());
    if (shortcutKeyText.isNotEmpty()) {
        g.setColour(p.menuHeader);
        g.drawText(shortcutKeyText, layout.shortcut, juce::Justification::centredRight, true);
    }
    // Drawing the shortcut may have changed the current colour, so it is set again for the item
    // text.
    g.setColour(colour);
    g.drawText(text, layout.text, juce::Justification::centredLeft, true);
}

void LookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                             const juce::String& sectionName) {
    g.setColour(theme::palette().menuHeader);
    g.setFont(label(13.0f, true, 0.08f));
    // The 28 px inset lines the header up with the item text in menuItemLayout(); the 4 px taken
    // off the top push it down, towards the items it heads.
    const juce::Rectangle<int> box(area.getX() + 28, area.getY() + 4,
                                   std::max(area.getWidth() - 56, 0),
                                   std::max(area.getHeight() - 4, 0));
    g.drawText(sectionName.toUpperCase(), box, juce::Justification::centredLeft, true);
}

juce::Font LookAndFeel::getPopupMenuFont() {
    return menuFont();
}

void LookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int,
                                            int& idealWidth, int& idealHeight) {
    if (isSeparator) {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    // Of the extra 70 px, 28 go to the left columns and 22 to a submenu arrow, which leaves 20
    // spare. The text has to be measured in the font that drawPopupMenuItem() uses.
    idealWidth = juce::roundToInt(menuFont().getStringWidthFloat(text)) + 70;
    idealHeight = 24;
}

juce::Font LookAndFeel::getComboBoxFont(juce::ComboBox&) {
    return label(16.0f, false, 0.045f);
}

juce::Font LookAndFeel::getLabelFont(juce::Label&) {
    return label(16.0f, false, 0.045f);
}

int LookAndFeel::tooltipWidth(const juce::String& tipText) {
    // The 20 px are the 10 px margins on each side in drawTooltip(): text of 100 px gives a window
    // of 120.
    return juce::roundToInt(tooltipFont().getStringWidthFloat(tipText)) + 20;
}

// Centres the tooltip above a small control, or above the mouse when there is none, and moves it
// below when there is no room on top. The anchor's bounds are converted to the content component's
// coordinates and compared directly with parentArea, so parentArea and mousePos have to be in that
// space too.
juce::Rectangle<int> LookAndFeel::placeTooltip(int w, juce::Point<int> mousePos,
                                               juce::Rectangle<int> parentArea,
                                               const juce::Component* anchor) {
    constexpr int height = 26;

    const juce::Component* content = anchor;
    // Climbs from the anchor to the ancestor that carries contentId. A null anchor, or one outside
    // that component, ends with null and the tooltip follows the mouse.
    while (content != nullptr && content->getComponentID() != contentId)
        content = content->getParentComponent();

    int x = 0;
    int y = 0;
    // The content itself and anything wider than 399 px or taller than 199 px do not count as a
    // control to attach to, as the tooltip could end up far from the mouse.
    if (content != nullptr && anchor != content && anchor->getWidth() <= 399 &&
        anchor->getHeight() <= 199) {
        const auto b = content->getLocalArea(anchor, anchor->getLocalBounds());
        // 30 is the 26 px height plus a 4 px gap. With parentArea starting at 0, a control at y =
        // 100 puts the tooltip at 70..96, while one at y = 20 would give -10, so it goes 4 px
        // below the control.
        y = b.getY() - 30 >= parentArea.getY() ? b.getY() - 30 : b.getBottom() + 4;
        x = b.getX() + b.getWidth() / 2 - w / 2;
    } else {
        // 38 leaves 12 px between the tooltip and the mouse position.
        y = mousePos.y - 38 >= parentArea.getY() ? mousePos.y - 38 : mousePos.y + 20;
        x = mousePos.x - w / 2;
    }

    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. A tooltip wider than the parent therefore starts at its left edge and is cut to
    // its width in the return value.
    x = std::clamp(x, parentArea.getX(),
                   parentArea.getX() + std::max(parentArea.getWidth() - w, 0));
    y = std::clamp(y, parentArea.getY(),
                   parentArea.getY() + std::max(parentArea.getHeight(), height) - height);
    return {x, y, std::min(w, parentArea.getWidth()), std::min(height, parentArea.getHeight())};
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds(const juce::String& tipText,
                                                   juce::Point<int> screenPos,
                                                   juce::Rectangle<int> parentArea) {
    // This is null when the mouse is over none of the application's components; placeTooltip()
    // accepts that.
    const auto* anchor = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    return placeTooltip(tooltipWidth(tipText), screenPos, parentArea, anchor);
}

void LookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) {
    const Palette& p = theme::palette();
    g.fillAll(p.tipBg);
    g.setColour(p.tipOutline);
    g.drawRect(0, 0, width, height, 1);
    g.setColour(p.tipInk);
    g.setFont(tooltipFont());
    // The last argument turns the ellipsis off, so text in a window narrowed by placeTooltip() is
    // not shortened with dots.
    g.drawText(text, juce::Rectangle<int>(10, 0, std::max(width - 20, 0), std::max(height, 0)),
               juce::Justification::centredLeft, false);
}

void LookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool isMouseOver,
                                    bool isMouseDragging) {
    const Palette& p = theme::palette();
    g.setColour(isMouseOver || isMouseDragging
                    ? p.ink
                    : p.inkDim.withAlpha(static_cast<juce::uint8>(0x80)));
    // Using the shorter side for both directions keeps the lines at 45 degrees in a corner that is
    // not square. With a side of 20 they meet the edges 7, 13 and 19 px from the corner.
    const float s = static_cast<float>(std::min(w, h));
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    for (const float k : {0.35f, 0.65f, 0.95f})
        g.drawLine(fw - k * s, fh, fw, fh - k * s, 1.0f);
}

}  // namespace ui
