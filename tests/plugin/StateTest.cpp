// The saved plug-in state: its exact bytes, the round trip, malformed blocks and
// a seeded mutation test of the reader.

#include "ProcessorTestSupport.h"

#include "content/BuiltInContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <tuple>

namespace {

using tavo::test::bytesOf;
using tavo::test::restore;
using tavo::test::setValue;

// Checks how the processor saves its state and reads it back, with states from a busy processor,
// text written by hand and seeded random mutations. Text is framed by block the way the processor
// frames it, then handed to restore. Results are judged by comparing Observed copies and saved
// bytes, and a change of the sequence counter tells an accepted restore from a refused one. A
// refused state must leave the processor as it was; an accepted one must end within the ranges and
// save to bytes that read back the same.
uint32_t lengthWord(const std::string& b) {
    uint32_t v = 0;
    // The word is little-endian in bytes 4 to 7, so going from byte 7 down rebuilds it on any
    // machine. The cast to unsigned char keeps bytes above 0x7F from being sign-extended.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[static_cast<size_t>(4 + i)]);
    return v;
}

// A state block around the given XML text, with the length word and final zero.
std::string block(const std::string& xml, std::optional<int32_t> length = std::nullopt) {
    std::string b = "VC2!";
    // A caller may give a length that does not fit the text to test the reader; -1 goes out as
    // four 0xFF bytes.
    const auto l = static_cast<uint32_t>(length.value_or(static_cast<int32_t>(xml.size())));
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((l >> (8 * i)) & 0xFF));
    b += xml;
    // The final zero is not counted in the length word.
    b.push_back('\0');
    return b;
}

int valueOf(PluginProcessor& p, const juce::String& id) {
    auto* prm = p.parameters.getParameter(id);
    // The parameter stores 0 to 1. Converting back in floating point can land just beside the
    // whole number, hence the rounding.
    return juce::roundToInt(prm->convertFrom0to1(prm->getValue()));
}

// A processor whose every part of the state differs from a fresh one.
void makeBusy(PluginProcessor& p) {
    Kit kit;
    // The name holds characters that XML must escape, so each round trip of this state also covers
    // the escaping.
    kit.name = "BUSY <KIT> & \"co\"";
    for (int c = 0; c < 6; ++c) {
        // Adding the channel makes neighbouring channels differ, and the modulo keeps each value
        // within 0 to max: with max 5, parameter 6 of channel 1 gets 7 % 6 = 1.
        for (int i = 0; i < tavo::kNumParams; ++i)
            kit.channels[static_cast<size_t>(c)][i] = (i + c) % (tavo::paramTable()[i].max + 1);
        kit.velocityCurve[static_cast<size_t>(c)] = 5 - c;
        // Channel 3 stays unnamed, so the state mixes channels with and without a name.
        kit.channelNames[static_cast<size_t>(c)] = c == 3 ? juce::String() : "Name " + juce::String(c + 1);
    }
    kit.echoTempo = 333;
    p.loadKit(kit);
    // These follow loadKit so that loading the kit cannot overwrite them; the same goes for the
    // preset fields below.
    setValue(p, "master_level", 77);
    setValue(p, "c2_mute", 1);
    setValue(p, "c5_solo", 1);
    setValue(p, "echo_sync", 0);
    p.presetBank = 100;
    p.presetIndex = 42;
    p.presetRandom = true;
    p.midiChannel.store(10);
    for (int c = 0; c < 6; ++c) {
        // Notes run from 60 to 70 in steps of 2, chromatic channels from 16 down to 11 and outputs
        // from 6 down to 1, so swapped channels would show.
        p.midiNote[c].store(60 + 2 * c);
        p.chromatic[c].store(c % 2);
        p.chromaticChannel[c].store(16 - c);
        p.output[c].store(6 - c);
    }
}

// Plain copies of the state, so that two processors, or one before and after a step, compare with
// a single ==. A field added here is compared at once, but observe must fill it, because the
// numbers have no initial value.
struct Observed {
    std::vector<int> values;
    std::array<int, 6> curves, notes, chromatic, chromaticChannels, outputs;
    int midiChannel;
    juce::String kitName;
    std::array<juce::String, 6> names;
    int bank, index;
    bool random;
    bool operator==(const Observed&) const = default;
};

Observed observe(PluginProcessor& p) {
    Observed o;
    // Parameter values come from the processor's own snapshot, the remaining fields straight from
    // its members.
    const auto s = p.snapshot();
    o.values = s.values;
    for (int c = 0; c < 6; ++c) {
        const auto ci = static_cast<size_t>(c);
        o.curves[ci] = p.velocityCurve[c].load();
        o.notes[ci] = p.midiNote[c].load();
        o.chromatic[ci] = p.chromatic[c].load();
        o.chromaticChannels[ci] = p.chromaticChannel[c].load();
        o.outputs[ci] = p.output[c].load();
    }
    o.midiChannel = p.midiChannel.load();
    o.kitName = p.kitName;
    o.names = p.channelNames;
    o.bank = p.presetBank;
    o.index = p.presetIndex;
    o.random = p.presetRandom;
    return o;
}

