// The input rules and edit gestures of the parameter control base, driven with
// synthesised mouse, wheel and key events against a real processor.

#include "tests/ui/ControlTestSupport.h"
#include "ui/ParamControl.h"

#include "plugin/HostParams.h"
#include "ui/Theme.h"

namespace {

using tavo::test::ControlTest;
using tavo::test::GestureLog;
using tavo::test::pumpMessages;

// Parameter indices. A kit-wide parameter is addressed with channel -1, the others with a channel
// counted from 0.
constexpr int kMaster = 102;       // kit-wide, 0..127, default 127
constexpr int kNoiseDecay = 6;     // 0..50, default 25
constexpr int kFilterType = 0;     // choice of 7
constexpr int kPitch = 25;         // 0..255, default 120
constexpr int kEqGain = 10;        // 0..48, default 24

// Controls are built without a parent component and driven by calling their handlers. The test
// owns each one, so it decides when the control dies, which the tests on destruction in
// mid-gesture need.
struct ParamControlTest : ControlTest {
    std::unique_ptr<ui::ParamControl> make(int channel, int index) {
        auto c = std::make_unique<ui::ParamControl>(*context, channel, index);
        c->setSize(60, 60);
        return c;
    }
    size_t undoSteps() const { return processor->undoStack.size(); }
};

// A drag turns its vertical distance into a share of the range, 250 pixels for the whole of it: 50
// pixels on a range of 50 are 10 steps. Shift divides the rate by four, so 127 / 4 = 31.75 rounds
// to 32. A choice moves one entry per 14 pixels, or per 28 with Shift.
TEST_F(ParamControlTest, DragDistancesBecomeValuesInOneUndoStep) {
    struct Case {
        const char* what;
        int channel, index, start;
        // Offsets from the press point, not from the step before: {0, -10} followed by {200, -10}
        // is 10 pixels up in total, which gives 25 + 2 = 27.
        std::vector<juce::Point<float>> steps;
        // One entry for the press and then one for each step; an empty list means no modifier at
        // all. In the last case Shift joins at the second step without movement, so 51 stands and
        // 100 more pixels add 12.7, giving 64.
        std::vector<int> mods;
        int expected;
    };
    const int shift = juce::ModifierKeys::shiftModifier;
    const std::vector<Case> cases = {
        {"whole range over 250 px", -1, kMaster, 0, {{0, -250}}, {}, 127},
        {"past the end stops there", -1, kMaster, 0, {{0, -400}}, {}, 127},
        {"Shift: a quarter of the rate", -1, kMaster, 0, {{0, -250}}, {shift, shift}, 32},
        {"downward lowers", 0, kNoiseDecay, 25, {{0, 50}}, {}, 15},
        {"upward raises", 0, kNoiseDecay, 25, {{0, -50}}, {}, 35},
        {"sideways counts for nothing", 0, kNoiseDecay, 25, {{0, -10}, {200, -10}}, {}, 27},
        {"choice: one step per 14 px", 0, kFilterType, 0, {{0, -42}}, {}, 3},
        {"choice with Shift: per 28 px", 0, kFilterType, 0, {{0, -56}}, {shift, shift}, 2},
        {"choice stops at its last value", 0, kFilterType, 2, {{0, -500}}, {}, 6},
        {"Shift pressed mid-drag goes on without a jump", -1, kMaster, 0,
         {{0, -100}, {0, -100}, {0, -200}}, {0, 0, shift, shift}, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setValue(c.channel, c.index, c.start);
        // The processor is shared by the cases, so the history is emptied to make the count below
        // belong to this drag.
        processor->undoStack.clear();
        auto control = make(c.channel, c.index);
        GestureLog log;
        // Attached after setValue, so the log holds just the drag's own gestures, and removed
        // again before the log goes out of scope, because the parameter keeps a plain pointer to
        // it.
        param(c.channel, c.index)->addListener(&log);
        drag(*control, {30, 30}, c.steps, c.mods);
        param(c.channel, c.index)->removeListener(&log);
        EXPECT_EQ(valueOf(c.channel, c.index), c.expected);
        EXPECT_EQ(undoSteps(), 1u);
        EXPECT_EQ(log.begins, 1);
        EXPECT_EQ(log.ends, 1);
        // The depth counts edits that are open; a value other than 0 here would mean a begin
        // without its end.
        EXPECT_EQ(processor->editDepth, 0);
        EXPECT_FALSE(control->gestureOpen);
    }
}

// When Shift changes, the drag starts afresh from the current position and value. If the distance
// from the press were simply rescaled, 101 pixels at the Shift rate would be 101 x 127 / 1000 =
// 12.8, and the value would fall from 51 to 13.
TEST_F(ParamControlTest, ShiftMidDragKeepsTheValueWhereItStands) {
    setValue(-1, kMaster, 0);
    auto control = make(-1, kMaster);
    const juce::Point<float> from(30, 30);
    const auto mods = [](int extra) { return ControlTest::left(extra); };
    control->mouseDown(event(*control, from, mods(0), from));
    control->mouseDrag(event(*control, from + juce::Point<float>(0, -100), mods(0), from, 1, true));
    EXPECT_EQ(valueOf(-1, kMaster), 51);  // 100 x 127 / 250 = 50.8
    const int shift = juce::ModifierKeys::shiftModifier;
    // The event that brings the new modifier only sets the new base, so the pixel it also moved is
    // not counted.
    control->mouseDrag(event(*control, from + juce::Point<float>(0, -101), mods(shift), from, 1, true));
    EXPECT_EQ(valueOf(-1, kMaster), 51);
    // Releasing Shift again re-bases once more.
    control->mouseDrag(event(*control, from + juce::Point<float>(0, -141), mods(shift), from, 1, true));
    EXPECT_EQ(valueOf(-1, kMaster), 56);  // 51 + 40 x 127 / 1000 = 56.08
    // The base moves to this point. Measured from the press at the full rate, 142 pixels would
    // jump to 72.
    control->mouseDrag(event(*control, from + juce::Point<float>(0, -142), mods(0), from, 1, true));
    EXPECT_EQ(valueOf(-1, kMaster), 56);
    // The release closes the gesture; the two changes of rate did not split it, so there is one
    // undo step.
    control->mouseUp(event(*control, from, juce::ModifierKeys(), from, 1, true));
    EXPECT_EQ(processor->undoStack.size(), 1u);
}

// A small press does not act at once, because it may still turn out to be the first half of a
// double click. The tests for double click and Command click below check that nothing opens
// afterwards.
TEST_F(ParamControlTest, APressUnderTheThresholdIsADelayedClick) {
    struct Case {
        int index;
        bool list;  // a choice opens its list, any other parameter the text entry
    };
    for (const auto c : {Case{kNoiseDecay, false}, Case{kFilterType, true}}) {
        SCOPED_TRACE(c.index);
        menus.clear();
        auto control = make(0, c.index);
        const int before = valueOf(0, c.index);
        // Taken before the press, so the time measured below can only overstate the age of the
        // click.
        const auto pressed = juce::Time::getMillisecondCounterHiRes();
        drag(*control, {30, 30}, {{0, -2}, {1, 2}});
        EXPECT_EQ(valueOf(0, c.index), before);
        EXPECT_TRUE(processor->undoStack.empty());
        pumpMessages(200);
        // On a slow machine pumping for 200 ms can take much longer, and the click may then have
        // come due rightly. The check that nothing is open yet is therefore made only while less
        // than 400 ms have passed.
        if (juce::Time::getMillisecondCounterHiRes() - pressed < 400.0) {  // not yet due
            EXPECT_TRUE(menus.empty());
            EXPECT_EQ(control->textEntry, nullptr);
        }
        // Waits for either outcome, so that the wrong one opening is reported by the checks below
        // instead of by a timeout.
        tavo::test::pumpUntil([&] { return !menus.empty() || control->textEntry != nullptr; });
        EXPECT_EQ(menus.size(), c.list ? 1u : 0u);
        EXPECT_EQ(control->textEntry != nullptr, !c.list);
        if (c.list) {
            EXPECT_EQ(menus[0].target, control.get());
            EXPECT_EQ(menus[0].menu.getNumItems(), 7);
        }
    }
}

TEST_F(ParamControlTest, DoubleClickResetsAndLeavesThePendingClickInert) {
    for (int index : {kNoiseDecay, kFilterType}) {
        SCOPED_TRACE(index);
        menus.clear();
        setValue(0, index, 3);
        auto control = make(0, index);
        doubleClick(*control, {30, 30});
        EXPECT_EQ(valueOf(0, index), hostvalue::current(*param(0, index)));
        // getDefaultValue returns a normalised value from 0 to 1, so it has to be converted to the
        // parameter's own range before the comparison.
        EXPECT_EQ(valueOf(0, index), juce::roundToInt(param(0, index)->convertFrom0to1(
                                         param(0, index)->getDefaultValue())));
        // Long enough for the first click of the pair to come due if the double click had not
        // cancelled it.
        pumpMessages(600);
        EXPECT_TRUE(menus.empty());
        EXPECT_EQ(control->textEntry, nullptr);
    }
}

TEST_F(ParamControlTest, CommandClickResetsAtOnce) {
    setValue(0, kPitch, 10);
    auto control = make(0, kPitch);
    // JUCE maps the command modifier to Ctrl outside macOS. The reset happens in the click itself,
    // so the value is checked without pumping messages; the pumping afterwards shows that no
    // delayed click was left behind.
    click(*control, {30, 30}, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(valueOf(0, kPitch), 120);
    EXPECT_EQ(processor->undoStack.size(), 1u);
    pumpMessages(600);
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(control->textEntry, nullptr);
}

TEST_F(ParamControlTest, WheelStepsAndOneUndoStepPerRun) {
    struct Case {
        const char* what;
        int channel, index, start;
        std::vector<float> deltas;
        bool smooth;
        int mods;
        int expected;
    };
    const float notch = 50.0f / 256.0f;
    const std::vector<Case> cases = {
        {"max 127: 3 per notch", -1, kMaster, 0, {notch, notch}, false, 0, 6},
        {"tone pitch: 2 per notch", 0, kPitch, 100, {notch, notch, notch}, false, 0, 106},
        {"choice: 1 per notch", 0, kFilterType, 1, {notch, notch}, false, 0, 3},
        {"max 48: 1 per notch", 0, kEqGain, 24, {-notch}, false, 0, 23},
        {"Shift: 1 per notch", -1, kMaster, 10, {notch, notch}, false, juce::ModifierKeys::shiftModifier, 12},
        {"downward notches", -1, kMaster, 100, {-notch, -notch, -notch}, false, 0, 91},
        {"smooth 0.05 twice: one step", -1, kMaster, 50, {0.05f, 0.05f}, true, 0, 53},
        {"smooth 0.25: three steps", -1, kMaster, 50, {0.25f}, true, 0, 59},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setValue(c.channel, c.index, c.start);
        processor->undoStack.clear();
        auto control = make(c.channel, c.index);
        for (float d : c.deltas)
            wheel(*control, d, c.smooth, 0.0f, c.mods);
        EXPECT_EQ(valueOf(c.channel, c.index), c.expected);
        // A wheel has no release event, so the gesture stays open after the last notch and is
        // closed later from the message loop. The undo step is recorded at that point, which is
        // why the history is still empty here and several notches end up as one step.
        EXPECT_TRUE(control->gestureOpen);
        EXPECT_TRUE(processor->undoStack.empty());
        tavo::test::pumpUntil([&] { return !control->gestureOpen; });
        EXPECT_FALSE(control->gestureOpen);
        EXPECT_EQ(processor->editDepth, 0);
        EXPECT_EQ(processor->undoStack.size(), 1u);
    }
}

// The gesture opens with the first whole step, not with the first event. Otherwise a faint touch
// would send the host an edit in which nothing changes.
TEST_F(ParamControlTest, SmoothWheelBelowOneStepMovesNothing) {
    setValue(-1, kMaster, 50);
    auto control = make(-1, kMaster);
    wheel(*control, 0.05f, true);
    EXPECT_EQ(valueOf(-1, kMaster), 50);
    EXPECT_FALSE(control->gestureOpen);
    EXPECT_EQ(processor->editDepth, 0);
}

TEST_F(ParamControlTest, HorizontalWheelCountsWhenItDominates) {
    setValue(-1, kMaster, 50);
    auto control = make(-1, kMaster);
    // The arguments after the control are the vertical delta, the smooth flag and the horizontal
    // delta.
    wheel(*control, 0.0f, false, -0.2f);  // leftward movement reads as upward
    EXPECT_EQ(valueOf(-1, kMaster), 53);
    // Gives the wheel run time to close its gesture while the control still exists.
    pumpMessages(650);
}

// The gesture is still sent, one begin and one end, but without a change in between no undo step
// is kept. The context notes the parameter as the last one used all the same.
TEST_F(ParamControlTest, AnUnchangedValueDoesNotNotifyTheHost) {
    setValue(0, kNoiseDecay, 25);
    auto control = make(0, kNoiseDecay);
    GestureLog log;
    param(0, kNoiseDecay)->addListener(&log);
    control->reset();  // already at its default
    param(0, kNoiseDecay)->removeListener(&log);
    EXPECT_EQ(log.changes, 0);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.ends, 1);
    EXPECT_TRUE(processor->undoStack.empty());
    EXPECT_EQ(context->lastParam, param(0, kNoiseDecay));
    EXPECT_EQ(context->lastChannel, 0);
    EXPECT_EQ(context->lastIndex, kNoiseDecay);
}

// A commit is one gesture and one undo step, and text that is ignored or escaped opens no gesture.
// Numbers outside 0 to 50 are clamped, not refused: 9999 becomes 50 and -7 becomes 0.
TEST_F(ParamControlTest, TextEntryCommitsOnceAndEscapeChangesNothing) {
    enum class Close { ret, escape, focus };
    struct Case {
        const char* what;
        juce::String text;
        Close close;
        int expected;
        bool step;  // an undo step recorded
    };
    const std::vector<Case> cases = {
        {"Return commits", "30", Close::ret, 30, true},
        {"a click elsewhere commits", "12", Close::focus, 12, true},
        {"Escape changes nothing", "30", Close::escape, 25, false},
        {"out of range is clamped", "9999", Close::ret, 50, true},
        {"below the range is clamped", "-7", Close::ret, 0, true},
        {"text that is not a value is ignored", "loud", Close::ret, 25, false},
        {"empty text is ignored", "", Close::focus, 25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setValue(0, kNoiseDecay, 25);
        processor->undoStack.clear();
        auto control = make(0, kNoiseDecay);
        control->openTextEntry();
        // Kept as a plain pointer because closing clears textEntry while the editor may remain a
        // child of the control a little longer. It is valid only as long as it is still a child,
        // hence the check of the child count before it is used again.
        auto* entry = control->textEntry.get();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getParentComponent(), control.get());
        EXPECT_EQ(entry->getText(), param(0, kNoiseDecay)->getCurrentValueAsText());
        entry->setText(c.text);
        GestureLog log;
        param(0, kNoiseDecay)->addListener(&log);
        if (c.close == Close::ret)
            entry->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        else if (c.close == Close::escape)
            entry->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            entry->focusLost(juce::Component::focusChangedByMouseClick);
        // The key press only asks for the commit, which runs from a later message, so the value
        // can be checked only after pumping. The test on late closings below relies on the same
        // delay.
        pumpMessages(20);
        // Whatever follows (the focus loss of hiding, a second Return) changes nothing.
        if (control->getNumChildComponents() > 0)
            entry->focusLost(juce::Component::focusChangedByMouseClick);
        pumpMessages(20);
        param(0, kNoiseDecay)->removeListener(&log);
        EXPECT_EQ(valueOf(0, kNoiseDecay), c.expected);
        EXPECT_EQ(processor->undoStack.size(), c.step ? 1u : 0u);
        EXPECT_EQ(log.begins, c.step ? 1 : 0);
        EXPECT_EQ(control->textEntry, nullptr);
        EXPECT_EQ(control->getNumChildComponents(), 0);
    }
}

// Typed text is tried against the parameter's own wording as well as plain numbers. For pitch the
// full text, its first word and a bare number work, and anything else gives no value. A choice
// accepts its entry names but not an index, so "3" is refused.
TEST_F(ParamControlTest, TextEntryReadsTheParametersOwnTexts) {
    auto control = make(0, kPitch);
    // Pitch texts are note names and frequencies; the first word names a value too.
    const auto text = param(0, kPitch)->getText(param(0, kPitch)->convertTo0to1(60.0f), 64);
    // Without a space the first word would be the full text, and the check on the first word would
    // prove nothing new.
    ASSERT_TRUE(text.contains(" "));
    EXPECT_EQ(control->valueForText(text), 60);
    EXPECT_EQ(control->valueForText(text.upToFirstOccurrenceOf(" ", false, false)), 60);
    EXPECT_EQ(control->valueForText("77"), 77);
    EXPECT_EQ(control->valueForText("x77"), std::nullopt);
    auto choice = make(0, kFilterType);
    EXPECT_EQ(choice->valueForText(param(0, kFilterType)->getText(param(0, kFilterType)->convertTo0to1(3.0f), 64)), 3);
    EXPECT_EQ(choice->valueForText("3"), std::nullopt);
}

TEST_F(ParamControlTest, MenuResetsListsCopiesAndPastes) {
    setValue(0, kNoiseDecay, 40);
    auto control = make(0, kNoiseDecay);
    rightClick(*control, {30, 30});
    ASSERT_EQ(menus.size(), 1u);
    const auto defText = param(0, kNoiseDecay)->getText(param(0, kNoiseDecay)->getDefaultValue(), 64);
    // In these lists "# " marks a section header and "---" a separator.
    const std::vector<juce::String> expected = {"# " + param(0, kNoiseDecay)->getName(128),
                                                "Reset to default (" + defText + ")",
                                                "Type a value...",
                                                "---",
                                                "Copy value",
                                                "Paste value"};
    EXPECT_EQ(itemTexts(menus[0].menu), expected);

    EXPECT_TRUE(choose(menus[0].menu, "Copy value"));
    EXPECT_EQ(clipboard, param(0, kNoiseDecay)->getCurrentValueAsText());

    // The clipboard is read when the menu is built: the text is trimmed and, if it can be pasted,
    // shown in the item's name.
    clipboard = "  17 ";
    rightClick(*control, {30, 30});
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_TRUE(choose(menus[1].menu, "Paste value (17)"));
    EXPECT_EQ(valueOf(0, kNoiseDecay), 17);
    // Opening the menus and copying left no undo step, so the paste accounts for the only one.
    EXPECT_EQ(processor->undoStack.size(), 1u);

    // The items of a menu built earlier still act on the control after its value has changed.
    EXPECT_TRUE(choose(menus[1].menu, "Reset to default (" + defText + ")"));
    EXPECT_EQ(valueOf(0, kNoiseDecay), 25);

    EXPECT_TRUE(choose(menus[1].menu, "Type a value..."));
    EXPECT_NE(control->textEntry, nullptr);

    // A clipboard of 40 characters (or none) leaves the paste item disabled.
    for (const juce::String& text : {juce::String::repeatedString("9", 40), juce::String("   ")}) {
        clipboard = text;
        rightClick(*control, {30, 30});
        // Guards against the loop passing merely because the item is not in the menu at all.
        bool found = false;
        for (juce::PopupMenu::MenuItemIterator it(menus.back().menu); it.next();)
            if (it.getItem().text == "Paste value") {
                found = true;
                EXPECT_FALSE(it.getItem().isEnabled);
            }
        EXPECT_TRUE(found);
    }
}

// Item ids are the choice's index plus one, because a JUCE popup menu reports 0 when it is
// dismissed. So done(0) edits nothing, and done(5) selects index 4 as one undo step.
TEST_F(ParamControlTest, ChoiceMenuOpensTheListAndItsAnswerIsOneEdit) {
    setValue(0, kFilterType, 1);
    auto control = make(0, kFilterType);
    rightClick(*control, {30, 30});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(choose(menus[0].menu, "Choose from the list..."));
    ASSERT_EQ(menus.size(), 2u);
    const auto& list = menus[1].menu;
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it(list); it.next(); ++items) {
        EXPECT_EQ(it.getItem().itemID, items + 1);
        EXPECT_EQ(it.getItem().isTicked, items == 1);
    }
    EXPECT_EQ(items, 7);
    EXPECT_EQ(juce::String(list.getNumItems()), "7");
    menus[1].done(0);  // dismissed
    EXPECT_EQ(valueOf(0, kFilterType), 1);
    EXPECT_TRUE(processor->undoStack.empty());
    menus[1].done(5);
    EXPECT_EQ(valueOf(0, kFilterType), 4);
    EXPECT_EQ(processor->undoStack.size(), 1u);
}

// The control dies with its gesture open, with no mouse release and before the wheel run has timed
// out. Its destructor then has to end the edit, or the depth would stay at 1 and later edits would
// be swallowed into it.
TEST_F(ParamControlTest, DestroyedMidGestureLeavesHistoryConsistent) {
    enum class Kind { drag, wheel };
    for (auto kind : {Kind::drag, Kind::wheel}) {
        SCOPED_TRACE(kind == Kind::drag ? "drag" : "wheel");
        setValue(-1, kMaster, 10);
        processor->undoStack.clear();
        GestureLog log;
        // Registered outside the inner block, so the log outlives the control and sees the end
        // sent from its destructor.
        param(-1, kMaster)->addListener(&log);
        {
            auto control = make(-1, kMaster);
            const juce::Point<float> from(30, 30);
            if (kind == Kind::drag) {
                control->mouseDown(event(*control, from, left(), from));
                control->mouseDrag(event(*control, from + juce::Point<float>(0, -50), left(), from, 1, true));
            } else {
                wheel(*control, 0.2f);
            }
            EXPECT_TRUE(control->gestureOpen);
            EXPECT_EQ(processor->editDepth, 1);
        }
        // Any delayed close of the wheel run would fall due in this time; a second end would show
        // up in the log.
        pumpMessages(650);
        param(-1, kMaster)->removeListener(&log);
        EXPECT_EQ(processor->editDepth, 0);
        EXPECT_EQ(log.begins, 1);
        EXPECT_EQ(log.ends, 1);
        ASSERT_EQ(processor->undoStack.size(), 1u);
        EXPECT_NE(valueOf(-1, kMaster), 10);
        // The interrupted edit is a complete undo step, so undoing it brings back the starting
        // value.
        processor->undo();
        EXPECT_EQ(valueOf(-1, kMaster), 10);
    }
}

// Three answers are left outstanding, a delayed click, an open list and a committed text entry,
// and the controls are destroyed before any of them arrives. Each has to notice that its control
// is gone and change nothing.
TEST_F(ParamControlTest, LateClicksMenuAnswersAndTextClosingsDoNothing) {
    setValue(0, kFilterType, 1);
    auto control = make(0, kFilterType);
    click(*control, {30, 30});  // a pending single click
    control->openList();
    ASSERT_EQ(menus.size(), 1u);
    // Copied, so that it can be called after the control has been destroyed.
    auto done = menus[0].done;
    auto other = make(0, kNoiseDecay);
    other->openTextEntry();
    auto* entry = other->textEntry.get();
    entry->setText("3");
    // No messages are pumped before the control goes, so the commit of "3" is still waiting and
    // must be dropped: the value stays 25.
    entry->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    control.reset();
    other.reset();
    done(4);
    pumpMessages(600);
    EXPECT_EQ(valueOf(0, kFilterType), 1);
    EXPECT_EQ(valueOf(0, kNoiseDecay), 25);
    EXPECT_EQ(menus.size(), 1u);
    EXPECT_EQ(processor->editDepth, 0);
}

TEST_F(ParamControlTest, ControlsRegisterAndUnregisterInOrder) {
    auto a = make(0, kNoiseDecay);
    auto b = make(0, kPitch);
    auto c = make(1, kPitch);
    // The context holds plain pointers in order of construction. A control removes just its own
    // entry when it is destroyed, and the others keep their order.
    EXPECT_EQ(context->controls, (std::vector<ui::ParamControl*>{a.get(), b.get(), c.get()}));
    b.reset();
    EXPECT_EQ(context->controls, (std::vector<ui::ParamControl*>{a.get(), c.get()}));
    EXPECT_EQ(a->param, param(0, kNoiseDecay));
}

TEST_F(ParamControlTest, TooltipNamesValueAndUnusedWave) {
    setValue(0, kFilterType, 6);
    auto control = make(0, kFilterType);
    EXPECT_EQ(control->getTooltip(), param(0, kFilterType)->getName(128) + ": High-pass 24 dB with high cut");
    // Set after construction and asked again on each call, so the note appears without a refresh.
    control->inUse = [] { return false; };
    EXPECT_TRUE(control->getTooltip().endsWith(" (not used by this wave)"));
}

TEST_F(ParamControlTest, RefreshNoticesValueCaptionUseAndMutedColour) {
    auto control = make(0, kNoiseDecay);
    control->refresh();
    EXPECT_EQ(control->shownValue, 25);
    EXPECT_EQ(control->shownColour, ui::theme::palette().bg);
    // This changes a different parameter of the same channel, so refresh has to look beyond the
    // control's own value to pick the muted colour.
    setValue(0, 100, 1);  // mute channel 1
    control->label = "DECAY";
    control->refresh();
    EXPECT_EQ(control->shownColour, ui::theme::palette().bgMuted);
    EXPECT_EQ(control->shownLabel, "DECAY");
    // Takes precedence over the fixed label, which is still "DECAY" at this point.
    control->dynamicLabel = [] { return juce::String("TIME"); };
    control->inUse = [] { return false; };
    control->refresh();
    EXPECT_EQ(control->shownLabel, "TIME");
    EXPECT_FALSE(control->shownInUse);
}

// No messages are pumped between the edits and processBlock, so the values must reach the audio
// side without the message loop. Dragging 50 pixels up gives 25 + 10 = 35, and one wheel step down
// gives 127 - 3 = 124, which is played although the wheel gesture is still open.
TEST_F(ParamControlTest, TheNextBlockPlaysAnEditedValue) {
    tavo::test::pumpMessages(0);
    processor->setRateAndBufferSizeDetails(44100.0, 512);
    processor->prepareToPlay(44100.0, 512);
    auto decay = make(2, kNoiseDecay);
    auto master = make(-1, kMaster);
    drag(*decay, {30, 30}, {{0, -50}});
    wheel(*master, -0.2f);
    juce::AudioBuffer<float> buffer(std::max(processor->getTotalNumOutputChannels(), 2), 512);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    EXPECT_EQ(processor->bridge.params[2][kNoiseDecay], 35);
    EXPECT_EQ(processor->bridge.masterLevel, 124);
    pumpMessages(650);
}

}  // namespace

