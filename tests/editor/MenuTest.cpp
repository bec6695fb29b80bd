// The main menu and the channel menus: every item, when it shows, whether it is
// enabled or ticked, and what it does; and that an item chosen after the editor
// closed does nothing.

#include "MenuTestSupport.h"

#include "content/BuiltInContent.h"
#include "editor/KitLoading.h"
#include "plugin/HostValue.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

namespace {

using tavo::test::EditorFixture;
using tavo::test::expectLines;
using tavo::test::itemOf;
using tavo::test::linesOf;
using tavo::test::MenuLine;

// The middle dot U+00B7, written as its two UTF-8 bytes so that the source file's encoding doesn't
// matter. The CharPointer_UTF8 wrapper is needed because a juce::String built from a plain char
// pointer expects ASCII.
const juce::String dot = juce::String(juce::CharPointer_UTF8("\xc2\xb7"));

struct MenuTest : EditorFixture {
    // Makes one undoable edit: the kit is copied, channel 0's pitch is set to 7 and the copy is
    // loaded between beginEdit and endEdit. The value 7 must differ from the default, because
    // tests tell the edit from its undo by that parameter.
    void changeSomething() {
        processor->beginEdit();
        auto kit = processor->currentKit();
        kit.channels[0][tavo::Param::tone_pitch] = 7;
        processor->loadKit(kit);
        processor->endEdit();
    }
};

TEST_F(MenuTest, MainMenuOnAFreshProcessor) {
    openMain();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].target, &editor->getContent().statusStrip);
    // Read from the update check instead of being fixed, so the list holds with the check on or
    // off. It fills the ticked column of "Check for updates"; the item itself is expected to be
    // enabled either way.
    const bool checking = marvikostrel::UpdateCheck::isEnabled();
    const auto site = marvikostrel::siteAddress().getDomain();
    const std::vector<MenuLine> expected = {
        {"Browse kits and sounds", true, false, false, false},
        {"Save to USER bank...", true, false, false, false},
        {"Init kit", true, false, false, false},
        {"Import .nd2p or .nd2_bank...", true, false, false, false},
        {"", true, false, false, true},
        {"Undo", false, false, false, false},
        {"Redo", false, false, false, false},
        {"", true, false, false, true},
        {"Tavo Vivor 0.9.0", true, false, true, false},
        {"Check for updates", true, checking, false, false},
        {"Visit " + site, true, false, false, false},
    };
    // The enabled value given for the separators and the version header has no effect, since
    // expectLines compares enabled and ticked only on ordinary items.
    expectLines(menus[0].menu, expected);
}

// A recorded menu keeps the state it was built with, so the test opens a new one after each change
// before it looks at the items again.
TEST_F(MenuTest, UndoRedoAndTheDownloadItemFollowTheStateWhenTheMenuOpens) {
    changeSomething();
    openMain();
    EXPECT_TRUE(itemOf(lastMenu().menu, "Undo")->isEnabled);
    EXPECT_FALSE(itemOf(lastMenu().menu, "Redo")->isEnabled);
    choose("Undo");
    EXPECT_EQ(hostvalue::current(*processor->soundParams[0][static_cast<int>(tavo::Param::tone_pitch)]),
              tavo::ChannelParams()[tavo::Param::tone_pitch]);
    openMain();
    EXPECT_FALSE(itemOf(lastMenu().menu, "Undo")->isEnabled);
    EXPECT_TRUE(itemOf(lastMenu().menu, "Redo")->isEnabled);
    choose("Redo");
    EXPECT_EQ(hostvalue::current(*processor->soundParams[0][static_cast<int>(tavo::Param::tone_pitch)]), 7);

    // This still looks at the menu opened before the redo, when no new version was set.
    EXPECT_EQ(itemOf(lastMenu().menu, "Download version 1.2.0"), nullptr);
    // Setting the field directly lets the test show the download item without running an update
    // check.
    editor->newVersion = "1.2.0";
    openMain();
    const auto lines = linesOf(lastMenu().menu);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[8].text, "Tavo Vivor 0.9.0");
    // On a fresh processor, position 9 holds "Check for updates". The download item takes that
    // place, directly under the version header at position 8.
    EXPECT_EQ(lines[9].text, "Download version 1.2.0");
    EXPECT_TRUE(lines[9].enabled);
}

