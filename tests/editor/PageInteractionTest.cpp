// The pages under synthesised input: the channel name entry, clicks on the kit
// columns, mute and solo colours and tags, the labels and dimming that follow the
// wave, the attack mode and echo sync, MIDI learn, the setup rows and which of their
// changes can be undone, and the readout's split of a value into number and unit.

#include "PageTestSupport.h"
#include "editor/ChannelSetup.h"
#include "tests/plugin/ProcessorTestSupport.h"

namespace {

using tavo::test::pumpMessages;

struct Pages : tavo::test::PageTest {
    juce::TextEditor* field(ui::NameEntry& entry) { return entry.editor.get(); }
    // A key typed into a field; the field reports Return and Escape by a posted message.
    void press(juce::TextEditor& f, int key) {
        f.keyPressed(juce::KeyPress(key));
        pumpMessages(20);
    }
    size_t undoDepth() const { return processor->undoStack.size(); }
    // Waits (bounded) until a condition holds, pumping the message loop.
    bool waitFor(const std::function<bool()>& done, int ms = 2000) {
        for (int t = 0; t < ms && !done(); t += 5) pumpMessages(5);
        return done();
    }
    juce::Colour pixel(juce::Component& c, int x, int y) {
        return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f).getPixelAt(x, y);
    }
};

// ---- Name entry

TEST_F(Pages, NameEntryKeepsSixteenCharactersAndStoresTheTrimmedNameOnce) {
    auto& column = *kitPage().columns[1];
    column.nameEntry.open(column, {10, 109, 150, 26}, 20.0f, editor->context, 1);
    auto* f = field(column.nameEntry);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->getParentComponent(), &column);
    EXPECT_EQ(f->getText(), processor->channelNames[1]);
    f->setText("", false);
    f->insertTextAtCaret("ABCDEFGHIJKLMNOPQ");  // 17 characters
    EXPECT_EQ(f->getText(), "ABCDEFGHIJKLMNOP");
    f->setText("  Low tom  ", false);
    const size_t depth = undoDepth();
    auto focusLost = f->onFocusLost;
    juce::Component::SafePointer<juce::TextEditor> safe(f);
    f->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(waitFor([&] { return safe == nullptr || !safe->isVisible(); }, 500));
    EXPECT_EQ(processor->channelNames[1], "Low tom");
    EXPECT_EQ(undoDepth(), depth + 1);
    // The focus loss that follows the Return stores nothing more, also once the field
    // has gone (deleted by a posted call).
    focusLost();
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_TRUE(waitFor([&] { return column.nameEntry.editor == nullptr; }));
    focusLost();
    EXPECT_EQ(processor->channelNames[1], "Low tom");
    EXPECT_EQ(undoDepth(), depth + 1);
    // Undo brings the old name back.
    processor->undo();
    EXPECT_NE(processor->channelNames[1], "Low tom");
}

TEST_F(Pages, NameEntryEscapeFocusLossAndUnchangedNames) {
    auto& page = channelPage(0);
    struct Case {
        const char* what;
        const char* typed;
        int key;  // 0: focus loss
        const char* stored;
        size_t entries;
    };
    const Case cases[] = {
        {"escape", "Dropped", juce::KeyPress::escapeKey, nullptr, 0},
        {"unchanged return", nullptr, juce::KeyPress::returnKey, nullptr, 0},
        {"focus loss keeps", "Kept", 0, "Kept", 1},
        {"empty", "", juce::KeyPress::returnKey, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const juce::String old = processor->channelNames[0];
        page.nameEntry.open(page, {24, 134, 212, 30}, 24.0f, editor->context, 0);
        auto* f = field(page.nameEntry);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getBounds(), juce::Rectangle<int>(24, 134, 212, 30));
        if (c.typed != nullptr) f->setText(c.typed, false);
        const size_t depth = undoDepth();
        if (c.key != 0)
            press(*f, c.key);
        else
            f->onFocusLost();
        EXPECT_EQ(processor->channelNames[0], c.stored != nullptr ? juce::String(c.stored) : old);
        EXPECT_EQ(undoDepth(), depth + c.entries);
    }
    // An empty name shows the wave on the kit column's name row and as the page's name.
    kitPage().columns[0]->refreshShown(0.0);
    EXPECT_TRUE(kitPage().columns[0]->lastNameWave.startsWith("|"));
}

