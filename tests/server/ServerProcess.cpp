/*
 * Starts the server program with its output tied to a pipe, and lets a test follow that output,
 * signal the program and collect its exit status. readMore is the one place that reads the pipe;
 * it appends to output_, which waitForLine and waitUntilListening search. The end of the output
 * stands for the end of the program, so wait and waitFor call reap only after it.
 */
#include "ServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

extern char** environ;

namespace quorvel::testing {

ServerProcess::ServerProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<std::string> args{QUORVEL_SERVER_PATH};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv and envp point into the strings of args and env, so those vectors must be complete
    // before data() is taken and must live until posix_spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(environment);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // With this side's write end closed, the pipe ends once the child's copies are gone; a copy
    // kept here would make readMore block for ever.
    out_ = pipeFds[0];
    // A throwing constructor skips the destructor, so the read end is closed here.
    if (rc != 0) {
        ::close(out_);
        throw std::runtime_error(std::string("cannot run ") + QUORVEL_SERVER_PATH);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
}

bool ServerProcess::readMore() {
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
}

bool ServerProcess::waitForLine(const std::string& text) {
    while (true) {
        const size_t found = output_.find(text, scanned_);
        if (found != std::string::npos && output_.find('\n', found) != std::string::npos) {
            // Moves past the matched line, so a second call with the same text waits for a later
            // line.
            scanned_ = output_.find('\n', found) + 1;
            return true;
        }
        if (!readMore()) return false;
    }
}

std::optional<ServerProcess::Ports> ServerProcess::waitUntilListening() {
    if (!waitForLine("listening on")) return std::nullopt;
    std::smatch ports;
    if (!std::regex_search(output_, ports, std::regex("task port ([0-9]+), message port ([0-9]+)")))
        return std::nullopt;
    return Ports{std::stoi(ports[1]), std::stoi(ports[2])};
}

void ServerProcess::interrupt() { signal(SIGINT); }

void ServerProcess::signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
}

int ServerProcess::reap() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Once reaped, the pid may pass to another process; -1 keeps signal and the destructor away
    // from it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ServerProcess::wait() {
    // Reading first keeps the program from blocking on a full pipe, where it would not exit.
    while (readMore()) {
    }
    return reap();
}

std::optional<int> ServerProcess::waitFor(std::chrono::milliseconds timeout) {
    // The output ends when the program does: wait on it, not on a clock.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Recomputed each round, so steady output cannot stretch the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd out{out_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&out, 1, static_cast<int>(left.count())) == 0) return std::nullopt;
        if (!readMore()) return reap();
    }
}

}  // namespace quorvel::testing
