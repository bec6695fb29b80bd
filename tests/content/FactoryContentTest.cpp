// The shipped factory content: its amounts, names and vocabulary, the sound
// library's sources, and a rendered sample of its sounds against the ranges of the
// content generator's render gate.

#include "content/BuiltInContent.h"
#include "content/SafeJson.h"
#include "tools/content/RoleGate.h"
#include "tools/content/SoundMeasure.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using tavo::Param;

// The roles expected from presets::roles(), in the same order. The position counts as well as the
// name: the library test compares the two lists element by element and uses a role's index here as
// its rank when it checks that sounds are grouped.
const std::vector<std::string> kRoles = {"KICK", "SNARE", "CLAP", "HAT", "CYMBAL", "TOM", "RIM",
                                         "PERC", "BELL", "ZAP", "SHAKER", "NOISE", "FX"};

// Categories with their kit counts, in order of first appearance.
std::vector<std::pair<std::string, int>> categoryCounts(const KitBank& bank) {
    // A vector instead of a map, so that comparing with a literal list checks the order of the
    // categories along with their counts. The whole list is searched for each kit, so a category
    // whose kits are scattered still gets one entry.
    std::vector<std::pair<std::string, int>> out;
    for (const auto& e : bank.kits) {
        const std::string c = e.category.toStdString();
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == c; });
        if (it == out.end())
            out.emplace_back(c, 1);
        else
            ++it->second;
    }
    return out;
}

// The sound library document's entries, with their sources.
struct Source {
    // A source is either a preset or a channel of a kit in a bank. The fields of the kind not used
    // stay empty, with channel 0.
    std::string preset, bank, kit;
    // Counted from 1 in the document, so readers subtract 1 before indexing a kit's channels.
    int channel = 0;
    // Makes Source a map key. All four fields take part, so two sources share a key only when they
    // name the same place.
    bool operator<(const Source& o) const {
        return std::tie(preset, bank, kit, channel) < std::tie(o.preset, o.bank, o.kit, o.channel);
    }
};
struct Entry {
    std::string role;
    // Kept in document order; later tests depend on which source comes first.
    std::vector<Source> from;
};

// Picks the library out of the embedded documents by its format text. Entries keep the document's
// order, because the render test pairs entry i with presets::sounds()[i]. A document that fails to
// parse is skipped without a message, and the loss then shows up as a wrong entry count.
std::vector<Entry> libraryEntries() {
    std::vector<Entry> out;
    for (const auto& d : presets::embeddedDocuments()) {
        const auto parsed = safejson::parse(d.data(), d.size());
        if (!parsed.ok() || parsed.value["format"].toString() != "Tavo Vivor sound library")
            continue;
        for (const auto& s : *parsed.value["sounds"].getArray()) {
            Entry e;
            e.role = s["role"].toString().toStdString();
            for (const auto& f : *s["from"].getArray()) {
                Source src;
                // The presence of the key decides the kind of source, so a preset source ends up
                // as {name, "", "", 0}, the very key the usage test looks up.
                if (f.hasProperty("preset"))
                    src.preset = f["preset"].toString().toStdString();
                else {
                    src.bank = f["bank"].toString().toStdString();
                    src.kit = f["kit"].toString().toStdString();
                    src.channel = static_cast<int>(f["channel"]);
                }
                e.from.push_back(src);
            }
            out.push_back(e);
        }
    }
    return out;
}

// Finds a kit by exact bank and kit name, or returns null. The loops go by reference, so the
// result points at the listed entry and not at a copy. The first match wins, which is enough
// because kit names are checked to be unique within a bank.
const KitBank::Entry* findKit(const std::string& bank, const std::string& kit) {
    for (const auto& b : presets::kitBanks())
        if (b.name.toStdString() == bank)
            for (const auto& e : b.kits)
                if (e.kit.name.toStdString() == kit)
                    return &e;
    return nullptr;
}