TEST_F(Pages, ANameEntryWhoseParentWentDoesNothing) {
    auto column = std::make_unique<ui::KitColumn>(editor->context, editor->actions, 2);
    column->setBounds(0, 0, 197, 714);
    ui::NameEntry entry;
    entry.open(*column, {10, 109, 150, 26}, 20.0f, editor->context, 2);
    auto* f = field(entry);
    auto onReturn = f->onReturnKey;
    const juce::String old = processor->channelNames[2];
    f->setText("Gone", false);
    column.reset();
    onReturn();
    EXPECT_EQ(processor->channelNames[2], old);
    entry.editor.reset();
    pumpMessages(10);
}

// ---- Kit column clicks

TEST_F(Pages, ColumnClicksShowThePageRenameOrOpenTheMenu) {
    editor->showPage(0);
    auto& column = *kitPage().columns[2];
    std::vector<int> menuChannels;
    editor->actions.channelMenu = [&menuChannels](int channel, juce::Component*) { menuChannels.push_back(channel); };
    const auto name = column.nameRect().getCentre();

    // A single click on the name shows the page only after 400 ms.
    click(column, name);
    pumpMessages(100);
    EXPECT_EQ(editor->page, 0);
    EXPECT_TRUE(waitFor([&] { return editor->page == 3; }));

    // A double click renames instead, and the page does not change.
    editor->showPage(0);
    doubleClick(column, name);
    ASSERT_TRUE(column.nameEntry.isOpen());
    pumpMessages(600);
    EXPECT_EQ(editor->page, 0);
    // While the entry is open, clicks and right clicks on the band do nothing.
    click(column, {40.0f, 60.0f});
    rightClick(column, name);
    EXPECT_EQ(editor->page, 0);
    EXPECT_TRUE(menuChannels.empty());
    press(*field(column.nameEntry), juce::KeyPress::escapeKey);

    // A click elsewhere in the band shows the page at once; below the band nothing.
    click(column, {40.0f, 60.0f});
    EXPECT_EQ(editor->page, 3);
    editor->showPage(0);
    click(column, {40.0f, 150.0f});
    EXPECT_EQ(editor->page, 0);
    // A release after a drag does nothing.
    column.mouseDown(event(column, {40.0f, 60.0f}, left(), {40.0f, 60.0f}));
    column.mouseUp(event(column, {90.0f, 70.0f}, left(), {40.0f, 60.0f}, 1, true));
    EXPECT_EQ(editor->page, 0);
    // A right click on the band opens the channel's menu.
    rightClick(column, name);
    EXPECT_EQ(menuChannels, std::vector<int>{2});
    EXPECT_EQ(column.getTooltip().isEmpty(), true);
}