// Every host value, setup value and name of the processor within its range.
void expectInRange(PluginProcessor& p) {
    // The ASSERT macros leave only this function. A caller that loops has to ask HasFatalFailure
    // itself to stop.
    for (const auto& row : p.hostParams) {
        const auto& range = row.parameter->getNormalisableRange().getRange();
        const int v = juce::roundToInt(row.parameter->convertFrom0to1(row.parameter->getValue()));
        ASSERT_GE(v, range.getStart()) << row.parameter->getParameterID();
        ASSERT_LE(v, range.getEnd()) << row.parameter->getParameterID();
        const float raw = row.value->load();
        // NaN would fail the two comparisons below as well, but this check names the parameter.
        ASSERT_TRUE(std::isfinite(raw)) << row.parameter->getParameterID();
        ASSERT_GE(raw, range.getStart());
        ASSERT_LE(raw, range.getEnd());
    }
    for (int c = 0; c < 6; ++c) {
        ASSERT_GE(p.midiNote[c].load(), 0);
        ASSERT_LE(p.midiNote[c].load(), 127);
        ASSERT_GE(p.velocityCurve[c].load(), 0);
        ASSERT_LE(p.velocityCurve[c].load(), 5);
        ASSERT_TRUE(p.chromatic[c].load() == 0 || p.chromatic[c].load() == 1);
        ASSERT_GE(p.chromaticChannel[c].load(), 1);
        ASSERT_LE(p.chromaticChannel[c].load(), 16);
        ASSERT_GE(p.output[c].load(), 0);
        ASSERT_LE(p.output[c].load(), 6);
        const juce::String& name = p.channelNames[static_cast<size_t>(c)];
        ASSERT_LE(name.length(), 16);
        // Cleaning a stored name again must change nothing, which shows that it holds nothing the
        // cleaning would remove.
        ASSERT_EQ(name, Kit::cleanChannelName(name));
    }
    ASSERT_GE(p.midiChannel.load(), 0);
    ASSERT_LE(p.midiChannel.load(), 16);
    // Accepted or refused, a restore must leave the counter even when it returns.
    ASSERT_EQ(p.sequence.load() % 2, 0);
}

// The expected bytes of a fresh processor's state, built from the parameter
// tables: PARAM children in the parameter state's order (by id), then SETUP.
std::string freshStateText() {
    // The channel argument -1 selects the global ids, 0 to 5 those of a channel.
    std::vector<std::pair<std::string, int>> params;
    for (const auto& def : tavo::host::globalParams())
        params.emplace_back(PluginProcessor::paramId(-1, def).toStdString(), def.def);
    for (int c = 0; c < 6; ++c)
        for (const auto& def : tavo::host::channelParams())
            params.emplace_back(PluginProcessor::paramId(c, def).toStdString(), def.def);
    // Pairs sort by id first; as ids are unique, the default never decides the order.
    std::sort(params.begin(), params.end());
    // The comparison is byte for byte, so the CRLF line ends, the blank line and the two-space
    // indents all belong to the expected result.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                      "<TavoVivor stateVersion=\"1\" kitName=\"INIT\">\r\n";
    for (const auto& [id, def] : params)
        xml += "  <PARAM id=\"" + id + "\" value=\"" + std::to_string(def) + ".0\"/>\r\n";
    xml += "  <SETUP midiChannel=\"0\">\r\n";
    // 35 + i gives the fresh notes 36 to 41. The line break before the output attribute is part of
    // the expected bytes too, and there is no name attribute because fresh channels have no names.
    for (int i = 1; i <= 6; ++i)
        xml += "    <CHANNEL index=\"" + std::to_string(i) + "\" midiNote=\"" + std::to_string(35 + i) +
               "\" velocityCurve=\"0\" chromatic=\"0\" chromaticChannel=\"" + std::to_string(i) +
               "\"\r\n             output=\"0\"/>\r\n";
    xml += "  </SETUP>\r\n</TavoVivor>\r\n";
    return xml;
}

TEST(State, FreshProcessorWritesTheDescribedBytes) {
    PluginProcessor p;
    const std::string bytes = bytesOf(p);
    EXPECT_EQ(bytes, block(freshStateText()));
    // Nine bytes are not text: four of magic, four of length and the final zero.
    EXPECT_EQ(lengthWord(bytes), bytes.size() - 9);
    EXPECT_EQ(bytes.back(), '\0');
}

TEST(State, PresetAttributesAndNamesAreWrittenOnlyWhenSet) {
    PluginProcessor p;
    p.presetBank = 2;
    p.presetIndex = 5;
    p.channelNames[1] = "Snare";
    std::string text = bytesOf(p);
    EXPECT_NE(text.find("<TavoVivor stateVersion=\"1\" kitName=\"INIT\" presetBank=\"2\" presetIndex=\"5\">"),
              std::string::npos);
    EXPECT_EQ(text.find("presetRandom"), std::string::npos);
    EXPECT_NE(text.find("output=\"0\" name=\"Snare\"/>"), std::string::npos);
    p.presetRandom = true;
    // A bank of -1 suppresses both attributes although the index is still 5, while the random flag
    // is written independently of them.
    p.presetBank = -1;
    text = bytesOf(p);
    EXPECT_EQ(text.find("presetBank"), std::string::npos);
    EXPECT_EQ(text.find("presetIndex"), std::string::npos);
    EXPECT_NE(text.find("kitName=\"INIT\" presetRandom=\"1\">"), std::string::npos);
}

