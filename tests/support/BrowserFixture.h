#pragma once
// Small content for the browser's tests: two kit banks (one with a single kit),
// a library of sounds with distinct values, USER kits built from them, and a
// processor with a browser whose host records what it was asked to do.

#include "content/BuiltInContent.h"
#include "editor/Browser.h"
#include "plugin/PluginProcessor.h"
#include "ui/Context.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

// A channel whose values differ from every other made with another seed.
inline tavo::ChannelParams channelOf(int seed) {
    tavo::ChannelParams c;
    c[tavo::Param::tone_pitch] = seed % 250;
    c[tavo::Param::tone_decay] = seed % 51;
    c[tavo::Param::tone_wave] = seed % 40;
    c[tavo::Param::level] = 20 + seed % 31;
    return c;
}

inline Kit kitOf(const juce::String& name, int seed, std::vector<juce::String> names = {}) {
    Kit k;
    k.name = name;
    for (int c = 0; c < Kit::kNumChannels; ++c) {
        const auto i = static_cast<size_t>(c);
        k.channels[i] = channelOf(seed + c);
        k.velocityCurve[i] = c % 3;
        k.channelNames[i] = i < names.size() ? names[i] : "KICK " + juce::String(c + 1);
    }
    return k;
}

inline Sound soundOf(const juce::String& name, const juce::String& role, int seed, int curve = 0,
                     int presetIndex = -1) {
    Sound s;
    s.name = name;
    s.kit = presetIndex >= 0 ? juce::String() : juce::String("LIB KIT");
    s.bank = presetIndex >= 0 ? juce::String() : juce::String("FACTORY");
    s.role = role;
    s.channelName = name;
    s.params = channelOf(seed);
    s.velocityCurve = curve;
    s.presetIndex = presetIndex;
    return s;
}

// FACTORY: "Acoustic" (kits 0 and 2), "Electro" (kit 1); ONE: a single kit.
// Library: KICK x2, SNARE x1 (a preset), HAT x1; no CLAP sounds.
inline presets::Content fixtureContent() {
    presets::Content c;
    KitBank factory;
    factory.name = "FACTORY";
    factory.categories = {"Acoustic", "Electro"};
    factory.kits = {{kitOf("Room", 100), "Acoustic"}, {kitOf("Wire", 200), "Electro"},
                    {kitOf("Hall", 300), "Acoustic"}};
    KitBank one;
    one.name = "ONE";
    one.categories = {"Solo"};
    one.kits = {{kitOf("Alone", 400), "Solo"}};
    c.banks = {factory, one};
    c.sounds = {soundOf("Deep", "KICK", 1), soundOf("Snap", "SNARE", 2, 1, 0), soundOf("Tight", "HAT", 3, 2),
                soundOf("Round", "KICK", 4, 1)};
    c.roles = {"KICK", "SNARE", "CLAP", "HAT"};
    return c;
}

// Writes the USER bank file with the given slots (every other slot empty).
inline void writeUserBank(const std::vector<std::pair<int, Kit>>& kits) {
    UserBank bank;
    for (const auto& [slot, kit] : kits)
        bank.slots[static_cast<size_t>(slot)] = kit;
    const juce::File f = UserBank::file();
    f.getParentDirectory().createDirectory();
    f.replaceWithText(bank.fileText());
}

inline void removeUserBank() {
    UserBank::file().deleteFile();
}

// What the host was asked.
struct HostLog {
    std::vector<std::pair<int, int>> kits;
    std::vector<std::tuple<juce::String, int, int>> sounds;
    int closes = 0;
    std::vector<bool> previewSwitch;
};

// A processor, its parameter view and a browser over the fixture content,
// sized like the browser over the kit page.
struct BrowserRig {
    explicit BrowserRig(bool withHost = true) {
        ui::Browser::Host host;
        if (withHost) {
            host.loadKit = [this](int bank, int kit) { log.kits.emplace_back(bank, kit); };
            host.loadSound = [this](const Sound& s, int channel, int index) {
                log.sounds.emplace_back(s.name, channel, index);
            };
            host.close = [this] { ++log.closes; };
            host.previewChanged = [this](bool on) { log.previewSwitch.push_back(on); };
        }
        browser = std::make_unique<ui::Browser>(context, std::move(host), ui::BrowserLibrary::of(content));
        browser->setBounds(0, 0, 1440, 748);
    }

    presets::Content content = fixtureContent();
    PluginProcessor processor;
    ui::Context context{&processor, nullptr};
    HostLog log;
    std::unique_ptr<ui::Browser> browser;
};

// A synthesised mouse event at a point of a component.
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> p, int clicks = 1,
                                juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                bool dragged = false) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, now, p, now, clicks, dragged);
}

inline void click(juce::Component& c, float x, float y) {
    c.mouseUp(mouseAt(c, {x, y}));
}

inline bool press(ui::Browser& b, int keyCode) {
    return b.keyPressed(juce::KeyPress(keyCode));
}

}  // namespace tavo::test
