/*
 * Checks the program reader on byte images built in memory by the Nd2Writer helpers, on two
 * records decoded directly, and on files written to a temporary folder. A typical test builds a
 * good 201-byte image, edits bytes, recomputes the checksums where they are not the subject,
 * parses, and compares the result field by field. The six channel records start at byte 29 and
 * take 28 bytes each, so 29 + 28 * n finds record n; the payload CRC follows at 197 and the file
 * CRC at 199. Edits must come before the checksum fix, or the parser adds CRC warnings to the
 * expected list.
 */
#include "content/ProgramFile.h"
#include "tests/content/Nd2Writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace tavo;
using tavo::test::Bytes;

namespace {

// The customary check input for CRC algorithms; CRC-16/CCITT-FALSE gives 0x29B1 for these nine
// bytes.
const std::string kCheck = "123456789";

// Must be called from inside a running test, because current_test_info() is null outside one. The
// test name in the path keeps tests of the same run apart, and a folder that already exists is
// accepted.
std::filesystem::path tempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("tavo-program-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    // Binary mode stops Windows from expanding 0x0A bytes to two bytes, which would change the
    // exact file size the reader checks. The stream closes when the function returns, so the data
    // is on disk before a test reads it back.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(ProgramFile, Crc16IsCcittFalse) {
    EXPECT_EQ(crc16(reinterpret_cast<const unsigned char*>(kCheck.data()), kCheck.size()), 0x29B1);
    // With no bytes to process the result is the starting register value, and the null pointer
    // must not be read.
    EXPECT_EQ(crc16(nullptr, 0), 0xFFFF);
}

// The round trip through writer and reader: a good image gives no error and no warning, and both
// checksum flags are set. The index 17 lies inside 0..49, since a larger one would add a warning.
TEST(ProgramFile, WrittenProgramReadsBackExactly) {
    const auto channels = test::sampleChannels(3);
    const ProgramResult r = test::parse(test::makeProgram(channels, 17));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.fileCrcOk);
    EXPECT_TRUE(r.payloadCrcOk);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.programIndex, 17);
    for (size_t n = 0; n < 6; ++n)
        EXPECT_EQ(r.channels[n], channels[n]) << "channel " << n + 1;
}

// Fixes the state that rejected files are compared with further down: all flags false, no texts,
// index 0 and default channels.
TEST(ProgramFile, DefaultResultIsEmpty) {
    const ProgramResult r;
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.fileCrcOk);
    EXPECT_FALSE(r.payloadCrcOk);
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.programIndex, 0);
    for (const auto& ch : r.channels)
        EXPECT_EQ(ch, ChannelParams());
}

// Bytes written by hand, independent of the writer: bit 0 is the MSB of byte 0.
TEST(ProgramFile, FieldsAreCutMostSignificantBitFirst) {
    // The bits not set below stay zero, so the last two expectations also show that no set bit
    // leaks into an unrelated field.
    unsigned char record[28] = {};
    record[0] = 0x28;  // bits 2-4 = 101: noise_filter_type 5
    // Byte 19 holds bits 152..159. 0x7F leaves bit 152 clear and sets the other seven, so the
    // 8-bit value crosses a byte border and needs the top bit of byte 20.
    record[19] = 0x7F; // bits 153..159 set, bit 160 (MSB of byte 20) set below: tone_pitch 255
    record[20] = 0x80;
    record[24] = 0x80;  // bit 192: mute_group 1
    // tone_wave bits 102-107 hold wave code 23 (010111): index 0 "A1 Sine".
    // bit 102 is bit 1 of byte 12 ... bit 107 is bit 4 of byte 13.
    record[12] = 0x01;  // bits 102,103 = 0,1
    record[13] = 0x70;  // bits 104..107 = 0,1,1,1
    const ChannelParams ch = decodeRecord(record, nullptr);
    EXPECT_EQ(ch[Param::noise_filter_type], 5);
    EXPECT_EQ(ch[Param::tone_pitch], 255);
    EXPECT_EQ(ch[Param::mute_group], 1);
    EXPECT_EQ(ch[Param::tone_wave], 0);
    EXPECT_EQ(ch[Param::noise_filter_freq], 0);
    EXPECT_EQ(ch[Param::level], 0);
}

