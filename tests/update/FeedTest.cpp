// The feed fetched from a real HTTP server on 127.0.0.1: what is kept, what is
// refused, and that a refused answer leaves the state file as it was.

#include "tests/update/LocalHttpServer.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/UpdateCheck.h"
#include "update/UpdateState.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using tavo::test::LocalHttpServer;
using Answer = LocalHttpServer::Answer;

// Runs the checker's fetcher against a local server and compares the versions it reports and the
// bytes of the state file with the expected ones. A test puts answers into a map by path, an
// environment variable points the checker at one of these paths, and the server's handler looks
// the answer up. That lookup happens on the server's thread without a lock, so an entry must be in
// place before the fetch that asks for it starts. Most tests go through fetch(), which runs the
// fetcher alone; the last one uses start() and destroys the checker in the middle of a request.
constexpr juce::int64 kNow = 1'800'000'000'000;

// Uses the checker's own serialiser, so the result can be compared with the file byte for byte.
// The enabled flag keeps the default of State.
std::string stateText(juce::int64 nextCheck, const juce::var& latest) {
    marvikostrel::State state;
    state.nextCheck = nextCheck;
    state.latest = latest;
    return marvikostrel::stateToJson(state).toStdString();
}

juce::var json(const std::string& text) { return juce::JSON::parse(juce::String(text)); }

// The size must not be below the body's, or the unsigned subtraction wraps. Trailing spaces leave
// the JSON valid: the 23 bytes of the good feed get 65,513 spaces to reach 65,536.
std::string padded(const std::string& body, size_t size) {
    return body + std::string(size - body.size(), ' ');
}

// The surrounding object is a level too, so deep(63) nests 64 levels and deep(64) nests 65.
std::string deep(int levels) {
    return "{\"tavo-drums\": \"1.0\", \"x\": " + std::string(static_cast<size_t>(levels), '[') +
           std::string(static_cast<size_t>(levels), ']') + "}";
}

class FeedTest : public ::testing::Test {
protected:
    FeedTest() {
        // The redirects below need the server's port, which is known once it has been constructed.
        // A path without an entry gets a 404.
        server = std::make_unique<LocalHttpServer>([this](const std::string& path) {
            const auto found = answers.find(path);
            return found != answers.end() ? found->second : LocalHttpServer::response(404, "{}");
        });
        // A chain of redirects /r4 -> /r3 -> /r2 -> /r1 -> /feed.
        answers["/r1"] = LocalHttpServer::redirect(server->url("/feed"));
        answers["/r2"] = LocalHttpServer::redirect(server->url("/r1"));
        answers["/r3"] = LocalHttpServer::redirect(server->url("/r2"));
        answers["/r4"] = LocalHttpServer::redirect(server->url("/r3"));
        answers["/feed"] = LocalHttpServer::json(R"({"tavo-drums": "1.0.0"})");
    }

    struct Fetched {
        std::vector<juce::String> reported;
        std::string state;
    };

    // One fetch of `path` by a checker of "tavo-drums" 0.9.0, from a state file
    // with "nextCheck" at 5 and no result.
    Fetched fetch(const std::string& path) {
        // Stays set until the function returns, so the fetcher thread sees the address for its
        // whole run.
        const tavo::test::ScopedVariable address(marvikostrel::kUpdateUrlVariable,
                                                 server->url(path).c_str());
        // The 5 is far from any time based on kNow, so a state file that was left alone can be
        // told from a rewritten one.
        tavo::test::writeState(stateText(5, {}));
        Fetched out;
        {
            marvikostrel::UpdateCheck check(marvikostrel::kProductId, marvikostrel::kCurrentVersion);
            check.clock = [] { return kNow; };
            check.onNewVersion = [&out](const juce::String& v) { out.reported.push_back(v); };
            // The fetcher is created directly instead of through start(), which would first move
            // nextCheck forward and hide whether a refused answer touched the file.
            check.fetcher = std::make_unique<marvikostrel::UpdateCheck::Fetcher>(check);
            check.fetcher->startThread();
            EXPECT_TRUE(check.fetcher->waitForThreadToExit(20000)) << path;
            // The version is reported on the message thread, so messages must be pumped while the
            // checker still exists.
            tavo::test::pumpFor(30);
        }
        out.state = tavo::test::stateBytes();
        return out;
    }

