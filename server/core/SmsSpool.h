#pragma once
// Where the reference SMS gateway keeps what it would have sent: DATA/sms-spool/,
// one text file per accepted batch (UTF-8), readable by the server's operator with
// any pager. The password never reaches it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::server {

struct SmsBatch {
    std::string account;
    std::vector<std::string> mobiles;
    std::string message;
    std::string sendTime;  // "yyyy-MM-dd HH:mm", or empty for at once
};

class SmsSpool {
public:
    explicit SmsSpool(std::filesystem::path dataDir);

    // Writes the batch to a file of its own and returns the file's name, which is also
    // the batch's id in the gateway's reply. Throws std::runtime_error.
    std::string keep(const SmsBatch& batch, int64_t chargedFen, int64_t balanceAfterFen) const;
    // Takes a kept batch back, for a charge that could not be stored after all.
    void remove(const std::string& name) const;

    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace quorvel::server
