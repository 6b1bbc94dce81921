#pragma once
// The pinyin initials of the Chinese characters of a text, as the short codes of
// member categories use them.
#include <string>
#include <string_view>

// `gbk` is text in the GBK code page. Bytes below 128 are dropped; each character
// of two bytes gives the lower-case initial of its reading, or `fallback` when it
// has none (a fallback of '\0' appends nothing). A final lone lead byte is dropped.
std::string PinyinInitials(std::string_view gbk, char fallback = '\0');
