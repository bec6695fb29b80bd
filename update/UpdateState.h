#pragma once
// What the update check remembers between runs, in "Update Check.json" in the
// maker's folder of the user's Application Support folder (it does not follow
// TAVO_VIVOR_TEST_DATA_DIR). Both programs and every editor of a process share
// the file.
//
// The file is one JSON object with exactly three members, in this order:
//   "enabled"    true or false: whether the user wants the check
//   "nextCheck"  integer: the earliest time of the next fetch, in milliseconds
//                since 1970-01-01 00:00 UTC
//   "latest"     the last feed result (product id -> version text), or null
//                before the first successful fetch
// written in the multi-line JSON layout (two-space indent, CR LF line ends) as
// UTF-8 without a byte-order mark.
//
// The file comes from outside, so reading it is strict: "enabled" counts only
// when it is a JSON boolean and "nextCheck" only when it is an integer in
// 0..2^53; anything else reads as the default. A file that is missing, too large,
// not JSON or not an object reads as absent (all defaults).
//
// Every read and every read-modify-write of the file holds stateLock(), one
// recursive lock for the whole process, so the worker thread's saving of a
// result and the editor's schedule never interleave.

#include <juce_core/juce_core.h>

namespace marvikostrel {

struct State {
    bool enabled = true;
    juce::int64 nextCheck = 0;
    juce::var latest;  // void when none
};

// Largest accepted "nextCheck" (2^53, the largest integer every JSON reader
// carries exactly).
inline constexpr juce::int64 kMaxNextCheck = juce::int64{1} << 53;

juce::CriticalSection& stateLock();

// appfolders::updateStateFile(), computed afresh on each call.
juce::File stateFile();

// The state in the file, or the defaults (see above).
State loadState();

// The state read from a parsed JSON value, or from the file's bytes, by the
// rules above.
State stateFromValue(const juce::var& value);
State stateFromJson(const void* utf8, size_t size);

// The file's text for a state: "latest" as it is (null when void).
juce::String stateToJson(const State& state);

// Replaces the whole file (creating its folder when missing). Failures are
// ignored: the check then behaves as enabled with no wait.
void saveState(const State& state);

}  // namespace marvikostrel
