/*
 * Builds ZIP archives of 201-byte programs in memory, damages some of them on purpose, and checks
 * the slots, warnings and error that the bank reader reports. The helpers make entries,
 * test::makeZip turns them into bytes, and test::parseBankBytes returns the BankResult that the
 * tests compare. A damaged archive or a compressed entry ends the read with an error, while a
 * fault in one program costs a warning and leaves the bank ok. Messages are compared word for
 * word, so changing a text in the reader means changing it here too. The last test goes through
 * readBankFile and real files instead.
 */
#include "content/BankFile.h"
#include "tests/content/Nd2Writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace tavo;
using tavo::test::Bytes;
using tavo::test::ZipEntry;

namespace {

ZipEntry programEntry(const std::string& name, uint32_t index) {
    return {name, test::makeProgram(index)};
}

// Entry i is named after i and carries program index i, so a count up to 50 fills slots 0 to count
// - 1 without duplicates. From 51 on, the last indexes lie outside the bank, which is harmless
// where the count alone is refused.
std::vector<ZipEntry> programEntries(int count) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(programEntry("P" + std::to_string(i) + ".nd2p", static_cast<uint32_t>(i)));
    return entries;
}

size_t usedSlots(const BankResult& r) {
    size_t n = 0;
    for (bool used : r.slotUsed)
        n += used ? 1 : 0;
    return n;
}

// The running test's name keeps the folders of different tests apart. It can be called only from
// inside a test, since GoogleTest has no current test info elsewhere. A folder left by an earlier
// run is reused without an error.
std::filesystem::path tempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("tavo-bank-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(BankFile, Crc32IsZipCrc) {
    const std::string check = "123456789";
    // The nine digits are the customary check input for CRC-32, and this is the published result.
    // Without it, a writer and reader sharing the same wrong CRC would still agree with each
    // other.
    EXPECT_EQ(crc32(reinterpret_cast<const unsigned char*>(check.data()), check.size()), 0xCBF43926u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
}

TEST(BankFile, ProgramsLandInTheSlotOfTheirIndex) {
    // The indexes are out of order and include both ends of the range, 0 and 49, so neither the
    // entry's position nor its name can be what picks the slot.
    const std::vector<ZipEntry> entries = {programEntry("a.nd2p", 7), programEntry("b.nd2p", 0),
                                           programEntry("c.nd2p", 49)};
    const BankResult r = test::parseBankBytes(test::makeZip(entries));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(usedSlots(r), 3u);
    for (uint32_t index : {7u, 0u, 49u}) {
        ASSERT_TRUE(r.slotUsed[index]);
        const ProgramResult& p = r.programs[index];
        EXPECT_TRUE(p.ok);
        EXPECT_EQ(p.programIndex, static_cast<int>(index));
        EXPECT_EQ(p.channels, test::sampleChannels(static_cast<int>(index)));
    }
    EXPECT_FALSE(r.programs[1].ok);
}

TEST(BankFile, FiftyEntriesAreReadAndFiftyOneRefused) {
    const BankResult fifty = test::parseBankBytes(test::makeZip(programEntries(50)));
    ASSERT_TRUE(fifty.ok) << fifty.error;
    EXPECT_EQ(usedSlots(fifty), 50u);

    auto entries = programEntries(50);
    // The extra entry reuses index 3, which would give a duplicate warning if entries were read.
    // The empty warnings and slots expected below show that the count is checked before any entry
    // is touched.
    entries.push_back(programEntry("extra.nd2p", 3));
    const BankResult many = test::parseBankBytes(test::makeZip(entries));
    EXPECT_FALSE(many.ok);
    EXPECT_EQ(many.error, "bank has 51 entries, at most 50 allowed");
    EXPECT_EQ(usedSlots(many), 0u);
    EXPECT_TRUE(many.warnings.empty());
}

TEST(BankFile, EndRecordIsFoundBehindAComment) {
    Bytes comment(1000, 'c');
    const BankResult r = test::parseBankBytes(test::makeZip({programEntry("a.nd2p", 2)}, comment));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.slotUsed[2]);

    // The largest comment still leaves the record within reach; one more byte hides it.
    Bytes longest(65535, 'c');
    EXPECT_TRUE(test::parseBankBytes(test::makeZip({programEntry("a.nd2p", 2)}, longest)).ok);
    Bytes tooLong = test::makeZip({programEntry("a.nd2p", 2)}, longest);
    // The byte is added after the archive is built, so the comment length in the end record still
    // says 65535 and the record starts 22 + 65536 bytes before the end, one more than the format
    // allows.
    tooLong.push_back('c');
    EXPECT_EQ(test::parseBankBytes(tooLong).error, "not a ZIP archive");
}

