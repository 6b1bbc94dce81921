#pragma once
// The 8-bit code page of stored passwords, worksheet text and gateway strings.
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// UTF-8 text to GBK bytes; characters GBK lacks become '?'.
std::string utf8ToGbk(std::string_view utf8);

// GBK bytes to UTF-8; nullopt when the bytes are not valid GBK.
std::optional<std::string> gbkToUtf8(std::string_view gbk);

}  // namespace quorvel
