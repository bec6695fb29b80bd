/*
 * Checks how JSON documents become kit banks, channel presets, roles and sounds, first with small
 * fixtures and then with the documents embedded in the program. The fixtures go as text through
 * presets::buildContent, and their odd entries show what is sorted, kept, skipped or resolved
 * through a fallback. The embedded set is read through accessors such as presets::kitBanks and
 * presets::sounds, and is held to stricter rules on names, ranges and sources. The expected values
 * are tied to the wording and order of both sets, so editing a document can fail a test here.
 */
#include "content/BuiltInContent.h"
#include "content/SafeJson.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using tavo::Param;

// Reads from the source tree, so the tests do not depend on the working directory. The string is
// built from the byte count, as the loaded block has no terminating zero. A file that fails to
// load is reported by name.
std::string fixtureText(const char* name) {
    const auto f = juce::File(TAVO_SOURCE_DIR).getChildFile("tests/content/fixtures").getChildFile(name);
    juce::MemoryBlock data;
    EXPECT_TRUE(f.loadFileAsData(data)) << name;
    return std::string(static_cast<const char*>(data.getData()), data.getSize());
}

// The fixture documents, given in an order that differs from the banks' "order".
struct FixtureContent {
    // This member must stay above content: members are initialised in the order they are declared,
    // and build() reads these strings to fill content.
    std::vector<std::string> texts = {
        fixtureText("content_library.json"),  fixtureText("content_bank_empty.json"),
        fixtureText("content_bank_techno.json"), fixtureText("content_broken.json"),
        fixtureText("content_presets.json"),  fixtureText("content_unknown_format.json"),
        fixtureText("content_bank_factory.json")};
    presets::Content content = build();

    // The views point into texts without copying, and texts lives as long as the fixture does.
    presets::Content build() const {
        std::vector<std::string_view> docs(texts.begin(), texts.end());
        return presets::buildContent(docs);
    }

    // Returns the first match, or nullptr if the library entry was skipped. The pointer leads into
    // content, so it must not outlive the fixture. The fixture library uses the role field as a
    // label for each case.
    const Sound* soundWithRole(const char* role) const {
        for (const auto& s : content.sounds)
            if (s.role == role)
                return &s;
        return nullptr;
    }
};

TEST(BuiltInContentTest, BanksSortedByOrderWithCategoriesInFirstSeenOrder) {
    const FixtureContent f;
    const auto& banks = f.content.banks;
    // Seven documents go in and only three make a bank. The factory document is last in the list
    // yet comes out first, so the position cannot come from the input order.
    ASSERT_EQ(banks.size(), 3u);
    EXPECT_EQ(banks[0].name, "FACTORY");
    EXPECT_EQ(banks[1].name, "TECHNO/ELECTRO");
    EXPECT_EQ(banks[2].name, "EMPTY");          // an empty "kits" list still makes a bank
    EXPECT_TRUE(banks[2].kits.empty());
    // B stands before A because a kit with category B comes first; sorting the names would break
    // this.
    EXPECT_EQ(banks[0].categories, (std::vector<juce::String>{"B", "A", "C"}));

    // The five-channel kit is left out; the kits after it keep their order.
    std::vector<juce::String> names;
    for (const auto& e : banks[0].kits)
        names.push_back(e.kit.name);
    // Two kits named TWIN are both kept, since a kit's name does not have to be unique in a bank.
    // The second is the one with category C below.
    EXPECT_EQ(names, (std::vector<juce::String>{"PUNCHY STUDIO", "SECOND", "TWIN", "TWIN"}));
    EXPECT_EQ(banks[0].kits[0].category, "B");
    EXPECT_EQ(banks[0].kits[3].category, "C");
    EXPECT_EQ(banks[0].kits[0].kit.channelNames[1], "SNARE");
    EXPECT_EQ(banks[0].kits[0].kit.channels[5][Param::level], 15);
}

