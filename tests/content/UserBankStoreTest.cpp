// Stores of the USER bank under pressure: two programs storing at once, stores
// killed mid-write, a busy lock, and files holding content a store would drop.
// The writing programs are this test program run again as a child
// (UserBankWriter.DISABLED_Child, told what to do through the environment).

#include "content/UserBank.h"

#include "content/SafeJson.h"
#include "tests/content/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using tavo::Param;
using tavo::test::ScopedTestEnvironment;

constexpr const char* kWriterVariable = "TAVO_TEST_BANK_WRITER";

// The kit a writer stores as its store number n.
Kit writerKit(int n) {
    Kit k;
    k.name = "N" + juce::String(n);
    k.channels[0][Param::tone_pitch] = n % 256;
    k.echoTempo = n % 571;
    return k;
}

// The store number a slot's kit carries, -1 for another kit.
int storeNumber(const Kit& k) {
    return k.name.startsWith("N") && k.name.substring(1).containsOnly("0123456789") ? k.name.substring(1).getIntValue()
                                                                                     : -1;
}

// The child: "first count n0 progress" stores count kits, n0, n0 + 1, ..., into
// the slots first, first + 1, ... (cycling through the 100 slots), and appends
// "ready" and then "stored n" after each finished store to the file progress.
// A count of 0 stores forever.
TEST(UserBankWriter, DISABLED_Child) {
    const char* job = std::getenv(kWriterVariable);
    if (job == nullptr)
        GTEST_SKIP();
    int first = 0, count = 0, n0 = 0;
    char progressPath[4096] = {};
    ASSERT_EQ(std::sscanf(job, "%d %d %d %4095[^\n]", &first, &count, &n0, progressPath), 4);
    std::FILE* progress = std::fopen(progressPath, "a");
    ASSERT_NE(progress, nullptr);
    UserBank bank;
    // Each line is handed to the system at once, so it survives a kill.
    std::fprintf(progress, "ready\n");
    std::fflush(progress);
    for (int i = 0; count == 0 || i < count; ++i) {
        const auto result = bank.store((first + i) % UserBank::kNumSlots, writerKit(n0 + i));
        if (!result.ok) {
            std::fprintf(progress, "failed %s\n", result.error.toRawUTF8());
            std::fflush(progress);
            std::_Exit(1);
        }
        std::fprintf(progress, "stored %d\n", n0 + i);
        std::fflush(progress);
        // A pause between stores, as a program leaves between a user's saves:
        // without one, a writer that takes the lock again at once could keep
        // the other waiting for all its stores.
        juce::Thread::sleep(10);
    }
    std::fclose(progress);
}

// A writer child and the file it reports its progress in.
struct Writer {
    std::unique_ptr<juce::ChildProcess> process;
    juce::File progress;

    juce::String output() const { return progress.loadFileAsString(); }
};

Writer startWriter(const juce::File& progress, int first, int count, int n0) {
    progress.deleteFile();
    const auto job = std::to_string(first) + " " + std::to_string(count) + " " + std::to_string(n0) + " " +
                     progress.getFullPathName().toStdString();
    ::setenv(kWriterVariable, job.c_str(), 1);
    Writer w{std::make_unique<juce::ChildProcess>(), progress};
    const juce::StringArray args{juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
                                 "--gtest_also_run_disabled_tests", "--gtest_filter=UserBankWriter.DISABLED_Child"};
    const bool started = w.process->start(args, 0);
    ::unsetenv(kWriterVariable);
    EXPECT_TRUE(started);
    if (!started)
        w.process.reset();
    return w;
}

// The store numbers a writer's output reports as finished.
std::vector<int> finishedStores(const juce::String& output) {
    std::vector<int> done;
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.startsWith("stored "))
            done.push_back(line.fromFirstOccurrenceOf(" ", false, false).getIntValue());
    return done;
}

// Waits until the writer has reported that it is ready (or has ended).
void waitUntilReady(const Writer& w) {
    for (int i = 0; i < 10000 && w.process->isRunning() && !w.output().contains("ready"); ++i)
        juce::Thread::sleep(2);
}

// How long one store of a full bank takes here (debug and sanitizer builds are
// many times slower than release ones), so the tests can size their work.
double storeMilliseconds() {
    UserBank bank;
    for (int slot = 0; slot < UserBank::kNumSlots; ++slot) {
        const juce::ScopedLock sl(bank.lock);
        bank.slots[static_cast<size_t>(slot)] = writerKit(slot);
    }
    EXPECT_TRUE(bank.store(0, writerKit(0)).ok);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE(bank.store(1, writerKit(1)).ok);
    return juce::jmax(1.0, juce::Time::getMillisecondCounterHiRes() - start);
}

std::vector<juce::String> temporaryFiles() {
    std::vector<juce::String> names;
    const auto f = UserBank::file();
    for (const auto& e : juce::RangedDirectoryIterator(f.getParentDirectory(), false, "*", juce::File::findFiles))
        if (UserBank::isTemporaryName(f, e.getFile().getFileName()))
            names.push_back(e.getFile().getFileName());
    return names;
}

