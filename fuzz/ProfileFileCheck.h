#pragma once
// What reading and writing a settings file must hold, whatever the file holds:
// names match in any case, a read keeps within its length limit, and writing one
// key makes it read back as written while every other key reads as before. Run
// over generated input by the fuzz target and over its corpus by desk_tests.
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::fuzz {

class ProfileFileCheck {
public:
    // nullopt when every read and write held; otherwise what went wrong.
    std::optional<std::string> check(std::string_view fileBytes);

private:
    QTemporaryDir dir_;
};

}  // namespace quorvel::fuzz
