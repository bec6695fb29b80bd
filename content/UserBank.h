#pragma once
// The USER bank: 100 kit slots that the user stores, kept in "User Bank.json"
// (appfolders::userBankFile()). The processor owns one and reads it once at
// construction; the editor reloads it before listing USER kits and stores kits
// through store(). Every read and write of `slots` happens under `lock`; file
// reading, parsing and writing run outside it.
//
// File form: {"format": "Tavo Vivor user bank", "version": 1, "slots": [100 kit
// objects]} in JUCE's multi-line JSON layout, CR LF line ends, UTF-8, no byte
// order mark. The reader looks at "slots" alone: position i is slot i (positions
// from 100 on are ignored), an element that is not a kit leaves its slot empty.

#include "content/Kit.h"

#include <juce_core/juce_core.h>

#include <array>

class UserBank {
public:
    static constexpr int kNumSlots = 100;
    static constexpr int kMaxNameLength = 24;
    static constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_.#/+&()!";
    static constexpr const char* kFormat = "Tavo Vivor user bank";

    // What reload() found on disk.
    enum class FileState {
        loaded,      // the file was read; its "slots" filled the bank
        missing,     // there is no file: every slot is empty
        unreadable,  // a file exists but could not be read or parsed, or holds no
                     // "slots" list: every slot is empty, and the file must not
                     // be written over
    };
    struct ReadResult {
        FileState state = FileState::missing;
        juce::String error;  // why the file is unreadable (empty otherwise)

        bool unreadable() const { return state == FileState::unreadable; }
    };

    // Why store() set the old file aside before writing.
    enum class SetAside {
        none,        // nothing was set aside
        unreadable,  // the old file could not be read or parsed
        unkept,      // the old file read, but held content the new file would
                     // not keep (slots that are not kits, more than 100 slots,
                     // other keys, another "version", values out of range)
    };

    // The outcome of store().
    struct StoreResult {
        bool ok = false;
        juce::String error;   // why nothing was stored (empty when ok)
        juce::File keptAs;    // where the old file was set aside, if it was
        SetAside setAside = SetAside::none;

        // The sentence for the box after the save about the file kept aside;
        // empty when nothing was set aside.
        juce::String notice() const;
    };

    // How long a store waits for another program's store to finish.
    static constexpr int kLockWaitMs = 3000;

    UserBank() = default;
    UserBank(const UserBank&) = delete;
    UserBank& operator=(const UserBank&) = delete;

    // The bank file: "User Bank.json" in the folder TAVO_VIVOR_TEST_DATA_DIR names
    // when it begins with "~" or "/", else in the program's folder of the user's
    // Application Support folder. Computed on every call; creates nothing.
    static juce::File file();

    // The normal form of a kit name: trimmed, upper-cased, only the characters of
    // kNameCharacters kept, "INIT" when nothing is left, else the first 24
    // characters (no trimming after the filter or the cut).
    static juce::String cleanName(const juce::String& text);

    // Re-reads the file and replaces all 100 slots (empty slots where the file
    // gives no kit). Says whether the file was loaded, missing or unreadable.
    // When no store is under way, stale temporary files of the bank are removed.
    ReadResult reload();

    // A copy of a slot; the index is clamped to 0..99.
    Kit kit(int slot) const;
    // Whether a slot (index clamped to 0..99) is empty: its kit name is "INIT".
    bool isInit(int slot) const;

    // The file's JSON object for the slots as they are now (taken under the lock).
    juce::var toVar() const;
    // The file's text for the slots as they are now.
    juce::String fileText() const;

    // Stores a kit in a slot (clamped to 0..99) and writes the whole file. The
    // steps from re-reading the file to replacing it hold an advisory lock on
    // "User Bank.json.lock" beside it, so a store of another program (or another
    // window) never falls between them and no finished store is lost; when the
    // lock is not free within lockWaitMs nothing is stored and the error says so.
    // Under the lock: stale temporary files of earlier stores that were cut
    // short are removed; the file is reloaded; when it is unreadable, or would
    // lose content it holds by being rewritten, it is first renamed to
    // "User Bank.json.unreadable-" + yyyymmdd-hhmmss (keptAs), and nothing is
    // stored if that fails; the new text goes to a temporary sibling, is flushed
    // to disk and then moved into place. The kit's name is cleaned. A failed
    // write leaves the slot in memory as it was and reports the error.
    StoreResult store(int slot, const Kit& kit, int lockWaitMs = kLockWaitMs);

    // The lock file of a bank file, and whether a temporary file name is one of
    // the bank's own (".User Bank_temp" + hexadecimal digits, optionally "_" +
    // a number, + ".json").
    static juce::File lockFile(const juce::File& bankFile);
    static bool isTemporaryName(const juce::File& bankFile, const juce::String& name);

    juce::CriticalSection lock;            // recursive; guards slots
    std::array<Kit, kNumSlots> slots{};    // slot 0..99; "INIT" marks an empty slot

private:
    static int clampSlot(int slot);
    // reload() without the clean-up; `parsed` receives the file's JSON value.
    ReadResult read(juce::var& parsed);
};
