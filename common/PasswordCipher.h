#pragma once
// The stored form of operator passwords: hexadecimal pairs, the first a random
// start value, the rest a running sum modulo 255 xor-ed with a cyclic key, over
// the password's GBK bytes. Stored rows depend on this exact form.
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kPasswordCipherKey = "qa#&904mtk";

// Empty in, empty out. startValue < 0 draws a random one (0..255).
std::string encryptPassword(std::string_view utf8Password, int startValue = -1);

// Empty in, empty out. Text that is not hexadecimal pairs deciphers to empty.
std::string decryptPassword(std::string_view enciphered);

}  // namespace quorvel
