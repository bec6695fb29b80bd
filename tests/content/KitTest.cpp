/*
 * Checks how kits and channels turn into JSON values and back. Writing cleans a channel's name but
 * leaves its numbers as they are; reading does the converting and clamping and fills in defaults,
 * so damaged or foreign input still gives values in range. A channel can be read from any value,
 * while a kit is refused unless it is an object with exactly six channels. The tests fill the
 * output variables with odd values first, so that a field the reader leaves untouched shows up as
 * a failure.
 */
#include "content/Kit.h"
#include "content/SafeJson.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tavo::Param;

// For texts that must be valid. A parse error is recorded as a failure, but the test goes on with
// whatever value came back.
juce::var parse(const char* text) {
    auto p = safejson::parse(juce::String::fromUTF8(text));
    EXPECT_TRUE(p.ok()) << p.error;
    return p.value;
}

// Needed for bytes above 0x7F, which juce::String's plain char constructor does not take as UTF-8.
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

// Property names in the order they were added, which is the order they are written in. The value
// must be an object.
std::vector<juce::String> keysOf(const juce::var& object) {
    std::vector<juce::String> keys;
    for (const auto& prop : object.getDynamicObject()->getProperties())
        keys.push_back(prop.name.toString());
    return keys;
}

TEST(KitTest, DefaultKitIsInitWithTableDefaults) {
    const Kit kit;
    EXPECT_EQ(kit.name, "INIT");
    EXPECT_EQ(Kit::kInitName, "INIT");
    EXPECT_EQ(kit.echoTempo, 90);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(kit.channels[c], tavo::ChannelParams());
        EXPECT_EQ(kit.velocityCurve[c], 0);
        EXPECT_TRUE(kit.channelNames[c].isEmpty());
    }
}

