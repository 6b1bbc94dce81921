/*
 * Quotes values and names for SQL text by one shared routine, and tests whether a name is plain.
 */
#include "common/SqlQuote.h"

#include <algorithm>

namespace quorvel {
namespace {

std::string quoteWith(char quote, std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += quote;
    for (char c : text) {
        // Doubling keeps the quote inside the text: it's becomes 'it''s'.
        if (c == quote) quoted += quote;
        quoted += c;
    }
    quoted += quote;
    return quoted;
}

// Explicit ranges keep the test independent of the locale and of negative char values.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string quoteLiteral(std::string_view text) { return quoteWith('\'', text); }

std::string quoteIdentifier(std::string_view name) { return quoteWith('"', name); }

bool isPlainIdentifier(std::string_view name) {
    return !name.empty() && !isAsciiDigit(name.front()) && std::all_of(name.begin(), name.end(), [](char c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
    });
}

}  // namespace quorvel
