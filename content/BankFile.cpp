/*
 * Reads a ZIP archive of stored programs from a file or from memory into a table of slots. The
 * parser finds the end record from the back of the data, then walks the central directory and
 * follows each entry to its local header and bytes, which parseNd2p decodes. Damage to the archive
 * structure ends the parse with an error, while a bad program or checksum only adds a warning and
 * the walk goes on. Each offset taken from the data is checked against the total size before it is
 * used to read.
 */
#include "content/BankFile.h"

#include <algorithm>
#include <utility>

namespace tavo {

namespace {

using detail::readU16;
using detail::readU32;

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
// The end record stores its comment length in 16 bits, which bounds how far back the search has to
// go.
constexpr uint64_t kMaxCommentSize = 65535;
// Entry names go into texts as stored, cut to this many bytes.
constexpr size_t kMaxNameBytes = 255;

// Collects the bank's warnings, keeping at most kMaxBankWarnings: when one more
// arises, the last kept warning becomes "more warnings not shown".
class WarningList {
public:
    // Holds a reference, so the target vector must outlive this object, and warnings already in it
    // count towards the limit.
    explicit WarningList(std::vector<std::string>& target) : list(target) {}

    void add(std::string text) {
        if (full)
            return;
        if (list.size() < kMaxBankWarnings) {
            list.push_back(std::move(text));
            return;
        }
        list.back() = "more warnings not shown";
        full = true;
    }

private:
    std::vector<std::string>& list;
    bool full = false;
};

}  // namespace

uint32_t crc32(const unsigned char* data, size_t size) {
    // Built on the first call and reused afterwards; entry i is the remainder of the byte i after
    // eight shifts of the reflected polynomial.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int b = 0; b < 8; ++b)
                c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t[i] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end, as ZIP's CRC-32 requires;
    // with size 0 the two cancel and the result is 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

BankResult parseBank(const unsigned char* data, unsigned long size) {
    BankResult result;
    const uint64_t total = size;
    if (total < kEndRecordSize) {
        result.error = "not a ZIP archive";
        return result;
    }

    // The end record nearest the end of the file, leaving room for a comment.
    const uint64_t lowest =
        total > kEndRecordSize + kMaxCommentSize ? total - kEndRecordSize - kMaxCommentSize : 0;
    // For 100000 bytes the search starts at 99978 and goes down to 34443 at the lowest; for files
    // of up to 65557 bytes it may go down to 0.
    uint64_t endAt = total - kEndRecordSize;
    bool found = false;
    for (;;) {
        if (readU32(data + endAt) == kEndSignature) {
            found = true;
            break;
        }
        // Tested before the decrement, because endAt is unsigned and would wrap around below 0.
        if (endAt == lowest)
            break;
        --endAt;
    }
    if (!found) {
        result.error = "not a ZIP archive";
        return result;
    }

    const unsigned count = readU16(data + endAt + 10);
    if (count > static_cast<unsigned>(kBankSlots)) {
        result.error = "bank has " + std::to_string(count) + " entries, at most 50 allowed";
        return result;
    }

    WarningList warnings(result.warnings);
    // Offsets are kept in 64 bits, so adding the 16-bit and 32-bit fields of the archive to them
    // cannot overflow.
    uint64_t at = readU32(data + endAt + 16);
    for (unsigned entry = 0; entry < count; ++entry) {
        // The order matters: once at > total is ruled out, total - at cannot wrap, and the
        // signature is read only when a whole header fits.
        if (at > total || total - at < kCentralHeaderSize ||
            readU32(data + at) != kCentralSignature) {
            result.error = "damaged ZIP central directory";
            return result;
        }
        const unsigned char* header = data + at;
        const uint16_t method = readU16(header + 10);
        const uint32_t storedCrc = readU32(header + 16);
        const uint64_t dataSize = readU32(header + 20);
        const uint64_t nameLength = readU16(header + 28);
        const uint64_t extraLength = readU16(header + 30);
        const uint64_t commentLength = readU16(header + 32);
        const uint64_t localAt = readU32(header + 42);
        if (total - at - kCentralHeaderSize < nameLength) {
            result.error = "damaged ZIP central directory";
            return result;
        }
        const std::string name(reinterpret_cast<const char*>(header + kCentralHeaderSize),
                               static_cast<size_t>(std::min<uint64_t>(nameLength, kMaxNameBytes)));

        // Method 0 means stored, so the entry's bytes can be parsed in place without unpacking.
        if (method != 0) {
            result.error = name + ": compressed entry, programs must be stored";
            return result;
        }
        if (localAt > total || total - localAt < kLocalHeaderSize ||
            readU32(data + localAt) != kLocalSignature) {
            result.error = name + ": damaged local header";
            return result;
        }
        // The local header has its own name and extra lengths, which may differ from those in the
        // central directory, so the data position is worked out from the local ones.
        const uint64_t dataAt = localAt + kLocalHeaderSize + readU16(data + localAt + 26) +
                                readU16(data + localAt + 28);
        if (dataAt > total || total - dataAt < dataSize) {
            result.error = name + ": entry runs past the end of the archive";
            return result;
        }
        const unsigned char* entryData = data + dataAt;
        // A mismatch does not stop the entry: its program is still parsed and may fill a slot.
        if (crc32(entryData, static_cast<size_t>(dataSize)) != storedCrc)
            warnings.add(name + ": ZIP CRC mismatch");

        ProgramResult program = parseNd2p(entryData, static_cast<unsigned long>(dataSize));
        if (!program.ok) {
            warnings.add(name + ": " + program.error + ", skipped");
        } else if (program.programIndex >= kBankSlots) {
            warnings.add(name + ": program index " + std::to_string(program.programIndex) +
                         " out of range, skipped");
        } else {
            // The slot comes from the index inside the program, not from the entry's place in the
            // archive.
            const auto slot = static_cast<size_t>(program.programIndex);
            if (result.slotUsed[slot])
                warnings.add(name + ": slot " + std::to_string(program.programIndex) +
                             " used twice, later entry wins");
            // The program's warnings are copied out before the move below, which may leave its
            // members empty.
            for (const std::string& w : program.warnings)
                warnings.add(name + ": " + w);
            result.slotUsed[slot] = true;
            result.programs[slot] = std::move(program);
        }

        // Extra field and comment are stepped over unread; if their lengths lead past the end, the
        // check at the top of the loop catches it for the next entry.
        at += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
    // Reached even when programs were skipped or the archive has no entries, so callers need
    // slotUsed to know which slots are filled.
    result.ok = true;
    return result;
}

BankResult readBankFile(const std::string& path) {
    // The size limit is handed to the reader as a predicate.
    const detail::FileBytes file =
        detail::readFileBytes(path, [](uint64_t size) { return size <= kMaxBankFileSize; });
    BankResult result;
    if (!file.opened) {
        result.error = "cannot open " + path;
        return result;
    }
    if (!file.read) {
        result.error = "bank too large: size " + std::to_string(file.size) + " bytes";
        return result;
    }
    return parseBank(file.bytes.data(), static_cast<unsigned long>(file.bytes.size()));
}

}  // namespace tavo
