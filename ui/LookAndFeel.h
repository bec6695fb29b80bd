#pragma once

// The look of JUCE's own parts of the interface (popup menus, tooltips, alert windows,
// text editors, buttons, combo boxes, labels, the window's corner resizer): the
// embedded fonts, the live palette's colours, its own menu items, section headers and
// tooltips, and a tooltip placement anchored to the control it describes.
//
// The editor owns one instance and calls applyTheme() after constructing it and from
// its themeChanged(). No state of its own: the colours live in the base class's colour
// table. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class LookAndFeel : public juce::LookAndFeel_V4 {
public:
    LookAndFeel() = default;
    ~LookAndFeel() override = default;

    // Copies the live palette into the JUCE colour ids of menus, tooltips, text
    // editors (inverted: ink background, bg text), alert windows, text buttons,
    // combo boxes, labels and the resizable window.
    void applyTheme();

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                   int standardMenuItemHeight, int& idealWidth,
                                   int& idealHeight) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Font getLabelFont(juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawCornerResizer(juce::Graphics&, int w, int h, bool isMouseOver,
                           bool isMouseDragging) override;

    // Where a menu item's parts go: from the left a 10 px margin, the 12 px tick
    // column and a 6 px gap; from the right of the rest the 22 px submenu arrow column
    // (when there is a submenu) and the 80 px shortcut text (when there is one); each
    // takes at most what is left. The text gets the remainder.
    struct MenuItemLayout {
        juce::Rectangle<float> tick;      // the tick column
        juce::Rectangle<float> tickDot;   // the 6 x 6 dot of a ticked item
        juce::Rectangle<float> arrow;     // the arrow column (empty without a submenu)
        juce::Rectangle<float> chevron;   // the 10 x 10 square of the submenu chevron
        juce::Rectangle<float> shortcut;  // the shortcut text (empty without one)
        juce::Rectangle<float> text;      // the item text
    };
    static MenuItemLayout menuItemLayout(const juce::Rectangle<int>& area, bool hasSubMenu,
                                         bool hasShortcut);

    // The 1 px line of a separator item.
    static juce::Rectangle<int> separatorLine(const juce::Rectangle<int>& area);

    // The width of a tooltip for a text: the text's width in the tooltip font, rounded,
    // plus 20.
    static int tooltipWidth(const juce::String& tipText);

    // Tooltip placement (26 px high, width w) in the coordinates of the editor's
    // content component ("tavo-content"). A control up to 399 x 199 inside the content
    // gets its tooltip centred 30 px above it (4 px below it where that leaves the
    // parent area); anything else gets it 38 px above the mouse (20 px below where
    // needed). The result is kept inside parentArea.
    static juce::Rectangle<int> placeTooltip(int w, juce::Point<int> mousePos,
                                             juce::Rectangle<int> parentArea,
                                             const juce::Component* anchor);

    // The component ID of the editor's content component, the tooltips' frame.
    static constexpr const char* contentId = "tavo-content";
};

}  // namespace ui
