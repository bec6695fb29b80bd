#pragma once

// The in-place field in which the user renames a channel. A kit column and a channel
// page each own one; open() puts a text field over the channel's name, holding at most
// 16 characters. Return or a loss of the keyboard focus keeps the text, Escape drops
// it; a kept text is cleaned and stored as the channel's name as one undoable edit
// (none when the name did not change). The field hides at once and is deleted by a
// posted call, so the focus loss that follows a Return stores nothing a second time.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui {

class Context;

class NameEntry {
public:
    // Opens a field over `area` of `parent` (its height at least 22) with the channel's
    // current name selected; a field still held from an earlier entry goes first.
    void open(juce::Component& parent, juce::Rectangle<int> area, float fontSize, Context& context, int channel);

    // Whether a field is held and visible (an entry is under way).
    bool isOpen() const { return editor != nullptr && editor->isVisible(); }

    std::unique_ptr<juce::TextEditor> editor;

private:
    // Callbacks hold the field by a safe pointer, so a callback of a deleted field
    // never mistakes a newer field made at the same address for its own.
    using FieldPointer = juce::Component::SafePointer<juce::TextEditor>;
    void finish(FieldPointer field, juce::Component::SafePointer<juce::Component> parent, Context& context,
                int channel, bool commit);
};

}  // namespace ui
