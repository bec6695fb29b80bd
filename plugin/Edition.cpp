/*
 * Picks the user-visible program name from the compile-time edition flag.
 */
#include "plugin/Edition.h"

namespace tavo {

const char* programName() { return kSingleEdition ? "Tavo Vivor Single" : "Tavo Vivor"; }

}  // namespace tavo
