// Saving the kit to the USER bank: the proposed slot and name, the file written
// byte for byte, stores of other programs kept, no undo step, failed writes
// reported, unreadable files never written over, and the editor closing while the
// dialog is open.

#include "MenuTestSupport.h"

#include "editor/KitLoading.h"
#include "plugin/HostValue.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tavo::test::EditorFixture;

// Opens the editor's save dialog, reads its specification through box() and replies with answer(),
// which takes the button result, the field texts and the choice indexes. Outcomes are checked in
// the bank file, in the processor's preset fields and in boxes, where a report appears as a second
// entry after the dialog. A separate UserBank object plays the part of another program, or reads
// the file back independently of the processor's own bank.
const juce::String dot = juce::String(juce::CharPointer_UTF8("\xc2\xb7"));

// "User Bank.json" written out by hand for a set of kits: two spaces per level,
// CR LF, no line break at the end.
juce::String expectedBank(const std::array<Kit, UserBank::kNumSlots>& kits) {
    juce::StringArray lines;
    auto pad = [](int n) { return juce::String::repeatedString(" ", n); };
    lines.add("{");
    lines.add(pad(2) + "\"format\": \"Tavo Vivor user bank\",");
    lines.add(pad(2) + "\"version\": 1,");
    lines.add(pad(2) + "\"slots\": [");
    for (size_t s = 0; s < kits.size(); ++s) {
        const auto& k = kits[s];
        lines.add(pad(4) + "{");
        // Names go in as they stand, without JSON escaping, so a kit whose names hold quotes must
        // be passed with them already escaped.
        lines.add(pad(6) + "\"name\": \"" + k.name + "\",");
        lines.add(pad(6) + "\"echo_tempo\": " + juce::String(k.echoTempo) + ",");
        lines.add(pad(6) + "\"channels\": [");
        for (size_t c = 0; c < 6; ++c) {
            lines.add(pad(8) + "{");
            // An unnamed channel has no "name" line at all, rather than one with an empty string.
            if (k.channelNames[c].isNotEmpty()) lines.add(pad(10) + "\"name\": \"" + k.channelNames[c] + "\",");
            for (int p = 0; p < tavo::kNumParams; ++p) {
                const auto& row = tavo::paramTable()[p];
                // The table's echo_bpm row gets no line in a channel; the tempo stands once per
                // slot, as "echo_tempo" above.
                if (row.id == tavo::Param::echo_bpm) continue;
                // The comma is unconditional because "velocity_curve" follows the last parameter
                // and closes the object.
                lines.add(pad(10) + "\"" + juce::String(std::string(row.name)) + "\": " +
                          juce::String(static_cast<int>(k.channels[c][row.id])) + ",");
            }
            lines.add(pad(10) + "\"velocity_curve\": " + juce::String(k.velocityCurve[c]));
            lines.add(pad(8) + (c + 1 < 6 ? "}," : "}"));
        }
        lines.add(pad(6) + "]");
        lines.add(pad(4) + (s + 1 < kits.size() ? "}," : "}"));
    }
    lines.add(pad(2) + "]");
    lines.add("}");
    // The separator goes between lines only, so nothing follows the closing brace.
    return lines.joinIntoString("\r\n");
}

struct SaveKitTest : EditorFixture {
    // Stores a kit into a slot as another program would.
    static void storeElsewhere(int slot, const juce::String& name) {
        // Reloading first makes this object start from what the file holds now, so that a second
        // call keeps the kit the first one stored.
        UserBank other;
        other.reload();
        Kit k;
        k.name = name;
        k.echoTempo = 123;
        // ASSERT_TRUE needs a function returning void and leaves only this one: after a failure
        // here the calling test runs on.
        ASSERT_TRUE(other.store(slot, k).ok);
    }
    void openDialog() {
        // With the list emptied, a box found below must be the new dialog, and later size checks
        // count it as 1 and a report as 2.
        boxes.clear();
        editor->actions.saveKit();
        ASSERT_NE(box(), nullptr);
    }
    // Reads channel 0's pitch from the host parameter itself, not from a kit copy.
    int tonePitch() { return hostvalue::current(*processor->soundParams[0][static_cast<int>(tavo::Param::tone_pitch)]); }
};