TEST(BuiltInContentTest, EqualOrdersKeepDocumentOrder) {
    std::string a = fixtureText("content_bank_factory.json");
    std::string b = fixtureText("content_bank_techno.json");
    const auto pos = b.find("\"order\": 2");
    // Stops the test if the fixture's spacing or number has changed, since replace() throws when
    // it is given npos.
    ASSERT_NE(pos, std::string::npos);
    // The searched text is 10 characters long, quotes included. The change brings the second bank
    // level with the first, and passing it first below makes document order the only thing left to
    // decide.
    b.replace(pos, 10, "\"order\": 1");
    const auto content = presets::buildContent({b, a});
    ASSERT_EQ(content.banks.size(), 2u);
    EXPECT_EQ(content.banks[0].name, "TECHNO/ELECTRO");
    EXPECT_EQ(content.banks[1].name, "FACTORY");
}

TEST(BuiltInContentTest, PresetsInDocumentOrder) {
    const FixtureContent f;
    const auto& p = f.content.presets;
    // Both presets named DUP are kept as separate items, so a preset's index tells apart what its
    // name cannot.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].name, "DUP");
    EXPECT_EQ(p[0].channelName, "DUP ONE");
    EXPECT_EQ(p[0].params[Param::tone_pitch], 60);
    EXPECT_EQ(p[0].velocityCurve, 2);
    EXPECT_EQ(p[1].channelName, "DUP TWO");
    EXPECT_EQ(p[2].name, "BARE");              // no "channel": defaults, kept
    EXPECT_EQ(p[2].category, "Snare");
    EXPECT_EQ(p[2].params, tavo::ChannelParams());
    EXPECT_TRUE(p[2].channelName.isEmpty());
}

TEST(BuiltInContentTest, SoundSourcesResolveInOrder) {
    const FixtureContent f;
    EXPECT_EQ(f.content.roles, (std::vector<juce::String>{"KICK", "SNARE", "HAT", "TOM"}));
    // A sound from a preset has a presetIndex and empty kit and bank names; a sound from a kit has
    // both names and the index -1.
    struct Case {
        const char* role;
        const char* name;
        const char* channelName;
        const char* kit;
        const char* bank;
        int presetIndex;
        int level;  // the source channel's level marks which channel was taken
    };
    // The levels in the PUNCHY STUDIO kit rise with the channel, 11 for SNARE at index 1 and 15
    // for the channel at index 5, while the two presets used have 50. A sound that took the right
    // kit but the wrong channel therefore shows up in the level even if its name matched.
    const std::vector<Case> cases = {
        {"first preset of a name", "DUP", "DUP ONE", "", "", 0, 50},
        {"missing preset, kit fallback", "SNARE", "SNARE", "PUNCHY STUDIO", "FACTORY", -1, 11},
        {"channel 0 fails", "TOM 1", "TOM 1", "PUNCHY STUDIO", "FACTORY", -1, 12},
        {"channel 7 fails", "TOM 4", "TOM 4", "PUNCHY STUDIO", "FACTORY", -1, 15},
        {"preset and bank is a preset source", "BARE", "", "", "", 2, 50},
        {"first kit of a pair", "FIRST TWIN", "FIRST TWIN", "TWIN", "FACTORY", -1, 10},
        {"other bank", "T SNARE", "T SNARE", "CLEAN", "TECHNO/ELECTRO", -1, 11},
        {"channel as text", "S1", "S1", "SECOND", "FACTORY", -1, 10},
    };
    for (const auto& c : cases) {
        const auto* s = f.soundWithRole(c.role);
        // Ends the test on a missing sound, so the lines below, and the lookups after the loop,
        // can use the pointer without another check.
        ASSERT_NE(s, nullptr) << c.role;
        EXPECT_EQ(s->name, c.name) << c.role;
        EXPECT_EQ(s->channelName, c.channelName) << c.role;
        EXPECT_EQ(s->kit, c.kit) << c.role;
        EXPECT_EQ(s->bank, c.bank) << c.role;
        EXPECT_EQ(s->presetIndex, c.presetIndex) << c.role;
        EXPECT_EQ(s->params[Param::level], c.level) << c.role;
    }
    EXPECT_EQ(f.soundWithRole("first preset of a name")->params[Param::tone_pitch], 60);
    EXPECT_EQ(f.soundWithRole("first preset of a name")->velocityCurve, 2);
    // An entry with no usable source is left out altogether; it does not stay in the list as an
    // empty sound.
    for (const char* skipped : {"every source fails", "no from", "empty from", "five-channel kit left out",
                                "bank name must match"})
        EXPECT_EQ(f.soundWithRole(skipped), nullptr) << skipped;

    // Resolved sounds keep the library's order.
    std::vector<juce::String> order;
    for (const auto& s : f.content.sounds)
        order.push_back(s.role);
    EXPECT_EQ(order, (std::vector<juce::String>{"first preset of a name", "missing preset, kit fallback",
                                                "channel 0 fails", "channel 7 fails",
                                                "preset and bank is a preset source",
                                                "first kit of a pair", "other bank", "channel as text"}));
}

