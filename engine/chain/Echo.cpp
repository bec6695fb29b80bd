#include "engine/chain/Echo.h"

#include "engine/core/EngineConstants.h"
#include "engine/core/FixedPoint.h"
#include "engine/core/Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavo {

void EchoList::append(const Record& record) {
    lastScan.valid = false;
    if (size_ == 0) {
        inOrder = true;
    } else if (static_cast<int64_t>(record.due - records[slot(size_ - 1)].due) < 0) {
        inOrder = false;
    }
    if (size_ == 0) {
        earliest = record.due;
        earliestValid = true;
    } else if (earliestValid && static_cast<int64_t>(record.due - earliest) < 0) {
        earliest = record.due;
    }
    if (size_ >= kCapacity) {
        head = (head + 1) & (kCapacity - 1);
        --size_;
    }
    records[slot(size_)] = record;
    ++size_;
}

bool EchoList::anyRecordDue(uint64_t now) const {
    if (size_ == 0) return false;
    if (!earliestValid) {
        earliest = (*this)[0].due;
        for (int i = 1; i < size_; ++i) {
            const uint64_t due = (*this)[i].due;
            if (static_cast<int64_t>(due - earliest) < 0) earliest = due;
        }
        earliestValid = true;
    }
    return echo::isDue(earliest, now);
}

void EchoList::purge(int channel) {
    earliestValid = false;
    lastScan.valid = false;
    // The records that stay keep their order, so due times in order stay in order.
    int out = 0;
    for (int i = 0; i < size_; ++i) {
        const Record r = records[slot(i)];
        if (r.channel != channel) records[slot(out++)] = r;
    }
    size_ = out;
    if (size_ == 0) inOrder = true;
}

bool EchoList::anyDue(uint64_t now, int channel) const {
    for (int i = 0; i < size_; ++i) {
        const Record& r = (*this)[i];
        if (r.channel == channel && r.level >= echo::kMinLevel && echo::isDue(r.due, now)) return true;
    }
    return false;
}

template <typename OnDue>
EchoList::Scan EchoList::scan(uint64_t now, OnDue&& onDue) const {
    // Every due time lies within 2^62 of now (records are due at most one repeat
    // interval, below 2^56, after the frame that queued them, and leave when due),
    // so the earliest of the records not due is the one with the least positive
    // difference to now.
    Scan sc;
    sc.now = now;
    if (inOrder) {
        // Due times in store order never decrease: the due records are the first ones
        // and the next record holds the earliest due time of the rest.
        int n = 0;
        while (n < size_ && echo::isDue(records[slot(n)].due, now)) onDue(records[slot(n++)]);
        sc.first = n > 0 ? 0 : -1;
        sc.last = n - 1;
        sc.count = n;
        sc.haveLater = n < size_;
        sc.later = sc.haveLater ? records[slot(n)].due : 0;
        sc.valid = true;
        return sc;
    }
    int64_t least = INT64_MAX;
    bool ordered = true;
    uint64_t previous = size_ > 0 ? records[static_cast<size_t>(head)].due : 0;
    // The ring's records in order: from head to the end of the array, then from 0.
    const int firstPart = std::min(size_, kCapacity - head);
    for (int part = 0; part < 2; ++part) {
        const int begin = part == 0 ? head : 0;
        const int end = part == 0 ? head + firstPart : size_ - firstPart;
        for (int k = begin; k < end; ++k) {
            const Record& r = records[static_cast<size_t>(k)];
            ordered = ordered && static_cast<int64_t>(r.due - previous) >= 0;
            previous = r.due;
            const auto d = static_cast<int64_t>(r.due - now);
            if (d <= 0) [[unlikely]] {
                const int i = part == 0 ? k - head : firstPart + k;
                if (sc.first < 0) sc.first = i;
                sc.last = i;
                ++sc.count;
                onDue(r);
            } else {
                least = std::min(least, d);
            }
        }
    }
    sc.haveLater = sc.count < size_;
    sc.later = now + static_cast<uint64_t>(least);
    sc.valid = true;
    inOrder = ordered;
    return sc;
}