TEST(KitTest, CleanChannelName) {
    struct Case {
        juce::String in, out;
    };
    // The name is trimmed again after the cut: 15 letters, a space and more text are cut to 16
    // characters, and dropping the space leaves 15. The "SN\x07" literal is split because the A
    // that follows is a hex digit and would otherwise join the escape.
    const std::vector<Case> cases = {
        {"\tKICK \n", "KICK"},
        {"", ""},
        {utf8("\x01\x02  \x7f \x1f"), ""},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},     // 20 characters: first 16
        {"ABCDEFGHIJKLMNO PQRS", "ABCDEFGHIJKLMNO"},      // the cut leaves a space at the end
        {"SN\x07" "ARE", "SNARE"},                         // control character inside
        {utf8("K\xc3\xa4SE"), utf8("K\xc3\xa4SE")},        // non-ASCII kept
        // 17 two-byte characters: 16 kept (code points, not bytes)
        {utf8("\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"
              "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"),
         utf8("\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"
              "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4")},
        {"  TOM 1  ", "TOM 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kit::cleanChannelName(c.in), c.out) << c.in;
}

TEST(KitTest, ChannelObjectKeysInFixedOrder) {
    tavo::ChannelParams params;
    const auto named = Kit::channelToVar(params, 3, "  KICK\t");
    // The order is part of the format, so the whole list is compared. There is no echo_bpm key:
    // the tempo is stored once per kit as echo_tempo.
    const std::vector<juce::String> expected = {
        "name", "noise_filter_type", "noise_filter_freq", "noise_filter_res", "noise_attack",
        "noise_atk_mode", "noise_decay_type", "noise_decay", "noise_dec_lo", "dist_amount",
        "dist_type", "eq_gain", "eq_freq", "echo_feedback", "echo_amount", "level", "tone_wave",
        "tone_spectra", "tone_timb_env", "tone_timbre", "tone_timb_dec", "tone_punch",
        "tone_decay_type", "tone_decay", "tone_dec_lo", "tone_pitch", "tone_bend",
        "tone_bend_time", "click_level", "click_type", "mix", "mute_group", "noise_filter_env",
        "pan", "velocity_curve"};
    EXPECT_EQ(keysOf(named), expected);
    EXPECT_EQ(named["name"].toString(), "KICK");
    EXPECT_EQ(static_cast<int>(named["velocity_curve"]), 3);

    // An empty name, or one of control characters and spaces only, has no "name" key.
    for (const auto& name : {juce::String(), utf8(" \x01\t \x7f ")}) {
        const auto unnamed = Kit::channelToVar(params, 0, name);
        // The same list without its first key, "name"; everything else is still written, in the
        // same order.
        EXPECT_EQ(keysOf(unnamed), std::vector<juce::String>(expected.begin() + 1, expected.end()));
        tavo::ChannelParams back;
        int curve = -1;
        // Not empty beforehand, so the check below proves that a missing name clears the old one.
        juce::String backName = "x";
        Kit::channelFromVar(unnamed, back, curve, backName);
        EXPECT_TRUE(backName.isEmpty());
    }
}

// Clamping happens on reading only. A pitch of 999 is written as it is and would come back as 255.
TEST(KitTest, ChannelToVarWritesValuesUnclamped) {
    tavo::ChannelParams params;
    params[Param::tone_pitch] = 999;
    params[Param::pan] = -3;
    const auto v = Kit::channelToVar(params, 9, {});
    EXPECT_EQ(static_cast<int>(v["tone_pitch"]), 999);
    EXPECT_EQ(static_cast<int>(v["pan"]), -3);
    EXPECT_EQ(static_cast<int>(v["velocity_curve"]), 9);
}

TEST(KitTest, ChannelFromVarConvertsAndClamps) {
    struct Case {
        const char* json;
        Param param;
        int expected;
    };
    // A missing key gives the parameter's default, such as 120 for tone_pitch, whereas a key that
    // is present but null or an array gives 0. Numbers too large for an int end at the parameter's
    // limit, 50 for level, and do not wrap around.
    const std::vector<Case> cases = {
        {R"({"echo_bpm": 300})", Param::echo_bpm, 90},           // never read
        {R"({"tone_pitch": 300})", Param::tone_pitch, 255},
        {R"({"pan": -4})", Param::pan, 0},
        {R"({"level": "17"})", Param::level, 17},                 // text converts
        {R"({"level": 12.9})", Param::level, 12},                 // truncated
        {R"({"level": true})", Param::level, 1},
        {R"({"level": null})", Param::level, 0},
        {R"({"level": [5]})", Param::level, 0},
        {R"({"level": 99999999999999})", Param::level, 50},       // int64 saturates
        {R"({"level": -99999999999999})", Param::level, 0},
        {R"({"level": 1e300})", Param::level, 50},                // huge double saturates
        {R"({"level": "99999999999999999999"})", Param::level, 50},
        {R"({"tone_wave": 39, "unknown": 4})", Param::tone_wave, 39},
        {R"({})", Param::tone_pitch, 120},
    };
    for (const auto& c : cases) {
        tavo::ChannelParams params;
        // Outside every range, so a parameter that is skipped instead of reset to its default
        // cannot pass.
        params[c.param] = -77;
        int curve = -1;
        juce::String name = "old";
        Kit::channelFromVar(parse(c.json), params, curve, name);
        EXPECT_EQ(params[c.param], c.expected) << c.json;
        EXPECT_EQ(curve, 0) << c.json;
        EXPECT_TRUE(name.isEmpty()) << c.json;
    }
}

TEST(KitTest, ChannelFromVarCurveNameAndNonObjects) {
    struct Case {
        juce::var value;
        int curve;
        juce::String name;
    };
    // The curve is clamped to 0..5 and may be given as text. A number is accepted as a name, and a
    // name is cleaned on reading too. Values that are not objects give a complete default channel
    // instead of an error.
    const std::vector<Case> cases = {
        {parse(R"({"velocity_curve": 9})"), 5, ""},
        {parse(R"({"velocity_curve": -2})"), 0, ""},
        {parse(R"({"velocity_curve": "3", "name": "\tKICK \n"})"), 3, "KICK"},
        {parse(R"({"name": 12})"), 0, "12"},
        {parse(R"({"name": {"a": 1}})"), 0, ""},   // an object is no name
        {juce::var(5), 0, ""},
        {juce::var("text"), 0, ""},
        {juce::var(), 0, ""},
        {parse("[1, 2]"), 0, ""},
    };
    for (const auto& c : cases) {
        tavo::ChannelParams params;
        // No case carries a level, so this 3 must be replaced by the default.
        params[Param::level] = 3;
        int curve = -1;
        juce::String name = "old";
        Kit::channelFromVar(c.value, params, curve, name);
        EXPECT_EQ(params, tavo::ChannelParams());
        EXPECT_EQ(curve, c.curve);
        EXPECT_EQ(name, c.name);
    }
}

TEST(KitTest, ChannelRoundTrip) {
    tavo::ChannelParams params;
    for (int i = 0; i < tavo::kNumParams; ++i)
        params[i] = (i * 7) % (tavo::paramTable()[i].max + 1);
    // Has no key in the written object, so the 300 is lost and the default 90 comes back, as
    // expected below.
    params[Param::echo_bpm] = 300;
    tavo::ChannelParams back;
    int curve = 0;
    juce::String name;
    Kit::channelFromVar(Kit::channelToVar(params, 4, " TOM 2\n"), back, curve, name);
    auto expected = params;
    expected[Param::echo_bpm] = 90;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(curve, 4);
    EXPECT_EQ(name, "TOM 2");
}

// Builds a kit text whose channel levels are 10, 11, 12 and so on, so that a test can tell the
// channels apart. The extra text goes in front of "channels" and must bring its own trailing
// comma.
juce::String kitJson(int numChannels, const char* extra = "") {
    juce::String channels;
    for (int i = 0; i < numChannels; ++i)
        channels << (i ? ", " : "") << "{\"level\": " << (10 + i) << "}";
    return juce::String("{") + extra + "\"channels\": [" + channels + "]}";
}

TEST(KitTest, FromVarNeedsExactlySixChannels) {
    // Too few, too many and no channels, "channels" as an object, missing or a number, and a
    // top-level array of six.
    const std::vector<juce::String> notKits = {
        kitJson(5), kitJson(7), kitJson(0), R"({"name": "X", "channels": {"a": 1}})",
        R"({"name": "X"})", R"({"channels": 6})", "[1, 2, 3, 4, 5, 6]"};
    for (const auto& text : notKits)
        EXPECT_FALSE(Kit::fromVar(safejson::parse(text).value).has_value()) << text;
    EXPECT_FALSE(Kit::fromVar(juce::var(3)).has_value());
    EXPECT_TRUE(Kit::fromVar(safejson::parse(kitJson(6)).value).has_value());
}

TEST(KitTest, FromVarNameAndEchoTempo) {
    struct Case {
        juce::String extra;
        juce::String name;
        int tempo;
    };
    // A missing tempo gives 90 but a null one gives 0, and numbers are clamped to 0..570. An empty
    // kit name becomes INIT; any other is kept with its spaces, unlike a channel name.
    const std::vector<Case> cases = {
        {"", "INIT", 90},
        {R"("name": "", )", "INIT", 90},
        {R"("name": "  my kit  ", "echo_tempo": 1000, )", "  my kit  ", 570},  // name not cleaned
        {R"("echo_tempo": -5, "name": "A", )", "A", 0},
        {R"("echo_tempo": "120", )", "INIT", 120},
        {R"("echo_tempo": null, )", "INIT", 0},
    };
    for (const auto& c : cases) {
        const auto kit = Kit::fromVar(safejson::parse(kitJson(6, c.extra.toRawUTF8())).value);
        ASSERT_TRUE(kit.has_value()) << c.extra;
        EXPECT_EQ(kit->name, c.name) << c.extra;
        EXPECT_EQ(kit->echoTempo, c.tempo) << c.extra;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(kit->channels[i][Param::level], 10 + i);
    }
}

// Only the number of elements decides whether this is a kit. The 7 in third place becomes a
// default channel, and the channels after it keep their positions.
TEST(KitTest, FromVarChannelThatIsNotAnObject) {
    const auto kit = Kit::fromVar(parse(
        R"({"name": "K", "channels": [{"name": "A", "level": 1}, {"level": 2}, 7,)"
        R"( {"level": 4}, {"level": 5}, {"level": 6, "velocity_curve": 2}]})"));
    ASSERT_TRUE(kit.has_value());
    EXPECT_EQ(kit->channels[2], tavo::ChannelParams());
    EXPECT_EQ(kit->velocityCurve[2], 0);
    EXPECT_TRUE(kit->channelNames[2].isEmpty());
    EXPECT_EQ(kit->channelNames[0], "A");
    EXPECT_EQ(kit->channels[3][Param::level], 4);
    EXPECT_EQ(kit->velocityCurve[5], 2);
}

TEST(KitTest, KitObjectKeyOrderAndRoundTripThroughText) {
    Kit kit;
    kit.name = "ROUND TRIP";
    kit.echoTempo = 133;
    for (int c = 0; c < 6; ++c) {
        kit.channels[c][Param::tone_pitch] = 100 + c;
        // Gives 0 to 5, every curve the reader accepts, so none is clamped on the way back.
        kit.velocityCurve[c] = c % 6;
        kit.channelNames[c] = "CH " + juce::String(c + 1);
    }
    // One unnamed channel, whose "name" key is left out, so the round trip also covers a missing
    // name.
    kit.channelNames[4] = {};
    const auto v = Kit::toVar(kit);
    EXPECT_EQ(keysOf(v), (std::vector<juce::String>{"name", "echo_tempo", "channels"}));
    // Both layouts of the text must read back to the same kit.
    for (const bool oneLine : {false, true}) {
        const auto text = safejson::toJson(v, oneLine);
        const auto back = Kit::fromVar(safejson::parse(text).value);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, kit);
    }
}

}  // namespace
