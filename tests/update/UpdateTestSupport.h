#pragma once
// Shared by the update tests: the message loop pump, the state file's bytes and
// the recorder that stands in for the web browser.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <string>
#include <vector>

namespace tavo::test {

// Dispatches the messages waiting on the message thread's queue until `done`
// holds or `timeoutMs` pass; returns whether `done` held.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs);
// Dispatches messages for `ms` milliseconds.
void pumpFor(int ms);

// The bytes of "Update Check.json", or an empty text when there is none.
std::string stateBytes();
// Writes "Update Check.json" (and its folder).
void writeState(const std::string& bytes);

// The pages the program asked the browser to open (nothing is ever launched).
std::vector<juce::String>& openedPages();

// Sets an environment variable for the life of the object (nullptr: unset).
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name;
    bool had = false;
    std::string old;
};

}  // namespace tavo::test
