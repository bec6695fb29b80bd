// The channel clipboard between the programs: Tavo Vivor Single's copy of its
// channel writes the shared texts of tests/support/clipboard/ byte for byte, and
// its paste reads them (Tavo Vivor's editor suite checks its program against the
// same texts), so a channel travels from either program to the other.

#include "tests/support/ChannelClipboardFixture.h"

#include <gtest/gtest.h>

namespace {

namespace shared = tavo::test::sharedclipboard;

struct ClipboardBetweenPrograms : tavo::test::EditorFixture {};

TEST_F(ClipboardBetweenPrograms, ACopiedChannelIsTheSharedTextWithAndWithoutItsName) {
    shared::expectCopiesWriteTheSharedTexts(*this, 0);
}

TEST_F(ClipboardBetweenPrograms, TheSharedTextPastesIntoTheChannel) {
    shared::expectTheSharedTextsPaste(*this, 0);
}

}  // namespace
