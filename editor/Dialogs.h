#pragma once
// The editor's dialog boxes described as data: a title, a message, an icon, text
// fields, lists to choose from and buttons. The editor turns a description into a
// themed juce::AlertWindow of its own (PluginEditor::showDialog); headless tests
// set `hook` to read and answer the boxes instead. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace dialogs {

struct Field {
    juce::String name, label, text;
};

struct Choice {
    juce::String name, label;
    juce::StringArray items;
    int selected = 0;  // item index
};

struct Button {
    juce::String text;
    int result = 0;
    juce::KeyPress key;
};

struct Spec {
    juce::String title, message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    std::vector<Field> fields;
    std::vector<Choice> choices;
    std::vector<Button> buttons;
};

// What the user left in the box when it ended.
struct Answer {
    int result = 0;
    std::vector<juce::String> texts;  // per field, in Spec order
    std::vector<int> selected;        // per choice: the selected item index, -1 for none
};

using Done = std::function<void(const Answer&)>;

// When set, boxes are handed to it instead of being shown.
std::function<void(const Spec&, Done)>& hook();

// When set, the import's file chooser is handed to it instead of being launched;
// it answers with the chosen file (a default File when cancelled).
std::function<void(std::function<void(const juce::File&)>)>& chooserHook();

// A box with the warning icon, a title, a message and one "OK" button.
Spec message(const juce::String& title, const juce::String& text);

}  // namespace dialogs
