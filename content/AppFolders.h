#pragma once
// Where the program keeps the user's files. Every path is computed afresh on each
// call (nothing is created), so a change of HOME or TAVO_VIVOR_TEST_DATA_DIR is
// followed at once.
//
//   applicationSupport()  the user's Application Support folder: JUCE's user
//                         application data folder on Linux (~/.config), and
//                         ~/Library/Application Support on macOS
//   makerFolder()         applicationSupport()/Marvik Ostrel  ("Update Check.json")
//   dataFolder()          TAVO_VIVOR_TEST_DATA_DIR when it begins with "~" or "/"
//                         ("~" standing for the home folder), else
//                         makerFolder()/Tavo Vivor  ("User Bank.json",
//                         "Interface.settings")

#include <juce_core/juce_core.h>

namespace appfolders {

inline constexpr const char* kMakerFolderName = "Marvik Ostrel";
inline constexpr const char* kProductFolderName = "Tavo Vivor";
inline constexpr const char* kDataDirVariable = "TAVO_VIVOR_TEST_DATA_DIR";
inline constexpr const char* kUserBankFileName = "User Bank.json";
inline constexpr const char* kInterfaceSettingsFileName = "Interface.settings";
inline constexpr const char* kUpdateStateFileName = "Update Check.json";

juce::File applicationSupport();
juce::File makerFolder();
juce::File dataFolder();

// dataFolder()/"User Bank.json".
juce::File userBankFile();
// makerFolder()/"Update Check.json"; it does not follow TAVO_VIVOR_TEST_DATA_DIR.
juce::File updateStateFile();

}  // namespace appfolders
