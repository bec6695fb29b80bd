#pragma once
// Which program this build is: Tavo Vivor (six channels) or Tavo Vivor Single.
// Set per library by the build (TAVO_SINGLE_EDITION=0 or 1, cmake/TavoLibraries.cmake);
// read through this one constant so both editions' code always compiles.

#ifndef TAVO_SINGLE_EDITION
#error "TAVO_SINGLE_EDITION is not set: this folder's library reads the edition, so it must be made PER_EDITION"
#endif

namespace tavo {

inline constexpr bool kSingleEdition = TAVO_SINGLE_EDITION != 0;

// The program's name as the user sees it (window title, settings file name).
const char* programName();

}  // namespace tavo
