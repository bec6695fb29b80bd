// Import of program and bank files: which dropped files count, the kit made from a
// program, warnings and errors in their boxes, a bank's program menu, undo, the
// file chooser, and the editor closing while any of them is open. The files are
// made here: good programs, programs with warnings and with errors, banks with gaps.

#include "MenuTestSupport.h"

#include "editor/KitLoading.h"
#include "tests/content/Nd2Writer.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::Bytes;
using tavo::test::EditorFixture;

// Writes small program and bank files into a temporary folder, hands them to the editor and
// compares the processor's kit with one built from the same sample channels. A program goes
// straight into the kit unless warnings ask first; a bank first offers a menu of its programs. The
// fixture records message boxes, menus and chooser callbacks, and a test answers them by running
// the recorded callback. That lets several tests destroy the editor first and answer afterwards,
// which must leave the processor alone.
struct ImportTest : EditorFixture {
    ImportTest() { folder.createDirectory(); }
    ~ImportTest() override { folder.deleteRecursively(); }

    juce::File write(const juce::String& name, const Bytes& bytes) {
        const auto f = folder.getChildFile(name);
        EXPECT_TRUE(f.replaceWithData(bytes.data(), bytes.size()));
        return f;
    }
    // A program file with six sample channels (their seed is the program index).
    juce::File program(const juce::String& name, uint32_t index = 0) { return write(name, tavo::test::makeProgram(index)); }
    // A bank of the given program numbers (1..50).
    juce::File bank(const juce::String& name, std::vector<int> numbers) {
        std::vector<tavo::test::ZipEntry> entries;
        // The seed is the number minus one, so program 5 holds the sample channels of seed 4.
        for (int n : numbers)
            entries.push_back({"P" + std::to_string(n) + ".nd2p", tavo::test::makeProgram(static_cast<uint32_t>(n - 1))});
        return write(name, tavo::test::makeZip(entries));
    }
    // A program whose payload checksum is wrong: two warnings (both checksums).
    juce::File programWithWarnings(const juce::String& name) {
        auto bytes = tavo::test::makeProgram(0);
        bytes[197] ^= 0xFF;
        return write(name, bytes);
    }

    // The kit a program file holds, as the import makes it.
    static Kit kitOf(const std::array<tavo::ChannelParams, 6>& channels, const juce::String& name) {
        Kit k;
        k.name = name;
        for (size_t c = 0; c < 6; ++c) k.channels[c] = channels[c];
        // The kit has one echo tempo, taken from channel 1 and limited to 570, though a channel's
        // value may be higher.
        k.echoTempo = std::min(570, static_cast<int>(channels[0][tavo::Param::echo_bpm]));
        return k;
    }
    // The current kit with each channel's echo_bpm as the file has it (the processor
    // keeps no per-channel echo_bpm; the kit's echo tempo carries channel 1's).
    Kit shownKit() const { return processor->currentKit(); }
    static Kit asShown(Kit k) {
        // Puts the default in each channel, as the processor gives it back, so that comparing kits
        // does not fail on a value that is kept elsewhere.
        for (auto& ch : k.channels) ch[tavo::Param::echo_bpm] = tavo::ChannelParams()[tavo::Param::echo_bpm];
        return k;
    }

