#pragma once
// Runs one of the database's own tools as a child process: no shell, arguments passed as
// they are, so nothing in them is read as a command.
#include <string>
#include <vector>

namespace quorvel::server {

struct ProgramOutcome {
    bool ran = false;  // false: the program could not be started at all
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs program (looked up on PATH) with arguments and waits for it to end.
ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace quorvel::server
