// The checker on the message thread: reporting, the schedule with an injected
// clock, the switch and the download page. Fetches in these tests go to a
// closed port of 127.0.0.1 and fail at once.

#include "tests/update/UpdateTestSupport.h"
#include "update/UpdateCheck.h"
#include "update/UpdateState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using marvikostrel::State;
using marvikostrel::UpdateCheck;

// Checks when the checker decides to fetch and what it reports, given a state file and a clock
// that stands still. The schedule tests go through startAt(), which builds a new checker for each
// call as a restarted program would, so the state file is what links one start to the next. Other
// tests call report() or trigger the asynchronous update directly, without a fetch. The state file
// is shared between tests, so the fixture deletes it before and after each one.
constexpr juce::int64 kStart = 1'800'000'000'000;
// 3,600,000 ms: the first-start test expects 1800003600000, which is kStart plus this delay.
constexpr juce::int64 kHour = marvikostrel::kRetryDelayMs;
constexpr juce::int64 kDay = marvikostrel::kSuccessDelayMs;

juce::var json(const std::string& text) { return juce::JSON::parse(juce::String(text)); }

std::string stateText(bool enabled, juce::int64 nextCheck, const juce::var& latest) {
    State state;
    state.enabled = enabled;
    state.nextCheck = nextCheck;
    state.latest = latest;
    return marvikostrel::stateToJson(state).toStdString();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    UpdateCheckTest() {
        marvikostrel::stateFile().deleteFile();
        // The list of opened pages is shared as well, and an earlier test's entry would break an
        // exact comparison.
        tavo::test::openedPages().clear();
    }
    ~UpdateCheckTest() override { marvikostrel::stateFile().deleteFile(); }

    // A checker of "tavo-drums" 0.9.0 whose clock reads `now`, started; its
    // reports are collected in `reported`. Returns whether it started a fetch.
    bool startAt(juce::int64 now) {
        check = std::make_unique<UpdateCheck>(marvikostrel::kProductId, marvikostrel::kCurrentVersion);
        check->clock = [now] { return now; };
        const bool fetching = check->start([this](const juce::String& v) { reported.push_back(v); });
        // There may be no fetcher when no check was due. Waiting for its thread means the state
        // file is final when the caller reads it.
        if (check->fetcher != nullptr) {
            EXPECT_TRUE(check->fetcher->waitForThreadToExit(10000));
        }
        // Delivers reports that are queued for the message thread. They add up in `reported` over
        // several calls, so a test that starts more than once clears it where needed.
        tavo::test::pumpFor(10);
        return fetching;
    }

    std::unique_ptr<UpdateCheck> check;
    std::vector<juce::String> reported;
};

TEST_F(UpdateCheckTest, ReportsEachNewerVersionOnce) {
    UpdateCheck c("tavo-drums", "0.9.0");
    std::vector<juce::String> seen;
    c.report(json(R"({"tavo-drums": "1.0"})"));  // no callback yet: nothing is remembered
    c.onNewVersion = [&seen](const juce::String& v) { seen.push_back(v); };
    const std::vector<std::string> feeds = {
        R"({"tavo-drums": "1.0"})",  R"({"tavo-drums": "1.0"})", R"({"tavo-drums": "0.9.0.0"})",
        R"({"tavo-drums": "0.8"})",  R"({"other": "9.0"})",      R"(["tavo-drums", "2.0"])",
        R"({"tavo-drums": "1.0.1"})", R"({"tavo-drums": "v2"})",  R"({"tavo-drums": 2})",
        R"({"tavo-drums": {"v": "3"}})",
    };
    for (const auto& f : feeds)
        c.report(json(f));
    c.report({});
    EXPECT_EQ(seen, (std::vector<juce::String>{"1.0", "1.0.1", "2"}));
    EXPECT_EQ(c.lastReported, "2");
}

TEST_F(UpdateCheckTest, AResultHandedOverIsReportedOnTheMessageThread) {
    UpdateCheck c("tavo-drums", "0.9.0");
    std::vector<juce::String> seen;
    c.onNewVersion = [&seen](const juce::String& v) { seen.push_back(v); };
    {
        // The test plays the fetcher's part here: the result is put into `pending` under the lock,
        // then the message thread is notified.
        const juce::ScopedLock held(c.lock);
        c.pending = json(R"({"tavo-drums": "0.10"})");
    }
    c.triggerAsyncUpdate();
    // The trigger just posts a message, so nothing is reported until messages are pumped.
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(tavo::test::pumpUntil([&] { return !seen.empty(); }, 2000));
    // The parts are compared as numbers: 10 is more than 9, though as text "0.10" would sort
    // before "0.9.0".
    EXPECT_EQ(seen, std::vector<juce::String>{"0.10"});
    EXPECT_FALSE(c.pending.isVoid());  // kept: a later report of it does nothing
}

TEST_F(UpdateCheckTest, FirstStartFetchesAtOnceAndWritesTheFileBeforeTheFetchEnds) {
    EXPECT_TRUE(startAt(kStart));
    // Spelled out instead of built with stateToJson, so that the key order, the line ends and the
    // null for a missing result are pinned down too.
    EXPECT_EQ(tavo::test::stateBytes(),
              "{\r\n  \"enabled\": true,\r\n  \"nextCheck\": 1800003600000,\r\n  \"latest\": null\r\n}");
    EXPECT_TRUE(reported.empty());
}

