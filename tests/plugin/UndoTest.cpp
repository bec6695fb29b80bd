// Edit brackets, snapshots and the undo and redo stacks.

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Snapshots in failure messages, field by field.
static void PrintTo(const PluginProcessor::Snapshot& s, std::ostream* os) {
    *os << "{values";
    // Values come out in snapshot order, so a position in the failure message is the index into
    // s.values.
    for (int v : s.values)
        *os << ' ' << v;
    *os << ", velocity curves";
    for (int v : s.velocityCurve)
        *os << ' ' << v;
    *os << ", kit \"" << s.kitName << "\", channels";
    // Names are quoted so that empty ones and leading or trailing spaces show up in the message.
    for (const auto& name : s.channelNames)
        *os << " \"" << name << '"';
    *os << ", preset " << s.presetBank << ' ' << s.presetIndex << (s.presetRandom ? " random}" : "}");
}

namespace {

using tavo::test::setValue;

// Maps the normalised 0 to 1 value back to the parameter's own range. The result is rounded
// because that trip in floating point can land just beside the whole number that was set. The id
// must name an existing parameter, since the pointer is used unchecked.
int valueOf(PluginProcessor& p, const juce::String& id) {
    auto* prm = p.parameters.getParameter(id);
    return juce::roundToInt(prm->convertFrom0to1(prm->getValue()));
}

// One edit made inside its own bracket.
void edit(PluginProcessor& p, const std::function<void()>& change) {
    p.beginEdit();
    change();
    p.endEdit();
}

void setPitch(PluginProcessor& p, int v) { setValue(p, "c1_tone_pitch", v); }

// One script and the state it must leave on a fresh processor. The undo and redo counts also give
// the expected canUndo and canRedo, so a case states them once.
struct UndoCase {
    const char* what;
    std::function<void(PluginProcessor&)> run;
    size_t undo;
    size_t redo;
    int pitch;  // channel 1's tone_pitch afterwards
};

TEST(Undo, EditSequences) {
    // Every script starts with pitch 120 and two empty stacks, as the first case confirms.
    const std::vector<UndoCase> cases = {
        {"nothing", [](PluginProcessor&) {}, 0, 0, 120},
        {"single edit", [](PluginProcessor& p) { edit(p, [&] { setPitch(p, 130); }); }, 1, 0, 130},
        {"nested brackets give one step at the outer end",
         [](PluginProcessor& p) {
             // The depth runs 1, 2, 1, 0. At the inner endEdit it is still 1, so no step exists
             // yet, and the 141 set after it belongs to the same step as the 140.
             p.beginEdit();
             p.beginEdit();
             setPitch(p, 140);
             p.endEdit();
             EXPECT_EQ(p.undoStack.size(), 0u);
             setPitch(p, 141);
             p.endEdit();
         },
         1, 0, 141},
        {"unchanged bracket records nothing",
         [](PluginProcessor& p) {
             // The pitch goes 120, 200, 120. State at the close equals state at the open, so no
             // step is made although values changed in between.
             edit(p, [&] {
                 setPitch(p, 200);
                 setPitch(p, 120);
             });
         },
         0, 0, 120},
        {"surplus endEdit does nothing",
         [](PluginProcessor& p) {
             // A depth that fell to -1 here would make the next beginEdit reach only 0 and spoil
             // the bracket around 150. The depth check after each case also covers the second
             // surplus call.
             p.endEdit();
             edit(p, [&] { setPitch(p, 150); });
             p.endEdit();
         },
         1, 0, 150},
        {"a kit load is one step",
         [](PluginProcessor& p) {
             // The load touches several channels at once. channels[0] is channel 1, so its 99 is
             // the pitch the case expects.
             Kit kit;
             kit.name = "LOADED";
             kit.channels[0][tavo::Param::tone_pitch] = 99;
             kit.channels[3][tavo::Param::level] = 3;
             edit(p, [&] { p.loadKit(kit); });
         },
         1, 0, 99},
        {"undo", [](PluginProcessor& p) {
             edit(p, [&] { setPitch(p, 130); });
             edit(p, [&] { setPitch(p, 131); });
             p.undo();
         }, 1, 1, 130},
        {"undo then redo", [](PluginProcessor& p) {
             edit(p, [&] { setPitch(p, 130); });
             p.undo();
             p.redo();
         }, 1, 0, 130},
        {"undo then a new edit clears redo", [](PluginProcessor& p) {
             // The two undos leave nothing to undo and two steps to redo. The edit to 10 discards
             // both and records one step of its own.
             edit(p, [&] { setPitch(p, 130); });
             edit(p, [&] { setPitch(p, 131); });
             p.undo();
             p.undo();
             edit(p, [&] { setPitch(p, 10); });
         }, 1, 0, 10},
        {"an unchanged bracket after undo keeps redo", [](PluginProcessor& p) {
             edit(p, [&] { setPitch(p, 130); });
             p.undo();
             edit(p, [] {});
         }, 0, 1, 120},
        {"undo and redo do nothing inside a bracket", [](PluginProcessor& p) {
             edit(p, [&] { setPitch(p, 130); });
             edit(p, [&] { setPitch(p, 131); });
             // This undo puts an entry on each stack, so the calls inside the bracket have
             // something they could move. Without it, a redo that ignored the bracket would go
             // unnoticed.
             p.undo();
             p.beginEdit();
             p.undo();
             p.redo();
             p.endEdit();
         }, 1, 1, 130},
        {"201 edits drop the oldest", [](PluginProcessor& p) {
             // Each value differs from the one before it, starting with 120 to 1, so all 201
             // brackets record a step and the limit of 200 is really passed.
             for (int i = 1; i <= 201; ++i)
                 edit(p, [&] { setPitch(p, i); });
         }, 200, 0, 201},
        {"200 undos after 201 edits return to the first edit", [](PluginProcessor& p) {
             for (int i = 1; i <= 201; ++i)
                 edit(p, [&] { setPitch(p, i); });
             // The dropped step was the one from 120 to 1, so 200 undos lead from 201 down to 1
             // and never back to 120. The further undo below finds an empty stack and must not add
             // to redo.
             for (int i = 0; i < 200; ++i)
                 p.undo();
             EXPECT_FALSE(p.canUndo());
             p.undo();
         }, 0, 200, 1},
        {"undo and redo on empty stacks", [](PluginProcessor& p) {
             p.undo();
             p.redo();
         }, 0, 0, 120},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.what);
        PluginProcessor p;
        c.run(p);
        EXPECT_EQ(p.undoStack.size(), c.undo);
        EXPECT_EQ(p.redoStack.size(), c.redo);
        EXPECT_EQ(p.canUndo(), c.undo > 0);
        EXPECT_EQ(p.canRedo(), c.redo > 0);
        EXPECT_EQ(valueOf(p, "c1_tone_pitch"), c.pitch);
        EXPECT_EQ(p.editDepth, 0);
    }
}

