// The editor's side of the actions table, and what it does for the header's preset
// stepping, the source label, the kit-modified test, page switching and random kits.

#include "content/BuiltInContent.h"
#include "content/Randomizer.h"
#include "editor/KitLoading.h"
#include "editor/PluginEditor.h"
#include "editor/PluginEditorContent.h"
#include "editor/PresetSource.h"
#include "plugin/HostValue.h"
#include "single/SoundSource.h"

#include <algorithm>
#include <cstring>

namespace {

presetsource::Source sourceOf(const PluginProcessor& p) {
    return {p.presetBank, p.presetIndex, p.presetRandom};
}

soundsource::Source singleSourceOf(const PluginProcessor& p) { return {p.presetBank, p.presetIndex, p.presetRandom}; }

}  // namespace

// Every entry captures this and looks things up when called. That matters because the table is
// filled before content exists, and because page and newVersion change later.
void PluginEditor::fillActions() {
    actions.page = [this] { return page; };
    actions.showPage = [this](int p) { showPage(p); };
    actions.mainMenu = [this](juce::Component* target) { showMainMenu(target); };
    actions.toggleBrowser = [this](juce::Component*) {
        if (content->browserOpen)
            closeBrowser();
        else
            browseKits();
    };
    actions.stepPreset = [this](int delta) { stepPreset(delta); };
    actions.kitName = [this] { return kitName(); };
    actions.kitTitle = [this] { return kitTitle(); };
    actions.kitChanged = [this] { return presetChanged(); };
    // Tavo Vivor Single has no USER bank to save to.
    actions.saveKit = [this] {
        if (!tavo::kSingleEdition) saveToUserBank();
    };
    actions.randomKit = [this] { randomKit(); };
    actions.beginEdit = [this] {
        // The flag tells the destructor that a gesture is open, should the window close before
        // endEdit. Edits that begin and end within one call, such as randomKit, go to the
        // processor directly and leave the flag alone.
        editGestureOpen = true;
        processor.beginEdit();
    };
    actions.endEdit = [this] {
        editGestureOpen = false;
        processor.endEdit();
    };
    actions.randomChannel = [this](int channel) { randomChannel(channel); };
    actions.copyChannel = [this](int channel) { copyChannel(channel); };
    actions.pasteChannel = [this](int channel) { pasteChannel(channel); };
    actions.browseSounds = [this](int channel, juce::Component*) {
        openBrowser(ui::Browser::Tab::sounds, tavo::kSingleEdition ? 0 : channel);
    };
    actions.channelMenu = [this](int channel, juce::Component* target) { showChannelMenu(channel, target); };
    actions.newVersion = [this] { return newVersion; };
    actions.openDownloadPage = [this] {
        // The destructor resets updateCheck while the content still exists, hence the test.
        if (updateCheck != nullptr) updateCheck->openDownloadPage();
    };
    actions.setTheme = [this](ui::theme::Id id) {
        ui::theme::set(id);
        // The constructor reads this key as kThemeKey; the two spellings must stay equal, or the
        // chosen theme is not found when the next window opens.
        writeSetting("theme", ui::theme::keyOf(id));
    };
}

// Outside the single edition a page out of range is clamped, not refused: 9 shows page 6 and -1
// shows the kit page. The number is also kept in the processor, where the constructor finds it, so
// a reopened window comes back to the same page.
void PluginEditor::showPage(int p) {
    // Tavo Vivor Single has one page, the channel page.
    page = tavo::kSingleEdition ? 1 : juce::jlimit(0, kPages - 1, p);
    processor.page = page;
    content->browserOpen = false;
    content->layout(page);
}

void PluginEditor::loadBankKit(int bank, int index) { loading::loadBankKit(processor, bank, index); }

void PluginEditor::loadSound(const Sound& sound, int channel, int index) {
    // The source fields change before endEdit, so the channel and the record of where it came from
    // belong to the same edit.
    processor.beginEdit();
    processor.loadChannel(channel, sound.params, sound.velocityCurve, true, sound.channelName);
    const auto source = soundsource::ofLoadedSound(sound, index);
    processor.presetBank = source.bank;
    processor.presetIndex = source.index;
    processor.presetRandom = false;
    processor.endEdit();
}

void PluginEditor::stepPreset(int delta) {
    if (delta == 0) return;
    if (tavo::kSingleEdition) {
        const auto& sounds = presets::sounds();
        const auto d = soundsource::step(singleSourceOf(processor), delta, sounds);
        // Tests whether step found a sound, not the number itself, so position 0 is loaded like
        // the others.
        if (d) loadSound(sounds[static_cast<size_t>(*d)], 0, *d);
        return;
    }
    const auto& banks = presets::kitBanks();
    // The callback lets step ask about USER slots without access to the processor. Without a
    // target the current kit stays as it is.
    const auto target = presetsource::step(sourceOf(processor), delta, banks,
                                           [this](int slot) { return processor.userBank.isInit(slot); });
    if (target) loadBankKit(target->bank, target->index);
}

