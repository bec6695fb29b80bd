#pragma once
// Reader of ".nd2p" program files: one program (six channel sounds) of the outside
// drum synthesizer, 201 bytes, two CRC-16 checks. Every sound parameter is a bit
// field of that device's 28-byte channel record (see engine/core/ParamTable.h). Reading
// never throws and never changes the file: the outcome is a ProgramResult with an
// ok flag, one error text for a file that is not a program, and warnings for a
// readable program with problems. Plain C++; used from the message thread.

#include "engine/core/ParamTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

inline constexpr unsigned long kProgramFileSize = 201;
inline constexpr int kProgramChannels = 6;
inline constexpr int kChannelRecordSize = 28;

struct ProgramResult {
    bool ok = false;            // size, header and container version right; warnings keep it
    bool fileCrcOk = false;     // bytes 0..198 match the checksum at 199
    bool payloadCrcOk = false;  // bytes 24..196 match the checksum at 197
    std::string error;          // why the bytes are not a program; empty when ok
    std::vector<std::string> warnings;  // in the order found
    int programIndex = 0;       // the 16-bit value at offset 14, even when out of range
    std::array<ChannelParams, kProgramChannels> channels;  // channel 1 first
};

// CRC-16/IBM-3740 (polynomial 0x1021, initial 0xFFFF, MSB first, no reflection,
// no final XOR), as both program checksums use it.
uint16_t crc16(const unsigned char* data, size_t size);

// Reads the whole file and parses it; path is UTF-8. A file that cannot be opened
// gives "cannot open " + path; a file of another size than 201 bytes gets the size
// error without its bytes being read.
ProgramResult readNd2pFile(const std::string& path);

// Parses a program already in memory (also each entry of a bank file).
ProgramResult parseNd2p(const unsigned char* data, unsigned long size);

// Decodes one 28-byte channel record. Warnings are appended when a list is given;
// the values are the same either way. Every value ends within 0..max of its row.
ChannelParams decodeRecord(const unsigned char* record, std::vector<std::string>* warnings);

namespace detail {

// The whole-file reader shared by the program and bank readers. It learns the
// file's size first and reads the bytes only when the size is acceptable to the
// caller, so a huge file is never loaded to be refused.
struct FileBytes {
    bool opened = false;  // the file opened and its size is known
    bool read = false;    // bytes holds every byte of the file
    uint64_t size = 0;
    std::vector<unsigned char> bytes;
};

// accept(size) tells whether a file of that size is to be read.
FileBytes readFileBytes(const std::string& path, bool (*accept)(uint64_t size));

// Little-endian 32- and 16-bit words, as both file formats store them.
inline uint32_t readU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t readU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace detail

}  // namespace tavo
