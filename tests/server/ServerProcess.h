#pragma once
// The quorvel-server program run as a child process, as an operator or a script
// runs it; its standard output and error are read as one stream.
#include <sys/types.h>

#include <string>
#include <vector>

namespace quorvel::testing {

class ServerProcess {
public:
    // `environment` entries ("NAME=value") are added to the test's own environment.
    explicit ServerProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Reads until a printed line contains `text`; false when the program ended first.
    bool waitForLine(const std::string& text);
    // Asks the program to stop as Ctrl-C does.
    void interrupt();
    // Reads what is left and returns the exit status (-1 when a signal ended it).
    int wait();
    // Everything printed so far.
    const std::string& output() const { return output_; }

private:
    bool readMore();

    pid_t pid_ = -1;
    int out_ = -1;
    size_t scanned_ = 0;
    std::string output_;
};

}  // namespace quorvel::testing