TEST(State, SaveRestoreSaveGivesIdenticalBytes) {
    PluginProcessor a;
    makeBusy(a);
    const std::string first = bytesOf(a);
    PluginProcessor b;
    restore(b, first);
    EXPECT_EQ(observe(b), observe(a));
    EXPECT_EQ(bytesOf(b), first);
    // Restoring also renews loadedKit, which would otherwise still hold the kit from before.
    EXPECT_EQ(b.loadedKit, b.currentKit());
    // One accepted restore takes the counter of a fresh processor from 0 to 2. The mutation tests
    // recognise acceptance by this change.
    EXPECT_EQ(b.sequence.load(), 2);
    // Restoring over itself changes nothing either.
    restore(a, first);
    EXPECT_EQ(bytesOf(a), first);
}

TEST(State, RestoreLeavesUndoHistoryAlone) {
    PluginProcessor a;
    makeBusy(a);
    PluginProcessor b;
    b.beginEdit();
    setValue(b, "c1_level", 3);
    b.endEdit();
    restore(b, bytesOf(a));
    // The one edit must remain: a restore neither clears the stack nor adds a step.
    EXPECT_EQ(b.undoStack.size(), 1u);
}

// Blocks the reader refuses: nothing changes at all.
TEST(State, RefusedBlocksChangeNothing) {
    PluginProcessor source;
    makeBusy(source);
    const std::string good = bytesOf(source);
    // Drops the 8 header bytes in front and the final zero behind, 9 bytes in all.
    const std::string xml = good.substr(8, good.size() - 9);
    std::string wrongMagic = good;
    wrongMagic[3] = '?';
    std::string otherRoot = xml;
    // Both replacements are as long as what they replace, 10 and 12 characters. XML allows blanks
    // before the end of a tag, so only the root's name changes.
    otherRoot.replace(otherRoot.find("<TavoVivor"), 10, "<Other    ");
    otherRoot.replace(otherRoot.rfind("</TavoVivor>"), 12, "</Other    >");
    // The zero byte needs its explicit length, since a string built from the bare literal would be
    // empty. The block cut in half keeps its full length word; a word that is too large is no
    // reason to refuse, as the next test shows, but the XML in it is incomplete.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"empty", ""},
        {"magic only", "VC2!"},
        {"8 bytes", good.substr(0, 8)},
        {"wrong magic", wrongMagic},
        {"zero length", block(xml, 0)},
        {"negative length", block(xml, -1)},
        {"smallest negative length", block(xml, INT32_MIN)},
        {"zero byte first", block(std::string("\0", 1) + xml)},
        {"not XML", block("this is not xml at all")},
        {"no document element", block("<?xml version=\"1.0\"?>")},
        {"other root tag", block(otherRoot)},
        {"text not UTF-8", block("<TavoVivor kitName=\"\xff\xfe\"/>")},
        {"cut in the middle", good.substr(0, good.size() / 2)},
    };
    PluginProcessor p;
    makeBusy(p);
    // The source leaves this channel unnamed. Without the difference, a block accepted by mistake
    // would restore equal values and go unnoticed.
    p.channelNames[3] = "Kept";
    const Observed before = observe(p);
    const std::string beforeBytes = bytesOf(p);
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        restore(p, bytes);
        EXPECT_EQ(observe(p), before);
        // The bytes also cover what Observed leaves out, such as extra elements kept in the state.
        EXPECT_EQ(bytesOf(p), beforeBytes);
    }
    // The size is not zero here, so the null pointer itself has to be the reason to refuse.
    p.setStateInformation(nullptr, 100);
    EXPECT_EQ(observe(p), before);
}

TEST(State, HugeLengthWordReadsToTheEndOfTheData) {
    PluginProcessor source;
    makeBusy(source);
    std::string bytes = bytesOf(source);
    // Little-endian ff ff ff 7f is 0x7FFFFFFF, the largest positive 32-bit length. Adding the
    // header size to it in 32-bit signed arithmetic would overflow.
    for (int i = 4; i < 8; ++i)
        bytes[static_cast<size_t>(i)] = i == 7 ? '\x7f' : '\xff';
    bytes.pop_back();  // no final zero either
    PluginProcessor p;
    restore(p, bytes);
    EXPECT_EQ(observe(p), observe(source));
}

TEST(State, EarlierRootTagIsAcceptedAndWrittenProperly) {
    PluginProcessor p;
    // The other root tag is accepted on reading, but a save must write the current one.
    restore(p, block("<tavodrums kitName=\"OLD\"><PARAM id=\"c1_level\" value=\"7\"/></tavodrums>"));
    EXPECT_EQ(p.kitName, "OLD");
    EXPECT_EQ(valueOf(p, "c1_level"), 7);
    EXPECT_EQ(bytesOf(p).find("tavodrums"), std::string::npos);
    EXPECT_NE(bytesOf(p).find("<TavoVivor stateVersion=\"1\" kitName=\"OLD\">"), std::string::npos);
    // Case does not matter in the root tag either.
    restore(p, block("<TAVOVIVOR kitName=\"UPPER\"/>"));
    EXPECT_EQ(p.kitName, "UPPER");
}

