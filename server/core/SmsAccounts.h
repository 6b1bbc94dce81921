#pragma once
// The reference SMS gateway's accounts: name, balance and password hash, one line
// each in DATA/sms-gateway/accounts ("name<TAB>balance<TAB>hash", the balance in
// yuan with two decimals). Every change happens under an exclusive lock on a file
// beside it and replaces the file whole, so concurrent charges (from this server's
// threads or from `quorvel-server --sms-account` run alongside) keep the balance exact.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::server {

// Letters, digits, '-', '_' and '.', 1 to 32 of them: names that are safe in any file.
bool isSmsAccountName(std::string_view name);

class SmsAccounts {
public:
    explicit SmsAccounts(std::filesystem::path dataDir);

    // Creates the account or changes it; an empty password keeps the stored one (a new
    // account needs one), no balance keeps the current one (a new account starts at 0).
    // Throws std::runtime_error with a message for the administrator.
    void set(const std::string& name, const std::string& password, std::optional<int64_t> balanceFen,
             int passwordIterations);

    // The balance in fen when the name and password match an account.
    std::optional<int64_t> balanceIf(const std::string& name, std::string_view password) const;
    // Whether an account of that name exists.
    bool exists(const std::string& name) const;

    struct Charge {
        enum Outcome { Charged, NoAccount, NotEnough } outcome;
        int64_t balanceFen;  // after the charge, or as it stays when refused
    };
    // Takes fen from the account if its balance covers them; record runs before the new
    // balance is stored, with that balance, and a throw from it leaves the balance as it was.
    Charge charge(const std::string& name, int64_t fen, const std::function<void(int64_t balanceAfter)>& record);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path file_;
};

}  // namespace quorvel::server
