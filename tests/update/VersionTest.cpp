/*
 * Checks the two steps of a version comparison through tables: parseVersion turns strict dotted
 * text into numbers or nullopt, and isNewer orders two parsed results.
 */
#include "update/Version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using marvikostrel::isNewer;
using marvikostrel::parseVersion;

// The limit counts digits, not value: "000000" is a valid 0, while "1.0000001" is refused for its
// seven digits. Leading zeros vanish in the result, so "01.002" gives {1, 2}. In the zero-byte
// case the literal is split because "\02" would be read as one octal escape.
TEST(VersionTest, ParsesOneToFourComponentsOfOneToSixDigits) {
    struct Case {
        std::string text;
        std::optional<std::vector<int>> expected;
    };
    const std::vector<Case> cases = {
        {"1", std::vector<int>{1}},
        {"0.9.0", std::vector<int>{0, 9, 0}},
        {"01.002", std::vector<int>{1, 2}},
        {"123456", std::vector<int>{123456}},
        {"999999.0.000000.1", std::vector<int>{999999, 0, 0, 1}},
        {"1.2.3.4", std::vector<int>{1, 2, 3, 4}},
        {"", std::nullopt},
        {"1.", std::nullopt},
        {".1", std::nullopt},
        {".", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1234567", std::nullopt},
        {"1.0000001", std::nullopt},
        {"v1.2", std::nullopt},
        {"1.2-beta", std::nullopt},
        {" 1.2", std::nullopt},
        {"1.2 ", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1,2", std::nullopt},
        {std::string("1\0" "2", 3), std::nullopt},
        {"\xd9\xa1", std::nullopt},  // ARABIC-INDIC DIGIT ONE is not an ASCII digit
    };
    // Comparing optionals covers both outcomes at once; the quotes in the message make leading and
    // trailing spaces visible.
    for (const auto& c : cases)
        EXPECT_EQ(parseVersion(c.text), c.expected) << '"' << c.text << '"';
}

TEST(VersionTest, ComparesComponentByComponentWithMissingOnesAsZero) {
    struct Case {
        const char* candidate;
        const char* running;
        bool newer;
    };
    const std::vector<Case> cases = {
        {"0.9", "0.9.0", false},     {"0.9.0.0", "0.9.0", false}, {"0.9.0", "0.9.0", false},
        {"0.10", "0.9.0", true},     {"0.9.0.1", "0.9.0", true},  {"1.0", "0.9.0", true},
        {"0.8.9", "0.9.0", false},   {"01.002", "1.2", false},    {"1.2", "01.001.9", true},
        {"2", "10", false},          {"10", "9.999999", true},    {"0.9.0", "0.9.0.1", false},
    };
    for (const auto& c : cases) {
        const auto a = parseVersion(c.candidate);
        const auto b = parseVersion(c.running);
        // ASSERT leaves the test here, since the next line dereferences both optionals and an
        // empty one has no value to read.
        ASSERT_TRUE(a && b) << c.candidate << " / " << c.running;
        EXPECT_EQ(isNewer(*a, *b), c.newer) << c.candidate << " against " << c.running;
    }
}

}  // namespace
