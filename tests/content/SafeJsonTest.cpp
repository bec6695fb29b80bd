/*
 * Pins down the JSON layer's limits and conversions: what the parser accepts, how it reports
 * refusals, how values become ints and text, and how trees are written out. Parsing yields either
 * a value or an error text with a void value, and the tests check both sides. Limits are tested at
 * the last accepted size and one step beyond it. The writer is compared with JUCE's own output for
 * ASCII text and then read back through the parser for other characters.
 */
#include "content/SafeJson.h"

#include "tests/content/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Passes the length explicitly, so a zero byte inside the text reaches the parser instead of
// ending the input.
safejson::Parsed parseBytes(const std::string& bytes) { return safejson::parse(bytes.data(), bytes.size()); }

TEST(SafeJsonTest, AcceptsObjectsAndArrays) {
    for (const std::string text : {"{}", "[]", " \r\n\t{\"a\": [1, -2, 3.5e2, true, false, null, \"x\"]} \n",
                                   "[0, -0, 1.25, 2E+3, 4e-1, {\"k\": {}}]"}) {
        const auto p = parseBytes(text);
        EXPECT_TRUE(p.ok()) << text << ": " << p.error;
        EXPECT_TRUE(p.value.isObject() || p.value.isArray()) << text;
    }
    // A leading UTF-8 byte order mark is skipped, but a mark with nothing after it is still empty
    // input.
    EXPECT_TRUE(parseBytes("\xef\xbb\xbf{\"bom\": 1}").ok());
    EXPECT_FALSE(parseBytes("\xef\xbb\xbf").ok());
    const auto p = parseBytes(R"({"a": [1, 2], "b": "t\u00e4xt\n"})");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.value["a"].getArray()->size(), 2);
    EXPECT_EQ(p.value["b"].toString(), juce::String::fromUTF8("t\xc3\xa4xt\n"));
}

TEST(SafeJsonTest, RejectsMalformedAndTruncatedTextWithAnError) {
    // Groups of near misses: bare values at the top level, cut-off text, trailing commas or
    // content, number forms JSON forbids, and unquoted or single-quoted strings. An escaped zero
    // character and an empty key are refused too. The entry with a raw zero byte needs its
    // explicit length of 3, or the string would end after the bracket.
    const std::vector<std::string> bad = {
        "", "   ", "42", "\"text\"", "null", "[-", "[-]", "[- 1]", "{\"a\":", "{\"a\" 1}", "[1,",
        "[1,]", "{\"a\": 1,}", "[1] x", "[1][2]", "\"abc", "[\"abc", "[\"\\u12\"]", "[\"\\x\"]",
        "[\"a\nb\"]", "[01]", "[1.]", "[.5]", "[1e]", "[+1]", "[tru]", "[nul]", "['a']",
        "{a: 1}", "[\"\\u0000\"]", "[\"\\", "{\"\": 1}", std::string("[\0]", 3), "[1 2]",
        "{\"a\": 1 \"b\": 2}", "]", "}"};
    for (const auto& text : bad) {
        const auto p = parseBytes(text);
        EXPECT_FALSE(p.ok()) << text;
        EXPECT_FALSE(p.error.isEmpty()) << text;
        // No partial tree may be left behind when parsing fails.
        EXPECT_TRUE(p.value.isVoid()) << text;
    }
}

TEST(SafeJsonTest, NestingLimitIs64Levels) {
    auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
    };
    EXPECT_TRUE(parseBytes(nested(64, '[', ']')).ok());
    EXPECT_FALSE(parseBytes(nested(65, '[', ']')).ok());
    // Builds 64 nested objects, which just pass. Wrapping them in one array makes 65 levels, so
    // objects and arrays must share a single depth count.
    std::string objects;
    for (int i = 0; i < 64; ++i)
        objects += "{\"a\": ";
    objects += "1" + std::string(64, '}');
    EXPECT_TRUE(parseBytes(objects).ok());
    EXPECT_FALSE(parseBytes("[" + objects + "]").ok());
    // A long run of brackets, closed or not, is refused without deep recursion.
    const auto p = parseBytes(std::string(1000000, '['));
    EXPECT_FALSE(p.ok());
    // The text is also unclosed; finding 64 in the message shows that the depth limit stopped it
    // first.
    EXPECT_TRUE(p.error.contains("64")) << p.error;
}

