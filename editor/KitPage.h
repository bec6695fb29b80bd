#pragma once

// Page 0 of the editor: the whole kit at a glance. The left band holds save, random
// kit, undo and redo, the echo sync with its division and tempo, the MIDI input
// channel and the readout of the last touched parameter; six channel columns fill the
// rest.

#include "editor/Actions.h"
#include "editor/KitColumn.h"
#include "editor/Readout.h"
#include "ui/ActionText.h"
#include "ui/SetupRow.h"
#include "ui/ToggleBox.h"
#include "ui/ValueText.h"

#include <memory>
#include <vector>

namespace ui {

class KitPage : public juce::Component {
public:
    KitPage(Context& context, Actions& actions);
    ~KitPage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // One tick of the editor timer: the readout, the MIDI IN row, the enabled state of
    // undo and redo, and every column.
    void refreshShown(double now);

    Context& context;
    Actions& actions;
    ActionText save;
    ActionText randomKit;
    ActionText undo;
    ActionText redo;
    ToggleBox sync;
    ValueText echoDivision;
    ValueText echoTempo;
    SetupRow midiIn;
    Readout readout;
    std::vector<std::unique_ptr<KitColumn>> columns;
};

// The MIDI IN row's text: "OMNI" for 0, else the channel number.
juce::String midiInText(int v);

}  // namespace ui
