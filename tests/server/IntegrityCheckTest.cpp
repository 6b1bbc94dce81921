// quorvel-server --check: SQLite's integrity check with the server's collations and
// functions, which the indexes of a desk database need.
#include "ServerFixture.h"
#include "ServerProcess.h"

#include "sql/SqliteFunctions.h"

#include <sqlite3.h>

#include <fstream>

namespace quorvel::testing {
namespace {

// Runs the real program to its end and returns its exit status. The output is fetched only after
// wait, when the process has written all it will.
int runCheck(const std::filesystem::path& dataDir, std::string& output) {
    ServerProcess check({"--check", "--data-dir", dataDir.string()});
    const int status = check.wait();
    output = check.output();
    return status;
}

// Rows under an index in our case-insensitive collation, in a file of the test's own.
void writeIndexedDatabase(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // SQLite stores only the name of a collation in the file; the code belongs to the connection.
    // Without this call CREATE INDEX would fail, as MSSQL would be unknown.
    sql::registerSqlServerFunctions(db);
    std::string script = "CREATE TABLE Names(Name TEXT COLLATE MSSQL); CREATE INDEX NamesByName ON Names(Name); BEGIN;";
    // One transaction around all the inserts spares a sync to disk for each of the 2000 rows.
    for (int i = 0; i < 2000; ++i) script += "INSERT INTO Names VALUES('name " + std::to_string(i) + "');";
    script += "COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Overwrites the first page of the index with zeros, as a failing disk might.
void damageIndex(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Asks the schema where the index has its root page and how long a page is. This reads no row
    // of Names, so the connection does without the collation.
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                       "WHERE name='NamesByName'",
                       -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const int64_t page = sqlite3_column_int64(stmt, 0), pageSize = sqlite3_column_int64(stmt, 1);
    // The statement goes first: sqlite3_close refuses a connection that still has one open. The
    // file is then rewritten with no SQLite handle of this function on it.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Both in and out are needed: out alone would truncate the database instead of changing it in
    // place.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so with pages of 4096 bytes page 3 begins at byte 8192.
    out.seekp((page - 1) * pageSize);
    out << std::string(static_cast<size_t>(pageSize), '\0');
}

TEST(IntegrityCheck, ADeskDatabaseChecksOk) {
    TestServer server;
    WireClient client(server.address(), server.taskPort());
    client.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
    ASSERT_EQ(client
                  .batch({"insert into Employee(CardId,Name) values('C1','张三')",
                          "insert into Employee(CardId,Name) values('c2','Ann ')"})
                  .error()
                  .code(),
              0);
    // The check is a process of its own, so the server is stopped before the check opens its
    // database.
    server.stop();
    std::string output;
    EXPECT_EQ(runCheck(server.dataDir(), output), 0) << output;
    EXPECT_NE(output.find("ok\n"), std::string::npos) << output;
}

TEST(IntegrityCheck, ADamagedIndexFailsTheCheck) {
    TestServer server;  // for its scratch folder only
    const auto data = server.scratchDir() / "checked";
    std::filesystem::create_directories(data);
    writeIndexedDatabase(data / "quorvel.db");
    std::string output;
    // The same file passes before it is damaged, which ties the failure below to the zeroed page
    // and not to the way the file was built.
    EXPECT_EQ(runCheck(data, output), 0) << output;

    damageIndex(data / "quorvel.db");
    EXPECT_NE(runCheck(data, output), 0) << output;
    EXPECT_EQ(output.find("ok\n"), std::string::npos) << output;
}

// Opening a missing file with SQLite's defaults creates an empty database, which would pass an
// integrity check. A mistyped directory must therefore fail and stay without a database.
TEST(IntegrityCheck, NoDatabaseIsAnErrorAndNoneIsCreated) {
    TestServer server;
    const auto empty = server.scratchDir() / "empty";
    std::filesystem::create_directories(empty);
    std::string output;
    EXPECT_NE(runCheck(empty, output), 0) << output;
    EXPECT_FALSE(std::filesystem::exists(empty / "quorvel.db"));
}

}  // namespace
}  // namespace quorvel::testing
