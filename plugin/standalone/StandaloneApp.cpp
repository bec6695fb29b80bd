// The standalone program's application object: JUCE's standalone wrapper
// (holder and main window) under the program's own name, with its settings
// file "<program>.settings" in the user's application-data folder. MIDI inputs
// are opened only as the stored device setup or the Options dialog says; the
// wrapper never opens newly appearing inputs by itself.

#include "plugin/Edition.h"

// The wrapper's window header expects the plug-in client's headers before it.
#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace {

class StandaloneApp : public juce::JUCEApplication {
public:
    StandaloneApp() {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        // JUCE's user application-data folder on Linux; the Library folder on macOS.
        options.folderName = (juce::SystemStats::getOperatingSystemType() & juce::SystemStats::Linux) != 0
                                 ? "~/.config"
                                 : "";
        options.millisecondsBeforeSaving = 3000;
        appProperties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return tavo::programName(); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override {
        mainWindow = std::make_unique<juce::StandaloneFilterWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false, juce::String(), nullptr,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
        mainWindow->setVisible(true);
    }

    void shutdown() override {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    // A quit request from the system first stores the processor state.
    void systemRequestedQuit() override {
        if (mainWindow != nullptr) mainWindow->pluginHolder->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents()) {
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance()) app->systemRequestedQuit();
            });
        } else {
            quit();
        }
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};

}  // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }
