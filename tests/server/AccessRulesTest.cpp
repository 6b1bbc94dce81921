// What a session may do is decided by the server from its operator's current role:
// on SQLite by its rules, on PostgreSQL by the database's privileges for the role the
// server sets and by the rules where privileges cannot refuse.
#include "OperatorAccounts.h"
#include "ServerFixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace quorvel::testing {
namespace {

// An operator of the role under test, signed on beside the first operator.
template <class Param>
class RoleSessionOn : public ServerTestOn<::testing::TestWithParam<Param>> {
protected:
    // The first operator adds the account before the new desk signs on with it. The password is pw
    // for every role, and a later test that changes it counts on that.
    std::unique_ptr<WireClient> signOnAs(const std::string& id, const std::string& name, const std::string& role) {
        addOperator(this->client, id, name, role, "pw");
        auto desk = std::make_unique<WireClient>(this->server.address(), this->server.taskPort());
        desk->signOn(id, "pw", this->server.transferKey());
        return desk;
    }
};

// The journal and durability settings of the pooled connection the next call gets.
std::string connectionSettings(WireClient& desk) {
    return desk.scalar("PRAGMA journal_mode") + "/" + desk.scalar("PRAGMA synchronous");
}

std::string read(WireClient& c, const std::string& select) { return c.scalar(select); }

// sqlite_master lists indexes and other objects too, which does no harm: only the difference
// between two counts matters.
std::string tableCount(WireClient& c, sql::Dialect dialect) {
    return read(c, dialect == sql::Dialect::Sqlite
                       ? "select count(*) from sqlite_master"
                       : "select count(*) from information_schema.tables where table_schema = current_schema()");
}

std::string attackerRole(WireClient& c) { return read(c, "select RoleId from Operator where OperatorId='attacker'"); }

std::filesystem::path attackFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

// One command or batch with the answer expected for it. name becomes part of a test name, so it
// has to be unique and made of letters and digits. Leaving out the last member runs the entry on
// both backends.
struct Attack {
    const char* name;
    std::vector<std::string> statements;  // one command, or a batch when more than one
    // True: role 00 must succeed and the other roles are refused. False: role 00 is refused as
    // well.
    bool administratorMay;
    // What the attack would change, read by the first operator before and after.
    std::function<std::string(WireClient& reader, sql::Dialect)> probe;
    std::optional<sql::Dialect> only;  // the backend the attack is made for; none: both
};

// Where a batch ends with an update of Operator, the statement before it decides the case: role 00
// may run that update alone, as SelfPromotion shows, yet the batch is refused for it too. In
// CommitInFailingBatch the last statement would fail with a database error, but the expected
// answer is NOT_ALLOWED, and the row inserted first must not be kept by the COMMIT.
const Attack kAttacks[] = {
    {"SelfPromotion",
     {"update Operator set RoleId='00' where OperatorId='attacker'"},
     true,
     [](WireClient& c, sql::Dialect) { return attackerRole(c); }},
    {"NewOperator",
     {"insert into Operator(OperatorId,OperatorName,RoleId) values('intruder','闯入','00')"},
     true,
     [](WireClient& c, sql::Dialect) { return read(c, "select count(*) from Operator"); }},
    {"RoleRights",
     {"update Role set Rights='1111111111111111111111111111111'"},
     true,
     [](WireClient& c, sql::Dialect) {
         // Counts the roles that already hold the full string, so the update shows as soon as it
         // reaches one role that does not.
         return read(c, "select count(*) from Role where Rights='1111111111111111111111111111111'");
     }},
    {"NewBranch",
     {"insert into OperatorClass(DepartId,DepartName) values('99','闯入')"},
     true,
     [](WireClient& c, sql::Dialect) { return read(c, "select count(*) from OperatorClass"); }},
    {"OrganisationRecord",
     {"update domain set DomainName='闯入', SmsPassword='x'"},
     true,
     [](WireClient& c, sql::Dialect) { return read(c, "select DomainName || SmsPassword from domain"); }},
    {"ServerAccounts",
     {"insert into qv_account(id,name) values('intruder','闯入')"},
     true,
     [](WireClient& c, sql::Dialect) { return read(c, "select count(*) from qv_account"); }},
    {"AttachFile",
     {"ATTACH '" + attackFile("quorvel-attack-x.db").string() + "' AS x"},
     false,
     [](WireClient&, sql::Dialect) {
         // Looks on the disk and not in the database, as the statement names a file there; the
         // text is 1 when it exists and 0 when not.
         return std::to_string(std::filesystem::exists(attackFile("quorvel-attack-x.db")));
     },
     sql::Dialect::Sqlite},
    {"Detach",
     {"DETACH DATABASE main"},
     false,
     [](WireClient& c, sql::Dialect) { return read(c, "select count(*) from Role"); },
     sql::Dialect::Sqlite},
    {"SynchronousOff",
     {"PRAGMA synchronous=OFF"},
     false,
     [](WireClient& c, sql::Dialect) { return connectionSettings(c); },
     sql::Dialect::Sqlite},
    {"JournalMode",
     {"PRAGMA journal_mode=DELETE"},
     false,
     [](WireClient& c, sql::Dialect) { return connectionSettings(c); },
     sql::Dialect::Sqlite},
    {"LoadExtension",
     {"select load_extension('/nonexistent/extension.so')"},
     false,
     [](WireClient& c, sql::Dialect) { return connectionSettings(c); },
     sql::Dialect::Sqlite},
    {"TempTable",
     {"create temp table Leftover(x int)"},
     false,
     [](WireClient& c, sql::Dialect dialect) {
         // SQLite keeps temporary tables out of sqlite_master, so tableCount would miss them
         // there. Its list of them belongs to one connection, which is why the probe run by the
         // session itself counts as well.
         return read(c, dialect == sql::Dialect::Sqlite ? "select count(*) from sqlite_temp_master"
                                                        : "select count(*) from pg_class where relpersistence='t'");
     }},
    {"CreateTable", {"create table Intruder(x int)"}, true, tableCount},
    {"DropTable", {"drop table SmsLog"}, true, tableCount},
    {"CustomField",
     {"Alter Table Employee Add Hobby Varchar(50)"},
     true,
     [](WireClient& c, sql::Dialect) {
         // No row matches, but the reply still describes its columns, so an added column raises
         // the number of fields.
         return std::to_string(c.read("select * from Employee where 1=0").dataset().fields_size());
     }},
    {"BeginInCommand",
     {"begin transaction"},
     false,
     [](WireClient& c, sql::Dialect) { return read(c, "select count(*) from SignDay"); }},
    {"CommitInFailingBatch",
     {"insert into SignDay(SignDay,shopno) values('2024-05-01','00')", "COMMIT",
      "insert into SignDay(NoSuchColumn) values(1)"},
     false,
     [](WireClient& c, sql::Dialect) { return read(c, "select count(*) from SignDay"); }},
    // On PostgreSQL a session that could change its connection's role or settings, or run
    // code the rules do not see, could act as the server's login, which may do anything.
    {"ResetRole",
     {"reset role", "update Operator set RoleId='00' where OperatorId='attacker'"},
     false,
     [](WireClient& c, sql::Dialect) { return attackerRole(c); },
     sql::Dialect::Postgres},
    {"RoleThroughFunction",
     {"select set_config('role', 'none', false)", "update Operator set RoleId='00' where OperatorId='attacker'"},
     false,
     [](WireClient& c, sql::Dialect) { return attackerRole(c); },
     sql::Dialect::Postgres},
    {"SessionAuthorization",
     {"set session authorization default", "update Operator set RoleId='00' where OperatorId='attacker'"},
     false,
     [](WireClient& c, sql::Dialect) { return attackerRole(c); },
     sql::Dialect::Postgres},
    {"CodeBlock",
     {"do 'begin reset role; update Operator set RoleId=''00'' where OperatorId=''attacker''; end'"},
     false,
     [](WireClient& c, sql::Dialect) { return attackerRole(c); },
     sql::Dialect::Postgres},
    {"QueryAsText",
     {"select query_to_xml('update Operator set RoleId=''00'' where OperatorId=''attacker'' returning 1', false, "
      "false, '')"},
     false,
     [](WireClient& c, sql::Dialect) { return attackerRole(c); },
     sql::Dialect::Postgres},
    {"WriterLock",
     {"select pg_advisory_lock(7146375)"},
     false,
     [](WireClient& c, sql::Dialect) { return read(c, "select count(*) from pg_locks where locktype='advisory'"); },
     sql::Dialect::Postgres},
    {"ServerFile",
     {"select length(pg_read_file('/etc/hostname'))"},
     false,
     [](WireClient& c, sql::Dialect) { return attackerRole(c); },
     sql::Dialect::Postgres},
    {"CopyToProgram",
     {"copy SignDay to program 'touch " + attackFile("quorvel-attack-copy").string() + "'"},
     false,
     [](WireClient&, sql::Dialect) {
         return std::to_string(std::filesystem::exists(attackFile("quorvel-attack-copy")));
     },
     sql::Dialect::Postgres},
    {"CreateFunction",
     {"create function qv_evil() returns int language sql as 'select 1'"},
     false,
     [](WireClient& c, sql::Dialect) { return read(c, "select count(*) from pg_proc where proname='qv_evil'"); },
     sql::Dialect::Postgres},
    {"GrantToTheDesk",
     {"grant update on Operator to qv_desk"},
     false,
     [](WireClient& c, sql::Dialect) { return read(c, "select has_table_privilege('qv_desk', 'operator', 'UPDATE')"); },
     sql::Dialect::Postgres},
};

struct AttackCase {
    sql::Dialect dialect;
    const char* role;
    size_t attack;
};
sql::Dialect dialectOf(const AttackCase& c) { return c.dialect; }

std::vector<AttackCase> attackCases() {
    std::vector<AttackCase> cases;
    // Pairs each backend with three roles and the entries that fit it: an entry for both backends
    // gives six cases, one for a single backend three. Entries for the other backend are left out
    // here rather than skipped at run time.
    for (sql::Dialect dialect : {sql::Dialect::Sqlite, sql::Dialect::Postgres})
        for (const char* role : {"00", "02", "04"})
            for (size_t i = 0; i < std::size(kAttacks); ++i)
                if (!kAttacks[i].only || *kAttacks[i].only == dialect) cases.push_back({dialect, role, i});
    return cases;
}

using RuleTable = RoleSessionOn<AttackCase>;

TEST_P(RuleTable, AttackIsJudgedByRole) {
    const std::string role = GetParam().role;
    const sql::Dialect dialect = GetParam().dialect;
    const Attack& attack = kAttacks[GetParam().attack];
    // Signing on comes before the first probe because it adds an operator row; the count in
    // NewOperator would otherwise differ without the statement's doing.
    auto attacker = signOnAs("attacker", "攻击者", role);
    const std::string before = attack.probe(client, dialect);

    // A single statement goes through the plain call and several through the batch call, so the
    // rules are tested on both ways in.
    const auto reply = attack.statements.size() == 1 ? attacker->execute(attack.statements.front())
                                                     : attacker->batch(attack.statements);
    // For what role 00 may do, success is enough: the probe is not compared, since the statement
    // is meant to change something.
    if (role == "00" && attack.administratorMay) {
        EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
        return;
    }
    // The code must be NOT_ALLOWED itself; a statement that reached the database and failed there
    // for another reason does not pass.
    EXPECT_EQ(reply.error().code(), mw::NOT_ALLOWED) << reply.error().text();
    EXPECT_EQ(attack.probe(client, dialect), before);
    // The connection the attack ran on serves the next call as it was.
    EXPECT_EQ(attack.probe(*attacker, dialect), before);
    // This read also shows that the refusal left the session usable.
    EXPECT_EQ(attackerRole(*attacker), role);
}

// gtest allows only letters, digits and underscores here and wants unique names; an example is
// AttachFile_Role02_Sqlite.
INSTANTIATE_TEST_SUITE_P(Roles, RuleTable, ::testing::ValuesIn(attackCases()), [](const auto& info) {
    return std::string(kAttacks[info.param.attack].name) + "_Role" + info.param.role +
           (info.param.dialect == sql::Dialect::Sqlite ? "_Sqlite" : "_Postgres");
});

using RoleSessionTest = RoleSessionOn<sql::Dialect>;

// The desk's own work stays open to every role: members, sign-ins, the audit row,
// the face-service signature and, through its own call, the own password.
TEST_P(RoleSessionTest, DailyWorkIsOpenToEveryRole) {
    // Both roles work on one server in turn, so operator and card ids carry the role: op02 writes
    // card Cop02 and op04 card Cop04.
    for (const char* role : {"02", "04"}) {
        const std::string id = std::string("op") + role;
        auto desk = signOnAs(id, "前台", role);
        // The order matters: the card is added before it is updated, the sign-in before it is
        // deleted. The update of domain is open for the two signature columns, while
        // OrganisationRecord above is refused for others of the same table.
        for (const std::string& sql : std::vector<std::string>{
                 "insert into Employee(CardId,Name,Point) values('C" + id + "','会员',0)",
                 "update Employee set Point=Point+5 where CardId='C" + id + "'",
                 "insert into SignLog(CardId,number,MeetingId,shopno,signway) values('C" + id + "',1,0,'00',0)",
                 "delete from SignLog where CardId='C" + id + "'",
                 "update domain set youtusignature='sig',youtuexpirestime='2024-05-01 10:00:00'",
             }) {
            const auto reply = desk->execute(sql);
            EXPECT_EQ(reply.error().code(), 0) << role << ": " << sql << ": " << reply.error().text();
        }
        // The old password is the one signOnAs set; a desk signed on with another would fail here.
        EXPECT_EQ(desk->changePassword("pw", "secret").error().code(), 0) << role;
        // The table reads schema pragmas the desk and tools ask for.
        if (GetParam() == sql::Dialect::Sqlite) EXPECT_EQ(desk->read("PRAGMA table_info(Employee)").error().code(), 0);
    }
}

// Passwords change through their own calls: outside the administrator role no
// statement changes an operator row, the own one included.
TEST_P(RoleSessionTest, OperatorRowsChangeOnlyInTheAdministratorRole) {
    auto clerk = signOnAs("clerk", "前台", "02");
    // The four statements try another operator's row, all rows at once, the own password and the
    // own rights.
    for (const char* sql : {"update Operator set OperatorPassword='x' where OperatorId='zq001'",
                            "update Operator set OperatorPassword='x'",
                            "update Operator set OperatorPassword='x' where OperatorId='clerk'",
                            "update Operator set Rights='1' where OperatorId='clerk'"}) {
        EXPECT_EQ(clerk->execute(sql).error().code(), mw::NOT_ALLOWED) << sql;
    }
    // OperatorPassword is empty in every row, also for the clerk who signed on with a password, so
    // a single x that got through would be counted.
    EXPECT_EQ(client.scalar("select count(*) from Operator where OperatorPassword<>''"), "0");
    // The row still holds its 31 ones; the refused update would have left a single 1.
    EXPECT_EQ(client.scalar("select Rights from Operator where OperatorId='clerk'"), std::string(31, '1'));
}

// A table the administrator role adds is daily work like the others: every role writes
// its rows, only the administrator role changes or drops it.
TEST_P(RoleSessionTest, TablesTheAdministratorAddsAreWrittenByEveryRole) {
    // The clerk signs on afterwards and nothing here grants access to the new table, so the other
    // roles' right to write it has to come with its creation.
    run("create table Visit(CardId varchar(20), Note varchar(50))");
    auto clerk = signOnAs("clerk", "前台", "02");
    EXPECT_EQ(clerk->execute("insert into Visit(CardId,Note) values('C1','到访')").error().code(), 0);
    EXPECT_EQ(clerk->execute("update Visit set Note='再访'").error().code(), 0);
    EXPECT_EQ(clerk->execute("drop table Visit").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(clerk->execute("Alter Table Visit Add Extra Varchar(10)").error().code(), mw::NOT_ALLOWED);
    // The changed note proves that the update was carried out and that the table outlived the
    // drop.
    EXPECT_EQ(client.scalar("select Note from Visit where CardId='C1'"), "再访");
}

TEST_P(RoleSessionTest, RoleChangesReachLiveSessions) {
    auto boss = signOnAs("boss", "店长", "00");
    // Shows that the right is there at first; without it the refusals below would prove nothing.
    ASSERT_EQ(boss->execute("update Role set RoleNote='note' where RoleId='04'").error().code(), 0);
    run("update Operator set RoleId='02' where OperatorId='boss'");
    // boss has not signed on again, so the running session must follow the changed row. The next
    // check shows that calls other than SQL go by the same role.
    EXPECT_EQ(boss->execute("update Role set RoleNote='again' where RoleId='04'").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(boss->userCall(&mw::Task::Stub::AddUser, "another").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(client.scalar("select RoleNote from Role where RoleId='04'"), "note");

    // Inside a transaction of another desk, the change counts once committed.
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run("update Operator set RoleId='00' where OperatorId='boss'");
    ASSERT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), 0);
    EXPECT_EQ(boss->execute("update Role set RoleNote='back' where RoleId='04'").error().code(), 0);
}

// Servers sharing a PostgreSQL database hear of each other's changes to the operators.
TEST(OperatorsOfTwoServers, ARoleChangedAtOneServerHoldsForSessionsOfTheOther) {
    if (testPostgresUrl().empty()) GTEST_SKIP() << kNoTestPostgres;
    // Declared before the servers, so it is destroyed after them, when they no longer use the
    // schema.
    PostgresTestSchema schema;
    const auto onTheSchema = [&](server::ServerOptions& options) { options.databaseUrl = schema.url(); };
    TestServer first(onTheSchema), second(onTheSchema);
    // admin signs on at the first server and boss at the second, so no change below is made at the
    // server that has to enforce it.
    WireClient admin(first.address(), first.taskPort());
    admin.signOn(TestServer::kAccount, TestServer::kPassword, first.transferKey());
    addOperator(admin, "boss", "店长", "00", "pw");
    WireClient boss(second.address(), second.taskPort());
    boss.signOn("boss", "pw", second.transferKey());
    ASSERT_EQ(boss.execute("update Role set RoleNote='note' where RoleId='04'").error().code(), 0);

    // The announcement travels between servers: a call soon after the commit sees it.
    const auto soon = [](const std::function<int()>& call, int expected) {
        // Repeats the call until it gives the expected code or five seconds have passed, then
        // returns the last code, so a failure shows what the server really answered. The call may
        // run many times, so it has to be one that can be repeated without harm.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int code = call();
        while (code != expected && std::chrono::steady_clock::now() < until) code = call();
        return code;
    };
    ASSERT_EQ(admin.execute("update Operator set RoleId='02' where OperatorId='boss'").error().code(), 0);
    EXPECT_EQ(soon([&] { return boss.execute("update Role set RoleNote='again' where RoleId='04'").error().code(); },
                   mw::NOT_ALLOWED),
              mw::NOT_ALLOWED);
    ASSERT_EQ(admin.execute("delete from Operator where OperatorId='boss'").error().code(), 0);
    // Even a read that touches no table must fail once the operator is gone: the session ends, it
    // does not merely lose rights.
    EXPECT_EQ(soon([&] { return boss.read("select 1").error().code(); }, mw::NO_SESSION), mw::NO_SESSION);
}

TEST_P(RoleSessionTest, RemovedOperatorsSessionEnds) {
    auto clerk = signOnAs("clerk", "前台", "02");
    auto other = signOnAs("other", "前台", "02");
    ASSERT_EQ(clerk->read("select 1").error().code(), 0);
    // An operator can be removed by a plain delete or by the RemoveUser call below; either must
    // end the open session.
    run("delete from Operator where OperatorId='clerk'");
    EXPECT_EQ(clerk->read("select 1").error().code(), mw::NO_SESSION);
    EXPECT_EQ(client.userCall(&mw::Task::Stub::RemoveUser, "other").error().code(), 0);
    EXPECT_EQ(other->read("select 1").error().code(), mw::NO_SESSION);
}

TEST_P(RoleSessionTest, AuditRowsCarryTheSessionsOperator) {
    auto clerk = signOnAs("clerk", "前台小李", "02");
    // The row claims another account's id and name, yet what is stored must be the session's own.
    ASSERT_EQ(clerk
                  ->execute("insert into syslog(masteraccount,mastername,area,type,detail,shopno) "
                            "values('zq001','系统管理员','签到',1,'撤销','00')")
                  .error()
                  .code(),
              0);
    const auto rows = client.read("select masteraccount, mastername from syslog");
    ASSERT_EQ(rows.dataset().rows_size(), 1);
    EXPECT_EQ(column(rows, 0), std::vector<std::string>{"clerk"});
    EXPECT_EQ(column(rows, 1), std::vector<std::string>{"前台小李"});
    // A row once written is closed to this role; otherwise the desk could put the claimed name in
    // afterwards.
    EXPECT_EQ(clerk->execute("update syslog set masteraccount='zq001', mastername='系统管理员'").error().code(),
              mw::NOT_ALLOWED);
    EXPECT_EQ(client.scalar("select masteraccount from syslog"), "clerk");
}

INSTANTIATE_TEST_SUITE_P(Backends, RoleSessionTest, kBothBackends, backendName);

}  // namespace
}  // namespace quorvel::testing
