#pragma once
// Reader of ".nd2_bank" bank files: a ZIP archive of up to 50 stored (not
// compressed) program files. Only a subset of ZIP is accepted: one end record, a
// central directory of at most 50 entries, stored entries with their CRC-32.
// Every readable program lands in the slot its own program index names (0..49).
// Reading never throws and never changes the file. Plain C++; message thread.

#include "content/ProgramFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

inline constexpr int kBankSlots = 50;
// A bank file above this size is refused before it is read.
inline constexpr uint64_t kMaxBankFileSize = 16u * 1024u * 1024u;
// A bank result keeps at most this many warnings; the last one kept then says
// that more were not shown.
inline constexpr size_t kMaxBankWarnings = 1000;

struct BankResult {
    bool ok = false;       // the archive was read to its end
    std::string error;     // why the bank cannot be read; empty when ok
    std::vector<std::string> warnings;  // problems with single entries, in archive order
    std::array<bool, kBankSlots> slotUsed{};
    std::array<ProgramResult, kBankSlots> programs;  // slot i: program index i
};

// CRC-32 of ZIP (reflected polynomial 0xEDB88320, initial and final XOR 0xFFFFFFFF).
uint32_t crc32(const unsigned char* data, size_t size);

// Reads the whole file and parses it; path is UTF-8. "cannot open " + path when it
// cannot be opened; "bank too large: size N bytes" above 16 MiB.
BankResult readBankFile(const std::string& path);

// Parses a bank already in memory.
BankResult parseBank(const unsigned char* data, unsigned long size);

}  // namespace tavo
