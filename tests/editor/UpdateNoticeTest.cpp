// The editor's side of the update check, against a feed served from 127.0.0.1:
// the status strip's notice and its click, the menu's switch, closing during a
// hanging request, and the cases in which no check runs.

#include "EditorTestSupport.h"

#include "content/AppFolders.h"
#include "tests/update/LocalHttpServer.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace juce {
// JUCE's own dispatch step of the message loop (declared in its sources only).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

using tavo::test::LocalHttpServer;
using tavo::test::mouseAt;
using tavo::test::ScopedWrapperType;

// Builds real editors whose update check asks a local server, which answers with the feed text or
// hangs. The fetch runs on its own thread and its result reaches the editor through JUCE's message
// queue, so a test sees nothing until it pumps messages. The address variable, the state file and
// the openPage hook are shared by the whole process; the fixture sets them before a test and
// resets them after it. Tests that want a check set the wrapper type before they build the
// processor.
constexpr const char* kClosedPort = "http://127.0.0.1:9/updates.json";

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    for (;;) {
        // The queue is emptied before the condition is tested, and the condition before the
        // deadline, so even a timeout of 0 gives one full pass.
        while (juce::dispatchNextMessageOnSystemQueue(true)) {
        }
        if (done()) return true;
        if (juce::Time::getMillisecondCounter() >= end) return false;
        juce::Thread::sleep(2);
    }
}

// The condition is never met, so this handles messages for the whole time and the false result
// means nothing.
void pumpFor(int ms) { pumpUntil([] { return false; }, ms); }

struct UpdateNoticeTest : ::testing::Test {
    UpdateNoticeTest()
        : server([this](const std::string& path) {
              // The feed is read at each request, so a test changes the answer by assigning it
              // before the next fetch.
              return path == "/hang" ? LocalHttpServer::hanging() : LocalHttpServer::json(feed);
          }) {
        // A state file left behind could hold a wait that keeps the editor from asking at all.
        appfolders::updateStateFile().deleteFile();
        aimAt("/updates.json");
        // Records the pages a click would open instead of starting a browser.
        marvikostrel::UpdateCheck::openPage() = [this](const juce::URL& page) {
            opened.push_back(page.toString(true));
        };
    }
    ~UpdateNoticeTest() override {
        ::setenv(marvikostrel::kUpdateUrlVariable, kClosedPort, 1);
        ::unsetenv(marvikostrel::kNoUpdateCheckVariable);
        // The test's hook captures this fixture, so it must be replaced before the fixture goes;
        // the empty one opens nothing.
        marvikostrel::UpdateCheck::openPage() = [](const juce::URL&) {};
        appfolders::updateStateFile().deleteFile();
    }

    // To be called before the editor is built, since its check starts then.
    void aimAt(const std::string& path) {
        ::setenv(marvikostrel::kUpdateUrlVariable, server.url(path).c_str(), 1);
    }

    std::unique_ptr<PluginEditor> open(PluginProcessor& processor) {
        auto editor = std::make_unique<PluginEditor>(processor);
        // There is no fetcher when no check runs, and then there is nothing to wait for.
        if (editor->updateCheck != nullptr && editor->updateCheck->fetcher != nullptr) {
            EXPECT_TRUE(editor->updateCheck->fetcher->waitForThreadToExit(10000));
        }
        // The thread's end does not mean delivery: the result still waits in the message queue.
        pumpFor(20);
        return editor;
    }

    // Declared before the server, whose handler uses it, so that it is built earlier and destroyed
    // later.
    std::string feed = R"({"tavo-drums": "9.9.9"})";
    LocalHttpServer server;
    std::vector<juce::String> opened;
};

TEST_F(UpdateNoticeTest, ANewerVersionShowsTheNoticeWhoseClickOpensTheDownloadPage) {
    ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    auto editor = open(processor);
    auto& strip = editor->getContent().statusStrip;
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/updates.json"});
    EXPECT_EQ(editor->newVersion, "9.9.9");
    EXPECT_EQ(editor->actions.newVersion(), "9.9.9");

    // Drawn as a filled box in the strip's ink with the text in its background.
    const auto image = strip.createComponentSnapshot(strip.getLocalBounds(), false, 1.0f);
    const auto& palette = ui::theme::palette();
    // x = 106 lies inside the notice's box, while x = 100 is still the strip's background to the
    // left of it.
    EXPECT_EQ(image.getPixelAt(106, 14).getARGB(), palette.stripInk.getARGB());
    EXPECT_EQ(image.getPixelAt(100, 14).getARGB(), palette.stripBg.getARGB());

    strip.mouseMove(mouseAt(strip, {150.0f, 20.0f}));
    EXPECT_EQ(strip.getTooltip(), "A newer version is out: click to open the download page");
    strip.mouseUp(mouseAt(strip, {150.0f, 20.0f}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], editor->updateCheck->downloadPage().toString(true));
    EXPECT_TRUE(opened[0].endsWith("/tavo-drums.html")) << opened[0];

    // A second window within the hour asks nothing and shows what the first found.
    auto second = open(processor);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(second->newVersion, "9.9.9");
}

