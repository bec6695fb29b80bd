// The name a program's JACK client takes. JUCE's JACK device reads
// JUCE_JACK_CLIENT_NAME where it opens its client; the shared JUCE library
// defines it as a call of this function, so one build of JUCE's modules serves
// both programs and each connects under its own name. This header is included
// ahead of that one JUCE source file alone, before any JUCE header.
#pragma once

namespace tavo {

// The running application's name ("Tavo Vivor", "Tavo Vivor Single"), or
// "Tavo Vivor" where no application object runs (the test executables).
const char* jackClientName() noexcept;

}  // namespace tavo
