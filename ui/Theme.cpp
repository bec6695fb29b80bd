/*
 * Holds the colour themes, fonts and shared drawing helpers of the interface. theme::set copies
 * one of three prebuilt palettes into a single live one and then tells the listeners; drawing code
 * reads the colours through theme::palette. Fonts come from embedded faces loaded on first use,
 * and drawText narrows text that is too wide for its box. The logo is turned once into a coverage
 * mask, which drawLogo scales to the screen and fills with the current ink. The theme state, the
 * listener list and the scaled logo are shared without a lock, so their use belongs on one thread.
 */
#include "ui/Theme.h"

#include <TavoUiData.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ui {

namespace {

juce::Colour argb(juce::uint32 value) {
    return juce::Colour(value);
}

// Each case sets the opaque colours; line and faint are derived after the switch, once ink is
// known. A new opaque member needs a value in all three cases.
Palette makePalette(theme::Id id) {
    Palette p;
    switch (id) {
        case theme::black:
            p.bg = argb(0xFF0B0B0C);
            p.ink = argb(0xFFFFFFFF);
            p.inkDim = argb(0xFFB8B8BE);
            p.bgMuted = argb(0xFF26262A);
            p.inkMuted = argb(0xFF808088);
            p.stripBg = argb(0xFF202024);
            p.stripInk = argb(0xFFFFFFFF);
            p.stripInkDim = argb(0xFFB8B8BE);
            p.stripTrack = argb(0xFF3A3A40);
            p.stripOutline = argb(0xFF5C5C64);
            p.stripInkFaint = argb(0xFF8C8C94);
            p.stripSelected = argb(0xFF303036);
            p.menuBg = argb(0xFF202024);
            p.menuInk = argb(0xFFFFFFFF);
            p.menuHeader = argb(0xFFB8B8BE);
            p.menuLine = argb(0xFF3A3A40);
            p.menuHighlight = argb(0xFF45454C);
            p.menuInkDisabled = argb(0xFF8C8C94);
            p.tipBg = argb(0xFF303036);
            p.tipInk = argb(0xFFFFFFFF);
            p.tipOutline = argb(0xFF45454C);
            p.clip = argb(0xFFFFD84D);
            p.clipInk = argb(0xFF202024);
            p.fieldBg = argb(0xFFFFFFFF);
            p.fieldInk = argb(0xFF0B0B0C);
            break;
        case theme::white:
            p.bg = argb(0xFFFFFFFF);
            p.ink = argb(0xFF111111);
            p.inkDim = argb(0xFF5C5C63);
            p.bgMuted = argb(0xFFE3E3E6);
            p.inkMuted = argb(0xFF76767E);
            p.stripBg = argb(0xFF141414);
            p.stripInk = argb(0xFFFFFFFF);
            p.stripInkDim = argb(0xFFC4C4C9);
            p.stripTrack = argb(0xFF38383C);
            p.stripOutline = argb(0xFF64646A);
            p.stripInkFaint = argb(0xFF8C8C94);
            p.stripSelected = argb(0xFF2C2C2E);
            p.menuBg = argb(0xFF141414);
            p.menuInk = argb(0xFFFFFFFF);
            p.menuHeader = argb(0xFFC4C4C9);
            p.menuLine = argb(0xFF38383C);
            p.menuHighlight = argb(0xFF3A3A3E);
            p.menuInkDisabled = argb(0xFF8C8C94);
            p.tipBg = argb(0xFF141414);
            p.tipInk = argb(0xFFFFFFFF);
            p.tipOutline = argb(0xFF141414);
            p.clip = argb(0xFFFFD84D);
            p.clipInk = argb(0xFF141414);
            p.fieldBg = argb(0xFFFFFFFF);
            p.fieldInk = argb(0xFF111111);
            break;
        case theme::red:
        default:
            p.bg = argb(0xFFB9031A);
            p.ink = argb(0xFFFFFFFF);
            p.inkDim = argb(0xFFF6C7CD);
            p.bgMuted = argb(0xFF8E0214);
            p.inkMuted = argb(0xFFD98A94);
            p.stripBg = argb(0xFF140A0B);
            p.stripInk = argb(0xFFFFFFFF);
            p.stripInkDim = argb(0xFFF6C7CD);
            p.stripTrack = argb(0xFF3A2023);
            p.stripOutline = argb(0xFF6E3238);
            p.stripInkFaint = argb(0xFF8A5A5F);
            p.stripSelected = argb(0xFF2A1416);
            p.menuBg = argb(0xFF140A0B);
            p.menuInk = argb(0xFFFFFFFF);
            p.menuHeader = argb(0xFFF6C7CD);
            p.menuLine = argb(0xFF3A2023);
            p.menuHighlight = argb(0xFFB9031A);
            p.menuInkDisabled = argb(0xFF8A5A5F);
            p.tipBg = argb(0xFF8E0214);
            p.tipInk = argb(0xFFFFFFFF);
            p.tipOutline = argb(0xFF8E0214);
            p.clip = argb(0xFFFFD84D);
            p.clipInk = argb(0xFF140A0B);
            p.fieldBg = argb(0xFFFFFFFF);
            p.fieldInk = argb(0xFFB9031A);
            break;
    }
    // The two translucent members are the theme's ink with its alpha replaced.
    p.line = p.ink.withAlpha(static_cast<juce::uint8>(0x59));
    // 0x38 is 56 of 255, about 22 percent opacity; 0x59 for line is 89 of 255, about 35 percent.
    p.faint = p.ink.withAlpha(static_cast<juce::uint8>(0x38));
    return p;
}

// Indexed by theme id, so the order here must match the values of the enum. The array is built on
// first use and its entries stay valid until exit, which lets paletteOf return a reference.
const std::array<Palette, 3>& palettes() {
    static const std::array<Palette, 3> all{makePalette(theme::red), makePalette(theme::black),
                                            makePalette(theme::white)};
    return all;
}

// Ids beyond the ends go to the nearest theme, -1 to 0 and 7 to 2. The upper limit must grow with
// the array in palettes().
theme::Id clampId(int id) {
    return static_cast<theme::Id>(std::clamp(id, 0, 2));
}

// Must start as the same theme as the live palette: set() returns early when the id matches this
// one, and would then leave a differing palette in place.
theme::Id currentTheme = theme::red;

// A function-local static exists from the first call, so registering during static initialisation
// works too. The pointers are not owned: a listener has to remove itself before it is destroyed.
juce::Array<theme::Listener*>& listeners() {
    static juce::Array<theme::Listener*> l;
    return l;
}

// The three embedded typefaces, made once on the first font request. A face that
// cannot be made stays null and its fonts fall back to the system's sans-serif.
struct Faces {
    juce::Typeface::Ptr michroma;
    juce::Typeface::Ptr medium;
    juce::Typeface::Ptr semibold;