    // The random part keeps test runs at the same time out of each other's folder.
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("tavo-import-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
};

TEST_F(ImportTest, OnlyExistingProgramAndBankFilesAreTakenFromADrop) {
    const auto a = write("a.txt", {1, 2, 3});
    const auto b = program("b.ND2P");
    const auto c = bank("c.Nd2_Bank", {1});
    const auto dir = folder.getChildFile("folder.nd2p");
    ASSERT_TRUE(dir.createDirectory());
    struct Case {
        juce::StringArray paths;
        bool taken;
    };
    // One importable file is enough for the drop. The extension is matched without regard to case,
    // and a bare file name without a folder is not taken.
    const Case cases[] = {
        {{a.getFullPathName()}, false},
        {{a.getFullPathName(), b.getFullPathName()}, true},
        {{c.getFullPathName()}, true},
        {{dir.getFullPathName()}, false},
        {{folder.getChildFile("missing.nd2p").getFullPathName()}, false},
        {{"b.ND2P"}, false},
        {{}, false},
    };
    for (const auto& k : cases) EXPECT_EQ(editor->isInterestedInFileDrag(k.paths), k.taken) << k.paths.joinIntoString(";");

    // Only the first importable file of a drop is imported.
    const auto second = program("second.nd2p", 1);
    // Skips the folder and the text file and takes b.ND2P; second.nd2p is left, so there is one
    // new kit and one undo entry.
    editor->filesDropped({dir.getFullPathName(), a.getFullPathName(), b.getFullPathName(), second.getFullPathName()}, 5, 5);
    EXPECT_EQ(processor->kitName, "B");
    EXPECT_EQ(processor->undoStack.size(), 1u);
    editor->filesDropped({a.getFullPathName(), dir.getFullPathName()}, 0, 0);
    EXPECT_EQ(processor->kitName, "B");
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ImportTest, AProgramBecomesTheKitInOneUndoStepAndUndoBringsBackTheBankKit) {
    // Starts from a kit with a label, so that undo has a bank position to bring back and not just
    // sounds.
    ASSERT_TRUE(loading::loadBankKit(*processor, 0, 2));
    const auto bankKit = processor->currentKit();
    const auto label = editor->kitTitle();
    ASSERT_TRUE(label.isNotEmpty());
    const auto depth = processor->undoStack.size();

    editor->importFile(program("my kit!.nd2p", 3));
    EXPECT_TRUE(boxes.empty());
    const auto expected = kitOf(tavo::test::sampleChannels(3), "MY KIT!");
    EXPECT_EQ(shownKit(), asShown(expected));
    // -1 means no bank position: an imported kit belongs to no bank, hence no label and nothing to
    // count as changed against.
    EXPECT_EQ(processor->presetBank, -1);
    EXPECT_EQ(processor->presetIndex, -1);
    EXPECT_FALSE(processor->presetRandom);
    EXPECT_EQ(editor->kitTitle(), "");
    EXPECT_FALSE(editor->presetChanged());
    EXPECT_EQ(processor->undoStack.size(), depth + 1);
    processor->undo();
    EXPECT_EQ(processor->currentKit(), bankKit);
    EXPECT_EQ(editor->kitTitle(), label);
}

TEST_F(ImportTest, TheKitNameAndEchoTempoComeFromTheFile) {
    struct Case {
        juce::String file, name;
    };
    // The file name loses its extension, is put in capitals, drops characters such as accented
    // letters, tabs and semicolons, and is cut to 24 characters. When nothing is left it becomes
    // INIT.
    const Case cases[] = {
        {"my kit!.nd2p", "MY KIT!"},
        {juce::String(juce::CharPointer_UTF8("\xc3\xa9.nd2p")), "INIT"},
        {"a very long name for a program file.nd2p", "A VERY LONG NAME FOR A P"},
        {"Tabs\tand;semis.nd2p", "TABSANDSEMIS"},
    };
    for (const auto& c : cases) {
        editor->importFile(program(c.file));
        EXPECT_EQ(processor->kitName, c.name) << c.file;
    }

    // Channel 1's echo_bpm, clamped to 570, whatever the other channels hold.
    auto channels = tavo::test::sampleChannels(0);
    for (int bpm : {0, 133, 570, 1000}) {
        SCOPED_TRACE(bpm);
        channels[0][tavo::Param::echo_bpm] = bpm;
        // 17 is none of the tempos tried, so taking the wrong channel would show.
        for (size_t c = 1; c < 6; ++c) channels[c][tavo::Param::echo_bpm] = 17;
        // The expected tempo comes from reading the same bytes back, so it is the value the file
        // really holds, which is then limited to 570.
        const auto read = tavo::test::parse(tavo::test::makeProgram(channels, 0));
        ASSERT_TRUE(read.ok);
        editor->importFile(write("tempo.nd2p", tavo::test::makeProgram(channels, 0)));
        EXPECT_EQ(processor->currentKit().echoTempo, std::min(570, static_cast<int>(read.channels[0][tavo::Param::echo_bpm])));
    }
}

TEST_F(ImportTest, WarningsAskBeforeLoading) {
    const auto before = processor->currentKit();
    editor->importFile(programWithWarnings("warn me.nd2p"));
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->title, "Import warn me");
    EXPECT_EQ(box()->message, "file CRC mismatch\npayload CRC mismatch\n\nLoad it anyway?");
    EXPECT_EQ(box()->icon, juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ(box()->buttons.size(), 2u);
    EXPECT_EQ(box()->buttons[0].text, "Load");
    EXPECT_EQ(box()->buttons[0].result, 1);
    EXPECT_EQ(box()->buttons[1].text, "Cancel");
    EXPECT_EQ(box()->buttons[1].result, 0);
    // The file was read but not loaded: the kit waits for the box, and Cancel leaves not even an
    // undo entry.
    answer(0);
    EXPECT_EQ(processor->currentKit(), before);
    EXPECT_FALSE(processor->canUndo());

    editor->importFile(programWithWarnings("warn me.nd2p"));
    answer(1);
    EXPECT_EQ(processor->kitName, "WARN ME");
    EXPECT_EQ(processor->undoStack.size(), 1u);

    // The editor closed while the box is open: "Load" does nothing.
    editor->importFile(programWithWarnings("later.nd2p"));
    // The box outlives the editor, so its callback has to notice that the editor is gone; using it
    // would touch a destroyed object.
    editor.reset();
    answer(1);
    EXPECT_EQ(processor->kitName, "WARN ME");
}

TEST_F(ImportTest, FilesThatCannotBeReadShowTheReadersError) {
    struct Case {
        juce::String file;
        Bytes bytes;
        juce::String message;
    };
    auto badHeader = tavo::test::makeProgram(0);
    // The length stays right, so the file passes the size check and fails on its header.
    badHeader[0] = 'X';
    const Case cases[] = {
        {"short.nd2p", Bytes(10, 0), "short.nd2p is not a program file: not a program: size 10, expected 201 bytes"},
        {"head.nd2p", badHeader, "head.nd2p is not a program file: not a program: missing CBIN/nd2p header"},
        {"junk.nd2_bank", Bytes(40, 7), "junk.nd2_bank is not a bank file: "},
    };
    const auto before = processor->currentKit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.clear();
        editor->importFile(write(c.file, c.bytes));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(box()->title, "Import");
        // Only the start is compared; for the bank, the reader's own reason follows and is left
        // open.
        EXPECT_TRUE(box()->message.startsWith(c.message)) << box()->message;
        EXPECT_EQ(box()->icon, juce::MessageBoxIconType::WarningIcon);
        ASSERT_EQ(box()->buttons.size(), 1u);
        EXPECT_EQ(box()->buttons[0].text, "OK");
        answer(0);
    }
    EXPECT_EQ(processor->currentKit(), before);
    EXPECT_FALSE(processor->canUndo());
}