TEST_F(Pages, MuteAndSoloColourTheColumnsAndPagesAndShowTags) {
    auto& pal = ui::theme::palette();
    auto& kit = kitPage();
    kit.setBounds(0, 0, 1440, 748);
    setValue(1, 100, 1);  // channel 2 muted
    auto& muted = *kit.columns[1];
    auto& plain = *kit.columns[0];
    EXPECT_EQ(editor->context.tag(1), "MUTED");
    EXPECT_EQ(pixel(muted, 5, 300), pal.bgMuted);
    EXPECT_EQ(pixel(plain, 5, 300), pal.bg);
    const int tagX = muted.solo.getRight() + 6;
    EXPECT_EQ(pixel(muted, tagX + 2, 143), pal.ink);  // a solid tag
    EXPECT_EQ(pixel(plain, tagX + 2, 143), pal.bg);   // no tag

    setValue(1, 100, 0);
    setValue(4, 101, 1);  // channel 5 soloed: the others are silenced
    EXPECT_EQ(editor->context.tag(4), "SOLO");
    EXPECT_EQ(editor->context.tag(0), "SILENT");
    EXPECT_EQ(pixel(*kit.columns[4], 5, 300), pal.bg);
    EXPECT_EQ(pixel(*kit.columns[4], tagX + 2, 143), pal.ink);
    EXPECT_EQ(pixel(plain, 5, 300), pal.bgMuted);
    EXPECT_EQ(pixel(plain, tagX + 2, 143), pal.bgMuted);  // an outlined tag
    auto& page = channelPage(0);
    page.setBounds(0, 0, 1440, 762);
    EXPECT_EQ(pixel(page, 100, 600), pal.bgMuted);

    // The timer repaints a column whose state changed, and then leaves it alone.
    kit.columns[0]->refreshShown(0.0);
    auto& counter = tavo::test::countRepaints(*kit.columns[0]);
    kit.columns[0]->refreshShown(0.0);
    EXPECT_EQ(counter.count(), 0u);
    setValue(4, 101, 0);
    kit.columns[0]->refreshShown(0.0);
    EXPECT_GE(counter.count(), 1u);
}

// ---- Labels and dimming

TEST_F(Pages, ToneKnobLabelsFollowTheWaveClass) {
    auto& page = channelPage(1);
    struct Case {
        int wave;
        const char* labels[4];  // parameters 17, 19, 18, 20
        bool inUse;
    };
    const Case cases[] = {
        {0, {"SPECTRA", "TIMBRE", "TIMBRE ENV", "TIMBRE DECAY"}, false},
        {3, {"DETUNE", "FILTER", "FILTER ENV", "FILTER DECAY"}, true},
        {5, {"PULSE WIDTH", "FILTER", "FILTER ENV", "FILTER DECAY"}, true},
        {7, {"MOD PITCH", "FILTER", "FILTER ENV", "FILTER DECAY"}, true},
        {8, {"OSC 2 PITCH", "OSC MIX", "MIX VELOCITY", "OSC 2 DECAY"}, true},
        {12, {"SPREAD", "FM AMOUNT", "FM ENV", "FM DECAY"}, true},
        {13, {"FM RATIO", "FM AMOUNT", "FM ENV", "FM DECAY"}, true},
        {37, {"FM RATIO", "FM AMOUNT", "FM ENV", "FM DECAY"}, true},
        {15, {"PARTIAL PITCH", "PARTIALS", "BRIGHTNESS", "UPPER DECAY"}, true},
        {21, {"STRETCH", "PARTIALS", "BRIGHTNESS", "UPPER DECAY"}, true},
        {36, {"RESONANCE", "FILTER", "FILTER ENV", "FILTER DECAY"}, true},
        {39, {"OVERTONE TUNE", "PARTIALS", "BRIGHTNESS", "UPPER DECAY"}, true},
    };
    for (const auto& c : cases) {
        setValue(1, 16, c.wave);
        const int params[4] = {17, 19, 18, 20};
        for (int i = 0; i < 4; ++i) {
            auto* k = page.knobFor(params[i]);
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->caption(), c.labels[i]) << "wave " << c.wave;
            EXPECT_EQ(k->dim(), !c.inUse) << "wave " << c.wave;
        }
    }
    // Wave 0 draws those knobs at 35 %.
    EXPECT_EQ(ui::dimmed(juce::Colour(0xFFFFFFFF), true).getAlpha(), 89);
}

TEST_F(Pages, TheAttackKnobIsRenamedByTheAttackMode) {
    auto* k = channelPage(3).knobFor(3);
    ASSERT_NE(k, nullptr);
    for (int mode = 0; mode <= 12; ++mode) {
        setValue(3, 4, mode);
        EXPECT_EQ(k->caption(), mode == 0 ? "ATTACK" : "RATE") << mode;
    }
}

TEST_F(Pages, EchoSyncDimsTheTempoOrTheDivision) {
    for (int sync : {1, 0}) {
        setValue(-1, 104, sync);
        for (ui::ValueText* division : {&kitPage().echoDivision, &channelPage(2).echoDivision})
            EXPECT_EQ(division->dim(), sync == 0);
        for (ui::ValueText* tempo : {&kitPage().echoTempo, &channelPage(2).echoTempo})
            EXPECT_EQ(tempo->dim(), sync == 1);
    }
}

