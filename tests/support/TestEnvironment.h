#pragma once
// A test environment for suites that start JUCE: every test of the suite runs
// with HOME and TAVO_VIVOR_TEST_DATA_DIR in a fresh temporary folder (no user
// file is read or written), with an update check aimed at a closed port of
// 127.0.0.1 (the built-in feed address is never asked), and with JUCE's message
// manager up for the whole run. A suite registers one with
// ::testing::AddGlobalTestEnvironment; one that needs more set up before JUCE
// starts overrides prepare().

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace tavo::test {

class TemporaryHomeEnvironment : public ::testing::Environment {
public:
    // `prefix` names the temporary folder ("PREFIX-XXXXXX" in the system's temporary folder).
    explicit TemporaryHomeEnvironment(std::string prefix) : folderPrefix(std::move(prefix)) {}

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / (folderPrefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "data");
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("TAVO_VIVOR_TEST_DATA_DIR", (folder / "data").c_str(), 1);
        // Port 9 of the loopback address: nothing listens there, so an update
        // check that a test did not aim at its own server fails at once.
        ::setenv("MARVIKOSTREL_UPDATE_URL", "http://127.0.0.1:9/updates.json", 1);
        ::unsetenv("MARVIKOSTREL_NO_UPDATE_CHECK");
        prepare();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override {
        juce.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

protected:
    // Further set up of a suite, after the folders and before JUCE starts.
    virtual void prepare() {}

private:
    std::string folderPrefix;
    std::filesystem::path folder;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

}  // namespace tavo::test
