// The saved plug-in state: "VC2!", a 32-bit little-endian length L, L bytes of
// UTF-8 XML text, a zero byte. The XML root is the parameter state ("TavoVivor")
// with the kit name and preset fields as attributes, one PARAM child per host
// parameter and, last, a SETUP element with the MIDI channel and six CHANNEL
// children of per-channel setup and names (message thread). The single
// edition's root is "TavoVivorSingle" and its SETUP holds one CHANNEL, for
// channel 1, without "output"; it reads no other program's state.

#include "plugin/PluginProcessor.h"

#include "content/BuiltInContent.h"
#include "content/SafeXml.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const char kMagic[4] = {'V', 'C', '2', '!'};
constexpr int kStateVersion = 1;

const juce::Identifier kStateVersionId{"stateVersion"};
const juce::Identifier kKitNameId{"kitName"};
const juce::Identifier kPresetBankId{"presetBank"};
const juce::Identifier kPresetIndexId{"presetIndex"};
const juce::Identifier kPresetRandomId{"presetRandom"};
const juce::Identifier kSetupType{"SETUP"};
const juce::Identifier kChannelType{"CHANNEL"};
const juce::Identifier kMidiChannelId{"midiChannel"};
const juce::Identifier kIndexId{"index"};
const juce::Identifier kMidiNoteId{"midiNote"};
const juce::Identifier kVelocityCurveId{"velocityCurve"};
const juce::Identifier kChromaticId{"chromatic"};
const juce::Identifier kChromaticChannelId{"chromaticChannel"};
const juce::Identifier kOutputId{"output"};
const juce::Identifier kNameId{"name"};

// The root tags a state may carry (compared ignoring case): the parameter
// state's type, and the one of the program's earlier name.
const char* const kRootTag = "TavoVivor";
const char* const kEarlierRootTag = "tavodrums";
const char* const kSingleRootTag = "TavoVivorSingle";

bool acceptedRoot(const juce::String& tag) {
    if (tavo::kSingleEdition) return tag.equalsIgnoreCase(kSingleRootTag);
    return tag.equalsIgnoreCase(kRootTag) || tag.equalsIgnoreCase(kEarlierRootTag);
}

