/*
 * Parses a version text into integers in one pass and compares two such lists numerically, so 0.10
 * ranks above 0.9.
 */
#include "update/Version.h"

#include <cstddef>

namespace marvikostrel {

namespace {

constexpr int kMaxComponents = 4;
constexpr int kMaxDigits = 6;

}  // namespace

std::optional<std::vector<int>> parseVersion(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    std::vector<int> components;
    int value = 0;
    int digits = 0;
    // One position past the end closes the last component, as a "." does.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            // No digits since the last dot rejects "1..2", ".1" and "1."; the size test rejects a
            // fifth component.
            if (digits == 0 || static_cast<int>(components.size()) >= kMaxComponents)
                return std::nullopt;
            components.push_back(value);
            value = 0;
            digits = 0;
            continue;
        }
        const char c = text[i];
        // Stopping at six digits keeps value at 999999 or less, so the arithmetic below cannot
        // overflow.
        if (c < '0' || c > '9' || digits == kMaxDigits)
            return std::nullopt;
        value = value * 10 + (c - '0');
        ++digits;
    }
    return components;
}

bool isNewer(const std::vector<int>& a, const std::vector<int>& b) {
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        // The first difference decides: {1, 2} against {1, 1, 9} gives true at index 1.
        if (x != y)
            return x > y;
    }
    return false;
}

}  // namespace marvikostrel