TEST(BankFile, LocalExtraFieldMovesTheData) {
    ZipEntry e = programEntry("x.nd2p", 4);
    // The extra bytes sit between the local name and the data, which then starts at 30 + 6 + 9 =
    // 45 rather than 36. A reader that ignored the local extra length would hand on a program
    // shifted by nine bytes.
    e.extra = Bytes(9, 0xAA);
    const BankResult r = test::parseBankBytes(test::makeZip({e}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.slotUsed[4]);
    EXPECT_TRUE(r.warnings.empty());
}

TEST(BankFile, DuplicateSlotKeepsTheLaterEntry) {
    // Both programs ask for slot 7 but hold different channels, so the comparison below can tell
    // which one was kept. The warning names the later entry, the one that wins.
    ZipEntry first{"first.nd2p", test::makeProgram(test::sampleChannels(1), 7)};
    ZipEntry second{"second.nd2p", test::makeProgram(test::sampleChannels(2), 7)};
    const BankResult r = test::parseBankBytes(test::makeZip({first, second}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.warnings, std::vector<std::string>{"second.nd2p: slot 7 used twice, later entry wins"});
    EXPECT_EQ(r.programs[7].channels, test::sampleChannels(2));
}

TEST(BankFile, ProgramWithWrongFileChecksumKeepsItsWarning) {
    Bytes program = test::makeProgram(11);
    // The six records end at byte 196, so this flips a byte in the four that follow them. The
    // channels stay intact and the program keeps its slot; the bank repeats the program's warning
    // with the entry name in front.
    program[199] ^= 0xFF;
    const BankResult r = test::parseBankBytes(test::makeZip({{"bad.nd2p", program}}));
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.slotUsed[11]);
    EXPECT_EQ(r.warnings, std::vector<std::string>{"bad.nd2p: file CRC mismatch"});
    EXPECT_EQ(r.programs[11].warnings, std::vector<std::string>{"file CRC mismatch"});
    EXPECT_FALSE(r.programs[11].fileCrcOk);
}

TEST(BankFile, LongNamesAreCutIn) {
    const std::string name(300, 'n');
    // Three bytes are too few for a program, which forces a warning that has to quote the name.
    // Only the name is cut, to 255 characters; the rest of the message stays whole.
    const BankResult r = test::parseBankBytes(test::makeZip({{name, Bytes(3, 1)}}));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], std::string(255, 'n') + ": not a program: size 3, expected 201 bytes, skipped");
}

TEST(BankFile, WarningsStopAtOneThousand) {
    // Every program with six all-ones records warns 6 x 32 times.
    std::vector<ZipEntry> entries;
    for (uint32_t i = 0; i < 50; ++i) {
        Bytes b = test::makeProgram(i);
        // Bytes 29 to 196 are the six channel records of 28 bytes each. The bytes before them stay
        // as they are, so each program still lands in slot i.
        for (size_t k = 29; k < 197; ++k)
            b[k] = 0xFF;
        // The checksums must match the changed bytes again, or their warnings would join the clamp
        // warnings and shift every position checked below.
        test::fixCrcs(b);
        entries.push_back({"p" + std::to_string(i), b});
    }
    const BankResult r = test::parseBankBytes(test::makeZip(entries));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.warnings.size(), kMaxBankWarnings);
    // The note takes the last of the thousand places, so 999 real warnings come before it.
    EXPECT_EQ(r.warnings.back(), "more warnings not shown");
    EXPECT_EQ(r.warnings.front(), "p0: channel 1: noise_filter_type: 7 clamped to 6");
    // Each program gives 192 warnings, and 998 = 5 x 192 + 38, so this one belongs to p5. The
    // remainder 38 is past the 32 of channel 1, which makes it the seventh warning of channel 2.
    EXPECT_EQ(r.warnings[998], "p5: channel 2: noise_decay: 63 clamped to 50");
    EXPECT_EQ(usedSlots(r), 50u);
    // The limit applies to the bank's joined list only. The last program is still read in full and
    // keeps its own 192 warnings.
    EXPECT_EQ(r.programs[49].warnings.size(), 6u * 32u);

    // Exactly one thousand warnings are all kept: 31 programs with one all-ones
    // record (32 warnings each) and 4 entries with two warnings each.
    std::vector<ZipEntry> exact;
    for (uint32_t i = 0; i < 31; ++i) {
        Bytes b = test::makeProgram(i);
        for (size_t k = 29; k < 29 + 28; ++k)
            b[k] = 0xFF;
        test::fixCrcs(b);
        exact.push_back({"q" + std::to_string(i), b});
    }
    // The wrong CRC gives the first warning and the one-byte size the second, so the sum is 31 x
    // 32 + 4 x 2 = 1000. As nothing is dropped, the last place holds a real warning and not the
    // note.
    for (int i = 0; i < 4; ++i)
        exact.push_back({"z" + std::to_string(i), Bytes(1, 0), 0, 12345u});
    const BankResult e = test::parseBankBytes(test::makeZip(exact));
    ASSERT_EQ(e.warnings.size(), 1000u);
    EXPECT_EQ(e.warnings.back(), "z3: not a program: size 1, expected 201 bytes, skipped");
}