TEST_F(ImportTest, ABankOffersItsProgramsInAMenu) {
    editor->importFile(bank("Live.nd2_bank", {1, 2, 5}));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].target, &editor->getContent().header);
    const auto lines = tavo::test::linesOf(menus[0].menu);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].header);
    EXPECT_EQ(lines[0].text, "Live.nd2_bank");
    const juce::String items[] = {"Program 01", "Program 02", "Program 05"};
    // Item ids are program numbers, not positions, so the third item has id 5. Numbers from 1
    // leave 0 for a dismissed menu.
    const int ids[] = {1, 2, 5};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i + 1].text, items[i]);
        EXPECT_TRUE(lines[i + 1].enabled);
        EXPECT_FALSE(lines[i + 1].ticked);
        EXPECT_EQ(tavo::test::itemOf(menus[0].menu, items[i])->itemID, ids[i]);
    }

    const auto before = processor->currentKit();
    menus[0].done(0);
    EXPECT_EQ(processor->currentKit(), before) << "dismissed";
    // The recorded callback can be run again after the dismissal. The kit's name is the file's
    // name in capitals plus the two-digit number, and program 5 has the channels of seed 4.
    menus[0].done(5);
    EXPECT_EQ(processor->kitName, "LIVE 05");
    EXPECT_EQ(shownKit(), asShown(kitOf(tavo::test::sampleChannels(4), "LIVE 05")));
    EXPECT_EQ(processor->undoStack.size(), 1u);

    // A bank without programs offers only its header; a bank file of another
    // name gives its programs that name.
    editor->importFile(bank("Empty.nd2_bank", {}));
    EXPECT_EQ(tavo::test::linesOf(menus.back().menu).size(), 1u);
    editor->importFile(bank("Live Set.nd2_bank", {7}));
    menus.back().done(7);
    EXPECT_EQ(processor->kitName, "LIVE SET 07");

    // The editor closed with the menu open: choosing does nothing.
    editor->importFile(bank("Late.nd2_bank", {1}));
    auto late = menus.back();
    // As with the box, the menu's callback must not reach the destroyed editor, so the kit stays
    // at the last one loaded.
    editor.reset();
    late.done(1);
    EXPECT_EQ(processor->kitName, "LIVE SET 07");
}

TEST_F(ImportTest, TheFileChooser) {
    editor->chooseImportFile();
    // The editor keeps the chooser as a member, since an asynchronous one has to live until its
    // callback.
    auto* first = editor->fileChooser.get();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_EQ(first->getResult(), juce::File());
    choosers[0](juce::File());  // cancelled
    EXPECT_FALSE(processor->canUndo());
    choosers[0](folder);        // a folder names no file
    EXPECT_FALSE(processor->canUndo());

    editor->chooseImportFile();
    EXPECT_EQ(choosers.size(), 2u);
    choosers[1](program("chosen.nd2p"));
    EXPECT_EQ(processor->kitName, "CHOSEN");

    editor->chooseImportFile();
    // The callback comes after the editor is gone; the file is a good one, so only the missing
    // editor keeps it from loading.
    editor.reset();
    choosers[2](program("after.nd2p"));
    EXPECT_EQ(processor->kitName, "CHOSEN");
}

}  // namespace