TEST(UserBankStore, TwoProgramsStoringAtOnceKeepEachOthersKits) {
    ScopedTestEnvironment env;
    const double t = storeMilliseconds();
    // About a second of stores per writer: 50 each in a release build, at least 6.
    const int count = juce::jlimit(6, 50, static_cast<int>(1000.0 / t));
    const int rounds = t < 100.0 ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const int base = 1000 * (round + 1);
        auto a = startWriter(env.root.getChildFile("a.txt"), 0, count, base);
        auto b = startWriter(env.root.getChildFile("b.txt"), 50, count, base + 50);
        ASSERT_TRUE(a.process != nullptr && b.process != nullptr);
        ASSERT_TRUE(a.process->waitForProcessToFinish(120000));
        ASSERT_TRUE(b.process->waitForProcessToFinish(120000));
        ASSERT_EQ(finishedStores(a.output()).size(), static_cast<size_t>(count)) << a.output();
        ASSERT_EQ(finishedStores(b.output()).size(), static_cast<size_t>(count)) << b.output();
        UserBank bank;
        ASSERT_EQ(bank.reload().state, UserBank::FileState::loaded);
        int lost = 0;
        for (int i = 0; i < count; ++i) {
            lost += storeNumber(bank.kit(i)) == base + i ? 0 : 1;
            lost += storeNumber(bank.kit(50 + i)) == base + 50 + i ? 0 : 1;
        }
        EXPECT_EQ(lost, 0);
    }
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST(UserBankStore, KilledStoresNeverCostAFinishedOneAndLeaveNoTemporaryFile) {
    ScopedTestEnvironment env;
    const double t = storeMilliseconds();
    std::mt19937 rng(24);
    std::map<int, int> lastFinished;  // slot -> store number
    int next = 2;
    lastFinished[0] = 0;
    lastFinished[1] = 1;
    const int kills = t < 100.0 ? 24 : 4;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        auto child = startWriter(env.root.getChildFile("progress.txt"), next % UserBank::kNumSlots, 0, next);
        ASSERT_TRUE(child.process != nullptr);
        waitUntilReady(child);
        // Somewhere within the first three stores.
        juce::Thread::sleep(static_cast<int>(rng() % static_cast<unsigned>(3.0 * t + 1.0)));
        child.process->kill();
        child.process->waitForProcessToFinish(10000);
        const auto output = child.output();
        ASSERT_TRUE(output.contains("ready")) << output;
        ASSERT_FALSE(output.contains("failed")) << output;
        const auto done = finishedStores(output);
        for (int n : done)
            lastFinished[n % UserBank::kNumSlots] = n;
        next = (done.empty() ? next : done.back() + 1) + 1;  // past the store cut short

        UserBank bank;
        ASSERT_EQ(bank.reload().state, UserBank::FileState::loaded);
        for (const auto& [slot, n] : lastFinished)
            ASSERT_GE(storeNumber(bank.kit(slot)), n) << slot;
    }
    // A stale temporary file of the bank goes at the next store; files that only
    // look alike stay.
    const auto folder = UserBank::file().getParentDirectory();
    ASSERT_TRUE(folder.getChildFile(".User Bank_temp1234abcd.json").replaceWithText("{"));
    ASSERT_TRUE(folder.getChildFile(".User Bank_temp1234abcd_2.json").replaceWithText("{"));
    const std::vector<const char*> others = {".User Bank_tempXYZ.json", ".User Bank_temp12.txt", "User Bank_temp12.json",
                                             ".User Bank_temp12_x.json", ".User Bank_temp.json", "notes.json"};
    for (const char* name : others)
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("keep"));
    UserBank bank;
    ASSERT_TRUE(bank.store(0, writerKit(next)).ok);
    EXPECT_EQ(temporaryFiles(), std::vector<juce::String>());
    for (const char* name : others)
        EXPECT_TRUE(folder.getChildFile(name).existsAsFile()) << name;
}

// Holds the bank's lock as another program would.
class HeldLock {
public:
    HeldLock() : fd(::open(UserBank::lockFile(UserBank::file()).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0644)) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(fd); }

private:
    int fd;
};

TEST(UserBankStore, ABusyLockIsReportedLikeAFailedWriteAndBlocksTheCleanUp) {
    ScopedTestEnvironment env;
    UserBank bank;
    Kit k;
    k.name = "FIRST";
    ASSERT_TRUE(bank.store(3, k).ok);
    const auto before = UserBank::file().loadFileAsString();
    const auto stale = UserBank::file().getSiblingFile(".User Bank_tempbeef.json");
    {
        HeldLock other;
        ASSERT_TRUE(stale.replaceWithText("{"));
        k.name = "SECOND";
        const auto result = bank.store(3, k, 100);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains("busy")) << result.error;
        EXPECT_EQ(bank.kit(3).name, "FIRST");
        EXPECT_EQ(UserBank::file().loadFileAsString(), before);
        // While the lock is held the temporary file may be in use: a read leaves it.
        EXPECT_EQ(bank.reload().state, UserBank::FileState::loaded);
        EXPECT_TRUE(stale.existsAsFile());
    }
    EXPECT_EQ(bank.reload().state, UserBank::FileState::loaded);
    EXPECT_FALSE(stale.existsAsFile());
    EXPECT_TRUE(bank.store(3, k).ok);
    EXPECT_EQ(bank.kit(3).name, "SECOND");
}

