#include "common/StatementKind.h"

#include <cstddef>

namespace quorvel {
namespace {

bool isWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '@' ||
           u == '#' || u == '$' || u >= 0x80;  // non-ASCII letters are name characters in SQL Server
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Walks the text a word or a bracket at a time, stepping over blanks, comments
// (block comments nest, as in SQL Server), literals and quoted names.
class Scanner {
public:
    explicit Scanner(std::string_view sql) : sql_(sql) {}

    bool atEnd() { skipBlanks(); return i_ >= sql_.size(); }

    // The next bare word, or empty when the next thing is no word; either way it is consumed.
    std::string_view next() {
        skipBlanks();
        if (i_ >= sql_.size()) return {};
        const char c = sql_[i_];
        if (isWordChar(c)) {
            const std::size_t start = i_;
            while (i_ < sql_.size() && isWordChar(sql_[i_])) ++i_;
            return sql_.substr(start, i_ - start);
        }
        if (c == '\'') skipQuoted('\'');
        else if (c == '"') skipQuoted('"');
        else if (c == '[') skipQuoted(']');
        else ++i_;
        last_ = c;
        return {};
    }

    char lastPunctuation() const { return last_; }

    // Consumes opening parentheses; the caller is at the start of a statement.
    void skipOpeningParentheses() {
        while (!atEnd() && sql_[i_] == '(') ++i_;
    }

private:
    void skipBlanks() {
        while (i_ < sql_.size()) {
            const char c = sql_[i_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++i_;
            } else if (sql_.substr(i_, 2) == "--") {
                const std::size_t end = sql_.find('\n', i_);
                i_ = end == std::string_view::npos ? sql_.size() : end + 1;
            } else if (sql_.substr(i_, 2) == "/*") {
                skipBlockComment();
            } else {
                return;
            }
        }
    }

    void skipBlockComment() {
        int depth = 0;
        while (i_ < sql_.size()) {
            if (sql_.substr(i_, 2) == "/*") {
                ++depth;
                i_ += 2;
            } else if (sql_.substr(i_, 2) == "*/") {
                i_ += 2;
                if (--depth == 0) return;
            } else {
                ++i_;
            }
        }
    }

    // From an opening quote past its closing one; a doubled closing quote is part of the text.
    void skipQuoted(char close) {
        ++i_;
        while (i_ < sql_.size()) {
            if (sql_[i_] != close) {
                ++i_;
            } else if (i_ + 1 < sql_.size() && sql_[i_ + 1] == close) {
                i_ += 2;
            } else {
                ++i_;
                return;
            }
        }
    }

    std::string_view sql_;
    std::size_t i_ = 0;
    char last_ = 0;
};

bool isMainStatementWord(std::string_view word) {
    for (std::string_view w : {"select", "insert", "update", "delete", "merge"})
        if (equalsIgnoringAsciiCase(word, w)) return true;
    return false;
}

}  // namespace

bool isSelectStatement(std::string_view sql) {
    Scanner scanner(sql);
    scanner.skipOpeningParentheses();
    const std::string_view first = scanner.next();
    if (equalsIgnoringAsciiCase(first, "select")) return true;
    if (!equalsIgnoringAsciiCase(first, "with")) return false;

    // The common table expressions sit in parentheses; the first statement word
    // outside them is the statement the WITH belongs to.
    int depth = 0;
    while (!scanner.atEnd()) {
        const std::string_view word = scanner.next();
        if (word.empty()) {
            if (scanner.lastPunctuation() == '(') ++depth;
            else if (scanner.lastPunctuation() == ')') --depth;
        } else if (depth == 0 && isMainStatementWord(word)) {
            return equalsIgnoringAsciiCase(word, "select");
        }
    }
    return false;
}

}  // namespace quorvel
