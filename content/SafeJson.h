#pragma once
// Reading and writing JSON text that comes from outside the program (the USER
// bank file, the clipboard, the update feed and its state file) and the byte
// form of the files the program writes.
//
// juce::JSON::parse recurses without a depth limit, does not check what follows
// the top-level value, and reads past the end of some truncated texts (a lone
// "-" at the end, for example). Every outside text therefore goes through
// safejson::parse, which first checks the text against the strict JSON grammar
// with limits on size, nesting and number length, and only then hands it to
// juce::JSON::parse. juce::JSON::toString escapes every character above 126 and
// writes "\a", so the files whose bytes matter are written by safejson::toJson,
// which keeps JUCE's layout but writes other characters as they are.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace safejson {

// Largest accepted text in bytes (4 MiB) and deepest accepted nesting of arrays
// and objects (a top-level object is level 1).
inline constexpr size_t kMaxBytes = size_t{4} * 1024 * 1024;
inline constexpr int kMaxDepth = 64;

// The outcome of a parse: the value (an object or array) when ok, otherwise a
// void value and a one-line error text.
struct Parsed {
    juce::var value;
    juce::String error;

    bool ok() const { return error.isEmpty(); }
};

// Parses UTF-8 bytes (no terminating zero needed; a leading byte-order mark is
// skipped; invalid UTF-8 sequences read as U+FFFD). The text must be one JSON object or array, optionally surrounded by
// white space. Escaped surrogate pairs are joined into one character; a lone
// escaped surrogate reads as U+FFFD.
Parsed parse(const void* utf8, size_t size);
Parsed parse(const juce::String& text);

// Reads and parses a file. Its size is checked before anything is read; a file
// larger than kMaxBytes is refused unread. A missing file is an error too
// (callers that treat a missing file differently test for it first).
Parsed parseFile(const juce::File& file);

// Whether bytes are strictly well-formed UTF-8 with no NUL byte: no overlong
// forms, no encoded surrogates, nothing above U+10FFFF, no stray continuation
// bytes, no sequence cut short by the end.
bool isValidUtf8(const void* utf8, size_t size);

// Text from UTF-8 bytes, every invalid sequence replaced by U+FFFD (a NUL byte
// also reads as U+FFFD, since juce::String cannot hold one).
juce::String textFromUtf8(const void* utf8, size_t size);

// The integer value of an outside number, saturated to the int range: an int as
// it is; an int64 or double saturated (a double truncated toward zero, NaN 0); a
// bool 0 or 1; a string by its leading decimal integer after white space, as
// juce::String::getIntValue reads it, but saturated; anything else 0.
int toInt(const juce::var& value);

// toInt clamped to lo..hi.
int toIntClamped(const juce::var& value, int lo, int hi);

// A value as text: a string as it is, a number or bool in JUCE's text form, and
// the empty text for everything else (void, objects, arrays), so that a wrong
// type never turns into an object's address.
juce::String toText(const juce::var& value);

// JSON text in JUCE's layout: multi-line with a two-space indent and CR LF line
// ends, or all on one line (", " between elements). Strings escape the quote, the
// backslash and the control characters (below 32, and 127) and carry every other
// character as it is. Ints and int64s are decimal; doubles as juce::JSON writes
// them (non-finite as null); void, undefined and values JSON cannot carry as null.
juce::String toJson(const juce::var& value, bool allOnOneLine);

}  // namespace safejson
