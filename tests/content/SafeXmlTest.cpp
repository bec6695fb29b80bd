/*
 * Feeds literal XML texts to safexml::check and byte sequences to safejson::isValidUtf8, and
 * compares the verdicts with two tables of accepted and refused input. An empty string from check
 * means the text is accepted, and other results count as a refusal. No state is shared between the
 * tests, so a new case is one more table row.
 */
#include "content/SafeXml.h"

#include "content/SafeJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes the length explicitly, so a NUL inside the text reaches the checker instead of ending it
// early.
juce::String checkText(const std::string& text) { return safexml::check(text.data(), text.size()); }

// Builds one chain of elements, each the only child of the one before: nested(2) gives <a x='1'><a
// x='1'></a></a>, 13 bytes per level.
std::string nested(int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "<a x='1'>";
    for (int i = 0; i < levels; ++i)
        s += "</a>";
    return s;
}

TEST(SafeXml, AcceptsWhatTheStateWriterProduces) {
    // Several rows are not well-formed XML, such as the mismatched end tag, the space before a tag
    // name and the upper-case entity. They fix how lenient the check has to stay. The last row
    // sits exactly on the depth limit, which is therefore inclusive.
    const std::vector<std::string> accepted = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TavoVivor a=\"1\">\r\n  <PARAM id=\"x\" value=\"1.0\"/>\r\n"
        "  <SETUP midiChannel=\"0\">\r\n    <CHANNEL index=\"1\"\r\n             output=\"0\"/>\r\n  </SETUP>\r\n"
        "</TavoVivor>\r\n",
        "<r k=\"&amp;&lt;&gt;&quot;&apos;&#1;&#9;&#13;&#10;&#228;&#129345;\"/>",
        "<r k='\"' j=\"'\" l=\"<\"/>",
        "<!-- a comment --><?pi x?><r><!--c--><?p?><![CDATA[<not an element>]]>text &AMP; more</r>",
        "< r/>",
        "<r e=\"\xc3\xa9\"/>",
        "<r/>trailing text the parser ignores",
        "<r></other>",
        nested(safexml::kMaxDepth),
    };
    for (const auto& text : accepted)
        EXPECT_EQ(checkText(text), "") << text.substr(0, 80);
}

TEST(SafeXml, RefusesWhatCouldOverflowChangeOrExpand) {
    // The size row has 9 bytes of markup around kMaxBytes letters, so it is 9 bytes over the
    // limit.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"one level too deep", nested(safexml::kMaxDepth + 1)},
        {"far too deep", nested(200000)},
        {"too large", "<r k=\"" + std::string(safexml::kMaxBytes, 'a') + "\"/>"},
        {"empty", ""},
        {"only a declaration", "<?xml version=\"1.0\"?>"},
        {"attribute twice", "<r a=\"1\" b=\"2\" a=\"3\"/>"},
        {"attribute twice, other quotes", "<r a=\"1\" a='1'/>"},
        {"overlong in a name", "<r\xc1\xb2/>"},
        {"overlong in a value", "<r a=\"\xc0\xaf\"/>"},
        {"surrogate bytes", "<r a=\"\xed\xa0\x80\"/>"},
        {"NUL byte", std::string("<r a=\"\0\"/>", 9)},
        {"doctype", "<!DOCTYPE r [<!ENTITY e \"<r/>\">]><r>&e;</r>"},
        {"unknown entity", "<r>&e;</r>"},
        {"unknown entity naming markup", "<r>&<a><a>;</r>"},
        {"ampersand alone", "<r a=\"&\"/>"},
        {"empty character reference", "<r a=\"&#;\"/>"},
        {"reference to NUL", "<r a=\"&#0;\"/>"},
        {"reference to a surrogate", "<r a=\"&#xDFFF;\"/>"},
        {"reference beyond U+10FFFF", "<r a=\"&#x110000;\"/>"},
        {"reference with a letter", "<r a=\"&#12a;\"/>"},
        {"unquoted value", "<r a=1/>"},
        {"no value", "<r a/>"},
        {"unclosed root", "<r><a>"},
        {"unterminated value", "<r a=\"1/>"},
        {"unterminated comment", "<r><!-- </r>"},
        {"unterminated CDATA", "<r><![CDATA[ </r>"},
        {"unterminated end tag", "<r></r"},
        {"other markup", "<r><!ELEMENT r></r>"},
        {"text before the root", "x<r/>"},
        {"no tag name", "<=\"1\"/>"},
    };
    // Only the fact of a refusal is tested, so messages can be reworded freely, but a row also
    // passes when a different rule refuses it.
    for (const auto& [what, text] : refused)
        EXPECT_NE(checkText(text), "") << what;
}

TEST(SafeXml, Utf8ValidatorIsStrict) {
    // The rows without a remark are a five-byte form, a lone continuation byte and a three-byte
    // form cut after two. NUL is refused although it is legal UTF-8; its row gives a length
    // because the literal would otherwise end at "a".
    const std::vector<std::pair<std::string, bool>> cases = {
        {"plain", true},
        {"\xc3\xa4\xe2\x82\xac\xf0\x9f\xa5\x81\xf4\x8f\xbf\xbf\xef\xbf\xbf", true},
        {"\xc1\xb2", false},          // overlong 'r'
        {"\xc0\x80", false},          // overlong NUL
        {"\xe0\x9f\xbf", false},      // overlong three-byte form
        {"\xf0\x8f\xbf\xbf", false},  // overlong four-byte form
        {"\xed\xbf\xbf", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xf8\x88\x80\x80\x80", false},
        {"\xbf", false},
        {"\xe2\x82", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ(safejson::isValidUtf8(bytes.data(), bytes.size()), valid) << juce::String::toHexString(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace
