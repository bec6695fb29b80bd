#pragma once
// A check of XML text from outside the program (a saved plug-in state handed
// back by the host or the standalone wrapper) before juce::XmlDocument sees it.
//
// juce::XmlDocument parses nested elements by recursion without a depth limit
// (some tens of thousands of levels overflow the stack), keeps an attribute
// that is given twice as two attributes of which a save writes only one,
// accepts overlong and other invalid UTF-8 forms, and expands entities a
// DOCTYPE declares (or an unknown "&...;" reference) into text that it then
// parses as further elements. The check therefore walks the text once, without
// recursion, and accepts it only when it is strict UTF-8, within the size and
// depth limits, and built from what a saved state holds: an optional XML
// declaration, comments and processing instructions, and one root element whose
// elements carry each attribute once, whose attribute values are quoted, whose
// text holds only the predefined entities (amp, quot, apos, lt, gt) and
// character references to valid characters, and whose CDATA sections are closed.
// A DOCTYPE is refused. What follows the root element is not looked at (the
// parser ignores it too), but it must be valid UTF-8 as well.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace safexml {

// Largest accepted text in bytes (4 MiB) and deepest accepted nesting of
// elements (the root element is level 1).
inline constexpr size_t kMaxBytes = size_t{4} * 1024 * 1024;
inline constexpr int kMaxDepth = 64;

// Checks UTF-8 XML text of the given size (no terminating zero needed). Returns
// the empty text when the text may be parsed, otherwise why not (one line).
juce::String check(const char* text, size_t size);

}  // namespace safexml
