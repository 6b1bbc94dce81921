#include "core/Database.h"

namespace quorvel::server {
namespace {
constexpr size_t kMaxIdle = 16;
}

std::filesystem::path databaseFileIn(const std::filesystem::path& dataDir) { return dataDir / "quorvel.db"; }

Database::Database(std::filesystem::path file) : file_(std::move(file)) {}

std::unique_ptr<Connection> Database::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    return std::make_unique<Connection>(file_);
}

void Database::release(std::unique_ptr<Connection> connection) {
    if (!connection) return;
    // The call and the session it ran for are over.
    connection->setStopCheck({});
    connection->actFor(nullptr);
    if (connection->inTransaction()) sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

}  // namespace quorvel::server
