#pragma once
// An editor over a fresh processor whose menus are recorded instead of shown and
// whose clipboard is a string of the fixture; helpers to find menu items and to
// answer the editor's dialog boxes.

#include "EditorTestSupport.h"

#include "tests/support/HeadlessDesktop.h"
#include "tests/support/MessagePump.h"
#include "ui/ParamControl.h"
#include "editor/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavo::test {

// One item of a menu as the user sees it.
struct MenuLine {
    juce::String text;
    bool enabled = false;
    bool ticked = false;
    bool header = false;
    bool separator = false;
};

inline std::vector<MenuLine> linesOf(const juce::PopupMenu& menu) {
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        lines.push_back({item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator});
    }
    return lines;
}

// Expects the menu to show exactly these lines; enabled and ticked count only on
// items (not on separators and section headers).
inline void expectLines(const juce::PopupMenu& menu, const std::vector<MenuLine>& expected) {
    const auto lines = linesOf(menu);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].separator, expected[i].separator);
        EXPECT_EQ(lines[i].header, expected[i].header);
        if (!lines[i].separator && !lines[i].header) {
            EXPECT_EQ(lines[i].enabled, expected[i].enabled);
            EXPECT_EQ(lines[i].ticked, expected[i].ticked);
        }
    }
}

// The item with that text (null when there is none).
inline const juce::PopupMenu::Item* itemOf(const juce::PopupMenu& menu, const juce::String& text) {
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text) return &it.getItem();
    return nullptr;
}

struct EditorFixture : ::testing::Test, RecordedDesktop {
    EditorFixture() {
        ui::theme::set(ui::theme::red);
        bankFile().deleteFile();
        dialogs::hook() = [this](const dialogs::Spec& spec, dialogs::Done done) {
            boxes.push_back({spec, std::move(done)});
        };
        dialogs::chooserHook() = [this](std::function<void(const juce::File&)> done) {
            choosers.push_back(std::move(done));
        };
        processor = std::make_unique<PluginProcessor>();
        editor = std::make_unique<PluginEditor>(*processor);
    }
    ~EditorFixture() override {
        editor.reset();
        pumpMessages(20);
        release();
        dialogs::hook() = {};
        dialogs::chooserHook() = {};
        boxes.clear();
        choosers.clear();
        processor.reset();
        bankFile().deleteFile();
        ui::theme::set(ui::theme::red);
    }

    static juce::File bankFile() { return UserBank::file(); }

    // The main menu, from the status strip, and a channel's menu, from the header,
    // as their buttons open them.
    void openMain() { editor->actions.mainMenu(&editor->getContent().statusStrip); }
    void openChannel(int c) { editor->actions.channelMenu(c, &editor->getContent().header); }

    // Opens a menu through an action and returns what it showed.
    ShownMenu& lastMenu() {
        EXPECT_FALSE(menus.empty());
        return menus.back();
    }
    // Chooses an item of the last menu as JUCE does: the menu closes, then the
    // item's action runs and done hears its id.
    void choose(const juce::String& text) {
        auto shown = menus.back();
        const auto* item = itemOf(shown.menu, text);
        ASSERT_NE(item, nullptr) << text;
        const auto action = item->action;
        const int id = item->itemID;
        if (action) action();
        if (shown.done) shown.done(id);
    }

    // The last box the editor showed (null when none).
    const dialogs::Spec* box() const { return boxes.empty() ? nullptr : &boxes.back().spec; }
    // Ends the last box with a result, the texts left in its fields and the items
    // selected in its lists (the proposed ones when not given).
    void answer(int result, std::vector<juce::String> texts = {}, std::vector<int> selected = {}) {
        ASSERT_FALSE(boxes.empty());
        auto shown = boxes.back();
        dialogs::Answer a;
        a.result = result;
        for (size_t i = 0; i < shown.spec.fields.size(); ++i)
            a.texts.push_back(i < texts.size() ? texts[i] : shown.spec.fields[i].text);
        for (size_t i = 0; i < shown.spec.choices.size(); ++i)
            a.selected.push_back(i < selected.size() ? selected[i] : shown.spec.choices[i].selected);
        shown.done(a);
    }

    struct ShownBox {
        dialogs::Spec spec;
        dialogs::Done done;
    };
    std::vector<ShownBox> boxes;
    std::vector<std::function<void(const juce::File&)>> choosers;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
};

}  // namespace tavo::test
