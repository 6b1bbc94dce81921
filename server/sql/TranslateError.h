#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel::sql {

// Raised when SQL Server text cannot be run on SQLite with the same meaning,
// so the caller can report it instead of running something subtly different.
class TranslateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    static TranslateError unsupported(std::string_view construct) {
        return TranslateError("unsupported SQL construct: " + std::string(construct));
    }
    static TranslateError malformed(std::string_view problem) {
        return TranslateError("malformed SQL: " + std::string(problem));
    }
    static TranslateError tooLarge(std::string_view bound) {
        return TranslateError("SQL too large: " + std::string(bound));
    }
};

}  // namespace quorvel::sql