// ---- Setup rows and MIDI learn

TEST_F(Pages, SetupRowTextsDefaultsAndRanges) {
    auto& rows = channelPage(2).rows;
    ASSERT_EQ(rows.size(), 5u);
    const char* labels[] = {"MIDI NOTE", "VELOCITY", "CHROMATIC", "CHROMATIC CH", "OUTPUT"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i]->label, labels[i]);
    EXPECT_EQ(rows[0]->text(rows[0]->defaultValue), "D1 " + ui::kDot + " 38");
    EXPECT_EQ(rows[3]->defaultValue, 3);
    rows[0]->store(90);
    rows[3]->store(1);
    choose(rows[0]->makeMenu(), "Reset to default (D1 " + ui::kDot + " 38)");
    EXPECT_EQ(processor->midiNote[2].load(), 38);
    choose(rows[3]->makeMenu(), "Reset to default (3)");
    EXPECT_EQ(processor->chromaticChannel[2].load(), 3);
    EXPECT_EQ(ui::setup::outputText(3), "OUT 3");
    EXPECT_EQ(ui::setup::outputText(0), "MAIN");
    EXPECT_EQ(ui::setup::velocityText(2), "LOG 2");
    EXPECT_EQ(ui::setup::velocityText(5), "OFFSET 2");
    EXPECT_EQ(ui::setup::chromaticText(1), "ON");
    // Stores are clamped to their ranges.
    rows[4]->set(9);
    EXPECT_EQ(processor->output[2].load(), 6);
    rows[3]->set(0);
    EXPECT_EQ(processor->chromaticChannel[2].load(), 1);
    // The kit page's MIDI IN row.
    auto& midiIn = kitPage().midiIn;
    EXPECT_EQ(midiIn.text(0), "OMNI");
    EXPECT_EQ(midiIn.text(16), "16");
    midiIn.set(20);
    EXPECT_EQ(processor->midiChannel.load(), 16);
    midiIn.set(-3);
    EXPECT_EQ(processor->midiChannel.load(), 0);
}

TEST_F(Pages, OnlyTheVelocityCurveIsUndoable) {
    auto& rows = channelPage(0).rows;
    struct Case {
        size_t row;
        int value;
        size_t entries;
    };
    const Case cases[] = {{0, 50, 0}, {1, 2, 1}, {2, 1, 0}, {3, 9, 0}, {4, 3, 0}};
    for (const auto& c : cases) {
        const size_t depth = undoDepth();
        rows[c.row]->store(c.value);
        EXPECT_EQ(rows[c.row]->get(), c.value) << rows[c.row]->label;
        EXPECT_EQ(undoDepth(), depth + c.entries) << rows[c.row]->label;
    }
    // Undo brings "LIN" back.
    EXPECT_EQ(rows[1]->text(rows[1]->get()), "LOG 2");
    processor->undo();
    EXPECT_EQ(rows[1]->text(rows[1]->get()), "LIN");
    // A drag over two values is two entries.
    const size_t depth = undoDepth();
    auto& velocity = *rows[1];
    velocity.setBounds(28, 235, 204, 18);
    velocity.mouseDown(event(velocity, {100.0f, 9.0f}, left(), {100.0f, 9.0f}));
    velocity.mouseDrag(event(velocity, {100.0f, -1.0f}, left(), {100.0f, 9.0f}, 1, true));
    velocity.mouseDrag(event(velocity, {100.0f, -11.0f}, left(), {100.0f, 9.0f}, 1, true));
    velocity.mouseUp(event(velocity, {100.0f, -11.0f}, left(), {100.0f, 9.0f}, 1, true));
    EXPECT_EQ(processor->velocityCurve[0].load(), 2);
    EXPECT_EQ(undoDepth(), depth + 2);
}

