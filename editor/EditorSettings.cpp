/*
 * Locates, opens and writes the shared settings file and reports its modification time, which
 * callers compare to notice changes made by others.
 */
#include "editor/EditorSettings.h"

#include "content/AppFolders.h"
#include "content/UserBank.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace editorsettings {

juce::File file() {
    return UserBank::file().getSiblingFile(appfolders::kInterfaceSettingsFileName);
}

std::unique_ptr<juce::PropertiesFile> open() {
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.ignoreCaseOfKeyNames = false;
    options.commonToAllUsers = false;
    options.doNotSave = false;
    return std::make_unique<juce::PropertiesFile>(file(), options);
}

// The error_code overload keeps a missing file from throwing. The file clock's epoch is not fixed
// by the standard, hence the conversion to system time before counting milliseconds.
int64_t fileTime(const juce::File& f) {
    const auto path = f.getFullPathName();
    if (path.isEmpty()) return 0;
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(std::filesystem::path(path.toStdString()), error);
    if (error) return 0;
    const auto system = std::chrono::file_clock::to_sys(stamp);
    return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

// The order is essential: a reload after setValue would discard the new value, and a time taken
// before the save would be out of date.
int64_t write(juce::PropertiesFile& settings, const juce::String& key, const juce::var& value) {
    settings.reload();
    settings.setValue(key, value);
    settings.saveIfNeeded();
    return fileTime(settings.getFile());
}

}  // namespace editorsettings