TEST(SafeJsonTest, SizeLimitIs4MiB) {
    // The two brackets and kMaxBytes - 2 spaces make exactly kMaxBytes, which is still allowed.
    // One more space goes over.
    std::string text = "[" + std::string(safejson::kMaxBytes - 2, ' ') + "]";
    ASSERT_EQ(text.size(), safejson::kMaxBytes);
    EXPECT_TRUE(parseBytes(text).ok());
    text.insert(1, " ");
    const auto p = parseBytes(text);
    EXPECT_FALSE(p.ok());
    EXPECT_TRUE(p.error.contains("4 MiB")) << p.error;
}

// The limit counts digits, not magnitude. Any 18-digit number fits a signed 64-bit integer, whose
// largest value is about 9.22e18, while 19 nines do not. The digit limit also applies to the
// integer part of a fraction, and exponents may have nine digits but not ten.
TEST(SafeJsonTest, NumbersTooLongForTheParserAreRefused) {
    EXPECT_TRUE(parseBytes("[999999999999999999]").ok());       // 18 digits
    EXPECT_FALSE(parseBytes("[9999999999999999999]").ok());     // 19 digits would overflow
    EXPECT_FALSE(parseBytes("[-99999999999999999999.5]").ok());
    EXPECT_TRUE(parseBytes("[1e999999999]").ok());              // nine exponent digits
    EXPECT_FALSE(parseBytes("[1e9999999999]").ok());
    const auto p = parseBytes("[123456789012345678, 1e999, -1e999]");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(static_cast<juce::int64>(p.value[0]), 123456789012345678LL);
    // 1e999 has a short exponent and so is accepted, but it exceeds the range of a double and
    // becomes infinity.
    EXPECT_TRUE(std::isinf(static_cast<double>(p.value[1])));
}

TEST(SafeJsonTest, InvalidUtf8AndSurrogatesBecomeReplacementCharacters) {
    const juce::String fffd = juce::String::fromUTF8("\xef\xbf\xbd");
    struct Case {
        std::string json;
        juce::String expected;
    };
    // The number of replacement characters depends on how far a sequence was valid. E2 82 is a
    // correct start that breaks off, so it gives one; C0 can never start a sequence and ED may not
    // be followed by A0, so there each byte gives its own. The literal in the first row is split
    // because B would otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        {"[\"A\xff" "B\"]", "A" + fffd + "B"},
        {"[\"A\xc3\"]", "A" + fffd},                           // truncated sequence
        {"[\"\xe2\x82\"]", fffd},                               // maximal subpart: one U+FFFD
        {"[\"\xc0\xaf\"]", fffd + fffd},                        // overlong form
        {"[\"\xed\xa0\x80\"]", fffd + fffd + fffd},             // encoded surrogate
        {"[\"\\ud83d\\ude00\"]", juce::String::fromUTF8("\xf0\x9f\x98\x80")},
        {"[\"\\ud83dX\"]", fffd + "X"},                         // lone high surrogate
        {"[\"\\ude00\"]", fffd},                                // lone low surrogate
        {"[\"\\u00e4\"]", juce::String::fromUTF8("\xc3\xa4")},
    };
    for (const auto& c : cases) {
        const auto p = parseBytes(c.json);
        ASSERT_TRUE(p.ok()) << c.json << ": " << p.error;
        EXPECT_EQ(p.value[0].toString(), c.expected) << c.json;
    }
    EXPECT_EQ(safejson::textFromUtf8("a\xff", 2), "a" + fffd);
    // The length of 3 includes the zero byte, which is replaced because it would otherwise end a
    // juce::String early.
    EXPECT_EQ(safejson::textFromUtf8("a\0b", 3), "a" + fffd + "b");
}

