// "Update Check.json": its byte form and the strict reading of what is in it.

#include "tests/update/UpdateTestSupport.h"
#include "update/UpdateState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using marvikostrel::State;

// Compares the exact text, so CRLF ends, two-space indents and member order are all fixed;
// "tavo-drums" stays ahead of "other-thing", which rules out sorting the names.
TEST(UpdateStateTest, WritesThreeMembersInTheMultiLineLayout) {
    State state;
    state.nextCheck = 1800086400000;
    EXPECT_EQ(marvikostrel::stateToJson(state),
              "{\r\n  \"enabled\": true,\r\n  \"nextCheck\": 1800086400000,\r\n  \"latest\": null\r\n}");
    state.enabled = false;
    state.latest = juce::JSON::parse(R"({"tavo-drums": "1.0", "other-thing": "2.0.1"})");
    const std::string expected =
        "{\r\n  \"enabled\": false,\r\n  \"nextCheck\": 1800086400000,\r\n  \"latest\": {\r\n"
        "    \"tavo-drums\": \"1.0\",\r\n    \"other-thing\": \"2.0.1\"\r\n  }\r\n}";
    EXPECT_EQ(marvikostrel::stateToJson(state).toStdString(), expected);

    // The file holds exactly those bytes (no byte-order mark), in a folder made for it.
    marvikostrel::stateFile().getParentDirectory().deleteRecursively();
    // The parent folder was just deleted, so this passes only if saveState creates it again.
    marvikostrel::saveState(state);
    EXPECT_EQ(tavo::test::stateBytes(), expected);
    const auto back = marvikostrel::loadState();
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(back.nextCheck, 1800086400000);
    // Compared as text because two juce::var values that hold separately built objects are equal
    // only when they share the same object.
    EXPECT_EQ(juce::JSON::toString(back.latest, true), juce::JSON::toString(state.latest, true));
    marvikostrel::stateFile().deleteFile();
}

TEST(UpdateStateTest, ReadsOnlyWhatFollowsTheRulesAndTreatsTheRestAsAbsent) {
    struct Case {
        // A std::string with its own length, since some cases hold a zero byte or bytes that are
        // not valid UTF-8.
        std::string bytes;
        bool enabled;
        juce::int64 nextCheck;
        const char* latest;  // the latest value read in juce::JSON's one-line form, "" for none
    };
    // 64 nested arrays inside the outer object, well-formed JSON refused for its depth: "enabled"
    // reads back as the default true although the text says false.
    const std::string deep = "{\"enabled\": false, \"x\": " + std::string(64, '[') + std::string(64, ']') + "}";
    // A bad member falls back alone: with "enabled" as the text "false", nextCheck 12 is still
    // read. A fault in the JSON as a whole, or bytes after it, gives up all members. nextCheck
    // must be written as a plain whole number from 0 to 2^53: 9007199254740992 passes, one more
    // does not, and neither does 1e12. "latest" may have another shape, as [1, 2] shows. A
    // byte-order mark is skipped and an invalid byte becomes U+FFFD.
    const std::vector<Case> cases = {
        {R"({"enabled": false, "nextCheck": 12, "latest": {"a": "1"}})", false, 12, R"({"a": "1"})"},
        {R"({"enabled": "false", "nextCheck": 12})", true, 12, ""},
        {R"({"enabled": 0})", true, 0, ""},
        {R"({"enabled": null, "nextCheck": null, "latest": null})", true, 0, "null"},
        {R"({"nextCheck": "12345"})", true, 0, ""},
        {R"({"nextCheck": "soon"})", true, 0, ""},
        {R"({"nextCheck": -1})", true, 0, ""},
        {R"({"nextCheck": 1.5})", true, 0, ""},
        {R"({"nextCheck": 1e12})", true, 0, ""},
        {R"({"nextCheck": 9007199254740992})", true, 9007199254740992, ""},
        {R"({"nextCheck": 9007199254740993})", true, 0, ""},
        {R"({"nextCheck": 999999999999999999})", true, 0, ""},
        {R"({"nextCheck": true})", true, 0, ""},
        {R"({"latest": [1, 2]})", true, 0, "[1, 2]"},
        {"\xef\xbb\xbf{\"enabled\": false}", false, 0, ""},
        {"{\"enabled\": false, \"latest\": \"\xff\"}", false, 0, "\"\\ufffd\""},
        {R"([{"enabled": false}])", true, 0, ""},
        {R"({"enabled": false)", true, 0, ""},
        {R"({"enabled": false} {"enabled": false})", true, 0, ""},
        {"not json", true, 0, ""},
        {"", true, 0, ""},
        {deep, true, 0, ""},
        {std::string("{\"enabled\": false}\0", 19), true, 0, ""},
    };
    for (const auto& c : cases) {
        // Replaces the whole file, so nothing of the previous case remains when loadState reads
        // it.
        tavo::test::writeState(c.bytes);
        const auto state = marvikostrel::loadState();
        EXPECT_EQ(state.enabled, c.enabled) << c.bytes;
        EXPECT_EQ(state.nextCheck, c.nextCheck) << c.bytes;
        const auto latest = state.latest.isVoid() ? juce::String() : juce::JSON::toString(state.latest, true);
        const std::string want = c.latest;
        // A JSON null and a missing member both end up as a void var, so the two expectations
        // share one branch.
        if (want.empty() || want == "null")
            EXPECT_TRUE(state.latest.isVoid()) << c.bytes;
        else
            EXPECT_EQ(latest, juce::String(c.latest)) << c.bytes;
    }
    // Larger than the reader takes: refused unread.
    tavo::test::writeState("{\"enabled\": false, \"x\": \"" + std::string(4 * 1024 * 1024, 'a') + "\"}");
    // The text is valid and says false; true therefore shows that the default was kept.
    EXPECT_TRUE(marvikostrel::loadState().enabled);
    // A folder in the file's place.
    marvikostrel::stateFile().deleteFile();
    // The file has to be deleted first, as a directory cannot take the name of an existing file.
    marvikostrel::stateFile().createDirectory();
    EXPECT_TRUE(marvikostrel::loadState().enabled);
    marvikostrel::saveState(State{});  // fails quietly
    // Removes the folder so that a later test can write a file under this name.
    marvikostrel::stateFile().deleteRecursively();
}

}  // namespace