    // The first call pays for loading all three faces; later calls return the same object.
    static const Faces& get() {
        static const Faces faces;
        return faces;
    }

private:
    Faces()
        : michroma(make(TavoUiData::MichromaRegular_ttf, TavoUiData::MichromaRegular_ttfSize)),
          medium(make(TavoUiData::BarlowCondensedMedium_ttf,
                      TavoUiData::BarlowCondensedMedium_ttfSize)),
          semibold(make(TavoUiData::BarlowCondensedSemiBold_ttf,
                        TavoUiData::BarlowCondensedSemiBold_ttfSize)) {
        // Load one glyph of each face now: the glyph cache's own statics are then made
        // before this object and outlive it, so the faces are released cleanly at exit.
        for (const auto& face : {michroma, medium, semibold}) {
            if (face == nullptr)
                continue;
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            face->getGlyphPositions("0", glyphs, offsets);
            juce::Path outline;
            if (!glyphs.isEmpty())
                face->getOutlineForGlyph(glyphs.getFirst(), outline);
        }
    }

    static juce::Typeface::Ptr make(const char* data, int size) {
        if (data == nullptr || size <= 0)
            return {};
        return juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    }
};

// bold matters only for the fallback font, as an embedded face carries its own weight. The height
// is set again at the end because a font built from a typeface alone does not know the requested
// one.
juce::Font fontFrom(const juce::Typeface::Ptr& face, float height, float kerning, bool bold) {
    juce::Font font = face != nullptr
                          ? juce::Font(face)
                          : juce::Font(juce::Font::getDefaultSansSerifFontName(), height,
                                       bold ? juce::Font::bold : juce::Font::plain);
    return font.withHeight(height).withExtraKerningFactor(kerning);
}

}  // namespace