TEST(FactoryContentTest, BanksHaveTheirKitsPerCategory) {
    const auto& banks = presets::kitBanks();
    // Fatal, because the lines below index both banks.
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[0].name, "FACTORY");
    EXPECT_EQ(banks[1].name, "TECHNO/ELECTRO");
    EXPECT_EQ(banks[0].kits.size(), 200u);
    EXPECT_EQ(banks[1].kits.size(), 76u);
    // The counts add up to the bank's size: 25 + 50 + 29 + 13 + 33 + 50 = 200, and for the second
    // bank 15 + 48 + 11 + 2 = 76.
    EXPECT_EQ(categoryCounts(banks[0]), (std::vector<std::pair<std::string, int>>{
                                            {"Acoustic", 25}, {"Electronic", 50}, {"Industrial", 29},
                                            {"Percussion", 13}, {"Effects", 33}, {"Tuned", 50}}));
    EXPECT_EQ(categoryCounts(banks[1]), (std::vector<std::pair<std::string, int>>{
                                            {"Clean", 15}, {"Distorted", 48}, {"Tuned", 11}, {"Effects", 2}}));

    int at90 = 0, kits = 0;
    for (const auto& b : banks)
        for (const auto& e : b.kits) {
            ++kits;
            at90 += e.kit.echoTempo == 90;
            EXPECT_GE(e.kit.echoTempo, 0);
            EXPECT_LE(e.kit.echoTempo, 570);
        }
    // Doubling avoids integer division. With 276 kits, at least 139 and at most 275 must have
    // tempo 90.
    EXPECT_GT(at90 * 2, kits);  // mostly 90
    EXPECT_LT(at90, kits);      // some others
}

TEST(FactoryContentTest, NamesFollowTheRules) {
    for (const auto& b : presets::kitBanks()) {
        // A fresh set for each bank: a name may not repeat within a bank, but both banks may use
        // it.
        std::set<std::string> kitNames;
        for (const auto& e : b.kits) {
            const std::string n = e.kit.name.toStdString();
            EXPECT_TRUE(kitNames.insert(n).second) << n;
            // Needed on its own, because containsOnly and the trim comparison below both hold for
            // an empty name.
            EXPECT_FALSE(n.empty());
            EXPECT_LE(n.size(), 16u) << n;
            EXPECT_TRUE(e.kit.name.containsOnly("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -")) << n;
            EXPECT_EQ(e.kit.name, e.kit.name.trim()) << n;
            std::set<std::string> channelNames;
            for (int c = 0; c < 6; ++c) {
                const auto& cn = e.kit.channelNames[static_cast<size_t>(c)];
                EXPECT_GE(cn.length(), 2) << n;
                // One less than the 16 characters that Kit::cleanChannelName keeps, so cleaning
                // never shortens a shipped name.
                EXPECT_LE(cn.length(), 15) << n;
                EXPECT_TRUE(channelNames.insert(cn.toStdString()).second) << n << ": " << cn;
                EXPECT_EQ(e.kit.velocityCurve[static_cast<size_t>(c)], 0) << n;
            }
        }
    }
    // One set across all categories, so a preset name is unique in the whole list.
    std::set<std::string> presetNames;
    for (const auto& p : presets::channelPresets()) {
        EXPECT_TRUE(presetNames.insert(p.name.toStdString()).second) << p.name;
        EXPECT_EQ(p.channelName, p.name);
        EXPECT_GE(p.name.length(), 2);
        EXPECT_LE(p.name.length(), 15) << p.name;
        EXPECT_EQ(p.name, p.name.toUpperCase());
        EXPECT_EQ(p.velocityCurve, 0);
    }
}

TEST(FactoryContentTest, PresetsHaveTheirCategories) {
    const auto& list = presets::channelPresets();
    ASSERT_EQ(list.size(), 51u);
    EXPECT_EQ(list[0].name, "DEEP DROP KICK");
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& p : list) {
        // Only the last entry is compared, so this counts runs. A category that came back later
        // would open a second entry and fail the comparison, which means each category must be
        // contiguous, unlike in categoryCounts.
        if (counts.empty() || counts.back().first != p.category.toStdString())
            counts.emplace_back(p.category.toStdString(), 0);
        ++counts.back().second;
    }
    EXPECT_EQ(counts, (std::vector<std::pair<std::string, int>>{
                          {"Kick", 8}, {"Snare", 8}, {"Clap", 8}, {"Hats", 10}, {"Toms", 8}, {"Percussion", 9}}));
}

TEST(FactoryContentTest, FirstKitIsPunchyStudio) {
    const auto& first = presets::kitBanks().at(0).kits.at(0);
    EXPECT_EQ(first.kit.name, "PUNCHY STUDIO");
    EXPECT_EQ(first.category, "Acoustic");
    EXPECT_EQ(first.kit.echoTempo, 90);
    // Copied to a vector so that one comparison covers both the number of names and their order.
    const std::vector<juce::String> names(first.kit.channelNames.begin(), first.kit.channelNames.end());
    EXPECT_EQ(names, (std::vector<juce::String>{"KICK", "SNARE", "TOM 1", "TOM 2", "TOM 3", "TOM 4"}));
}

