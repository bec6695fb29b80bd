// Seeded random mutations of good program files and bank archives through both
// parsers: no crash or out-of-bounds read (the suites also run under the address
// sanitizer), every decoded value within 0..max, and every rejected input named
// by an error text.

#include "content/BankFile.h"
#include "tests/content/Nd2Writer.h"

#include <gtest/gtest.h>

#include <random>

using namespace tavo;
using tavo::test::Bytes;

namespace {

void mutate(Bytes& b, std::mt19937& rng) {
    std::uniform_int_distribution<int> kindOf(0, 9);
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
        auto pos = [&] { return b.empty() ? size_t{0} : static_cast<size_t>(rng() % b.size()); };
        switch (kindOf(rng)) {
            case 0:
            case 1:
            case 2:
                if (!b.empty())
                    b[pos()] ^= static_cast<unsigned char>(1u << (rng() % 8));
                break;
            case 3:
            case 4:
                if (!b.empty())
                    b[pos()] = static_cast<unsigned char>(rng());
                break;
            case 5:
                if (!b.empty())
                    b.resize(pos());
                break;
            case 6:
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(pos()), static_cast<unsigned char>(rng()));
                break;
            case 7:
                if (!b.empty())
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(pos()));
                break;
            case 8:
                // A 16- or 32-bit field set to an extreme: offsets and lengths run wild.
                if (b.size() >= 4) {
                    const size_t at = static_cast<size_t>(rng() % (b.size() - 3));
                    const uint32_t v = (rng() & 1) ? 0xFFFFFFFFu : static_cast<uint32_t>(rng());
                    test::putU32(b, at, v);
                }
                break;
            default:
                if (b.size() >= 201 && b.size() < 4096)
                    test::fixCrcs(b);  // keep mutated programs past the checksums now and then
                break;
        }
    }
}

// A parse result: rejected with an error and nothing else, or values in range.
// (An unused bank slot holds a default result, whose error is empty.)
void expectProgramSane(const ProgramResult& r, bool parsed = true) {
    if (!r.ok) {
        if (parsed) {
            EXPECT_FALSE(r.error.empty());
        }
        EXPECT_TRUE(r.warnings.empty());
        for (const auto& ch : r.channels)
            EXPECT_EQ(ch, ChannelParams());
        return;
    }
    EXPECT_TRUE(r.error.empty());
    EXPECT_GE(r.programIndex, 0);
    EXPECT_LE(r.programIndex, 65535);
    for (const auto& ch : r.channels)
        for (int p = 0; p < kNumParams; ++p) {
            ASSERT_GE(ch[p], 0) << paramTable()[p].name;
            ASSERT_LE(ch[p], paramTable()[p].max) << paramTable()[p].name;
        }
}

}  // namespace

TEST(ReaderFuzz, MutatedProgramsDecodeWithinRange) {
    std::mt19937 rng(20261219u);
    int rejected = 0;
    for (int i = 0; i < 3000; ++i) {
        Bytes b = test::makeProgram(test::sampleChannels(i % 7), static_cast<uint32_t>(i % 60));
        mutate(b, rng);
        const ProgramResult r = test::parse(b);
        expectProgramSane(r);
        rejected += r.ok ? 0 : 1;
    }
    // Both outcomes occur, so the mutator reaches past the header checks and fails them.
    EXPECT_GT(rejected, 100);
    EXPECT_LT(rejected, 2900);
}

TEST(ReaderFuzz, MutatedBanksNeverReadOutOfBounds) {
    std::mt19937 rng(4025u);
    int rejected = 0;
    for (int i = 0; i < 2000; ++i) {
        std::vector<test::ZipEntry> entries;
        const int count = 1 + i % 5;
        for (int k = 0; k < count; ++k)
            entries.push_back({"e" + std::to_string(k), test::makeProgram(static_cast<uint32_t>((i + k) % 55))});
        Bytes b = test::makeZip(entries, i % 3 == 0 ? Bytes(static_cast<size_t>(i % 40), 'c') : Bytes());
        mutate(b, rng);
        const BankResult r = test::parseBankBytes(b);
        EXPECT_EQ(r.ok, r.error.empty());
        EXPECT_LE(r.warnings.size(), kMaxBankWarnings);
        for (int s = 0; s < kBankSlots; ++s) {
            const ProgramResult& p = r.programs[static_cast<size_t>(s)];
            EXPECT_EQ(p.ok, r.slotUsed[static_cast<size_t>(s)]);
            if (p.ok) {
                EXPECT_EQ(p.programIndex, s);
            }
            expectProgramSane(p, false);
        }
        rejected += r.ok ? 0 : 1;
    }
    EXPECT_GT(rejected, 50);
    EXPECT_LT(rejected, 1950);
}
