/*
 * Builds the flat lists a kit and sound browser shows and answers look-ups on them. fillLibrary or
 * fillContent gathers the sounds, their value keys and the USER kits; makeRows turns these into
 * rows for the shown tab, and makeJumps derives the jump column. Content comes first, then
 * makeRows, then makeJumps, because on the kits tab the jumps are read from the rows. Rows refer
 * to sounds and kits by index, so after a refill both lists have to be made again.
 */
#include "editor/BrowserModel.h"

#include "ui/Theme.h"

#include <algorithm>
#include <set>

namespace ui {

namespace {

// Just 1 takes the singular word: 0 gives "0 KITS", 1 gives "1 KIT".
juce::String countText(int n, const char* one, const char* many) {
    return juce::String(n) + " " + (n == 1 ? one : many);
}

}  // namespace

BrowserLibrary BrowserLibrary::builtIn() {
    return {&presets::kitBanks(), &presets::sounds(), &presets::roles()};
}

BrowserLibrary BrowserLibrary::of(const presets::Content& content) {
    return {&content.banks, &content.sounds, &content.roles};
}

// Fills nothing, so the lists stay empty until fillLibrary or fillContent runs. The pointers are
// dereferenced later without a check, so all three must be set.
BrowserModel::BrowserModel(BrowserLibrary lib) : library(lib) {}

std::string BrowserModel::soundKey(const tavo::ChannelParams& params, int velocityCurve) {
    std::string key;
    key.reserve(4 * tavo::kNumParams + 2);
    const tavo::ParamInfo* table = tavo::paramTable();
    for (int p = 0; p < tavo::kNumParams; ++p) {
        const tavo::ParamInfo& info = table[p];
        // Channels that differ in nothing but echo_bpm get the same key, so fillContent lists them
        // once.
        if (info.id == tavo::Param::echo_bpm)
            continue;
        key += std::to_string(params[info.id]);
        // Keeps neighbouring values apart: without the comma 1, 23 and 12, 3 would both read 123
        // and two different sounds could share a key.
        key += ',';
    }
    key += std::to_string(velocityCurve);
    return key;
}

juce::String BrowserModel::roleOfName(const juce::String& name) const {
    return presets::roleOfName(name, *library.roles);
}

// c indexes the kit's channel arrays unchecked, so it must be in range. The shown name is
// upper-cased and has a fallback, while channelName keeps the stored text even when it is empty.
Sound BrowserModel::userSound(const Kit& kit, int c) const {
    const auto i = static_cast<size_t>(c);
    const juce::String& stored = kit.channelNames[i];
    Sound s;
    s.name = stored.isEmpty() ? "CHANNEL " + juce::String(c + 1) : stored.toUpperCase();
    s.kit = kit.name;
    s.bank = kUserBankName;
    s.role = roleOfName(stored);
    if (s.role.isEmpty())
        s.role = kOtherRole;
    s.channelName = stored;
    s.params = kit.channels[i];
    s.velocityCurve = kit.velocityCurve[i];
    s.presetIndex = -1;
    return s;
}

void BrowserModel::fillLibrary() {
    // A copy, because fillContent appends USER sounds behind the library's. factoryCount marks the
    // border and has to be taken before that happens.
    sounds = *library.sounds;
    factoryCount = static_cast<int>(sounds.size());
    soundKeys.clear();
    soundKeys.reserve(sounds.size());
    for (const auto& s : sounds)
        soundKeys.push_back(soundKey(s.params, s.velocityCurve));
    userKits.clear();
}

// Library sounds stay even when two share a key. A USER channel equal to a library sound or to an
// earlier USER channel is left out, so the first slot and channel in order give a shared sound its
// name and kit.
void BrowserModel::fillContent(const UserBank& userBank) {
    fillLibrary();
    // One entry per slot, filled or not, so a slot number is also the index into userKits.
    userKits.assign(UserBank::kNumSlots, Kit{});
    std::set<std::string> listed(soundKeys.begin(), soundKeys.end());
    for (int slot = 0; slot < UserBank::kNumSlots; ++slot) {
        if (userBank.isInit(slot))
            continue;
        const Kit k = userBank.kit(slot);
        userKits[static_cast<size_t>(slot)] = k;
        for (int c = 0; c < Kit::kNumChannels; ++c) {
            const auto i = static_cast<size_t>(c);
            std::string key = soundKey(k.channels[i], k.velocityCurve[i]);
            // insert reports false for a key that is already there. It takes a copy, which leaves
            // key intact for the move below.
            if (!listed.insert(key).second)
                continue;
            sounds.push_back(userSound(k, c));
            soundKeys.push_back(std::move(key));
        }
    }
}

std::vector<juce::String> BrowserModel::roles() const {
    std::vector<juce::String> order = *library.roles;
    // The minimum keeps the start inside the vector should factoryCount exceed the number of
    // sounds.
    const bool other = std::any_of(sounds.begin() + std::min<std::ptrdiff_t>(factoryCount, std::ssize(sounds)),
                                   sounds.end(), [](const Sound& s) { return s.role == kOtherRole; });
    if (other)
        order.push_back(kOtherRole);
    return order;
}

void BrowserModel::addRow(int kind, const juce::String& text, const juce::String& detail, int bank,
                          int kit, int soundIndex, int height) {
    Row r;
    r.kind = kind;
    r.text = text;
    r.detail = detail;
    r.bank = bank;
    r.kit = kit;
    r.item = soundIndex;
    // Must be read before the new row is pushed, as totalHeight() is the bottom edge of the last
    // row. After a bank header (60) and a group header (38) the next row gets y 98.
    r.y = totalHeight();
    r.height = height;
    rows.push_back(std::move(r));
}

void BrowserModel::makeRows() {
    rows.clear();
    if (tab == Tab::sounds) {
        const auto order = roles();
        // Group the sounds by role once; a role outside the order gets no rows.
        std::vector<std::vector<int>> members(order.size());
        for (size_t i = 0; i < sounds.size(); ++i) {
            const auto at = std::find(order.begin(), order.end(), sounds[i].role);
            if (at != order.end())
                members[static_cast<size_t>(at - order.begin())].push_back(static_cast<int>(i));
        }
        rows.reserve(sounds.size() + order.size());
        for (size_t r = 0; r < order.size(); ++r) {
            // The filter has to equal a role exactly; one that matches no role with sounds leaves
            // the list without rows.
            if (filter.isNotEmpty() && filter != order[r])
                continue;
            const auto& list = members[r];
            if (list.empty())
                continue;
            addRow(groupHeader, order[r], countText(static_cast<int>(list.size()), "SOUND", "SOUNDS"), -1, -1,
                   -1, kGroupHeaderHeight);
            for (int i : list) {
                const Sound& s = sounds[static_cast<size_t>(i)];
                addRow(item, s.displayName(), {}, -1, -1, i, kSoundRowHeight);
            }
        }
        return;
    }

    const auto& banks = *library.banks;
    for (size_t b = 0; b < banks.size(); ++b) {
        const KitBank& bank = banks[b];
        addRow(bankHeader, bank.name, countText(static_cast<int>(bank.kits.size()), "KIT", "KITS"), -1, -1, -1,
               kBankHeaderHeight);
        for (const auto& category : bank.categories) {
            const int n = static_cast<int>(std::count_if(bank.kits.begin(), bank.kits.end(),
                                                         [&](const KitBank::Entry& e) { return e.category == category; }));
            addRow(groupHeader, category.toUpperCase(), juce::String(n), -1, -1, -1, kGroupHeaderHeight);
            // j is the kit's place in the whole bank, not within its category, since kitOf uses it
            // as the index into bank.kits.
            for (size_t j = 0; j < bank.kits.size(); ++j)
                if (bank.kits[j].category == category)
                    addRow(item, bank.kits[j].kit.name, {}, static_cast<int>(b), static_cast<int>(j), -1,
                           kKitRowHeight);
        }
    }

    std::vector<int> stored;
    // A slot counts as stored when its name differs from Kit::kInitName. Rows carry the slot
    // number, so gaps are fine: stored slots 0 and 7 give rows with kit 0 and kit 7.
    for (size_t s = 0; s < userKits.size(); ++s)
        if (userKits[s].name != Kit::kInitName)
            stored.push_back(static_cast<int>(s));
    addRow(bankHeader, kUserBankName, countText(static_cast<int>(stored.size()), "KIT", "KITS"), -1, -1, -1,
           kBankHeaderHeight);
    if (stored.empty())
        addRow(message, kNoUserKitsMessage, {}, -1, -1, -1, kMessageHeight);
    for (int s : stored)
        addRow(item, userKits[static_cast<size_t>(s)].name, {}, kUserBank, s, -1, kKitRowHeight);
}

// The sounds tab counts the sounds themselves, not the filtered rows, so each role that has sounds
// stays selectable while a filter is on.
void BrowserModel::makeJumps() {
    jumps.clear();
    if (tab == Tab::sounds) {
        const auto order = roles();
        std::vector<int> counts(order.size(), 0);
        for (const auto& s : sounds) {
            const auto at = std::find(order.begin(), order.end(), s.role);
            if (at != order.end())
                ++counts[static_cast<size_t>(at - order.begin())];
        }
        jumps.push_back({"ALL", juce::String(static_cast<int>(sounds.size())), 0, -1, {}, {28.0f, 82.0f, 204.0f, 25.0f}});
        float y = 107.0f;
        for (size_t r = 0; r < order.size(); ++r) {
            if (counts[r] <= 0)
                continue;
            jumps.push_back({order[r], juce::String(counts[r]), 0, -1, order[r], {28.0f, y, 204.0f, 25.0f}});
            y += 25.0f;
        }
        return;
    }

    float y = 82.0f;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.kind == bankHeader) {
            if (!jumps.empty())
                y += 10.0f;
            // A bank header's detail reads like "12 KITS"; the part before the space, 12, is the
            // count shown here.
            jumps.push_back({r.text, r.detail.upToFirstOccurrenceOf(" ", false, false), 1, static_cast<int>(i), {},
                             {28.0f, y, 204.0f, 26.0f}});
            y += 26.0f;
        } else if (r.kind == groupHeader) {
            jumps.push_back({r.text, r.detail, 0, static_cast<int>(i), {}, {28.0f, y, 204.0f, 23.0f}});
            y += 23.0f;
        }
    }
}

