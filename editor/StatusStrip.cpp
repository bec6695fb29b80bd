/*
 * Paints the strip from fixed areas and routes clicks on those same areas to the Actions
 * callbacks, the clip light or a channel's play counter. Painting pulls its state at that moment:
 * palette, page and version from callbacks, channel state from the context, meters and clip time
 * from the public fields. mouseMove stores the pointer position that both the hover colours and
 * getTooltip() test afterwards. The master level is a child component with its own bounds, so it
 * is not drawn here.
 */
#include "editor/StatusStrip.h"

#include "plugin/HostParams.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

namespace ui {

namespace {

juce::Font numberFont() { return label(14.0f, false, 0.045f); }

}  // namespace

juce::String StatusStrip::masterText(int value) {
    // The logarithm has no finite value at 0, so the bottom of the range is answered first. The
    // lowest value that is computed, 1, gives "-84.2 dB"; each halving costs about 12 dB.
    if (value <= 0) return "OFF";
    return juce::String(40.0 * std::log10(static_cast<double>(value) / 127.0), 1) + " dB";
}

StatusStrip::StatusStrip(Context& contextToUse, Actions& actionsToUse)
    : context(contextToUse), actions(actionsToUse), master(contextToUse, -1, tavo::host::kMasterLevel) {
    master.caption = "MASTER";
    master.textHeight = 14.0f;
    master.semibold = false;
    master.justification = juce::Justification::centredLeft;
    // The colours are pointers to Palette members: they name an entry, not a fixed colour.
    master.colour = &Palette::stripInk;
    master.captionColour = &Palette::stripInk;
    master.hoverColour = &Palette::stripInk;
    master.formatter = masterText;
    addAndMakeVisible(master);
}

StatusStrip::~StatusStrip() = default;

// The bounds are constant and do not depend on the strip's size; they end at x 1326, two pixels
// before the clip light.
void StatusStrip::resized() { master.setBounds(masterBounds()); }

bool StatusStrip::hovering(juce::Rectangle<float> area) const {
    // mousePos keeps its last value after the pointer has left, so the position alone is not
    // enough. Passing false leaves out children, so nothing here counts as hovered while the
    // pointer is over the master level.
    return isMouseOver(false) && area.contains(mousePos);
}

void StatusStrip::mouseMove(const juce::MouseEvent& e) {
    mousePos = e.position;
    repaint();
}

void StatusStrip::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    // One reading serves the whole paint. hitUntilMs and clipUntil are compared with it, so they
    // must be times on this same clock.
    const double now = juce::Time::getMillisecondCounterHiRes();
    g.fillAll(p.stripBg);

