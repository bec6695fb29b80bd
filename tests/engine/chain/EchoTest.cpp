// The echo store, the tempo codes, record levels, serving and the repeat interval.
#include "engine/chain/Echo.h"

#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

using namespace tavo;

TEST(Echo, TempoCodeBreakpoints) {
    const struct { int code, bpm; } cases[] = {
        {0, 30}, {90, 120}, {470, 500}, {471, 502}, {520, 600}, {521, 605}, {540, 700}, {541, 710}, {570, 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(echo::bpm(c.code), c.bpm) << "code " << c.code;
}

TEST(Echo, RecordForHit) {
    const auto& W = Tables::get()->W;
    const struct { int level, feedback, recordLevel, count; } cases[] = {
        {32512, 0, 0, -1},                                   // factor 0: no echo ever
        {32512, 20, 27635, -1},                              // factor 27853
        {32512, 10, fx::mul(W[Tables::kEchoFeedback + 10], 32512), -1},
        {20000, 21, 20000, 1},
        {20000, 29, 20000, 9},
    };
    EXPECT_EQ(W[Tables::kEchoFeedback + 20], 27853);
    for (const auto& c : cases) {
        int level = -7, count = -7;
        echo::recordForHit(c.level, c.feedback, level, count);
        EXPECT_EQ(level, c.recordLevel) << c.feedback;
        EXPECT_EQ(count, c.count) << c.feedback;
    }
}

TEST(Echo, DecayingSeriesLevels) {
    // Velocity 127, curve 0 (level 32512), feedback 20, amount 10.
    int level = 0, count = 0;
    echo::recordForHit(32512, 20, level, count);
    ASSERT_EQ(level, 27635);
    const EchoChannelParams params{20, 10};
    std::vector<int> starts;
    int expectedLevel = level;
    for (;;) {
        EchoTrigger t;
        bool again = false;
        const bool started = echo::due(3, level, count, 4, params, t, again);
        ASSERT_TRUE(started);
        EXPECT_EQ(t.channel, 3);
        EXPECT_EQ(t.pitchOffset, 4);
        EXPECT_EQ(t.level, fx::mul(expectedLevel, 16380));
        starts.push_back(t.level);
        const int next = (expectedLevel * 27853) >> 15;
        if (next < 520) {
            EXPECT_FALSE(again);
            break;
        }
        EXPECT_TRUE(again);
        EXPECT_EQ(level, next);
        expectedLevel = next;
    }
    EXPECT_EQ(starts.front(), 13814);
    EXPECT_GT(starts.size(), 10u);
}

TEST(Echo, FixedCountModes) {
    const struct { int feedback, amount, echoes; } cases[] = {{21, 20, 1}, {25, 20, 5}, {29, 20, 9}, {29, 0, 0}};
    for (const auto& c : cases) {
        int level = 0, count = 0;
        echo::recordForHit(30000, c.feedback, level, count);
        const EchoChannelParams params{c.feedback, c.amount};
        int started = 0;
        bool again = true;
        int served = 0;
        while (again) {
            EchoTrigger t;
            if (echo::due(0, level, count, 0, params, t, again)) {
                ++started;
                EXPECT_EQ(t.level, fx::mul(30000, 32767));  // the hit's own level, less at most a step
                EXPECT_GE(t.level, 29999);
            }
            ++served;
            ASSERT_LT(served, 20);
        }
        EXPECT_EQ(started, c.echoes) << c.feedback << "/" << c.amount;
        EXPECT_EQ(served, c.feedback - 20) << c.feedback;  // records still serve at amount 0
    }
}

TEST(Echo, SeriesRecordServedUnderFixedCountFeedbackEnds) {
    int level = 20000, count = -1;
    EchoTrigger t;
    bool again = true;
    EXPECT_TRUE(echo::due(0, level, count, 0, EchoChannelParams{25, 20}, t, again));
    EXPECT_FALSE(again);
}

TEST(Echo, QuietRecordsNeverStart) {
    int level = 519, count = 3;
    EchoTrigger t{9, 9, 9};
    bool again = true;
    EXPECT_FALSE(echo::due(0, level, count, 0, EchoChannelParams{25, 20}, t, again));
    EXPECT_FALSE(again);
    EXPECT_EQ(t.channel, 9);  // not written
}

TEST(Echo, Intervals) {
    const double twoTo32 = 4294967296.0;
    // 120 BPM, sync off: 19042.96875 frames.
    EXPECT_EQ(echo::interval(false, 2, 90, 150.0, true), static_cast<uint64_t>(19042.96875 * twoTo32));
    // Sync on, 1/16, host tempo 150: 3808.59375 frames.
    EXPECT_EQ(echo::interval(true, 8, 90, 150.0, true), static_cast<uint64_t>(3808.59375 * twoTo32));
    // Sync on without a host tempo: the echo tempo's own bpm.
    EXPECT_EQ(echo::interval(true, 2, 90, 150.0, false), static_cast<uint64_t>(19042.96875 * twoTo32));
    // A host tempo that is not finite or below 1 BPM counts as invalid.
    EXPECT_EQ(echo::interval(true, 2, 90, 0.0, true), echo::interval(true, 2, 90, 0.0, false));
    EXPECT_EQ(echo::interval(true, 2, 90, std::numeric_limits<double>::infinity(), true), echo::interval(true, 2, 90, 0.0, false));
    // The longest interval (1/2 at 1 BPM) fits.
    EXPECT_EQ(echo::interval(true, 0, 0, 1.0, true), static_cast<uint64_t>(4570312.5 * twoTo32));
}

TEST(Echo, DueTimesCompareBySignedDifference) {
    EXPECT_TRUE(echo::isDue(100, 100));
    EXPECT_TRUE(echo::isDue(99, 100));
    EXPECT_FALSE(echo::isDue(101, 100));
    // Across the wrap: a due time just past zero is still ahead of a time just before it.
    const uint64_t before = ~uint64_t{0} - 5;
    EXPECT_FALSE(echo::isDue(10, before));
    EXPECT_TRUE(echo::isDue(before, 10));
}

TEST(EchoList, The257thAppendDropsTheOldest) {
    EchoList list;
    for (int i = 0; i < 257; ++i) list.append({i % 6, 1000 + i, -1, 0, static_cast<uint64_t>(i)});
    ASSERT_EQ(list.size(), 256);
    EXPECT_EQ(list[0].level, 1001);
    EXPECT_EQ(list[255].level, 1256);
}

TEST(EchoList, PurgeKeepsTheOthersInOrderAndAnyDueNeedsAnAudibleRecord) {
    EchoList list;
    for (int i = 0; i < 10; ++i) list.append({i % 3, 1000 + i, -1, 0, static_cast<uint64_t>(i) << 32});
    list.purge(1);
    ASSERT_EQ(list.size(), 7);
    for (int i = 0; i < list.size(); ++i) EXPECT_NE(list[i].channel, 1);
    for (int i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].level, list[i].level);

    EchoList quiet;
    quiet.append({2, 519, -1, 0, 0});
    EXPECT_FALSE(quiet.anyDue(0, 2));
    EXPECT_FALSE(quiet.anyAudible());
    quiet.append({2, 520, -1, 0, uint64_t{5} << 32});
    EXPECT_FALSE(quiet.anyDue(uint64_t{4} << 32, 2));
    EXPECT_TRUE(quiet.anyDue(uint64_t{5} << 32, 2));
    EXPECT_FALSE(quiet.anyDue(uint64_t{5} << 32, 1));
    EXPECT_TRUE(quiet.anyAudible());
}

TEST(EchoList, KeepsOrderAcrossManyDropsPurgesAndTruncation) {
    EchoList list;
    for (int i = 0; i < 700; ++i) list.append({i % 6, 1000 + i, -1, 0, static_cast<uint64_t>(i) << 32});
    ASSERT_EQ(list.size(), 256);
    EXPECT_EQ(list[0].level, 1000 + 700 - 256);
    list.purge(2);
    for (int i = 1; i < list.size(); ++i) ASSERT_LT(list[i - 1].level, list[i].level);
    const int afterPurge = list.size();
    EXPECT_LT(afterPurge, 256);
    list.truncate(100);
    EXPECT_EQ(list.size(), 100);
    for (int i = 0; i < 300; ++i) list.append({0, 5000 + i, -1, 0, 0});
    ASSERT_EQ(list.size(), 256);
    for (int i = 1; i < list.size(); ++i) ASSERT_LT(list[i - 1].level, list[i].level);
    EXPECT_EQ(list[255].level, 5299);

    std::array<bool, 6> due{};
    EchoList few;
    few.append({1, 600, -1, 0, uint64_t{3} << 32});
    few.append({4, 519, -1, 0, 0});
    few.append({5, 600, -1, 0, uint64_t{9} << 32});
    few.dueChannels(uint64_t{3} << 32, due);
    EXPECT_EQ(due, (std::array<bool, 6>{false, true, false, false, false, false}));
}

// takeDue against a plain list: after random appends (with drops of the oldest),
// purges and serving rounds, the taken records, the records that stay and
// anyRecordDue agree with a scan of the list. Due runs sit at the head, the tail,
// the middle, and spread out, so both ways of closing the gaps are used; in the
// second run most appends come in due-time order, as in the engine, with now and
// then one out of order.
static void checkTakeDueAgainstAPlainList(bool mostlyInOrder) {
    uint32_t seed = 12345;
    const auto below = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    EchoList list;
    std::vector<EchoList::Record> plain;
    std::vector<EchoList::Record> out(EchoList::kCapacity);
    uint64_t now = uint64_t{1} << 63;  // due times wrap past zero on the way
    uint64_t lastDue = now;
    for (int round = 0; round < 3000; ++round) {
        const int appends = static_cast<int>(below(round % 7 == 0 ? 300 : 12));
        for (int k = 0; k < appends; ++k) {
            const uint64_t ahead = uint64_t{below(64)} << 30;
            uint64_t due = now + (below(5) == 0 ? 0 : ahead);
            if (mostlyInOrder) {
                if (static_cast<int64_t>(lastDue - now) < 0) lastDue = now;
                // One in 1000 a little early, out of order.
                due = below(1000) == 0 ? lastDue - (uint64_t{1} << 29) : lastDue + (uint64_t{below(4)} << 27);
            }
            lastDue = due;
            const EchoList::Record r{static_cast<int>(below(6)), 400 + round % 300, -1, k, due};
            list.append(r);
            plain.push_back(r);
            if (plain.size() > static_cast<size_t>(EchoList::kCapacity)) plain.erase(plain.begin());
        }
        if (below(20) == 0) {
            const int c = static_cast<int>(below(6));
            list.purge(c);
            std::erase_if(plain, [c](const EchoList::Record& r) { return r.channel == c; });
        }
        bool anyDue = false;
        for (const auto& r : plain) anyDue = anyDue || echo::isDue(r.due, now);
        if (anyDue) {
            ASSERT_TRUE(list.anyRecordDue(now)) << "round " << round;
        }

        if (round % 2 == 0) {
            // The frame start's scan first: takeDue then uses what it found.
            std::array<bool, 6> due{};
            std::array<bool, 6> expected{};
            for (const auto& r : plain)
                if (echo::isDue(r.due, now) && r.level >= echo::kMinLevel) expected[static_cast<size_t>(r.channel)] = true;
            list.dueChannels(now, due);
            ASSERT_EQ(due, expected) << "round " << round;
        }
        const int n = list.takeDue(now, out.data());
        std::vector<EchoList::Record> taken;
        std::vector<EchoList::Record> kept;
        for (const auto& r : plain) (echo::isDue(r.due, now) ? taken : kept).push_back(r);
        plain = kept;
        ASSERT_EQ(n, static_cast<int>(taken.size())) << "round " << round;
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(out[static_cast<size_t>(k)].channel, taken[static_cast<size_t>(k)].channel);
            ASSERT_EQ(out[static_cast<size_t>(k)].level, taken[static_cast<size_t>(k)].level);
            ASSERT_EQ(out[static_cast<size_t>(k)].pitchOffset, taken[static_cast<size_t>(k)].pitchOffset);
            ASSERT_EQ(out[static_cast<size_t>(k)].due, taken[static_cast<size_t>(k)].due);
        }
        ASSERT_EQ(list.size(), static_cast<int>(plain.size()));
        for (int k = 0; k < list.size(); ++k) {
            const EchoList& view = list;
            ASSERT_EQ(view[k].channel, plain[static_cast<size_t>(k)].channel) << "round " << round;
            ASSERT_EQ(view[k].level, plain[static_cast<size_t>(k)].level);
            ASSERT_EQ(view[k].pitchOffset, plain[static_cast<size_t>(k)].pitchOffset);
            ASSERT_EQ(view[k].due, plain[static_cast<size_t>(k)].due);
        }
        // Exact after the scan: due at a later time exactly when some record is.
        for (int step = 0; step < 3; ++step) {
            const uint64_t later = now + (uint64_t{below(70)} << 30);
            bool some = false;
            for (const auto& r : plain) some = some || echo::isDue(r.due, later);
            ASSERT_EQ(list.anyRecordDue(later), some) << "round " << round;
        }
        now += uint64_t{below(8)} << 30;
    }
}

TEST(EchoList, TakeDueMatchesAPlainListAndKeepsAnyRecordDueExact) {
    for (const bool mostlyInOrder : {false, true}) {
        SCOPED_TRACE(mostlyInOrder ? "mostly in order" : "random order");
        checkTakeDueAgainstAPlainList(mostlyInOrder);
    }
}
