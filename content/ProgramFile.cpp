/*
 * Decodes a fixed-size program file into one parameter set per channel. readNd2pFile loads the
 * bytes and hands them to parseNd2p, which checks size, signature and container version before
 * decodeRecord unpacks each channel's bit fields by the parameter table. A failure in those checks
 * ends the parse with an error, while checksum mismatches, an unexpected format version and
 * out-of-range values only add warnings.
 */
#include "content/ProgramFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace tavo {

namespace {

using detail::readU16;
using detail::readU32;

// Byte offsets. The payload checksum at 197 covers bytes 24 to 196; the file checksum at 199
// covers bytes 0 to 198 and so includes the payload checksum. Code that writes such a file must
// therefore compute the payload checksum first.
constexpr unsigned long kFileCrcAt = 199;
constexpr unsigned long kPayloadCrcAt = 197;
constexpr unsigned long kPayloadStart = 24;
constexpr unsigned long kRecordsStart = 29;

// Compares up to the text's terminator, which is not itself compared. The caller must make sure
// that p has that many bytes.
bool bytesAre(const unsigned char* p, const char* text) {
    for (int i = 0; text[i] != 0; ++i)
        if (p[i] != static_cast<unsigned char>(text[i]))
            return false;
    return true;
}

// Bit k of the record is bit (7 - k mod 8) of byte k div 8; a field is read most
// significant bit first.
uint32_t readField(const unsigned char* record, int offset, int width) {
    uint32_t v = 0;
    for (int k = offset; k < offset + width; ++k) {
        // For k = 10 this is byte 1 shifted right by 5, the third bit from the top.
        const uint32_t bit = (record[k / 8] >> (7 - k % 8)) & 1u;
        v = (v << 1) | bit;
    }
    return v;
}

}  // namespace

