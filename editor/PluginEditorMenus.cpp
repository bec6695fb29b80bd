// The editor's popup menus (the main menu and the channel menus), the channel
// operations behind them and behind the channel pages' buttons, and the tracked
// dialog boxes every editor dialog goes through.

#include "content/Randomizer.h"
#include "editor/ChannelClipboard.h"
#include "editor/PluginEditor.h"
#include "editor/PluginEditorContent.h"
#include "editor/KitColumn.h"
#include "editor/KitPage.h"
#include "editor/ChannelPage.h"
#include "plugin/HostValue.h"
#include "ui/ParamControl.h"

namespace {

constexpr int kChannels = PluginProcessor::kChannels;

// Covers every channel the processor holds, also those that the single edition doesn't show.
// Callers that index an array test this before the cast to size_t, where -1 would turn into a huge
// index.
bool isChannel(int c) { return c >= 0 && c < kChannels; }
// A channel the program shows (Tavo Vivor Single shows channel 1 alone).
bool isShownChannel(int c) { return c >= 0 && c < PluginProcessor::kExposedChannels; }

}  // namespace

// Shows a menu without blocking, and hands the chosen id to done. The callback is moved either
// into the test hook or into the asynchronous call, so the early return after the hook matters:
// past it, done would be empty. The menus built here pass no callback at all, because their items
// carry their own actions.
void PluginEditor::popup(juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> done) {
    menu.setLookAndFeel(&lookAndFeel);
    // Tests answer menus themselves through the desktop hooks.
    if (auto& hook = ui::desktopHooks().showMenu) {
        hook(menu, target, std::move(done));
        return;
    }
    // The call returns before anything is chosen, so the lambda has to own done. A menu dismissed
    // without a choice reports 0.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target), [done = std::move(done)](int result) {
        if (done) done(result);
    });
}

// Builds the menu afresh for each opening, so the enabled state of Undo and Redo, the tick on the
// update check and the download item show how things stand at that moment.
juce::PopupMenu PluginEditor::mainMenu() {
    juce::Component::SafePointer<PluginEditor> self(this);
    // Every action runs after the menu has closed; the editor may be gone by then.
    auto act = [self](auto f) {
        // Both the pointer and f are held by value, since the item outlives this call. If the
        // editor is gone, choosing the item does nothing.
        return [self, f] {
            if (auto* e = self.getComponent()) f(*e);
        };
    };
    juce::PopupMenu menu;
    if (tavo::kSingleEdition) {
        // One channel, the sound library in place of kits and banks, no import.
        menu.addItem("Browse sounds", act([](PluginEditor& e) { e.browseKits(); }));
        menu.addItem("Init sound", act([](PluginEditor& e) { e.initSound(); }));
    } else {
        menu.addItem("Browse kits and sounds", act([](PluginEditor& e) { e.browseKits(); }));
        menu.addItem("Save to USER bank...", act([](PluginEditor& e) { e.saveToUserBank(); }));
        menu.addItem("Init kit", act([](PluginEditor& e) { e.initKit(); }));
        menu.addItem("Import .nd2p or .nd2_bank...", act([](PluginEditor& e) { e.chooseImportFile(); }));
    }
    menu.addSeparator();
    menu.addItem("Undo", processor.canUndo(), false, act([](PluginEditor& e) { e.processor.undo(); }));
    menu.addItem("Redo", processor.canRedo(), false, act([](PluginEditor& e) { e.processor.redo(); }));
    menu.addSeparator();
    menu.addSectionHeader(juce::String(tavo::programName()) + " " + marvikostrel::kCurrentVersion);
    if (newVersion.isNotEmpty())
        menu.addItem("Download version " + newVersion, act([](PluginEditor& e) { e.actions.openDownloadPage(); }));
    menu.addItem("Check for updates", true, marvikostrel::UpdateCheck::isEnabled(),
                 act([](PluginEditor& e) { e.toggleUpdateCheck(); }));
    const auto site = marvikostrel::siteAddress();
    // Needs no editor, only its own copy of the address, so it goes without the guard that act
    // adds.
    menu.addItem("Visit " + site.getDomain(), [site] { marvikostrel::UpdateCheck::openPage()(site); });
    return menu;
}

