// Every host parameter has its control on the pages: the kit page's columns and the
// channel pages hold exactly the controls of their tables, bound to the right channel
// and parameter, and moving any one of them changes that parameter alone, as one undo
// step.

#include "PageTestSupport.h"
#include "ui/Knob.h"
#include "ui/LevelBar.h"
#include "ui/Segments.h"
#include "ui/ToggleBox.h"
#include "ui/ValueText.h"
#include "ui/WaveSelector.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using Key = std::tuple<int, int, std::string>;  // channel, index, kind

// Names a control by its class; the first cast that succeeds decides. A control of any other class
// becomes "other", which no table contains, so it shows up as a mismatch.
std::string kindOf(const ui::ParamControl* c) {
    if (dynamic_cast<const ui::Knob*>(c)) return "knob";
    if (dynamic_cast<const ui::Segments*>(c)) return "segments";
    if (dynamic_cast<const ui::WaveSelector*>(c)) return "wave";
    if (dynamic_cast<const ui::ToggleBox*>(c)) return "toggle";
    if (dynamic_cast<const ui::ValueText*>(c)) return "text";
    if (dynamic_cast<const ui::LevelBar*>(c)) return "bar";
    return "other";
}

// The controls expected on channel c's page: 26 knobs, 6 segments, 1 wave selector and 2 toggles
// of the channel, plus 3 shared controls under channel -1, 38 in all. A multiset is used so that a
// control placed twice fails the comparison.
std::multiset<Key> channelPageTable(int c) {
    std::multiset<Key> keys;
    for (int i : {25, 26, 27, 17, 19, 18, 20, 23, 24, 21, 30, 1, 2, 32, 3, 6, 7, 28, 29, 8, 11, 10, 13, 14, 15, 33})
        keys.insert({c, i, "knob"});
    for (int i : {22, 4, 5, 31, 0, 9}) keys.insert({c, i, "segments"});
    keys.insert({c, 16, "wave"});
    keys.insert({c, 100, "toggle"});
    keys.insert({c, 101, "toggle"});
    keys.insert({-1, 104, "toggle"});
    keys.insert({-1, 105, "text"});
    keys.insert({-1, 106, "text"});
    return keys;
}

// Three shared controls and 14 for each of six channels, 87 in all. One parameter may have several
// controls: index 15 has both a text and a bar here, and 31 is a toggle here but segments on the
// channel page.
std::multiset<Key> kitPageTable() {
    std::multiset<Key> keys{{-1, 104, "toggle"}, {-1, 105, "text"}, {-1, 106, "text"}};
    for (int c = 0; c < 6; ++c) {
        for (int i : {25, 26, 23, 30, 1, 6, 28, 8}) keys.insert({c, i, "knob"});
        for (int i : {100, 101, 31}) keys.insert({c, i, "toggle"});
        keys.insert({c, 15, "text"});
        keys.insert({c, 33, "text"});
        keys.insert({c, 15, "bar"});
    }
    return keys;
}

struct PageBinding : tavo::test::PageTest {
    // Filters the editor's list of all controls by page. isParentOf accepts descendants at any
    // depth, so controls nested in a column count, while those outside the page are left out.
    std::vector<ui::ParamControl*> controlsOn(juce::Component& page) {
        std::vector<ui::ParamControl*> found;
        for (auto* c : editor->context.controls)
            if (page.isParentOf(c)) found.push_back(c);
        return found;
    }
    std::multiset<Key> keysOn(juce::Component& page) {
        std::multiset<Key> keys;
        for (auto* c : controlsOn(page)) keys.insert({c->channel, c->index, kindOf(c)});
        return keys;
    }
    // The host parameter row of a control's (channel, index).
    int rowOf(const ui::ParamControl& c) {
        // Compares parameter pointers, not names. The row found also indexes the values of a
        // snapshot.
        for (size_t r = 0; r < processor->hostParams.size(); ++r)
            if (processor->hostParams[r].parameter == c.param) return static_cast<int>(r);
        return -1;
    }
};

TEST_F(PageBinding, EachPageHoldsExactlyTheControlsOfItsTable) {
    EXPECT_EQ(keysOn(kitPage()), kitPageTable());
    for (int c = 0; c < 6; ++c) EXPECT_EQ(keysOn(channelPage(c)), channelPageTable(c)) << "channel " << c + 1;
    // Every control found its host parameter.
    for (auto* c : editor->context.controls) EXPECT_NE(c->param, nullptr) << c->channel << "/" << c->index;
}

TEST_F(PageBinding, EveryHostParameterHasAControl) {
    // A set of pointers, because several pages bind the same parameter and it only matters that at
    // least one control does.
    std::set<const juce::RangedAudioParameter*> bound;
    for (auto* c : editor->context.controls) bound.insert(c->param);
    // Each channel has 35 parameters in the tables (33 below index 100, plus 100 and 101), which
    // makes 210 for six channels; the shared 102 to 106 bring it to 215.
    ASSERT_EQ(processor->hostParams.size(), 215u);
    int unbound = 0;
    for (const auto& row : processor->hostParams) {
        // The master level belongs to the status strip, independent noise to the main
        // menu; neither is on a page.
        if (row.channel < 0 && (row.index == 102 || row.index == 103)) continue;
        if (bound.count(row.parameter) == 0) {
            ++unbound;
            // Records a failure and goes on, so one run names each parameter that lacks a control.
            ADD_FAILURE() << row.parameter->getName(64) << " has no control";
        }
    }
    EXPECT_EQ(unbound, 0);
}

TEST_F(PageBinding, MovingAnyControlChangesOnlyItsParameterInOneUndoStep) {
    std::vector<juce::Component*> pages{&kitPage()};
    for (int c = 0; c < 6; ++c) pages.push_back(&channelPage(c));
    int moved = 0;
    for (auto* page : pages) {
        for (auto* control : controlsOn(*page)) {
            const std::string what = control->param->getName(64).toStdString() + " (" + kindOf(control) + ")";
            const int row = rowOf(*control);
            ASSERT_GE(row, 0) << what;
            const auto before = processor->snapshot();
            const size_t undoDepth = processor->undoStack.size();
            const int v = control->value();
            // A control already at its maximum is dragged the other way; pushed against its limit
            // it would not change, and the checks below would fail.
            drag(*control, v >= control->maxValue() ? 40.0f : -40.0f);
            const auto after = processor->snapshot();
            EXPECT_NE(after.values[static_cast<size_t>(row)], before.values[static_cast<size_t>(row)]) << what;
            // Compares the remaining rows one by one, so that a control bound to a second
            // parameter is reported with that parameter's name.
            for (size_t r = 0; r < after.values.size(); ++r) {
                if (static_cast<int>(r) == row) continue;
                EXPECT_EQ(after.values[r], before.values[r])
                    << what << " also moved " << processor->hostParams[r].parameter->getName(64);
            }
            // The whole drag must add exactly one entry, however many steps the value passes
            // through.
            EXPECT_EQ(processor->undoStack.size(), undoDepth + 1) << what;
            EXPECT_FALSE(control->gestureOpen) << what;
            // The control became the last touched one.
            EXPECT_EQ(editor->context.lastParam, control->param) << what;
            // Puts the old values back, so each control starts from the same state and the single
            // undo is proved to be enough.
            processor->undo();
            EXPECT_EQ(processor->snapshot().values, before.values) << what;
            ++moved;
        }
    }
    // 3 + 84 + 228 = 315 controls. Without this count, a page that returned no controls would pass
    // the loops unnoticed.
    EXPECT_EQ(moved, 3 + 6 * 14 + 6 * 38);
}

}  // namespace
