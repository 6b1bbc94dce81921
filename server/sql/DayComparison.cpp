/*
 * Recognises a DATEDIFF in days between a column and GETDATE() that is compared with a number, and
 * turns it into day offsets from today. The token shape is checked from the name outwards: the
 * part, the closing GETDATE(), the column between them, then the operator and the count. Whatever
 * does not fit exactly gives nullopt, so an unfamiliar form is left unconverted rather than
 * misread.
 */
#include "sql/DayComparison.h"

#include "sql/DatePart.h"

#include <algorithm>
#include <string>

namespace quorvel::sql {
namespace {

constexpr int kMaxDays = 3650;

bool isAnyWord(const Token& token, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return token.isWord(w); });
}

// Where a comparison stands as a whole: nothing before it takes one of its operands.
bool startsOperand(std::span<const Token> tokens, size_t i) {
    if (i == 0) return true;
    const Token& before = tokens[i - 1];
    return before.isPunctuation('(') || before.isPunctuation(',') ||
           isAnyWord(before, {"WHERE", "AND", "OR", "ON", "NOT", "HAVING", "WHEN", "THEN", "ELSE", "SELECT"});
}

// Where a comparison ends as a whole: nothing after it takes its number.
bool endsOperand(std::span<const Token> tokens, size_t i) {
    if (i == tokens.size()) return true;
    const Token& after = tokens[i];
    return after.isPunctuation(')') || after.isPunctuation(',') || after.isPunctuation(';') ||
           isAnyWord(after, {"AND", "OR", "ORDER", "GROUP", "HAVING", "THEN", "ELSE", "END", "WHEN", "UNION", "EXCEPT",
                             "INTERSECT", "AS", "FROM"});
}

// These bare words are values, not columns; in quotes they would be names.
bool isColumnName(const Token& token) {
    return token.kind == TokenKind::QuotedIdentifier ||
           (token.kind == TokenKind::Identifier &&
            !isAnyWord(token, {"NULL", "CURRENT_TIMESTAMP", "CURRENT_DATE", "CURRENT_TIME", "TRUE", "FALSE"}));
}

// A column, plain or qualified: [begin, end) is name or name.name.
bool isColumnReference(std::span<const Token> tokens, size_t begin, size_t end) {
    if (end == begin + 1) return isColumnName(tokens[begin]);
    return end == begin + 3 && isColumnName(tokens[begin]) && tokens[begin + 1].isPunctuation('.') &&
           isColumnName(tokens[begin + 2]);
}

std::optional<int> dayCount(const Token& token) {
    // The length limit comes first, so stoi gets at most four digits and cannot overflow. A sign
    // or a decimal point fails the digit test.
    if (token.kind != TokenKind::Number || token.text.empty() || token.text.size() > 4 ||
        !std::all_of(token.text.begin(), token.text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int days = std::stoi(std::string(token.text));
    return days <= kMaxDays ? std::optional<int>(days) : std::nullopt;
}

}  // namespace

std::optional<DayComparison> dayComparisonAt(std::span<const Token> tokens, const Parentheses& parentheses,
                                             size_t nameIndex) {
    const size_t open = nameIndex + 1;
    if (!tokens[nameIndex].isWord("DATEDIFF") || open >= tokens.size() || !tokens[open].isPunctuation('(') ||
        !startsOperand(tokens, nameIndex))
        return std::nullopt;
    // With a plain column the closing parenthesis stands eight tokens after the opening one; a
    // qualified name takes two more.
    const size_t close = parentheses.closing(open);
    // DATEDIFF ( part , column , GETDATE ( ) )
    if (close < open + 8 || tokens[open + 1].kind != TokenKind::Identifier ||
        parseDatePart(tokens[open + 1].text) != DatePart::Day || !tokens[open + 2].isPunctuation(','))
        return std::nullopt;
    // Counted back from the end, so the length of the column reference does not shift it.
    // Everything between the two commas must then be the column.
    const size_t getdate = close - 3;
    if (!tokens[getdate].isWord("GETDATE") || !tokens[getdate + 1].isPunctuation('(') ||
        !tokens[getdate + 2].isPunctuation(')') || !tokens[getdate - 1].isPunctuation(','))
        return std::nullopt;
    DayComparison found;
    found.columnBegin = open + 3;
    found.columnEnd = getdate - 1;
    // The operator and the number must both exist before they are read below.
    if (!isColumnReference(tokens, found.columnBegin, found.columnEnd) || close + 2 >= tokens.size())
        return std::nullopt;
    const Token& op = tokens[close + 1];
    if (op.kind != TokenKind::Operator) return std::nullopt;
    const auto days = dayCount(tokens[close + 2]);
    found.end = close + 3;
    if (!days || !endsOperand(tokens, found.end)) return std::nullopt;
    // datediff counts midnights passed: "= n" is the day n days ago, "< n" the days after it.
    const int n = *days;
    // The count is today minus the column's day, so a larger count means an earlier day. "= 0"
    // gives from 0 until 1, which is today.
    if (op.text == "=") {
        found.from = -n;
        found.until = 1 - n;
    } else if (op.text == "<") {
        // "< 30" starts 29 days ago. It has no upper end, because future days give negative counts
        // and match too.
        found.from = 1 - n;
    } else if (op.text == "<=") {
        found.from = -n;
    } else if (op.text == ">") {
        found.until = -n;
    } else if (op.text == ">=") {
        // "> 30" ends before the midnight 30 days ago; ">= 30" takes in that day as well, so it
        // ends at -29.
        found.until = 1 - n;
    } else {
        // Other operators, such as "<>", do not give one unbroken range.
        return std::nullopt;
    }
    return found;
}

}  // namespace quorvel::sql
