// The channel clipboard as Tavo Vivor Single reads and writes it: Tavo Vivor's
// copy writes the shared texts of tests/support/clipboard/ and its paste reads
// them (Tavo Vivor Single's suite checks its program against the same texts).

#include "tests/support/ChannelClipboardFixture.h"

#include <gtest/gtest.h>

namespace {

namespace shared = tavo::test::sharedclipboard;

struct ClipboardBetweenPrograms : tavo::test::EditorFixture {};

TEST_F(ClipboardBetweenPrograms, ACopiedChannelIsTheSharedTextWithAndWithoutItsName) {
    shared::expectCopiesWriteTheSharedTexts(*this, 2);
}

TEST_F(ClipboardBetweenPrograms, TheSharedTextPastesIntoAnyChannel) {
    shared::expectTheSharedTextsPaste(*this, 5);
    shared::expectTheSharedTextsPaste(*this, 0);
}

}  // namespace
