#pragma once

#include "sql/Tokenizer.h"
#include "sql/TranslateError.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sql {

struct Translation {
    std::vector<std::string> statements;  // SQLite statements, to run in this order
};

// Translates SQL Server text (one or more statements separated by ';') for a
// connection prepared with registerSqlServerFunctions.
// Throws TranslateError for text it cannot translate with the same meaning.
Translation translateForSqlite(std::string_view sqlServerText, Placeholders placeholders = Placeholders::Refused);

}  // namespace quorvel::sql
