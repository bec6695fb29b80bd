#pragma once
// The data of the kit and sound browser, as plain logic without components: the
// sounds of the sounds tab (the library, then every distinct channel stored in
// the USER bank), the rows of the shown tab, the entries of the jump column, and
// the look-ups the browser makes on them (item rows, the row under a y, the row
// of a sound key or of a kit source). ui::Browser derives from it and adds the
// processor, the viewport, drawing and input.
//
// Rows are in display order, each row's y is the previous row's y + height (the
// first at 0), so rows are found by bisection on y. Only item rows are loaded,
// previewed, marked current or given the cursor.
//
// A sound key names a sound by its values alone: the 33 sound values in
// parameter-table order (echo_bpm skipped), each in decimal followed by ",",
// then the velocity curve. Two channels that sound the same have the same key.
//
// Message thread only.

#include "content/BuiltInContent.h"
#include "content/Kit.h"
#include "content/UserBank.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace ui {

// The built-in content the browser lists: kit banks in their sorted order, the
// sound library in library order and the library's roles. Not owned.
struct BrowserLibrary {
    const std::vector<KitBank>* banks = nullptr;
    const std::vector<Sound>* sounds = nullptr;
    const std::vector<juce::String>* roles = nullptr;

    // The program's embedded content (built on first use).
    static BrowserLibrary builtIn();
    // Any content, for tests; the content must outlive the library.
    static BrowserLibrary of(const presets::Content& content);
};

class BrowserModel {
public:
    enum class Tab { kits = 0, sounds = 1 };

    enum RowKind { bankHeader = 0, groupHeader = 1, message = 2, item = 3 };

    static constexpr int kBankHeaderHeight = 60;
    static constexpr int kGroupHeaderHeight = 38;
    static constexpr int kMessageHeight = 40;
    static constexpr int kKitRowHeight = 30;
    static constexpr int kSoundRowHeight = 28;
    static constexpr int kUserBank = 100;  // bank code of the USER bank in rows and sources

    // One line of the list.
    struct Row {
        int kind = RowKind::item;
        juce::String text;    // bank name, category or role, message, kit or sound name
        juce::String detail;  // a header's count text; empty otherwise
        int bank = -1;        // kits tab items: 0.. a built-in bank, 100 the USER bank
        int kit = -1;         // kits tab items: kit index in the bank (USER: slot)
        int item = -1;        // sounds tab items: index into sounds
        int y = 0;
        int height = 0;
    };

    // One entry of the jump column.
    struct Jump {
        juce::String label;
        juce::String count;
        int heading = 0;      // 1 for a bank entry of the kits tab
        int row = -1;         // kits tab: the header row it scrolls to
        juce::String filter;  // sounds tab: the role filter it selects (empty: every role)
        juce::Rectangle<float> area;
    };

    inline static const juce::String kOtherRole{"OTHER"};
    inline static const juce::String kUserBankName{"USER"};
    inline static const juce::String kNoUserKitsMessage{
        "NO KITS STORED YET. SAVE ON THE KIT PAGE STORES THE KIT YOU HEAR HERE"};

    explicit BrowserModel(BrowserLibrary library = BrowserLibrary::builtIn());
    virtual ~BrowserModel() = default;

    static std::string soundKey(const tavo::ChannelParams& params, int velocityCurve);

    // The sound a USER kit's channel c (0..5) stands for: named after the channel
    // ("CHANNEL 4" when unnamed), from the kit, bank "USER", role taken from the
    // channel's name ("OTHER" when it gives none).
    Sound userSound(const Kit& kit, int c) const;

    // Refills sounds, soundKeys, userKits and factoryCount from the library and the
    // USER bank as it is in memory (the caller reloads the file first).
    void fillContent(const UserBank& userBank);
    // The same from the library alone: no USER sounds, no USER kits.
    void fillLibrary();

    // The role order of the sounds tab: the library's roles, then "OTHER" when a
    // USER sound has it.
    std::vector<juce::String> roles() const;

    // The role a channel name gives in the library's roles, or the empty text.
    juce::String roleOfName(const juce::String& name) const;

    // Rebuilds rows for the shown tab (and the filter) and the jump column.
    void makeRows();
    void makeJumps();

    // Item-row navigation: -1 when there is no such row.
    bool isItem(int row) const;
    int firstItem() const;
    int lastItem() const;
    int nextItem(int row) const;      // the next item row after row
    int previousItem(int row) const;  // the previous item row before row
    // The item row containing list y, or -1 (headers, messages, past the end).
    int itemAtY(int y) const;
    // The index of the last row whose y is not above the given y (0 when none is).
    int rowIndexAtOrAbove(int y) const;

    // The first item row whose sound has this key; -1 when none.
    int soundRow(const std::string& key) const;
    // The first item row of the kits tab loaded from (bank, index); -1 when none,
    // so a source that names nothing (any int at all) marks no row.
    int kitRow(int bank, int index) const;
    // The kit of a kits-tab row: a USER slot copy or a built-in kit; null when the
    // row's bank or kit names none.
    const Kit* kitOf(const Row& row) const;

    int totalHeight() const { return rows.empty() ? 0 : rows.back().y + rows.back().height; }

    BrowserLibrary library;

    Tab tab = Tab::kits;
    int channel = 0;        // target channel of the sounds tab, 0..5
    juce::String filter;    // role filter of the sounds tab; empty means every role
    std::vector<Sound> sounds;
    std::vector<std::string> soundKeys;  // soundKey of each sound, same index
    std::vector<Kit> userKits;           // copies of the 100 USER slots
    int factoryCount = 0;                // library sounds at the front of sounds
    std::vector<Row> rows;
    std::vector<Jump> jumps;
    int cursor = -1;       // row index of the selected item row; -1 none
    int currentRow = -1;   // row index of what is loaded now; -1 none
    int shownBank = -1;
    int shownIndex = -1;
    bool shownRandom = false;
    std::string shownSoundKey;

private:
    void addRow(int kind, const juce::String& text, const juce::String& detail, int bank, int kit,
                int soundIndex, int height);
};

}  // namespace ui
