#pragma once
// The quorvel-server program run as a child process, as an operator or a script
// runs it; its standard output and error are read as one stream.
#include <sys/types.h>

#include <chrono>
#include <optional>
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
    // Reads until the program says it listens; its task and message ports, or nullopt when it ended first.
    struct Ports {
        int task = 0;
        int message = 0;
    };
    std::optional<Ports> waitUntilListening();
    // Asks the program to stop as Ctrl-C does.
    void interrupt();
    // Sends the program a signal: SIGTERM as a service stop does, SIGKILL as a crash.
    void signal(int number);
    // Reads what is left and returns the exit status (-1 when a signal ended it).
    int wait();
    // The same, but gives up at the deadline: nullopt while the program still runs then.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    // Everything printed so far.
    const std::string& output() const { return output_; }

private:
    bool readMore();
    int reap();

    pid_t pid_ = -1;
    int out_ = -1;
    size_t scanned_ = 0;
    std::string output_;
};

}  // namespace quorvel::testing
