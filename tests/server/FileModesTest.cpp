// What the server creates holds members' data: it is its own user's alone, whatever the umask.
#include "ServerFixture.h"

#include <sys/stat.h>

namespace quorvel::testing {
namespace {

// Sets the umask of the whole process to 0 for as long as the object lives. Under a umask of 077 a
// file asked for as 0666 would come out 0600 anyway, and the test would pass whatever the server
// did.
class PermissiveUmask {
public:
    PermissiveUmask() : old_(::umask(0)) {}
    ~PermissiveUmask() { ::umask(old_); }

private:
    mode_t old_;
};

mode_t modeOf(const std::filesystem::path& path) {
    // A failed stat gives 0, which equals no mode expected here; the mask drops the file type, so
    // a directory's 040700 becomes 0700.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

TEST(FileModes, DataDirectoryDatabaseAndBackupsAreOwnerOnly) {
    // Comes before the server, so that the umask is already 0 when the data directory is made.
    const PermissiveUmask umask;
    TestServer server;
    WireClient client(server.address(), server.taskPort());
    client.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
    ASSERT_EQ(client.backupCall(&mw::Task::Stub::BackupDatabase, "modes.bak").error().code(), 0);

    const auto& data = server.dataDir();
    const std::pair<std::filesystem::path, mode_t> expected[] = {
        {data, 0700},
        {data / "backup", 0700},
        {data / "update", 0700},
        {data / "quorvel.db", 0600},
        {data / "quorvel.db-wal", 0600},
        {data / "backup" / "modes.bak", 0600},
    };
    for (const auto& [path, mode] : expected) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(modeOf(path), mode) << path << std::oct << " has mode " << modeOf(path);
    }
}

}  // namespace
}  // namespace quorvel::testing
