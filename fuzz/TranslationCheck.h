#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::fuzz {

// What the translator must do with any text a desk could send: refuse it with a
// TranslateError, or give one or more statements that are each one non-empty
// SQLite statement, and that parse wherever the text as given already parses on
// SQLite. Text the desk really writes must moreover translate, and always parse.
// Any other exception the translator throws is let through.
class TranslationCheck {
public:
    enum class Source { Anyone, Desk };

    TranslationCheck();
    ~TranslationCheck();
    TranslationCheck(const TranslationCheck&) = delete;
    TranslationCheck& operator=(const TranslationCheck&) = delete;

    // Translates `sqlServerText` and judges the result; returns what is wrong, if anything.
    std::optional<std::string> check(std::string_view sqlServerText, Source source = Source::Anyone);

    // Judges `translated` as the translation of `sqlServerText`.
    std::optional<std::string> judge(std::string_view sqlServerText, const std::vector<std::string>& translated,
                                     Source source = Source::Anyone);

private:
    struct Prepared {
        bool parsed;        // no syntax error (it may still name what does not exist)
        bool empty;         // prepared fine but held no statement
        std::string error;  // SQLite's message, when preparing failed
    };
    Prepared prepare(std::string_view sqliteText);
    bool parsesAsGiven(std::string_view sqlServerText);

    sqlite3* db_ = nullptr;  // in memory, with the translator's functions and collations; nothing is ever run
};

}  // namespace quorvel::fuzz
