// Tavo Vivor Single's saved state: the one CHANNEL element, clamped values, the
// six-channel program's state and short blocks ignored, the round trip and
// byte stability.

#include "tests/plugin/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tavo::test::bytesOf;
using tavo::test::restore;
using tavo::test::setValue;

// A state block around the given XML text.
std::string block(const std::string& xml) {
    // The layout is four magic bytes, the text length as four bytes, the text and a closing zero.
    // The length counts the text alone, without the header or the zero.
    std::string b = "VC2!";
    const auto l = static_cast<uint32_t>(xml.size());
    // Low byte first, whatever the machine's byte order: a text of 300 characters (0x12C) gives
    // the bytes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((l >> (8 * i)) & 0xFF));
    b += xml;
    b.push_back('\0');
    return b;
}

std::unique_ptr<juce::XmlElement> xmlOf(const std::string& bytes) {
    // Skips the 8 header bytes and leaves off the closing zero, hence size minus 9. The block must
    // therefore be at least 9 bytes long; text that does not parse gives a null pointer, which the
    // tests assert against.
    return juce::XmlDocument::parse(juce::String::fromUTF8(bytes.data() + 8, static_cast<int>(bytes.size()) - 9));
}

// The parameter holds a normalised 0 to 1 value, so it is converted back to its plain range and
// rounded before comparing. The id must exist, as the pointer is used unchecked.
int valueOf(PluginProcessor& p, const juce::String& id) {
    auto* prm = p.parameters.getParameter(id);
    return juce::roundToInt(prm->convertFrom0to1(prm->getValue()));
}

// A processor whose state differs from a fresh one everywhere it can.
void makeBusy(PluginProcessor& p) {
    for (size_t i = 0; i < p.hostParams.size(); ++i) {
        auto* prm = p.hostParams[i].parameter;
        const int max = juce::roundToInt(prm->getNormalisableRange().end);
        const int def = juce::roundToInt(prm->convertFrom0to1(prm->getDefaultValue()));
        // Moves each parameter off its default by a different amount and wraps within 0 to max.
        // Where i + 1 is a multiple of max + 1 it lands on the default again: with default 0, max
        // 1 and i = 1, (0 + 1 + 1) % 2 is 0.
        prm->setValueNotifyingHost(prm->convertTo0to1(static_cast<float>((def + 1 + static_cast<int>(i)) % (max + 1))));
    }
    // Markup characters and quotes must be escaped in the XML attribute and come back unchanged;
    // the channel name below does the same for a character outside ASCII.
    p.kitName = "BUSY <KIT> & \"co\"";
    p.channelNames[0] = juce::String::fromUTF8("KICK \u00c9");
    p.midiNote[0].store(61);
    p.velocityCurve[0].store(3);
    p.chromatic[0].store(1);
    p.chromaticChannel[0].store(12);
    p.presetBank = PluginProcessor::kPresetSound;
    p.presetIndex = 17;
    p.presetRandom = true;
}

TEST(SingleState, HoldsOneChannelElementWithoutOutput) {
    PluginProcessor p;
    // The same processor is saved first without and then with a channel name, since the name
    // attribute is the only one that may come and go.
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        p.channelNames[0] = named ? "SNARE" : "";
        const std::string bytes = bytesOf(p);
        ASSERT_EQ(bytes.substr(0, 4), "VC2!");
        EXPECT_EQ(bytes.back(), '\0');
        auto xml = xmlOf(bytes);
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getTagName(), "TavoVivorSingle");
        EXPECT_EQ(xml->getStringAttribute("stateVersion"), "1");
        EXPECT_EQ(xml->getStringAttribute("kitName"), "INIT");
        EXPECT_FALSE(xml->hasAttribute("presetBank"));
        int params = 0;
        for (auto* child : xml->getChildWithTagNameIterator("PARAM")) {
            // Parameter ids are saved bare, such as "tone_pitch", with no channel prefix.
            EXPECT_FALSE(child->getStringAttribute("id").startsWith("c1_"));
            ++params;
        }
        // An exact count, so adding or removing a saved parameter has to be matched here.
        EXPECT_EQ(params, 37);
        auto* setup = xml->getChildByName("SETUP");
        ASSERT_NE(setup, nullptr);
        // SETUP has to be the last child, after all the PARAM elements.
        EXPECT_EQ(xml->getChildElement(xml->getNumChildElements() - 1), setup);
        EXPECT_EQ(setup->getStringAttribute("midiChannel"), "0");
        ASSERT_EQ(setup->getNumChildElements(), 1);
        auto* channel = setup->getChildElement(0);
        EXPECT_EQ(channel->getTagName(), "CHANNEL");
        // Attributes in their order, no "output", a name only when there is one.
        juce::StringArray names;
        for (int i = 0; i < channel->getNumAttributes(); ++i) names.add(channel->getAttributeName(i));
        juce::StringArray expected{"index", "midiNote", "velocityCurve", "chromatic", "chromaticChannel"};
        if (named) expected.add("name");
        // The arrays compare element by element, so a changed attribute order fails as well as a
        // missing or extra attribute.
        EXPECT_EQ(names, expected);
        // The saved index counts from 1, while the processor's arrays count from 0: index 1 is
        // midiNote[0].
        EXPECT_EQ(channel->getStringAttribute("index"), "1");
        EXPECT_EQ(channel->getStringAttribute("midiNote"), "36");
        EXPECT_EQ(channel->getStringAttribute("chromaticChannel"), "1");
    }
}