void EchoList::dueChannels(uint64_t now, std::array<bool, 6>& due) const {
    due.fill(false);
    lastScan = scan(now, [&due](const Record& r) {
        if (r.channel >= 0 && r.channel < 6 && r.level >= echo::kMinLevel) due[static_cast<size_t>(r.channel)] = true;
    });
    // With nothing due the earliest due time is that of the others; otherwise it is
    // at or before now and takeDue makes it exact.
    if (lastScan.count == 0 && lastScan.haveLater) {
        earliest = lastScan.later;
        earliestValid = true;
    }
}

int EchoList::takeDue(uint64_t now, Record* out) {
    Scan sc = lastScan;
    int n = 0;
    if (sc.valid && sc.now == now) {
        for (int i = sc.first; i <= sc.last && i >= 0; ++i) {
            const Record& r = records[slot(i)];
            if (echo::isDue(r.due, now)) out[n++] = r;
        }
    } else {
        sc = scan(now, [out, &n](const Record& r) { out[n++] = r; });
    }
    lastScan.valid = false;
    const int first = sc.first;
    const int last = sc.last;
    if (n > 0) {
        if (last + 1 - n <= size_ - first - n) {
            // Fewer records stay before the last due one than after the first: move
            // those towards the tail, from the back, and drop n slots at the head.
            int w = last;
            for (int i = last; i >= 0; --i) {
                const Record r = records[slot(i)];
                if (!echo::isDue(r.due, now)) records[slot(w--)] = r;
            }
            head = (head + n) & (kCapacity - 1);
        } else {
            int w = first;
            for (int i = first; i < size_; ++i) {
                const Record r = records[slot(i)];
                if (!echo::isDue(r.due, now)) records[slot(w++)] = r;
            }
        }
        size_ -= n;
    }
    earliest = sc.later;
    earliestValid = sc.haveLater;
    return n;
}

bool EchoList::anyAudible() const {
    for (int i = 0; i < size_; ++i)
        if ((*this)[i].level >= echo::kMinLevel) return true;
    return false;
}

namespace echo {

int bpm(int code) {
    if (code <= 470) return code + 30;
    if (code <= 520) return 2 * code - 440;
    if (code <= 540) return 5 * code - 2000;
    return 10 * code - 4700;
}

void recordForHit(int level, int feedback, int& recordLevel, int& count) {
    if (feedback > kEchoSeriesMaxFeedback) {
        recordLevel = level;
        count = feedback - kEchoSeriesMaxFeedback;
        return;
    }
    const auto& W = Tables::get()->W;
    recordLevel = fx::mul(W[Tables::kEchoFeedback + std::clamp(feedback, 0, kEchoSeriesMaxFeedback)], level);
    count = -1;
}

bool due(int channel, int& level, int& count, int pitchOffset, const EchoChannelParams& params,
         EchoTrigger& trigger, bool& again) {
    again = false;
    if (level < kMinLevel) return false;
    const int g = params.echoAmount == 20 ? 32767 : params.echoAmount * 1638;
    const int start = fx::mul(level, g);
    bool started = false;
    if (start > 0) {
        trigger = {channel, start, pitchOffset};
        started = true;
    }
    if (count >= 0) {
        if (count >= 2) {
            count -= 1;
            again = true;
        }
    } else {
        const int fb = params.echoFeedback;
        const int64_t factor = (fb >= 0 && fb <= kEchoSeriesMaxFeedback) ? Tables::get()->W[Tables::kEchoFeedback + fb] : 0;
        const int next = static_cast<int>((static_cast<int64_t>(level) * factor) >> 15);
        if (next >= kMinLevel) {
            level = next;
            again = true;
        }
    }
    return started;
}

uint64_t interval(bool sync, int division, int tempoCode, double hostTempo, bool hostTempoValid) {
    double x = 60.0 * kEngineRate;  // one beat at 1 BPM, in frames
    double tempo = bpm(tempoCode);
    if (sync) {
        x = kDivisionBeats[static_cast<size_t>(std::clamp(division, 0, 10))] * 60.0 * kEngineRate;
        const bool hostOk = hostTempoValid && std::isfinite(hostTempo) && hostTempo >= 1.0;
        if (hostOk) tempo = hostTempo;
    }
    const double frames = x / tempo * 4294967296.0;
    return static_cast<uint64_t>(std::llround(frames));
}

}  // namespace echo

}  // namespace tavo