TEST_F(SaveKitTest, TheDialogAndWhatItProposes) {
    openDialog();
    const auto& spec = *box();
    EXPECT_EQ(spec.title, "Save kit");
    EXPECT_EQ(spec.message, "Store the kit in the USER bank.");
    EXPECT_EQ(spec.icon, juce::MessageBoxIconType::NoIcon);
    ASSERT_EQ(spec.fields.size(), 1u);
    EXPECT_EQ(spec.fields[0].name, "name");
    EXPECT_EQ(spec.fields[0].label, "Name");
    EXPECT_EQ(spec.fields[0].text, "KIT 1");
    ASSERT_EQ(spec.choices.size(), 1u);
    EXPECT_EQ(spec.choices[0].name, "slot");
    EXPECT_EQ(spec.choices[0].label, "Slot (a stored kit in it is replaced)");
    ASSERT_EQ(spec.choices[0].items.size(), 100);
    // Labels count from 1 in three digits while the selection counts from 0, so item 99 reads 100.
    EXPECT_EQ(spec.choices[0].items[0], "001  INIT");
    EXPECT_EQ(spec.choices[0].items[99], "100  INIT");
    EXPECT_EQ(spec.choices[0].selected, 0);
    ASSERT_EQ(spec.buttons.size(), 2u);
    EXPECT_EQ(spec.buttons[0].text, "Save");
    EXPECT_EQ(spec.buttons[0].result, 1);
    EXPECT_EQ(spec.buttons[0].key, juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(spec.buttons[1].text, "Cancel");
    EXPECT_EQ(spec.buttons[1].result, 0);
    EXPECT_EQ(spec.buttons[1].key, juce::KeyPress(juce::KeyPress::escapeKey));
}

TEST_F(SaveKitTest, ProposedSlotAndName) {
    storeElsewhere(0, "ONE");
    storeElsewhere(1, "TWO");
    processor->userBank.reload();
    // A fresh kit: the first empty slot, named after it.
    openDialog();
    // Indexes 0 and 1 are taken, so 2 is the first empty slot, and its name counts from 1: KIT 3.
    EXPECT_EQ(box()->choices[0].selected, 2);
    EXPECT_EQ(box()->fields[0].text, "KIT 3");
    EXPECT_EQ(box()->choices[0].items[1], "002  TWO");

    // A kit from USER slot 7: that slot and the kit's name.
    ASSERT_TRUE(loading::loadBankKit(*processor, 100, 1));
    // Slot index 6 is empty and differs from both the loaded slot 1 and the first empty slot 2, so
    // the result shows that the proposal follows presetIndex.
    processor->presetIndex = 6;
    processor->kitName = "TWO";
    openDialog();
    EXPECT_EQ(box()->choices[0].selected, 6);
    EXPECT_EQ(box()->fields[0].text, "TWO");

    // A USER source with a negative index: slot 1.
    processor->presetIndex = -4;
    // presetBank is still 100 from the load above, so only the index is out of range.
    openDialog();
    EXPECT_EQ(box()->choices[0].selected, 0);

    // Every slot taken and a bank kit loaded: slot 1 and the kit's own name.
    for (int i = 0; i < 100; ++i) processor->userBank.slots[static_cast<size_t>(i)].name = "K" + juce::String(i);
    // The names K0 to K99, set in memory only, leave no slot that counts as empty.
    ASSERT_TRUE(loading::loadBankKit(*processor, 0, 1));
    openDialog();
    EXPECT_EQ(box()->choices[0].selected, 0);
    EXPECT_EQ(box()->fields[0].text, processor->kitName);
}

TEST_F(SaveKitTest, StoringIntoAnEmptyBankWritesTheWholeFileAndShowsTheSlot) {
    Kit kit;
    // The changed values sit in different fields and channels, so one written to the wrong place
    // makes the file text differ.
    kit.echoTempo = 250;
    kit.channels[2][tavo::Param::tone_pitch] = 77;
    kit.velocityCurve[5] = 3;
    kit.channelNames[1] = "Snare \"2\"";
    processor->loadKit(kit);
    openDialog();
    // Result 1 is the Save button and 4 is the slot index. The name is typed in lower case and is
    // expected back in capitals.
    answer(1, {"my kit #1!"}, {4});

    // The other 99 slots are default kits: the file must list them too.
    std::array<Kit, 100> expected{};
    expected[4] = kit;
    expected[4].name = "MY KIT #1!";
    expected[4].channelNames[1] = "Snare \\\"2\\\"";
    EXPECT_EQ(bankFile().loadFileAsString(), expectedBank(expected));
    juce::MemoryBlock bytes;
    // The text comparison cannot show a byte-order mark, because JUCE drops one when it reads a
    // string, so the raw first byte is checked.
    ASSERT_TRUE(bankFile().loadFileAsData(bytes));
    ASSERT_GT(bytes.getSize(), 3u);
    EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xEF) << "no byte-order mark";

    EXPECT_EQ(processor->kitName, "MY KIT #1!");
    EXPECT_EQ(processor->presetBank, 100);
    EXPECT_EQ(processor->presetIndex, 4);
    EXPECT_FALSE(processor->presetRandom);
    EXPECT_EQ(editor->kitTitle(), "USER " + dot + " 5 / 100");
    EXPECT_FALSE(editor->presetChanged());
    EXPECT_EQ(boxes.size(), 1u) << "nothing to report";

    // Saving over it again keeps the slot and its label; a name of spaces stores INIT.
    openDialog();
    EXPECT_EQ(box()->choices[0].selected, 4);
    EXPECT_EQ(box()->fields[0].text, "MY KIT #1!");
    // No slot is given, so the proposed index 4 stands. The slot then counts as empty again,
    // though the title still points at it.
    answer(1, {"   "});
    EXPECT_EQ(processor->userBank.kit(4).name, "INIT");
    EXPECT_TRUE(processor->userBank.isInit(4));
    EXPECT_EQ(editor->kitTitle(), "USER " + dot + " 5 / 100");
}