// CRC-16 with polynomial 0x1021, initial value 0xFFFF, top bit first and no final XOR. The text
// "123456789" gives 0x29B1; empty input gives 0xFFFF.
uint16_t crc16(const unsigned char* data, size_t size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        // The byte enters at the top because the register shifts left. Shifts are computed in int,
        // so the casts cut the result back to 16 bits.
        crc = static_cast<uint16_t>(crc ^ (static_cast<uint16_t>(data[i]) << 8));
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

namespace detail {

// The flags tell three outcomes apart: opened false, the file cannot be used; opened without read,
// accept refused the size, which is still reported; both true, bytes holds the whole file.
FileBytes readFileBytes(const std::string& path, bool (*accept)(uint64_t size)) {
    FileBytes result;
    std::error_code ec;
    // The char8_t pointer makes the path read as UTF-8 on every platform; plain char would follow
    // the local code page on Windows.
    const std::filesystem::path fsPath(reinterpret_cast<const char8_t*>(path.c_str()));
    // Only a regular file has a size to trust (a folder or a device does not).
    if (!std::filesystem::is_regular_file(fsPath, ec) || ec)
        return result;
    const auto size = std::filesystem::file_size(fsPath, ec);
    if (ec)
        return result;
    std::ifstream in(fsPath, std::ios::binary);
    if (!in.good())
        return result;
    result.opened = true;
    result.size = static_cast<uint64_t>(size);
    // Asked before the buffer is sized, so a refused file costs no memory however large it is.
    if (!accept(result.size))
        return result;
    result.bytes.resize(static_cast<size_t>(size));
    // For an empty file nothing is read and gcount() is still 0, which matches the size, so it
    // counts as read.
    if (size > 0)
        in.read(reinterpret_cast<char*>(result.bytes.data()), static_cast<std::streamsize>(size));
    // A file that shrank while being read is treated as one that cannot be read.
    if (static_cast<uint64_t>(in.gcount()) != result.size) {
        result.bytes.clear();
        // Cleared so that callers report a file that cannot be opened, not a wrong size.
        result.opened = false;
        return result;
    }
    result.read = true;
    return result;
}

}  // namespace detail

// The record must hold the bits of every table row; no length is checked here. Passing null for
// warnings drops the messages but gives the same values.
ChannelParams decodeRecord(const unsigned char* record, std::vector<std::string>* warnings) {
    ChannelParams params;
    const ParamInfo* table = paramTable();
    for (int p = 0; p < kNumParams; ++p) {
        const ParamInfo& row = table[p];
        const uint32_t v = readField(record, row.bitOffset, row.bitWidth);
        if (row.id == Param::tone_wave) {
            // The file stores a wave code, not the index used in params, so it is translated
            // instead of clamped; an unknown code takes the row's default.
            const int index = waveIndexFromCode(static_cast<int>(v));
            if (index < 0) {
                if (warnings != nullptr)
                    warnings->push_back("tone_wave: unknown wave code " + std::to_string(v) +
                                        ", using d1");
                params[p] = row.def;
            } else {
                params[p] = index;
            }
        } else if (v > static_cast<uint32_t>(row.max)) {
            // Only the upper end needs a check, as v is unsigned. A 3-bit field with maximum 5
            // that reads 7 gives 5.
            if (warnings != nullptr)
                warnings->push_back(std::string(row.name) + ": " + std::to_string(v) +
                                    " clamped to " + std::to_string(row.max));
            params[p] = row.max;
        } else {
            params[p] = static_cast<int32_t>(v);
        }
    }
    return params;
}

ProgramResult parseNd2p(const unsigned char* data, unsigned long size) {
    ProgramResult result;
    // This must come first: all later reads use fixed offsets and rely on this size.
    if (size != kProgramFileSize) {
        result.error = "not a program: size " + std::to_string(size) + ", expected 201 bytes";
        return result;
    }
    if (!bytesAre(data, "CBIN") || !bytesAre(data + 8, "nd2p")) {
        result.error = "not a program: missing CBIN/nd2p header";
        return result;
    }
    const uint32_t container = readU32(data + 4);
    if (container != 0) {
        result.error = "unknown container version " + std::to_string(container);
        return result;
    }
    const uint32_t format = readU32(data + 20);
    if (format != 3)
        result.warnings.push_back("program format version " + std::to_string(format) +
                                  ", expected 3");
    // An index of 50 or more is kept as read and the parse still succeeds, so callers must check
    // it before using it as a slot.
    result.programIndex = readU16(data + 14);
    if (result.programIndex >= 50)
        result.warnings.push_back("program index " + std::to_string(result.programIndex) +
                                  " out of range 0..49");

    // A damaged byte among the first 24 affects only the file checksum; one in the payload affects
    // both. Decoding goes on either way, with the flags left for the caller.
    result.fileCrcOk = crc16(data, kFileCrcAt) == readU16(data + kFileCrcAt);
    result.payloadCrcOk = crc16(data + kPayloadStart, kPayloadCrcAt - kPayloadStart) ==
                          readU16(data + kPayloadCrcAt);
    if (!result.fileCrcOk)
        result.warnings.push_back("file CRC mismatch");
    if (!result.payloadCrcOk)
        result.warnings.push_back("payload CRC mismatch");

    std::vector<std::string> recordWarnings;
    // Channels count from 1 in the messages and from 0 in the data. Warnings are gathered per
    // record so that each can be given its channel number.
    for (int n = 1; n <= kProgramChannels; ++n) {
        recordWarnings.clear();
        const unsigned char* record =
            data + kRecordsStart + static_cast<unsigned long>(kChannelRecordSize * (n - 1));
        result.channels[static_cast<size_t>(n - 1)] = decodeRecord(record, &recordWarnings);
        for (const std::string& w : recordWarnings)
            result.warnings.push_back("channel " + std::to_string(n) + ": " + w);
    }
    result.ok = true;
    return result;
}

ProgramResult readNd2pFile(const std::string& path) {
    const detail::FileBytes file =
        detail::readFileBytes(path, [](uint64_t size) { return size == kProgramFileSize; });
    ProgramResult result;
    if (!file.opened) {
        result.error = "cannot open " + path;
        return result;
    }
    // Opened but not read means that the size was refused, so the message matches the one
    // parseNd2p gives for a wrong size.
    if (!file.read) {
        result.error = "not a program: size " + std::to_string(file.size) + ", expected 201 bytes";
        return result;
    }
    return parseNd2p(file.bytes.data(), static_cast<unsigned long>(file.bytes.size()));
}

}  // namespace tavo
