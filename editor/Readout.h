#pragma once

// The readout of the parameter touched last: a thin rule, the head "LAST TOUCHED"
// with the parameter's name, and its value large below, a trailing unit of up to
// four characters drawn at half size. The editor's timer calls refresh(), which
// repaints only when the name or the value text changed. It ignores the mouse.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui {

class Context;

class Readout : public juce::Component {
public:
    explicit Readout(Context& context);

    void paint(juce::Graphics& g) override;
    // Repaints when the last touched parameter's name or value text changed.
    void refresh();

    // A value text split into a number and a unit: the unit is the part after the
    // last space when that space is not the first character and the part has at most
    // four characters with a letter; otherwise the whole text is the number.
    struct Split {
        juce::String number, unit;
    };
    static Split split(const juce::String& text);
    // The display font size (34 down to 12) at which a split text fits a width.
    static float fitSize(const Split& s, float width);
    // The value text of the last touched parameter (empty without one).
    juce::String valueText() const;

    Context* context;
    juce::String shown;
};

}  // namespace ui
