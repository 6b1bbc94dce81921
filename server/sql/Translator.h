#pragma once

#include "sql/Dialect.h"
#include "sql/Tokenizer.h"
#include "sql/TranslateError.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sql {

struct Translation {
    std::vector<std::string> statements;  // the backend's statements, to run in this order
};

// Translates SQL Server text (one or more statements separated by ';') for a
// connection of the dialect's backend, which has the SQL Server functions.
// Throws TranslateError for text it cannot translate with the same meaning.
Translation translate(std::string_view sqlServerText, Dialect dialect = Dialect::Sqlite,
                      Placeholders placeholders = Placeholders::Refused);
// The same for text already tokenized (see tokenize), for a caller that looks at the tokens too.
Translation translate(std::span<const Token> tokens, Dialect dialect);

}  // namespace quorvel::sql
