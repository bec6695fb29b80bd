#pragma once

// One channel's column on the kit page: the big channel number, the wave, the name and
// the MIDI note in its upper band, the mute, solo and mute-group switches with the
// channel's state tag, eight knobs and the level and pan at the foot. A click on the
// band shows the channel's page (on the name 400 ms later, so that a double click can
// rename the channel instead); a right click there opens the channel menu.

#include "editor/Actions.h"
#include "editor/NameEntry.h"
#include "ui/Knob.h"
#include "ui/LevelBar.h"
#include "ui/ToggleBox.h"
#include "ui/ValueText.h"

#include <memory>
#include <vector>

namespace ui {

class KitColumn : public juce::Component, public juce::TooltipClient {
public:
    KitColumn(Context& context, Actions& actions, int channel);
    ~KitColumn() override;

    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;

    // The size of the name area at (14, 110): the column's width less 40 and the note
    // name's width, 24 high.
    juce::Point<float> nameArea() const;
    // The name rectangle (14, 110) with the name area's size.
    juce::Rectangle<float> nameRect() const;

    // One tick of the editor timer: repaints the whole column when its muted state,
    // name, wave, note or tag changed, only the flash band when just the flash did.
    void refreshShown(double now);

    // Parameter indexes of the eight knobs, in order.
    static const int kKnobParams[8];

    Context& context;
    Actions& actions;
    const int channel;
    NameEntry nameEntry;
    int clickCount = 0;
    ToggleBox mute;
    ToggleBox solo;
    ToggleBox group;
    std::vector<std::unique_ptr<Knob>> knobs;
    ValueText level;
    ValueText pan;
    LevelBar levelBar;
    bool lastMuted = false;
    bool lastFlash = false;
    juce::String lastNameWave;
    juce::String lastNoteTag;

private:
    juce::String noteText() const;
    juce::String channelName() const;
    int waveValue() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE(KitColumn)
};

}  // namespace ui