TEST(State, MissingPartsTakeDefaults) {
    PluginProcessor p;
    // Starting from a busy processor proves that the defaults below come from the restore and not
    // from construction.
    makeBusy(p);
    restore(p, block("<TavoVivor/>"));
    EXPECT_EQ(p.kitName, "INIT");
    EXPECT_EQ(p.presetBank, -1);
    EXPECT_EQ(p.presetIndex, -1);
    EXPECT_FALSE(p.presetRandom);
    // Every host parameter without a PARAM takes its default.
    EXPECT_EQ(valueOf(p, "master_level"), tavo::host::globalParams()[0].def);
    EXPECT_EQ(valueOf(p, "c2_mute"), 0);
    EXPECT_EQ(valueOf(p, "c1_tone_pitch"), 120);
    // Without SETUP the setup values stay, but every name is cleared.
    EXPECT_EQ(p.midiChannel.load(), 10);
    EXPECT_EQ(p.midiNote[0].load(), 60);
    EXPECT_EQ(p.output[0].load(), 6);
    for (const auto& name : p.channelNames)
        EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(p.loadedKit, p.currentKit());
}

// One SETUP text and what a single channel must hold after reading it. The channel member counts
// from 0, the index attribute in the text from 1.
struct SetupCase {
    const char* what;
    std::string setup;  // the SETUP element's text
    int channel;        // 0..5, the channel to look at
    int note, curve, chromatic, chromaticChannel, output;
    juce::String name;
    int midiChannel;
};

TEST(State, SetupValuesAreClampedAndDefaulted) {
    // Integers are read leniently: leading blanks and a plus sign are skipped and reading stops at
    // the first character that does not fit. So " 4x" is 4, "+50" is 50, "2.9" is 2 and "three" is
    // 0. Clamping comes after that, which turns note 200 into 127 and output 9 into 6.
    const std::vector<SetupCase> cases = {
        {"index only", "<SETUP><CHANNEL index=\"2\"/></SETUP>", 1, 37, 0, 0, 2, 0, "", 0},
        {"out of range", "<SETUP midiChannel=\"99\"><CHANNEL index=\"3\" midiNote=\"200\" velocityCurve=\"-3\" "
                         "chromatic=\"5\" chromaticChannel=\"0\" output=\"9\"/></SETUP>",
         2, 127, 0, 1, 1, 6, "", 16},
        {"negative midi channel", "<SETUP midiChannel=\"-4\"><CHANNEL index=\"1\" chromatic=\"-1\"/></SETUP>", 0, 36,
         0, 0, 1, 0, "", 0},
        {"JUCE-style integers", "<SETUP midiChannel=\" 7abc\"><CHANNEL index=\" 4x\" midiNote=\"+50\" "
                                "velocityCurve=\"2.9\" output=\"three\"/></SETUP>",
         3, 50, 2, 0, 4, 0, "", 7},
        {"huge numbers saturate", "<SETUP midiChannel=\"99999999999999999999\"><CHANNEL index=\"5\" "
                                  "midiNote=\"-99999999999999999999\" chromaticChannel=\"4294967298\"/></SETUP>",
         4, 0, 0, 0, 16, 0, "", 16},
        {"cleaned name", "<SETUP><CHANNEL index=\"6\" name=\"  Tom&#9;Tom and a long tail\"/></SETUP>", 5, 41, 0, 0, 6,
         0, "TomTom and a lon", 0},
        {"later child wins", "<SETUP><CHANNEL index=\"1\" midiNote=\"50\"/><OTHER index=\"1\" midiNote=\"51\"/></SETUP>",
         0, 51, 0, 0, 1, 0, "", 0},
        {"first SETUP is read", "<SETUP midiChannel=\"3\"><CHANNEL index=\"1\" midiNote=\"70\"/></SETUP>"
                                "<SETUP midiChannel=\"4\"><CHANNEL index=\"1\" midiNote=\"71\"/></SETUP>",
         0, 70, 0, 0, 1, 0, "", 3},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.what);
        PluginProcessor p;
        // Busy values show which attributes fall back to defaults: with the index alone, channel 1
        // must go from note 62 to 37, not stay at 62.
        makeBusy(p);
        const Observed before = observe(p);
        restore(p, block("<TavoVivor kitName=\"K\">" + c.setup + "</TavoVivor>"));
        // In the case of the later child, the second element has another tag name and still sets
        // the note to 51: the index attribute counts, not the tag.
        EXPECT_EQ(p.midiNote[c.channel].load(), c.note);
        EXPECT_EQ(p.velocityCurve[c.channel].load(), c.curve);
        EXPECT_EQ(p.chromatic[c.channel].load(), c.chromatic);
        // 4294967298 is 2^32 + 2 and would wrap to 2 in 32 bits. The expected 16 shows that it
        // saturates first and is then clamped.
        EXPECT_EQ(p.chromaticChannel[c.channel].load(), c.chromaticChannel);
        EXPECT_EQ(p.output[c.channel].load(), c.output);
        // Cleaning removes the tab and the leading blanks, then keeps 16 characters: "TomTom and a
        // lon" is exactly that long.
        EXPECT_EQ(p.channelNames[static_cast<size_t>(c.channel)], c.name);
        EXPECT_EQ(p.midiChannel.load(), c.midiChannel);
        // Channels the SETUP does not name keep their setup values.
        const int other = c.channel == 0 ? 1 : 0;
        // The neighbour is checked only if the text does not name it, so a case that names several
        // channels would not fail here.
        if (c.setup.find("index=\"" + std::to_string(other + 1) + "\"") == std::string::npos) {
            EXPECT_EQ(p.midiNote[other].load(), before.notes[static_cast<size_t>(other)]);
            EXPECT_EQ(p.output[other].load(), before.outputs[static_cast<size_t>(other)]);
        }
        expectInRange(p);
    }
}