TEST(SingleState, RoundTripIsByteStable) {
    PluginProcessor a;
    makeBusy(a);
    const std::string first = bytesOf(a);
    // Saving twice must give equal bytes first; otherwise the comparison with the second processor
    // below would prove nothing about restoring.
    EXPECT_EQ(bytesOf(a), first);

    PluginProcessor b;
    restore(b, first);
    EXPECT_EQ(bytesOf(b), first);
    EXPECT_EQ(b.snapshot(), a.snapshot());
    EXPECT_EQ(b.midiNote[0].load(), 61);
    EXPECT_EQ(b.chromatic[0].load(), 1);
    EXPECT_EQ(b.chromaticChannel[0].load(), 12);
    EXPECT_EQ(b.presetBank, PluginProcessor::kPresetSound);
    EXPECT_EQ(b.presetIndex, 17);
    EXPECT_TRUE(b.presetRandom);
    // The loaded kit is what the state restored.
    EXPECT_EQ(b.loadedKit.channels[0], b.currentKit().channels[0]);
    EXPECT_EQ(b.loadedKit.name, a.kitName);
}

// A single-edition state around the given SETUP content.
std::string withSetup(const std::string& setup, const std::string& root = "TavoVivorSingle") {
    // The kit name, pitch 99 and MIDI channel 3 are marks that show whether the state was taken.
    // The root carries no stateVersion, so these tests also cover restoring a state without one.
    return block("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
                 " kitName=\"LOADED\"><PARAM id=\"tone_pitch\" value=\"99\"/><SETUP midiChannel=\"3\">" + setup +
                 "</SETUP></" + root + ">");
}