// Each of these alone is an undo step, and undo takes it back.
TEST(Undo, EveryPartOfTheStateIsAStep) {
    // Each value must differ from a fresh processor's, or the bracket would record nothing.
    // Several changes write the fields directly, so noticing them depends on comparing state and
    // not on parameter callbacks.
    const std::vector<std::pair<const char*, std::function<void(PluginProcessor&)>>> changes = {
        {"mute", [](PluginProcessor& p) { setValue(p, "c4_mute", 1); }},
        {"solo", [](PluginProcessor& p) { setValue(p, "c6_solo", 1); }},
        {"master level", [](PluginProcessor& p) { setValue(p, "master_level", 3); }},
        {"velocity curve", [](PluginProcessor& p) { p.velocityCurve[2].store(4); }},
        {"channel name", [](PluginProcessor& p) { p.channelNames[1] = "Tom"; }},
        {"kit name", [](PluginProcessor& p) { p.kitName = "OTHER"; }},
        {"preset bank", [](PluginProcessor& p) { p.presetBank = 100; }},
        {"preset index", [](PluginProcessor& p) { p.presetIndex = 7; }},
        {"preset random", [](PluginProcessor& p) { p.presetRandom = true; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        PluginProcessor p;
        const PluginProcessor::Snapshot before = p.snapshot();
        edit(p, [&] { change(p); });
        ASSERT_EQ(p.undoStack.size(), 1u);
        const PluginProcessor::Snapshot changed = p.snapshot();
        // Without this check, a snapshot that left the part out could pass both comparisons below,
        // since before and changed would be equal.
        EXPECT_NE(changed, before);
        p.undo();
        EXPECT_EQ(p.snapshot(), before);
        p.redo();
        EXPECT_EQ(p.snapshot(), changed);
    }
}

TEST(Undo, SnapshotHoldsEveryHostValueInOrder) {
    PluginProcessor p;
    setValue(p, "echo_tempo", 300);
    setValue(p, "c6_pan", 7);
    const auto s = p.snapshot();
    // Stops here on a wrong size, because the rows below index into the vector.
    ASSERT_EQ(s.values.size(), 215u);
    EXPECT_EQ(s.values[static_cast<size_t>(tavo::test::hostRow(p, "echo_tempo"))], 300);
    EXPECT_EQ(s.values[static_cast<size_t>(tavo::test::hostRow(p, "c6_pan"))], 7);
    EXPECT_EQ(s.kitName, "INIT");
    EXPECT_EQ(s.presetBank, -1);
}

TEST(Undo, UndoRestoresNamesAndPresetFieldsExactly) {
    PluginProcessor p;
    Kit kit;
    // The outer spaces must survive the undo, which shows that restoring does not tidy the name.
    // This first load stands outside a bracket, so the only step is the one made below.
    kit.name = "  raw kit name ";
    kit.channelNames[0] = "Kick";
    p.loadKit(kit);
    p.presetBank = 1;
    p.presetIndex = 12;
    edit(p, [&] {
        Kit other;
        other.name = "OTHER";
        p.loadKit(other);
        p.presetBank = 100;
        p.presetIndex = 3;
        p.presetRandom = true;
    });
    // Read after the edit, so that the difference below belongs to the undo alone. A restore that
    // is carried out moves the counter by two.
    const int seq = p.sequence.load();
    p.undo();
    EXPECT_EQ(p.sequence.load(), seq + 2);
    EXPECT_EQ(p.kitName, "  raw kit name ");
    EXPECT_EQ(p.channelNames[0], "Kick");
    EXPECT_EQ(p.presetBank, 1);
    EXPECT_EQ(p.presetIndex, 12);
    EXPECT_FALSE(p.presetRandom);
}

TEST(Undo, RestoreIgnoresASnapshotOfAnotherSize) {
    PluginProcessor p;
    PluginProcessor::Snapshot s = p.snapshot();
    // One value short is enough to refuse the whole snapshot: the kit name stays and the sequence
    // does not move.
    s.values.pop_back();
    s.kitName = "WRONG";
    p.restore(s);
    EXPECT_EQ(p.kitName, "INIT");
    EXPECT_EQ(p.sequence.load(), 0);

    // Undo still moves such a snapshot off its stack.
    p.undoStack.push_back(s);
    p.undo();
    EXPECT_TRUE(p.undoStack.empty());
    EXPECT_EQ(p.redoStack.size(), 1u);
    EXPECT_EQ(p.kitName, "INIT");
}

TEST(Undo, RestoredCurvesAreClamped) {
    PluginProcessor p;
    PluginProcessor::Snapshot s = p.snapshot();
    // The curve range is 0 to 5, so 9 and 6 come down to 5, -2 goes up to 0, and 3 passes
    // unchanged.
    s.velocityCurve = {9, -2, 3, 0, 5, 6};
    p.restore(s);
    EXPECT_EQ(p.velocityCurve[0].load(), 5);
    EXPECT_EQ(p.velocityCurve[1].load(), 0);
    EXPECT_EQ(p.velocityCurve[2].load(), 3);
    EXPECT_EQ(p.velocityCurve[5].load(), 5);
}

}  // namespace
