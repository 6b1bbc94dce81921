/*
 * Keeps the gateway's accounts in a text file that is read whole for each operation and, when
 * something changes, written whole again. Every public operation that touches the table first
 * takes a lock on a separate file: shared for reading, exclusive for changing. The exclusive lock
 * spans the read, the change and the write, so no update can be lost between two processes.
 * Nothing is cached in the object between calls.
 */
#include "core/SmsAccounts.h"

#include "core/OwnerOnly.h"
#include "core/PasswordHash.h"
#include "core/SmsAmount.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace quorvel::server {
namespace {

// In memory the balance is whole fen; parseFen and formatFen convert it from and to the yuan text
// of the file.
struct Account {
    int64_t balanceFen = 0;
    std::string passwordHash;
};
using Table = std::map<std::string, Account>;

// Reads errno, so it has to follow the failed system call directly.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Held for as long as the table is read or changed.
class FileLock {
public:
    // The lock file is created on first use and holds no data. O_NOFOLLOW refuses a symbolic link
    // in its place, and 0600 leaves it to the owner.
    FileLock(const std::filesystem::path& file, int operation)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ < 0) fail("cannot open", file);
        // flock waits until the lock is free; a signal can interrupt the wait with EINTR, which
        // only means trying again.
        while (::flock(fd_, operation) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fail("cannot lock", file);
            }
        }
    }
    // Closing the only descriptor of this open file releases the lock as well.
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// A file that does not exist yields no lines and so an empty table, which is how the first account
// gets started. A malformed line throws instead of being skipped, because the next writeTable
// would otherwise drop that account for good.
Table readTable(const std::filesystem::path& file) {
    Table table;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, balance, hash;
        std::getline(fields, name, '\t');
        std::getline(fields, balance, '\t');
        // Takes the rest of the line, further tabs included.
        std::getline(fields, hash);
        const auto fen = parseFen(balance);
        if (!isSmsAccountName(name) || !fen || hash.empty())
            throw std::runtime_error("unreadable line in " + file.string() + " (account " + name + ")");
        // If a name stands on two lines, the later one wins and the next write keeps only that.
        table[name] = Account{*fen, hash};
    }
    return table;
}

// Written beside the file and renamed over it: a crash leaves the old table or the new one.
void writeTable(const std::filesystem::path& file, const Table& table) {
    // Beside the target means on the same file system, which rename needs to replace the file in
    // one step. The fixed name is enough because writers hold the exclusive lock.
    auto next = file;
    next += ".new";
    const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) fail("cannot write", next);
    std::string text = "# account\tbalance (yuan)\tpassword hash; change with quorvel-server --sms-account\n";
    for (const auto& [name, account] : table)
        text += name + '\t' + formatFen(account.balanceFen) + '\t' + account.passwordHash + '\n';
    // A short write counts as failure, and fsync comes before the rename so that the new name
    // never points at contents not yet on disk.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(next.c_str(), file.c_str()) != 0) {
        ::unlink(next.c_str());
        fail("cannot write", file);
    }
}

}  // namespace

// Tab, newline and '#' are excluded too, so a name can neither break a line of the table into
// other fields nor turn it into a comment.
bool isSmsAccountName(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

SmsAccounts::SmsAccounts(std::filesystem::path dataDir)
    : dir_(std::move(dataDir) / "sms-gateway"), file_(dir_ / "accounts") {}

void SmsAccounts::set(const std::string& name, const std::string& password, std::optional<int64_t> balanceFen,
                      int passwordIterations) {
    if (!isSmsAccountName(name))
        throw std::runtime_error("an account name is 1 to 32 letters, digits, '-', '_' or '.', not '" + name + "'");
    createOwnerOnlyDirectories(dir_);
    // The lock is not on the table itself: each write puts a new file in its place, and a lock on
    // the replaced one would no longer hold off those who open the new one.
    FileLock lock(dir_ / "accounts.lock", LOCK_EX);
    Table table = readTable(file_);
    const bool known = table.count(name) > 0;
    // Checked before table[name], which would insert the missing account.
    if (!known && password.empty()) throw std::runtime_error("the new account " + name + " needs a password");
    Account& account = table[name];
    if (!password.empty()) account.passwordHash = hashPassword(password, passwordIterations);
    if (balanceFen) account.balanceFen = *balanceFen;
    writeTable(file_, table);
}

std::optional<int64_t> SmsAccounts::balanceIf(const std::string& name, std::string_view password) const {
    // Without a table there is nothing to match, and a mere query then creates neither directory
    // nor lock file.
    if (!std::filesystem::exists(file_)) return std::nullopt;
    Table table;
    {
        // Held only while reading; the password is verified on the copy, so hashing does not keep
        // charges waiting.
        FileLock lock(dir_ / "accounts.lock", LOCK_SH);
        table = readTable(file_);
    }
    const auto found = table.find(name);
    // A password hash to check even for an unknown name would only slow the refusal down.
    if (found == table.end() || !verifyPassword(password, found->second.passwordHash)) return std::nullopt;
    return found->second.balanceFen;
}

bool SmsAccounts::exists(const std::string& name) const {
    if (!std::filesystem::exists(file_)) return false;
    FileLock lock(dir_ / "accounts.lock", LOCK_SH);
    return readTable(file_).count(name) > 0;
}

SmsAccounts::Charge SmsAccounts::charge(const std::string& name, int64_t fen,
                                        const std::function<void(int64_t balanceAfter)>& record) {
    createOwnerOnlyDirectories(dir_);
    FileLock lock(dir_ / "accounts.lock", LOCK_EX);
    Table table = readTable(file_);
    const auto found = table.find(name);
    if (found == table.end()) return {Charge::NoAccount, 0};
    Account& account = found->second;
    if (account.balanceFen < fen) return {Charge::NotEnough, account.balanceFen};
    account.balanceFen -= fen;
    // Runs under the exclusive lock and before the write. If writeTable then throws, what record
    // did remains, and the caller has to undo it.
    record(account.balanceFen);
    writeTable(file_, table);
    return {Charge::Charged, account.balanceFen};
}

}  // namespace quorvel::server
