#include "core/Database.h"

#include "backend/PostgresConnection.h"
#include "backend/SqliteConnection.h"

namespace quorvel::server {
namespace {
constexpr size_t kMaxIdle = 16;
}

std::filesystem::path databaseFileIn(const std::filesystem::path& dataDir) { return dataDir / "quorvel.db"; }

std::unique_ptr<Connection> openConnection(const DatabaseLocation& where) {
    try {
        if (!where.postgresUrl.empty())
            return std::make_unique<Connection>(std::make_unique<backend::PostgresConnection>(where.postgresUrl));
        return std::make_unique<Connection>(std::make_unique<backend::SqliteConnection>(where.sqliteFile));
    } catch (const backend::DatabaseError& e) {
        throw CallError(mw::IO_FAILED, e.what());
    }
}

Database::Database(DatabaseLocation where) : where_(std::move(where)) {}

std::unique_ptr<Connection> Database::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    return openConnection(where_);
}

void Database::release(std::unique_ptr<Connection> connection) {
    if (!connection) return;
    // The call and the session it ran for are over.
    connection->setStopCheck({});
    connection->actFor(nullptr);
    connection->rollback();
    // A lost connection is not kept: the next call opens a new one.
    if (!connection->backend().usable()) return;
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

}  // namespace quorvel::server
