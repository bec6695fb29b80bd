#include "JackClientName.h"

#include <juce_events/juce_events.h>

#include <string>

namespace tavo {

const char* jackClientName() noexcept {
    // The name is read once: an application's name does not change while it runs,
    // and the pointer handed to JACK stays valid for the program's life.
    static const std::string name = [] {
        if (auto* app = juce::JUCEApplicationBase::getInstance()) {
            const auto appName = app->getApplicationName();
            if (appName.isNotEmpty()) return appName.toStdString();
        }
        return std::string("Tavo Vivor");
    }();
    return name.c_str();
}

}  // namespace tavo
