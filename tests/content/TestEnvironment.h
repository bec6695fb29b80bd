#pragma once
// Points HOME and TAVO_VIVOR_TEST_DATA_DIR at fresh temporary folders for the
// life of the object, so that no test reads or writes the real user's files.
// The previous values come back and the folders are deleted at the end.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>
#include <optional>
#include <string>

namespace tavo::test {

class ScopedTestEnvironment {
public:
    ScopedTestEnvironment()
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("tavo-content-test-" + juce::String(::getpid()) + "-" +
                                 juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()))) {
        // Test processes run in parallel: the name is unique to this process and object.
        home = root.getChildFile("home");
        data = root.getChildFile("data");
        home.createDirectory();
        save("HOME", oldHome);
        save("TAVO_VIVOR_TEST_DATA_DIR", oldData);
        setData(data.getFullPathName());
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTestEnvironment() {
        restore("HOME", oldHome);
        restore("TAVO_VIVOR_TEST_DATA_DIR", oldData);
        root.deleteRecursively();
    }

    ScopedTestEnvironment(const ScopedTestEnvironment&) = delete;
    ScopedTestEnvironment& operator=(const ScopedTestEnvironment&) = delete;

    // Sets TAVO_VIVOR_TEST_DATA_DIR to any text, or removes it.
    static void setData(const juce::String& value) {
        ::setenv("TAVO_VIVOR_TEST_DATA_DIR", value.toRawUTF8(), 1);
    }
    static void unsetData() { ::unsetenv("TAVO_VIVOR_TEST_DATA_DIR"); }

    juce::File root, home, data;

private:
    std::optional<std::string> oldHome, oldData;

    static void save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name))
            slot = v;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            ::setenv(name, slot->c_str(), 1);
        else
            ::unsetenv(name);
    }
};

}  // namespace tavo::test
