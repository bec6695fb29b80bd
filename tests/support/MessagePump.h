#pragma once
// Runs JUCE's message loop for a while in a test (the program is built without modal
// loops): delayed clicks, timers and posted messages are delivered on this thread.

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace juce {
// JUCE's own dispatcher of the message queue (Linux and Windows message loops).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace tavo::test {

// Delivers every message that arrives within the next `ms` milliseconds.
inline void pumpMessages(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        while (juce::dispatchNextMessageOnSystemQueue(true)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
}

// Delivers messages until `done` answers true or `timeoutMs` have passed; returns
// done's last answer. For waits on timers, which a loaded machine may deliver late.
template <typename Done>
bool pumpUntil(Done done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pumpMessages(1);
    }
    return true;
}

}  // namespace tavo::test
