#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// 'text' with embedded single quotes doubled: the one way a value becomes SQL text.
std::string quoteLiteral(std::string_view text);

// "name" with embedded double quotes doubled: SQLite's standard identifier quoting.
std::string quoteIdentifier(std::string_view name);

// ASCII letters, digits and underscore, not starting with a digit, non-empty.
bool isPlainIdentifier(std::string_view name);

}  // namespace quorvel
