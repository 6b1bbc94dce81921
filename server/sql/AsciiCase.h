#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace quorvel::sql {

// SQL keywords and date-part names are ASCII; locale-aware case functions
// would misbehave on the UTF-8 bytes of Chinese names, so these touch A-Z only.
constexpr char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char toUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

inline std::string toUpperAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return toUpperAscii(c); });
    return upper;
}

}  // namespace quorvel::sql