// Sets one field at a time in an otherwise zero record, then reads back every parameter. Comparing
// the full grid shows both a field that lands in the wrong place and one that spills into a
// neighbour.
TEST(ProgramFile, EachFieldLandsInItsOwnParameter) {
    for (int p = 0; p < kNumParams; ++p) {
        const ParamInfo& row = paramTable()[p];
        unsigned char record[28] = {};
        // The maximum is the largest value that passes without a clamp warning. The wave field is
        // different: the record stores a wave code while the decoder returns an index, so index 5
        // is translated to its code before it is written.
        const int value = row.id == Param::tone_wave ? 5 : row.max;  // wave index 5 "A6 Pulse"
        test::setField(record, row.bitOffset, row.bitWidth,
                       static_cast<uint32_t>(row.id == Param::tone_wave ? waveCodeFromIndex(value) : value));
        std::vector<std::string> warnings;
        const ChannelParams ch = decodeRecord(record, &warnings);
        for (int q = 0; q < kNumParams; ++q) {
            // An all-zero wave field is wave code 0, "H1 Harmonic 1" (index 15).
            int expected = paramTable()[q].id == Param::tone_wave ? 15 : 0;
            if (q == p)
                expected = value;
            EXPECT_EQ(ch[q], expected) << row.name << " written, " << paramTable()[q].name << " read";
        }
        EXPECT_TRUE(warnings.empty()) << row.name;
    }
}

TEST(ProgramFile, UnusedBitsAndOffset12HaveNoEffect) {
    const auto channels = test::sampleChannels(1);
    Bytes b = test::makeProgram(channels, 4);
    // Pairs of bit offset and bit width within a record. The last pair, 206 + 18 = 224, ends
    // exactly at the 28-byte record's final bit.
    const int unused[][2] = {{0, 2}, {16, 6}, {28, 2}, {54, 3}, {97, 5}, {133, 3}, {206, 18}};
    for (size_t n = 0; n < 6; ++n)
        for (const auto& range : unused)
            test::setField(b.data() + 29 + 28 * n, range[0], range[1], 0xFFFFFFFFu);
    // The 16-bit value at offset 12 is filled with ones as well; it must change neither the result
    // nor the warnings.
    test::putU16(b, 12, 0xFFFF);
    // Both checksums have to be recomputed after the edits above, otherwise the warnings would not
    // be empty.
    test::fixCrcs(b);
    const ProgramResult r = test::parse(b);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.warnings.empty());
    for (size_t n = 0; n < 6; ++n)
        EXPECT_EQ(r.channels[n], channels[n]);
}

// The warning list is optional: passing null must give the same clamped values as passing a list.
// Offset 57 is 29 + 28, the start of channel 2, whose bytes are all set to 0xFF.
TEST(ProgramFile, WarningsDoNotDependOnTheList) {
    Bytes b = test::makeProgram(2);
    for (size_t i = 29 + 28; i < 29 + 56; ++i)
        b[i] = 0xFF;
    std::vector<std::string> warnings;
    EXPECT_EQ(decodeRecord(b.data() + 57, &warnings), decodeRecord(b.data() + 57, nullptr));
    // Proves that the record did trigger clamping, so the comparison above was made on values that
    // needed correction.
    EXPECT_FALSE(warnings.empty());
}

// One row of the table below. The warnings are compared as a whole vector, so their order counts
// as well as their text. The two CRC flags default to true, which suits accepted files with good
// checksums; rows for rejected files must state false for both.
struct ProgramCase {
    const char* what;
    std::function<Bytes()> make;
    bool ok;
    std::string error;
    std::vector<std::string> warnings;
    bool fileCrcOk = true;
    bool payloadCrcOk = true;
};

