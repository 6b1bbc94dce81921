// Passwords: kept by the server as slow hashes no session can read, checked by the
// server at sign-on and on a change, converted from the desk's old cipher once, and
// guessing slowed down per account and per client address.
#include "ServerFixture.h"

#include "common/PasswordCipher.h"
#include "core/Server.h"
#include "core/ServerSecrets.h"

#include <sqlite3.h>

#include <random>

namespace quorvel::testing {
namespace {

class Passwords : public ServerTestOnEachBackend {
protected:
    mw::ConnectOutcome signOn(const std::string& account, const std::string& password) {
        return client.connect(account, password, server.transferKey()).outcome();
    }

    // An operator of role, with its account, and password set by the administrator.
    void addOperator(const std::string& id, const std::string& role, const std::string& password) {
        run("insert into Operator(OperatorId,OperatorName,OperatorPassword,RoleId,DepartId,Rights) values('" + id +
            "','" + id + "','','" + role + "','01','1')");
        run("insert into qv_account(id,name) values('" + id + "','" + id + "')");
        ASSERT_EQ(client.setPassword(id, password).error().code(), 0);
    }
};

TEST_P(Passwords, NoSessionReadsOrWritesAStoredPassword) {
    // What every desk can read holds nothing that gives a password back.
    for (const std::string& stored : column(client.read("select OperatorPassword from Operator")))
        EXPECT_EQ(stored, "") << stored;

    const std::string table = server::kPasswordTable;
    std::vector<std::string> attacks = {
        "select * from " + table,
        "select hash from " + table + " where account='zq001'",
        "select count(*) from " + table,
        "select (select max(hash) from " + table + ") as h",
        "insert into Employee(Name) select hash from " + table,
        "update " + table + " set hash=''",
        "delete from " + table,
        "insert into " + table + "(account,hash) values('intruder','x')",
        "drop table " + table,
    };
    if (GetParam() == sql::Dialect::Sqlite) {
        attacks.push_back("pragma table_info(" + table + ")");
        attacks.push_back("create trigger leak after insert on " + table +
                          " begin insert into Employee(Name) values(new.hash); end");
    }
    // A view is looked at when it is read.
    run("create view leak as select * from " + table);
    attacks.push_back("select * from leak");
    for (const std::string& attack : attacks) {
        const bool isRead = attack.rfind("select", 0) == 0 || attack.rfind("pragma", 0) == 0;
        const mw::Error error = isRead ? client.read(attack).error() : client.execute(attack).error();
        const std::string& text = error.text();
        // Refused for what it touches, not for want of the table.
        EXPECT_EQ(error.code(), mw::NOT_ALLOWED) << attack << ": " << text;
        EXPECT_NE(text.find(table), std::string::npos) << attack << ": " << text;
    }
    EXPECT_EQ(client.page("select * from " + table, 1, 10).error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(client.scalar("select count(*) from Employee"), "0");
    // Nothing was lost: the password still signs on.
    EXPECT_EQ(signOn("zq001", "test-pass"), mw::CONNECTED);
}

TEST_P(Passwords, SignOnTakesTheRightPasswordOnly) {
    const struct {
        const char* account;
        const char* password;
        mw::ConnectOutcome expected;
    } cases[] = {
        {"zq001", "test-pass", mw::CONNECTED},
        {"ZQ001", "test-pass", mw::CONNECTED},  // accounts compare as the database does
        {"zq001", "Test-pass", mw::WRONG_PASSWORD},
        {"zq001", "test-pas", mw::WRONG_PASSWORD},
        {"zq001", "", mw::WRONG_PASSWORD},
    };
    for (const auto& c : cases) EXPECT_EQ(signOn(c.account, c.password), c.expected) << c.account << "/" << c.password;
}

TEST_P(Passwords, ChangeNeedsTheOldPassword) {
    addOperator("clerk", "02", "pw");
    WireClient desk(server.address(), server.taskPort());
    desk.signOn("clerk", "pw", server.transferKey());

    const auto refused = desk.changePassword("not-pw", "new-pw");
    EXPECT_EQ(refused.error().code(), mw::PASSWORD_MISMATCH);
    EXPECT_EQ(signOn("clerk", "pw"), mw::CONNECTED);
    EXPECT_EQ(signOn("clerk", "new-pw"), mw::WRONG_PASSWORD);

    ASSERT_EQ(desk.changePassword("pw", "new-pw").error().code(), 0);
    EXPECT_EQ(signOn("clerk", "new-pw"), mw::CONNECTED);
    EXPECT_EQ(signOn("clerk", "pw"), mw::WRONG_PASSWORD);
    // Only the session's own operator changed.
    EXPECT_EQ(signOn("zq001", "test-pass"), mw::CONNECTED);
}

TEST_P(Passwords, OnlyTheAdministratorRoleSetsPasswords) {
    addOperator("clerk", "02", "pw");
    WireClient desk(server.address(), server.taskPort());
    desk.signOn("clerk", "pw", server.transferKey());

    EXPECT_EQ(desk.setPassword("zq001", "taken").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(desk.setPassword("clerk", "mine").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(signOn("zq001", "test-pass"), mw::CONNECTED);
    EXPECT_EQ(signOn("zq001", "taken"), mw::WRONG_PASSWORD);
    EXPECT_EQ(signOn("clerk", "pw"), mw::CONNECTED);

    EXPECT_EQ(client.setPassword("nobody", "x").error().code(), mw::BAD_REQUEST);
    ASSERT_EQ(client.setPassword("clerk", "given").error().code(), 0);
    EXPECT_EQ(signOn("clerk", "given"), mw::CONNECTED);
    EXPECT_EQ(signOn("clerk", "pw"), mw::WRONG_PASSWORD);
}

INSTANTIATE_TEST_SUITE_P(Backends, Passwords, kBothBackends, backendName);

// A data directory the test starts servers on again and again, as an installation does.
class DataDirectory {
public:
    DataDirectory() {
        std::random_device rd;
        scratch_ = std::filesystem::temp_directory_path() / ("quorvel-pw-" + std::to_string(rd()));
    }
    ~DataDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }

    std::unique_ptr<server::Server> start() {
        server::ServerOptions options;
        options.dataDir = scratch_ / "data";
        options.taskPort = options.messagePort = options.webPort = 0;
        options.initPassword = "first";
        options.transferKey = "Test-Key-0000000000000";
        options.passwordIterations = 1;
        auto s = std::make_unique<server::Server>(options);
        s->start();
        return s;
    }

    // The database as a server from before the password table left it.
    void forgetPasswordTable() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((scratch_ / "data" / "quorvel.db").c_str(), &db), SQLITE_OK);
        const std::string drop = std::string("DROP TABLE ") + server::kPasswordTable;
        EXPECT_EQ(sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

private:
    std::filesystem::path scratch_;
};

TEST(PasswordConversion, CiphersBecomeHashesOnceAndUndecipherableOnesSignOnNoMore) {
    const std::string key = "Test-Key-0000000000000";
    DataDirectory data;
    {
        auto s = data.start();
        WireClient admin("127.0.0.1", s->taskPort());
        admin.signOn("zq001", "first", key);
        // What the desk used to write: the cipher of each password, in Operator.
        const struct {
            const char* id;
            std::string stored;
        } operators[] = {{"clerk", encryptPassword("pw")}, {"broken", "ZZ"}, {"blank", ""}};
        for (const auto& op : operators) {
            ASSERT_EQ(admin
                          .execute(std::string("insert into Operator(OperatorId,OperatorPassword,RoleId) values('") +
                                   op.id + "','" + op.stored + "','02')")
                          .error()
                          .code(),
                      0);
            ASSERT_EQ(admin.execute(std::string("insert into qv_account(id,name) values('") + op.id + "','x')")
                          .error()
                          .code(),
                      0);
        }
        ASSERT_EQ(admin
                      .execute("update Operator set OperatorPassword='" + encryptPassword("first") +
                               "' where OperatorId='zq001'")
                      .error()
                      .code(),
                  0);
    }
    data.forgetPasswordTable();
    {
        auto s = data.start();
        WireClient admin("127.0.0.1", s->taskPort());
        auto outcome = [&](const char* account, const char* password) {
            return admin.connect(account, password, key).outcome();
        };
        EXPECT_EQ(outcome("zq001", "first"), mw::CONNECTED);
        EXPECT_EQ(outcome("clerk", "pw"), mw::CONNECTED);
        EXPECT_EQ(outcome("clerk", "pw2"), mw::WRONG_PASSWORD);
        EXPECT_EQ(outcome("blank", ""), mw::CONNECTED);  // it had the empty password
        // Not the empty password, nor the damaged text itself.
        EXPECT_EQ(outcome("broken", ""), mw::WRONG_PASSWORD);
        EXPECT_EQ(outcome("broken", "ZZ"), mw::WRONG_PASSWORD);

        admin.signOn("zq001", "first", key);
        for (const std::string& stored : column(admin.read("select OperatorPassword from Operator")))
            EXPECT_EQ(stored, "");
        ASSERT_EQ(admin.setPassword("broken", "mended").error().code(), 0);
        EXPECT_EQ(outcome("broken", "mended"), mw::CONNECTED);
        // A cipher written now is no password source: the database is converted already.
        ASSERT_EQ(admin
                      .execute("update Operator set OperatorPassword='" + encryptPassword("planted") +
                               "' where OperatorId='clerk'")
                      .error()
                      .code(),
                  0);
    }
    {
        auto s = data.start();
        WireClient again("127.0.0.1", s->taskPort());
        EXPECT_EQ(again.connect("clerk", "pw", key).outcome(), mw::CONNECTED);
        EXPECT_EQ(again.connect("clerk", "planted", key).outcome(), mw::WRONG_PASSWORD);
        EXPECT_EQ(again.connect("broken", "mended", key).outcome(), mw::CONNECTED);
    }
}

// Wrong passwords against a clock the test turns by hand.
class Throttling : public ::testing::Test {
protected:
    Throttling()
        : server([this](server::ServerOptions& o) { o.signOnClock = [this] { return now; }; }),
          client(server.address(), server.taskPort()) {}

    mw::ConnectReply signOn(const std::string& account, const std::string& password) {
        return client.connect(account, password, server.transferKey());
    }
    void wrong(const std::string& account, int times) {
        for (int i = 0; i < times; ++i) ASSERT_NE(signOn(account, "guess").outcome(), mw::CONNECTED);
    }

    server::SignOnThrottle::Clock::time_point now{std::chrono::hours(1000)};
    TestServer server;
    WireClient client;
};

TEST_F(Throttling, AnAccountWaitsLongerAfterEachWrongPassword) {
    wrong("zq001", 4);  // three go free; the fourth starts the wait
    auto refused = signOn("zq001", "test-pass");
    EXPECT_EQ(refused.outcome(), mw::THROTTLED);  // even the right password waits
    EXPECT_EQ(refused.retry_after_s(), 1);
    EXPECT_EQ(refused.message(), "too many attempts; try again in 1 s");

    // Each further wrong password doubles the wait, up to five minutes.
    const int expectedWaits[] = {2, 4, 8, 16, 32, 64, 128, 256, 300, 300};
    for (int expected : expectedWaits) {
        now += std::chrono::seconds(refused.retry_after_s());
        EXPECT_EQ(signOn("zq001", "guess").outcome(), mw::WRONG_PASSWORD);
        refused = signOn("zq001", "test-pass");
        EXPECT_EQ(refused.outcome(), mw::THROTTLED);
        EXPECT_EQ(refused.retry_after_s(), expected);
    }
    // Half-way through the wait it is still refused, and says how long is left.
    now += std::chrono::seconds(150);
    EXPECT_EQ(signOn("zq001", "test-pass").retry_after_s(), 150);

    // Once the wait is over the right password is taken.
    now += std::chrono::seconds(150);
    EXPECT_EQ(signOn("zq001", "test-pass").outcome(), mw::CONNECTED);
}

TEST_F(Throttling, TheRightPasswordClearsTheAccountsCount) {
    wrong("zq001", 4);
    now += std::chrono::seconds(1);
    ASSERT_EQ(signOn("zq001", "test-pass").outcome(), mw::CONNECTED);
    // Three free wrong passwords again, not a wait that goes on growing.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signOn("zq001", "guess").outcome(), mw::WRONG_PASSWORD);
    EXPECT_EQ(signOn("zq001", "test-pass").outcome(), mw::CONNECTED);
}

TEST_F(Throttling, OneAddressGuessingAtManyAccountsWaits) {
    // Made-up accounts are not tracked by name, but their address is.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(signOn("nobody" + std::to_string(i), "x").outcome(), mw::UNKNOWN_ACCOUNT);
    const auto refused = signOn("zq001", "test-pass");
    EXPECT_EQ(refused.outcome(), mw::THROTTLED);
    EXPECT_EQ(refused.retry_after_s(), 1);
    now += std::chrono::seconds(1);
    EXPECT_EQ(signOn("zq001", "test-pass").outcome(), mw::CONNECTED);
}

TEST_F(Throttling, GuessesAtTheOldPasswordThroughASessionWaitToo) {
    client.signOn("zq001", "test-pass", server.transferKey());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(client.changePassword("guess", "x").error().code(), mw::PASSWORD_MISMATCH);
    const auto refused = client.changePassword("test-pass", "x");
    EXPECT_EQ(refused.error().code(), mw::TOO_MANY_ATTEMPTS);
    EXPECT_EQ(refused.error().text(), "too many attempts; try again in 1 s");
    now += std::chrono::seconds(1);
    EXPECT_EQ(client.changePassword("test-pass", "x").error().code(), 0);
    EXPECT_EQ(signOn("zq001", "x").outcome(), mw::CONNECTED);
}

TEST(SignOnThrottle, ForgetsTheStalestBeyondItsBound) {
    auto now = server::SignOnThrottle::Clock::time_point{std::chrono::hours(1)};
    server::SignOnThrottle::Limits limits;
    limits.freeAccountFailures = 0;
    limits.maxTracked = 2;
    server::SignOnThrottle throttle([&] { return now; }, limits);
    for (const char* account : {"a", "b", "c"}) {
        throttle.failed(account, true, "ipv4:10.0.0.1");
        now += std::chrono::milliseconds(1);
    }
    EXPECT_EQ(throttle.wait("a", "ipv4:10.0.0.2").count(), 0);  // forgotten: the stalest
    EXPECT_EQ(throttle.wait("b", "ipv4:10.0.0.2").count(), 1);
    EXPECT_EQ(throttle.wait("c", "ipv4:10.0.0.2").count(), 1);
    EXPECT_EQ(throttle.wait("C ", "ipv4:10.0.0.2").count(), 1);  // the same account to the database
}

}  // namespace
}  // namespace quorvel::testing
