/*
 * Turns SQL Server text into the backend's statements. The text overload tokenizes and passes on
 * to the token overload, which splits the tokens into statements and lets the first word of each
 * choose its translator. Output keeps source order, and one input statement may yield several.
 */
#include "sql/Translator.h"

#include "sql/AlterTable.h"
#include "sql/QueryRewriter.h"
#include "sql/TokenNesting.h"
#include "sql/Tokenizer.h"
#include "sql/TruncateTable.h"

namespace quorvel::sql {

Translation translate(std::string_view sqlServerText, Dialect dialect, Placeholders placeholders) {
    const std::vector<Token> tokens = tokenize(sqlServerText, placeholders);
    return translate(tokens, dialect);
}

Translation translate(std::span<const Token> tokens, Dialect dialect) {
    Translation translation;
    for (std::span<const Token> statement : splitStatements(tokens)) {
        // front() needs a non-empty span, so this relies on splitStatements yielding no empty
        // statement.
        if (statement.front().isWord("TRUNCATE")) {
            for (std::string& part : translateTruncateTable(statement, dialect))
                translation.statements.push_back(std::move(part));
        } else if (statement.front().isWord("ALTER")) {
            for (std::string& part : translateAlterTable(statement, dialect)) translation.statements.push_back(std::move(part));
        } else {
            translation.statements.push_back(rewriteQuery(statement, dialect));
        }
    }
    return translation;
}

}  // namespace quorvel::sql
