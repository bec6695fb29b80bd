/*
 * Turns outside bytes into a juce::var and a juce::var back into text. On the way in, the bytes
 * are repaired to well-formed UTF-8, Checker walks the repaired text once and writes an accepted
 * copy, and that copy, not the input, is what juce::JSON::parse receives; parseFile puts file
 * checks in front and the path into the error. On the way out, write recurses through the value
 * and appends UTF-8 bytes to one string. toInt, toIntClamped and toText read single values whose
 * type is not known beforehand and give a fallback instead of an error.
 */
#include "content/SafeJson.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace safejson {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Integer digits beyond 18 overflow juce::JSON's 64-bit accumulator; exponent
// digits beyond 9 overflow the int of its double reader.
constexpr int kMaxIntegerDigits = 18;
constexpr int kMaxExponentDigits = 9;

// Appends one code point in the shortest UTF-8 form: the lead byte carries the top bits, each
// following byte six more, so U+1F600 becomes F0 9F 98 80. The range is not checked here; callers
// must pass no surrogate and nothing above U+10FFFF.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at p[i] (no overlong forms, no
// surrogates, nothing above U+10FFFF), or, as a negative number, the length of
// the maximal invalid subsequence there. A NUL byte counts as valid (length 1).
long sequenceAt(const unsigned char* p, size_t n, size_t i) {
    const unsigned c = p[i];
    if (c < 0x80)
        return 1;
    size_t len = 0;
    // C0 and C1 could only start overlong forms, and F5 and up have no place in UTF-8. Like a
    // stray continuation byte, they leave len at 0 and count as one bad byte.
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4;
    if (len == 0)
        return -1;
    size_t j = 1;
    for (; j < len; ++j) {
        if (i + j >= n)
            break;
        const unsigned b = p[i + j];
        unsigned lo = 0x80, hi = 0xBF;
        // The second byte alone has a range that depends on the lead byte: E0 and F0 raise the
        // lower bound against overlong forms, ED lowers the upper one against surrogates, and F4
        // does so to end at U+10FFFF. ED A0 80 thus fails at j = 1 and is reported as three single
        // bad bytes in turn.
        if (j == 1) {
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        if (b < lo || b > hi)
            break;
    }
    // j counts the bytes accepted before the break, so E2 82 at the end of the text gives -2. The
    // result is never 0, which lets callers advance by its size without stalling.
    return j < len ? -static_cast<long>(j) : static_cast<long>(len);
}

// Well-formed UTF-8: each maximal invalid subsequence becomes one U+FFFD, and so
// does a NUL byte.
std::string sanitizeUtf8(const unsigned char* p, size_t n) {
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const long len = sequenceAt(p, n, i);
        // A NUL comes back from sequenceAt as a valid length of 1, hence the separate test.
        if (len < 0 || p[i] == 0) {
            appendUtf8(out, kReplacement);
            i += len < 0 ? static_cast<size_t>(-len) : 1;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p + i), static_cast<size_t>(len));
        i += static_cast<size_t>(len);
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Checks a text against the strict JSON grammar and the limits, and copies it,
// joining escaped surrogate pairs into literal characters on the way (JUCE would
// keep the two halves as two separate, invalid characters).
class Checker {
public:
    // Keeps a reference, so the text must outlive the checker. The copy never outgrows the text: a
    // surrogate pair shrinks from 12 bytes to 4, a lone half from 6 to 3, and the rest is copied
    // one for one.
    explicit Checker(const std::string& text) : s(text) { out.reserve(text.size()); }

    bool run() {
        skipSpace();
        if (pos >= s.size())
            return fail("empty text");
        if (s[pos] != '{' && s[pos] != '[')
            return fail("not a JSON object or array");
        if (!value(0))
            return false;
        skipSpace();
        if (pos != s.size())
            return fail("unexpected text after the JSON value");
        return true;
    }

    // Complete only after run() has returned true; a failure leaves the part copied so far.
    std::string out;
    juce::String error;

private:
    const std::string& s;
    size_t pos = 0;

    bool fail(const char* message) {
        // The first message wins. The line is counted only now, from the line feeds before pos, so
        // pos must still stand at the offending place.
        if (error.isEmpty()) {
            int line = 1;
            for (size_t i = 0; i < pos && i < s.size(); ++i)
                if (s[i] == '\n') ++line;
            error = juce::String(message) + " (line " + juce::String(line) + ")";
        }
        return false;
    }

    bool atEnd() const { return pos >= s.size(); }
    // The NUL returned at the end cannot be mistaken for a real character, because sanitizeUtf8
    // has already replaced NUL bytes.
    char peek() const { return atEnd() ? '\0' : s[pos]; }

    void skipSpace() {
        while (!atEnd() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
            out += s[pos++];
    }

    // Leaves pos just behind the value on success. depth is the number of containers already open,
    // so the outermost one runs at depth 1.
    bool value(int depth) {
        if (atEnd())
            return fail("unexpected end of text");
        const char c = s[pos];
        if (c == '{') return object(depth + 1);
        if (c == '[') return array(depth + 1);
        if (c == '"') return string();
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        if (c == 't') return literal("true");
        if (c == 'f') return literal("false");
        if (c == 'n') return literal("null");
        return fail("unexpected character");
    }

    // An object or array at pos: the opening bracket, then elements read by
    // `element` and separated by commas, up to the closing bracket.
    template <typename Element>
    bool container(int depth, char close, const char* expectedAfterElement, Element element) {
        // Tested before an element can recurse, which bounds the call stack: level 64 passes,
        // level 65 fails.
        if (depth > kMaxDepth)
            return fail("nested deeper than 64 levels");
        out += s[pos++];
        skipSpace();
        if (peek() == close) {
            out += s[pos++];
            return true;
        }
        for (;;) {
            if (!element())
                return false;
            skipSpace();
            const char c = peek();
            if (c == ',') {
                out += s[pos++];
                // After a comma another element must follow, so the trailing comma in [1,] fails
                // inside element() on the bracket.
                skipSpace();
                continue;
            }
            if (c == close) {
                out += s[pos++];
                return true;
            }
            return fail(atEnd() ? "unexpected end of text" : expectedAfterElement);
        }
    }

    bool object(int depth) {
        return container(depth, '}', "expected ',' or '}'", [this, depth] {
            if (peek() != '"')
                return fail(atEnd() ? "unexpected end of text" : "expected a property name");
            // juce::JSON refuses (and asserts on) an empty name: refuse it first.
            if (s.compare(pos, 2, "\"\"") == 0)
                return fail("empty property name");
            if (!string())
                return false;
            skipSpace();
            if (peek() != ':')
                return fail(atEnd() ? "unexpected end of text" : "expected ':'");
            out += s[pos++];
            skipSpace();
            return value(depth);
        });
    }

    bool array(int depth) {
        return container(depth, ']', "expected ',' or ']'", [this, depth] { return value(depth); });
    }

    // Reads the four hex digits of a \u escape that starts at `at`; -1 if malformed.
    long escapeAt(size_t at) const {
        if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u')
            return -1;
        long v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int h = hexValue(s[at + 2 + k]);
            if (h < 0)
                return -1;
            v = v * 16 + h;
        }
        return v;
    }

    bool string() {
        out += s[pos++];
        for (;;) {
            if (atEnd())
                return fail("unterminated string");
            const char c = s[pos];
            if (c == '"') {
                out += s[pos++];
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                out += s[pos++];
                continue;
            }
            if (pos + 1 >= s.size())
                return fail("unterminated string");
            const char e = s[pos + 1];
            if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                e == 't') {
                out += s[pos];
                out += e;
                pos += 2;
                continue;
            }
            if (e != 'u')
                return fail("invalid escape in a string");
            const long u = escapeAt(pos);
            if (u < 0)
                return fail("invalid unicode escape");
            // A juce::String ends at its first NUL, so the rest of the text would be lost. A raw
            // NUL byte does not get this far: it has already become U+FFFD.
            if (u == 0)
                return fail("NUL character in a string");
            if (u >= 0xD800 && u <= 0xDBFF) {
                const long low = escapeAt(pos + 6);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    appendUtf8(out, 0x10000u + ((static_cast<uint32_t>(u) - 0xD800u) << 10) +
                                        (static_cast<uint32_t>(low) - 0xDC00u));
                    pos += 12;
                } else {
                    appendUtf8(out, kReplacement);
                    pos += 6;
                }
                continue;
            }
            if (u >= 0xDC00 && u <= 0xDFFF) {
                appendUtf8(out, kReplacement);
                pos += 6;
                continue;
            }
            out.append(s, pos, 6);
            pos += 6;
        }
    }

    bool digits(int& count) {
        count = 0;
        while (!atEnd() && s[pos] >= '0' && s[pos] <= '9') {
            out += s[pos++];
            ++count;
        }
        return count > 0;
    }

    bool number() {
        if (peek() == '-')
            out += s[pos++];
        int count = 0;
        // A leading zero must stand alone. For 01 the second digit is left at pos and refused by
        // the check at the end of the method.
        if (peek() == '0') {
            out += s[pos++];
        } else if (!digits(count)) {
            return fail("invalid number");
        } else if (count > kMaxIntegerDigits) {
            return fail("number with too many digits");
        }
        if (peek() == '.') {
            out += s[pos++];
            if (!digits(count))
                return fail("invalid number");
        }
        if (peek() == 'e' || peek() == 'E') {
            out += s[pos++];
            if (peek() == '+' || peek() == '-')
                out += s[pos++];
            if (!digits(count))
                return fail("invalid number");
            // The limit counts digits, not size, so 1e0000000001 is refused although its exponent
            // is 1.
            if (count > kMaxExponentDigits)
                return fail("number with too many digits");
        }
        // Catches a number that runs on, such as 1.2.3 or 1e5.0; other trailing characters are
        // left to the enclosing container.
        const char c = peek();
        if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E')
            return fail("invalid number");
        return true;
    }

    bool literal(const char* word) {
        const std::string w(word);
        // compare stops at the end of the text, so a cut-off "tru" simply differs. In "truex" the
        // x remains for the container to refuse.
        if (s.compare(pos, w.size(), w) != 0)
            return fail("unexpected character");
        out += w;
        pos += w.size();
        return true;
    }
};

