#pragma once
// Writes program files and bank archives for the reader tests: the channel
// record's bit fields packed as the device stores them, both CRC-16 checks, and
// ZIP archives built in memory (stored entries, central directory, end record).

#include "content/BankFile.h"
#include "content/ProgramFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

using Bytes = std::vector<unsigned char>;

inline void putU16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

inline void putU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

inline void appendU16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

inline void appendU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// Writes value into bits offset .. offset + width - 1 of a record, MSB first.
inline void setField(unsigned char* record, int offset, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) {
        const int k = offset + i;
        const unsigned bit = (value >> (width - 1 - i)) & 1u;
        const auto mask = static_cast<unsigned char>(1u << (7 - k % 8));
        if (bit)
            record[k / 8] = static_cast<unsigned char>(record[k / 8] | mask);
        else
            record[k / 8] = static_cast<unsigned char>(record[k / 8] & ~mask);
    }
}

// Packs a channel into a record; tone_wave is written as its wave code.
inline void encodeRecord(const ChannelParams& ch, unsigned char* record) {
    for (int p = 0; p < kNumParams; ++p) {
        const ParamInfo& row = paramTable()[p];
        uint32_t v = static_cast<uint32_t>(ch[p]);
        if (row.id == Param::tone_wave)
            v = static_cast<uint32_t>(waveCodeFromIndex(ch[p]));
        setField(record, row.bitOffset, row.bitWidth, v);
    }
}

// Recomputes both checksums.
inline void fixCrcs(Bytes& b) {
    putU16(b, 197, crc16(b.data() + 24, 173));
    putU16(b, 199, crc16(b.data(), 199));
}

inline Bytes makeProgram(const std::array<ChannelParams, 6>& channels, uint32_t index,
                         uint32_t format = 3) {
    Bytes b(201, 0);
    const char* cbin = "CBIN";
    const char* nd2p = "nd2p";
    for (int i = 0; i < 4; ++i) {
        b[static_cast<size_t>(i)] = static_cast<unsigned char>(cbin[i]);
        b[static_cast<size_t>(8 + i)] = static_cast<unsigned char>(nd2p[i]);
    }
    putU16(b, 12, 0x1234);
    putU16(b, 14, index);
    putU32(b, 20, format);
    for (size_t n = 0; n < 6; ++n)
        encodeRecord(channels[n], b.data() + 29 + 28 * n);
    fixCrcs(b);
    return b;
}

// Six channels that differ from each other and from the defaults.
inline std::array<ChannelParams, 6> sampleChannels(int seed = 0) {
    std::array<ChannelParams, 6> channels;
    for (int n = 0; n < 6; ++n)
        for (int p = 0; p < kNumParams; ++p) {
            const int max = paramTable()[p].max;
            channels[static_cast<size_t>(n)][p] = (p * 7 + n * 13 + seed * 5 + 3) % (max + 1);
        }
    return channels;
}

inline Bytes makeProgram(uint32_t index) { return makeProgram(sampleChannels(static_cast<int>(index)), index); }

struct ZipEntry {
    std::string name;
    Bytes data;
    uint16_t method = 0;
    std::optional<uint32_t> crc;  // the stored CRC-32; the right one when empty
    Bytes extra;                  // extra field, in both headers
};

// The fields a local and a central header share, from "version needed" to the
// extra field's length.
inline void appendSharedHeader(Bytes& zip, const ZipEntry& e) {
    appendU16(zip, 20);
    appendU16(zip, 0);
    appendU16(zip, e.method);
    appendU16(zip, 0);
    appendU16(zip, 0);
    appendU32(zip, e.crc.value_or(crc32(e.data.data(), e.data.size())));
    appendU32(zip, static_cast<uint32_t>(e.data.size()));
    appendU32(zip, static_cast<uint32_t>(e.data.size()));
    appendU16(zip, static_cast<uint32_t>(e.name.size()));
    appendU16(zip, static_cast<uint32_t>(e.extra.size()));
}

inline void appendNameAndExtra(Bytes& zip, const ZipEntry& e) {
    zip.insert(zip.end(), e.name.begin(), e.name.end());
    zip.insert(zip.end(), e.extra.begin(), e.extra.end());
}

// A ZIP archive of the entries, local headers first, then the central directory
// and the end record (optionally followed by a comment).
inline Bytes makeZip(const std::vector<ZipEntry>& entries, const Bytes& comment = {},
                     std::optional<uint16_t> countOverride = std::nullopt) {
    Bytes zip;
    std::vector<uint32_t> localOffsets;
    for (const ZipEntry& e : entries) {
        localOffsets.push_back(static_cast<uint32_t>(zip.size()));
        appendU32(zip, 0x04034B50);
        appendSharedHeader(zip, e);
        appendNameAndExtra(zip, e);
        zip.insert(zip.end(), e.data.begin(), e.data.end());
    }
    const auto centralAt = static_cast<uint32_t>(zip.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        appendU32(zip, 0x02014B50);
        appendU16(zip, 20);  // version made by
        appendSharedHeader(zip, e);
        appendU16(zip, 0);  // comment length
        appendU16(zip, 0);  // disk number
        appendU16(zip, 0);  // internal attributes
        appendU32(zip, 0);  // external attributes
        appendU32(zip, localOffsets[i]);
        appendNameAndExtra(zip, e);
    }
    const auto centralSize = static_cast<uint32_t>(zip.size()) - centralAt;
    const uint32_t count = countOverride.value_or(static_cast<uint16_t>(entries.size()));
    appendU32(zip, 0x06054B50);
    appendU16(zip, 0);
    appendU16(zip, 0);
    appendU16(zip, count);
    appendU16(zip, count);
    appendU32(zip, centralSize);
    appendU32(zip, centralAt);
    appendU16(zip, static_cast<uint32_t>(comment.size()));
    zip.insert(zip.end(), comment.begin(), comment.end());
    return zip;
}

inline ProgramResult parse(const Bytes& b) {
    return parseNd2p(b.data(), static_cast<unsigned long>(b.size()));
}

inline BankResult parseBankBytes(const Bytes& b) {
    return parseBank(b.data(), static_cast<unsigned long>(b.size()));
}

}  // namespace tavo::test
