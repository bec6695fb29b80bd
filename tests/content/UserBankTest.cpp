/*
 * Runs a UserBank through loading, storing, slot lookup and name cleaning, using real files in a
 * temporary folder. Tests that touch the disk create a ScopedTestEnvironment before they call the
 * bank, because the bank's path follows the environment variables it sets. A fixture or a raw text
 * is then installed, and reload or store reports what became of it. Several tests read the result
 * back through a second UserBank, so that kits still in the first one's memory cannot hide a wrong
 * file.
 */
#include "content/UserBank.h"

#include "content/SafeJson.h"
#include "tests/content/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tavo::Param;
using tavo::test::ScopedTestEnvironment;

// Starts from the source folder fixed at build time, so the tests find their fixtures from
// whatever directory they are run in.
juce::File fixture(const char* name) {
    return juce::File(TAVO_SOURCE_DIR).getChildFile("tests/content/fixtures").getChildFile(name);
}

// Puts a fixture (or a text) where the bank looks for its file.
void install(const ScopedTestEnvironment& env, const juce::File& from) {
    // The environment creates only the home folder and leaves the data folder absent, so it has to
    // be made here. A failed ASSERT leaves just this helper; the calling test carries on.
    ASSERT_TRUE(env.data.createDirectory());
    ASSERT_TRUE(from.copyFileTo(env.data.getChildFile("User Bank.json")));
}
void installText(const ScopedTestEnvironment& env, const std::string& bytes) {
    ASSERT_TRUE(env.data.createDirectory());
    const auto f = env.data.getChildFile("User Bank.json");
    // replaceWithData deletes the file for an empty text: create it instead.
    ASSERT_TRUE(bytes.empty() ? f.create().wasOk() : f.replaceWithData(bytes.data(), bytes.size()));
}

// Kit i is named "KIT i+1", so a kit in the wrong slot shows up by its name. The count may exceed
// the bank's 100 slots on purpose, and the root carries only "slots", without format or version.
std::string bankWithKits(int count) {
    juce::Array<juce::var> list;
    for (int i = 0; i < count; ++i) {
        Kit k;
        k.name = "KIT " + juce::String(i + 1);
        k.channels[0][Param::tone_pitch] = i % 256;
        list.add(Kit::toVar(k));
    }
    auto* root = new juce::DynamicObject();
    // The var shares ownership of the object by reference count, so root stays valid while v lives
    // and must not be deleted by hand.
    const juce::var v(root);
    root->setProperty("slots", list);
    return safejson::toJson(v, false).toStdString();
}

// Both checks are needed: a slot named INIT counts as empty whatever its other values are, and
// only the comparison with Kit() reveals leftover settings.
void expectAllEmpty(const UserBank& bank) {
    for (int i = 0; i < UserBank::kNumSlots; ++i) {
        EXPECT_TRUE(bank.isInit(i)) << i;
        EXPECT_EQ(bank.kit(i), Kit()) << i;
    }
}

TEST(UserBankTest, FreshBankHoldsHundredInitKits) {
    const UserBank bank;
    expectAllEmpty(bank);
}

TEST(UserBankTest, MissingFileGivesEmptySlots) {
    ScopedTestEnvironment env;
    UserBank bank;
    const auto read = bank.reload();
    EXPECT_EQ(read.state, UserBank::FileState::missing);
    EXPECT_FALSE(read.unreadable());
    expectAllEmpty(bank);
    EXPECT_FALSE(UserBank::file().exists());  // reading creates nothing
}

TEST(UserBankTest, ValidFileFillsTheSlotsItNames) {
    ScopedTestEnvironment env;
    install(env, fixture("user_bank_three.json"));
    UserBank bank;
    const auto read = bank.reload();
    EXPECT_EQ(read.state, UserBank::FileState::loaded) << read.error;
    EXPECT_EQ(bank.kit(0).name, "MY KIT !");
    EXPECT_EQ(bank.kit(0).echoTempo, 120);
    EXPECT_EQ(bank.kit(0).channelNames[5], "CH 6");
    EXPECT_EQ(bank.kit(0).channels[5][Param::level], 15);
    EXPECT_EQ(bank.kit(1).name, "SECOND");
    EXPECT_EQ(bank.kit(1).echoTempo, 90);
    EXPECT_EQ(bank.kit(1).channels[0][Param::tone_pitch], 255);
    EXPECT_FALSE(bank.isInit(0));
    EXPECT_FALSE(bank.isInit(1));
    EXPECT_TRUE(bank.isInit(2));   // stored under the name INIT: counts as empty
    for (int i = 3; i < UserBank::kNumSlots; ++i)
        EXPECT_TRUE(bank.isInit(i)) << i;
}

