#pragma once
// Echo re-triggering: every hit leaves a record in the engine's echo store, and a
// record that falls due starts the channel's voice again at a lower level, on a
// tempo grid, until it runs out (a decaying series for echo_feedback 0..20, 1 to 9
// repeats at one level for 21..29).
//
// Formats: levels are Q15; due times are frames in 32.32 fixed point (frame number
// x 2^32 plus a fraction), compared by their signed difference so that they may
// wrap; intervals are computed in double precision and rounded to 32.32.
// Runs in the engine's frame start: a cheap test whether anything is due every
// frame; when something is, the due channels and the serving of the due records;
// appends at every hit. Nothing allocates after construction.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavo {

// One echo start: the channel's voice is started again at this level.
struct EchoTrigger {
    int channel = 0;
    int level = 0;
    int pitchOffset = 0;
};

// The two echo parameters of a channel as read when a record is served.
struct EchoChannelParams {
    int echoFeedback = 0;
    int echoAmount = 0;
};

// The echo store: an ordered list of at most 256 records; appending to a full store
// drops the oldest record. Held in a ring, so dropping the oldest moves nothing.
class EchoList {
public:
    static constexpr int kCapacity = 256;

    struct Record {
        int channel = 0;
        int level = 0;        // Q15
        int count = -1;       // -1 for a decaying series, else the repeats still to come
        int pitchOffset = 0;
        uint64_t due = 0;     // 32.32 frames
    };

    void append(const Record& record);
    void purge(int channel);
    // True when a record of the channel has level >= 520 and is due at now.
    bool anyDue(uint64_t now, int channel) const;
    // The same for all six channels in one pass over the store.
    void dueChannels(uint64_t now, std::array<bool, 6>& due) const;
    // True when any record can still sound (level >= 520).
    bool anyAudible() const;
    // False when no record, of any level, is due at now: nothing in the store needs
    // serving then. May be true with nothing due after the oldest record was dropped
    // (the kept earliest due time is then early); a scan (dueChannels, takeDue)
    // makes it exact again. Cheap: the earliest due time is kept between changes.
    bool anyRecordDue(uint64_t now) const;
    // Moves every record due at now, in store order, to out (room for kCapacity
    // records) and returns how many; the records that stay keep their order. One
    // pass over the store (over the due records only while the due times are in
    // store order), none when dueChannels has just scanned it at the same time and
    // nothing changed since; only the records between the due ones and the nearer
    // end move. Leaves the earliest due time exact.
    int takeDue(uint64_t now, Record* out);
    // Keeps the first n records (0 <= n <= size).
    void truncate(int n) {
        size_ = n < size_ ? (n < 0 ? 0 : n) : size_;
        earliestValid = false;
        lastScan.valid = false;
    }

    int size() const { return size_; }
    // Record i in order, 0 the oldest.
    Record& operator[](int i) {
        earliestValid = false;
        lastScan.valid = false;
        inOrder = false;
        return records[slot(i)];
    }
    const Record& operator[](int i) const { return records[slot(i)]; }

private:
    size_t slot(int i) const { return static_cast<size_t>((head + i) & (kCapacity - 1)); }

    std::array<Record, kCapacity> records{};
    int head = 0;
    int size_ = 0;
    // A due time no later than every record's (exact after a scan; an append only
    // lowers it, a dropped oldest record leaves it early), valid while earliestValid.
    mutable uint64_t earliest = 0;
    mutable bool earliestValid = false;

    // What one pass over the store found at time `now`: the positions of the first
    // and last due record, how many are due, and the earliest due time of the
    // others. Valid until the store changes.
    struct Scan {
        uint64_t now = 0;
        int first = -1;
        int last = -1;
        int count = 0;
        uint64_t later = 0;
        bool haveLater = false;
        bool valid = false;
    };
    mutable Scan lastScan;
    // True when the due times in store order never decrease (by signed difference):
    // kept by appends in time order, drops, purges and truncation; found again by a
    // full scan. Every due time lies within 2^62 of the present (records are due at
    // most one repeat interval, below 2^56, after the frame that queued them, and
    // leave when due), so that order is a plain order around the present.
    mutable bool inOrder = true;
    template <typename OnDue>
    Scan scan(uint64_t now, OnDue&& onDue) const;
};

namespace echo {

// Lowest record level that can still start an echo.
inline constexpr int kMinLevel = 520;

// Length of one repeat in beats for echo division 0..10 ("1/2" .. "1/32").
inline constexpr std::array<double, 11> kDivisionBeats{2.0,       1.5,   1.0,       2.0 / 3.0,
                                                       0.75,      0.5,   1.0 / 3.0, 0.375,
                                                       0.25,      1.0 / 6.0, 0.125};

// Tempo in BPM of an echo tempo code 0..570 (code 90 is 120 BPM).
int bpm(int code);

// The record made by a hit of Q15 level `level` with the channel's echo_feedback.
void recordForHit(int level, int feedback, int& recordLevel, int& count);

// Serves one record; returns whether an echo starts (then `trigger` is written).
// `again` tells whether the record is re-queued with its updated level and count.
bool due(int channel, int& level, int& count, int pitchOffset, const EchoChannelParams& params,
         EchoTrigger& trigger, bool& again);

// The repeat interval in 32.32 frames. Sync on: a beat division of the host tempo
// when it is valid, else of the echo tempo; sync off: one beat of the echo tempo.
uint64_t interval(bool sync, int division, int tempoCode, double hostTempo, bool hostTempoValid);

// True when `due` is at or before `now`, by the signed difference of the 32.32 times.
inline bool isDue(uint64_t due, uint64_t now) {
    return static_cast<int64_t>(due - now) <= 0;
}

}  // namespace echo

}  // namespace tavo
