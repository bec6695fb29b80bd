#pragma once
// Version texts of the update check: one to four dot-separated decimal
// components, each of one to six ASCII digits ("1", "0.9.0", "01.002",
// "1.2.3.4"). Nothing else is a version: no signs, blanks, letters or suffixes.

#include <optional>
#include <string>
#include <vector>

namespace marvikostrel {

// The components of a version text (leading zeros allowed: "01.002" is {1, 2}),
// or nothing when the text is not a version.
std::optional<std::vector<int>> parseVersion(const std::string& text);

// Whether version a is newer than version b: the components are compared one by
// one over the longer list, a missing component counting as 0, so "0.9" and
// "0.9.0.0" equal "0.9.0".
bool isNewer(const std::vector<int>& a, const std::vector<int>& b);

}  // namespace marvikostrel
