/*
 * Turns JSON documents into kit banks, channel presets and library sounds, and derives a sound
 * role from a channel name. buildContent parses each document, routes it by its format text and
 * gathers banks and presets; once the banks are sorted, resolveSounds looks up the library's
 * sources among them by name. The list getters share one Content, built from the embedded
 * documents at the first call, and the one-argument roleOfName takes its roles from there.
 */
#include "content/BuiltInContent.h"

#include "content/SafeJson.h"

#include "BinaryData.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

juce::String Sound::displayName() const {
    if (kit.isEmpty())
        return name;
    // The dot is made from its code point, so the text does not depend on the encoding of this
    // source file.
    return name + " " + juce::String::charToString(static_cast<juce::juce_wchar>(0x00B7)) + " " + kit;
}

namespace presets {

namespace {

constexpr const char* kKitBankFormat = "Tavo Vivor kit bank";
constexpr const char* kPresetsFormat = "Tavo Vivor channel presets";
constexpr const char* kLibraryFormat = "Tavo Vivor sound library";

// The document's "order" has no field in KitBank; buildContent reads it separately and keeps it
// beside the bank until sorting is done.
KitBank readBank(const juce::var& doc, const juce::Array<juce::var>& kits) {
    KitBank bank;
    bank.name = safejson::toText(doc["bank"]);
    for (const auto& element : kits) {
        auto kit = Kit::fromVar(element);
        if (!kit)
            continue;
        // Kit has no category, so it is taken from the raw element. Doing this after the kit check
        // keeps a rejected kit from adding a category without kits.
        const auto category = safejson::toText(element["category"]);
        if (std::find(bank.categories.begin(), bank.categories.end(), category) == bank.categories.end())
            bank.categories.push_back(category);
        bank.kits.push_back({std::move(*kit), category});
    }
    return bank;
}

// Appends to out, so several preset documents add up. No element is dropped: one without a channel
// object still becomes a preset, with the defaults that channelFromVar sets.
void readPresets(const juce::Array<juce::var>& list, std::vector<ChannelPreset>& out) {
    for (const auto& element : list) {
        ChannelPreset p;
        p.name = safejson::toText(element["name"]);
        p.category = safejson::toText(element["category"]);
        Kit::channelFromVar(element["channel"], p.params, p.velocityCurve, p.channelName);
        out.push_back(std::move(p));
    }
}

// Needs the presets complete and the banks in their final order: the indexes hold preset positions
// and kit addresses, and Sound::presetIndex keeps such a position for good.
void resolveSounds(const juce::var& library, Content& content) {
    if (const auto* roles = library["roles"].getArray())
        for (const auto& r : *roles)
            content.roles.push_back(safejson::toText(r));

    // Lookup indexes keyed by the texts' bytes; the first entry of a key wins.
    std::map<std::string, int> presetIndex;
    for (int i = 0; i < static_cast<int>(content.presets.size()); ++i)
        presetIndex.emplace(content.presets[static_cast<size_t>(i)].name.toStdString(), i);

    // The kit pointers stay valid because the banks do not change during this function. They end
    // with the map; a Sound copies its values out of the kit.
    std::map<std::pair<std::string, std::string>, const Kit*> kitIndex;
    for (const auto& bank : content.banks)
        for (const auto& entry : bank.kits)
            kitIndex.emplace(std::make_pair(bank.name.toStdString(), entry.kit.name.toStdString()),
                             &entry.kit);

    const auto* sounds = library["sounds"].getArray();
    if (sounds == nullptr)
        return;
    for (const auto& element : *sounds) {
        const auto* from = element["from"].getArray();
        if (from == nullptr || from->isEmpty())
            continue;
        const auto role = safejson::toText(element["role"]);
        // Sources are alternatives, tried in order: continue moves to the next one, and the first
        // that resolves adds the sound and ends the loop. One element therefore gives at most one
        // sound.
        for (const auto& source : *from) {
            Sound s;
            s.role = role;
            const auto* object = source.getDynamicObject();
            // The presence of the key alone decides the kind of source. With an unknown preset
            // name the source is given up, even if it also names a bank and kit.
            if (object != nullptr && object->hasProperty("preset")) {
                const auto found = presetIndex.find(safejson::toText(source["preset"]).toStdString());
                if (found == presetIndex.end())
                    continue;
                const auto& p = content.presets[static_cast<size_t>(found->second)];
                s.name = p.name;
                s.channelName = p.channelName;
                s.params = p.params;
                s.velocityCurve = p.velocityCurve;
                s.presetIndex = found->second;
            } else {
                const auto bankName = safejson::toText(source["bank"]);
                const auto found = kitIndex.find(
                    {bankName.toStdString(), safejson::toText(source["kit"]).toStdString()});
                // Documents count channels from 1, the arrays from 0: channel 6 reads index 5,
                // while 0 and 7 are refused before the subtraction below.
                const int channel = safejson::toInt(source["channel"]);
                if (found == kitIndex.end() || channel < 1 || channel > Kit::kNumChannels)
                    continue;
                const auto& kit = *found->second;
                const auto c = static_cast<size_t>(channel - 1);
                s.name = kit.channelNames[c];
                s.channelName = kit.channelNames[c];
                s.kit = kit.name;
                s.bank = bankName;
                s.params = kit.channels[c];
                s.velocityCurve = kit.velocityCurve[c];
            }
            content.sounds.push_back(std::move(s));
            break;
        }
    }
}

// A local static is built once even when several threads arrive together; later callers get the
// same object, so returned references stay valid until the process ends.
const Content& builtIn() {
    static const Content content = buildContent(embeddedDocuments());
    return content;
}

}  // namespace

Content buildContent(const std::vector<std::string_view>& documents) {
    Content content;
    std::vector<std::pair<int, KitBank>> banks;
    std::optional<juce::var> library;

    for (const auto& bytes : documents) {
        const auto parsed = safejson::parse(bytes.data(), bytes.size());
        if (!parsed.ok())
            continue;
        const auto& doc = parsed.value;
        const auto format = safejson::toText(doc["format"]);
        const auto* kits = doc["kits"].getArray();
        const auto* presetList = doc["presets"].getArray();
        // Banks and presets need their array as well as the format text. An empty "kits" array
        // still gives a bank without kits.
        if (format == kKitBankFormat && kits != nullptr) {
            auto bank = readBank(doc, *kits);
            banks.emplace_back(safejson::toInt(doc["order"]), std::move(bank));
        } else if (format == kLibraryFormat) {
            library = doc;  // a later library replaces an earlier one
        } else if (format == kPresetsFormat && presetList != nullptr && !presetList->isEmpty()) {
            readPresets(*presetList, content.presets);
        }
    }

    // Only the order number is compared. Banks with orders 2, 1, 1 become second, third, first, so
    // equal numbers keep document order. For banks of the same name, this order also decides whose
    // kit a sound finds first.
    std::stable_sort(banks.begin(), banks.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& b : banks)
        content.banks.push_back(std::move(b.second));

    // Waiting until here lets the library stand before the presets and banks it refers to.
    if (library)
        resolveSounds(*library, content);
    return content;
}

// The views point into the embedded resource data itself; no bytes are copied.
std::vector<std::string_view> embeddedDocuments() {
    std::vector<std::string_view> docs;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i) {
        int size = 0;
        const char* data = BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
        if (data != nullptr && size > 0)
            docs.emplace_back(data, static_cast<size_t>(size));
    }
    return docs;
}