TEST(ProgramFile, GoodAndBadFiles) {
    // Turns an edit into a factory for a changed image with program index 5. The inner lambda
    // copies edit and fix because it runs later, when the parameters of the outer one are gone.
    // With fix true the checksums match the edited bytes, so only the effect of the edit shows;
    // with fix false they stay as they were.
    auto edited = [](std::function<void(Bytes&)> edit, bool fix) {
        return [edit, fix] {
            Bytes b = test::makeProgram(test::sampleChannels(), 5);
            edit(b);
            if (fix)
                test::fixCrcs(b);
            return b;
        };
    };
    // With all bits set a field reads as 2^width - 1, so the 3-bit noise_filter_type gives 7 and
    // is clamped to 6. A field whose maximum is already all ones, such as the 8-bit tone_pitch
    // with 255, gives no line. The wave code is not clamped but replaced.
    const std::vector<std::string> allOnesChannel2 = {
        "channel 2: noise_filter_type: 7 clamped to 6",
        "channel 2: noise_filter_freq: 63 clamped to 50",
        "channel 2: noise_filter_res: 31 clamped to 20",
        "channel 2: noise_attack: 63 clamped to 50",
        "channel 2: noise_atk_mode: 15 clamped to 12",
        "channel 2: noise_decay_type: 3 clamped to 2",
        "channel 2: noise_decay: 63 clamped to 50",
        "channel 2: noise_dec_lo: 63 clamped to 51",
        "channel 2: dist_amount: 63 clamped to 50",
        "channel 2: dist_type: 3 clamped to 2",
        "channel 2: eq_gain: 63 clamped to 48",
        "channel 2: eq_freq: 63 clamped to 50",
        "channel 2: echo_bpm: 1023 clamped to 570",
        "channel 2: echo_feedback: 31 clamped to 29",
        "channel 2: echo_amount: 31 clamped to 20",
        "channel 2: level: 63 clamped to 50",
        "channel 2: tone_wave: unknown wave code 63, using d1",
        "channel 2: tone_spectra: 127 clamped to 99",
        "channel 2: tone_timb_env: 63 clamped to 50",
        "channel 2: tone_timbre: 63 clamped to 50",
        "channel 2: tone_timb_dec: 63 clamped to 50",
        "channel 2: tone_punch: 7 clamped to 5",
        "channel 2: tone_decay_type: 3 clamped to 1",
        "channel 2: tone_decay: 63 clamped to 50",
        "channel 2: tone_dec_lo: 63 clamped to 51",
        "channel 2: tone_bend: 127 clamped to 100",
        "channel 2: tone_bend_time: 63 clamped to 50",
        "channel 2: click_level: 63 clamped to 50",
        "channel 2: click_type: 63 clamped to 35",
        "channel 2: mix: 63 clamped to 40",
        "channel 2: noise_filter_env: 127 clamped to 100",
        "channel 2: pan: 63 clamped to 40",
    };
    // The rows separate what rejects a file from what only warns. A wrong size, a missing header
    // mark or an unknown container version ends the parse with an error, no warnings and both CRC
    // flags false, even where the checksums were fixed. An odd format version, an index above 49
    // or a bad checksum leaves the file accepted. The rows with 0xFFFFFFFF show that versions are
    // printed as unsigned numbers. Bytes 16 and 24 show the reach of the checksums: a change at 16
    // upsets the file CRC alone, one at 24 upsets both.
    const std::vector<ProgramCase> cases = {
        {"empty", [] { return Bytes(); }, false, "not a program: size 0, expected 201 bytes", {}, false, false},
        {"202 bytes", [] { Bytes b = test::makeProgram(1); b.push_back(0); return b; }, false,
         "not a program: size 202, expected 201 bytes", {}, false, false},
        {"200 bytes", [] { Bytes b = test::makeProgram(1); b.pop_back(); return b; }, false,
         "not a program: size 200, expected 201 bytes", {}, false, false},
        {"no CBIN", edited([](Bytes& b) { b[0] = 'X'; }, true), false,
         "not a program: missing CBIN/nd2p header", {}, false, false},
        {"no nd2p", edited([](Bytes& b) { b[11] = 'q'; }, true), false,
         "not a program: missing CBIN/nd2p header", {}, false, false},
        {"container 1", edited([](Bytes& b) { test::putU32(b, 4, 1); }, true), false,
         "unknown container version 1", {}, false, false},
        {"container max", edited([](Bytes& b) { test::putU32(b, 4, 0xFFFFFFFF); }, true), false,
         "unknown container version 4294967295", {}, false, false},
        {"format 2", edited([](Bytes& b) { test::putU32(b, 20, 2); }, true), true, "",
         {"program format version 2, expected 3"}},
        {"format max", edited([](Bytes& b) { test::putU32(b, 20, 0xFFFFFFFF); }, true), true, "",
         {"program format version 4294967295, expected 3"}},
        {"index 49", edited([](Bytes& b) { test::putU16(b, 14, 49); }, true), true, "", {}},
        {"index 50", edited([](Bytes& b) { test::putU16(b, 14, 50); }, true), true, "",
         {"program index 50 out of range 0..49"}},
        {"index 63", edited([](Bytes& b) { test::putU16(b, 14, 63); }, true), true, "",
         {"program index 63 out of range 0..49"}},
        {"index 65535", edited([](Bytes& b) { test::putU16(b, 14, 65535); }, true), true, "",
         {"program index 65535 out of range 0..49"}},
        {"file CRC wrong", edited([](Bytes& b) { b[199] ^= 1; }, false), true, "",
         {"file CRC mismatch"}, false, true},
        {"byte 16 changed", edited([](Bytes& b) { b[16] ^= 0x40; }, false), true, "",
         {"file CRC mismatch"}, false, true},
        {"byte 24 changed", edited([](Bytes& b) { b[24] ^= 0x40; }, false), true, "",
         {"file CRC mismatch", "payload CRC mismatch"}, false, false},
        {"payload CRC wrong", edited([](Bytes& b) {
             b[197] ^= 1;
             // The file CRC covers bytes 0..198 and so includes the payload CRC changed just
             // above. Storing it anew leaves the payload mismatch as the only warning.
             test::putU16(b, 199, crc16(b.data(), 199));
         }, false), true, "", {"payload CRC mismatch"}, true, false},
        {"offset 12 ignored", edited([](Bytes& b) { test::putU16(b, 12, 0xBEEF); }, true), true, "", {}},
        {"all warnings in order", edited([](Bytes& b) {
             test::putU32(b, 20, 7);
             test::putU16(b, 14, 99);
             // Makes both checksums right for the edited header first; the two flips that follow
             // then damage the stored values themselves.
             test::fixCrcs(b);
             b[199] ^= 1;
             b[197] ^= 1;
         }, false), true, "",
         {"program format version 7, expected 3", "program index 99 out of range 0..49",
          "file CRC mismatch", "payload CRC mismatch"}, false, false},
        {"channel 2 all ones", edited([](Bytes& b) {
             for (size_t i = 29 + 28; i < 29 + 56; ++i)
                 b[i] = 0xFF;
         }, true), true, "", allOnesChannel2},
        {"unknown wave code on channel 6", edited([](Bytes& b) {
             // Bits 102..107 hold the wave code, and 28 * 5 moves to the sixth record. The warning
             // counts channels from 1.
             test::setField(b.data() + 29 + 28 * 5, 102, 6, 40);
         }, true), true, "", {"channel 6: tone_wave: unknown wave code 40, using d1"}},
        {"one field over its maximum on channel 1", edited([](Bytes& b) {
             // Pan takes six bits from bit 200, so 41 fits the field but is one above the maximum
             // of 40.
             test::setField(b.data() + 29, 200, 6, 41);
         }, true), true, "", {"channel 1: pan: 41 clamped to 40"}},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult r = test::parse(c.make());
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.warnings, c.warnings);
        EXPECT_EQ(r.fileCrcOk, c.fileCrcOk);
        EXPECT_EQ(r.payloadCrcOk, c.payloadCrcOk);
        // A rejected file must not hand out partly read data. The edited images carry index 5, so
        // a 0 here shows that the stored index was not passed on.
        if (!r.ok) {
            EXPECT_EQ(r.programIndex, 0);
            for (const auto& ch : r.channels)
                EXPECT_EQ(ch, ChannelParams());
        }
    }
}