TEST_F(SaveKitTest, AKitAnotherProgramStoredMeanwhileIsKept) {
    openDialog();
    // Stored after the dialog opened: a save that wrote out an older copy of the bank would empty
    // slot 50 again.
    storeElsewhere(50, "THEIRS");
    answer(1, {"MINE"}, {2});
    UserBank check;
    EXPECT_EQ(check.reload().state, UserBank::FileState::loaded);
    EXPECT_EQ(check.kit(50).name, "THEIRS");
    EXPECT_EQ(check.kit(50).echoTempo, 123);
    EXPECT_EQ(check.kit(2).name, "MINE");
}

TEST_F(SaveKitTest, SavingAddsNoUndoStep) {
    processor->beginEdit();
    auto kit = processor->currentKit();
    kit.channels[0][tavo::Param::tone_pitch] = 9;
    processor->loadKit(kit);
    processor->endEdit();
    // Taken after the edit has gone on the stack, so only a step added by the save could change
    // it.
    const auto depth = processor->undoStack.size();
    openDialog();
    answer(1);
    EXPECT_EQ(processor->undoStack.size(), depth);
    EXPECT_EQ(tonePitch(), 9);
    processor->undo();
    // Had the save added a step, this undo would take back that one and leave the pitch at 9.
    EXPECT_EQ(tonePitch(), tavo::ChannelParams()[tavo::Param::tone_pitch]) << "undo takes back the edit before the save";
}

TEST_F(SaveKitTest, AFailedWriteIsReportedAndTheKitIsNotShownAsStored) {
    // The bank's folder would have to be made below a plain file.
    const juce::String saved = std::getenv("TAVO_VIVOR_TEST_DATA_DIR");
    // No folder can be made below a plain file, whatever rights the user running the test has.
    const auto blocker = juce::File(saved).getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    ::setenv("TAVO_VIVOR_TEST_DATA_DIR", blocker.getChildFile("data").getFullPathName().toRawUTF8(), 1);
    // Gives the processor a known source, bank 0, which the failed save must leave in place.
    ASSERT_TRUE(loading::loadBankKit(*processor, 0, 0));
    const auto name = processor->kitName;
    openDialog();
    answer(1, {"LOST"}, {3});
    ::setenv("TAVO_VIVOR_TEST_DATA_DIR", saved.toRawUTF8(), 1);
    // The variable is process-wide, so it is put back before the ASSERTs below, which leave the
    // test when they fail.
    blocker.deleteFile();

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(box()->title, "Save kit");
    EXPECT_TRUE(box()->message.startsWith("The kit could not be stored: ")) << box()->message;
    EXPECT_EQ(box()->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(processor->kitName, name);
    EXPECT_EQ(processor->presetBank, 0);
    EXPECT_TRUE(processor->userBank.isInit(3));
}

TEST_F(SaveKitTest, AnUnreadableBankFileIsKeptAsideAndNeverWrittenOver) {
    const juce::String garbage = "{\"slots\": [ this is not json";
    ASSERT_TRUE(bankFile().replaceWithText(garbage));
    openDialog();
    answer(1, {"NEW"}, {0});
    juce::Array<juce::File> kept;
    // The rest of the kept file's name is not fixed, so it is looked up by its prefix.
    for (const auto& f : bankFile().getParentDirectory().findChildFiles(juce::File::findFiles, false))
        if (f.getFileName().startsWith("User Bank.json.unreadable-")) kept.add(f);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].loadFileAsString(), garbage);
    UserBank check;
    EXPECT_EQ(check.reload().state, UserBank::FileState::loaded);
    EXPECT_EQ(check.kit(0).name, "NEW");
    // Here the second box does not mean failure: the kit is stored, and the message names the file
    // that was set aside.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(box()->message.contains(kept[0].getFileName())) << box()->message;
    EXPECT_EQ(processor->presetBank, 100);
    kept[0].deleteFile();
}

TEST_F(SaveKitTest, CancelOrTheEditorClosingStoresNothing) {
    openDialog();
    // A name is passed along with result 0 to show that the button alone decides.
    answer(0, {"NOPE"});
    EXPECT_FALSE(bankFile().exists());
    openDialog();
    // The dialog's specification outlives the editor in boxes, so the answer below arrives with
    // the editor gone and must not reach into it.
    editor.reset();
    answer(1, {"NOPE"});
    EXPECT_FALSE(bankFile().exists());
    EXPECT_EQ(processor->presetBank, -1);
}

}  // namespace
