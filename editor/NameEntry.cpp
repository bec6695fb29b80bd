/*
 * Creates the rename field, and ends each entry through finish(), whichever of Return, Escape or
 * focus loss comes first. The field is hidden first and deleted later, and its visibility marks
 * whether the entry is still running.
 */
#include "editor/NameEntry.h"

#include "content/Kit.h"
#include "plugin/PluginProcessor.h"
#include "ui/Context.h"
#include "ui/Theme.h"

namespace ui {

void NameEntry::open(juce::Component& parent, juce::Rectangle<int> area, float fontSize, Context& context,
                     int channel) {
    editor.reset();
    editor = std::make_unique<juce::TextEditor>(juce::String());
    editor->setBounds(area.withHeight(std::max(22, area.getHeight())));
    editor->setFont(ui::label(fontSize, true, 0.08f));
    editor->setJustification(juce::Justification::centredLeft);
    editor->setIndents(4, 0);
    editor->setBorder(juce::BorderSize<int>(1));
    editor->setInputRestrictions(16);
    // Only a channel the program shows has a name to edit (Tavo Vivor Single:
    // channel 1 alone).
    juce::String name;
    if (context.processor != nullptr && channel >= 0 && channel < PluginProcessor::kExposedChannels)
        name = context.processor->channelNames[static_cast<size_t>(channel)];
    editor->setText(name, false);
    editor->selectAll();
    editor->setTooltip("Up to 16 characters. Enter keeps it, Escape cancels, empty shows the wave");

    // The callbacks may run after the parent or the field has gone, so both are held by pointers
    // that turn null on deletion.
    juce::Component::SafePointer<juce::Component> owner(&parent);
    FieldPointer field = editor.get();
    field->onReturnKey = [this, field, owner, &context, channel] { finish(field, owner, context, channel, true); };
    field->onEscapeKey = [this, field, owner, &context, channel] { finish(field, owner, context, channel, false); };
    field->onFocusLost = [this, field, owner, &context, channel] { finish(field, owner, context, channel, true); };

    field->setVisible(true);
    parent.addAndMakeVisible(field);
    // Focus comes last because a component can take it only once it is on screen.
    field->grabKeyboardFocus();
}

void NameEntry::finish(FieldPointer field, juce::Component::SafePointer<juce::Component> parent, Context& context,
                       int channel, bool commit) {
    // The parent is tested first, since the owner of this object may have gone with it. Hiding the
    // field below can cause a focus loss that calls finish() again; that second call stops at the
    // visibility test.
    if (parent == nullptr || field == nullptr || editor.get() != field.getComponent() || !field->isVisible()) return;
    field->setVisible(false);
    auto* processor = context.processor;
    if (commit && processor != nullptr) {
        const juce::String typed = field->getText();
        processor->beginEdit();
        if (channel >= 0 && channel < PluginProcessor::kExposedChannels) {
            const juce::String cleaned = Kit::cleanChannelName(typed);
            auto& stored = processor->channelNames[static_cast<size_t>(channel)];
            if (cleaned != stored) {
                stored = cleaned;
                processor->updateHostDisplay(
                    juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged(true));
            }
        }
        processor->endEdit();
    }
    // This runs inside one of the field's own callbacks, so deleting the field here would destroy
    // the function being executed. By the time the posted call runs, a new entry may have replaced
    // the field, hence the comparison.
    juce::MessageManager::callAsync([this, field, parent] {
        if (parent != nullptr && field != nullptr && editor.get() == field.getComponent()) editor.reset();
    });
    parent->repaint();
}

}  // namespace ui
