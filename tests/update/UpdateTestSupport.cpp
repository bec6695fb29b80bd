// Every test of this suite runs with HOME and TAVO_VIVOR_TEST_DATA_DIR in a
// fresh temporary folder, with JUCE's message manager up, with the feed address
// pointing at a closed port of 127.0.0.1 unless a test sets its own server (the
// built-in address is never asked), and with the browser replaced by a recorder.

#include "tests/update/UpdateTestSupport.h"

#include "tests/support/TestEnvironment.h"

#include "content/AppFolders.h"
#include "update/UpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace juce {
// JUCE's own dispatch step of the message loop (declared in its sources only).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace tavo::test {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    for (;;) {
        while (juce::dispatchNextMessageOnSystemQueue(true)) {
        }
        if (done())
            return true;
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep(2);
    }
}

void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

std::string stateBytes() {
    juce::MemoryBlock data;
    const auto file = appfolders::updateStateFile();
    if (!file.existsAsFile() || !file.loadFileAsData(data))
        return {};
    return std::string(static_cast<const char*>(data.getData()), data.getSize());
}

void writeState(const std::string& bytes) {
    const auto file = appfolders::updateStateFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData(bytes.data(), bytes.size());
}

std::vector<juce::String>& openedPages() {
    static std::vector<juce::String> pages;
    return pages;
}

ScopedVariable::ScopedVariable(const char* n, const char* value) : name(n) {
    if (const char* v = std::getenv(n)) {
        had = true;
        old = v;
    }
    if (value != nullptr)
        ::setenv(n, value, 1);
    else
        ::unsetenv(n);
}

ScopedVariable::~ScopedVariable() {
    if (had)
        ::setenv(name.c_str(), old.c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

namespace {

// On top of the shared set up: no XDG_CONFIG_HOME, no proxy, and the browser
// replaced by a recorder.
class UpdateTestEnvironment : public TemporaryHomeEnvironment {
public:
    UpdateTestEnvironment() : TemporaryHomeEnvironment("tavo-update-tests") {}

protected:
    void prepare() override {
        ::unsetenv("XDG_CONFIG_HOME");
        // curl would send even a loopback request through a proxy named here.
        for (const char* proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(proxy);
        marvikostrel::UpdateCheck::openPage() = [](const juce::URL& page) {
            openedPages().push_back(page.toString(true));
        };
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new UpdateTestEnvironment);

}  // namespace

}  // namespace tavo::test
