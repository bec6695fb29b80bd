// The editor's actions against a real processor: preset stepping through the built-in
// and USER banks (counts taken from the banks, never assumed), a header drag as one
// undo step, and the random kit.

#include "EditorTestSupport.h"

#include "editor/PresetSource.h"
#include "plugin/HostValue.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tavo::test::mouseAt;

struct EditorActionsTest : ::testing::Test {
    EditorActionsTest() : editor(processor) {}

    // Writes the slot directly in the processor's bank in memory, holding the bank's lock. The
    // slot number doubles as a pitch, so kits in different slots differ in sound as well as in
    // name: slot 3 gets pitch 3 and slot 10 gets pitch 10.
    void storeUserKit(int slot, const juce::String& name) {
        const juce::ScopedLock lock(processor.userBank.lock);
        Kit kit;
        kit.name = name;
        kit.channels[0][tavo::Param::tone_pitch] = slot;
        processor.userBank.slots[static_cast<size_t>(slot)] = kit;
    }
    // Bank and index together; a pair of -1 means that the current sounds come from no kit.
    std::pair<int, int> source() const { return {processor.presetBank, processor.presetIndex}; }

    // The processor must be declared before the editor, which is constructed from it. Members are
    // destroyed in reverse order, so the editor also goes first.
    PluginProcessor processor;
    PluginEditor editor;
};

TEST_F(EditorActionsTest, StepsThroughTheFirstBuiltInBank) {
    const auto& banks = presets::kitBanks();
    ASSERT_FALSE(banks.empty());
    const int last = static_cast<int>(banks[0].kits.size()) - 1;
    editor.actions.stepPreset(-1);
    EXPECT_EQ(source(), std::make_pair(0, last)) << "from no source, -1 is the last kit";
    EXPECT_EQ(processor.kitName, banks[0].kits.back().kit.name);
    editor.actions.stepPreset(1);
    EXPECT_EQ(source(), std::make_pair(0, 0)) << "and +1 wraps to the first";
    // The title counts from 1: index 0 in a bank of three kits reads 1 / 3.
    EXPECT_EQ(editor.actions.kitTitle(),
              banks[0].name + " " + ui::kDot + " 1 / " + juce::String(static_cast<int>(banks[0].kits.size())));
    EXPECT_FALSE(editor.actions.kitChanged());
    EXPECT_EQ(processor.undoStack.size(), 2u) << "each step is one undo step";
    // An undo brings back the source along with the sounds, so the next step starts from the right
    // kit.
    processor.undo();
    EXPECT_EQ(source(), std::make_pair(0, last));
}

TEST_F(EditorActionsTest, StepsThroughStoredUserSlots) {
    storeUserKit(3, "THREE");
    storeUserKit(10, "TEN");
    // Only the source is set here, and no kit is loaded: stepping starts from the recorded slot,
    // whatever is sounding.
    processor.presetBank = presetsource::kUserBank;
    processor.presetIndex = 3;
    editor.actions.stepPreset(1);
    EXPECT_EQ(source(), std::make_pair(presetsource::kUserBank, 10));
    EXPECT_EQ(processor.kitName, "TEN");
    // The number is the slot's place among all 100 slots, empty ones included, not its place among
    // the stored kits. Index 10 therefore reads 11.
    EXPECT_EQ(editor.actions.kitTitle(), "USER " + ui::kDot + " 11 / 100");
    editor.actions.stepPreset(1);
    EXPECT_EQ(source(), std::make_pair(presetsource::kUserBank, 3));
    const size_t steps = processor.undoStack.size();
    // With two stored slots, two steps go from 3 to 10 and round to 3 again.
    editor.actions.stepPreset(2);
    EXPECT_EQ(processor.undoStack.size(), steps) << "back on the same slot: nothing";
    // The random kit keeps slot 3 as its source, so the same two steps end on the same slot. This
    // time the kit must be loaded, because the sounds are no longer those of the slot.
    editor.actions.randomKit();
    editor.actions.stepPreset(2);
    EXPECT_EQ(processor.kitName, "THREE") << "a random kit over the slot is thrown away";
    EXPECT_FALSE(processor.presetRandom);
}

TEST_F(EditorActionsTest, AHeaderDragIsOneUndoStep) {
    auto& header = editor.getContent().header;
    const auto start = header.nameArea().getCentre();
    header.mouseDown(mouseAt(header, start));
    header.mouseDrag(mouseAt(header, start.translated(0, -40), juce::ModifierKeys::leftButtonModifier, true, start));
    // Both offsets are measured from the start point, so this event moves 20 pixels further up,
    // not 60.
    header.mouseDrag(mouseAt(header, start.translated(0, -60), juce::ModifierKeys::leftButtonModifier, true, start));
    // From no source a step of any size lands on the first kit; the next one moves on.
    EXPECT_EQ(source(), std::make_pair(0, 1));
    // The edit stays open from the press to the release, which is what joins the two loads into
    // one undo step.
    EXPECT_TRUE(editor.editGestureOpen);
    header.mouseUp(mouseAt(header, start.translated(0, -60)));
    EXPECT_FALSE(editor.editGestureOpen);
    // The begin and end of the edit must balance; a depth left above zero would mean that an edit
    // is still open.
    EXPECT_EQ(processor.editDepth, 0);
    EXPECT_EQ(processor.undoStack.size(), 1u);
    processor.undo();
    // One undo goes back past both loads to the state before the press.
    EXPECT_EQ(source(), std::make_pair(-1, -1));
    EXPECT_FALSE(editor.getContent().browserOpen);
}