TEST(FactoryContentTest, LibraryHasItsRolesAndSourceCounts) {
    std::vector<std::string> roles;
    for (const auto& r : presets::roles())
        roles.push_back(r.toStdString());
    EXPECT_EQ(roles, kRoles);
    const auto entries = libraryEntries();
    ASSERT_EQ(entries.size(), 1591u);
    EXPECT_EQ(presets::sounds().size(), 1591u);  // every entry resolves

    // These add up to the 1591 entries asserted above, so adding or moving a sound means changing
    // both numbers.
    const std::map<std::string, int> perRole = {{"PERC", 337}, {"TOM", 274}, {"KICK", 242}, {"SNARE", 207},
                                                {"HAT", 162},  {"BELL", 76}, {"CLAP", 63},  {"NOISE", 62},
                                                {"CYMBAL", 61}, {"RIM", 42}, {"ZAP", 32},   {"SHAKER", 24},
                                                {"FX", 9}};
    std::map<std::string, int> counted;
    std::map<size_t, int> bySourceCount;
    int presetFirst = 0;
    for (const auto& e : entries) {
        ++counted[e.role];
        ++bySourceCount[e.from.size()];
        presetFirst += !e.from.at(0).preset.empty();
    }
    EXPECT_EQ(counted, perRole);
    // Sounds by number of sources: 1481 + 105 + 4 + 1 = 1591 sounds, using 1481 + 2 * 105 + 3 * 4
    // + 4 = 1707 sources. That equals 276 kits * 6 channels + 51 presets, the total the usage test
    // arrives at.
    EXPECT_EQ(bySourceCount, (std::map<size_t, int>{{1, 1481}, {2, 105}, {3, 4}, {4, 1}}));
    // As many as there are channel presets. Since each preset is used exactly once, a preset
    // source is the first one of its sound.
    EXPECT_EQ(presetFirst, 51);

    // The first sound: DEEP DROP KICK, then DEEP DROP KIT's kick and two more FACTORY kicks.
    const auto& first = entries.at(0);
    EXPECT_EQ(first.role, "KICK");
    ASSERT_EQ(first.from.size(), 4u);
    EXPECT_EQ(first.from[0].preset, "DEEP DROP KICK");
    EXPECT_EQ(first.from[1].bank, "FACTORY");
    EXPECT_EQ(first.from[1].kit, "DEEP DROP KIT");
    EXPECT_EQ(first.from[1].channel, 1);
    EXPECT_EQ(first.from[2].bank, "FACTORY");
    EXPECT_EQ(first.from[3].bank, "FACTORY");
    const auto& s0 = presets::sounds().at(0);
    EXPECT_EQ(s0.name, "DEEP DROP KICK");
    EXPECT_EQ(s0.presetIndex, 0);

    // Sounds are grouped by role in role order.
    size_t lastRole = 0;
    for (const auto& e : entries) {
        const auto pos = static_cast<size_t>(std::find(kRoles.begin(), kRoles.end(), e.role) - kRoles.begin());
        // find gives the end for an unknown role, so its position equals the size. This has to
        // stop the test before that position is used as a rank.
        ASSERT_LT(pos, kRoles.size()) << e.role;
        // Ranks may repeat or grow but not fall, so all sounds of a role stand together.
        EXPECT_GE(pos, lastRole);
        lastRole = pos;
    }
}