TEST_F(UpdateNoticeTest, EqualOrOlderVersionsShowNoNotice) {
    ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    for (const char* version : {"0.9.0", "0.8.9"}) {
        // Without this the second round would fall within the first one's hour and send no
        // request, and the count below would be 1.
        appfolders::updateStateFile().deleteFile();
        feed = std::string(R"({"tavo-drums": ")") + version + "\"}";
        auto editor = open(processor);
        EXPECT_TRUE(editor->newVersion.isEmpty()) << version;
        auto& strip = editor->getContent().statusStrip;
        // Clicks where the notice would be, which must open nothing.
        strip.mouseUp(mouseAt(strip, {150.0f, 20.0f}));
        EXPECT_TRUE(opened.empty()) << version;
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(UpdateNoticeTest, TheSwitchTakesTheNoticeAwayAndBringsItBackWithAFetch) {
    ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    auto editor = open(processor);
    ASSERT_EQ(editor->newVersion, "9.9.9");
    auto& strip = editor->getContent().statusStrip;
    auto& repaints = tavo::test::countRepaints(strip);

    // Switching off drops both the fetcher and the callback, so no late result can bring the
    // notice back.
    editor->toggleUpdateCheck();
    EXPECT_FALSE(marvikostrel::UpdateCheck::isEnabled());
    EXPECT_TRUE(editor->newVersion.isEmpty());
    EXPECT_EQ(editor->updateCheck->fetcher, nullptr);
    EXPECT_FALSE(editor->updateCheck->onNewVersion);

    repaints.clear();
    // Differs from the stored 9.9.9, so the remembered version and the fetched one can be told
    // apart.
    feed = R"({"tavo-drums": "10.0"})";
    editor->toggleUpdateCheck();
    EXPECT_TRUE(marvikostrel::UpdateCheck::isEnabled());
    EXPECT_EQ(editor->newVersion, "9.9.9");  // the stored result, at once
    ASSERT_NE(editor->updateCheck->fetcher, nullptr);
    EXPECT_TRUE(editor->updateCheck->fetcher->waitForThreadToExit(10000));
    EXPECT_TRUE(pumpUntil([&] { return editor->newVersion == "10.0"; }, 2000));
    EXPECT_EQ(server.requests().size(), 2u);
    // One repaint for the notice coming back and one for its new version.
    EXPECT_GE(repaints.count(), 2u);
}

TEST_F(UpdateNoticeTest, ClosingDuringAHangingRequestReturnsAtOnceAndDeliversNothing) {
    ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    aimAt("/hang");
    // Built directly because open() would wait for the fetch to end, which this request does not
    // do by itself.
    auto editor = std::make_unique<PluginEditor>(processor);
    ASSERT_TRUE(pumpUntil([&] { return !server.requests().empty(); }, 10000));
    // The server has the request by now; the pause lets the client settle into waiting for the
    // reply.
    juce::Thread::sleep(100);
    const auto before = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    // Closing has to break off the request rather than sit out its timeout.
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - before, 1000.0);
    // Handles whatever is still queued, now that the editor is gone.
    pumpFor(100);
    // The fetch ended without a result: only the start's one-hour wait is stored.
    const auto state = appfolders::updateStateFile().loadFileAsString();
    EXPECT_TRUE(state.contains("\"latest\": null")) << state;
}

TEST_F(UpdateNoticeTest, NoCheckOutsideAWrapperWhenSwitchedOffOrTurnedOffByTheVariable) {
    {
        PluginProcessor processor;  // wrapper type undefined
        auto editor = open(processor);
        EXPECT_EQ(editor->updateCheck->fetcher, nullptr);
    }
    // No state file means that a check was not even started.
    EXPECT_FALSE(appfolders::updateStateFile().exists());

    // From here on the wrapper type allows a check, so only the variable, and then the stored
    // switch, can prevent it.
    ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    ::setenv(marvikostrel::kNoUpdateCheckVariable, "1", 1);
    {
        auto editor = open(processor);
        EXPECT_EQ(editor->updateCheck->fetcher, nullptr);
    }
    EXPECT_FALSE(appfolders::updateStateFile().exists());
    ::unsetenv(marvikostrel::kNoUpdateCheckVariable);

    appfolders::updateStateFile().getParentDirectory().createDirectory();
    // The check is due and a newer version is stored, so "enabled": false alone keeps back both
    // the request and the notice.
    appfolders::updateStateFile().replaceWithText(
        "{\"enabled\": false, \"nextCheck\": 0, \"latest\": {\"tavo-drums\": \"9.9.9\"}}");
    {
        auto editor = open(processor);
        EXPECT_EQ(editor->updateCheck->fetcher, nullptr);
        EXPECT_TRUE(editor->newVersion.isEmpty());
    }
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