// A bank file text: the program's own form, with `edit` applied to its value.
std::string bankText(const std::function<void(juce::DynamicObject&, juce::Array<juce::var>&)>& edit) {
    UserBank bank;
    {
        const juce::ScopedLock sl(bank.lock);
        bank.slots[1].name = "KEEP ME";
        bank.slots[1].channels[2][Param::level] = 20;
        bank.slots[5].name = "FIVE";
    }
    auto value = bank.toVar();
    edit(*value.getDynamicObject(), *value["slots"].getArray());
    return safejson::toJson(value, false).toStdString();
}

TEST(UserBankStore, AFileWhoseContentAStoreWouldDropIsSetAsideFirst) {
    const auto channelsOf = [](juce::Array<juce::var>& slots, int i) { return slots.getReference(i)["channels"].getArray(); };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a slot with five channels", bankText([&](auto&, auto& slots) { channelsOf(slots, 5)->remove(0); })},
        {"a slot that is not an object", bankText([](auto&, auto& slots) { slots.set(6, "not a kit"); })},
        {"more than 100 slots", bankText([](auto&, auto& slots) { slots.add(slots[1]); })},
        {"another top-level key", bankText([](auto& root, auto&) { root.setProperty("favourites", "1 2 3"); })},
        {"a later version", bankText([](auto& root, auto&) { root.setProperty("version", 2); })},
        {"a key a kit does not have", bankText([](auto&, auto& slots) {
             slots.getReference(1).getDynamicObject()->setProperty("category", "DRUMS");
         })},
        {"a value out of range", bankText([&](auto&, auto& slots) {
             channelsOf(slots, 1)->getReference(0).getDynamicObject()->setProperty("level", 300);
         })},
        {"a name the reader cleans", bankText([](auto&, auto& slots) {
             slots.getReference(1).getDynamicObject()->setProperty("name", "keep me");
         })},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        ScopedTestEnvironment env;
        ASSERT_TRUE(env.data.createDirectory());
        ASSERT_TRUE(UserBank::file().replaceWithData(text.data(), text.size()));
        UserBank bank;
        Kit k;
        k.name = "NEW";
        const auto result = bank.store(40, k);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.setAside, UserBank::SetAside::unkept);
        ASSERT_TRUE(result.keptAs.existsAsFile());
        EXPECT_TRUE(result.keptAs.getFileName().startsWith("User Bank.json.unreadable-"));
        EXPECT_EQ(result.keptAs.getFileName().length(), juce::String("User Bank.json.unreadable-").length() + 15);
        juce::MemoryBlock kept;
        ASSERT_TRUE(result.keptAs.loadFileAsData(kept));
        EXPECT_EQ(std::string(static_cast<const char*>(kept.getData()), kept.getSize()), text);
        EXPECT_TRUE(result.notice().contains(result.keptAs.getFileName())) << result.notice();
        UserBank check;
        ASSERT_EQ(check.reload().state, UserBank::FileState::loaded);
        EXPECT_EQ(check.kit(40).name, "NEW");
        EXPECT_EQ(check.kit(1).name, "KEEP ME");
    }
}

TEST(UserBankStore, FilesTheProgramWroteAreNeverSetAside) {
    ScopedTestEnvironment env;
    UserBank bank;
    Kit k;
    k.name = "ONE";
    k.channelNames[0] = juce::String::fromUTF8("K\xc3\xa4SE \"1\"\\");
    k.channels[5][Param::pan] = 127;
    k.echoTempo = 570;
    for (int slot : {0, 99, 50, 0}) {
        const auto result = bank.store(slot, k);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.setAside, UserBank::SetAside::none) << slot;
        EXPECT_EQ(result.keptAs, juce::File());
        EXPECT_EQ(result.notice(), "");
    }
    // Nor is a file that only lacks what the program adds (an earlier form).
    const std::string bare = bankText([](auto& root, auto&) {
        root.removeProperty("format");
        root.removeProperty("version");
    });
    ASSERT_TRUE(UserBank::file().replaceWithData(bare.data(), bare.size()));
    const auto result = bank.store(7, k);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.setAside, UserBank::SetAside::none);
    int siblings = 0;
    for (const auto& e : juce::RangedDirectoryIterator(env.data, false, "*", juce::File::findFiles))
        siblings += e.getFile().getFileName().startsWith("User Bank.json.unreadable-") ? 1 : 0;
    EXPECT_EQ(siblings, 0);
}

}  // namespace
