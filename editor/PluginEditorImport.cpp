// Import of the outside device's program files (".nd2p") and bank files
// (".nd2_bank"): dropped on the window or chosen in the file chooser, read at once,
// errors shown, warnings shown with the choice to load anyway, a bank's program
// picked from a menu, and the program loaded as the kit in one undo step.

#include "content/BankFile.h"
#include "content/ProgramFile.h"
#include "content/UserBank.h"
#include "editor/PluginEditor.h"
#include "editor/PluginEditorContent.h"

#include <memory>

namespace {

// hasFileExtension takes a plain list and ignores case, while the file chooser needs wildcard
// patterns, so the two lists must be changed together.
constexpr const char* kExtensions = "nd2p;nd2_bank";
constexpr const char* kPatterns = "*.nd2p;*.nd2_bank";

// Reader texts may carry entry names from the file: control characters are kept
// out of the boxes.
juce::String shown(const std::string& text) {
    juce::String result;
    // Decoded as UTF-8 first, so the test sees whole characters and not bytes. Tabs and line
    // breaks are dropped as well, which keeps each text to one line of its own when warnings are
    // joined.
    for (auto c : juce::String::fromUTF8(text.data(), static_cast<int>(text.size())))
        if (c >= 32 && c != 127) result += c;
    return result;
}

// Fields not set here, such as the velocity curves, keep the values of a new Kit. The kit has one
// echo tempo, taken from the first channel and limited to 0 up to the parameter's maximum.
Kit kitOf(const tavo::ProgramResult& program, const juce::String& name) {
    Kit kit;
    kit.name = UserBank::cleanName(name);
    for (size_t c = 0; c < kit.channels.size(); ++c) kit.channels[c] = program.channels[c];
    const auto echoBpm = tavo::paramInfo(tavo::Param::echo_bpm);
    kit.echoTempo = juce::jlimit(0, static_cast<int>(echoBpm.max), static_cast<int>(program.channels[0][tavo::Param::echo_bpm]));
    return kit;
}

// 7 becomes 07; numbers that already have two digits or more are left as they are.
juce::String twoDigits(int n) { return juce::String(n).paddedLeft('0', 2); }

}  // namespace

bool PluginEditor::isImportable(const juce::File& file) {
    return file.existsAsFile() && file.hasFileExtension(kExtensions);
}

bool PluginEditor::isInterestedInFileDrag(const juce::StringArray& files) {
    // Tavo Vivor Single imports nothing: its window refuses every drop.
    if (tavo::kSingleEdition) return false;
    // The path is tested first because juce::File expects an absolute one. A single match is
    // enough to accept the whole drag.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath(path) && isImportable(juce::File(path))) return true;
    return false;
}

void PluginEditor::filesDropped(const juce::StringArray& files, int, int) {
    if (tavo::kSingleEdition) return;
    // Tested again at the drop, since a file can disappear after the hover.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath(path) && isImportable(juce::File(path))) {
            importFile(juce::File(path));
            return;
        }
}

void PluginEditor::chooseImportFile() {
    // Ends an earlier chooser before the next is made. The new one is a member because launchAsync
    // returns at once and the chooser must live until the user answers.
    fileChooser.reset();
    fileChooser = std::make_unique<juce::FileChooser>("Import a program or bank", juce::File(), kPatterns, false);
    // The answer can arrive after the editor has closed; the pointer is then null and the choice
    // is dropped. A cancelled chooser gives an empty File, which is ignored as well.
    juce::Component::SafePointer<PluginEditor> self(this);
    auto chosen = [self](const juce::File& file) {
        auto* editor = self.getComponent();
        if (editor == nullptr) return;
        if (file != juce::File() && file.existsAsFile()) editor->importFile(file);
    };
    // A hook that is set receives the callback in place of a file window. The callback can be
    // moved away because this branch returns.
    if (auto& hook = dialogs::chooserHook()) {
        hook(std::move(chosen));
        return;
    }
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [chosen](const juce::FileChooser& chooser) { chosen(chooser.getResult()); });
}

void PluginEditor::importFile(const juce::File& file) {
    const auto path = file.getFullPathName().toStdString();
    const auto importName = file.getFileNameWithoutExtension();
    // Whatever does not end in .nd2p is read as a bank, so for a file of another kind the reader's
    // ok flag decides.
    if (file.hasFileExtension("nd2p")) {
        const auto program = tavo::readNd2pFile(path);
        if (!program.ok) {
            showMessage("Import", file.getFileName() + " is not a program file: " + shown(program.error));
            return;
        }
        loadProgram(program, importName);
        return;
    }

    // Shared, because the menu answers after this function has returned and its callback still
    // needs the programs.
    auto bank = std::make_shared<tavo::BankResult>(tavo::readBankFile(path));
    if (!bank->ok) {
        showMessage("Import", file.getFileName() + " is not a bank file: " + shown(bank->error));
        return;
    }
    juce::PopupMenu menu;
    menu.addSectionHeader(file.getFileName());
    // Ids start at 1 because 0 means the menu was dismissed. For Live.nd2_bank the fifth slot has
    // id 5, shows as Program 05, is read from programs[4] and is loaded under the name Live 05.
    for (int i = 0; i < tavo::kBankSlots; ++i)
        if (bank->slotUsed[static_cast<size_t>(i)]) menu.addItem(i + 1, "Program " + twoDigits(i + 1));
    juce::Component::SafePointer<PluginEditor> self(this);
    popup(menu, &content->header, [self, bank, importName](int result) {
        auto* editor = self.getComponent();
        if (editor == nullptr || result < 1 || result > tavo::kBankSlots) return;
        editor->loadProgram(bank->programs[static_cast<size_t>(result - 1)], importName + " " + twoDigits(result));
    });
}

void PluginEditor::loadProgram(const tavo::ProgramResult& program, const juce::String& name) {
    // Converted now so that the dialog's callback can carry its own copy: program is a reference
    // and may be gone when the user answers.
    const Kit kit = kitOf(program, name);
    // Used by both paths below, at once or after the dialog. An imported kit has no place in a
    // bank, so the three source fields are cleared together.
    auto load = [](PluginEditor& editor, const Kit& k) {
        editor.processor.beginEdit();
        editor.processor.loadKit(k);
        editor.processor.endEdit();
        editor.processor.presetBank = PluginProcessor::kPresetNone;
        editor.processor.presetIndex = -1;
        editor.processor.presetRandom = false;
    };
    if (program.warnings.empty()) {
        load(*this, kit);
        return;
    }
    juce::StringArray lines;
    for (const auto& w : program.warnings) lines.add(shown(w));
    dialogs::Spec spec;
    spec.title = "Import " + name;
    spec.message = lines.joinIntoString("\n") + "\n\nLoad it anyway?";
    spec.icon = juce::MessageBoxIconType::WarningIcon;
    spec.buttons.push_back({"Load", 1, juce::KeyPress(juce::KeyPress::returnKey)});
    spec.buttons.push_back({"Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey)});
    // The callback can hold a plain this because showDialog runs it only while the editor lives.
    // Cancel gives 0, which leaves the current kit untouched.
    showDialog(spec, [this, kit, load](const dialogs::Answer& answer) {
        if (answer.result == 1) load(*this, kit);
    });
}
