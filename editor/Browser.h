#pragma once
// The kit and sound browser: a panel shown in place of the page, with two tabs.
// The kits tab lists every kit of the built-in banks and of the USER bank and
// loads a whole kit; the sounds tab lists the sound library and every distinct
// channel stored in the USER bank, grouped by role, and loads one sound into a
// target channel. A click or the arrow keys play the kit or sound through a
// preview voice of the processor on the main bus while the loaded kit keeps
// playing; a double click, Return or LOAD loads it as one undo step.
//
// The browser knows nothing of the editor: everything it asks of it goes
// through Host. Its data and their rules are BrowserModel's; this class adds
// the processor, the scrolled list, drawing and input. Coordinates are design
// pixels of the browser's own space; the editor scales the whole content.
//
// Tavo Vivor Single uses only the sounds tab, for its one channel, with the
// library's sounds alone: no tab buttons or Tab key, no target channel buttons,
// the title "SOUNDS" where the tabs stand.
//
// Files: Browser.cpp (opening, tabs, filter, following the processor, loading,
// cursor, previews), BrowserDrawing.cpp (layout and painting), BrowserInput.cpp
// (mouse, keys, tooltips). Message thread only.

#include "editor/BrowserModel.h"
#include "plugin/Edition.h"
#include "ui/Context.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginProcessor;

namespace ui {

class Browser : public juce::Component, public juce::TooltipClient, public BrowserModel {
public:
    // The browser's four callbacks into the editor. An empty one is skipped.
    struct Host {
        std::function<void(int bank, int kit)> loadKit;
        std::function<void(const Sound& sound, int channel, int libraryIndex)> loadSound;
        std::function<void()> close;
        std::function<void(bool on)> previewChanged;
    };

    // The component that draws the rows and reports clicks to the browser.
    class List : public juce::Component {
    public:
        explicit List(Browser& owner) : browser(&owner) {}
        void mouseMove(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDoubleClick(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;

        void repaintRow(int row);

    private:
        Browser* browser;
    };

    // Fixed places of the layout (design pixels).
    static constexpr float kListX = 288.0f;
    static constexpr float kListY = 102.0f;
    static constexpr int kScrollMargin = 8;
    static constexpr int kScrollContext = 60;
    static constexpr int kPageStep = 15;

    Browser(Context& context, Host&& host, BrowserLibrary library = BrowserLibrary::builtIn());
    ~Browser() override;

    // Refills the browser from the library, the USER bank file and the processor,
    // and shows a tab for a target channel (clamped to 0..5). Tavo Vivor Single
    // ignores both: it always shows the library's sounds for channel 1.
    void open(Tab tab, int channel);
    void setTab(Tab tab);
    void setFilter(const juce::String& role);
    // Rows of the shown tab, then the list sized to them.
    void buildRows();
    // Follows the processor (called by the editor's timer while shown).
    void refresh();
    // Loads an item row through the host.
    void load(int row);
    // Puts the cursor on an item row and scrolls it into view; plays it when asked.
    void moveCursor(int row, bool preview, bool unused = false);
    // Plays the kit or sound of an item row (when the preview switch is on).
    void preview(int row);

    // The first item row whose sound is the one the target channel holds now.
    int currentSoundRow() const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    juce::String getTooltip() override;

    // The tooltip for a point of the browser (whole design pixels).
    juce::String tooltipAt(juce::Point<int> p) const;
    // The x of the preview switch on the shown tab (Tavo Vivor Single, without the
    // channel buttons, keeps it where the kits tab has it).
    float previewX() const { return tab == Tab::kits || tavo::kSingleEdition ? 1140.0f : 864.0f; }
    // The title and info line the top band shows for the cursor row.
    juce::String title() const;
    juce::String infoLine() const;

    // juce::Component has a member of this name too; the browser's is the row cursor.
    using BrowserModel::cursor;

    Context& context;
    Host host;
    std::unique_ptr<List> list;
    std::unique_ptr<juce::Viewport> viewport;
    int hoverRow = -1;
    juce::Point<float> hoverPos;
    bool previewOn = true;

private:
    PluginProcessor& processor() const;
    // The sound key of the target channel as it sounds now.
    std::string targetSoundKey() const;
    void applyScrollColours();
    void repaintCursorParts();
    // Whether a rectangle of the top band or jump column is under the mouse.
    bool hovered(juce::Rectangle<float> area) const;
    void paintJumps(juce::Graphics& g);
};

}  // namespace ui
