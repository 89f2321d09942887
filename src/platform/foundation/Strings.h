#pragma once

// Small text operations that several layers need.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The parts of `text` between separators, empty ones included: "a//b/" split
// at "/" gives "a", "", "b", ""; an empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator);

// The value of a hexadecimal digit of either case; -1 for any other character.
int hexDigitValue(char c);

// A hash of strings that unordered containers can also be asked with a view
// (with std::equal_to<> as their equality), so that no lookup copies a key.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace foundation