TEST_F(MenuTest, InitKitAfterABankKitIsOneUndoStepThatBringsTheLabelBack) {
    ASSERT_TRUE(loading::loadBankKit(*processor, 0, 2));
    const auto label = editor->kitTitle();
    const auto bankKit = processor->currentKit();
    // Without a title here, the last check would compare two empty strings and prove nothing about
    // undo.
    ASSERT_TRUE(label.isNotEmpty());
    openMain();
    choose("Init kit");
    EXPECT_EQ(processor->currentKit(), Kit{});
    // Bank and index both become -1 when the kit no longer comes from a bank, and the title is
    // then empty.
    EXPECT_EQ(processor->presetBank, -1);
    EXPECT_EQ(processor->presetIndex, -1);
    EXPECT_EQ(editor->kitTitle(), "");
    EXPECT_FALSE(editor->presetChanged());
    // A single undo must restore the parameters and the title together; a second undo step for
    // either would fail one of the two checks below.
    processor->undo();
    EXPECT_EQ(processor->currentKit(), bankKit);
    EXPECT_EQ(editor->kitTitle(), label);
}

TEST_F(MenuTest, BrowseKitsOpensTheKitsTabEvenWhenTheBrowserIsOpen) {
    // Starts with the browser open on the other tab, so that an item which merely toggled the
    // browser, or left its tab alone, would fail.
    editor->actions.browseSounds(3, nullptr);
    ASSERT_TRUE(editor->getContent().browserOpen);
    ASSERT_EQ(editor->getContent().browser.tab, ui::Browser::Tab::sounds);
    openMain();
    choose("Browse kits and sounds");
    EXPECT_TRUE(editor->getContent().browserOpen);
    EXPECT_EQ(editor->getContent().browser.tab, ui::Browser::Tab::kits);
    EXPECT_EQ(editor->page, 0);
}

TEST_F(MenuTest, SaveAndImportItemsOpenTheirDialogs) {
    openMain();
    choose("Save to USER bank...");
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->title, "Save kit");
    // Ends the save box with result 0 and its proposed texts before the next menu is opened.
    answer(0);
    openMain();
    choose("Import .nd2p or .nd2_bank...");
    EXPECT_NE(editor->fileChooser, nullptr);
    EXPECT_EQ(choosers.size(), 1u);
}

// Names are stored in mixed case and shown in capitals, and a channel without a name gets no dot.
// The show item is missing only when the channel's own page is open.
TEST_F(MenuTest, ChannelMenuHeaderAndShowItem) {
    processor->channelNames[4] = "Tom Lo";
    processor->channelNames[2] = "Snare";
    struct Case {
        int page, channel;
        juce::String header, first;
    };
    // Pages count channels from 1 and page 0 is the kit page, so page 3 belongs to channel index 2
    // and its menu starts with "Play". The same channel seen from page 1 still offers "Show
    // channel 3".
    const Case cases[] = {
        {0, 0, "Channel 1", "Show channel 1"},
        {0, 4, "Channel 5 " + dot + " TOM LO", "Show channel 5"},
        {3, 2, "Channel 3 " + dot + " SNARE", "Play"},
        {1, 2, "Channel 3 " + dot + " SNARE", "Show channel 3"},
        {6, 5, "Channel 6", "Play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        editor->showPage(c.page);
        openChannel(c.channel);
        const auto lines = linesOf(lastMenu().menu);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].header);
        EXPECT_EQ(lines[0].text, c.header);
        EXPECT_EQ(lines[1].text, c.first);
        std::vector<juce::String> rest;
        // Skips the header and, where there is one, the show item, so that the rest starts at
        // "Play" in each case and one expected list serves them all.
        for (size_t i = c.first == "Play" ? 1 : 2; i < lines.size(); ++i) {
            rest.push_back(lines[i].separator ? "-" : lines[i].text);
            if (!lines[i].separator) {
                EXPECT_TRUE(lines[i].enabled) << lines[i].text;
            }
            EXPECT_FALSE(lines[i].ticked);
        }
        const std::vector<juce::String> expected = {"Play",           "Rename channel...", "-",
                                                    "Browse sounds...", "Random channel",    "Copy channel",
                                                    "Paste channel",  "Init channel"};
        EXPECT_EQ(rest, expected);
    }
}

TEST_F(MenuTest, ChannelMenuActions) {
    openChannel(2);
    choose("Show channel 3");
    EXPECT_EQ(editor->page, 3);

    // Play requests are a running count, so the test compares with the count before the click.
    const int before = processor->playRequests[2].load();
    openChannel(2);
    choose("Play");
    EXPECT_EQ(processor->playRequests[2].load(), before + 1);

    openChannel(4);
    choose("Browse sounds...");
    EXPECT_TRUE(editor->getContent().browserOpen);
    EXPECT_EQ(editor->getContent().browser.tab, ui::Browser::Tab::sounds);
    // Browsing sounds for channel index 4 leaves page 3 open; it does not switch to that channel's
    // own page 5.
    EXPECT_EQ(editor->page, 3);
}