Parsed failed(const juce::String& error) {
    Parsed p;
    p.error = error;
    return p;
}

void writeString(std::string& out, const juce::String& text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (const char* p = text.toRawUTF8(); *p != 0; ++p) {
        // c must be unsigned: as a signed char, the UTF-8 bytes from 0x80 up would be negative and
        // fall under the c < 0x20 test below.
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

constexpr int kIndent = 2;
constexpr const char* kNewLine = "\r\n";

// The `count` elements of an array or object between their brackets, one a line
// indented below the opening one (or all on one line), each written by
// `element(i, indent)`. An empty array is "[]"; an empty object still breaks the line.
template <typename Element>
void writeList(std::string& out, char open, char close, int count, int indent, bool oneLine,
               Element element) {
    out += open;
    if (count == 0 && close == ']') {
        out += close;
        return;
    }
    if (!oneLine)
        out += kNewLine;
    // With indent 2 the elements start at column 4 and the closing bracket returns to column 2.
    // Each element receives 4 as its own indent, so nested lists step inwards.
    for (int i = 0; i < count; ++i) {
        if (!oneLine)
            out.append(static_cast<size_t>(indent + kIndent), ' ');
        element(i, indent + kIndent);
        if (i < count - 1)
            out += oneLine ? ", " : std::string(",") + kNewLine;
        else if (!oneLine)
            out += kNewLine;
    }
    if (!oneLine)
        out.append(static_cast<size_t>(indent), ' ');
    out += close;
}

void write(std::string& out, const juce::var& v, int indent, bool oneLine) {
    if (v.isString()) {
        writeString(out, v.toString());
    } else if (v.isBool()) {
        out += static_cast<bool>(v) ? "true" : "false";
    } else if (v.isInt() || v.isInt64()) {
        out += std::to_string(static_cast<juce::int64>(v));
    } else if (v.isDouble()) {
        out += juce::JSON::toString(v).toStdString();
    } else if (const auto* array = v.getArray()) {
        writeList(out, '[', ']', array->size(), indent, oneLine, [&](int i, int inner) {
            write(out, array->getReference(i), inner, oneLine);
        });
    } else if (auto* object = v.getDynamicObject()) {
        const auto& props = object->getProperties();
        writeList(out, '{', '}', props.size(), indent, oneLine, [&](int i, int inner) {
            writeString(out, props.getName(i).toString());
            out += ": ";
            write(out, props.getValueAt(i), inner, oneLine);
        });
    } else {
        out += "null";
    }
}

}  // namespace

bool isValidUtf8(const void* utf8, size_t size) {
    const auto* p = static_cast<const unsigned char*>(utf8);
    for (size_t i = 0; i < size;) {
        const long len = sequenceAt(p, size, i);
        // sequenceAt accepts NUL, so it is refused here separately. Empty input skips the loop and
        // counts as valid.
        if (len < 0 || p[i] == 0)
            return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

juce::String textFromUtf8(const void* utf8, size_t size) {
    if (utf8 == nullptr || size == 0)
        return {};
    const auto clean = sanitizeUtf8(static_cast<const unsigned char*>(utf8), size);
    return juce::String::fromUTF8(clean.data(), static_cast<int>(clean.size()));
}

Parsed parse(const void* utf8, size_t size) {
    // The limit applies to the raw bytes, byte-order mark included, and is tested before a copy is
    // made. Since one bad byte grows to at most three, the repaired text stays within 12 MiB,
    // which fits the int lengths used below.
    if (size > kMaxBytes)
        return failed("text larger than 4 MiB");
    auto bytes = static_cast<const unsigned char*>(utf8);
    // A UTF-8 byte-order mark (left by some text editors) is skipped, as JUCE's
    // own file reading does.
    if (bytes != nullptr && size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
    }
    // Tested after the mark is skipped, so input holding nothing but the mark counts as empty.
    if (bytes == nullptr || size == 0)
        return failed("empty text");
    const auto clean = sanitizeUtf8(bytes, size);
    Checker checker(clean);
    if (!checker.run())
        return failed(checker.error);
    const auto text = juce::String::fromUTF8(checker.out.data(), static_cast<int>(checker.out.size()));
    Parsed p;
    const auto result = juce::JSON::parse(text, p.value);
    // ok() looks at the error text alone, so a failure must end with a message that is not empty,
    // and with a void value.
    if (result.failed()) {
        p.value = juce::var();
        p.error = result.getErrorMessage();
        if (p.error.isEmpty())
            p.error = "not valid JSON";
    }
    return p;
}

Parsed parse(const juce::String& text) {
    return parse(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

Parsed parseFile(const juce::File& file) {
    if (file.isDirectory())
        return failed("\"" + file.getFullPathName() + "\" is a folder, not a file");
    if (!file.existsAsFile())
        return failed("\"" + file.getFullPathName() + "\" does not exist");
    if (file.getSize() > static_cast<juce::int64>(kMaxBytes))
        return failed("\"" + file.getFullPathName() + "\" is larger than 4 MiB");
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return failed("cannot open \"" + file.getFullPathName() + "\": " + in.getStatus().getErrorMessage());
    juce::MemoryBlock data;
    // Asks for one byte more than allowed: if the file has grown since getSize(), the surplus byte
    // shows it, and the amount read stays bounded.
    in.readIntoMemoryBlock(data, static_cast<ssize_t>(kMaxBytes + 1));
    if (data.getSize() > kMaxBytes)
        return failed("\"" + file.getFullPathName() + "\" is larger than 4 MiB");
    auto p = parse(data.getData(), data.getSize());
    if (!p.ok())
        p.error = "\"" + file.getFullPathName() + "\": " + p.error;
    return p;
}

int toInt(const juce::var& value) {
    constexpr auto kMax = std::numeric_limits<int>::max();
    constexpr auto kMin = std::numeric_limits<int>::min();
    if (value.isInt())
        return static_cast<int>(value);
    if (value.isInt64()) {
        const auto x = static_cast<juce::int64>(value);
        return x > kMax ? kMax : x < kMin ? kMin : static_cast<int>(x);
    }
    if (value.isDouble()) {
        const auto d = static_cast<double>(value);
        // The tests come before the cast because converting a double outside the int range is
        // undefined, and NaN must leave first since it fails both comparisons. 3e9 gives
        // 2147483647 and -2.9 gives -2.
        if (std::isnan(d))
            return 0;
        if (d >= static_cast<double>(kMax))
            return kMax;
        if (d <= static_cast<double>(kMin))
            return kMin;
        return static_cast<int>(d);
    }
    if (value.isBool())
        return static_cast<bool>(value) ? 1 : 0;
    if (value.isString()) {
        const auto text = value.toString();
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';
        if (negative)
            ++p;
        juce::int64 v = 0;
        // Digits stop being added once v reaches 2^32, already beyond the int range on either
        // side, so v cannot overflow: 99999999999 stops at 9999999999 and saturates to 2147483647.
        // The loop still walks over the remaining digits.
        constexpr juce::int64 kCap = juce::int64{1} << 32;
        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
            if (v < kCap)
                v = v * 10 + (c - '0');
        if (negative)
            v = -v;
        return v > kMax ? kMax : v < kMin ? kMin : static_cast<int>(v);
    }
    return 0;
}

int toIntClamped(const juce::var& value, int lo, int hi) {
    // Needs lo <= hi. Text without a leading number counts as 0 before clamping, so "abc" with
    // 1..6 gives 1.
    const int v = toInt(value);
    return v < lo ? lo : v > hi ? hi : v;
}

juce::String toText(const juce::var& value) {
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return value.toString();
    return {};
}

juce::String toJson(const juce::var& value, bool allOnOneLine) {
    std::string out;
    // Starts at indent 0 and ends with the last character of the value; no line break follows it.
    write(out, value, 0, allOnOneLine);
    return juce::String::fromUTF8(out.data(), static_cast<int>(out.size()));
}

}  // namespace safejson
