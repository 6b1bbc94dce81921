/*
 * Steps through a token range one token at a time, for parsers that know which token must come
 * next. The accept methods test and leave the position alone on a mismatch, so alternatives can be
 * tried in turn; the expect methods build on the same tests and throw instead. The tokens are
 * borrowed and must outlive the cursor.
 */
#include "sql/TokenCursor.h"

#include "sql/TranslateError.h"

namespace quorvel::sql {

TokenCursor::TokenCursor(std::span<const Token> tokens, std::string construct)
    : tokens_(tokens), construct_(std::move(construct)) {}

bool TokenCursor::acceptWord(std::string_view word) {
    if (atEnd() || !tokens_[pos_].isWord(word)) return false;
    ++pos_;
    return true;
}

bool TokenCursor::acceptPunctuation(char c) {
    if (atEnd() || !tokens_[pos_].isPunctuation(c)) return false;
    ++pos_;
    return true;
}

void TokenCursor::expectWord(std::string_view word) {
    if (!acceptWord(word)) fail();
}

void TokenCursor::expectPunctuation(char c) {
    if (!acceptPunctuation(c)) fail();
}

std::string TokenCursor::expectName() {
    if (atEnd() || !tokens_[pos_].isName()) fail();
    return tokens_[pos_++].value();
}

const Token& TokenCursor::expectToken() {
    if (atEnd()) fail();
    return tokens_[pos_++];
}

void TokenCursor::expectEnd() {
    if (!atEnd()) fail();
}

// Failed checks do not advance, so the token quoted here is the one that did not fit.
void TokenCursor::fail() const {
    std::string seen = atEnd() ? "end of statement" : "'" + std::string(tokens_[pos_].text) + "'";
    throw TranslateError::unsupported(construct_ + " (at " + seen + ")");
}

}  // namespace quorvel::sql
