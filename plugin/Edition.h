#pragma once
// Which program this build is: Tavo Vivor (six channels) or Tavo Vivor Single.
// Set per target by the build; read through this one constant so both
// editions' code always compiles.

#ifndef TAVO_SINGLE_EDITION
#define TAVO_SINGLE_EDITION 0
#endif

namespace tavo {

inline constexpr bool kSingleEdition = TAVO_SINGLE_EDITION != 0;

// The program's name as the user sees it (window title, settings file name).
const char* programName();

}  // namespace tavo