TEST(State, ChannelsWithoutAValidIndexAreSkipped) {
    PluginProcessor p;
    makeBusy(p);
    const Observed before = observe(p);
    // The indices 7, missing and 0 all lie outside 1 to 6. The notes 1, 2 and 3 occur nowhere in
    // the busy state, so a stray write would show.
    restore(p, block("<TavoVivor><SETUP midiChannel=\"10\"><CHANNEL index=\"7\" midiNote=\"1\"/>"
                     "<CHANNEL midiNote=\"2\"/><CHANNEL index=\"0\" midiNote=\"3\"/></SETUP></TavoVivor>"));
    EXPECT_EQ(observe(p).notes, before.notes);
    EXPECT_EQ(observe(p).outputs, before.outputs);
    EXPECT_EQ(observe(p).curves, before.curves);
}

TEST(State, DuplicateSetupIsDroppedAndNotWrittenAgain) {
    PluginProcessor p;
    restore(p, block("<TavoVivor><SETUP midiChannel=\"3\"/><SETUP midiChannel=\"4\"/></TavoVivor>"));
    EXPECT_EQ(p.midiChannel.load(), 3);
    const std::string text = bytesOf(p);
    // The first and last occurrence coincide when there is a single SETUP, so a dropped duplicate
    // must not linger in the saved tree.
    EXPECT_EQ(text.find("<SETUP"), text.rfind("<SETUP"));
}

TEST(State, ParameterValuesAreLimited) {
    PluginProcessor p;
    // Finite values are limited and rounded: 999 becomes 255, -5 becomes 0 and 12.4 becomes 12. A
    // PARAM without a value takes the default, 90 for the echo tempo.
    restore(p, block("<TavoVivor><PARAM id=\"c1_tone_pitch\" value=\"999\"/><PARAM id=\"c1_level\" value=\"-5\"/>"
                     "<PARAM id=\"c2_level\" value=\"nan\"/><PARAM id=\"c3_level\" value=\"inf\"/>"
                     "<PARAM id=\"c4_level\" value=\"-inf\"/><PARAM id=\"c5_level\" value=\"1e40\"/>"
                     "<PARAM id=\"c6_level\" value=\"12.4\"/><PARAM id=\"echo_tempo\"/></TavoVivor>"));
    EXPECT_EQ(valueOf(p, "c1_tone_pitch"), 255);
    EXPECT_EQ(valueOf(p, "c1_level"), 0);
    EXPECT_EQ(valueOf(p, "c6_level"), 12);
    EXPECT_EQ(valueOf(p, "echo_tempo"), 90);
    // For nan, the infinities and 1e40, which is beyond the largest float of about 3.4e38, no
    // exact result is demanded, only a finite one within the range.
    expectInRange(p);
}

TEST(State, UnknownAttributesAndChildrenSurviveASave) {
    PluginProcessor p;
    restore(p, block("<TavoVivor future=\"yes\" kitName=\"K\"><EXTRA a=\"1\"/>"
                     "<PARAM id=\"c1_level\" value=\"9\"/></TavoVivor>"));
    const std::string text = bytesOf(p);
    // The unknown attribute stays in front, and the known ones are expected behind it although
    // kitName was read with no stateVersion before it.
    EXPECT_NE(text.find("<TavoVivor future=\"yes\" stateVersion=\"1\" kitName=\"K\">"), std::string::npos);
    EXPECT_NE(text.find("<EXTRA a=\"1\"/>"), std::string::npos);
    EXPECT_LT(text.find("<EXTRA"), text.find("<SETUP"));
}

// Mutated state blocks never crash the reader, and whatever it restores is in range.
TEST(State, MutatedBlocksRestoreOnlyValuesInRange) {
    PluginProcessor source;
    makeBusy(source);
    const std::string good = bytesOf(source);
    // The standard fixes the output of mt19937 for a given seed, so a failing round, named by the
    // trace, can be repeated.
    std::mt19937 rng(7031u);
    const char* fragments[] = {"\"", "<", ">", "/>", "=\"", "-", "99999999999", "&#1;", "nan", "SETUP", "<SETUP>",
                               "CHANNEL", "index=\"1\" ", "\xc3", "\0", "1e9", "</TavoVivor>"};
    // One processor serves all rounds, so each accepted state is read over whatever the earlier
    // ones left behind.
    PluginProcessor p;
    int accepted = 0;
    for (int i = 0; i < 1200; ++i) {
        std::string b = good;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const size_t pos = rng() % b.size();
            switch (rng() % 6) {
                case 0: b[pos] = static_cast<char>(rng()); break;
                case 1: b[pos] = static_cast<char>(b[pos] ^ (1 << (rng() % 8))); break;
                case 2: b.erase(pos, 1 + rng() % 40); break;
                case 3: {
                    const char* f = fragments[rng() % std::size(fragments)];
                    // strlen gives 0 for the fragment that is a single zero byte; the minimum of 1
                    // makes sure that this byte is inserted.
                    b.insert(pos, f, std::max<size_t>(1, std::strlen(f)));
                    break;
                }
                case 4:
                    // Up to ten digits go in front of a digit behind the header, which makes
                    // numbers too large for 32 bits.
                    if (pos > 8 && std::isdigit(static_cast<unsigned char>(b[pos])))
                        b.insert(pos, std::to_string(rng()));
                    break;
                default: b.resize(pos); break;
            }
            // A cut at position 0 empties the block, and the next edit would then take a remainder
            // by zero when choosing its position.
            if (b.empty())
                b = "VC2!";
        }
        SCOPED_TRACE(i);
        const int before = p.sequence.load();
        restore(p, b);
        // The processor is reused, so acceptance shows as a change from this round's starting
        // count and not as a fixed number.
        accepted += p.sequence.load() != before ? 1 : 0;
        expectInRange(p);
        // Without this stop, one value out of range could fail again in the rounds that follow.
        if (HasFatalFailure())
            return;
    }
    // The mutations reach both the refusals and the value readers.
    EXPECT_GT(accepted, 100);
    // Together the bounds demand at least 101 accepted and at least 101 refused blocks out of
    // 1200.
    EXPECT_LT(accepted, 1100);
}


