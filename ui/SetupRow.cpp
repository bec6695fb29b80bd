/*
 * Shows one integer setting and turns mouse gestures into new values. The row does not own the
 * value: get is asked afresh for painting, tooltips, menus and drags, and changes go out through
 * set, followed by refresh, which repaints only when the value or its text differs from the last
 * one noted. A click waits on a timer so that a double click can cancel it through clickSerial.
 * Menu and timer callbacks run later, so they hold a SafePointer and do nothing once the row is
 * gone.
 */
#include "ui/SetupRow.h"

#include "ui/ParamControl.h"
#include "ui/Theme.h"

#include <algorithm>

namespace ui {

namespace {

constexpr int kClickDelayMs = 420;
constexpr int kFlatListLimit = 24;  // ranges of fewer steps than this list flat
constexpr int kBlock = 12;          // values per sub-menu

}  // namespace

SetupRow::SetupRow(juce::String labelText, juce::String tooltipText, std::function<int()> getter,
                   std::function<void(int)> setter, std::function<juce::String(int)> textOf, int minimum,
                   int maximum, int defaultVal)
    : label(std::move(labelText)), tooltip(std::move(tooltipText)), get(std::move(getter)), set(std::move(setter)),
      text(std::move(textOf)), minValue(minimum), maxValue(maximum), defaultValue(defaultVal) {
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

int SetupRow::clamped(int v) const { return std::max(minValue, std::min(v, maxValue)); }

void SetupRow::store(int v) {
    set(v);
    refresh();
}

void SetupRow::refresh() {
    const int v = get();
    const auto t = text(v);
    // The text is compared as well, since the same number can come to read differently.
    if (v == shownValue && t == shownText)
        return;
    shownValue = v;
    shownText = t;
    repaint();
}

juce::String SetupRow::getTooltip() { return tooltip + ": " + text(get()); }

bool SetupRow::held(const juce::ModifierKeys& mods) {
    return mods.isRightButtonDown() || mods.isCtrlDown() || mods.isCommandDown();
}

juce::PopupMenu SetupRow::makeMenu() {
    juce::PopupMenu menu;
    menu.addSectionHeader(tooltip);
    menu.addItem("Reset to default (" + text(defaultValue) + ")",
                 [safe = SafePointer<SetupRow>(this)] {
                     if (safe != nullptr)
                         safe->store(safe->defaultValue);
                 });
    if (menuExtras)
        menuExtras(menu);
    return menu;
}

juce::PopupMenu SetupRow::makeList() {
    juce::PopupMenu menu;
    const int current = get();
    // Ids count from 1 at minValue, leaving 0 for a dismissed menu: with minValue -2, value 3 gets
    // id 6, and openList turns that back into -2 + 6 - 1 = 3.
    auto addValues = [&](juce::PopupMenu& m, int from, int to) {
        for (int v = from; v <= to; ++v)
            m.addItem(v - minValue + 1, text(v), true, v == current);
    };
    if (maxValue - minValue < kFlatListLimit) {
        addValues(menu, minValue, maxValue);
    } else {
        // A range of 0 to 127 gives eleven sub-menus, from 0 to 11 up to a short last one of 120
        // to 127.
        for (int b = minValue; b <= maxValue; b += kBlock) {
            const int e = std::min(b + kBlock - 1, maxValue);
            juce::PopupMenu block;
            addValues(block, b, e);
            menu.addSubMenu(text(b) + " to " + text(e), block, true, nullptr, b <= current && current <= b + kBlock - 1);
        }
    }
    if (menuExtras) {
        menu.addSeparator();
        menuExtras(menu);
    }
    return menu;
}

void SetupRow::openList() {
    auto menu = makeList();
    showPopup(menu, this, [safe = SafePointer<SetupRow>(this)](int result) {
        if (result > 0 && safe != nullptr)
            safe->store(safe->minValue + result - 1);
    });
}

void SetupRow::mouseEnter(const juce::MouseEvent&) { repaint(); }

void SetupRow::mouseExit(const juce::MouseEvent&) { repaint(); }

void SetupRow::mouseDown(const juce::MouseEvent& e) {
    dragged = false;
    dragStartValue = get();
    dragStartY = e.position.y;
    if (e.mods.isPopupMenu()) {
        auto menu = makeMenu();
        showPopup(menu, this, nullptr);
    } else if (e.mods.isCommandDown()) {
        store(defaultValue);
    }
}

void SetupRow::mouseDrag(const juce::MouseEvent& e) {
    if (held(e.mods))
        return;
    const float d = dragStartY - e.position.y;
    if (!dragged) {
        if (std::abs(d) < 3.0f)
            return;
        dragged = true;
    }
    const float step = e.mods.isShiftDown() ? 20.0f : 10.0f;
    // Worked out from the value at mouse down and the whole distance, so rounding does not add up:
    // from 60, 34 px upwards gives 63, or 62 with Shift. Travel beyond a limit has to be undone
    // before the value moves back.
    const int v = clamped(dragStartValue + juce::roundToInt(d / step));
    if (v != get())
        set(v);
    refresh();
}

void SetupRow::mouseUp(const juce::MouseEvent& e) {
    if (dragged || held(e.mods) || e.getNumberOfClicks() > 1)
        return;
    // The timer opens the list only if its serial is still the latest; a further click or a double
    // click raises clickSerial and so cancels it.
    const int serial = ++clickSerial;
    juce::Timer::callAfterDelay(kClickDelayMs, [safe = SafePointer<SetupRow>(this), serial] {
        if (safe != nullptr && safe->clickSerial == serial)
            safe->openList();
    });
}

void SetupRow::mouseDoubleClick(const juce::MouseEvent& e) {
    if (e.mods.isPopupMenu())
        return;
    ++clickSerial;
    store(defaultValue);
}

void SetupRow::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    if (wheel.deltaY == 0.0f)
        return;
    // Undoing the reversal ties the step to the wheel's physical direction. Only the sign counts,
    // so a large delta still moves one step.
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    const int v = clamped(get() + (delta > 0.0f ? 1 : -1));
    if (v != get())
        set(v);
    refresh();
}

void SetupRow::paint(juce::Graphics& g) {
    const auto& p = theme::palette();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const auto font = ui::label(14.0f, false, 0.045f);
    g.setColour(isMouseOver() ? p.ink : p.inkDim);
    drawText(g, label, {0.0f, 0.0f, W, H}, font, juce::Justification::centredLeft);
    g.setColour(p.ink);
    drawText(g, text(get()), {0.45f * W, 0.0f, std::max(0.0f, W - 0.45f * W), H}, font,
             juce::Justification::centredRight);
}

}  // namespace ui