// Works like mainMenu, but each action also carries the channel index. That index counts from 0,
// while the labels and pages count from 1.
juce::PopupMenu PluginEditor::channelMenu(int c) {
    juce::Component::SafePointer<PluginEditor> self(this);
    auto act = [self, c](auto f) {
        return [self, c, f] {
            if (auto* e = self.getComponent()) f(*e, c);
        };
    };
    juce::String header = "Channel " + juce::String(c + 1);
    // The range test comes before the name lookup. A channel outside the shown range gets the
    // plain header with its number.
    if (isShownChannel(c)) {
        const auto& name = processor.channelNames[static_cast<size_t>(c)];
        if (name.isNotEmpty()) header << " " << ui::kDot << " " << name.toUpperCase();
    }
    juce::PopupMenu menu;
    menu.addSectionHeader(header);
    // Page 0 is the kit page and channel index c lives on page c + 1. For c = 2 the item is left
    // out while page 3 is showing.
    if (page != c + 1)
        menu.addItem("Show channel " + juce::String(c + 1), act([](PluginEditor& e, int ch) { e.showPage(ch + 1); }));
    menu.addItem("Play", act([](PluginEditor& e, int ch) { e.playChannel(ch); }));
    menu.addItem("Rename channel...", act([](PluginEditor& e, int ch) { e.renameChannel(ch); }));
    menu.addSeparator();
    menu.addItem("Browse sounds...", act([](PluginEditor& e, int ch) { e.actions.browseSounds(ch, nullptr); }));
    menu.addItem(tavo::kSingleEdition ? "Random sound" : "Random channel",
                 act([](PluginEditor& e, int ch) { e.randomChannel(ch); }));
    menu.addItem("Copy channel", act([](PluginEditor& e, int ch) { e.copyChannel(ch); }));
    menu.addItem("Paste channel", act([](PluginEditor& e, int ch) { e.pasteChannel(ch); }));
    menu.addItem("Init channel", act([](PluginEditor& e, int ch) { e.initChannel(ch); }));
    return menu;
}

void PluginEditor::showMainMenu(juce::Component* target) {
    auto menu = mainMenu();
    popup(menu, target, {});
}

void PluginEditor::showChannelMenu(int channel, juce::Component* target) {
    auto menu = channelMenu(channel);
    popup(menu, target, {});
}

// The kit page, page 0, would give -1 and is clamped to 0; page 4 gives 3, the index of channel 4.
void PluginEditor::browseKits() {
    if (tavo::kSingleEdition)
        openBrowser(ui::Browser::Tab::sounds, 0);
    else
        openBrowser(ui::Browser::Tab::kits, std::max(page - 1, 0));
}

// The source fields are cleared inside the same edit bracket as the load, so the blank kit and its
// missing source belong to one edit. Otherwise the header label would go on naming the kit that
// was replaced.
void PluginEditor::initKit() {
    processor.beginEdit();
    processor.loadKit(Kit{});
    processor.presetBank = PluginProcessor::kPresetNone;
    processor.presetIndex = -1;
    processor.presetRandom = false;
    processor.endEdit();
}

// The counterpart of initKit for one channel: it resets channel index 0 and also clears the
// source, which initChannel does not do itself.
void PluginEditor::initSound() {
    processor.beginEdit();
    processor.loadChannel(0, tavo::ChannelParams(), 0, true, juce::String());
    processor.presetBank = PluginProcessor::kPresetNone;
    processor.presetIndex = -1;
    processor.presetRandom = false;
    processor.endEdit();
}

void PluginEditor::initChannel(int c) {
    processor.beginEdit();
    processor.loadChannel(c, tavo::ChannelParams(), 0, false, juce::String());
    processor.endEdit();
}

void PluginEditor::randomChannel(int c) {
    if (!isChannel(c)) return;
    const auto ci = static_cast<size_t>(c);
    // Works from a copy of the kit. The randomizer starts from the channel's present values, and
    // the velocity curve is handed back as it was, so only the sound values are drawn anew.
    const Kit current = processor.currentKit();
    const auto params = randomizer::channel(current.channels[ci], random);
    processor.beginEdit();
    processor.loadChannel(c, params, current.velocityCurve[ci], false, std::nullopt);
    processor.endEdit();
}

void PluginEditor::copyChannel(int c) {
    if (!isChannel(c)) return;
    const auto ci = static_cast<size_t>(c);
    const Kit current = processor.currentKit();
    clipboard::write(clipboard::text(current.channels[ci], current.velocityCurve[ci], current.channelNames[ci]));
}

void PluginEditor::pasteChannel(int c) {
    // Clipboard text that does not parse as a channel ends here, before beginEdit, so no edit is
    // opened for it.
    const auto channel = clipboard::parse(clipboard::read());
    if (!channel) return;
    processor.beginEdit();
    processor.loadChannel(c, channel->params, channel->velocityCurve, false, channel->name);
    processor.endEdit();
}

void PluginEditor::playChannel(int c) {
    if (!isShownChannel(c)) return;
    // A counter rather than a flag: two presses in quick succession raise it by two and neither is
    // lost in the other.
    processor.playRequests[c].fetch_add(1);
}