const std::vector<KitBank>& kitBanks() { return builtIn().banks; }
const std::vector<ChannelPreset>& channelPresets() { return builtIn().presets; }
const std::vector<Sound>& sounds() { return builtIn().sounds; }
const std::vector<juce::String>& roles() { return builtIn().roles; }

// An alias only replaces the word; the result must still be in roleList. The name is upper-cased
// but the list is not, so roles must be in upper case to match.
juce::String roleOfName(const juce::String& name, const std::vector<juce::String>& roleList) {
    juce::StringArray words;
    words.addTokens(name.toUpperCase().trim(), " ", "");
    // Several spaces in a row give empty tokens; without this, words[0] could be one of them.
    words.removeEmptyStrings(true);
    if (words.isEmpty())
        return {};
    auto word = words[0];
    if (word == "HAT" || word == "HATS" || word == "HH")
        word = "HAT";
    else if (word == "BD")
        word = "KICK";
    else if (word == "SD")
        word = "SNARE";
    else if (word == "CY" || word == "CRASH" || word == "RIDE")
        word = "CYMBAL";
    const auto isRole = [&](const juce::String& w) {
        return std::find(roleList.begin(), roleList.end(), w) != roleList.end();
    };
    if (isRole(word))
        return word;
    // The whole word was tried first, so a role that itself ends in S is kept. With TOM in the
    // list, "toms 2" gives TOMS and then TOM. The length test keeps a lone "S" from shrinking to
    // an empty text.
    if (word.length() >= 2 && word.endsWithChar('S') && isRole(word.dropLastCharacters(1)))
        return word.dropLastCharacters(1);
    return {};
}

juce::String roleOfName(const juce::String& name) { return roleOfName(name, roles()); }

}  // namespace presets
