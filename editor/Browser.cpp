/*
 * Drives a scrollable list of sounds or kits and keeps it in step with the processor. Opening
 * fills the content, and setting the tab turns it into rows and places the cursor. Loading goes
 * out through the host callbacks, after which refresh() compares the processor with the last state
 * shown and updates the marked row. The cursor, current and hover positions are indexes into the
 * rows, so they must be found again after every rebuild.
 */
#include "editor/Browser.h"

#include "plugin/Edition.h"
#include "plugin/PluginProcessor.h"
#include "plugin/Preview.h"

#include <algorithm>

namespace ui {

Browser::Browser(Context& ctx, Host&& callbacks, BrowserLibrary lib)
    : BrowserModel(lib), context(ctx), host(std::move(callbacks)) {
    list = std::make_unique<List>(*this);
    viewport = std::make_unique<juce::Viewport>();
    // The false leaves ownership with the unique_ptr; the viewport only refers to the list.
    viewport->setViewedComponent(list.get(), false);
    viewport->setScrollBarsShown(true, false);
    viewport->setScrollBarThickness(8);
    // Neither the viewport nor its scroll bar takes keyboard focus, so it can stay with the
    // browser itself.
    viewport->setWantsKeyboardFocus(false);
    viewport->getVerticalScrollBar().setWantsKeyboardFocus(false);
    applyScrollColours();
    addAndMakeVisible(*viewport);
    setWantsKeyboardFocus(true);
}

Browser::~Browser() {
    // Detaches the list first, so the viewport holds no pointer to it while the members are
    // destroyed.
    viewport->setViewedComponent(nullptr, false);
}

PluginProcessor& Browser::processor() const {
    return *context.processor;
}

void Browser::open(Tab t, int ch) {
    PluginProcessor& p = processor();
    if (tavo::kSingleEdition) {
        // Tavo Vivor Single browses the library's sounds for its one channel: no
        // kits, no USER bank, whatever the caller asks for.
        t = Tab::sounds;
        channel = 0;
        fillLibrary();
    } else {
        channel = std::clamp(ch, 0, Kit::kNumChannels - 1);
        // Must precede fillContent(), which works from the slots in memory. A missing or
        // unreadable file leaves all of them empty.
        p.userBank.reload();
        fillContent(p.userBank);
    }
    // Preselects the role found in the channel's name, before setTab() builds the rows. A name
    // without a role keeps the previous filter.
    if (t == Tab::sounds) {
        const juce::String role = roleOfName(p.channelNames[static_cast<size_t>(channel)]);
        if (role.isNotEmpty())
            filter = role;
    }
    shownBank = p.presetBank;
    shownIndex = p.presetIndex;
    shownRandom = p.presetRandom;
    // A real key contains "|", so the empty one makes the next refresh() on the sounds tab run in
    // full.
    shownSoundKey.clear();
    setTab(t);
}

void Browser::setTab(Tab t) {
    tab = t;
    buildRows();
    makeJumps();
    PluginProcessor& p = processor();
    if (tab == Tab::sounds)
        currentRow = currentSoundRow();
    else
        currentRow = (p.presetRandom || rows.empty()) ? -1 : kitRow(p.presetBank, p.presetIndex);
    cursor = currentRow != -1 ? currentRow : firstItem();
    if (cursor >= 0) {
        const int visible = viewport->getMaximumVisibleHeight();
        // Puts the row a third of the way down: with y 1000 and 600 visible, the view starts at
        // 800. Near the top the result is held at 0.
        viewport->setViewPosition(0, std::max(0, rows[static_cast<size_t>(cursor)].y - visible / 3));
    }
    repaint();
}

void Browser::setFilter(const juce::String& role) {
    // Remembers the item rather than the row, because filtering renumbers the rows. If the item is
    // filtered out, the cursor falls back to the first one.
    const int m = isItem(cursor) ? rows[static_cast<size_t>(cursor)].item : -1;
    filter = role;
    buildRows();
    currentRow = currentSoundRow();
    cursor = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == item && rows[i].item == m)
            cursor = static_cast<int>(i);
    if (cursor < 0)
        cursor = firstItem();
    viewport->setViewPosition(0, 0);
    if (cursor >= 0)
        moveCursor(cursor, false);
    repaint();
}