TEST(SingleState, SetupValuesAreClampedAndOnlyIndexOneCounts) {
    struct Case {
        const char* what;
        std::string setup;
        int midiNote, velocityCurve, chromatic, chromaticChannel, output;
        const char* name;
    };
    // The expected numbers spell out the ranges: note 0 to 127, curve 0 to 5, chromatic 0 or 1,
    // chromatic channel 1 to 16, output 0 to 6. So note 200 becomes 127 and chromatic channel 0
    // becomes 1.
    const Case cases[] = {
        {"values beyond their ranges",
         "<CHANNEL index=\"1\" midiNote=\"200\" velocityCurve=\"9\" chromatic=\"4\" chromaticChannel=\"0\" "
         "output=\"9\"/>",
         127, 5, 1, 1, 6, ""},
        {"values below their ranges",
         "<CHANNEL index=\"1\" midiNote=\"-5\" velocityCurve=\"-1\" chromatic=\"-1\" chromaticChannel=\"40\" "
         "output=\"-2\"/>",
         0, 0, 0, 16, 0, ""},
        {"absent attributes take their defaults", "<CHANNEL index=\"1\"/>", 36, 0, 0, 1, 0, ""},
        {"indices 2 to 6 change nothing",
         "<CHANNEL index=\"2\" midiNote=\"50\" name=\"TWO\"/><CHANNEL index=\"6\" velocityCurve=\"4\"/>"
         "<CHANNEL index=\"0\" midiNote=\"51\"/>",
         36, 0, 0, 1, 0, ""},
        {"another tag with index 1 is read", "<OTHER index=\"1\" midiNote=\"70\" name=\"tom\"/>", 70, 0, 0, 1, 0,
         "tom"},
        {"the last index 1 wins",
         "<CHANNEL index=\"1\" midiNote=\"40\" name=\"FIRST\"/><CHANNEL index=\"1\" midiNote=\"41\" name=\"LAST\"/>",
         41, 0, 0, 1, 0, "LAST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PluginProcessor p;
        // A name set beforehand has to disappear when the state gives none, even when no element
        // has index 1. Restoring thus resets the channel rather than merging into it.
        p.channelNames[0] = "OLD";
        restore(p, withSetup(c.setup));
        EXPECT_EQ(p.kitName, "LOADED");
        EXPECT_EQ(valueOf(p, "tone_pitch"), 99);
        EXPECT_EQ(p.midiChannel.load(), 3);
        EXPECT_EQ(p.midiNote[0].load(), c.midiNote);
        EXPECT_EQ(p.velocityCurve[0].load(), c.velocityCurve);
        EXPECT_EQ(p.chromatic[0].load(), c.chromatic);
        EXPECT_EQ(p.chromaticChannel[0].load(), c.chromaticChannel);
        EXPECT_EQ(p.output[0].load(), c.output);
        EXPECT_EQ(p.channelNames[0], Kit::cleanChannelName(c.name));
        // The unused channels keep their starting values: the element with index 2 and note 50
        // must leave midiNote[1] at 37.
        for (int other = 1; other < PluginProcessor::kChannels; ++other) {
            EXPECT_EQ(p.midiNote[other].load(), 36 + other);
            EXPECT_EQ(p.velocityCurve[other].load(), 0);
            EXPECT_TRUE(p.channelNames[static_cast<size_t>(other)].isEmpty());
        }
    }
}

TEST(SingleState, RestoredOutputIsKeptWithoutEffectOnTheSound) {
    PluginProcessor p;
    restore(p, withSetup("<CHANNEL index=\"1\" output=\"9\"/>"));
    // The stored value is clamped from 9 to 6 and kept, while the bridge, checked at the end,
    // still has output 0.
    EXPECT_EQ(p.output[0].load(), 6);
    tavo::test::prepare(p);
    tavo::test::runBlock(p);
    p.playRequests[0].fetch_add(1);
    float peak = 0.0f;
    // Takes the loudest of ten blocks, so the test does not depend on which block the sound starts
    // in.
    for (int b = 0; b < 10; ++b) peak = std::max(peak, tavo::test::peakOf(tavo::test::runBlock(p), 0));
    EXPECT_GT(peak, 0.0f);
    EXPECT_EQ(p.bridge.output[0], 0);
}

TEST(SingleState, ForeignAndShortBlocksAreIgnored) {
    PluginProcessor fresh;
    makeBusy(fresh);
    // makeBusy gives the same state each time, so these bytes stand for every processor made
    // below. Starting busy also exposes a block that resets the state to defaults, which a fresh
    // processor would hide.
    const std::string before = bytesOf(fresh);

    // The literals with zero bytes pass their length explicitly, because a plain C string would
    // end at the first zero. "Eight bytes" announces 5 bytes of text but has none, and the wrong
    // magic keeps a valid length and text behind it.
    std::vector<std::pair<const char*, std::string>> cases = {
        {"the six-channel program's state",
         withSetup("<CHANNEL index=\"1\" midiNote=\"70\"/>", "TavoVivor")},
        {"the earlier program name's state", withSetup("<CHANNEL index=\"1\" midiNote=\"70\"/>", "tavodrums")},
        {"another root", withSetup("<CHANNEL index=\"1\" midiNote=\"70\"/>", "Something")},
        {"empty", ""},
        {"the magic alone", "VC2!"},
        {"eight bytes", std::string("VC2!\x05\0\0\0", 8)},
        {"not XML", block("no xml here")},
        {"a zero length", std::string("VC2!\0\0\0\0<x/>", 12)},
        {"a wrong magic", "VC3!" + withSetup("").substr(4)},
    };
    {
        // The six-channel program's own bytes, as it writes them.
        const std::string six = withSetup("<CHANNEL index=\"1\" midiNote=\"70\" output=\"2\"/>", "TAVOVIVOR");
        // Apart from case, this root is the beginning of the accepted one, so comparing only a
        // prefix would let it through.
        cases.emplace_back("the six-channel root in capitals", six);
    }
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        PluginProcessor p;
        makeBusy(p);
        restore(p, bytes);
        EXPECT_EQ(bytesOf(p), before);
    }
}

TEST(SingleState, RootTagIsComparedWithoutCase) {
    PluginProcessor p;
    // The lower-case root is accepted, but the next save writes the tag in its usual spelling.
    restore(p, withSetup("<CHANNEL index=\"1\" midiNote=\"70\"/>", "tavovivorsingle"));
    EXPECT_EQ(p.midiNote[0].load(), 70);
    auto xml = xmlOf(bytesOf(p));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "TavoVivorSingle");
}

}  // namespace
