#pragma once

// The interface's colour themes, fonts and shared drawing helpers.
//
// Three themes (red, black, white), each a 27-colour palette. Components read the
// live palette (`ui::theme::palette()`) in every paint and never keep a colour, so a
// theme change is one palette copy and a repaint. The fonts are the embedded faces:
// `ui::display` (Michroma) for titles and codes, `ui::label` (Barlow Condensed, digits
// of one width) for everything else.
//
// Message thread only: the current theme, the live palette and the listener list are
// not guarded.

#include <juce_graphics/juce_graphics.h>

namespace ui {

// The 27 colours of a theme (32-bit ARGB each), in this order.
struct Palette {
    juce::Colour bg;               // page and component background
    juce::Colour ink;              // main text, lines, curves, the logo
    juce::Colour inkDim;           // secondary text, titles, axis labels
    juce::Colour bgMuted;          // background of a muted or silenced channel's areas
    juce::Colour inkMuted;         // main text on a muted channel
    juce::Colour line;             // dividers and view frame rules (ink at alpha 0x59)
    juce::Colour faint;            // knob tracks, the filter view's 0 dB line (ink at alpha 0x38)
    juce::Colour stripBg;          // status strip background
    juce::Colour stripInk;         // status strip text and filled tags
    juce::Colour stripInkDim;      // status strip secondary text
    juce::Colour stripTrack;       // status strip meter tracks and boxes
    juce::Colour stripOutline;     // status strip outlines
    juce::Colour stripInkFaint;    // status strip faint text
    juce::Colour stripSelected;    // status strip block of the channel shown
    juce::Colour menuBg;           // popup menu and alert window background
    juce::Colour menuInk;          // popup menu, alert and label text
    juce::Colour menuHeader;       // menu section headers and shortcut texts
    juce::Colour menuLine;         // menu border and separators
    juce::Colour menuHighlight;    // highlighted menu item, text buttons
    juce::Colour menuInkDisabled;  // inactive menu items
    juce::Colour tipBg;            // tooltip background
    juce::Colour tipInk;           // tooltip text
    juce::Colour tipOutline;       // tooltip outline
    juce::Colour clip;             // lit clip indicator
    juce::Colour clipInk;          // text on the lit clip indicator
    juce::Colour fieldBg;          // combo box background
    juce::Colour fieldInk;         // combo box text and arrow
};

namespace theme {

enum Id : int { red = 0, black = 1, white = 2 };

// Told after the current theme changed (on the message thread). Not owned by the list.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void themeChanged() = 0;
};

// "red", "black", "white" (exactly, case-sensitive) give their theme; any other text
// gives fallback.
Id fromKey(const juce::String& key, Id fallback);

// The key stored in the settings: "black", "white", and "red" for any other value.
juce::String keyOf(Id id);

// Makes a theme current: the id is clamped to 0..2; when that is already the current
// theme nothing happens, otherwise its palette is copied into the live palette and
// every listener is told, in registration order.
void set(Id id);

Id current();

// The live palette: the current theme's colours. Read it in paint.
const Palette& palette();

// The palette of theme 0..2 (other values are clamped).
const Palette& paletteOf(Id id);

// Appends l unless it is already registered.
void addListener(Listener* l);

// Removes the first registration of l, if any.
void removeListener(Listener* l);

}  // namespace theme

// Barlow Condensed (SemiBold or Medium) at JUCE font height `height`, with extra
// kerning `kerning` (a proportion of the height). Digits 0-9 all have one width.
juce::Font label(float height, bool semibold, float kerning);

// Michroma at JUCE font height `height` with extra kerning `kerning`.
juce::Font display(float height, float kerning);

// "·" (U+00B7): the separator of composed texts, put between two spaces.
extern const juce::String kDot;

// How drawText fits a text into a box: a text wider than the box by more than half a
// pixel is squeezed horizontally to box width / text width, but never below 0.8, and
// is then drawn with an ellipsis allowed (so a much longer text is cut).
struct TextFit {
    float textWidth = 0.0f;  // width of the text's bounding box, unsqueezed
    float scale = 1.0f;      // horizontal scale applied (replaces the font's own)
    bool squeezed = false;   // scale applied, ellipsis allowed
};
TextFit fitText(const juce::String& text, float boxWidth, const juce::Font& font);

// Draws text in box with the given font and justification, squeezed as fitText says.
void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
              const juce::Font& font, juce::Justification justification);

// A two-segment chevron on a 12 x 12 grid centred in area, stroked 1.8 grid units
// thick, pointing right or left.
void drawChevron(juce::Graphics& g, juce::Rectangle<float> area, bool right, juce::Colour colour);

// The chevron's path (before stroking), for drawChevron and its tests.
juce::Path chevronPath(juce::Rectangle<float> area, bool right);

// The embedded logo picture as a single-channel coverage mask (white = 255, the red
// background = 0); a null image when the picture cannot be decoded. Built on the first
// call; every call returns the same shared image, which callers only read.
juce::Image logoMask();

// The pixel width of the scaled logo mask for an area width on a display with the
// given physical pixel scale: round(width x scale), at most the mask width, at least 16.
int logoPixelWidth(float areaWidth, float pixelScale, int maskWidth);

// Draws the logo in the live ink colour, spanning area's width from its top-left
// corner at the picture's aspect ratio.
void drawLogo(juce::Graphics& g, juce::Rectangle<float> area);

}  // namespace ui