// What a restore accepted, its next save writes again: that save read into a
// fresh processor gives the same state and saves to the same bytes.
void expectSaveReadsBackTheSame(const std::string& bytes) {
    // If the bytes are refused, this processor stays fresh and the check runs on a fresh state
    // instead, so refused blocks may be passed as well.
    PluginProcessor first;
    restore(first, bytes);
    const std::string saved = bytesOf(first);
    PluginProcessor second;
    restore(second, saved);
    EXPECT_EQ(observe(second), observe(first));
    // Compared with the first save and not with the input, which may be laid out differently and
    // still hold the same state.
    EXPECT_EQ(bytesOf(second), saved);
}

// A state whose root holds `levels` - 1 nested elements below it.
std::string nestedState(int levels) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TavoVivor kitName=\"DEEP\">";
    // The root is level 1, so the loop starts at 1: 64 levels give 63 nested elements.
    for (int i = 1; i < levels; ++i)
        xml += "<X>";
    for (int i = 1; i < levels; ++i)
        xml += "</X>";
    return block(xml + "</TavoVivor>\r\n");
}

TEST(State, DeeplyNestedStatesAreRefusedBeforeParsing) {
    PluginProcessor p;
    makeBusy(p);
    const Observed before = observe(p);
    // Far above the limit: the parser alone would overflow the stack here.
    for (int levels : {65, 1000, 20000, 100000, 400000}) {
        SCOPED_TRACE(levels);
        // 65 is one level more than the 64 accepted below, so the first round pins the exact edge
        // of the limit.
        restore(p, nestedState(levels));
        EXPECT_EQ(observe(p), before);
    }
    // At the limit the state loads, keeps its nesting and saves readably.
    restore(p, nestedState(64));
    EXPECT_EQ(p.kitName, "DEEP");
    const std::string saved = bytesOf(p);
    // Searching for "<X>" finds opening tags only, neither the closing nor the self-closing form.
    int kept = 0;
    for (auto at = saved.find("<X>"); at != std::string::npos; at = saved.find("<X>", at + 1))
        ++kept;
    EXPECT_EQ(kept, 62);  // the innermost element is written as <X/>
    expectSaveReadsBackTheSame(nestedState(64));
}

TEST(State, LargestStatesTheProgramWritesStillLoad) {
    PluginProcessor source;
    makeBusy(source);
    // Each name is 16 characters long, the most a channel name may hold, but takes 20 bytes in
    // UTF-8. A limit counted in bytes would cut it.
    for (int c = 0; c < 6; ++c)
        source.channelNames[static_cast<size_t>(c)] = juce::String::fromUTF8("\xf0\x9f\xa5\x81\xc3\xa4<&>\"'ABCDEFGHI");
    // Quotes, markup, a control character, line breaks and 4000 more characters must all come
    // back: unlike a channel name, a kit name is neither cleaned nor shortened here.
    source.kitName = juce::String::fromUTF8("\xc3\xa4<&>\"'\x01\t\r\n ") + juce::String::repeatedString("K", 4000);
    // The bank is not negative, so both attributes are written, and the index comes back even at
    // its lowest value.
    source.presetBank = INT_MAX;
    source.presetIndex = INT_MIN;
    const std::string bytes = bytesOf(source);
    PluginProcessor p;
    restore(p, bytes);
    EXPECT_EQ(observe(p), observe(source));
    EXPECT_EQ(bytesOf(p), bytes);
}

TEST(State, StatesOverTheSizeLimitAreRefused) {
    PluginProcessor p;
    const Observed before = observe(p);
    // The text is well formed and has the right root tag, so only its size can be the reason to
    // refuse.
    restore(p, block("<TavoVivor kitName=\"" + std::string(5 * 1024 * 1024, 'K') + "\"/>"));
    EXPECT_EQ(observe(p), before);
}