bool BrowserModel::isItem(int row) const {
    return row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)].kind == item;
}

int BrowserModel::firstItem() const {
    return nextItem(-1);
}

int BrowserModel::lastItem() const {
    return previousItem(static_cast<int>(rows.size()));
}

int BrowserModel::nextItem(int row) const {
    // Row -1 starts at the top, which is how firstItem uses it; the maximum covers anything lower.
    for (int i = std::max(row + 1, 0); i < static_cast<int>(rows.size()); ++i)
        if (rows[static_cast<size_t>(i)].kind == item)
            return i;
    return -1;
}

int BrowserModel::previousItem(int row) const {
    // The row count starts at the last row, which is how lastItem uses it; larger numbers are cut
    // down to it.
    for (int i = std::min(row, static_cast<int>(rows.size())) - 1; i >= 0; --i)
        if (rows[static_cast<size_t>(i)].kind == item)
            return i;
    return -1;
}

int BrowserModel::rowIndexAtOrAbove(int y) const {
    // Finds the first row that starts below y and steps back one. With rows at 0, 60 and 98, y 70
    // finds index 2 and returns 1. An empty list also gives 0, so callers must rule that out
    // before indexing.
    const auto after = std::upper_bound(rows.begin(), rows.end(), y, [](int v, const Row& r) { return v < r.y; });
    return after == rows.begin() ? 0 : static_cast<int>(after - rows.begin()) - 1;
}

