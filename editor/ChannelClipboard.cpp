/*
 * Turns a channel into marked JSON text and back, and hands text to and from the clipboard. text
 * writes the format mark that parse demands, so foreign text is turned down before any channel
 * value is read; write and read know nothing of the format.
 */
#include "editor/ChannelClipboard.h"

#include "content/Kit.h"
#include "content/SafeJson.h"
#include "ui/ParamControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace clipboard {

juce::String text(const tavo::ChannelParams& params, int velocityCurve, const juce::String& name) {
    auto* object = new juce::DynamicObject();
    // root holds the counted reference to the new object, which is freed with it on return.
    const juce::var root(object);
    object->setProperty("format", kFormat);
    object->setProperty("channel", Kit::channelToVar(params, velocityCurve, name));
    return safejson::toJson(root, true);
}

std::optional<Channel> parse(const juce::String& text) {
    if (text.isEmpty()) return std::nullopt;
    const auto parsed = safejson::parse(text);
    if (!parsed.ok()) return std::nullopt;
    const auto* root = parsed.value.getDynamicObject();
    if (root == nullptr) return std::nullopt;
    if (safejson::toText(root->getProperty("format")) != kFormat) return std::nullopt;
    const auto& channel = root->getProperty("channel");
    if (channel.getDynamicObject() == nullptr) return std::nullopt;
    Channel result;
    Kit::channelFromVar(channel, result.params, result.velocityCurve, result.name);
    return result;
}

void write(const juce::String& text) {
    // A set hook replaces the system clipboard altogether; the text does not go to both.
    if (auto& hook = ui::desktopHooks().copyText) {
        hook(text);
        return;
    }
    juce::SystemClipboard::copyTextToClipboard(text);
}

juce::String read() {
    if (auto& hook = ui::desktopHooks().clipboardText) return hook();
    return juce::SystemClipboard::getTextFromClipboard();
}

}  // namespace clipboard