namespace {

// A host that offers its own items for every parameter.
struct HostMenu : juce::HostProvidedContextMenu {
    // With onlySeparators the host answers with a menu that has nothing to choose, a case that
    // must be treated like having no items.
    explicit HostMenu(bool onlySeparators) : separatorsOnly(onlySeparators) {}
    juce::PopupMenu getEquivalentPopupMenu() const override {
        juce::PopupMenu m;
        if (separatorsOnly) {
            m.addSeparator();
            return m;
        }
        m.addItem(1, "Automate");
        m.addSeparator();
        m.addItem(2, "Learn MIDI CC");
        return m;
    }
    void showNativeMenu(juce::Point<int>) const override {}
    bool separatorsOnly;
};

struct Host : juce::AudioProcessorEditorHostContext {
    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter(
        const juce::AudioProcessorParameter*) const override {
        // Builds a new menu for each request and reads the flag at that moment, so the test can
        // switch it between two right clicks.
        return std::make_unique<HostMenu>(separatorsOnly);
    }
    bool separatorsOnly = false;
};

TEST_F(ParamControlTest, MenuEndsWithTheHostsOwnItems) {
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    // The control is not a child of the editor, yet the host context set on the editor has to
    // reach its menu.
    auto control = make(0, kNoiseDecay);
    rightClick(*control, {30, 30});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(itemTexts(menus[0].menu).back(), "Paste value");  // no host context: nothing more

    Host host;
    editor->setHostContext(&host);
    rightClick(*control, {30, 30});
    ASSERT_EQ(menus.size(), 2u);
    auto texts = itemTexts(menus[1].menu);
    ASSERT_GE(texts.size(), 4u);
    // The first "---" is put in by the control to set off the host's part; the second is the
    // host's own and is kept.
    EXPECT_EQ(std::vector<juce::String>(texts.end() - 4, texts.end()),
              (std::vector<juce::String>{"---", "Automate", "---", "Learn MIDI CC"}));

    host.separatorsOnly = true;
    rightClick(*control, {30, 30});
    ASSERT_EQ(menus.size(), 3u);
    // Nothing is added for a menu of bare separators, so no stray line is left at the end.
    EXPECT_EQ(itemTexts(menus[2].menu).back(), "Paste value");
    // host was declared after the editor and is destroyed before it, so the editor must let go of
    // the pointer first. After that the captured menus with their callbacks go, then the control,
    // and then the editor, which must not outlive the processor.
    editor->setHostContext(nullptr);
    menus.clear();
    control.reset();
    editor.reset();
}

}  // namespace