namespace theme {

namespace {
// The live palette; painting before any set() is red.
Palette live = makePalette(red);
}  // namespace

// The match is exact and case-sensitive, so "Red" yields the fallback.
Id fromKey(const juce::String& key, Id fallback) {
    if (key == "red")
        return red;
    if (key == "black")
        return black;
    if (key == "white")
        return white;
    return fallback;
}

juce::String keyOf(Id id) {
    switch (id) {
        case black: return "black";
        case white: return "white";
        case red:
        default: return "red";
    }
}

void set(Id id) {
    // The id is clamped before it is stored, so current() and the palette shown agree.
    const Id clamped = clampId(id);
    if (clamped == currentTheme)
        return;
    currentTheme = clamped;
    // Copying into the one live object keeps references from palette() valid; they show the new
    // colours after a switch. Both this and currentTheme are updated before the listeners run, so
    // a listener that repaints or reads current() sees the new theme.
    live = palettes()[static_cast<size_t>(clamped)];
    auto& l = listeners();
    for (int i = 0; i < l.size(); ++i)
        if (auto* listener = l[i])
            listener->themeChanged();
}

Id current() {
    return currentTheme;
}

const Palette& palette() {
    return live;
}

const Palette& paletteOf(Id id) {
    return palettes()[static_cast<size_t>(clampId(id))];
}

// Null is ignored and a listener added twice is kept once, so one removeListener call is enough to
// undo it.
void addListener(Listener* l) {
    if (l != nullptr)
        listeners().addIfNotAlreadyThere(l);
}

void removeListener(Listener* l) {
    listeners().removeFirstMatchingValue(l);
}

}  // namespace theme

// The bytes are marked as UTF-8 because a juce::String built from a plain char literal expects
// ASCII.
const juce::String kDot{juce::CharPointer_UTF8("\xc2\xb7")};

juce::Font label(float height, bool semibold, float kerning) {
    const auto& faces = Faces::get();
    return fontFrom(semibold ? faces.semibold : faces.medium, height, kerning, semibold);
}

juce::Font display(float height, float kerning) {
    return fontFrom(Faces::get().michroma, height, kerning, false);
}

TextFit fitText(const juce::String& text, float boxWidth, const juce::Font& font) {
    TextFit fit;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    fit.textWidth = glyphs.getBoundingBox(0, -1, true).getWidth();
    // Half a pixel of overrun is tolerated, so rounding in a layout does not squeeze text. Beyond
    // that, text 100 wide in a box of 90 gets scale 0.9, while text 150 wide would need 0.6 and
    // stops at 0.8.
    if (fit.textWidth > boxWidth + 0.5f) {
        fit.squeezed = true;
        fit.scale = std::max(boxWidth / fit.textWidth, 0.8f);
    }
    return fit;
}

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
              const juce::Font& font, juce::Justification justification) {
    g.setFont(font);
    const TextFit fit = fitText(text, box.getWidth(), font);
    if (fit.squeezed)
        g.setFont(font.withHorizontalScale(fit.scale));
    // The last argument permits an ellipsis, and only for squeezed text: one held at scale 0.8 may
    // still be wider than the box and is then cut short with it.
    g.drawText(text, box, justification, fit.squeezed);
}

// Drawn on a 12 by 12 grid centred in the area, with u as the size of a grid unit. An area of 24
// by 12 at the origin has u = 1 and a grid starting at (6, 0), so the right chevron runs (10, 1),
// (15, 6), (10, 11).
juce::Path chevronPath(juce::Rectangle<float> area, bool right) {
    const float u = std::min(area.getWidth(), area.getHeight()) / 12.0f;
    const auto o = area.getCentre() - juce::Point<float>(6.0f * u, 6.0f * u);
    juce::Path path;
    if (right) {
        path.startNewSubPath(o.x + 4.0f * u, o.y + u);
        path.lineTo(o.x + 9.0f * u, o.y + 6.0f * u);
        path.lineTo(o.x + 4.0f * u, o.y + 11.0f * u);
    } else {
        path.startNewSubPath(o.x + 8.0f * u, o.y + u);
        path.lineTo(o.x + 3.0f * u, o.y + 6.0f * u);
        path.lineTo(o.x + 8.0f * u, o.y + 11.0f * u);
    }
    return path;
}

void drawChevron(juce::Graphics& g, juce::Rectangle<float> area, bool right, juce::Colour colour) {
    // The same unit as in chevronPath, so the stroke grows with the shape: 1.8 px in a 12 px area,
    // 3.6 px in a 24 px one.
    const float u = std::min(area.getWidth(), area.getHeight()) / 12.0f;
    g.setColour(colour);
    g.strokePath(chevronPath(area, right), juce::PathStrokeType(1.8f * u));
}

