/*
 * Holds the two replaceable handlers as function-local statics, empty until a caller assigns
 * through the returned reference, and builds the plain warning box.
 */
#include "editor/Dialogs.h"

namespace dialogs {

std::function<void(const Spec&, Done)>& hook() {
    static std::function<void(const Spec&, Done)> h;
    return h;
}

std::function<void(std::function<void(const juce::File&)>)>& chooserHook() {
    static std::function<void(std::function<void(const juce::File&)>)> h;
    return h;
}

Spec message(const juce::String& title, const juce::String& text) {
    Spec spec;
    spec.title = title;
    spec.message = text;
    spec.icon = juce::MessageBoxIconType::WarningIcon;
    // Return also triggers the button, which ends the box with result 0.
    spec.buttons.push_back({"OK", 0, juce::KeyPress(juce::KeyPress::returnKey)});
    return spec;
}

}  // namespace dialogs