TEST(SafeJsonTest, ToIntSaturates) {
    struct Case {
        juce::var value;
        int expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values outside the int range stop at the nearest limit, fractions are cut towards zero (-3.7
    // gives -3), and NaN gives 0. Strings are read as a leading integer after spaces, so "  42abc"
    // gives 42, and text without one gives 0. Void, arrays and objects also give 0.
    const std::vector<Case> cases = {
        {juce::var(17), 17},
        {juce::var(-17), -17},
        {juce::var(juce::int64{1} << 40), INT_MAX},
        {juce::var(-(juce::int64{1} << 40)), INT_MIN},
        {juce::var(3.7), 3},
        {juce::var(-3.7), -3},
        {juce::var(1e300), INT_MAX},
        {juce::var(-1e300), INT_MIN},
        {juce::var(inf), INT_MAX},
        {juce::var(-inf), INT_MIN},
        {juce::var(nan), 0},
        {juce::var(true), 1},
        {juce::var(false), 0},
        {juce::var("17"), 17},
        {juce::var("  42abc"), 42},
        {juce::var("-5"), -5},
        {juce::var("99999999999999999999999"), INT_MAX},
        {juce::var("-99999999999999999999999"), INT_MIN},
        {juce::var("abc"), 0},
        {juce::var(), 0},
        {juce::var(juce::Array<juce::var>{1, 2}), 0},
        {juce::var(new juce::DynamicObject()), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safejson::toInt(c.value), c.expected) << c.value.toString();
    // The clamped form applies the caller's range: 300 in 0..255 gives 255, and even 1e300 ends at
    // the upper bound.
    EXPECT_EQ(safejson::toIntClamped(juce::var(300), 0, 255), 255);
    EXPECT_EQ(safejson::toIntClamped(juce::var(-4), 0, 40), 0);
    EXPECT_EQ(safejson::toIntClamped(juce::var(1e300), 0, 50), 50);
}

TEST(SafeJsonTest, ToTextOnlyForStringsNumbersAndBools) {
    EXPECT_EQ(safejson::toText(juce::var("KICK")), "KICK");
    EXPECT_EQ(safejson::toText(juce::var(12)), "12");
    // Values without a plain text form give an empty string, not a description of the container.
    EXPECT_TRUE(safejson::toText(juce::var()).isEmpty());
    EXPECT_TRUE(safejson::toText(juce::var(new juce::DynamicObject())).isEmpty());
    EXPECT_TRUE(safejson::toText(juce::var(juce::Array<juce::var>{1})).isEmpty());
}

juce::var sampleTree() {
    // The raw pointers need no delete: juce::var counts references, and the object is freed with
    // the last var that holds it.
    auto* inner = new juce::DynamicObject();
    inner->setProperty("x", 1);
    auto* root = new juce::DynamicObject();
    root->setProperty("format", "Tavo Vivor user bank");
    root->setProperty("version", 1);
    root->setProperty("list", juce::Array<juce::var>{juce::var(1), juce::var(-2), juce::var(inner)});
    root->setProperty("empty", juce::Array<juce::var>{});
    root->setProperty("none", new juce::DynamicObject());
    root->setProperty("flag", true);
    root->setProperty("big", juce::var(juce::int64{1} << 40));
    root->setProperty("half", 0.5);
    root->setProperty("quote", "a\"b\\c/d");
    return juce::var(root);
}

TEST(SafeJsonTest, ToJsonMatchesJuceLayoutForAsciiText) {
    const auto tree = sampleTree();
    EXPECT_EQ(safejson::toJson(tree, false), juce::JSON::toString(tree, false));
    EXPECT_EQ(safejson::toJson(tree, true), juce::JSON::toString(tree, true));
    auto* small = new juce::DynamicObject();
    small->setProperty("a", juce::Array<juce::var>{juce::var(1), juce::var(2)});
    small->setProperty("b", new juce::DynamicObject());
    const juce::var smallTree(small);
    // Spells the layout out as well, independent of JUCE: line ends are CR LF, indentation is two
    // spaces, and an empty object still puts its closing brace on a new line. On one line it
    // shrinks to {}.
    EXPECT_EQ(safejson::toJson(smallTree, false),
              "{\r\n  \"a\": [\r\n    1,\r\n    2\r\n  ],\r\n  \"b\": {\r\n  }\r\n}");
    EXPECT_EQ(safejson::toJson(smallTree, true), "{\"a\": [1, 2], \"b\": {}}");
}

TEST(SafeJsonTest, ToJsonKeepsNonAsciiAndEscapesControlCharacters) {
    auto* o = new juce::DynamicObject();
    o->setProperty("name", juce::String::fromUTF8("K\xc3\xa4SE \xf0\x9f\x98\x80"));
    o->setProperty("ctl", juce::String::fromUTF8("\x07\x01\t\n\r\b\f\x7f"));
    o->setProperty("nan", std::numeric_limits<double>::quiet_NaN());
    o->setProperty("void", juce::var());
    // From here the var keeps the object alive, so o may still be used for the comparison at the
    // end.
    const juce::var tree(o);
    const auto text = safejson::toJson(tree, true);
    // Letters and emoji stay as they are, while control characters, including 0x7f, are escaped.
    // NaN has no JSON form and is written as null, just like a void value.
    EXPECT_EQ(text, juce::String::fromUTF8("{\"name\": \"K\xc3\xa4SE \xf0\x9f\x98\x80\", "
                                           "\"ctl\": \"\\u0007\\u0001\\t\\n\\r\\b\\f\\u007f\", "
                                           "\"nan\": null, \"void\": null}"));
    // Reading the output back must restore the original strings, so the escapes have to be ones
    // this parser accepts.
    const auto back = safejson::parse(text);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.value["name"].toString(), o->getProperty("name").toString());
    EXPECT_EQ(back.value["ctl"].toString(), o->getProperty("ctl").toString());
}

TEST(SafeJsonTest, ParseFile) {
    tavo::test::ScopedTestEnvironment env;
    const auto dir = env.root.getChildFile("files");
    ASSERT_TRUE(dir.createDirectory());

    EXPECT_FALSE(safejson::parseFile(dir.getChildFile("missing.json")).ok());
    // A directory must give an error just as a missing file does.
    EXPECT_FALSE(safejson::parseFile(dir).ok());

    const auto good = dir.getChildFile("good.json");
    ASSERT_TRUE(good.replaceWithText("{\"a\": [1]}"));
    const auto p = safejson::parseFile(good);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(static_cast<int>(p.value["a"][0]), 1);

    const auto truncated = dir.getChildFile("truncated.json");
    ASSERT_TRUE(truncated.replaceWithText("{\"a\": [1"));
    EXPECT_FALSE(safejson::parseFile(truncated).ok());

    const auto large = dir.getChildFile("large.json");
    {
        // The enclosing block destroys the stream before the file is parsed, which flushes the
        // buffered bytes to disk.
        juce::FileOutputStream out(large);
        ASSERT_TRUE(out.openedOk());
        out.write("[", 1);
        // With the two brackets the file is kMaxBytes + 2 bytes long. It is otherwise a valid
        // empty array, so only the size can be the reason for refusal.
        out.writeRepeatedByte(' ', safejson::kMaxBytes);
        out.write("]", 1);
    }
    const auto l = safejson::parseFile(large);
    EXPECT_FALSE(l.ok());
    EXPECT_TRUE(l.error.contains("4 MiB")) << l.error;
}

}  // namespace
