// Seeded random mutations of JSON texts (a USER bank file, a clipboard channel)
// through safejson::parse and the kit readers: no crash, no out-of-bounds read
// (the suites also run under the address sanitizer), every refusal named by an
// error text, and every kit read back with its values in range.

#include "content/Kit.h"
#include "content/SafeJson.h"
#include "content/UserBank.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Characters that steer a JSON parser: brackets, quotes, escapes, number parts.
constexpr char kSyntax[] = "{}[]\",:\\-+.eE0123456789 \tnulltruefalse/u'";

void mutate(std::string& s, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 5);
    for (int e = 0; e < edits; ++e) {
        auto pos = [&] { return s.empty() ? size_t{0} : static_cast<size_t>(rng() % s.size()); };
        const auto syntax = [&] { return kSyntax[rng() % (sizeof(kSyntax) - 1)]; };
        switch (rng() % 8) {
            case 0:
                if (!s.empty())
                    s[pos()] = syntax();
                break;
            case 1:
                if (!s.empty())
                    s[pos()] = static_cast<char>(rng());
                break;
            case 2:
                s.insert(pos(), 1, syntax());
                break;
            case 3:
                if (!s.empty())
                    s.erase(pos(), 1 + rng() % 8);
                break;
            case 4:
                s.resize(pos());  // cut short
                break;
            case 5: {
                // A run of one character: long numbers, deep brackets, long strings.
                const char c = syntax();
                s.insert(pos(), 1 + rng() % 120, c);
                break;
            }
            case 6:
                if (!s.empty()) {
                    // Duplicate a slice somewhere else.
                    const size_t from = pos();
                    const std::string slice = s.substr(from, 1 + rng() % 40);
                    s.insert(pos(), slice);
                }
                break;
            default: {
                static const char* const kPieces[] = {"\\u", "\\ud800", "\\udc00", "\\u0000", "1e999",
                                                      "-", "1e", "0.", "\xc3", "\xed\xa0\x80", "\"\"",
                                                      "99999999999999999999", "-0.0e-0009"};
                s.insert(pos(), kPieces[rng() % (sizeof(kPieces) / sizeof(kPieces[0]))]);
                break;
            }
        }
    }
}

void expectKitInRange(const Kit& kit) {
    EXPECT_GE(kit.echoTempo, 0);
    EXPECT_LE(kit.echoTempo, Kit::kMaxEchoTempo);
    EXPECT_FALSE(kit.name.isEmpty());
    for (int c = 0; c < Kit::kNumChannels; ++c) {
        const auto ch = static_cast<size_t>(c);
        EXPECT_GE(kit.velocityCurve[ch], 0);
        EXPECT_LE(kit.velocityCurve[ch], Kit::kMaxVelocityCurve);
        EXPECT_LE(kit.channelNames[ch].length(), Kit::kMaxChannelNameLength);
        for (int p = 0; p < tavo::kNumParams; ++p) {
            ASSERT_GE(kit.channels[ch][p], 0) << tavo::paramTable()[p].name;
            ASSERT_LE(kit.channels[ch][p], tavo::paramTable()[p].max) << tavo::paramTable()[p].name;
        }
    }
}

std::string seedText(int i) {
    Kit kit;
    kit.name = "KIT " + juce::String(i);
    kit.echoTempo = 60 + i % 400;
    for (int c = 0; c < Kit::kNumChannels; ++c) {
        const auto ch = static_cast<size_t>(c);
        kit.channelNames[ch] = juce::String::fromUTF8("K\xc3\xa4") + juce::String(c);
        kit.velocityCurve[ch] = (i + c) % 6;
        kit.channels[ch][tavo::Param::tone_pitch] = (i * 7 + c) % 256;
    }
    juce::Array<juce::var> slots;
    slots.add(Kit::toVar(kit));
    auto* root = new juce::DynamicObject();
    juce::var doc(root);
    root->setProperty("format", UserBank::kFormat);
    root->setProperty("version", 1);
    root->setProperty("slots", slots);
    return safejson::toJson(doc, i % 2 == 0).toStdString();
}

}  // namespace

TEST(JsonFuzz, MutatedTextsParseOrAreRefusedWithAnError) {
    std::mt19937 rng(3605u);
    int refused = 0;
    int kits = 0;
    std::vector<std::string> seeds;
    for (int i = 0; i < 6; ++i)
        seeds.push_back(seedText(i));
    for (int i = 0; i < 600; ++i) {
        std::string text = seeds[static_cast<size_t>(i) % seeds.size()];
        mutate(text, rng);
        const auto parsed = safejson::parse(text.data(), text.size());
        if (!parsed.ok()) {
            ++refused;
            EXPECT_TRUE(parsed.value.isVoid());
            continue;
        }
        EXPECT_TRUE(parsed.value.isObject() || parsed.value.isArray());
        if (const auto* list = parsed.value["slots"].getArray()) {
            for (const auto& element : *list) {
                if (const auto kit = Kit::fromVar(element)) {
                    ++kits;
                    expectKitInRange(*kit);
                }
                tavo::ChannelParams params;
                int curve = -1;
                juce::String name;
                Kit::channelFromVar(element, params, curve, name);
                EXPECT_GE(curve, 0);
                EXPECT_LE(curve, Kit::kMaxVelocityCurve);
            }
        }
        // Whatever parsed writes back as text that parses again to the same text.
        const auto again = safejson::toJson(parsed.value, false);
        const auto reparsed = safejson::parse(again);
        ASSERT_TRUE(reparsed.ok()) << reparsed.error;
        EXPECT_EQ(safejson::toJson(reparsed.value, false), again);
    }
    // Both outcomes occur, so mutations reach past the first bytes and some survive.
    EXPECT_GT(refused, 100);
    EXPECT_LT(refused, 570);
    EXPECT_GT(kits, 10);
}
