#pragma once

// The tone wave: its code in the display face, its name, and the counter
// "WAVE n / 40", in a 1 px frame. The list groups the waves under eight headers in
// four columns.

#include "ui/ParamControl.h"

namespace ui {

class WaveSelector : public ParamControl {
public:
    using ParamControl::ParamControl;

    void fillList(juce::PopupMenu& menu) override;
    void paint(juce::Graphics&) override;

    // The list's header for a wave, and whether a new column starts at it.
    static const char* categoryOf(int wave);
    static bool startsColumn(int wave) { return wave == 9 || wave == 22 || wave == 35; }
};

}  // namespace ui