juce::String PluginEditor::kitName() const {
    if (tavo::kSingleEdition)
        return soundsource::name(singleSourceOf(processor), processor.kitName, presets::channelPresets(),
                                 presets::sounds());
    return processor.kitName;
}

juce::String PluginEditor::kitTitle() const {
    return presetsource::title(sourceOf(processor), presets::kitBanks(), presets::sounds());
}

// Compares the processor's state with the memo and copies over each difference, without returning
// at the first one. With an early return a field could stay old; if the processor then went back
// to that old value, the memo would match again although its answer was worked out for another
// state. It can be const because only the mutable memo changes.
bool PluginEditor::kitChangedMemoHolds() const {
    auto& m = kitChangedMemo;
    bool holds = m.valid;
    const auto& rows = processor.hostParams;
    // True on the first call, when values is still empty; afterwards only if the number of host
    // parameters changes.
    if (m.values.size() != rows.size()) {
        m.values.assign(rows.size(), 0.0f);
        holds = false;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // Loaded once, so that the value stored is the very one compared, even if the parameter
        // moves meanwhile. Comparing bits also lets a NaN match itself, which != would report as a
        // change each time.
        const float v = rows[i].value->load();
        // Bitwise, so that any change at all counts.
        if (std::memcmp(&v, &m.values[i], sizeof v) != 0) {
            m.values[i] = v;
            holds = false;
        }
    }
    for (size_t c = 0; c < m.curves.size(); ++c) {
        const int curve = processor.velocityCurve[c].load();
        if (curve != m.curves[c]) {
            m.curves[c] = curve;
            holds = false;
        }
        // Equal texts byte for byte, as the test compares them.
        if (processor.channelNames[c] != m.names[c]) {
            m.names[c] = processor.channelNames[c];
            holds = false;
        }
    }
    const int sequence = processor.sequence.load();
    if (processor.presetBank != m.bank || processor.presetIndex != m.index || processor.presetRandom != m.random ||
        sequence != m.sequence) {
        m.bank = processor.presetBank;
        m.index = processor.presetIndex;
        m.random = processor.presetRandom;
        m.sequence = sequence;
        holds = false;
    }
    const bool userKit = !tavo::kSingleEdition && processor.presetBank == presetsource::kUserBank;
    // Marks the memo valid before its answer is known, so a caller that gets false must work the
    // answer out and store it, as presetChanged does. For a USER kit the memo stays invalid, and
    // holds starts out false on the next call.
    m.valid = !userKit;
    return holds && !userKit;
}

// Outside the USER bank, the first call after a knob moves reads and compares the whole kit; later
// calls return the stored answer until something moves again.
bool PluginEditor::presetChanged() const {
    if (kitChangedMemoHolds()) return kitChangedMemo.answer;
    kitChangedMemo.answer = kitChangedNow();
    return kitChangedMemo.answer;
}

bool PluginEditor::kitChangedNow() const {
    if (tavo::kSingleEdition) {
        const soundsource::References references{presets::kitBanks(), presets::channelPresets(), presets::sounds(),
                                                 processor.loadedKit};
        return soundsource::changed(processor.currentKit(), singleSourceOf(processor), references);
    }
    // The USER kits come through a callback, so a slot is fetched from the bank only when the test
    // asks for it.
    const presetsource::References references{
        presets::kitBanks(), presets::channelPresets(), presets::sounds(),
        [this](int slot) { return processor.userBank.kit(slot); }, processor.loadedKit};
    return presetsource::changed(processor.currentKit(), sourceOf(processor), references);
}

void PluginEditor::randomKit() {
    // A copy taken before the first channel is replaced, so each draw works from the kit as it
    // was.
    const Kit current = processor.currentKit();
    processor.beginEdit();
    // Tavo Vivor Single draws its one channel alone.
    for (int c = 0; c < PluginProcessor::kExposedChannels; ++c) {
        const auto ci = static_cast<size_t>(c);
        // The old curve is passed back in and no name is given, so only the sound is new. random
        // is the editor's own generator, seeded once in the constructor, so repeated calls go on
        // drawing from one sequence.
        processor.loadChannel(c, randomizer::channel(current.channels[ci], random), current.velocityCurve[ci], false,
                              std::nullopt);
    }
    processor.kitName = PluginProcessor::kRandomKitName;
    // presetBank and presetIndex keep the last position, which step and title still receive
    // together with this flag.
    processor.presetRandom = true;
    // The kit name is not a host parameter, so the host has to be told of the change separately.
    processor.updateHostDisplay(hostvalue::nonParameterChange());
    processor.endEdit();
}
