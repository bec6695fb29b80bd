// How the browser is worked: the mouse on the top band, the jump column and the
// list, the keys, and the tooltips of the top band and the jump column.

#include "editor/Browser.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The end is left out, so buttons that touch never both match: x 130 belongs to SOUNDS and not to
// KITS.
bool inRange(float v, float from, float to) {
    return v >= from && v < to;
}

// Ctrl is tested by itself as well, so a Ctrl-click counts as a popup click on every platform, not
// just on macOS.
bool isPopupClick(const juce::MouseEvent& e) {
    return e.mods.isPopupMenu() || e.mods.isCtrlDown();
}

}  // namespace

// Repaints only the two parts that show hover effects, the 102 px top band and the 260 px left
// strip, so moving the mouse there does not redraw the list.
void Browser::mouseMove(const juce::MouseEvent& e) {
    hoverPos = e.position;
    repaint(0, 0, getWidth(), std::min(getHeight(), 102));
    repaint(0, 102, std::min(getWidth(), 260), getHeight() - 102);
}

void Browser::mouseExit(const juce::MouseEvent&) {
    // No control reaches negative coordinates, so this position matches none of them. The exit
    // also comes when the mouse moves on to the list, a child component.
    hoverPos = {-1.0f, -1.0f};
    repaint();
}

// Buttons act on release, and a drag in between cancels the click. Focus is taken before that
// check, so any click in the browser gives it the keys. The first area that matches ends the
// method.
void Browser::mouseUp(const juce::MouseEvent& e) {
    grabKeyboardFocus();
    if (isPopupClick(e) || e.mouseWasDraggedSinceMouseDown())
        return;
    const float x = e.position.x;
    const float y = e.position.y;

    if (!tavo::kSingleEdition && inRange(y, 22.0f, 52.0f) && inRange(x, 28.0f, 130.0f)) {
        if (tab != Tab::kits)
            setTab(Tab::kits);
        return;
    }
    if (!tavo::kSingleEdition && inRange(y, 22.0f, 52.0f) && inRange(x, 130.0f, 232.0f)) {
        if (tab != Tab::sounds)
            setTab(Tab::sounds);
        return;
    }
    for (const Jump& j : jumps) {
        if (!j.area.contains(e.position))
            continue;
        // On the sounds tab an entry changes the filter. On the kits tab it only scrolls its
        // heading to the top; the cursor stays, so the marked bank and group do not change.
        if (tab == Tab::sounds) {
            setFilter(j.filter);
        } else if (j.row >= 0 && j.row < static_cast<int>(rows.size())) {
            viewport->setViewPosition(0, rows[static_cast<size_t>(j.row)].y);
        }
        repaint();
        return;
    }
    if (inRange(y, 22.0f, 48.0f)) {
        // The switch has a different place on each tab, so its x has to come from previewX, as it
        // does in paint.
        if (inRange(x, previewX(), previewX() + 92.0f)) {
            // Switching off also silences a preview that is still sounding; switching on plays
            // nothing by itself. The flag changes before the callback, which therefore gets the
            // new state.
            const bool wasOn = previewOn;
            previewOn = !previewOn;
            if (wasOn)
                processor().stopPreview();
            if (host.previewChanged)
                host.previewChanged(previewOn);
            repaint();
            return;
        }
        if (tab == Tab::sounds && !tavo::kSingleEdition) {
            for (int k = 0; k < Kit::kNumChannels; ++k) {
                const float left = 1052.0f + 30.0f * static_cast<float>(k);
                if (inRange(x, left, left + 30.0f)) {
                    // The new channel is set and the remembered sound key dropped before refresh
                    // runs, so that it works from this channel and not from the one just left.
                    channel = k;
                    shownSoundKey.clear();
                    refresh();
                    repaint();
                    return;
                }
            }
        }
        if (inRange(x, 1252.0f, 1336.0f)) {
            load(cursor);
            return;
        }
        if (inRange(x, 1348.0f, 1412.0f)) {
            if (host.close)
                host.close();
            return;
        }
    }
}

// Returns true for the keys it uses; false lets JUCE offer the key to the parent components.
bool Browser::keyPressed(const juce::KeyPress& key) {
    const int code = key.getKeyCode();
    // At the end of the list the step returns the row it started from, so the cursor stops there
    // instead of wrapping round.
    const auto stepDown = [this](int from) {
        const int next = nextItem(from);
        return next >= 0 ? next : from;
    };
    const auto stepUp = [this](int from) {
        const int previous = previousItem(from);
        return previous >= 0 ? previous : from;
    };

    if (code == juce::KeyPress::tabKey) {
        if (tavo::kSingleEdition)
            return false;  // one tab only
        setTab(tab == Tab::kits ? Tab::sounds : Tab::kits);
        return true;
    }
    if (code == juce::KeyPress::returnKey) {
        load(cursor);
        return true;
    }
    if (code == juce::KeyPress::escapeKey) {
        if (host.close)
            host.close();
        return true;
    }
    if (code == juce::KeyPress::spaceKey) {
        preview(cursor);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
        // With the cursor on no item, either arrow starts at the first item.
        int row = firstItem();
        if (isItem(cursor))
            row = code == juce::KeyPress::upKey ? stepUp(cursor) : stepDown(cursor);
        moveCursor(row, true);
        return true;
    }
    if (code == juce::KeyPress::homeKey) {
        moveCursor(firstItem(), true);
        return true;
    }
    if (code == juce::KeyPress::endKey) {
        moveCursor(lastItem(), true);
        return true;
    }
    if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey) {
        int row = firstItem();
        if (isItem(cursor)) {
            row = cursor;
            // A page is 15 single item steps, so headings do not count towards it. With 4 items
            // left, the first 4 steps move and the rest stay on the last item.
            for (int i = 0; i < kPageStep; ++i)
                row = code == juce::KeyPress::pageUpKey ? stepUp(row) : stepDown(row);
        }
        moveCursor(row, true);
        return true;
    }
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && tab == Tab::sounds &&
        !jumps.empty()) {
        // A filter that matches no entry counts as the first one, so the right arrow then goes to
        // entry 1.
        int i = 0;
        for (size_t j = 0; j < jumps.size(); ++j)
            if (jumps[j].filter == filter)
                i = static_cast<int>(j);
        i += code == juce::KeyPress::leftKey ? -1 : 1;
        // Stops at both ends: with 8 entries, going right from index 7 gives 8, which is brought
        // back to 7.
        i = std::clamp(i, 0, static_cast<int>(jumps.size()) - 1);
        setFilter(jumps[static_cast<size_t>(i)].filter);
        return true;
    }
    return false;
}