TEST(BuiltInContentTest, NoLibraryMeansNoRolesOrSounds) {
    const auto bank = fixtureText("content_bank_factory.json");
    // Text that does not parse and an empty document are passed over, and the valid bank beside
    // them is still built.
    const auto content = presets::buildContent({bank, "not json", ""});
    EXPECT_EQ(content.banks.size(), 1u);
    EXPECT_TRUE(content.sounds.empty());
    EXPECT_TRUE(content.roles.empty());
    // A name matches only roles in the list it is given, so even KICK finds nothing in an empty
    // one.
    EXPECT_TRUE(presets::roleOfName("KICK", content.roles).isEmpty());
    EXPECT_TRUE(presets::buildContent({}).banks.empty());
}

TEST(BuiltInContentTest, RoleOfName) {
    struct Case {
        const char* name;
        const char* role;
    };
    // Only the first word counts, so "OPEN HAT" gives nothing while "Hats open" gives HAT. Case
    // and leading blanks, tabs included, are ignored. One plural S may be dropped, which fits TOMS
    // but not KICKSS, and a lone "S" matches nothing. Short forms such as BD, SD, HH and CY, and
    // words such as "crash" and "ride", lead to the role they stand for.
    const std::vector<Case> cases = {
        {"kick 2", "KICK"},   {"Hats open", "HAT"}, {"BD", "KICK"},       {"Crash Cymbal", "CYMBAL"},
        {"TOMS", "TOM"},      {"SHAKERS", "SHAKER"}, {"OPEN HAT", ""},    {"S", ""},
        {"", ""},             {"   ", ""},           {"  snare  ", "SNARE"}, {"SD 1", "SNARE"},
        {"HH", "HAT"},        {"hat", "HAT"},        {"CY", "CYMBAL"},     {"ride bell", "CYMBAL"},
        {"BELLS", "BELL"},    {"FX", "FX"},          {"KICKSS", ""},       {"CONGA", ""},
        {"\tCLAP", "CLAP"},   {"RIMS", "RIM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presets::roleOfName(juce::String::fromUTF8(c.name)), c.role) << c.name;
}

TEST(BuiltInContentTest, SoundDisplayName) {
    struct Case {
        const char* name;
        const char* kit;
        const char* shown;
    };
    // A preset sound has no kit name and shows its name alone; a kit sound adds a
    // middle dot between spaces and the kit name. Nothing is trimmed or upper-cased.
    const std::vector<Case> cases = {
        {"Deep Kick", "", "Deep Kick"},
        {"KICK", "PUNCHY STUDIO", "KICK \xc2\xb7 PUNCHY STUDIO"},
        {" snare ", "Room kit", " snare  \xc2\xb7 Room kit"},
        {"", "LONELY", " \xc2\xb7 LONELY"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        Sound s;
        // The middle dot is two bytes in UTF-8, so the expected text has to be decoded with
        // fromUTF8 as well; plain construction from char expects ASCII. The separator depends on
        // the kit name alone, which is why an empty name with a kit still starts with a space and
        // the dot.
        s.name = juce::String::fromUTF8(c.name);
        s.kit = juce::String::fromUTF8(c.kit);
        EXPECT_EQ(s.displayName(), juce::String::fromUTF8(c.shown)) << c.name << " / " << c.kit;
    }
}

// The embedded documents.

TEST(BuiltInContentTest, EmbeddedResourcesAreTheFourDocumentsInOrder) {
    // The count is asserted first because the loop reads the list by index. The order matters as
    // well, since buildContent keeps document order for presets and for banks of equal order.
    ASSERT_EQ(BinaryData::namedResourceListSize, 4);
    const std::vector<std::string> names = {"factory_json", "technoelectro_json", "channels_json", "sounds_json"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(BinaryData::namedResourceList[i], names[static_cast<size_t>(i)]);
        int size = 0;
        EXPECT_NE(BinaryData::getNamedResource(names[static_cast<size_t>(i)].c_str(), size), nullptr);
        EXPECT_GT(size, 0);
    }
    // Starts at a value other than 0, so the check below proves that the failed lookup itself sets
    // the size to 0.
    int size = 7;
    EXPECT_EQ(BinaryData::getNamedResource("nothing_json", size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(presets::embeddedDocuments().size(), 4u);
}

TEST(BuiltInContentTest, EmbeddedContentHasTheFactorySet) {
    const auto& banks = presets::kitBanks();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[0].name, "FACTORY");
    EXPECT_EQ(banks[1].name, "TECHNO/ELECTRO");

    // at() throws if the bank has no kits, which fails the test instead of reading past the end.
    const auto& first = banks[0].kits.at(0);
    EXPECT_EQ(first.kit.name, "PUNCHY STUDIO");
    EXPECT_EQ(first.category, "Acoustic");
    EXPECT_EQ(first.kit.echoTempo, 90);
    const std::vector<juce::String> channelNames(first.kit.channelNames.begin(), first.kit.channelNames.end());
    EXPECT_EQ(channelNames, (std::vector<juce::String>{"KICK", "SNARE", "TOM 1", "TOM 2", "TOM 3", "TOM 4"}));

    const std::vector<juce::String> factoryCategories = {"Acoustic", "Electronic", "Industrial",
                                                         "Percussion", "Effects", "Tuned"};
    // Each category has to be one of the listed names, so a misspelt one fails. A listed name that
    // no kit uses is not reported.
    for (const auto& c : banks[0].categories)
        EXPECT_NE(std::find(factoryCategories.begin(), factoryCategories.end(), c), factoryCategories.end()) << c;
    const std::vector<juce::String> technoCategories = {"Clean", "Distorted", "Tuned", "Effects"};
    for (const auto& c : banks[1].categories)
        EXPECT_NE(std::find(technoCategories.begin(), technoCategories.end(), c), technoCategories.end()) << c;

    bool deepDropKit = false;
    for (const auto& bank : banks) {
        // The set is new for each bank, so names must be unique within a bank but may occur again
        // in the other. insert() gives false for a name already there.
        std::set<std::string> kitNames;
        for (const auto& e : bank.kits) {
            deepDropKit |= bank.name == "FACTORY" && e.kit.name == "DEEP DROP KIT";
            EXPECT_TRUE(kitNames.insert(e.kit.name.toStdString()).second) << e.kit.name;
            EXPECT_LE(e.kit.name.length(), 16);
            EXPECT_EQ(e.kit.name, e.kit.name.toUpperCase());
            for (int c = 0; c < 6; ++c) {
                EXPECT_GE(e.kit.channelNames[c].length(), 2) << e.kit.name;
                EXPECT_LE(e.kit.channelNames[c].length(), 15) << e.kit.name;
                // Every embedded kit channel uses velocity curve 0, though the format allows
                // others, as the fixture preset with curve 2 shows.
                EXPECT_EQ(e.kit.velocityCurve[c], 0);
            }
        }
    }
    EXPECT_TRUE(deepDropKit);

    ASSERT_FALSE(presets::channelPresets().empty());
    EXPECT_EQ(presets::channelPresets()[0].name, "DEEP DROP KICK");
    EXPECT_EQ(presets::channelPresets()[0].channelName, "DEEP DROP KICK");

    EXPECT_EQ(presets::roles(), (std::vector<juce::String>{"KICK", "SNARE", "CLAP", "HAT", "CYMBAL", "TOM",
                                                           "RIM", "PERC", "BELL", "ZAP", "SHAKER", "NOISE",
                                                           "FX"}));
    // The first sound points to preset 0, the DEEP DROP KICK checked above, so moving that preset
    // in its document breaks this link.
    const auto& sounds = presets::sounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].role, "KICK");
    EXPECT_EQ(sounds[0].name, "DEEP DROP KICK");
    EXPECT_EQ(sounds[0].presetIndex, 0);
    // buildContent does not enforce this: the fixture library yields sounds whose roles are not in
    // its list. For the embedded library the test has to make sure of it.
    for (const auto& s : sounds)
        EXPECT_NE(std::find(presets::roles().begin(), presets::roles().end(), s.role), presets::roles().end());
}

TEST(BuiltInContentTest, EmbeddedDocumentsAreCompleteAndResolveAtTheFirstSource) {
    // Every channel object carries all 33 keys with values in range, and every
    // library entry resolves at its first source.
    std::vector<std::string_view> docs = presets::embeddedDocuments();
    for (const auto& d : docs) {
        const auto parsed = safejson::parse(d.data(), d.size());
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        const auto& doc = parsed.value;
        // Gathers the channels of kits and presets alike. A document without the key gives a void
        // value, whose getArray() is null, so it adds nothing here.
        std::vector<juce::var> channels;
        if (const auto* kits = doc["kits"].getArray())
            for (const auto& k : *kits)
                for (const auto& c : *k["channels"].getArray())
                    channels.push_back(c);
        if (const auto* list = doc["presets"].getArray())
            for (const auto& p : *list)
                channels.push_back(p["channel"]);
        for (const auto& c : channels) {
            // The exact count also catches a surplus or misspelt key, which the loop below would
            // miss because it only looks up names it knows.
            ASSERT_EQ(c.getDynamicObject()->getProperties().size(), 35) << safejson::toJson(c, true);
            for (int i = 0; i < tavo::kNumParams; ++i) {
                const auto& row = tavo::paramTable()[i];
                // The tempo is not looked up in a channel; a kit has its own echoTempo.
                if (row.id == Param::echo_bpm)
                    continue;
                // The name is passed with its length, so it does not need a terminating zero.
                const auto v = c[juce::Identifier(juce::String(row.name.data(), row.name.size()))];
                // A missing key gives a void value and fails here, as does a number written with a
                // fraction, before the casts below could turn either into a plausible integer.
                ASSERT_TRUE(v.isInt()) << row.name;
                EXPECT_GE(static_cast<int>(v), 0) << row.name;
                EXPECT_LE(static_cast<int>(v), row.max) << row.name;
            }
        }
        if (const auto* list = doc["sounds"].getArray()) {
            // Resolving only the first source of each entry gives the same list.
            auto* firstOnly = new juce::DynamicObject();
            // The var takes shared ownership of the object. The raw pointer stays usable while
            // trimmed lives, and properties set through it later show up in trimmed.
            const juce::var trimmed(firstOnly);
            juce::Array<juce::var> entries;
            for (const auto& s : *list) {
                auto* e = new juce::DynamicObject();
                e->setProperty("role", s["role"]);
                // Without the later sources there is no fallback, so an entry whose first source
                // fails drops out of the result.
                e->setProperty("from", juce::Array<juce::var>{s["from"][0]});
                entries.add(juce::var(e));
            }
            firstOnly->setProperty("format", "Tavo Vivor sound library");
            firstOnly->setProperty("roles", doc["roles"]);
            firstOnly->setProperty("sounds", entries);
            // Must be a named string that outlives the buildContent call, because replaced only
            // holds a view of it.
            const auto text = safejson::toJson(trimmed, true).toStdString();
            // A copy, so the outer loop can go on through docs unchanged. The library is found by
            // its data address, not its content, and takes the same place in the order.
            std::vector<std::string_view> replaced = docs;
            for (auto& r : replaced)
                if (r.data() == d.data())
                    r = text;
            const auto content = presets::buildContent(replaced);
            // Equal counts mean that no entry was dropped, so each one resolved at its first
            // source. The next line asks the same of the full library.
            EXPECT_EQ(content.sounds.size(), static_cast<size_t>(list->size()));
            EXPECT_EQ(presets::sounds().size(), static_cast<size_t>(list->size()));
        }
    }
}

}  // namespace
