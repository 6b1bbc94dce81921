#pragma once
// The stored form of operator passwords: hexadecimal pairs, the first a random
// start value, the rest a running sum modulo 255 xor-ed with a cyclic key, over
// the password's GBK bytes. Stored rows depend on this exact form.
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kPasswordCipherKey = "qa#&904mtk";

// The longest password, in bytes, whose stored form fits a column of `storedSize`
// characters: two digits per byte after the two of the start value.
constexpr int longestPassword(int storedSize) { return storedSize / 2 - 1; }

// Empty in, empty out. startValue < 0 draws a random one (0..255).
std::string encryptPassword(std::string_view utf8Password, int startValue = -1);

// Empty in, empty out. Text the cipher cannot have written (not hexadecimal pairs,
// a start value alone, bytes that are no GBK text) deciphers to nothing: a damaged
// row must never pass for the empty password.
std::optional<std::string> decryptPassword(std::string_view enciphered);

}  // namespace quorvel