// An integer attribute read the JUCE way (leading white space, an optional sign,
// the leading digits; no digits give 0), but saturating to the int range
// instead of wrapping, so that no text can overflow.
int readInt(const juce::ValueTree& tree, const juce::Identifier& key, int absent) {
    const juce::var* value = tree.getPropertyPointer(key);
    if (value == nullptr)
        return absent;
    const juce::String text = value->toString();
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;
    long long v = 0;
    for (;;) {
        const auto ch = p.getAndAdvance();
        if (ch < '0' || ch > '9')
            break;
        v = std::min<long long>(v * 10 + (ch - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The XML text of a state block, or nothing when the header is not right. The
// text is the first min(L, size - 8) bytes after the header, up to a zero byte;
// text that fails the XML pre-check is refused.
std::optional<juce::String> stateText(const void* data, int size) {
    if (data == nullptr || size <= 8)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (std::memcmp(bytes, kMagic, 4) != 0)
        return std::nullopt;
    const auto length = static_cast<int32_t>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return std::nullopt;
    const int available = std::min(length, size - 8);
    const auto* text = reinterpret_cast<const char*>(bytes + 8);
    const int end = static_cast<int>(std::find(text, text + available, '\0') - text);
    if (end == 0)
        return juce::String();
    // Strict UTF-8, within the size and nesting limits, each attribute once and
    // no entity the parser would expand into elements: a state that passes can
    // neither overflow the parser's stack nor change in its next save.
    if (safexml::check(text, static_cast<size_t>(end)).isNotEmpty())
        return std::nullopt;
    return juce::String(juce::CharPointer_UTF8(text), juce::CharPointer_UTF8(text + end));
}

}  // namespace

PluginProcessor::PresetKind PluginProcessor::presetKind(int bank, int index) {
    const auto within = [index](size_t size) { return index >= 0 && static_cast<size_t>(index) < size; };
    const auto& banks = presets::kitBanks();
    if (bank >= 0 && static_cast<size_t>(bank) < banks.size())
        return within(banks[static_cast<size_t>(bank)].kits.size()) ? PresetKind::bankKit : PresetKind::none;
    if (bank == kPresetUserBank)
        return within(static_cast<size_t>(UserBank::kNumSlots)) ? PresetKind::userKit : PresetKind::none;
    if (bank == kPresetChannelPreset)
        return within(presets::channelPresets().size()) ? PresetKind::channelPreset : PresetKind::none;
    if (bank == kPresetSound)
        return within(presets::sounds().size()) ? PresetKind::sound : PresetKind::none;
    return PresetKind::none;
}

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData) {
    juce::ValueTree state = parameters.copyState();

    // Our attributes go after any the parameter state carries, in a fixed order.
    for (const auto* id : {&kStateVersionId, &kKitNameId, &kPresetBankId, &kPresetIndexId, &kPresetRandomId})
        state.removeProperty(*id, nullptr);
    state.setProperty(kStateVersionId, kStateVersion, nullptr);
    state.setProperty(kKitNameId, kitName, nullptr);
    if (presetBank >= 0) {
        state.setProperty(kPresetBankId, presetBank, nullptr);
        state.setProperty(kPresetIndexId, presetIndex, nullptr);
    }
    if (presetRandom)
        state.setProperty(kPresetRandomId, 1, nullptr);

    // A stale setup never returns: the copy keeps no SETUP but the one built here.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild(i).hasType(kSetupType))
            state.removeChild(i, nullptr);
    juce::ValueTree setup(kSetupType);
    setup.setProperty(kMidiChannelId, midiChannel.load(), nullptr);
    for (int c = 0; c < kExposedChannels; ++c) {
        juce::ValueTree channel(kChannelType);
        channel.setProperty(kIndexId, c + 1, nullptr);
        channel.setProperty(kMidiNoteId, midiNote[c].load(), nullptr);
        channel.setProperty(kVelocityCurveId, velocityCurve[c].load(), nullptr);
        channel.setProperty(kChromaticId, chromatic[c].load(), nullptr);
        channel.setProperty(kChromaticChannelId, chromaticChannel[c].load(), nullptr);
        if (!tavo::kSingleEdition)
            channel.setProperty(kOutputId, output[c].load(), nullptr);
        const juce::String& name = channelNames[static_cast<size_t>(c)];
        if (name.isNotEmpty())
            channel.setProperty(kNameId, name, nullptr);
        setup.appendChild(channel, nullptr);
    }
    state.appendChild(setup, nullptr);

    const std::unique_ptr<juce::XmlElement> xml = state.createXml();
    destData.reset();
    {
        juce::MemoryOutputStream out(destData, false);
        out.write(kMagic, 4);
        out.writeInt(0);
        xml->writeTo(out, juce::XmlElement::TextFormat());
        out.writeByte(0);
    }
    const auto length = static_cast<uint32_t>(destData.getSize() - 9);
    auto* bytes = static_cast<unsigned char*>(destData.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>((length >> (8 * i)) & 0xFF);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes) {
    const std::optional<juce::String> text = stateText(data, sizeInBytes);
    if (!text.has_value())
        return;
    const std::unique_ptr<juce::XmlElement> xml = juce::XmlDocument::parse(*text);
    if (xml == nullptr)
        return;
    const juce::String tag = xml->getTagName();
    if (!acceptedRoot(tag))
        return;

    // The restored tree always carries the parameter state's own type, so later
    // saves write the proper root.
    juce::ValueTree tree(parameters.state.getType());
    tree.copyPropertiesAndChildrenFrom(juce::ValueTree::fromXml(*xml), nullptr);

    // The first SETUP is read; any others are dropped.
    const juce::ValueTree setup = tree.getChildWithName(kSetupType);
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild(i).hasType(kSetupType))
            tree.removeChild(i, nullptr);

    const juce::String restoredKitName =
        tree.hasProperty(kKitNameId) ? tree.getProperty(kKitNameId).toString() : Kit::kInitName;
    tree.removeProperty(kKitNameId, nullptr);
    tree.removeProperty(kStateVersionId, nullptr);
    const int bank = readInt(tree, kPresetBankId, -1);
    const int index = readInt(tree, kPresetIndexId, -1);
    const bool random = readInt(tree, kPresetRandomId, 0) != 0;
    tree.removeProperty(kPresetBankId, nullptr);
    tree.removeProperty(kPresetIndexId, nullptr);
    tree.removeProperty(kPresetRandomId, nullptr);

    sequence.fetch_add(1);
    parameters.replaceState(tree);
    for (auto& name : channelNames)
        name = {};
    if (setup.isValid()) {
        midiChannel.store(std::clamp(readInt(setup, kMidiChannelId, 0), 0, 16));
        for (const juce::ValueTree& child : setup) {
            const int i = readInt(child, kIndexId, 0);
            if (i < 1 || i > kExposedChannels)
                continue;
            const int c = i - 1;
            midiNote[c].store(std::clamp(readInt(child, kMidiNoteId, i + 35), 0, 127));
            velocityCurve[c].store(std::clamp(readInt(child, kVelocityCurveId, 0), 0, Kit::kMaxVelocityCurve));
            chromatic[c].store(readInt(child, kChromaticId, 0) > 0 ? 1 : 0);
            chromaticChannel[c].store(std::clamp(readInt(child, kChromaticChannelId, i), 1, 16));
            output[c].store(std::clamp(readInt(child, kOutputId, 0), 0, kSeparateOutputs));
            channelNames[static_cast<size_t>(c)] = Kit::cleanChannelName(child.getProperty(kNameId).toString());
        }
    }
    kitName = restoredKitName;
    sequence.fetch_add(1);

    presetBank = bank;
    presetIndex = index;
    presetRandom = random;
    loadedKit = currentKit();
}