int BrowserModel::itemAtY(int y) const {
    if (rows.empty() || y < 0)
        return -1;
    const int i = rowIndexAtOrAbove(y);
    const Row& r = rows[static_cast<size_t>(i)];
    // A y beyond the list still finds the last row, so the row's bottom edge has to be tested too.
    return (y < r.y + r.height && r.kind == item) ? i : -1;
}

int BrowserModel::soundRow(const std::string& key) const {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.kind == item && r.item >= 0 && r.item < static_cast<int>(soundKeys.size()) &&
            soundKeys[static_cast<size_t>(r.item)] == key)
            return static_cast<int>(i);
    }
    return -1;
}

int BrowserModel::kitRow(int bank, int index) const {
    // Rows of the sounds tab have bank -1 and kit -1; without the bank >= 0 test a source of -1,
    // -1 would match the first of them.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == item && rows[i].bank >= 0 && rows[i].bank == bank && rows[i].kit == index)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into userKits or the library, so one to a USER kit is good until the next
// fill. Header and sound rows have kit -1 and give null.
const Kit* BrowserModel::kitOf(const Row& row) const {
    if (row.kit < 0)
        return nullptr;
    if (row.bank == kUserBank)
        return row.kit < static_cast<int>(userKits.size()) ? &userKits[static_cast<size_t>(row.kit)] : nullptr;
    const auto& banks = *library.banks;
    if (row.bank < 0 || row.bank >= static_cast<int>(banks.size()))
        return nullptr;
    const auto& kits = banks[static_cast<size_t>(row.bank)].kits;
    return row.kit < static_cast<int>(kits.size()) ? &kits[static_cast<size_t>(row.kit)].kit : nullptr;
}

}  // namespace ui
