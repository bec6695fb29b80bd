#include "content/SafeXml.h"

#include "content/SafeJson.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace safexml {

namespace {

// Walks the text as juce::XmlDocument would read it, keeping the element depth
// instead of recursing. Every check that fails sets `error` and ends the walk.
class Walker {
public:
    Walker(const char* text, size_t size) : s(text, size) {}

    juce::String run() {
        // Before the root: white space, comments, processing instructions (the
        // XML declaration among them).
        for (;;) {
            skipSpace();
            if (atEnd())
                return fail("no root element");
            if (startsWith("<!--")) {
                if (!skipPast(4, "-->", "unterminated comment"))
                    return error;
                continue;
            }
            if (startsWith("<?")) {
                if (!skipPast(2, "?>", "unterminated processing instruction"))
                    return error;
                continue;
            }
            if (startsWith("<!"))
                return fail(startsWith("<!DOCTYPE") ? "a DOCTYPE declaration" : "unexpected markup");
            if (s[pos] != '<')
                return fail("text before the root element");
            break;
        }
        if (!startTag())
            return error;
        while (depth > 0) {
            if (atEnd())
                return fail("unclosed element");
            if (s[pos] != '<') {
                if (!text())
                    return error;
                continue;
            }
            if (startsWith("</")) {
                const auto close = s.find('>', pos + 2);
                if (close == std::string_view::npos)
                    return fail("unterminated end tag");
                pos = close + 1;
                --depth;
            } else if (startsWith("<!--")) {
                if (!skipPast(4, "-->", "unterminated comment"))
                    return error;
            } else if (startsWith("<?")) {
                if (!skipPast(2, "?>", "unterminated processing instruction"))
                    return error;
            } else if (startsWith("<![CDATA[")) {
                if (!skipPast(9, "]]>", "unterminated CDATA section"))
                    return error;
            } else if (startsWith("<!")) {
                return fail("unexpected markup");
            } else if (!startTag()) {
                return error;
            }
        }
        return {};
    }

private:
    std::string_view s;
    size_t pos = 0;
    int depth = 0;
    juce::String error;
    std::vector<std::string_view> names;  // attribute names of the tag being read

    bool atEnd() const { return pos >= s.size(); }
    bool startsWith(std::string_view w) const { return s.compare(pos, w.size(), w) == 0; }

    juce::String fail(const char* message) {
        error = juce::String(message) + " at byte " + juce::String(static_cast<juce::int64>(pos));
        return error;
    }
    bool failed(const char* message) {
        fail(message);
        return false;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skipSpace() {
        while (!atEnd() && isSpace(s[pos]))
            ++pos;
    }

    // Moves past the first `end` found from `skip` bytes on.
    bool skipPast(size_t skip, std::string_view end, const char* message) {
        const auto at = s.find(end, pos + skip);
        if (at == std::string_view::npos)
            return failed(message);
        pos = at + end.size();
        return true;
    }

    // The byte length of the name character at `at` (0 when there is none): the
    // characters juce::XmlDocument takes into tag and attribute names (ASCII
    // letters, digits, "_", "-", ":", ".", and letters and digits from U+00A0 on).
    size_t nameCharAt(size_t at) const {
        if (at >= s.size())
            return 0;
        const auto c = static_cast<unsigned char>(s[at]);
        if (c < 0x80) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '_' || c == '-' || c == ':' || c == '.';
            return ok ? 1 : 0;
        }
        // The text is valid UTF-8 (checked first), so the sequence is complete.
        const juce::CharPointer_UTF8 p(s.data() + at);
        const auto cp = *p;
        if (cp < 0xA0 || !juce::CharacterFunctions::isLetterOrDigit(cp))
            return 0;
        return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    }

    std::string_view name() {
        const size_t start = pos;
        while (const size_t n = nameCharAt(pos))
            pos += n;
        return s.substr(start, pos - start);
    }

    // A reference after "&": a predefined entity (any case, as the parser reads
    // them) or a character reference to a character other than NUL, a
    // surrogate or anything above U+10FFFF.
    bool reference() {
        ++pos;
        for (const std::string_view w : {"amp;", "quot;", "apos;", "lt;", "gt;"}) {
            if (pos + w.size() <= s.size() &&
                std::equal(w.begin(), w.end(), s.begin() + static_cast<std::ptrdiff_t>(pos), [](char a, char b) {
                    return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                })) {
                pos += w.size();
                return true;
            }
        }
        if (atEnd() || s[pos] != '#')
            return failed("unknown entity");
        ++pos;
        const bool hex = !atEnd() && (s[pos] == 'x' || s[pos] == 'X');
        if (hex)
            ++pos;
        uint32_t value = 0;
        int digits = 0;
        for (; !atEnd() && s[pos] != ';'; ++pos, ++digits) {
            const char c = s[pos];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0 || digits >= 8)
                return failed("invalid character reference");
            value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(d);
        }
        if (atEnd() || digits == 0 || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return failed("invalid character reference");
        ++pos;
        return true;
    }

    // A start tag at "<": its name, its attributes (each name once, each value
    // quoted), then "/>" or ">" (which opens a level).
    bool startTag() {
        ++pos;
        skipSpace();  // the parser allows a gap after "<"
        if (name().empty())
            return failed("tag name missing");
        names.clear();
        for (;;) {
            skipSpace();
            if (atEnd())
                return failed("unterminated tag");
            if (startsWith("/>")) {
                pos += 2;
                break;
            }
            if (s[pos] == '>') {
                ++pos;
                if (++depth > kMaxDepth)
                    return failed("elements nested deeper than 64 levels");
                break;
            }
            const auto attribute = name();
            if (attribute.empty())
                return failed("illegal character in a tag");
            names.push_back(attribute);
            skipSpace();
            if (atEnd() || s[pos] != '=')
                return failed("expected '=' after an attribute name");
            ++pos;
            skipSpace();
            if (atEnd() || (s[pos] != '"' && s[pos] != '\''))
                return failed("attribute value without quotes");
            const char quote = s[pos++];
            for (;;) {
                if (atEnd())
                    return failed("unterminated attribute value");
                if (s[pos] == quote) {
                    ++pos;
                    break;
                }
                if (s[pos] == '&') {
                    if (!reference())
                        return false;
                } else {
                    ++pos;
                }
            }
        }
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end())
            return failed("an attribute given twice");
        return true;
    }

    // Character data up to the next "<"; references are checked.
    bool text() {
        while (!atEnd() && s[pos] != '<') {
            if (s[pos] == '&') {
                if (!reference())
                    return false;
            } else {
                ++pos;
            }
        }
        return true;
    }
};

}  // namespace

juce::String check(const char* text, size_t size) {
    if (size > kMaxBytes)
        return "text larger than 4 MiB";
    if (text == nullptr || size == 0)
        return "empty text";
    if (!safejson::isValidUtf8(text, size))
        return "text that is not valid UTF-8";
    return Walker(text, size).run();
}

}  // namespace safexml