void PluginEditor::renameChannel(int c) {
    if (!isChannel(c)) return;
    const auto ci = static_cast<size_t>(c);
    // As a double click on the name does: over the kit column's name on the kit
    // page (a pending single click on the name is cancelled), else on the
    // channel page.
    if (page == 0 && content->kitPage != nullptr && ci < content->kitPage->columns.size()) {
        auto& column = *content->kitPage->columns[ci];
        ++column.clickCount;
        // Negative coordinates count as 0, so the third and fourth numbers below are at least 8
        // and 2. An x of 70.6 rounds to 71 and gives 79.
        const auto a = column.nameArea();
        column.nameEntry.open(column,
                              {10, 109, std::max(0, juce::roundToInt(a.x)) + 8, std::max(0, juce::roundToInt(a.y)) + 2},
                              20.0f, context, c);
        return;
    }
    // Reached from the channel pages, and from the kit page when it has no column for this
    // channel. If there is no page for the channel either, nothing opens.
    if (ci < content->channelPages.size() && content->channelPages[ci] != nullptr)
        content->channelPages[ci]->nameEntry.open(*content->channelPages[ci], {24, 134, 212, 30}, 24.0f, context, c);
}

// Shows one dialog at a time and returns at once; the answer arrives later through done. Because
// the answer is dropped once the editor is gone, callers such as saveToUserBank may capture a bare
// this. An empty done is allowed, as in showMessage.
void PluginEditor::showDialog(const dialogs::Spec& spec, dialogs::Done done,
                              std::function<void(juce::AlertWindow&)> customise) {
    juce::Component::SafePointer<PluginEditor> self(this);
    auto guarded = [self, done = std::move(done)](const dialogs::Answer& answer) {
        if (self == nullptr) return;
        if (done) done(answer);
    };
    if (auto& hook = dialogs::hook()) {
        hook(spec, std::move(guarded));
        return;
    }

    // A dialog still open is closed before the next one is built. Its own callback still runs,
    // with result 0, which the save dialog treats as Cancel.
    if (alertWindow != nullptr && alertWindow->isCurrentlyModal(false)) {
        alertWindow->setLookAndFeel(nullptr);
        alertWindow->exitModalState(0);
    }
    // Nothing here deletes the window: the last argument of enterModalState, true, has JUCE delete
    // it when it is dismissed. That is why it is only watched through safe pointers later on.
    auto* window = new juce::AlertWindow(spec.title, spec.message, spec.icon, this);
    window->setLookAndFeel(&lookAndFeel);
    for (const auto& f : spec.fields) window->addTextEditor(f.name, f.text, f.label, false);
    // The box is looked up again by name because addComboBox takes no initial selection. Names
    // should differ within a spec, as the answer is also read back by name.
    for (const auto& c : spec.choices) {
        window->addComboBox(c.name, c.items, c.label);
        if (auto* combo = window->getComboBoxComponent(c.name))
            combo->setSelectedItemIndex(c.selected, juce::dontSendNotification);
    }
    for (const auto& b : spec.buttons) window->addButton(b.text, b.result, b.key);
    // Runs once the fields and buttons exist but before the window is shown, so a caller can find
    // a field by name and colour it.
    if (customise) customise(*window);
    alertWindow = window;

    juce::Component::SafePointer<juce::AlertWindow> safeWindow(window);
    // The callback runs after this method has returned, when the caller's spec may be gone, so it
    // keeps a copy.
    auto names = spec;
    window->enterModalState(
        true, juce::ModalCallbackFunction::create([safeWindow, names, guarded](int result) {
            // The answer holds one text per field and one index per choice, in the order of the
            // spec. If the window or a control cannot be found, an empty string or -1 fills its
            // place, so later entries do not shift.
            dialogs::Answer answer;
            answer.result = result;
            for (const auto& f : names.fields) {
                auto* editor = safeWindow != nullptr ? safeWindow->getTextEditor(f.name) : nullptr;
                answer.texts.push_back(editor != nullptr ? editor->getText() : juce::String());
            }
            for (const auto& c : names.choices) {
                auto* combo = safeWindow != nullptr ? safeWindow->getComboBoxComponent(c.name) : nullptr;
                answer.selected.push_back(combo != nullptr ? combo->getSelectedItemIndex() : -1);
            }
            guarded(answer);
        }),
        true);
    // The first text field takes the typing, its text selected for replacing.
    if (!spec.fields.empty())
        if (auto* field = window->getTextEditor(spec.fields[0].name)) {
            // Comes after enterModalState, which makes the window visible; a component that is not
            // showing cannot take the focus.
            field->grabKeyboardFocus();
            field->selectAll();
        }
}

void PluginEditor::showMessage(const juce::String& title, const juce::String& message) {
    showDialog(dialogs::message(title, message), {});
}
