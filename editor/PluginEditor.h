#pragma once

// The plug-in's window content: everything the user sees and all editor-side state.
//
// The editor lays its pages out in a fixed 1440 x 900 design space (Content) and
// scales that as a whole to the window, whose width comes from "Interface.settings"
// (else from the display) and whose aspect ratio is locked to 1.6. It never listens to
// the processor: one 30 Hz timer reads the processor's atomics and host parameters and
// repaints a component only when what it shows has changed (PluginEditorTimer.cpp).
// Pages and controls reach the editor only through the actions table (Actions.h),
// filled once here (PluginEditorActions.cpp).
//
// The editor writes to the processor only through host parameters inside change
// gestures, beginEdit / endEdit around every kit-changing action, loadKit and
// loadChannel, the preset source fields and atomic stores (play requests). It takes
// no lock that the audio thread could wait on. Message thread only.

#include "editor/Actions.h"
#include "editor/Browser.h"
#include "editor/Dialogs.h"
#include "ui/HitAnalyser.h"
#include "plugin/PluginProcessor.h"
#include "ui/Context.h"
#include "ui/LookAndFeel.h"
#include "ui/Theme.h"
#include "update/UpdateCheck.h"
#include "content/ProgramFile.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::FileDragAndDropTarget,
                     public juce::Timer,
                     public ui::theme::Listener {
public:
    class Content;

    static constexpr int kDesignWidth = 1440;
    static constexpr int kDesignHeight = 900;
    static constexpr int kMinWidth = 960;
    static constexpr int kMaxWidth = 2880;
    static constexpr int kPages = 7;  // the kit page and six channel pages

    explicit PluginEditor(PluginProcessor& processor);
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Dropped program and bank files: the first existing file ending in ".nd2p" or
    // ".nd2_bank" (any case) is imported; folders and other files are ignored
    // (PluginEditorImport.cpp).
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // One refresh tick (PluginEditorTimer.cpp).
    void timerCallback() override;
    // The tooltip window is there while the mouse is over the editor (or a tip still
    // shows): a tooltip window polls the mouse position several times a second, and
    // keeps JUCE's desktop polling it too, which an idle window with the mouse
    // elsewhere has no use for. Called by every tick; the window that comes back
    // behaves as a new one (a tip shows once the mouse rests over a control).
    void keepTooltipWindow();

    // Takes a new theme's colours: look and feel, every child, a repaint.
    void themeChanged() override;

    // The window width for a display whose user area (without menu bar and dock) is
    // userAreaHeight logical pixels high: the width at which the window leaves 80
    // pixels of it, at most 1440; 1440 without a display (a negative height).
    static int defaultWidth(double userAreaHeight);
    // A stored width limited to 960..2880.
    static int clampWidth(int width);
    // The height that keeps the 1440 x 900 proportions (nearest, halves to even).
    static int heightFor(int width);

    // The settings write routine: reload, set, save at once, remember the file time.
    // Does nothing without a settings file.
    void writeSetting(const juce::String& key, const juce::var& value);

    // Shows a page (clamped to 0..6), closes the browser and lays the content out.
    void showPage(int page);
    // Loads a built-in bank kit (bank 0..) or a USER slot (bank 100) as one undo step
    // and records it as the kit's source. Callers pass existing kits only.
    void loadBankKit(int bank, int index);
    // Tavo Vivor Single: loads a library sound (index = its library position, or -1)
    // into a channel as one undo step, records it as the preset source (200 and its
    // preset index, else 300 and its position, else none) and makes the result the
    // loaded kit.
    void loadSound(const Sound& sound, int channel, int index);
    // Steps through the source bank (see presetsource::step); in Tavo Vivor Single
    // through the sounds of the current sound's role (see soundsource::step).
    void stepPreset(int delta);
    // The name the header shows: the processor's kit name (Tavo Vivor Single: the
    // name of channel 1's source, see soundsource::name).
    juce::String kitName() const;
    // The header's source label and the kit-modified test for the processor's kit.
    juce::String kitTitle() const;
    bool presetChanged() const;
    // The same test without the memo: the whole kit read and compared.
    bool kitChangedNow() const;
    // Six random channels over the current kit (Tavo Vivor Single: its one
    // channel), named "RANDOM KIT", one undo step.
    void randomKit();
    // Starts the update check afresh (a new checker replaces the current one, which
    // cancels its fetch): no notice until it reports; nothing more when the
    // processor has no wrapper (it was not made by the standalone program), when
    // MARVIKOSTREL_NO_UPDATE_CHECK is set or the check is off. A newer version it
    // reports goes to newVersion and the status strip shows it.
    void startUpdateCheck();
    // The main menu's "Check for updates": switches the check off or on (on
    // fetches at once) and starts it again. Its tick is
    // marvikostrel::UpdateCheck::isEnabled(); the menu's "Download version " item
    // shows while newVersion is not empty and calls actions.openDownloadPage.
    void toggleUpdateCheck();

    // ---- Menus and channel operations (PluginEditorMenus.cpp).
    // Shows a popup menu asynchronously at target with the editor's look and feel;
    // done (when set) receives the chosen id, 0 when dismissed. Items with actions of
    // their own run them.
    void popup(juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> done);
    // The menus, built afresh from the state at the moment they open.
    juce::PopupMenu mainMenu();
    juce::PopupMenu channelMenu(int channel);
    void showMainMenu(juce::Component* target);
    void showChannelMenu(int channel, juce::Component* target);
    // "Init kit": the empty kit and no source, one undo step.
    void initKit();
    // Tavo Vivor Single's "Init sound": channel 1 to the default sound, curve 0 and
    // no name, remembered as the loaded kit, no source; one undo step.
    void initSound();
    // "Init channel": default sound, curve 0, no name, one undo step.
    void initChannel(int channel);
    // New random sound sections over the channel's sound (curve and name stay).
    void randomChannel(int channel);
    // The channel as clipboard text on the system clipboard.
    void copyChannel(int channel);
    // A channel text on the clipboard into the channel (name included), one undo
    // step; any other clipboard content does nothing.
    void pasteChannel(int channel);
    // One hit of the channel at velocity 80 (channels 0..5; channel 0 alone in Tavo
    // Vivor Single).
    void playChannel(int channel);
    // Opens the channel's name entry on the page that shows it.
    void renameChannel(int channel);
    // Opens (or re-opens) the browser on the kits tab (Tavo Vivor Single: on the
    // sounds, for channel 1).
    void browseKits();

    // ---- Dialogs. Every box the editor shows is a themed AlertWindow of its own,
    // modal and asynchronous, tracked in alertWindow (a newer one dismisses an older
    // one) so that closing the editor dismisses it; done runs only while the editor
    // lives, and the window deletes itself when it ends. `customise` (when set)
    // adjusts the window before it shows.
    void showDialog(const dialogs::Spec& spec, dialogs::Done done,
                    std::function<void(juce::AlertWindow&)> customise = {});
    // A box with the warning icon, a title, a message and one "OK" button.
    void showMessage(const juce::String& title, const juce::String& message);

    // ---- Saving to the USER bank (PluginEditorSave.cpp).
    // The "Save kit" dialog: the proposed slot and name, then the store.
    void saveToUserBank();
    // The slot and name the dialog proposes.
    int proposedSlot() const;
    juce::String proposedName(int slot) const;
    // The dialog's completion: stores the kit under the cleaned name in the slot
    // (clamped to 0..99) and makes it the current kit from the USER bank. A failed
    // store is reported and changes nothing.
    void storeKit(int slot, const juce::String& name);

    // ---- Import (PluginEditorImport.cpp).
    static bool isImportable(const juce::File& file);
    // The import's file chooser ("Import a program or bank").
    void chooseImportFile();
    // Reads a program or bank file and loads it (a bank through its program menu).
    void importFile(const juce::File& file);
    // Loads a program read from a file under a name; with warnings only after the
    // user agrees.
    void loadProgram(const tavo::ProgramResult& program, const juce::String& name);

    Content& getContent() { return *content; }

    // ---- Data, in declaration order (construction order; destruction is reversed).
    PluginProcessor& processor;
    ui::LookAndFeel lookAndFeel;
    ui::Context context;
    ui::Actions actions;
    std::unique_ptr<ui::HitAnalyser> analyser;
    std::unique_ptr<Content> content;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    int page = 0;
    bool editGestureOpen = false;
    juce::Random random;
    std::unique_ptr<juce::PropertiesFile> settings;
    int lastWidth = 0;
    int64_t settingsMTime = 0;
    unsigned ticks = 0;  // ticks since the last settings poll; wraps instead of overflowing
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Component::SafePointer<juce::AlertWindow> alertWindow;
    juce::String newVersion;
    std::unique_ptr<marvikostrel::UpdateCheck> updateCheck;

private:
    // What the kit-modified test found last, with everything it read: every host
    // parameter (as the raw value the parameter state keeps, one load each), the
    // velocity curves, the channel names, the preset source and the processor's
    // bulk-change counter (a load, a restored state or an undo step moves it, and
    // with it the loaded kit). The refresh tick and the header ask the test 30
    // times a second; the whole kit is read and compared only when one of these
    // moved. A USER slot can change under the same inputs (a save into it), so a
    // kit from the USER bank is compared afresh every time.
    struct KitChangedMemo {
        bool valid = false;
        bool answer = false;
        std::vector<float> values;
        std::array<int, PluginProcessor::kChannels> curves{};
        std::array<juce::String, PluginProcessor::kChannels> names;
        int bank = 0;
        int index = 0;
        bool random = false;
        int sequence = 0;
    };
    // Whether the memo still holds for the processor's state; when not, it takes
    // that state (its answer is then to be worked out).
    bool kitChangedMemoHolds() const;
    mutable KitChangedMemo kitChangedMemo;

    void fillActions();
    // The browser's four callbacks into the editor.
    ui::Browser::Host browserHost();
    // Shows the browser in the page's place on a tab for a channel, with the focus.
    void openBrowser(ui::Browser::Tab tab, int channel);
    // Stops the previews, hides the browser and shows the page again (nothing when
    // the browser is closed).
    void closeBrowser();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
