#pragma once
// Slows down guessing: after a few wrong passwords for one account, or from one
// client address, each further try must wait, twice as long each time up to a cap.
// A refused try is answered at once; no server thread sleeps for it.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace quorvel::server {

class SignOnThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    struct Limits {
        int freeAccountFailures = 3;
        // Many desks of one shop may share an address.
        int freeAddressFailures = 10;
        std::chrono::seconds firstDelay{1};
        std::chrono::seconds longestDelay{std::chrono::minutes(5)};
        // Failures older than this are forgotten.
        std::chrono::seconds window{std::chrono::minutes(15)};
        // Beyond this many accounts or addresses the stalest are forgotten, so guesses at
        // made-up names cannot fill the server's memory.
        size_t maxTracked = 10000;
    };

    explicit SignOnThrottle(Now now = Clock::now);
    SignOnThrottle(Now now, Limits limits);

    // How long a try for account from address must still wait; zero when it may go ahead.
    std::chrono::seconds wait(const std::string& account, const std::string& address);
    // A wrong password. knownAccount: only real accounts are tracked by name.
    void failed(const std::string& account, bool knownAccount, const std::string& address);
    // The right password: the account's failures are forgotten.
    void succeeded(const std::string& account);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
    };
    using Table = std::map<std::string, Failures>;

    std::chrono::seconds waitFor(const Table& table, const std::string& key, int freeFailures,
                                 Clock::time_point now) const;
    void count(Table& table, const std::string& key, Clock::time_point now);

    Now now_;
    Limits limits_;
    std::mutex mutex_;
    Table accounts_;
    Table addresses_;
};

}  // namespace quorvel::server