    std::map<std::string, Answer> answers;
    // Declared after the answers, so it is destroyed first: its destructor joins the thread that
    // reads the map.
    std::unique_ptr<LocalHttpServer> server;
};

TEST_F(FeedTest, KeepsGoodAnswersAndLeavesTheStateAloneOnBadOnes) {
    const std::string good = R"({"tavo-drums": "1.0.0"})";
    // Just the first entry survives. The others fail on capital letters, an underscore, a name of
    // 65 characters and a value that is not a string.
    const std::string five = R"({"tavo-drums": "1.2", "TAVO-DRUMS": "1.3", "tavo_drums": "1.4", ")" +
                             std::string(65, 'a') + R"(": "1.5", "other": 2})";
    // The longest name that is kept, one character shorter than the refused one above.
    const std::string name64(64, 'z');
    struct Case {
        const char* what;
        std::string path;
        Answer answer;
        std::string latest;    // the kept result as JSON, empty when refused
        const char* reported;  // the version reported, or nullptr
    };
    // The error statuses carry a good body, so the status alone can cause the refusal. One
    // oversized body comes without a length and one with it, which covers both the count of
    // received bytes and the announced size. In the last case the value "v2" is dropped, so the
    // other name is kept and nothing is reported.
    const std::vector<Case> cases = {
        {"newer", "/a", LocalHttpServer::json(good), good, "1.0.0"},
        {"same version", "/a", LocalHttpServer::json(R"({"tavo-drums": "0.9.0"})"),
         R"({"tavo-drums": "0.9.0"})", nullptr},
        {"older version", "/a", LocalHttpServer::json(R"({"tavo-drums": "0.8.9"})"),
         R"({"tavo-drums": "0.8.9"})", nullptr},
        {"other products only", "/a", LocalHttpServer::json(R"({"other-product": "3.1"})"),
         R"({"other-product": "3.1"})", nullptr},
        {"404", "/a", LocalHttpServer::response(404, good), "", nullptr},
        {"500", "/a", LocalHttpServer::response(500, good), "", nullptr},
        {"three redirects", "/r3", answers["/r3"], good, "1.0.0"},
        {"four redirects", "/r4", answers["/r4"], "", nullptr},
        {"exactly 64 KiB", "/a", LocalHttpServer::json(padded(good, 65536)), good, "1.0.0"},
        {"64 KiB and one byte, no length", "/a",
         LocalHttpServer::response(200, padded(good, 65537), -1), "", nullptr},
        {"70,000 bytes announced", "/a", LocalHttpServer::json(padded(good, 70000)), "", nullptr},
        {"body shorter than announced", "/a", LocalHttpServer::response(200, good, 100), "",
         nullptr},
        {"no length announced", "/a", LocalHttpServer::response(200, good, -1), good, "1.0.0"},
        {"empty body", "/a", LocalHttpServer::json(""), "", nullptr},
        {"zero byte first", "/a", LocalHttpServer::json(std::string(1, '\0') + good), "",
         nullptr},
        {"text ends at a zero byte", "/a", LocalHttpServer::json(good + std::string(1, '\0') + "]]"),
         good, "1.0.0"},
        {"64 levels", "/a", LocalHttpServer::json(deep(63)), R"({"tavo-drums": "1.0"})", "1.0"},
        {"65 levels", "/a", LocalHttpServer::json(deep(64)), "", nullptr},
        {"an array", "/a", LocalHttpServer::json(R"(["tavo-drums", "1.0"])"), "", nullptr},
        {"not JSON", "/a", LocalHttpServer::json("tavo-drums=1.0"), "", nullptr},
        {"invalid UTF-8 in the value", "/a",
         LocalHttpServer::json("{\"tavo-drums\": \"1.0\xff\"}"), "", nullptr},
        {"invalid UTF-8 in another name", "/a",
         LocalHttpServer::json("{\"x\xc3\": \"2.0\", \"tavo-drums\": \"1.1\"}"),
         R"({"tavo-drums": "1.1"})", "1.1"},
        {"names and values outside the rules", "/a", LocalHttpServer::json(five),
         R"({"tavo-drums": "1.2"})", "1.2"},
        {"a 64-character name", "/a",
         LocalHttpServer::json("{\"" + name64 + "\": \"1.0\", \"tavo-drums\": \"v2\"}"),
         "{\"" + name64 + "\": \"1.0\"}", nullptr},
    };
    for (const auto& c : cases) {
        // Most cases share "/a" and replace its answer; the redirect cases put back the answer
        // that was already there.
        answers[c.path] = c.answer;
        const auto fetched = fetch(c.path);
        if (c.latest.empty()) {
            EXPECT_EQ(fetched.state, stateText(5, {})) << c.what;
        } else {
            // An accepted answer moves the next check on by the success delay, even when it holds
            // no newer version.
            EXPECT_EQ(fetched.state, stateText(kNow + marvikostrel::kSuccessDelayMs, json(c.latest)))
                << c.what;
        }
        const std::vector<juce::String> expected =
            c.reported ? std::vector<juce::String>{c.reported} : std::vector<juce::String>{};
        EXPECT_EQ(fetched.reported, expected) << c.what;
    }
}