// Looks at the values behind the warnings: clamped fields end at their maximum, while the unknown
// wave code 63 becomes index 26.
TEST(ProgramFile, ClampedAndUnknownValuesAreTakenAsDescribed) {
    Bytes b = test::makeProgram(test::sampleChannels(), 63);
    for (size_t i = 29 + 28; i < 29 + 56; ++i)
        b[i] = 0xFF;
    test::fixCrcs(b);
    const ProgramResult r = test::parse(b);
    ASSERT_TRUE(r.ok);
    // An index beyond 49 is reported but kept as read, not clamped, so callers must be ready for
    // it.
    EXPECT_EQ(r.programIndex, 63);
    const ChannelParams& ch = r.channels[1];
    for (int p = 0; p < kNumParams; ++p) {
        const ParamInfo& row = paramTable()[p];
        EXPECT_EQ(ch[p], row.id == Param::tone_wave ? 26 : row.max) << row.name;
    }
    // The channels on both sides of the damaged record must come through unchanged.
    EXPECT_EQ(r.channels[0], test::sampleChannels()[0]);
    EXPECT_EQ(r.channels[2], test::sampleChannels()[2]);
}

TEST(ProgramFile, ReadsFilesFromDisk) {
    const auto dir = tempDir();
    const auto good = dir / "good.nd2p";
    const auto channels = test::sampleChannels(9);
    writeFile(good, test::makeProgram(channels, 12));
    const ProgramResult r = readNd2pFile(good.string());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.programIndex, 12);
    EXPECT_EQ(r.channels[5], channels[5]);

    const auto big = dir / "big.nd2p";
    // 202 zero bytes also lack the header marks, yet the size is what gets reported, so the size
    // check comes first.
    writeFile(big, Bytes(202, 0));
    EXPECT_EQ(readNd2pFile(big.string()).error, "not a program: size 202, expected 201 bytes");

    const auto empty = dir / "empty.nd2p";
    writeFile(empty, Bytes());
    EXPECT_EQ(readNd2pFile(empty.string()).error, "not a program: size 0, expected 201 bytes");

    const auto missing = (dir / "missing.nd2p").string();
    const ProgramResult m = readNd2pFile(missing);
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.error, "cannot open " + missing);
    EXPECT_TRUE(m.warnings.empty());

    // A directory is reported with the same text as a missing file.
    EXPECT_EQ(readNd2pFile(dir.string()).error, "cannot open " + dir.string());

    // The reader has to take its path as UTF-8 on every platform. The cast is needed because
    // u8string() yields char8_t characters from C++20 on.
    const auto utf8 = dir / std::filesystem::path(u8"prögram ✓.nd2p");
    writeFile(utf8, test::makeProgram(channels, 3));
    EXPECT_TRUE(readNd2pFile(reinterpret_cast<const char*>(utf8.u8string().c_str())).ok);
    std::filesystem::remove_all(dir);
}