namespace {

juce::Image makeLogoMask() {
    const juce::Image picture = juce::ImageCache::getFromMemory(TavoUiData::tavodrumslogo_png,
                                                                TavoUiData::tavodrumslogo_pngSize);
    if (!picture.isValid())
        return {};

    const int width = picture.getWidth();
    const int height = picture.getHeight();
    // The false leaves the pixels uncleared, which is fine because the loops below write each one.
    juce::Image mask(juce::Image::SingleChannel, width, height, false);
    const juce::Image::BitmapData in(picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out(mask, juce::Image::BitmapData::writeOnly);

    // Coverage of each pixel along the line from the red background (185, 3, 26) to
    // white: the projection onto white - background (70, 252, 229), divided by that
    // vector's squared length 120845.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const juce::Colour c = in.getPixelColour(x, y);
            const double t =
                ((c.getRed() - 185) * 70 + (c.getGreen() - 3) * 252 + (c.getBlue() - 26) * 229) *
                8.275063e-6;
            // White gives t = 1 and 255, the background gives 0, and (220, 129, 140), about
            // halfway, gives 127. Colours off that line can fall outside the range: black comes to
            // about -41 and is clamped to 0, where a bare cast to uint8 would wrap round.
            const int value = std::clamp(static_cast<int>(std::nearbyint(255.0 * t)), 0, 255);
            *out.getPixelPointer(x, y) = static_cast<juce::uint8>(value);
        }
    }
    return mask;
}

}  // namespace

// When the picture cannot be decoded the null image is kept as well, and drawLogo then draws
// nothing.
juce::Image logoMask() {
    // Built once: the conversion reads every pixel of the picture, far too slow to
    // repeat while painting. Every caller shares the one mask.
    static const juce::Image mask = makeLogoMask();
    return mask;
}

// The width in physical pixels, limited to the mask's own so that it is not enlarged: 120 at scale
// 2 asks for 240, but a mask of 200 gives 200. The minimum of 16 is applied last and wins even
// over a narrower mask.
int logoPixelWidth(float areaWidth, float pixelScale, int maskWidth) {
    int width = juce::roundToInt(areaWidth * pixelScale);
    width = std::min(width, maskWidth);
    return std::max(width, 16);
}

void drawLogo(juce::Graphics& g, juce::Rectangle<float> area) {
    static const juce::Image source = logoMask();
    static juce::Image scaled;
    if (!source.isValid() || area.getWidth() <= 0.0f)
        return;

    const int target = logoPixelWidth(
        area.getWidth(), g.getInternalContext().getPhysicalPixelScaleFactor(), source.getWidth());
    // One scaled copy is kept for all callers and rebuilt when the target width changes, so
    // drawing at two sizes in turn rescales each time.
    if (!scaled.isValid() || scaled.getWidth() != target) {
        // Halving first keeps the final resample's filter short enough to average
        // every source pixel; then one rescale to the exact size.
        juce::Image image = source;
        // Stops once the width is below four times the target: 1600 for a target of 150 goes to
        // 800 and 400, and the last step then takes 400 to 150.
        while (image.getWidth() / 2 >= 2 * target)
            image = image.rescaled(image.getWidth() / 2, std::max(1, image.getHeight() / 2),
                                   juce::Graphics::highResamplingQuality);
        // Taken from the source's proportions, since the halved heights have been rounded down on
        // the way.
        const int targetHeight = std::max(
            1,
            juce::roundToInt(static_cast<double>(target) * source.getHeight() / source.getWidth()));
        scaled = image.rescaled(target, targetHeight, juce::Graphics::highResamplingQuality);
    }

    // The height follows from the width and the picture's proportions; the height of area is not
    // used.
    const float height = area.getWidth() * static_cast<float>(source.getHeight()) /
                         static_cast<float>(source.getWidth());
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    // The final true below makes the image act as a mask for the current colour, so this line is
    // what gives the logo the theme's ink. The transform maps physical pixels back to the area,
    // 240 pixels on a width of 120 giving a scale of 0.5, and moves the result only after scaling,
    // so the offset stays unscaled.
    g.setColour(theme::palette().ink);
    g.drawImageTransformed(
        scaled,
        juce::AffineTransform::scale(area.getWidth() / static_cast<float>(scaled.getWidth()),
                                     height / static_cast<float>(scaled.getHeight()))
            .translated(area.getX(), area.getY()),
        true);
}

}  // namespace ui
