#pragma once

// The base of every control bound to one host parameter (knobs, segment rows, toggle
// boxes, the wave selector, value texts, level bars). It owns the input rules and the
// edit gestures; the kinds only paint and override a few virtual decisions.
//
// Input: a vertical drag (rightward too where horizontalDrag() says so) moves the whole
// range over 250 px (1000 px with Shift; choice parameters one step per 14 px, 28 with
// Shift) once the mouse has moved 3 px; pressing or releasing Shift mid-drag changes the
// rate from where the value stands. The wheel steps the value; a run of wheel events is
// one gesture, closed 500 ms after the last. A single click acts 420 ms later (the value
// list of a choice parameter, else the text entry), so that a double click (reset to the
// default) can cancel it; Command-click resets at once; a popup click opens the menu.
//
// Every change is an edit gesture: the parameter's change gesture, then the processor's
// beginEdit; setValueNotifyingHost only when the integer value changes; the gesture's
// end, then endEdit. A destroyed control closes the gesture it has open.
//
// Values are integers 0..max (max = the range end, rounded). Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

class Context;

// Where controls show their menus and reach the clipboard. Empty members use JUCE's
// asynchronous popup menus and the system clipboard; headless tests fill them to read
// and answer menus and to keep a clipboard of their own.
struct DesktopHooks {
    std::function<void(juce::PopupMenu&, juce::Component* target, std::function<void(int)> done)>
        showMenu;
    std::function<void(const juce::String&)> copyText;
    std::function<juce::String()> clipboardText;
};
DesktopHooks& desktopHooks();

// Shows a menu for a control: with the target's look and feel, at the target, at least
// 120 wide; done (when set) receives the chosen item id, 0 when dismissed.
void showPopup(juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> done);

// A palette colour at 0.35 of its alpha (rounded, capped at 255) when dim is set: how a
// control draws a parameter the channel's wave does not use.
juce::Colour dimmed(juce::Colour colour, bool dim);

class ParamControl : public juce::Component, public juce::TooltipClient, public juce::Timer {
public:
    ParamControl(Context& ctx, int channel, int index);
    ~ParamControl() override;

    // The text the control shows for its value: the compact form of the parameter's
    // own text (uitext::shortValue).
    virtual juce::String valueText() const;
    // "Name: spelled-out value", plus " (not used by this wave)" when inUse says so.
    juce::String getTooltip() override;
    // The area whose click opens the text entry; the whole control by default.
    virtual juce::Rectangle<int> valueArea() const;
    // A kind that handles a click itself returns true (no delayed click then).
    virtual bool clicked(const juce::MouseEvent&);
    virtual bool resetsOnDoubleClick() const;
    // True lets rightward drags raise the value as upward ones do.
    virtual bool horizontalDrag() const;
    // The value list: one item per value (id value + 1), the current one ticked.
    virtual void fillList(juce::PopupMenu& menu);
    // Closes the wheel gesture 500 ms after the last wheel event.
    void timerCallback() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // Sets a value (clamped to 0..max) inside an open gesture; the host hears of it
    // only when the integer value changes. The control becomes the last touched one.
    void setNow(int value);
    // Repaints when the value, caption, in-use state or muted colour changed.
    void refresh();
    // Sets the parameter's default in a gesture of its own.
    void reset();
    // A one-shot edit: only setNow inside an open gesture, else a gesture of its own.
    void editOnce(int v);
    // The value list, and the text entry (the list for a choice parameter).
    void openList();
    void openTextEntry();

    // The current integer value (0 without a parameter), the largest value, whether
    // the parameter is a choice, and the parameter's own text of a value.
    int value() const;
    int maxValue() const;
    bool isChoice() const;
    juce::String textOf(int v) const;
    // The caption shown: dynamicLabel's when set, else label.
    juce::String caption() const;
    // Whether the control draws dimmed: inUse is set and answers false.
    bool dim() const;
    // The value a text names, by the parameter's own rule; nothing when the text names
    // no value (not a number, nor the text or first word of any value's text).
    std::optional<int> valueForText(const juce::String& text) const;

    juce::String label;
    std::function<juce::String()> dynamicLabel;
    std::function<bool()> inUse;
    Context& ctx;
    int channel;
    int index;
    juce::RangedAudioParameter* param;
    bool hover = false;
    int shownValue = -1;
    juce::String shownLabel;
    bool shownInUse = true;
    juce::Colour shownColour;
    bool gestureOpen = false;
    bool wheelGesture = false;
    bool dragging = false;
    bool pressed = false;
    float dragBase = 0.0f;
    float dragStartValue = 0.0f;
    bool dragShift = false;
    float wheelRemainder = 0.0f;
    int clickSerial = 0;
    std::unique_ptr<juce::TextEditor> textEntry;

private:
    void showMenu();
    void openGesture();
    void closeGesture();
    void closeTextEntry(juce::TextEditor* entry, bool commit);

    JUCE_DECLARE_NON_COPYABLE(ParamControl)
};

}  // namespace ui
