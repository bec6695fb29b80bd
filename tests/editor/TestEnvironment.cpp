// Every test of this suite runs with HOME and TAVO_VIVOR_TEST_DATA_DIR in a
// fresh temporary folder (no user file is read or written), and with JUCE's
// message manager up for the whole run.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class EditorTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavo-editor-tests-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "data");
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("TAVO_VIVOR_TEST_DATA_DIR", (folder / "data").c_str(), 1);
        // An update check started by an editor asks a closed port of 127.0.0.1, never
        // the built-in feed address.
        ::setenv("MARVIKOSTREL_UPDATE_URL", "http://127.0.0.1:9/updates.json", 1);
        ::unsetenv("MARVIKOSTREL_NO_UPDATE_CHECK");
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override {
        juce.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

private:
    std::filesystem::path folder;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new EditorTestEnvironment);

}  // namespace