TEST_F(MenuTest, InitAndRandomChannelAreOneUndoStepEach) {
    ASSERT_TRUE(loading::loadBankKit(*processor, 0, 0));
    processor->beginEdit();
    // Reloads channel 1 with its own parameters but with curve 3 and the name "Kick". Both differ
    // from what Init leaves (0 and an empty name), so the test can see that Random keeps them and
    // Init clears them.
    processor->loadChannel(1, processor->currentKit().channels[1], 3, false, juce::String("Kick"));
    processor->endEdit();
    const auto before = processor->currentKit();
    // Taken after the setup edit, so that only the entry added by the menu item is counted.
    const auto undoDepth = processor->undoStack.size();

    openChannel(1);
    choose("Random channel");
    auto after = processor->currentKit();
    EXPECT_EQ(processor->undoStack.size(), undoDepth + 1);
    EXPECT_EQ(after.velocityCurve[1], 3);
    EXPECT_EQ(after.channelNames[1], "Kick");
    EXPECT_NE(after.channels[1], before.channels[1]);
    for (size_t c : {0u, 2u, 3u, 4u, 5u}) EXPECT_EQ(after.channels[c], before.channels[c]);
    processor->undo();
    EXPECT_EQ(processor->currentKit(), before);

    openChannel(1);
    choose("Init channel");
    after = processor->currentKit();
    EXPECT_EQ(after.channels[1], tavo::ChannelParams());
    EXPECT_EQ(after.velocityCurve[1], 0);
    EXPECT_EQ(after.channelNames[1], "");
    EXPECT_EQ(after.name, before.name);
    // Init channel clears one channel only; the kit keeps its name and its bank.
    EXPECT_EQ(processor->presetBank, 0);
    processor->undo();
    EXPECT_EQ(processor->currentKit(), before);
}

TEST_F(MenuTest, AnItemChosenAfterTheEditorClosedDoesNothing) {
    changeSomething();
    openMain();
    openChannel(0);
    // The copies hold the item actions, so they can still be run once the editor is gone.
    auto mainMenu = menus[0];
    auto channelMenu = menus[1];
    const auto kit = processor->currentKit();
    // Only the editor goes; the processor stays with the fixture, so a stray effect of an action
    // would show in it.
    editor.reset();
    for (auto* shown : {&mainMenu, &channelMenu})
        for (juce::PopupMenu::MenuItemIterator it(shown->menu); it.next();)
            if (it.getItem().action && !it.getItem().text.startsWith("Visit")) it.getItem().action();
    // Lets messages posted by the actions arrive before the state is checked.
    tavo::test::pumpMessages(20);
    EXPECT_EQ(processor->currentKit(), kit);
    // The edit from changeSomething must still be on the undo stack, which shows that the Undo
    // item did not run.
    EXPECT_TRUE(processor->canUndo());
    EXPECT_EQ(processor->playRequests[0].load(), 0);
}

}  // namespace

namespace {

struct RenameTest : tavo::test::EditorFixture {};

// The same menu item opens the entry in the kit page's column or on the channel's own page,
// depending on which page is showing.
TEST_F(RenameTest, RenameOpensTheNameEntryWhereTheChannelIsShown) {
    auto& content = editor->getContent();
    ASSERT_NE(content.kitPage, nullptr);
    editor->actions.channelMenu(3, &content.header);
    choose("Rename channel...");
    auto& column = *content.kitPage->columns[3];
    ASSERT_TRUE(column.nameEntry.isOpen());
    // The entry is a child of the column, so its position is relative to the column and not to the
    // window.
    EXPECT_EQ(column.nameEntry.editor->getParentComponent(), &column);
    EXPECT_EQ(column.nameEntry.editor->getY(), 109);

    editor->showPage(5);
    editor->actions.channelMenu(4, &content.header);
    choose("Rename channel...");
    auto& page = *content.channelPages[4];
    ASSERT_TRUE(page.nameEntry.isOpen());
    EXPECT_EQ(page.nameEntry.editor->getBounds(), juce::Rectangle<int>(24, 134, 212, 30));
    // Only the visible place may open an entry; the column of the same channel on the hidden kit
    // page stays closed.
    EXPECT_FALSE(content.kitPage->columns[4]->nameEntry.isOpen());

    // Channels without a column or page: nothing.
    editor->renameChannel(6);
    // Channel indices run from 0 to 5, so 6 and -1 lie just outside either end. Nothing is
    // compared afterwards: the calls only have to return.
    editor->renameChannel(-1);
}

}  // namespace
