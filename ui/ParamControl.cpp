/*
 * Turns mouse drags, clicks, wheel events, menu picks and typed or pasted text into integer edits
 * of one host parameter. One-shot changes go through editOnce, while drags and wheel runs open a
 * gesture themselves and call setNow for each step; setNow clamps, tells the host, records the
 * last touched parameter in the Context and ends in refresh, which repaints if something shown has
 * changed. Drag, wheel and one-shot edits share the single gestureOpen flag, so whoever finds a
 * gesture open joins it instead of nesting another. Menus, delayed clicks and the text entry
 * answer later on the message thread, so their callbacks hold a SafePointer and do nothing once
 * the control is gone.
 */
#include "ui/ParamControl.h"

#include "plugin/PluginProcessor.h"
#include "ui/Context.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int kDragThreshold = 3;
constexpr int kClickDelayMs = 420;
constexpr int kWheelCloseMs = 500;
constexpr int kPitchIndex = 25;  // tone_pitch: its wheel step is 2
constexpr int kMaxPasteLength = 39;

// Lower-case ASCII letters, without "+" and white space, as the parameters' own
// text-to-value rule compares texts.
juce::String normalised(const juce::String& text) {
    // Both sides of a comparison pass through here, so "+12 dB" and "12DB" both become "12db".
    return text.removeCharacters("+ \t\r\n\v\f").toLowerCase();
}

// Whether a text starts (after white space) with an optional sign and a digit.
bool startsWithNumber(const juce::String& text) {
    auto t = text.trimStart();
    if (t.startsWithChar('+') || t.startsWithChar('-'))
        t = t.substring(1);
    // Just one sign is skipped and the digit must follow directly: " -5 dB" passes, while "-.5"
    // and "- 5" do not.
    return t.isNotEmpty() && juce::CharacterFunctions::isDigit(t[0]);
}

}  // namespace

DesktopHooks& desktopHooks() {
    // One instance serves the whole process, so a hook set here applies to every control.
    static DesktopHooks hooks;
    return hooks;
}

void showPopup(juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> done) {
    if (target != nullptr)
        menu.setLookAndFeel(&target->getLookAndFeel());
    // A hook replaces the JUCE menu entirely and takes over the duty of calling done.
    if (auto& hook = desktopHooks().showMenu) {
        hook(menu, target, std::move(done));
        return;
    }
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target).withMinimumWidth(120),
                       [done = std::move(done)](int result) {
                           // showMenu passes no function, and calling an empty std::function would
                           // throw.
                           if (done)
                               done(result);
                       });
}