TEST_F(FeedTest, RequestsTheAddressFromTheVariable) {
    answers["/x/updates.json"] = answers["/feed"];
    const auto fetched = fetch("/x/updates.json");
    EXPECT_EQ(fetched.reported, std::vector<juce::String>{"1.0.0"});
    // Exactly one request arrives, with the path unchanged.
    EXPECT_EQ(server->requests(), std::vector<std::string>{"/x/updates.json"});
}

TEST_F(FeedTest, AServerThatNeverAnswersEndsTheFetchWithNothing) {
    answers["/hang"] = LocalHttpServer::hanging();
    const auto fetched = fetch("/hang");
    // The server never closes this connection, so the fetcher has to give up by itself within the
    // 20 seconds that fetch() waits.
    EXPECT_EQ(fetched.state, stateText(5, {}));
    EXPECT_TRUE(fetched.reported.empty());
}

TEST_F(FeedTest, DestroyingTheCheckerDuringAHangingRequestReturnsAtOnceAndReportsNothing) {
    answers["/hang"] = LocalHttpServer::hanging();
    const tavo::test::ScopedVariable address(marvikostrel::kUpdateUrlVariable,
                                             server->url("/hang").c_str());
    // Without a state file the check is due, so start() begins a fetch.
    marvikostrel::stateFile().deleteFile();
    std::vector<juce::String> reported;
    auto check = std::make_unique<marvikostrel::UpdateCheck>(marvikostrel::kProductId,
                                                             marvikostrel::kCurrentVersion);
    check->clock = [] { return kNow; };
    ASSERT_TRUE(check->start([&reported](const juce::String& v) { reported.push_back(v); }));
    // The server notes a path once it has read the request head, so from here on the fetcher is
    // known to be connected.
    ASSERT_TRUE(tavo::test::pumpUntil([&] { return !server->requests().empty(); }, 10000));
    juce::Thread::sleep(100);  // the request is now waiting for an answer
    const auto before = juce::Time::getMillisecondCounterHiRes();
    // The destructor has to break off the waiting request; the server would hold the connection
    // open until the end of the test.
    check.reset();
    const auto took = juce::Time::getMillisecondCounterHiRes() - before;
    EXPECT_LT(took, 1000.0);
    // Gives a report that was wrongly left in the message queue the chance to show up.
    tavo::test::pumpFor(100);
    EXPECT_TRUE(reported.empty());
    // start() wrote this retry time before the fetch, and breaking the fetch off does not change
    // it.
    EXPECT_EQ(tavo::test::stateBytes(), stateText(kNow + marvikostrel::kRetryDelayMs, {}));
}

}  // namespace
