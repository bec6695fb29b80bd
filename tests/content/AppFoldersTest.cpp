/*
 * Points the home folder and the data folder variable at test values, then compares the paths that
 * appfolders computes with paths built by hand. The environment object has to come first in a
 * test, because the support folder is expected to lie under its temporary home. The bank file
 * follows the variable; the update state file does not.
 */
#include "content/AppFolders.h"

#include "tests/content/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(AppFoldersTest, DataFolderFollowsTheVariableOnlyForAbsolutePaths) {
    tavo::test::ScopedTestEnvironment env;
    const auto home = env.home.getFullPathName();
    const auto support = appfolders::applicationSupport().getFullPathName();
    EXPECT_TRUE(support.startsWith(home)) << support;
    const auto fallback = appfolders::applicationSupport()
                              .getChildFile("Marvik Ostrel")
                              .getChildFile("Tavo Vivor")
                              .getChildFile("User Bank.json");
    struct Case {
        juce::String value;
        juce::File expected;
    };
    // Only an absolute path or one starting with a tilde is taken. The leading space in " /tmp/x"
    // is not trimmed, so that value counts as relative and gives the fallback.
    const std::vector<Case> cases = {
        {"/tmp/x", juce::File("/tmp/x/User Bank.json")},
        {"~/bank", juce::File(home + "/bank/User Bank.json")},
        {"relative/dir", fallback},
        {" /tmp/x", fallback},
        {"", fallback},
    };
    for (const auto& c : cases) {
        tavo::test::ScopedTestEnvironment::setData(c.value);
        EXPECT_EQ(appfolders::userBankFile(), c.expected) << c.value;
    }
    tavo::test::ScopedTestEnvironment::unsetData();
    EXPECT_EQ(appfolders::userBankFile(), fallback);
    EXPECT_FALSE(fallback.exists());  // computing a path creates nothing
}

TEST(AppFoldersTest, UpdateStateFileIgnoresTheDataFolder) {
    tavo::test::ScopedTestEnvironment env;
    const auto expected = appfolders::applicationSupport()
                              .getChildFile("Marvik Ostrel")
                              .getChildFile("Update Check.json");
    EXPECT_EQ(appfolders::updateStateFile(), expected);
    // The same value would move the bank file to /tmp/x, so an unchanged result shows the variable
    // is not consulted here.
    tavo::test::ScopedTestEnvironment::setData("/tmp/x");
    EXPECT_EQ(appfolders::updateStateFile(), expected);
    EXPECT_EQ(appfolders::makerFolder(), expected.getParentDirectory());
}

#if JUCE_LINUX
TEST(AppFoldersTest, LinuxSupportFolderIsDotConfig) {
    tavo::test::ScopedTestEnvironment env;
    EXPECT_EQ(appfolders::applicationSupport(), env.home.getChildFile(".config"));
}
#endif

}  // namespace
