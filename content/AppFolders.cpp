/*
 * Builds the folder and file paths by chaining: the maker folder hangs under the application
 * support folder, the data folder under the maker folder unless an environment variable replaces
 * it, and each file under one of those two.
 */
#include "content/AppFolders.h"

namespace appfolders {

namespace {

#if JUCE_MAC
constexpr bool kLibraryHoldsApplicationSupport = true;
#else
constexpr bool kLibraryHoldsApplicationSupport = false;
#endif

}  // namespace

juce::File applicationSupport() {
    const auto base = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    // On macOS JUCE's user application data folder is ~/Library.
    if constexpr (kLibraryHoldsApplicationSupport)
        return base.getChildFile("Application Support");
    return base;
}

juce::File makerFolder() { return applicationSupport().getChildFile(kMakerFolderName); }

juce::File dataFolder() {
    const auto dir = juce::SystemStats::getEnvironmentVariable(kDataDirVariable, {});
    // An unset variable yields the empty default and a relative path fails both tests, so either
    // falls through to the product folder.
    if (dir.startsWithChar('~') || dir.startsWithChar('/'))
        return juce::File(dir);
    return makerFolder().getChildFile(kProductFolderName);
}

juce::File userBankFile() { return dataFolder().getChildFile(kUserBankFileName); }

juce::File updateStateFile() { return makerFolder().getChildFile(kUpdateStateFileName); }

}  // namespace appfolders