// A block from a busy processor with one text replaced.
std::string busyStateWith(const std::string& from, const std::string& to) {
    PluginProcessor source;
    makeBusy(source);
    // Callers search for the value "7.0" of this parameter; setting it here makes sure the text is
    // there.
    setValue(source, "c1_level", 7);
    const std::string good = bytesOf(source);
    std::string xml = good.substr(8, good.size() - 9);
    const auto at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE does not stop the function, and replace would throw with npos as its position.
    if (at != std::string::npos)
        xml.replace(at, from.size(), to);
    // Framing the text anew gives a length word that fits the changed text, so only the replaced
    // part can cause a refusal.
    return block(xml);
}

TEST(State, RepeatedAttributesAreRefusedSoNoValueChangesAtTheNextSave) {
    // XML allows an attribute only once per tag. Given 7.0 and 30 for the same value, reader and
    // writer could settle on different ones, so the whole block is refused. The last case mixes
    // both kinds of quotes, which must not hide the repetition.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"value twice", busyStateWith("id=\"c1_level\" value=\"7.0\"", "id=\"c1_level\" value=\"7.0\" value=\"30\"")},
        {"id twice", busyStateWith("id=\"c1_level\" value=\"7.0\"", "id=\"c1_level\" id=\"c2_level\" value=\"7.0\"")},
        {"kit name twice", busyStateWith("kitName=", "kitName=\"OTHER\" kitName=")},
        {"channel name twice", busyStateWith("name=\"Name 1\"", "name=\"Name 1\" name=\"Second\"")},
        {"unknown attribute twice", busyStateWith("<SETUP ", "<SETUP extra=\"1\" extra='2' ")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        PluginProcessor p;
        const Observed before = observe(p);
        restore(p, bytes);
        EXPECT_EQ(observe(p), before);
        expectSaveReadsBackTheSame(bytes);
    }
    // The same state without the repetition loads.
    PluginProcessor p;
    // Replacing the text by itself takes the same path as the cases above, which ties their
    // refusal to the repetition.
    restore(p, busyStateWith("id=\"c1_level\" value=\"7.0\"", "id=\"c1_level\" value=\"7.0\""));
    EXPECT_EQ(valueOf(p, "c1_level"), 7);
}

TEST(State, InvalidUtf8IsRefusedWhereverItStands) {
    // A lead byte of 0xC1 could only encode a character below U+0080 in two bytes, which UTF-8
    // forbids because one byte is enough.
    const std::string overlong = "\xc1\xb2";
    // The last three cases are plain ASCII in the block and become invalid only when the reference
    // is resolved, so checking the raw bytes does not catch them. 1114112 is 0x110000, one above
    // the highest code point.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"element name", busyStateWith("<SETUP ", "<X" + overlong + "/><SETUP ")},
        {"attribute name", busyStateWith("<SETUP ", "<SETUP a" + overlong + "=\"1\" ")},
        {"kit name", busyStateWith("kitName=\"", "kitName=\"A" + overlong)},
        {"channel name", busyStateWith("name=\"Name 1\"", "name=\"Na" + overlong + "me\"")},
        {"overlong slash", busyStateWith("name=\"Name 1\"", "name=\"\xc0\xaf\"")},
        {"overlong three bytes", busyStateWith("name=\"Name 1\"", "name=\"\xe0\x80\xaf\"")},
        {"encoded surrogate", busyStateWith("name=\"Name 1\"", "name=\"\xed\xa0\x80\"")},
        {"above U+10FFFF", busyStateWith("name=\"Name 1\"", "name=\"\xf4\x90\x80\x80\"")},
        {"five-byte form", busyStateWith("name=\"Name 1\"", "name=\"\xf8\x88\x80\x80\x80\"")},
        {"lone continuation", busyStateWith("name=\"Name 1\"", "name=\"\x80\"")},
        {"cut sequence", busyStateWith("name=\"Name 1\"", "name=\"\xe2\x82\"")},
        {"reference to a surrogate", busyStateWith("name=\"Name 1\"", "name=\"&#xD800;\"")},
        {"reference to NUL", busyStateWith("name=\"Name 1\"", "name=\"&#0;\"")},
        {"reference above U+10FFFF", busyStateWith("name=\"Name 1\"", "name=\"&#1114112;\"")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        PluginProcessor p;
        const Observed before = observe(p);
        restore(p, bytes);
        EXPECT_EQ(observe(p), before);
        expectSaveReadsBackTheSame(bytes);
    }
    // Valid characters beyond ASCII, as text and as references, load and keep.
    const auto good = busyStateWith("name=\"Name 1\"", "name=\"K\xc3\xa4SE &#x1F941;\"");
    PluginProcessor p;
    restore(p, good);
    // The reference must arrive as the character itself, the same as if its UTF-8 bytes had been
    // written.
    EXPECT_EQ(p.channelNames[0], juce::String::fromUTF8("K\xc3\xa4SE \xf0\x9f\xa5\x81"));
    expectSaveReadsBackTheSame(good);
    expectSaveReadsBackTheSame(busyStateWith("<SETUP ", "<X\xc3\xa9 a\xc3\xa9=\"\xc3\xa9\"/><SETUP "));
}

TEST(State, EntitiesThatWouldExpandIntoElementsAreRefused) {
    // An entity can stand for markup and so bring in elements that the raw text does not show. In
    // the second case the reference has no declaration at all, and in the third its name contains
    // tags.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"doctype", busyStateWith("<TavoVivor", "<!DOCTYPE TavoVivor [<!ENTITY a \"<X/>\">]><TavoVivor")},
        {"declared entity", busyStateWith("<SETUP ", "&a;<SETUP ")},
        {"unknown entity naming markup", busyStateWith("<SETUP ", "&<X><X><X>;<SETUP ")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        PluginProcessor p;
        const Observed before = observe(p);
        restore(p, bytes);
        EXPECT_EQ(observe(p), before);
    }
}