juce::Colour dimmed(juce::Colour colour, bool dim) {
    if (!dim)
        return colour;
    // An opaque colour gives 255 * 0.35 = 89.25, so alpha 89; a colour already translucent fades
    // in proportion.
    const int alpha = std::min(255, juce::roundToInt(colour.getAlpha() * 0.35f));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

ParamControl::ParamControl(Context& context, int channelToUse, int indexToUse)
    : ctx(context), channel(channelToUse), index(indexToUse), param(context.param(channelToUse, indexToUse)) {
    // The Context holds a plain pointer to this control until the destructor removes it, so the
    // Context must outlive its controls.
    ctx.controls.push_back(this);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

ParamControl::~ParamControl() {
    // The gesture is closed first, while param and the processor can still be told; otherwise the
    // host would be left with a begin that has no end.
    if (gestureOpen)
        closeGesture();
    auto& list = ctx.controls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    textEntry.reset();
}

int ParamControl::value() const { return Context::valueOf(param); }

int ParamControl::maxValue() const {
    return param == nullptr ? 0 : juce::roundToInt(param->getNormalisableRange().end);
}

bool ParamControl::isChoice() const {
    // Without a parameter this is false, as dynamic_cast of a null pointer gives null.
    return dynamic_cast<const juce::AudioParameterChoice*>(param) != nullptr;
}

juce::String ParamControl::textOf(int v) const {
    if (param == nullptr)
        return {};
    return param->getText(param->convertTo0to1(static_cast<float>(v)), 64);
}

juce::String ParamControl::caption() const { return dynamicLabel ? dynamicLabel() : label; }

bool ParamControl::dim() const { return inUse && !inUse(); }

juce::String ParamControl::valueText() const {
    const int v = value();
    return uitext::shortValue(index, v, textOf(v));
}

juce::String ParamControl::getTooltip() {
    if (param == nullptr)
        return {};
    const int v = value();
    juce::String tip = param->getName(128) + ": " + uitext::fullValue(index, v, textOf(v));
    if (dim())
        tip += " (not used by this wave)";
    return tip;
}

juce::Rectangle<int> ParamControl::valueArea() const { return getLocalBounds(); }

bool ParamControl::clicked(const juce::MouseEvent&) { return false; }

bool ParamControl::resetsOnDoubleClick() const { return true; }

bool ParamControl::horizontalDrag() const { return false; }

void ParamControl::fillList(juce::PopupMenu& menu) {
    const int current = value();
    // Ids start at 1 because a popup menu reports 0 when dismissed; openList subtracts the 1
    // again. An override must keep this numbering.
    for (int v = 0; v <= maxValue(); ++v)
        menu.addItem(v + 1, uitext::fullValue(index, v, textOf(v)), true, v == current);
}

std::optional<int> ParamControl::valueForText(const juce::String& text) const {
    if (param == nullptr)
        return std::nullopt;
    // The parameter's conversion yields a value for whatever text it gets, so its answer is a
    // candidate that the tests below must confirm.
    const int v = juce::roundToInt(param->convertFrom0to1(param->getValueForText(text)));
    // A choice parameter skips this shortcut: a choice whose name begins with a digit still has to
    // match by its text.
    if (!isChoice() && startsWithNumber(text))
        return v;
    const auto wanted = normalised(text);
    // An empty text, or one of just "+" and blanks, would otherwise equal an empty shown text.
    if (wanted.isEmpty())
        return std::nullopt;
    const auto shown = textOf(v);
    // If the candidate's text is "Low pass", then "low pass", "LOWPASS" and "low" all confirm it,
    // while "high" gives no value.
    if (normalised(shown) == wanted || normalised(shown.upToFirstOccurrenceOf(" ", false, false)) == wanted)
        return v;
    return std::nullopt;
}

// Needs a parameter and no open gesture; the callers check both. Each call must be matched by one
// closeGesture, or the host and the processor keep an edit open.
void ParamControl::openGesture() {
    gestureOpen = true;
    param->beginChangeGesture();
    if (ctx.processor != nullptr)
        ctx.processor->beginEdit();
}

void ParamControl::closeGesture() {
    gestureOpen = false;
    param->endChangeGesture();
    if (ctx.processor != nullptr)
        ctx.processor->endEdit();
}

void ParamControl::editOnce(int v) {
    if (param == nullptr)
        return;
    // For example, a reset within 500 ms of the last wheel event becomes part of the wheel's
    // gesture, which the timer then closes.
    if (gestureOpen) {
        setNow(v);
        return;
    }
    openGesture();
    setNow(v);
    closeGesture();
}

void ParamControl::setNow(int v) {
    if (param == nullptr)
        return;
    // Drags and wheel steps hand over unbounded numbers: with a maximum of 100, a request for 130
    // becomes 100 and one for -4 becomes 0.
    v = std::clamp(v, 0, maxValue());
    if (v != value())
        param->setValueNotifyingHost(param->convertTo0to1(static_cast<float>(v)));
    // Recorded even when the value stayed the same, so touching a control that already stands at
    // its limit counts too.
    ctx.lastParam = param;
    ctx.lastChannel = channel;
    ctx.lastIndex = index;
    refresh();
}

void ParamControl::refresh() {
    const int v = value();
    const auto text = caption();
    const bool used = !dim();
    const auto& palette = theme::palette();
    const auto colour = silenced(ctx, channel) ? palette.bgMuted : palette.bg;
    // shownValue starts at -1, outside the value range, so the first call repaints. Later calls
    // with nothing changed cost just the comparison.
    if (v == shownValue && text == shownLabel && used == shownInUse && colour == shownColour)
        return;
    shownValue = v;
    shownLabel = text;
    shownInUse = used;
    shownColour = colour;
    repaint();
}

void ParamControl::reset() {
    if (param == nullptr)
        return;
    editOnce(juce::roundToInt(param->convertFrom0to1(param->getDefaultValue())));
}

void ParamControl::mouseEnter(const juce::MouseEvent&) {
    hover = true;
    repaint();
}

void ParamControl::mouseExit(const juce::MouseEvent&) {
    hover = false;
    repaint();
}

void ParamControl::mouseDown(const juce::MouseEvent& e) {
    dragging = false;
    pressed = false;
    if (param == nullptr)
        return;
    // The popup test comes before the Command test, so a right click with Command held opens the
    // menu and does not reset.
    if (e.mods.isPopupMenu()) {
        showMenu();
    } else if (e.mods.isCommandDown()) {
        reset();
    } else {
        // Set in this branch alone: after a menu or a reset, the drag and release that follow find
        // pressed false and do nothing.
        pressed = true;
        dragBase = 0.0f;
        dragStartValue = static_cast<float>(value());
        dragShift = e.mods.isShiftDown();
    }
}

void ParamControl::mouseDrag(const juce::MouseEvent& e) {
    if (!pressed && !dragging)
        return;
    const auto offset = e.getOffsetFromDragStart();
    // Screen y grows downward, so subtracting it makes upward positive. With horizontal drags
    // allowed, 10 px right and 5 px up give 15, while right and down cancel each other.
    const int d = (horizontalDrag() ? offset.x : 0) - offset.y;
    if (!dragging) {
        // Sideways movement on a control without horizontal drags leaves d at 0, so the press
        // remains a click.
        if (std::abs(d) < kDragThreshold)
            return;
        dragging = true;
        pressed = false;
        // A wheel run may have left its gesture open; a second begin would unbalance the begin and
        // end calls.
        if (!gestureOpen)
            openGesture();
    }
    const bool shift = e.mods.isShiftDown();
    // The new rate must count from here, or the value would jump. With a maximum of 100, 50 px up
    // from 40 gives 60; pressing Shift then sets start 60 and base 50, and 50 px more adds 5.
    // Without the new base, 100 px at the slow rate from 40 would give 50.
    if (shift != dragShift) {
        dragShift = shift;
        dragStartValue = static_cast<float>(value());
        dragBase = static_cast<float>(d);
    }
    const float m = static_cast<float>(d) - dragBase;
    float v = 0.0f;
    if (isChoice())
        v = m / (shift ? 28.0f : 14.0f) + dragStartValue;
    else
        v = m * static_cast<float>(maxValue()) / (shift ? 1000.0f : 250.0f) + dragStartValue;
    // The value is worked out from the start of the drag, not from the last event, so rounding
    // does not pile up. Overshoot counts as well: with a maximum of 100, 300 px up from 0 asks for
    // 120, and the first 50 px back leave it at 100.
    setNow(juce::roundToInt(v));
}

void ParamControl::mouseUp(const juce::MouseEvent& e) {
    if (dragging) {
        dragging = false;
        if (gestureOpen)
            closeGesture();
        return;
    }
    if (!pressed)
        return;
    pressed = false;
    // The control's kind gets the click first; a true answer ends the handling before a delayed
    // action is set up.
    if (clicked(e))
        return;
    // The second release of a double click schedules nothing; mouseDoubleClick follows it.
    if (e.getNumberOfClicks() > 1)
        return;
    // A choice opens its list from anywhere on the control, other kinds react just inside
    // valueArea.
    if (!isChoice() && !valueArea().contains(e.getPosition()))
        return;
    // The callback acts only if its number is still the latest. A click takes 1, a double click
    // raises the count to 2, and the callback that comes due after 420 ms finds 2 and drops out.
    const int serial = ++clickSerial;
    juce::Timer::callAfterDelay(kClickDelayMs, [safe = SafePointer<ParamControl>(this), serial] {
        if (safe == nullptr || safe->clickSerial != serial)
            return;
        if (safe->isChoice())
            safe->openList();
        else
            safe->openTextEntry();
    });
}

void ParamControl::mouseDoubleClick(const juce::MouseEvent& e) {
    // Returning before the serial is raised lets the first click's delayed action go ahead in a
    // kind that does not reset.
    if (e.mods.isPopupMenu() || !resetsOnDoubleClick())
        return;
    ++clickSerial;
    reset();
}

void ParamControl::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    if (dragging || param == nullptr)
        return;
    // The stronger axis wins, with the horizontal one negated. Undoing isReversed next makes the
    // result independent of the system's scroll direction setting.
    float amount = std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        amount = -amount;
    // A notched wheel counts one step per event whatever its delta; a smooth one counts 12 steps
    // per unit of delta.
    const float contribution = wheel.isSmooth ? amount * 12.0f
                                              : static_cast<float>((amount > 0.0f) - (amount < 0.0f));
    wheelRemainder += contribution;
    // Whole steps are used and the fraction waits for the next event: two smooth deltas of 0.05
    // add 0.6 each, so the first gives no step and the second gives one, with 0.2 left. An event
    // without a whole step opens no gesture.
    const int n = static_cast<int>(wheelRemainder);  // toward zero
    if (n == 0)
        return;
    wheelRemainder -= static_cast<float>(n);
    int step = 1;
    // A step is a fiftieth of the range but at least 1: a maximum of 127 gives 3, a maximum of 10
    // gives 1. Shift and choice parameters move by single values.
    if (!isChoice() && !e.mods.isShiftDown())
        step = index == kPitchIndex ? 2 : std::max(1, juce::roundToInt(maxValue() / 50.0f));
    if (!wheelGesture) {
        wheelGesture = true;
        if (!gestureOpen)
            openGesture();
    }
    setNow(value() + n * step);
    // Starting a running timer restarts its countdown, so the gesture lasts until the wheel has
    // rested for the full time.
    startTimer(kWheelCloseMs);
}

void ParamControl::timerCallback() {
    // A JUCE timer repeats until stopped, and one call is enough here.
    stopTimer();
    if (!wheelGesture)
        return;
    wheelGesture = false;
    if (gestureOpen)
        closeGesture();
}

// Reads param without a check; mouseDown calls it after ruling out null.
void ParamControl::showMenu() {
    juce::PopupMenu menu;
    const SafePointer<ParamControl> safe(this);
    menu.addSectionHeader(param->getName(128));
    menu.addItem("Reset to default (" + param->getText(param->getDefaultValue(), 64) + ")", [safe] {
        if (safe != nullptr)
            safe->reset();
    });
    if (isChoice())
        menu.addItem("Choose from the list...", [safe] {
            if (safe != nullptr)
                safe->openList();
        });
    else
        menu.addItem("Type a value...", [safe] {
            if (safe != nullptr)
                safe->openTextEntry();
        });
    menu.addSeparator();
    menu.addItem("Copy value", [safe] {
        if (safe == nullptr)
            return;
        // The parameter's own full text is copied rather than the compact valueText, as that is
        // the form valueForText compares against.
        const auto text = safe->param->getCurrentValueAsText();
        if (auto& hook = desktopHooks().copyText)
            hook(text);
        else
            juce::SystemClipboard::copyTextToClipboard(text);
    });
    const auto& clip = desktopHooks().clipboardText;
    // The clipboard is read while the menu is built and the text is kept in the item, so what gets
    // pasted is what the menu showed, even if the clipboard changes meanwhile.
    const auto pasted = (clip ? clip() : juce::SystemClipboard::getTextFromClipboard()).trim();
    const bool canPaste = pasted.length() >= 1 && pasted.length() <= kMaxPasteLength;
    menu.addItem(canPaste ? "Paste value (" + pasted + ")" : juce::String("Paste value"), canPaste, false,
                 [safe, pasted] {
                     if (safe == nullptr)
                         return;
                     // A text that names no value leaves the parameter untouched.
                     if (const auto v = safe->valueForText(pasted))
                         safe->editOnce(*v);
                 });

    // The host's own items for this parameter, inside a host that offers them.
    if (ctx.processor != nullptr)
        if (auto* editor = ctx.processor->getActiveEditor())
            if (auto* host = editor->getHostContext())
                if (auto hostMenu = host->getContextMenuForParameter(param)) {
                    const auto items = hostMenu->getEquivalentPopupMenu();
                    bool any = false;
                    // Looks for one real item first, so a host menu that is empty or holds just
                    // separators adds no stray line.
                    for (juce::PopupMenu::MenuItemIterator it(items); it.next() && !any;)
                        any = !it.getItem().isSeparator;
                    if (any) {
                        menu.addSeparator();
                        for (juce::PopupMenu::MenuItemIterator it(items); it.next();)
                            menu.addItem(it.getItem());
                    }
                }
    // No result handler is needed, since the items built above carry their own actions.
    showPopup(menu, this, nullptr);
}

void ParamControl::openList() {
    if (param == nullptr)
        return;
    juce::PopupMenu menu;
    fillList(menu);
    showPopup(menu, this, [safe = SafePointer<ParamControl>(this)](int result) {
        if (result > 0 && safe != nullptr)
            safe->editOnce(result - 1);
    });
}

void ParamControl::openTextEntry() {
    if (param == nullptr)
        return;
    if (isChoice()) {
        openList();
        return;
    }
    textEntry = std::make_unique<juce::TextEditor>();
    auto* entry = textEntry.get();

    const auto area = valueArea();
    // The entry is centred on the value area, at least 76 x 22, and may reach 20 px beyond the
    // control on each side. For a control 30 wide, x would be 15 - 38 = -23; it is raised to -20
    // and the width cut to 70, so the entry spans -20 to 50.
    const int w = std::max(area.getWidth(), 76);
    const int h = std::max(area.getHeight(), 22);
    int x = area.getX() + area.getWidth() / 2 - w / 2;
    int y = area.getY() + area.getHeight() / 2 - h / 2;
    x = std::max(-20, std::min(x, getWidth() + 20 - w));
    y = std::max(-20, std::min(y, getHeight() + 20 - h));
    entry->setBounds(x, y, std::min(w, getWidth() + 40), std::min(h, getHeight() + 40));

    entry->setFont(ui::label(15.0f, false, 0.045f));
    entry->setJustification(juce::Justification::centred);
    entry->setIndents(2, 2);
    entry->setBorder(juce::BorderSize<int>(1));
    entry->setText(param->getCurrentValueAsText(), false);
    entry->selectAll();

    // Return and focus loss arrive as posted messages, and hiding the entry posts a
    // focus loss of its own: closeTextEntry acts only for the entry still open, so
    // Escape never commits and Return commits once.
    const SafePointer<ParamControl> safe(this);
    // The raw entry pointer serves just as an identity for closeTextEntry to compare, and is not
    // dereferenced through it.
    entry->onReturnKey = [safe, entry] {
        if (safe != nullptr)
            safe->closeTextEntry(entry, true);
    };
    entry->onFocusLost = [safe, entry] {
        if (safe != nullptr)
            safe->closeTextEntry(entry, true);
    };
    entry->onEscapeKey = [safe, entry] {
        if (safe != nullptr)
            safe->closeTextEntry(entry, false);
    };
    addAndMakeVisible(*entry);
    // Focus comes last, because a component can take it only once it is showing.
    entry->grabKeyboardFocus();
}

void ParamControl::closeTextEntry(juce::TextEditor* entry, bool commit) {
    if (textEntry == nullptr || textEntry.get() != entry)
        return;
    // From here on the entry is no longer the open one; it is deleted once the
    // messages it has posted are through.
    std::shared_ptr<juce::TextEditor> closing(textEntry.release());
    if (commit)
        if (const auto v = valueForText(closing->getText()))
            editOnce(*v);
    closing->setVisible(false);
    // This may run inside one of the entry's own callbacks, so deleting it here would destroy it
    // while in use. The shared_ptr is there because callAsync takes a std::function, whose
    // captures must be copyable. If the control is destroyed first, the entry has no parent left
    // and is simply freed.
    juce::MessageManager::callAsync([closing] {
        if (auto* parent = closing->getParentComponent())
            parent->removeChildComponent(closing.get());
    });
}

}  // namespace ui
