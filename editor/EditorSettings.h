#pragma once

// "Interface.settings": the editor's settings, shared by both programs (and by every
// editor they open). An XML properties file beside "User Bank.json", with the keys
// "theme" ("red", "black", "white"), "preview" (bool) and one window-width key per
// program ("width", "widthSingle"). Every write reloads the file first, so that what
// the other program stored meanwhile survives, and saves at once. Each editor keeps the
// file time of its own last read or write, so its one-second poll reacts only to
// changes made elsewhere.

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>

namespace editorsettings {

// The file, beside the USER bank file; computed afresh on every call, so it follows
// TAVO_VIVOR_TEST_DATA_DIR.
juce::File file();

// A properties file on file(): XML, 3000 ms save delay, no inter-process lock. Its
// constructor reads the file (an absent or unreadable file gives no keys).
std::unique_ptr<juce::PropertiesFile> open();

// The file's modification time in milliseconds since 1970, at the file system's full
// resolution; 0 for an empty path or a missing file.
int64_t fileTime(const juce::File& f);

// Reload, set, save at once. Returns the file time after the write.
int64_t write(juce::PropertiesFile& settings, const juce::String& key, const juce::var& value);

}  // namespace editorsettings
