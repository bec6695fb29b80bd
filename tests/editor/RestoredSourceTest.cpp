// A saved state restores "presetBank" and "presetIndex" as it finds them. Every
// use of them in the editor (the header's label, the kit-changed test, the
// browser's current row, stepping) treats a pair that names nothing as no source.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// A fresh processor's state block with the given preset fields written in.
std::string stateWith(int bank, int index) {
    PluginProcessor source;
    juce::MemoryBlock block;
    source.getStateInformation(block);
    std::string xml(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
    xml.insert(xml.find("<TavoVivor") + 10,
               " presetBank=\"" + std::to_string(bank) + "\" presetIndex=\"" + std::to_string(index) + "\"");
    std::string bytes = "VC2!";
    const auto length = static_cast<uint32_t>(xml.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    return bytes + xml + std::string(1, '\0');
}

TEST(RestoredSource, PairsThatNameNothingAreNoSourceEverywhere) {
    editorsettings::file().deleteFile();
    const std::pair<int, int> cases[] = {{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {0, INT_MAX},   {0, INT_MIN},
                                         {1, 1000000},       {100, 100},         {100, INT_MIN}, {200, INT_MAX},
                                         {300, INT_MAX},     {300, -5},          {57, 0},        {99, 3}};
    for (const auto& [bank, index] : cases) {
        SCOPED_TRACE(juce::String(bank) + " " + juce::String(index));
        PluginProcessor processor;
        const auto bytes = stateWith(bank, index);
        processor.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_EQ(processor.presetBank, bank);
        ASSERT_EQ(processor.presetIndex, index);
        ASSERT_EQ(PluginProcessor::presetKind(bank, index), PluginProcessor::PresetKind::none);

        PluginEditor editor(processor);
        auto& actions = editor.actions;
        EXPECT_EQ(actions.kitTitle(), "");
        EXPECT_FALSE(actions.kitChanged());
        editor.getContent().header.repaint();
        actions.toggleBrowser(nullptr);
        ASSERT_TRUE(editor.getContent().browserOpen);
        EXPECT_EQ(editor.getContent().browser.currentRow, -1);
        editor.getContent().browser.refresh();
        actions.toggleBrowser(nullptr);

        // Stepping from no source starts at the first kit of the first bank.
        actions.stepPreset(1);
        EXPECT_EQ(PluginProcessor::presetKind(processor.presetBank, processor.presetIndex),
                  PluginProcessor::PresetKind::bankKit);
        EXPECT_NE(actions.kitTitle(), "");
    }
    editorsettings::file().deleteFile();
}

}  // namespace