juce::String Browser::getTooltip() {
    // Passing nullptr converts from screen coordinates and undoes the editor's scaling, so the
    // fixed design positions can be compared directly.
    const auto local = getLocalPoint(nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    return tooltipAt({static_cast<int>(std::lround(local.x)), static_cast<int>(std::lround(local.y))});
}

juce::String Browser::tooltipAt(juce::Point<int> pt) const {
    const int x = pt.x;
    const int y = pt.y;
    // Both ends count here, unlike in inRange, because the point is in whole pixels: 28 to 129 is
    // the same button as 28 up to but not including 130.
    const auto within = [](int v, int from, int to) { return v >= from && v <= to; };
    const bool soundsTab = tab == Tab::sounds;
    const int px = static_cast<int>(previewX());

    if (!tavo::kSingleEdition && within(x, 28, 129) && within(y, 22, 51))
        return "Whole kits from the FACTORY, TECHNO/ELECTRO and USER banks (Tab switches)";
    if (!tavo::kSingleEdition && within(x, 130, 231) && within(y, 22, 51))
        return "Single sounds, to load into one channel (Tab switches)";
    if (within(y, 22, 47)) {
        if (x >= px && x < px + 92)
            return previewOn
                       ? "On: a click or the arrow keys play the kit or sound before you load it. Click to browse in silence"
                       : "Off: browse in silence. Click to hear what you select";
        if (!soundsTab && within(x, 1252, 1335))
            return "Load the selected kit (Enter or double-click). Undo goes back";
        if (soundsTab) {
            for (int k = 0; k < Kit::kNumChannels && !tavo::kSingleEdition; ++k) {
                // Channel index 1 covers 1082 to 1111, the button mouseUp accepts from 1082 up to
                // 1112.
                if (!within(x, 1052 + 30 * k, 1081 + 30 * k))
                    continue;
                const juce::String name = processor().channelNames[static_cast<size_t>(k)];
                return "Load sounds into channel " + juce::String(k + 1) +
                       (name.isNotEmpty() ? " (" + name.toUpperCase() + ")" : juce::String()) +
                       ". Its MIDI note, output, mute and solo stay";
            }
            if (within(x, 1252, 1335))
                return "Load the selected sound into channel " + juce::String(channel + 1) +
                       " (Enter or double-click). Undo goes back";
        }
        if (within(x, 1348, 1411))
            return "Back to the page (Esc)";
    }
    for (const Jump& j : jumps) {
        if (!j.area.contains(juce::Point<float>(static_cast<float>(x), static_cast<float>(y))))
            continue;
        if (!soundsTab)
            return "Jump to " + j.label;
        // The entry with an empty filter is the one that shows the whole list.
        return j.filter.isEmpty() ? juce::String("Every sound") : "Only " + j.label + " sounds";
    }
    return {};
}

// Accepts -1, the value hoverRow has when no row is under the mouse, so callers need no check of
// their own.
void Browser::List::repaintRow(int row) {
    if (row < 0 || row >= static_cast<int>(browser->rows.size()))
        return;
    const Row& r = browser->rows[static_cast<size_t>(row)];
    repaint(0, r.y, getWidth(), r.height);
}

void Browser::List::mouseMove(const juce::MouseEvent& e) {
    const int row = browser->itemAtY(e.getPosition().y);
    if (row == browser->hoverRow)
        return;
    // The old row is repainted before its index is overwritten, to clear its frame. Moves within
    // one row have already returned and cost nothing.
    repaintRow(browser->hoverRow);
    browser->hoverRow = row;
    repaintRow(row);
}

void Browser::List::mouseExit(const juce::MouseEvent&) {
    // repaint only marks the area for later, so the frame is gone by the time the row is drawn,
    // although hoverRow is reset on the next line.
    repaintRow(browser->hoverRow);
    browser->hoverRow = -1;
}

void Browser::List::mouseDown(const juce::MouseEvent& e) {
    Browser& b = *browser;
    b.grabKeyboardFocus();
    const int row = b.itemAtY(e.getPosition().y);
    if (row < 0 || isPopupClick(e))
        return;
    // Set directly and not through moveCursor, which would scroll the list and could put another
    // row under the second click of a double click.
    b.cursor = row;
    // The second press of a double click does not start the preview again.
    if (e.getNumberOfClicks() == 1)
        b.preview(row);
    b.repaintCursorParts();
}

void Browser::List::mouseDoubleClick(const juce::MouseEvent& e) {
    // The row is looked up again from the position; a negative result, where there is no item,
    // loads nothing.
    const int row = browser->itemAtY(e.getPosition().y);
    if (row >= 0)
        browser->load(row);
}

}  // namespace ui
