/*
 * Writes each accepted batch to a new text file whose name doubles as the batch's id. The text is
 * put together in memory first, then written and synced in one go, so keep returns a name only
 * once the file is complete. The caller can hand that name to remove if the charge fails
 * afterwards. The object holds nothing but the directory path.
 */
#include "core/SmsSpool.h"

#include "core/OwnerOnly.h"
#include "core/SmsAmount.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <stdexcept>

namespace quorvel::server {
namespace {

std::string localTime(const char* format, std::time_t when) {
    // localtime_r fills a buffer of the caller's own; plain localtime shares one between threads.
    std::tm parts{};
    ::localtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

std::string randomHex() {
    // One generator per thread, seeded once, so no lock is needed.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string hex;
    uint64_t bits = generator();
    // Takes the low 32 bits, four at a time, lowest first: bits ending in 0x2f begin the text with
    // "f2".
    for (int i = 0; i < 8; ++i, bits >>= 4) hex += digits[bits & 15];
    return hex;
}

}  // namespace

SmsSpool::SmsSpool(std::filesystem::path dataDir) : dir_(std::move(dataDir) / "sms-spool") {}

std::string SmsSpool::keep(const SmsBatch& batch, int64_t chargedFen, int64_t balanceAfterFen) const {
    createOwnerOnlyDirectories(dir_);
    // Read once, so that the whole seconds and the fraction in the name belong to the same moment.
    const auto clock = std::chrono::system_clock::now();
    const std::time_t now = std::chrono::system_clock::to_time_t(clock);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock.time_since_epoch()).count() % 1000000;
    std::string text = "time: " + localTime("%Y-%m-%d %H:%M:%S", now) + "\naccount: " + batch.account +
                       "\nsend time: " + (batch.sendTime.empty() ? "at once" : batch.sendTime) +
                       "\nmessages: " + std::to_string(batch.mobiles.size()) + "\ncharged: " + formatFen(chargedFen) +
                       "\nbalance after: " + formatFen(balanceAfterFen) + "\nnumbers:\n";
    for (const std::string& mobile : batch.mobiles) text += "  " + mobile + "\n";
    text += "message:\n" + batch.message + "\n";

    // Named by the time to the microsecond first, so that a listing shows the batches in
    // order: they are kept one at a time, under the accounts' lock.
    char fraction[8];
    // A point, six digits and the closing zero fill the eight bytes exactly. The padding keeps
    // names sorting by time: 42 microseconds become ".000042".
    std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(micros));
    // Tries differ only in the random part, so a taken name costs one more round; any other error
    // ends the loop at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = localTime("%Y%m%d-%H%M%S", now) + fraction + "-" + randomHex() + ".txt";
        const auto path = dir_ / name;
        // O_EXCL makes creation fail if the name exists, so an earlier batch is never overwritten.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) throw std::runtime_error("cannot spool to " + path.string() + ": " + std::strerror(errno));
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
        // A partly written file is deleted before the throw, as the caller never learns its name
        // and could not remove it.
        if (!written) {
            ::unlink(path.c_str());
            throw std::runtime_error("cannot spool to " + path.string());
        }
        return name;
    }
    throw std::runtime_error("cannot name a spool file in " + dir_.string());
}

// The result of unlink is ignored: a file already gone is no error, and the caller is handling
// another failure at this point.
void SmsSpool::remove(const std::string& name) const { ::unlink((dir_ / name).c_str()); }

}  // namespace quorvel::server
