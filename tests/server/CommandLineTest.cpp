// quorvel-server as its run command starts it: what it prints, and where it takes
// the first operator's password and the transfer key from.
#include "BothBackends.h"
#include "PostgresTestSchema.h"
#include "RunningRead.h"
#include "ServerProcess.h"
#include "WireClient.h"

#include "common/BuildSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <filesystem>
#include <fstream>
#include <random>

namespace quorvel::testing {
namespace {

class CommandLine : public ::testing::Test {
protected:
    CommandLine() {
        std::random_device rd;
        scratch_ =
            std::filesystem::temp_directory_path() / ("quorvel-cli-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(scratch_);
    }
    ~CommandLine() override {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& content) {
        std::ofstream(scratch_ / name) << content;
        return scratch_ / name;
    }

    // Starts the server on free ports and returns its task port once it listens (0 when it did not start).
    int start(ServerProcess& server) {
        const auto ports = server.waitUntilListening();
        return ports ? ports->task : 0;
    }

    std::vector<std::string> onFreePorts(std::vector<std::string> more) const {
        std::vector<std::string> args{
            "--data-dir", (scratch_ / "data").string(), "--task-port", "0", "--message-port", "0", "--web-port", "0"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    std::filesystem::path scratch_;
};

TEST_F(CommandLine, GeneratedPasswordIsOnlyInItsOwnerOnlyFile) {
    ServerProcess server(onFreePorts({}));
    const int taskPort = start(server);
    ASSERT_NE(taskPort, 0) << server.output();

    const auto passwordFile = scratch_ / "data" / "first-operator-password.txt";
    std::string password;
    std::ifstream(passwordFile) >> password;
    ASSERT_FALSE(password.empty());
    struct stat st {};
    ASSERT_EQ(::stat(passwordFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    WireClient desk("127.0.0.1", taskPort);
    EXPECT_EQ(desk.connect("zq001", password, QUORVEL_DEFAULT_TRANSFER_KEY).outcome(), mw::CONNECTED);

    server.interrupt();
    EXPECT_EQ(server.wait(), 0);
    EXPECT_NE(server.output().find(passwordFile.string()), std::string::npos) << server.output();
    EXPECT_EQ(server.output().find(password), std::string::npos) << server.output();
}

TEST_F(CommandLine, SecretsComeFromFilesOrTheEnvironment) {
    const std::string password = "pw-outside1";
    const std::string key = "key-not-on-the-command-line";
    const auto passwordFile = writeFile("password", password + "\n");
    const auto keyFile = writeFile("key", key + "\r\n");
    struct Case {
        const char* how;
        std::vector<std::string> arguments, environment;
    };
    const Case cases[] = {
        {"files", {"--init-password-file", passwordFile.string(), "--transfer-key-file", keyFile.string()}, {}},
        {"environment", {}, {"QUORVEL_INIT_PASSWORD=" + password, "QUORVEL_TRANSFER_KEY=" + key}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(scratch_ / "data");
        ServerProcess server(onFreePorts(c.arguments), c.environment);
        const int taskPort = start(server);
        ASSERT_NE(taskPort, 0) << c.how << ": " << server.output();
        WireClient desk("127.0.0.1", taskPort);
        EXPECT_EQ(desk.connect("zq001", password, key).outcome(), mw::CONNECTED) << c.how;
        EXPECT_EQ(desk.connect("zq001", password, QUORVEL_DEFAULT_TRANSFER_KEY).outcome(), mw::WRONG_KEY) << c.how;
        EXPECT_FALSE(std::filesystem::exists(scratch_ / "data" / "first-operator-password.txt")) << c.how;
        server.interrupt();
        EXPECT_EQ(server.wait(), 0) << c.how;
        EXPECT_EQ(server.output().find(password), std::string::npos) << server.output();
        EXPECT_EQ(server.output().find(key), std::string::npos) << server.output();
    }
}

// With --database the data lives in PostgreSQL, not in the data directory; a password
// in the URL would stand in the process list, so the server refuses it.
TEST_F(CommandLine, DatabaseUrlKeepsTheDataInPostgreSQLAndNoPasswordInTheUrl) {
    for (const char* url : {"postgresql://quorvel:pw-in-url@localhost/desk", "host=localhost password=pw-in-url"}) {
        ServerProcess refused(onFreePorts({"--database", url}));
        EXPECT_EQ(refused.wait(), 2) << refused.output();
        EXPECT_EQ(refused.output().find("pw-in-url"), std::string::npos) << refused.output();
        EXPECT_NE(refused.output().find(".pgpass"), std::string::npos) << refused.output();
    }
    if (testPostgresUrl().empty()) GTEST_SKIP() << kNoTestPostgres;
    PostgresTestSchema schema;
    const auto passwordFile = writeFile("password", "pw-pg\n");
    ServerProcess server(onFreePorts({"--database", schema.url(), "--init-password-file", passwordFile.string()}));
    const int taskPort = start(server);
    ASSERT_NE(taskPort, 0) << server.output();
    WireClient desk("127.0.0.1", taskPort);
    desk.signOn("zq001", "pw-pg", QUORVEL_DEFAULT_TRANSFER_KEY);
    ASSERT_EQ(desk.execute("insert into Employee(CardId,Name) values('PG1','库里')").error().code(), 0);
    EXPECT_EQ(desk.scalar("select Name from Employee where CardId='PG1'"), "库里");
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "data" / "quorvel.db"));
    server.interrupt();
    EXPECT_EQ(server.wait(), 0) << server.output();
}

TEST_F(CommandLine, UnreadableOrEmptySecretFilesStopTheStart) {
    const auto empty = writeFile("empty", "");
    for (const auto& file : {empty, scratch_ / "missing"}) {
        ServerProcess server(onFreePorts({"--init-password-file", file.string()}));
        EXPECT_NE(server.wait(), 0) << server.output();
        EXPECT_NE(server.output().find(file.string()), std::string::npos) << server.output();
        EXPECT_FALSE(std::filesystem::exists(scratch_ / "data" / "quorvel.db"));
    }
}

// A service stop or Ctrl-C ends the server within seconds even while a statement runs
// and a transaction is open: the statement is stopped, the transaction rolled back, and
// what was committed is there at the next start.
TEST_F(CommandLine, StopsPromptlyRollingBackWhatIsOpen) {
    std::vector<std::string> committed;
    for (const int stopSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stopSignal == SIGTERM ? "SIGTERM" : "SIGINT");
        committed.push_back(stopSignal == SIGTERM ? "2024-05-01" : "2024-05-02");
        {
            ServerProcess server(onFreePorts({"--init-password", "pw-stop"}));
            const int taskPort = start(server);
            ASSERT_NE(taskPort, 0) << server.output();
            WireClient committing("127.0.0.1", taskPort), holding("127.0.0.1", taskPort),
                running("127.0.0.1", taskPort);
            for (WireClient* desk : {&committing, &holding, &running})
                desk->signOn("zq001", "pw-stop", QUORVEL_DEFAULT_TRANSFER_KEY);
            ASSERT_EQ(committing.execute("insert into SignDay(SignDay,shopno) values('" + committed.back() + "','00')")
                          .error()
                          .code(),
                      0);
            ASSERT_EQ(holding.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
            ASSERT_EQ(holding.execute("insert into SignDay(SignDay,shopno) values('2024-06-01','00')").error().code(),
                      0);
            RunningRead read(running);
            ASSERT_TRUE(read.started());

            server.signal(stopSignal);
            const auto status = server.waitFor(std::chrono::seconds(20));
            ASSERT_TRUE(status.has_value()) << "still running: " << server.output();
            EXPECT_EQ(*status, 0) << server.output();
        }
        ServerProcess server(onFreePorts({}));
        const int taskPort = start(server);
        ASSERT_NE(taskPort, 0) << server.output();
        WireClient desk("127.0.0.1", taskPort);
        desk.signOn("zq001", "pw-stop", QUORVEL_DEFAULT_TRANSFER_KEY);
        const auto stored = desk.read("select SignDay from SignDay order by SignDay");
        ASSERT_EQ(stored.error().code(), 0) << stored.error().text();
        std::vector<std::string> days;
        for (const auto& row : stored.dataset().rows()) days.push_back(WireClient::text(row.values(0)).substr(0, 10));
        EXPECT_EQ(days, committed);
        server.interrupt();
        EXPECT_EQ(server.wait(), 0) << server.output();
    }
}

}  // namespace
}  // namespace quorvel::testing