// One archive and the whole result expected from it. The slots are listed in rising order and
// count for failed archives too, because programs read before the error stay in the result.
struct BankCase {
    const char* what;
    std::function<Bytes()> make;
    bool ok;
    std::string error;
    std::vector<std::string> warnings;
    std::vector<int> slots;
};

TEST(BankFile, GoodAndBadArchives) {
    // The lambdas capture the entries by value, so each maker stays valid on its own and builds
    // its archive only when its case runs.
    auto zip = [](std::vector<ZipEntry> entries) { return [entries] { return test::makeZip(entries); }; };
    auto edited = [](std::vector<ZipEntry> entries, std::function<void(Bytes&)> edit) {
        return [entries, edit] {
            Bytes b = test::makeZip(entries);
            edit(b);
            return b;
        };
    };
    const std::vector<ZipEntry> one = {programEntry("one.nd2p", 1)};
    const std::vector<ZipEntry> two = {programEntry("one.nd2p", 1), programEntry("two.nd2p", 2)};
    // With one.nd2p the local header, name and data take 239 bytes, so the central header starts
    // at 239 and the end record at 239 + 46 + 8 = 293. A longer name or a different program size
    // would move both, and the edits below would hit the wrong fields.
    const size_t oneCentral = 30 + 8 + 201;  // where one.nd2p's central header starts
    const size_t oneEnd = oneCentral + 46 + 8;
    ZipEntry deflated = programEntry("deflated.nd2p", 3);
    // Method 8 is deflate. It stops the whole bank, unlike the wrong CRC set below, which only
    // adds a warning and still fills slot 4.
    deflated.method = 8;
    ZipEntry badCrc = programEntry("badcrc.nd2p", 4);
    badCrc.crc = 0xDEADBEEF;

    // The edits change single header fields: in the end record +10 is the entry count and +16 the
    // directory offset; in the central header +20 is the stored size, +28 the name length and +42
    // the local header offset; in the local header 26 and 28 are the name and extra lengths.
    // Values near the top of 32 bits also test that adding offset and size does not wrap round to
    // a small, valid-looking number. In "more entries counted than present" the third header would
    // start where the end record lies, after slots 1 and 2 were filled.
    const std::vector<BankCase> cases = {
        {"empty file", [] { return Bytes(); }, false, "not a ZIP archive", {}, {}},
        {"21 bytes", [] { return Bytes(21, 'P'); }, false, "not a ZIP archive", {}, {}},
        {"no end record", [] { return Bytes(5000, 0x11); }, false, "not a ZIP archive", {}, {}},
        {"a program file", [] { return test::makeProgram(1); }, false, "not a ZIP archive", {}, {}},
        {"end record cut short", edited(one, [](Bytes& b) { b.resize(b.size() - 1); }), false,
         "not a ZIP archive", {}, {}},
        {"empty archive", zip({}), true, "", {}, {}},
        {"bare end record", [] { Bytes b(22, 0); test::putU32(b, 0, 0x06054B50); return b; }, true, "", {}, {}},
        {"51 entries", [] { auto e = programEntries(51); return test::makeZip(e); }, false,
         "bank has 51 entries, at most 50 allowed", {}, {}},
        {"count 65535", edited(one, [oneEnd](Bytes& b) { test::putU16(b, oneEnd + 10, 0xFFFF); }), false,
         "bank has 65535 entries, at most 50 allowed", {}, {}},
        {"one program", zip(one), true, "", {}, {1}},
        {"compressed entry", zip({programEntry("ok.nd2p", 2), deflated}), false,
         "deflated.nd2p: compressed entry, programs must be stored", {}, {2}},
        {"bad CRC-32", zip({badCrc}), true, "", {"badcrc.nd2p: ZIP CRC mismatch"}, {4}},
        {"folder entry", zip({{"sounds/", {}}}), true, "",
         {"sounds/: not a program: size 0, expected 201 bytes, skipped"}, {}},
        {"text entry", zip({{"readme.txt", Bytes(201, 'x')}}), true, "",
         {"readme.txt: not a program: missing CBIN/nd2p header, skipped"}, {}},
        {"index 50", zip({programEntry("fifty.nd2p", 50)}), true, "",
         {"fifty.nd2p: program index 50 out of range, skipped"}, {}},
        {"index 50 with bad checksums", [] {
             Bytes p = test::makeProgram(50);
             // This damages the program as well, yet only the index warning is expected: a program
             // without a slot passes none of its own warnings on to the bank.
             p[24] ^= 1;
             return test::makeZip({{"f.nd2p", p}});
         }, true, "", {"f.nd2p: program index 50 out of range, skipped"}, {}},
        {"program warnings carry the entry name", [] {
             Bytes p = test::makeProgram(9);
             test::putU32(p, 20, 4);
             // With the checksums made to match again, the version is the only thing left to warn
             // about, and the program still gets slot 9.
             test::fixCrcs(p);
             return test::makeZip({{"v4.nd2p", p}});
         }, true, "", {"v4.nd2p: program format version 4, expected 3"}, {9}},
        {"central directory offset past the end",
         edited(one, [oneEnd](Bytes& b) { test::putU32(b, oneEnd + 16, 0xFFFFFFF0u); }), false,
         "damaged ZIP central directory", {}, {}},
        {"central signature wrong", edited(one, [oneCentral](Bytes& b) { b[oneCentral] = 'X'; }), false,
         "damaged ZIP central directory", {}, {}},
        {"name runs past the end",
         edited(one, [oneCentral](Bytes& b) { test::putU16(b, oneCentral + 28, 0xFFFF); }), false,
         "damaged ZIP central directory", {}, {}},
        {"more entries counted than present",
         edited(two, [](Bytes& b) { test::putU16(b, b.size() - 22 + 10, 3); }), false,
         "damaged ZIP central directory", {}, {1, 2}},
        {"local header offset past the end",
         edited(one, [oneCentral](Bytes& b) { test::putU32(b, oneCentral + 42, 0xFFFFFFFFu); }), false,
         "one.nd2p: damaged local header", {}, {}},
        {"local signature wrong", edited(one, [](Bytes& b) { b[1] = 'Q'; }), false,
         "one.nd2p: damaged local header", {}, {}},
        {"data runs past the end",
         edited(one, [oneCentral](Bytes& b) { test::putU32(b, oneCentral + 20, 0xFFFFFFFFu); }), false,
         "one.nd2p: entry runs past the end of the archive", {}, {}},
        {"local name length runs past the end",
         edited(one, [](Bytes& b) { test::putU16(b, 26, 0xFFFF); test::putU16(b, 28, 0xFFFF); }), false,
         "one.nd2p: entry runs past the end of the archive", {}, {}},
        {"truncated archive", [] {
             // Each local part takes 30 + 7 + 201 = 238 bytes, so the copied end record points to
             // a directory at 714, far past the 322 bytes that remain.
             Bytes full = test::makeZip(programEntries(3));
             // The first 300 bytes, then the end record.
             Bytes cut(322);
             for (size_t i = 0; i < 300; ++i)
                 cut[i] = full[i];
             for (size_t i = 0; i < 22; ++i)
                 cut[300 + i] = full[full.size() - 22 + i];
             return cut;
         }, false, "damaged ZIP central directory", {}, {}},
    };
    for (const BankCase& c : cases) {
        SCOPED_TRACE(c.what);
        const BankResult r = test::parseBankBytes(c.make());
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.warnings, c.warnings);
        std::vector<int> slots;
        for (int i = 0; i < kBankSlots; ++i)
            if (r.slotUsed[static_cast<size_t>(i)])
                slots.push_back(i);
        EXPECT_EQ(slots, c.slots);
        // A slot's flag and its program's own ok must agree in all slots, also after an error, so
        // that no half-read program is left in a slot marked unused.
        for (int i = 0; i < kBankSlots; ++i)
            EXPECT_EQ(r.programs[static_cast<size_t>(i)].ok, r.slotUsed[static_cast<size_t>(i)]);
    }
}

TEST(BankFile, ReadsFilesFromDisk) {
    const auto dir = tempDir();
    const auto good = dir / "good.nd2_bank";
    {
        // The block closes the stream, which writes out the buffered bytes before readBankFile
        // opens the file.
        const Bytes b = test::makeZip(programEntries(5));
        std::ofstream out(good, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    const BankResult r = readBankFile(good.string());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(usedSlots(r), 5u);

    const std::string missing = (dir / "none.nd2_bank").string();
    const BankResult m = readBankFile(missing);
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.error, "cannot open " + missing);

    // A sparse file just over the limit is refused without being read.
    const auto big = dir / "big.nd2_bank";
    { std::ofstream out(big, std::ios::binary); }
    std::filesystem::resize_file(big, kMaxBankFileSize + 1);
    EXPECT_EQ(readBankFile(big.string()).error, "bank too large: size 16777217 bytes");
    // A file of exactly 16777216 bytes passes the size check. The grown part reads as zeros, so
    // the search for an end record is what fails now.
    std::filesystem::resize_file(big, kMaxBankFileSize);
    EXPECT_EQ(readBankFile(big.string()).error, "not a ZIP archive");
    std::filesystem::remove_all(dir);
}
