// Every test of this suite runs in a temporary HOME and data folder with JUCE's
// message manager up (tests/support/TestEnvironment.h).

#include "tests/support/TestEnvironment.h"

namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new tavo::test::TemporaryHomeEnvironment("tavo-editor-tests"));

}  // namespace