    // MENU and its chevron.
    const juce::Colour menuColour = hovering(menuArea()) ? p.stripInk : p.stripInkDim;
    const auto menuFont = label(14.0f, true, 0.08f);
    g.setColour(menuColour);
    drawText(g, "MENU", {28.0f, 8.0f, 62.0f, 28.0f}, menuFont, juce::Justification::centredLeft);
    // The text starts at 28, so 36 plus its width leaves 8 pixels between MENU and the chevron.
    const float x0 = menuFont.getStringWidthFloat("MENU") + 36.0f;
    juce::Path chevron;
    chevron.startNewSubPath(x0, 19.5f);
    chevron.lineTo(x0 + 4.0f, 23.5f);
    chevron.lineTo(x0 + 8.0f, 19.5f);
    g.strokePath(chevron, juce::PathStrokeType(1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Update notice.
    const juce::String version = actions.newVersion ? actions.newVersion() : juce::String();
    if (version.isNotEmpty()) {
        const juce::String text = "UPDATE " + version;
        const auto font = label(12.0f, true, 0.08f);
        const float w = std::max(0.0f, font.getStringWidthFloat(text) + 14.0f);
        const juce::Rectangle<float> box(104.0f, 12.0f, w, 20.0f);
        g.setColour(p.stripInk);
        g.fillRect(box);
        g.setColour(p.stripBg);
        drawText(g, text, box, font, juce::Justification::centred);
    }

    if (tavo::kSingleEdition) {
        paintSingleBlock(g, now);
    } else {
        paintBlocks(g, now);
    }
    g.setColour(p.stripTrack);
    // The closing line of the blocks: 260 + 6 * 160 = 1220.
    g.fillRect(1220.0f, 0.0f, 1.0f, 44.0f);

    // Clip light.
    const auto clip = clipArea();
    // The light goes out by the passing of time; nothing has to reset clipUntil, and a click
    // merely sets it to a time long past.
    if (clipUntil > now) {
        g.setColour(p.clip);
        g.fillRect(clip);
        g.setColour(p.clipInk);
    } else {
        g.setColour(p.stripOutline);
        g.drawRect(clip, 1.0f);
        g.setColour(p.stripInkFaint);
    }
    drawText(g, "CLIP", clip, label(14.0f, true, 0.045f), juce::Justification::centred);

    // Main output meter.
    g.setColour(p.stripTrack);
    g.fillRect(1376.0f, 19.0f, 44.0f, 6.0f);
    g.setColour(p.stripInk);
    g.fillRect(1376.0f, 19.0f, std::max(0.0f, 44.0f * masterMeter), 6.0f);
}

// The ring's stroke of 2 lies half outside its 8 pixel ellipse, so ring and lit disc both span x +
// 14 to x + 24 and the button does not change size when it lights.
void StatusStrip::paintPlayButton(juce::Graphics& g, int i, double now) const {
    const auto& p = theme::palette();
    const float x = blockArea(i).getX();
    if (context.hitUntilMs[i] > now) {
        g.setColour(p.stripInk);
        g.fillEllipse(x + 14.0f, 17.0f, 10.0f, 10.0f);
    } else {
        g.setColour(hovering(playHoverArea(i)) ? p.stripInkDim : p.stripOutline);
        g.drawEllipse(x + 15.0f, 18.0f, 8.0f, 8.0f, 2.0f);
    }
}

void StatusStrip::paintSingleBlock(juce::Graphics& g, double now) const {
    // Tavo Vivor Single: one block without a number, a state or a page to show,
    // the play button and the meter of its one channel.
    const auto& p = theme::palette();
    g.setColour(p.stripTrack);
    g.fillRect(260.0f, 0.0f, 1.0f, 44.0f);
    paintPlayButton(g, 0, now);
    g.setColour(p.stripTrack);
    // The track runs from 260 + 32 to 260 + 146, the same right end as the meters in
    // paintBlocks().
    g.fillRect(292.0f, 19.0f, 114.0f, 6.0f);
    g.setColour(p.stripInk);
    g.fillRect(292.0f, 19.0f, std::max(0.0f, 114.0f * meters[0]), 6.0f);
}

void StatusStrip::paintBlocks(juce::Graphics& g, double now) const {
    const auto& p = theme::palette();
    // Pages 1 to 6 are the channels, so the fallback 0 selects no block.
    const int page = actions.page ? actions.page() : 0;
    const auto font = numberFont();
    for (int i = 0; i < 6; ++i) {
        const float x = blockArea(i).getX();
        if (page == i + 1) {
            g.setColour(p.stripSelected);
            g.fillRect(x, 0.0f, 160.0f, 44.0f);
        }
        g.setColour(p.stripTrack);
        // Drawn after the selection fill, which would otherwise cover the divider.
        g.fillRect(x, 0.0f, 1.0f, 44.0f);
        paintPlayButton(g, i, now);

        // t is the running left edge: number and tag each move it past their own width plus 8, and
        // the meter takes the rest.
        float t = x + 32.0f;
        const juce::String number(i + 1);
        g.setColour(ui::silenced(context, i) ? p.stripInkFaint : p.stripInk);
        drawText(g, number, {t, 0.0f, 20.0f, 44.0f}, font, juce::Justification::centredLeft);
        t += font.getStringWidthFloat(number) + 8.0f;

        const juce::String tag = ui::stateTag(context, i);
        // Only these three tags are drawn. Any other text leaves t where it is, so the meter
        // starts right after the number.
        if (tag == "SOLO") {
            const float tw = std::ceil(label(11.5f, true, 0.08f).getStringWidthFloat(tag)) + 12.0f;
            g.setColour(p.stripInk);
            g.fillRect(t, 14.0f, tw, 16.0f);
            g.setColour(p.stripBg);
            drawText(g, tag, {t, 14.0f, tw, 16.0f}, label(11.5f, true, 0.08f), juce::Justification::centred);
            t += tw + 8.0f;
        } else if (tag == "MUTED" || tag == "SILENT") {
            g.setColour(p.stripInkFaint);
            drawText(g, tag, {t, 0.0f, 60.0f, 44.0f}, font, juce::Justification::centredLeft);
            t += font.getStringWidthFloat(tag) + 8.0f;
        }

        // The right end stays at x + 146 whatever precedes it. With a number 9 pixels wide and no
        // tag, t is x + 49 and the track 97 wide; a tag shortens it.
        const float track = x + 146.0f - t;
        g.setColour(p.stripTrack);
        g.fillRect(t, 19.0f, track, 6.0f);
        g.setColour(p.stripInk);
        g.fillRect(t, 19.0f, std::max(0.0f, track * meters[i]), 6.0f);
    }
}

void StatusStrip::mouseUp(const juce::MouseEvent& e) {
    // Acting on release lets a press that turned into a drag be dropped, along with popup-menu
    // clicks.
    if (e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown()) return;
    const auto pos = e.position;
    if (menuArea().contains(pos)) {
        if (actions.mainMenu) actions.mainMenu(this);
        return;
    }
    // Without a newer version this area is dead: the test fails and no later area overlaps it.
    if (updateArea().contains(pos) && actions.newVersion && actions.newVersion().isNotEmpty()) {
        if (actions.openDownloadPage) actions.openDownloadPage();
        return;
    }
    if (clipArea().contains(pos)) {
        clipUntil = 0.0;
        repaint();
        return;
    }
    // Tavo Vivor Single's one block plays its channel and shows no page.
    const int blocks = tavo::kSingleEdition ? 1 : 6;
    for (int i = 0; i < blocks; ++i) {
        // The play area lies inside the block area, so it must be tested first. A click at x 430,
        // y 20 is in block 1 (420 to 580) and in its play area (426 to 452), so it plays instead
        // of changing the page.
        if (playArea(i).contains(pos)) {
            // Adding to the counter, rather than setting a flag, keeps two quick clicks distinct.
            if (context.processor != nullptr) context.processor->playRequests[i].fetch_add(1);
            return;
        }
        if (!tavo::kSingleEdition && blockArea(i).contains(pos)) {
            // i counts from 0, while pages and the channel numbers on screen count from 1.
            if (actions.showPage) actions.showPage(i + 1);
            return;
        }
    }
}

// Gets no event, so it relies on the position from the last mouseMove, and tests areas in the same
// order as mouseUp() so that the text matches what a click would do.
juce::String StatusStrip::getTooltip() {
    if (menuArea().contains(mousePos)) return "Presets, import, check for updates";
    if (updateArea().contains(mousePos) && actions.newVersion && actions.newVersion().isNotEmpty())
        return "A newer version is out: click to open the download page";
    if (clipArea().contains(mousePos)) return "Lights when an output reaches full scale. Click to clear";
    if (tavo::kSingleEdition) return playArea(0).contains(mousePos) ? "Play the sound" : juce::String();
    for (int i = 0; i < 6; ++i) {
        if (playArea(i).contains(mousePos)) return "Play channel " + juce::String(i + 1);
        if (blockArea(i).contains(mousePos)) return "Show channel " + juce::String(i + 1);
    }
    return {};
}

}  // namespace ui