TEST(UserBankTest, SlotsBeyondHundredAreIgnored) {
    ScopedTestEnvironment env;
    installText(env, bankWithKits(150));
    UserBank bank;
    EXPECT_EQ(bank.reload().state, UserBank::FileState::loaded);
    // Of the 150 kits the first 100 keep their positions, so slot 99 holds "KIT 100" and the last
    // 50 have no effect.
    for (int i = 0; i < UserBank::kNumSlots; ++i)
        EXPECT_EQ(bank.kit(i).name, "KIT " + juce::String(i + 1));
}

TEST(UserBankTest, FiveChannelElementLeavesItsSlotEmpty) {
    ScopedTestEnvironment env;
    install(env, fixture("user_bank_five_channels.json"));
    UserBank bank;
    EXPECT_EQ(bank.reload().state, UserBank::FileState::loaded);
    EXPECT_EQ(bank.kit(0).name, "FIRST");
    EXPECT_TRUE(bank.isInit(1));
    // A rejected element still uses up its position: THIRD stays in slot 2 and does not move up
    // into the gap at slot 1.
    EXPECT_EQ(bank.kit(2).name, "THIRD");
}

TEST(UserBankTest, WrongFormatWithGoodSlotsLoads) {
    ScopedTestEnvironment env;
    install(env, fixture("user_bank_wrong_format.json"));
    UserBank bank;
    EXPECT_EQ(bank.reload().state, UserBank::FileState::loaded);
    EXPECT_EQ(bank.kit(0).name, "GOOD ONE");
}

TEST(UserBankTest, UnreadableFilesAreReportedAndEmptyTheBank) {
    // Half of a file that is known to load gives a realistic truncation, such as an interrupted
    // copy would leave.
    const auto good = fixture("user_bank_three.json").loadFileAsString().toStdString();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not JSON", "hello"},
        {"empty", ""},
        {"over-deep", std::string(100000, '[') + std::string(100000, ']')},
        {"over-deep slots", "{\"slots\": " + std::string(70, '[') + std::string(70, ']') + "}"},
        {"binary", std::string("\0\xff\x01{", 4)},
        {"no slots list", "{\"format\": \"Tavo Vivor user bank\", \"slots\": 3}"},
        {"top-level array", "[]"},
    };
    for (const auto& [what, bytes] : cases) {
        // A new environment for each case gives it an empty folder, so no file from the case
        // before can affect the result.
        ScopedTestEnvironment env;
        installText(env, bytes);
        UserBank bank;
        // Written straight into memory, without a store, to prove that a failed reload clears old
        // kits and does not leave them looking like the file's content.
        bank.slots[4].name = "LEFT OVER";
        const auto read = bank.reload();
        EXPECT_EQ(read.state, UserBank::FileState::unreadable) << what;
        EXPECT_TRUE(read.unreadable()) << what;
        EXPECT_FALSE(read.error.isEmpty()) << what;
        expectAllEmpty(bank);
    }
    // A folder where the file should be is unreadable too.
    ScopedTestEnvironment env;
    ASSERT_TRUE(env.data.getChildFile("User Bank.json").createDirectory());
    UserBank bank;
    EXPECT_TRUE(bank.reload().unreadable());
}