// Mutated blocks as in the test above: whatever is accepted saves readably.
TEST(State, EveryAcceptedMutationSavesToAStateThatReadsBackTheSame) {
    PluginProcessor source;
    makeBusy(source);
    const std::string good = bytesOf(source);
    std::mt19937 rng(20261219);
    const char* fragments[] = {"value=\"3\" ", "id=\"c1_level\" ", "name=\"X\" ", "\xc1\xb2", "\xe0\x80\xaf",
                               "&#xD800;", "&amp;", "<X>", "</X>", "<!--c-->", "\xc3\xa9", "kitName=\"A\" "};
    int accepted = 0;
    for (int i = 0; i < 300; ++i) {
        std::string b = good;
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // Edits stay between the 8 header bytes and the final zero. Blocks never shrink here,
            // so the modulus stays positive.
            const size_t pos = 8 + rng() % (b.size() - 9);
            if (rng() % 4 == 0)
                b[pos] = static_cast<char>(rng());
            else
                b.insert(pos, fragments[rng() % std::size(fragments)]);
        }
        // Insertions make the text longer than the old length word says, so the frame is built
        // again around it.
        b = block(b.substr(8, b.size() - 9));
        SCOPED_TRACE(i);
        PluginProcessor p;
        const int before = p.sequence.load();
        restore(p, b);
        // A refused block would only repeat the check of a fresh state, so it is left out and not
        // counted.
        if (p.sequence.load() == before)
            continue;
        ++accepted;
        expectSaveReadsBackTheSame(b);
        // The helper uses EXPECT, whose failures are not fatal, so HasFatalFailure would not
        // notice them.
        if (HasFailure())
            return;
    }
    // At least 21 of the 300 blocks must be accepted, or the loop could pass with hardly anything
    // checked.
    EXPECT_GT(accepted, 20);
}


TEST(State, RestoredPresetFieldsThatNameNothingAreNoSource) {
    using Kind = PluginProcessor::PresetKind;
    const auto& banks = presets::kitBanks();
    // Calling back() on an empty vector is undefined, so the test ends here if there are no banks.
    ASSERT_FALSE(banks.empty());
    const int lastBank = static_cast<int>(banks.size()) - 1;
    const int kitsInLast = static_cast<int>(banks.back().kits.size());
    const int presetCount = static_cast<int>(presets::channelPresets().size());
    const int soundCount = static_cast<int>(presets::sounds().size());
    // Pairs stand on both sides of each edge: built-in banks count from 0, 100 takes user kits 0
    // to 99, 200 channel presets and 300 sounds. The limits come from the content itself, so the
    // table follows when it grows, and empty lists expect none.
    const std::vector<std::tuple<int, int, Kind>> cases = {
        {0, 0, Kind::bankKit},
        {lastBank, kitsInLast - 1, Kind::bankKit},
        {lastBank, kitsInLast, Kind::none},
        {lastBank + 1, 0, Kind::none},
        {0, -1, Kind::none},
        {100, 0, Kind::userKit},
        {100, 99, Kind::userKit},
        {100, 100, Kind::none},
        {200, 0, presetCount > 0 ? Kind::channelPreset : Kind::none},
        {200, presetCount, Kind::none},
        {300, soundCount - 1, soundCount > 0 ? Kind::sound : Kind::none},
        {300, soundCount, Kind::none},
        {-1, -1, Kind::none},
        {-1, 0, Kind::none},
        {99, 0, Kind::none},
        {INT_MAX, INT_MIN, Kind::none},
        {INT_MIN, INT_MAX, Kind::none},
        {100, INT_MIN, Kind::none},
        {300, INT_MAX, Kind::none},
    };
    for (const auto& [bank, index, kind] : cases) {
        // The fields come back from a state exactly as they were saved...
        PluginProcessor source;
        source.presetBank = bank;
        source.presetIndex = index;
        PluginProcessor p;
        restore(p, bytesOf(source));
        // A negative bank keeps both attributes out of the state, so {-1, 0} comes back as -1 and
        // -1. With a bank of 0 or more the index is kept even if negative, as in {100, INT_MIN}.
        EXPECT_EQ(p.presetBank, bank < 0 ? -1 : bank);
        EXPECT_EQ(p.presetIndex, bank < 0 ? -1 : index);
        // ...and only a pair that names something is a source.
        EXPECT_EQ(PluginProcessor::presetKind(bank, index), kind) << bank << " " << index;
    }
    // Extreme values written by hand, as the reader saturates them.
    PluginProcessor p;
    // Both numbers exceed 32 bits. Wrapping would turn the first into 1215752191; saturating gives
    // INT_MAX, which names no bank.
    restore(p, block("<TavoVivor presetBank=\"99999999999\" presetIndex=\"-99999999999\"/>"));
    EXPECT_EQ(p.presetBank, INT_MAX);
    EXPECT_EQ(p.presetIndex, INT_MIN);
    EXPECT_EQ(PluginProcessor::presetKind(p.presetBank, p.presetIndex), Kind::none);
}

}  // namespace