TEST_F(EditorActionsTest, RandomKitIsOneUndoStepThatKeepsCurvesNamesAndSource) {
    editor.actions.stepPreset(1);
    // The curve and the name are changed after the load, so the checks below compare values that
    // differ from a plain reload of the stepped kit.
    processor.velocityCurve[2].store(4);
    processor.channelNames[2] = "SNARE";
    const Kit before = processor.currentKit();
    const size_t steps = processor.undoStack.size();

    editor.actions.randomKit();
    const Kit after = processor.currentKit();
    EXPECT_EQ(processor.undoStack.size(), steps + 1);
    EXPECT_EQ(processor.kitName, PluginProcessor::kRandomKitName);
    EXPECT_TRUE(processor.presetRandom);
    EXPECT_EQ(source(), std::make_pair(0, 0)) << "the source of the kit it replaced stays";
    EXPECT_EQ(after.velocityCurve, before.velocityCurve);
    EXPECT_EQ(after.channelNames, before.channelNames);
    EXPECT_EQ(after.echoTempo, before.echoTempo);
    // While the random mark is set there is no kit to name or to compare with, so the title is
    // empty and nothing counts as changed, although the source is still recorded.
    EXPECT_EQ(editor.actions.kitTitle(), "");
    EXPECT_FALSE(editor.actions.kitChanged());

    processor.undo();
    EXPECT_EQ(processor.currentKit(), before);
    EXPECT_FALSE(processor.presetRandom);

    editor.actions.randomKit();
    editor.actions.stepPreset(1);
    EXPECT_EQ(source(), std::make_pair(0, 1)) << "stepping moves on from the replaced kit";
    EXPECT_NE(editor.actions.kitTitle(), "");
}

// The kit-modified test answers from what it found last only while nothing it reads
// has moved: every kind of input, changed and put back, shows at the next question,
// with the same answer as the whole comparison.
TEST_F(EditorActionsTest, TheChangedTestFollowsEveryInputAtOnce) {
    editor.actions.stepPreset(1);  // the first built-in kit
    ASSERT_EQ(source(), std::make_pair(0, 0));
    auto* pitch = processor.soundParams[2][static_cast<int>(tavo::Param::tone_pitch)];
    ASSERT_NE(pitch, nullptr);
    // The starting values are kept so that later steps can put back exactly what the loaded kit
    // had.
    const int pitchWas = hostvalue::current(*pitch);
    const int curveWas = processor.velocityCurve[1].load();
    const juce::String nameWas = processor.channelNames[4];

    struct Step {
        const char* what;
        std::function<void()> change;
        bool changed;
    };
    // The steps build on each other and their order matters. The value written before the random
    // mark is still there when the mark is removed, so the answer returns to true without another
    // edit, and only the fresh load clears it.
    const Step steps[] = {
        {"nothing yet", [] {}, false},
        {"a sound value", [&] { hostvalue::write(*pitch, pitchWas + 1); }, true},
        {"the value back", [&] { hostvalue::write(*pitch, pitchWas); }, false},
        {"a velocity curve", [&] { processor.velocityCurve[1].store(curveWas + 1); }, true},
        {"the curve back", [&] { processor.velocityCurve[1].store(curveWas); }, false},
        {"a channel name", [&] { processor.channelNames[4] = nameWas + "X"; }, true},
        {"the name back", [&] { processor.channelNames[4] = nameWas; }, false},
        {"a value again", [&] { hostvalue::write(*pitch, pitchWas + 2); }, true},
        {"marked random", [&] { processor.presetRandom = true; }, false},
        {"no longer random", [&] { processor.presetRandom = false; }, true},
        {"the kit loaded afresh", [&] { editor.loadBankKit(0, 0); }, false},
        {"an edit", [&] {
             // The write is wrapped in an edit so that the next step has something to undo.
             processor.beginEdit();
             hostvalue::write(*pitch, pitchWas + 3);
             processor.endEdit();
         }, true},
        {"the edit undone", [&] { processor.undo(); }, false},
        {"the kit as USER slot 7", [&] {
             {
                 // The edit has been undone, so the current kit still equals the built-in one.
                 // Stored in slot 7 and named as the source, it must compare as unchanged. The
                 // inner block releases the lock before the source is switched.
                 const juce::ScopedLock lock(processor.userBank.lock);
                 Kit kit = processor.currentKit();
                 processor.userBank.slots[7] = kit;
             }
             processor.presetBank = presetsource::kUserBank;
             processor.presetIndex = 7;
         }, false},
        {"slot 7 rewritten under the same kit", [&] { storeUserKit(7, "OTHER"); }, true},
    };
    // The last step changes only the bank's slot and none of the processor's sounds, so an answer
    // remembered from the sounds alone would be out of date.
    for (const auto& step : steps) {
        step.change();
        // The first question comes right after the change, when a remembered answer may be stale.
        // The second makes the whole comparison as a reference, and the third repeats the first
        // with nothing moved in between, when the remembered answer may be used.
        EXPECT_EQ(editor.actions.kitChanged(), step.changed) << step.what;
        EXPECT_EQ(editor.kitChangedNow(), step.changed) << step.what;
        EXPECT_EQ(editor.actions.kitChanged(), step.changed) << step.what << ", asked again";
    }
}

}  // namespace