TEST(UserBankTest, CleanName) {
    struct Case {
        juce::String in, out;
    };
    // The order of the steps matters. The ends are trimmed first and unsupported characters are
    // dropped afterwards, which is why the last row keeps its spaces: nothing can be trimmed while
    // the accented letters are still there. Letters become capitals, the result is cut to 24
    // characters (the 30-character row ends at X), and a name with nothing left becomes INIT.
    const std::vector<Case> cases = {
        {juce::String::fromUTF8("  my kit \xc3\xa4!  "), "MY KIT !"},
        {juce::String::fromUTF8("\xc3\xa4\xc3\xb6\t~{}"), "INIT"},
        {"", "INIT"},
        {"   ", "INIT"},
        {"abcdefghijklmnopqrstuvwxyz0123", "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"my kit #1!", "MY KIT #1!"},
        {"a-b_c.d#e/f+g&h(i)j!", "A-B_C.D#E/F+G&H(I)J!"},
        {juce::String::fromUTF8("\xc3\xa4 x \xc3\xa4"), " X "},   // spaces left at the ends stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserBank::cleanName(c.in), c.out) << c.in;
}

TEST(UserBankTest, SlotIndicesAreClamped) {
    UserBank bank;
    bank.slots[0].name = "FIRST";
    bank.slots[99].name = "LAST";
    // Indices below the range read slot 0 and those above it read slot 99, so -5 gives FIRST and
    // 250 gives LAST.
    EXPECT_EQ(bank.kit(-5).name, "FIRST");
    EXPECT_EQ(bank.kit(250).name, "LAST");
    EXPECT_FALSE(bank.isInit(-5));
    EXPECT_FALSE(bank.isInit(250));
    EXPECT_TRUE(bank.isInit(50));
}

TEST(UserBankTest, FileFollowsTheDataFolderVariable) {
    ScopedTestEnvironment env;
    ScopedTestEnvironment::setData("/tmp/x");
    EXPECT_EQ(UserBank::file(), juce::File("/tmp/x/User Bank.json"));
    // A relative path is not used as the data folder, and the file falls back to the configuration
    // folder under HOME. As the answer changes within one test, the path is worked out afresh and
    // not remembered from the first call.
    ScopedTestEnvironment::setData("relative");
    EXPECT_EQ(UserBank::file(), env.home.getChildFile(".config/Marvik Ostrel/Tavo Vivor/User Bank.json"));
}

// The kit name is in lower case so that a store has something to clean, while the channel name
// holds a lower-case accented letter that must come back unchanged.
Kit sampleKit() {
    Kit k;
    k.name = "my kit #1!";
    k.echoTempo = 140;
    k.channels[2][Param::tone_wave] = 3;
    k.velocityCurve[2] = 4;
    k.channelNames[2] = juce::String::fromUTF8("K\xc3\xa4SE");
    return k;
}

TEST(UserBankTest, StoreWritesTheWholeFileInItsByteForm) {
    ScopedTestEnvironment env;
    UserBank bank;
    const auto result = bank.store(4, sampleKit());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.keptAs, juce::File());
    EXPECT_EQ(bank.kit(4).name, "MY KIT #1!");

    juce::MemoryBlock bytes;
    ASSERT_TRUE(UserBank::file().loadFileAsData(bytes));
    const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It fixes the key order, the indentation and the line endings.
    EXPECT_EQ(text.rfind("{\r\n  \"format\": \"Tavo Vivor user bank\",\r\n  \"version\": 1,\r\n"
                         "  \"slots\": [\r\n    {\r\n      \"name\": \"INIT\",\r\n"
                         "      \"echo_tempo\": 90,\r\n      \"channels\": [\r\n        {\r\n"
                         "          \"noise_filter_type\": 0,\r\n", 0),
              0u);
    // These 8 characters are the end of the file, so no line break follows the closing brace.
    EXPECT_EQ(text.substr(text.size() - 8), "\r\n  ]\r\n}");
    EXPECT_NE(text.find("\"name\": \"K\xc3\xa4SE\""), std::string::npos);  // not escaped
    // Counts line feeds that have no carriage return before them; a single one would mean mixed
    // line endings.
    size_t bareLineFeeds = 0;
    for (size_t i = 0; i < text.size(); ++i)
        bareLineFeeds += text[i] == '\n' && (i == 0 || text[i - 1] != '\r') ? 1 : 0;
    EXPECT_EQ(bareLineFeeds, 0u);
    // The cast is needed because char may be signed: 0xEF would then be -17 and could never equal
    // 239, and the check would pass every time.
    EXPECT_NE(static_cast<unsigned char>(text[0]), 0xEF);  // no byte-order mark

    const auto parsed = safejson::parse(text.data(), text.size());
    ASSERT_TRUE(parsed.ok());
    // The file lists all 100 slots although only one kit was stored.
    EXPECT_EQ(parsed.value["slots"].getArray()->size(), 100);

    UserBank other;
    EXPECT_EQ(other.reload().state, UserBank::FileState::loaded);
    auto expected = sampleKit();
    // The name is the only field that storing changes, so the rest of the kit must survive the
    // round trip exactly.
    expected.name = "MY KIT #1!";
    EXPECT_EQ(other.kit(4), expected);
    for (int i = 0; i < UserBank::kNumSlots; ++i) {
        if (i != 4) {
            EXPECT_EQ(other.kit(i), Kit()) << i;
        }
    }
}

TEST(UserBankTest, StoreKeepsKitsStoredMeanwhileByAnotherInstance) {
    ScopedTestEnvironment env;
    UserBank mine, theirs;
    // Loads before the other bank stores, so this bank's memory is out of date by the time it
    // stores. Slot 49 survives only if store takes in the file's current content before writing
    // the whole bank.
    mine.reload();
    Kit k;
    k.name = "THEIRS";
    ASSERT_TRUE(theirs.store(49, k).ok);
    k.name = "MINE";
    ASSERT_TRUE(mine.store(2, k).ok);
    UserBank check;
    check.reload();
    EXPECT_EQ(check.kit(49).name, "THEIRS");
    EXPECT_EQ(check.kit(2).name, "MINE");
}

TEST(UserBankTest, StoreNeverWritesOverAnUnreadableFile) {
    ScopedTestEnvironment env;
    installText(env, "{\"slots\": [ {\"name\": \"PRECIOUS\", \"chan");
    UserBank bank;
    const auto result = bank.store(0, sampleKit());
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(result.keptAs.existsAsFile());
    EXPECT_TRUE(result.keptAs.getFileName().startsWith("User Bank.json.unreadable-"));
    // The suffix after the hyphen has a fixed length of 15 characters; its content is not checked.
    EXPECT_EQ(result.keptAs.getFileName().length(), juce::String("User Bank.json.unreadable-").length() + 15);
    EXPECT_EQ(result.keptAs.loadFileAsString(), "{\"slots\": [ {\"name\": \"PRECIOUS\", \"chan");
    UserBank check;
    EXPECT_EQ(check.reload().state, UserBank::FileState::loaded);
    EXPECT_EQ(check.kit(0).name, "MY KIT #1!");
}

TEST(UserBankTest, FailedWriteIsReportedAndLeavesTheSlot) {
    ScopedTestEnvironment env;
    const auto blocker = env.root.getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("a file where a folder should be"));
    // A folder cannot be created beneath a plain file, so the write fails whatever rights the user
    // running the test has.
    ScopedTestEnvironment::setData(blocker.getChildFile("data").getFullPathName());
    UserBank bank;
    const auto result = bank.store(7, sampleKit());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // The slot in memory must not change when the write fails, or the bank would show a kit that
    // is not on disk.
    EXPECT_TRUE(bank.isInit(7));
    EXPECT_EQ(blocker.loadFileAsString(), "a file where a folder should be");
}

TEST(UserBankTest, StoreClampsTheSlot) {
    ScopedTestEnvironment env;
    UserBank bank;
    Kit k;
    k.name = "HIGH";
    // Storing clamps like reading does: 500 goes to slot 99 and -3 to slot 0. The second store
    // must also leave the first kit in place.
    ASSERT_TRUE(bank.store(500, k).ok);
    k.name = "LOW";
    ASSERT_TRUE(bank.store(-3, k).ok);
    EXPECT_EQ(bank.kit(99).name, "HIGH");
    EXPECT_EQ(bank.kit(0).name, "LOW");
}

}  // namespace
