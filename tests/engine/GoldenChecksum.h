#pragma once
// The checksum every golden test of the engine uses: FNV-1a over 32-bit words
// (low byte first), so that any change to a formula, a table or a render shows up
// as a test failure.
//
// Regenerating goldens after a deliberate change: run the engine tests with
// TAVO_PRINT_GOLDENS=1 in the environment, e.g.
//   TAVO_PRINT_GOLDENS=1 build/release/tests/tavo_engine_tests --gtest_filter='*Golden*'
// and every golden check prints its present line, ready to paste over the old one
// once the change is reviewed. A failing check prints its line too, and a failing
// render leaves its words (and a WAV of its main bus) in golden/ in the build tree.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace tavo::test {

// Accumulates the checksum word by word.
struct Checksum {
    uint64_t h = 1469598103934665603ull;
    void add(uint32_t w) {
        for (int b = 0; b < 4; ++b) {
            h ^= (w >> (8 * b)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    void add64(int64_t v) {
        add(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        add(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    void addFloat(float f) {
        uint32_t w = 0;
        std::memcpy(&w, &f, sizeof w);
        add(w);
    }
};

// The checksum of a run of words (each taken as a signed 32-bit value).
template <typename T>
uint64_t tableChecksum(const T* words, int count) {
    Checksum sum;
    for (int i = 0; i < count; ++i) sum.add(static_cast<uint32_t>(static_cast<int32_t>(words[i])));
    return sum.h;
}

inline bool printGoldens() {
    const char* v = std::getenv("TAVO_PRINT_GOLDENS");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

// Prints a golden line when the values it holds do not match (or, with
// TAVO_PRINT_GOLDENS set, always); the caller checks the values themselves.
inline bool reportGolden(bool matches, const std::string& line) {
    if (printGoldens() || !matches) std::cout << line << "\n";
    return matches;
}

// Checks one golden value. `line` is the source line that holds it, written with
// the present value; it is printed on a mismatch and, with TAVO_PRINT_GOLDENS
// set, always.
inline bool expectGolden(uint64_t actual, uint64_t expected, const std::string& line) {
    if (printGoldens()) std::cout << line << "\n";
    EXPECT_EQ(actual, expected) << line;
    return actual == expected;
}

inline std::string hex64(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(v));
    return text;
}

// Writes the words of a failed render to golden/<name>.words in the build tree
// (little-endian 32-bit words, `perFrame` a frame), and, when the first two words
// of each frame are a 16.16 stereo pair (the main bus), golden/<name>.wav with
// their upper halves as 16-bit samples at the engine's rate rounded to an integer.
inline void writeFailedRender(const std::string& name, const std::vector<int32_t>& words, int perFrame,
                              bool mainBusFirst) {
    const std::filesystem::path dir = std::filesystem::path(TAVO_BINARY_DIR) / "golden";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    {
        std::ofstream out(dir / (name + ".words"), std::ios::binary);
        for (int32_t w : words) {
            const auto u = static_cast<uint32_t>(w);
            const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                                   static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
            out.write(bytes, 4);
        }
    }
    if (!mainBusFirst || perFrame < 2) return;
    const size_t frames = words.size() / static_cast<size_t>(perFrame);
    std::ofstream wav(dir / (name + ".wav"), std::ios::binary);
    auto put = [&wav](uint32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) wav.put(static_cast<char>((v >> (8 * b)) & 0xFF));
    };
    const uint32_t rate = 38086;
    const auto dataBytes = static_cast<uint32_t>(frames * 4);
    wav.write("RIFF", 4);
    put(36 + dataBytes, 4);
    wav.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(rate, 4);
    put(rate * 4, 4);
    put(4, 2);
    put(16, 2);
    wav.write("data", 4);
    put(dataBytes, 4);
    for (size_t f = 0; f < frames; ++f) {
        for (int side = 0; side < 2; ++side) {
            const int32_t w = words[f * static_cast<size_t>(perFrame) + static_cast<size_t>(side)];
            put(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(w >> 16))), 2);
        }
    }
    std::cout << "golden: the failed render is in " << (dir / name).string() << ".words and .wav\n";
}

// A run of table words and the checksum it must have.
struct ChecksumCase {
    const char* table;
    int first;
    int count;
    uint64_t sum;
};

// Checks every case against the table at `words`; a mismatch (or the print
// switch) prints the case's line with its present checksum.
template <typename T, std::size_t N>
void expectChecksums(const T* words, const ChecksumCase (&cases)[N]) {
    for (const ChecksumCase& c : cases) {
        const uint64_t sum = tableChecksum(words + c.first, c.count);
        expectGolden(sum, c.sum, std::string(c.table) + ": checksum " + hex64(sum));
    }
}

}  // namespace tavo::test