void Browser::buildRows() {
    makeRows();
    hoverRow = -1;
    list->setSize(std::max(1, viewport->getMaximumVisibleWidth()), totalHeight() + 24);
    // Sizing the list may show or hide the scroll bar, which changes the visible width.
    if (list->getWidth() != std::max(1, viewport->getMaximumVisibleWidth()))
        list->setSize(std::max(1, viewport->getMaximumVisibleWidth()), list->getHeight());
    list->repaint();
}

std::string Browser::targetSoundKey() const {
    const Kit k = processor().currentKit();
    const auto c = static_cast<size_t>(channel);
    return soundKey(k.channels[c], k.velocityCurve[c]);
}

int Browser::currentSoundRow() const {
    return soundRow(targetSoundKey());
}

void Browser::refresh() {
    PluginProcessor& p = processor();
    if (tab == Tab::sounds) {
        const Kit k = p.currentKit();
        const auto c = static_cast<size_t>(channel);
        // The channel name is part of the key so that a rename also repaints the top strip; the
        // row lookup below leaves it out.
        const std::string key = soundKey(k.channels[c], k.velocityCurve[c]) + "|" +
                                p.channelNames[c].toStdString();
        if (key == shownSoundKey)
            return;
        shownSoundKey = key;
        currentRow = soundRow(soundKey(k.channels[c], k.velocityCurve[c]));
        list->repaint();
        repaint(0, 0, getWidth(), std::min(getHeight(), 102));
        return;
    }
    if (p.presetBank == shownBank && p.presetIndex == shownIndex && p.presetRandom == shownRandom)
        return;
    shownBank = p.presetBank;
    shownIndex = p.presetIndex;
    shownRandom = p.presetRandom;
    currentRow = (shownRandom || rows.empty()) ? -1 : kitRow(shownBank, shownIndex);
    // On the kit tab the cursor follows a kit change made elsewhere; on the sounds tab only the
    // current mark moves.
    if (currentRow >= 0)
        moveCursor(currentRow, false);
    list->repaint();
}

void Browser::load(int row) {
    if (!isItem(row))
        return;
    cursor = row;
    const Row& r = rows[static_cast<size_t>(row)];
    if (tab == Tab::sounds) {
        // Items from factoryCount on are passed with index -1: with a count of 200, item 199
        // passes 199 and item 200 passes -1.
        if (r.item >= 0 && r.item < static_cast<int>(sounds.size()) && host.loadSound)
            host.loadSound(sounds[static_cast<size_t>(r.item)], channel, r.item < factoryCount ? r.item : -1);
    } else if (kitOf(r) != nullptr && host.loadKit) {
        host.loadKit(r.bank, r.kit);
    }
    refresh();
    // Repeated here because refresh() returns early when the loaded entry was already the one
    // shown, yet the cursor may have moved.
    list->repaint();
    repaint();
}

void Browser::moveCursor(int row, bool play, bool) {
    if (!isItem(row))
        return;
    cursor = row;
    const Row& r = rows[static_cast<size_t>(row)];
    const int top = viewport->getViewPositionY();
    const int vh = viewport->getMaximumVisibleHeight();
    // Scrolls only when the row comes within kScrollMargin of an edge, then leaves kScrollContext
    // between the row and that edge.
    if (r.y < top + kScrollMargin)
        viewport->setViewPosition(0, r.y <= kScrollContext ? 0 : r.y - kScrollContext);
    else if (r.y + r.height > top + vh - kScrollMargin)
        viewport->setViewPosition(0, r.y + r.height - vh + kScrollContext);
    if (play)
        preview(row);
    repaintCursorParts();
}

void Browser::repaintCursorParts() {
    list->repaint();
    repaint(0, 0, getWidth(), std::min(getHeight(), 102));
    // The second argument pair is a size: at a width of 800 this covers x 28 to 232, which is 204
    // wide.
    repaint(28, 70, std::min(getWidth(), 232) - 28, getHeight() - 70);
}

void Browser::preview(int row) {
    if (!previewOn || !isItem(row))
        return;
    const Row& r = rows[static_cast<size_t>(row)];
    PluginProcessor& p = processor();
    if (tab == Tab::sounds) {
        if (r.item < 0 || r.item >= static_cast<int>(sounds.size()))
            return;
        const Sound& s = sounds[static_cast<size_t>(r.item)];
        preview::playSound(p, s.params, s.velocityCurve);
        return;
    }
    if (const Kit* k = kitOf(r))
        preview::playKit(p, *k);
}

}  // namespace ui