TEST_F(Pages, MidiLearnMovesBetweenChannelsAndIsCancelled) {
    auto& one = channelPage(0);
    auto& two = channelPage(1);
    EXPECT_TRUE(choose(one.rows[0]->makeMenu(), "Learn from the next note"));
    EXPECT_EQ(processor->learnChannel.load(), 0);
    click(*two.learn, {5.0f, 5.0f});
    EXPECT_EQ(processor->learnChannel.load(), 1);
    one.refreshShown(0.0);
    two.refreshShown(0.0);
    EXPECT_EQ(one.learn->text, "Learn");
    EXPECT_EQ(two.learn->text, "Waiting");
    EXPECT_EQ(two.learn->colour, &ui::Palette::ink);
    EXPECT_EQ(two.learn->getWidth(), two.learn->preferredWidth() + 4);
    // A click on "Waiting" cancels.
    click(*two.learn, {5.0f, 5.0f});
    EXPECT_EQ(processor->learnChannel.load(), -1);
    two.refreshShown(0.0);
    EXPECT_EQ(two.learn->text, "Learn");
    EXPECT_EQ(two.learn->colour, &ui::Palette::inkDim);
}

TEST_F(Pages, ALearnedNoteShowsAtTheNextTick) {
    tavo::test::prepare(*processor);
    editor->showPage(2);
    auto& page = channelPage(1);
    tick();
    click(*page.learn, {5.0f, 5.0f});
    tick();
    EXPECT_EQ(page.learn->text, "Waiting");
    auto midi = tavo::test::noteOn(70, 100, 10);
    tavo::test::runBlock(*processor, midi);
    EXPECT_EQ(processor->midiNote[1].load(), 70);
    EXPECT_EQ(processor->midiNote[0].load(), 36);
    tick();
    EXPECT_EQ(page.rows[0]->shownText, "A#3 " + ui::kDot + " 70");
    EXPECT_EQ(page.learn->text, "Learn");
}

// ---- Undo and redo texts

TEST_F(Pages, UndoIsDisabledUntilAnEditAndEnabledWithinATick) {
    editor->showPage(0);
    auto& undo = kitPage().undo;
    tick();
    EXPECT_FALSE(undo.isActive());
    click(undo, {5.0f, 5.0f});
    setValue(0, 30, 3);  // not an edit: nothing to undo
    EXPECT_TRUE(processor->undoStack.empty());
    auto& counter = tavo::test::countRepaints(undo);
    channelPage(0).rows[1]->store(3);
    tick();
    EXPECT_TRUE(undo.shownActive());
    EXPECT_GE(counter.count(), 1u);
    click(undo, {5.0f, 5.0f});
    EXPECT_EQ(processor->velocityCurve[0].load(), 0);
}

// ---- Readout

TEST(ReadoutSplit, NumberAndUnit) {
    struct Case {
        const char* text;
        const char* number;
        const char* unit;
    };
    const Case cases[] = {{"1.20 kHz", "1.20", "kHz"}, {"REP 3", "REP 3", ""},     {"120", "120", ""},
                          {"48 (-0.7 dB)", "48 (-0.7", "dB)"}, {" dB", " dB", ""}, {"B0 61.7 Hz", "B0 61.7", "Hz"},
                          {"LEVEL 3", "LEVEL 3", ""},           {"2 beats", "2 beats", ""}};
    for (const auto& c : cases) {
        const auto s = ui::Readout::split(c.text);
        EXPECT_EQ(s.number, c.number) << c.text;
        EXPECT_EQ(s.unit, c.unit) << c.text;
    }
    EXPECT_EQ(ui::Readout::fitSize({"1.20", "kHz"}, 204.0f), 34.0f);
    const float smaller = ui::Readout::fitSize({"A VERY LONG VALUE TEXT", ""}, 204.0f);
    EXPECT_LT(smaller, 34.0f);
    EXPECT_GE(smaller, 12.0f);
    EXPECT_EQ(ui::Readout::fitSize({"AN EXTREMELY LONG VALUE TEXT THAT NEVER FITS", ""}, 40.0f), 12.0f);
}

}  // namespace