TEST(FactoryContentTest, EveryChannelIsTheSourceOfExactlyOneSound) {
    std::map<Source, int> uses;
    const auto entries = libraryEntries();
    for (const auto& e : entries)
        for (const auto& s : e.from)
            ++uses[s];
    size_t expected = 0;
    for (const auto& b : presets::kitBanks())
        for (const auto& k : b.kits)
            for (int c = 1; c <= 6; ++c) {
                ++expected;
                // The lookup adds a missing source to the map with count 0, so a channel absent
                // from the library fails here and is still included in uses.size(). The size check
                // after the loops therefore reacts only to library sources that match no channel
                // or preset.
                EXPECT_EQ((uses[{"", b.name.toStdString(), k.kit.name.toStdString(), c}]), 1)
                    << b.name << " " << k.kit.name << " " << c;
            }
    for (const auto& p : presets::channelPresets()) {
        ++expected;
        EXPECT_EQ((uses[{p.name.toStdString(), "", "", 0}]), 1) << p.name;
    }
    EXPECT_EQ(uses.size(), expected);  // nothing but those

    // The sources of one sound are the same channel; different sounds differ.
    std::set<std::pair<std::vector<int>, int>> distinct;
    for (const auto& e : entries) {
        // Parameters together with the velocity curve, since both must agree for two sources to be
        // the same sound.
        std::vector<std::pair<tavo::ChannelParams, int>> values;
        for (const auto& s : e.from) {
            if (!s.preset.empty()) {
                for (const auto& p : presets::channelPresets())
                    if (p.name.toStdString() == s.preset)
                        values.emplace_back(p.params, p.velocityCurve);
            } else if (const auto* k = findKit(s.bank, s.kit)) {
                const auto i = static_cast<size_t>(s.channel - 1);
                values.emplace_back(k->kit.channels[i], k->kit.velocityCurve[i]);
            }
        }
        // A source that names no known preset or kit adds no value, so the sizes differ and the
        // test stops.
        ASSERT_EQ(values.size(), e.from.size());
        for (const auto& v : values)
            EXPECT_TRUE(v == values[0]) << e.role << " " << e.from[0].kit;
        // The parameter values become a plain vector because the set needs an ordering. A failed
        // insert means that an earlier sound already has the same values and curve, and the two
        // should have been one entry with both sources.
        std::vector<int> key(values[0].first.values.begin(), values[0].first.values.end());
        EXPECT_TRUE(distinct.insert({key, values[0].second}).second) << e.role << " " << e.from[0].kit;
    }
}

TEST(FactoryContentTest, ChannelNamesAgreeWithTheirSoundsRoles) {
    const auto entries = libraryEntries();
    for (const auto& e : entries)
        for (const auto& s : e.from) {
            juce::String name;
            if (!s.preset.empty())
                name = s.preset;
            else if (const auto* k = findKit(s.bank, s.kit))
                name = k->kit.channelNames[static_cast<size_t>(s.channel - 1)];
            const auto role = presets::roleOfName(name);
            // An empty role means the name gives no hint, and such a channel is not checked. Only
            // a name that points to a different role than the library's is an error.
            if (role.isNotEmpty()) {
                EXPECT_EQ(role.toStdString(), e.role) << name << " in " << s.kit;
            }
        }
}

// Renders a spread of the shipped sounds (every role from every bank that has it,
// then every seventh sound; every 127th in an unoptimised build, where the engine is
// many times slower) and checks each against its role's ranges, so that a change
// to the engine or the content that spoils a sound is caught.
TEST(FactoryContentTest, RenderedSampleStaysWithinItsRoleRanges) {
#ifdef NDEBUG
    constexpr size_t kStride = 7;
    // Every seventh of 1591 sounds is already 228, so the stride alone passes this bound.
    constexpr int kAtLeast = 200;
#else
    constexpr size_t kStride = 127;
    // The stride alone gives only 13 sounds here (0, 127, ... 1524). The rest must come from the
    // first sound of each role and bank.
    constexpr int kAtLeast = 25;
#endif
    const auto entries = libraryEntries();
    const auto& sounds = presets::sounds();
    ASSERT_EQ(entries.size(), sounds.size());
    std::set<std::pair<std::string, std::string>> seen;  // (role, bank of the first kit source)
    int rendered = 0;
    for (size_t i = 0; i < sounds.size(); ++i) {
        const auto& s = sounds[i];
        std::string bank;
        // Kept for a sound that has only preset sources and so no kit to take a tempo from.
        int tempo = 90;
        // Preset sources have an empty bank and are passed over; the first kit source decides both
        // bank and tempo.
        for (const auto& src : entries[i].from)
            if (!src.bank.empty()) {
                bank = src.bank;
                tempo = findKit(src.bank, src.kit)->kit.echoTempo;
                break;
            }
        // Done before the stride test, so that a pair counts as seen at its first sound, and that
        // sound is rendered whatever its index.
        const bool first = seen.insert({s.role.toStdString(), bank}).second;
        if (!first && i % kStride != 0)
            continue;
        const auto m = tavo::content::measureHit(s.params, tempo);
        const auto failures = tavo::content::gateFailures(s.role.toStdString(), m);
        std::string text;
        for (const auto& f : failures)
            text += f + "; ";
        EXPECT_TRUE(failures.empty()) << s.role << " " << s.name << " (" << s.kit << "): " << text;
        ++rendered;
    }
    EXPECT_GT(rendered, kAtLeast);
    // Sounds with only preset sources are recorded under an empty bank and do not count here, so
    // each role needs at least one sound that comes from a kit.
    for (const auto& role : kRoles)
        EXPECT_TRUE(seen.count({role, "FACTORY"}) || seen.count({role, "TECHNO/ELECTRO"})) << role;
}

}  // namespace
