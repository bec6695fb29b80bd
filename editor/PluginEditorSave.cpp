// Saving the kit to the USER bank: the "Save kit" dialog and the store behind it.
// UserBank::store writes "User Bank.json" (re-reading it first under a lock shared
// with other programs, so kits they stored survive; setting aside a file it cannot
// read instead of writing over it).

#include "content/UserBank.h"
#include "editor/PluginEditor.h"
#include "editor/PluginEditorContent.h"

namespace {

constexpr const char* kNameField = "name";
constexpr const char* kSlotField = "slot";

// The name field's colours from the live palette.
void colourNameField(juce::TextEditor& field) {
    const auto& p = ui::theme::palette();
    field.setColour(juce::TextEditor::backgroundColourId, p.fieldBg);
    field.setColour(juce::TextEditor::textColourId, p.fieldInk);
    field.setColour(juce::TextEditor::highlightedTextColourId, p.fieldInk);
    field.setColour(juce::CaretComponent::caretColourId, p.fieldInk);
    field.setColour(juce::TextEditor::outlineColourId, p.fieldBg);
    field.setColour(juce::TextEditor::focusedOutlineColourId, p.fieldBg);
    field.setColour(juce::TextEditor::highlightColourId,
                    ui::theme::current() == ui::theme::red ? p.inkDim : p.fieldInk.withAlpha(juce::uint8{0x33}));
    field.applyColourToAllText(p.fieldInk, true);
}

}  // namespace

int PluginEditor::proposedSlot() const {
    int slot = 0;
    if (processor.presetBank == PluginProcessor::kPresetUserBank) {
        slot = processor.presetIndex;
    } else {
        for (int i = 0; i < UserBank::kNumSlots; ++i)
            if (processor.userBank.isInit(i)) {
                slot = i;
                break;
            }
    }
    return juce::jlimit(0, UserBank::kNumSlots - 1, slot);
}

juce::String PluginEditor::proposedName(int slot) const {
    if (processor.kitName == Kit::kInitName) return "KIT " + juce::String(slot + 1);
    return processor.kitName;
}

void PluginEditor::saveToUserBank() {
    const int slot = proposedSlot();
    dialogs::Spec spec;
    spec.title = "Save kit";
    spec.message = "Store the kit in the USER bank.";
    spec.fields.push_back({kNameField, "Name", proposedName(slot)});
    dialogs::Choice slots{kSlotField, "Slot (a stored kit in it is replaced)", {}, slot};
    for (int i = 0; i < UserBank::kNumSlots; ++i)
        slots.items.add(juce::String(i + 1).paddedLeft('0', 3) + "  " + processor.userBank.kit(i).name);
    spec.choices.push_back(slots);
    spec.buttons.push_back({"Save", 1, juce::KeyPress(juce::KeyPress::returnKey)});
    spec.buttons.push_back({"Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey)});

    showDialog(
        spec,
        [this](const dialogs::Answer& answer) {
            // Runs only while the editor lives (showDialog sees to it).
            if (answer.result != 1) return;
            const int chosen = answer.selected.empty() ? -1 : answer.selected[0];
            storeKit(std::max(chosen, 0), answer.texts.empty() ? juce::String() : answer.texts[0]);
        },
        [](juce::AlertWindow& window) {
            if (auto* field = window.getTextEditor(kNameField)) colourNameField(*field);
        });
}

void PluginEditor::storeKit(int slot, const juce::String& name) {
    slot = juce::jlimit(0, UserBank::kNumSlots - 1, slot);
    Kit kit = processor.currentKit();
    kit.name = UserBank::cleanName(name);
    const auto stored = processor.userBank.store(slot, kit);
    if (!stored.ok) {
        showMessage("Save kit", "The kit could not be stored: " + stored.error + ".");
        return;
    }
    // The stored kit becomes the current one: no edit bracket, no undo step.
    processor.loadKit(processor.userBank.kit(slot));
    processor.presetBank = PluginProcessor::kPresetUserBank;
    processor.presetIndex = slot;
    processor.presetRandom = false;
    if (const auto notice = stored.notice(); notice.isNotEmpty()) showMessage("Save kit", notice);
}