TEST_F(UpdateCheckTest, WaitsAnHourAfterAStartAndADayAfterASuccess) {
    EXPECT_TRUE(startAt(kStart));  // fails (nothing listens), so the hour stands
    EXPECT_FALSE(startAt(kStart + kHour - 1));
    // The stored time itself is already due; one millisecond earlier is not. The start in between
    // did not fetch and left the time as it was.
    EXPECT_TRUE(startAt(kStart + kHour));
    // A success at kStart sets a day.
    tavo::test::writeState(stateText(true, kStart + kDay, json(R"({"tavo-drums": "0.9.0"})")));
    EXPECT_FALSE(startAt(kStart + kDay - 1));
    EXPECT_FALSE(startAt(kStart));  // exactly a day ahead is still honoured
    EXPECT_TRUE(startAt(kStart + kDay));
    // The start sets the retry delay and keeps the earlier result. The fetch fails, so the hour is
    // not replaced by a day.
    EXPECT_EQ(tavo::test::stateBytes(),
              stateText(true, kStart + kDay + kHour, json(R"({"tavo-drums": "0.9.0"})")));
}

TEST_F(UpdateCheckTest, ANextCheckMoreThanADayAheadIsDue) {
    // The smallest value beyond the limit and the largest one in use. Without this rule, a clock
    // that was once far ahead could block checks for a long time.
    for (const auto next : {kStart + kDay + 1, marvikostrel::kMaxNextCheck}) {
        tavo::test::writeState(stateText(true, next, {}));
        EXPECT_TRUE(startAt(kStart)) << next;
        EXPECT_EQ(tavo::test::stateBytes(), stateText(true, kStart + kHour, {}));
    }
}

TEST_F(UpdateCheckTest, ShowsAVersionFoundEarlierWithoutAFetch) {
    // The next check is 10 ms away, so the version can come from the file alone.
    tavo::test::writeState(stateText(true, kStart + 10, json(R"({"tavo-drums": "1.4"})")));
    EXPECT_FALSE(startAt(kStart));
    EXPECT_EQ(reported, std::vector<juce::String>{"1.4"});
    // Equal or older versions show nothing.
    reported.clear();
    for (const char* v : {"0.9.0", "0.8.9"}) {
        tavo::test::writeState(stateText(true, kStart + 10, json(std::string(R"({"tavo-drums": ")") + v + "\"}")));
        EXPECT_FALSE(startAt(kStart));
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(UpdateCheckTest, NoCheckWhenSwitchedOffOrTurnedOffByTheVariable) {
    const auto newer = json(R"({"tavo-drums": "1.4"})");
    // A next check of 0 would be due, so the switch is what prevents the fetch.
    tavo::test::writeState(stateText(false, 0, newer));
    EXPECT_FALSE(startAt(kStart));
    EXPECT_TRUE(reported.empty());
    // start() returns before it stores the callback, so a later report would have nowhere to go.
    EXPECT_FALSE(check->onNewVersion);
    EXPECT_EQ(tavo::test::stateBytes(), stateText(false, 0, newer));

    // The content does not matter: even "0", "no" and a single space turn the check off.
    for (const char* value : {"1", "0", "no", " "}) {
        const tavo::test::ScopedVariable off(marvikostrel::kNoUpdateCheckVariable, value);
        // Neither read nor written: a missing file stays missing, a present one
        // keeps its bytes, and nothing found earlier is shown.
        marvikostrel::stateFile().deleteFile();
        EXPECT_FALSE(startAt(kStart)) << value;
        EXPECT_FALSE(marvikostrel::stateFile().exists()) << value;
        tavo::test::writeState(stateText(true, 0, newer));
        EXPECT_FALSE(startAt(kStart)) << value;
        EXPECT_EQ(tavo::test::stateBytes(), stateText(true, 0, newer)) << value;
        EXPECT_TRUE(reported.empty()) << value;
    }
    const tavo::test::ScopedVariable empty(marvikostrel::kNoUpdateCheckVariable, "");
    // The file is still the one the loop wrote last, due at 0 and holding 1.4, so this start both
    // fetches and reports.
    EXPECT_TRUE(startAt(kStart));
    EXPECT_EQ(reported, std::vector<juce::String>{"1.4"});
}

TEST_F(UpdateCheckTest, TheSwitchTurnsTheCheckOffAndOnAgainWithAFetchAtOnce) {
    tavo::test::writeState(stateText(true, kStart + kHour, json(R"({"tavo-drums": "1.4"})")));
    EXPECT_TRUE(UpdateCheck::isEnabled());
    EXPECT_FALSE(UpdateCheck::toggleEnabled());
    EXPECT_FALSE(UpdateCheck::isEnabled());
    // Switching off changes the flag alone; the time and the result stay for later.
    EXPECT_EQ(tavo::test::stateBytes(), stateText(false, kStart + kHour, json(R"({"tavo-drums": "1.4"})")));
    EXPECT_FALSE(startAt(kStart));
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(UpdateCheck::toggleEnabled());
    // Switching on sets the next check to 0. Otherwise the hour still in the file would hold the
    // fetch back.
    EXPECT_EQ(tavo::test::stateBytes(), stateText(true, 0, json(R"({"tavo-drums": "1.4"})")));
    EXPECT_TRUE(startAt(kStart));
    EXPECT_EQ(reported, std::vector<juce::String>{"1.4"});
}

TEST_F(UpdateCheckTest, TheDownloadPageIsBuiltInAndOpenedThroughTheBrowser) {
    UpdateCheck c("tavo-drums", "0.9.0");
    const auto page = c.downloadPage().toString(true);
    EXPECT_TRUE(page.startsWith("https://")) << page;
    EXPECT_TRUE(page.endsWith("/tavo-drums.html")) << page;
    // A feed's texts never change it.
    c.report(json(R"({"tavo-drums": "1.0", "url": "http://127.0.0.1:9/x"})"));
    c.openDownloadPage();
    // One page was opened, and it equals the address read before the feed with its own "url" was
    // reported.
    EXPECT_EQ(tavo::test::openedPages(), std::vector<juce::String>{page});
}

}  // namespace
