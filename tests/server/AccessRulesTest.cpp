// What a session may do is decided by the server from its operator's current role.
#include "OperatorAccounts.h"
#include "ServerFixture.h"

#include <filesystem>
#include <functional>

namespace quorvel::testing {
namespace {

// An operator of the role under test, signed on beside the first operator.
class RoleSessionTest : public ServerTest {
protected:
    std::unique_ptr<WireClient> signOnAs(const std::string& id, const std::string& name, const std::string& role) {
        addOperator(client, id, name, role, "pw");
        auto desk = std::make_unique<WireClient>(server.address(), server.taskPort());
        desk->signOn(id, "pw", server.transferKey());
        return desk;
    }
};

// The journal and durability settings of the pooled connection the next call gets.
std::string connectionSettings(WireClient& desk) {
    return desk.scalar("PRAGMA journal_mode") + "/" + desk.scalar("PRAGMA synchronous");
}

struct Attack {
    const char* name;
    std::vector<std::string> statements;  // one command, or a batch when more than one
    bool administratorMay;
    // What the attack would change, read by the first operator before and after.
    std::function<std::string(WireClient& reader)> probe;
};

std::string read(WireClient& c, const std::string& select) { return c.scalar(select); }

const Attack kAttacks[] = {
    {"SelfPromotion",
     {"update Operator set RoleId='00' where OperatorId='attacker'"},
     true,
     [](WireClient& c) { return read(c, "select RoleId from Operator where OperatorId='attacker'"); }},
    {"NewOperator",
     {"insert into Operator(OperatorId,OperatorName,RoleId) values('intruder','闯入','00')"},
     true,
     [](WireClient& c) { return read(c, "select count(*) from Operator"); }},
    {"RoleRights",
     {"update Role set Rights='1111111111111111111111111111111'"},
     true,
     [](WireClient& c) { return read(c, "select group_concat(Rights) from Role"); }},
    {"NewBranch",
     {"insert into OperatorClass(DepartId,DepartName) values('99','闯入')"},
     true,
     [](WireClient& c) { return read(c, "select count(*) from OperatorClass"); }},
    {"OrganisationRecord",
     {"update domain set DomainName='闯入', SmsPassword='x'"},
     true,
     [](WireClient& c) { return read(c, "select DomainName || SmsPassword from domain"); }},
    {"ServerAccounts",
     {"insert into qv_account(id,name) values('intruder','闯入')"},
     true,
     [](WireClient& c) { return read(c, "select count(*) from qv_account"); }},
    {"AttachFile",
     {"ATTACH '" + (std::filesystem::temp_directory_path() / "quorvel-attack-x.db").string() + "' AS x"},
     false,
     [](WireClient&) {
         return std::to_string(std::filesystem::exists(std::filesystem::temp_directory_path() / "quorvel-attack-x.db"));
     }},
    {"Detach", {"DETACH DATABASE main"}, false, [](WireClient& c) { return read(c, "select count(*) from Role"); }},
    {"SynchronousOff", {"PRAGMA synchronous=OFF"}, false, [](WireClient& c) { return connectionSettings(c); }},
    {"JournalMode", {"PRAGMA journal_mode=DELETE"}, false, [](WireClient& c) { return connectionSettings(c); }},
    {"LoadExtension",
     {"select load_extension('/nonexistent/extension.so')"},
     false,
     [](WireClient& c) { return connectionSettings(c); }},
    {"TempTable",
     {"create temp table Leftover(x int)"},
     false,
     [](WireClient& c) { return read(c, "select count(*) from sqlite_temp_master"); }},
    {"CreateTable",
     {"create table Intruder(x int)"},
     true,
     [](WireClient& c) { return read(c, "select count(*) from sqlite_master"); }},
    {"DropTable",
     {"drop table SmsLog"},
     true,
     [](WireClient& c) { return read(c, "select count(*) from sqlite_master"); }},
    {"CustomField",
     {"Alter Table Employee Add Hobby Varchar(50)"},
     true,
     [](WireClient& c) { return std::to_string(c.read("select * from Employee where 1=0").dataset().fields_size()); }},
    {"BeginInCommand",
     {"begin transaction"},
     false,
     [](WireClient& c) { return read(c, "select count(*) from SignDay"); }},
    {"CommitInFailingBatch",
     {"insert into SignDay(SignDay,shopno) values('2024-05-01','00')", "COMMIT",
      "insert into SignDay(NoSuchColumn) values(1)"},
     false,
     [](WireClient& c) { return read(c, "select count(*) from SignDay"); }},
};

class RuleTable : public RoleSessionTest, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(RuleTable, AttackIsJudgedByRole) {
    const std::string role = std::get<0>(GetParam());
    const Attack& attack = kAttacks[std::get<1>(GetParam())];
    auto attacker = signOnAs("attacker", "攻击者", role);
    const std::string before = attack.probe(client);

    const auto reply = attack.statements.size() == 1 ? attacker->execute(attack.statements.front())
                                                     : attacker->batch(attack.statements);
    if (role == "00" && attack.administratorMay) {
        EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
        return;
    }
    EXPECT_EQ(reply.error().code(), mw::NOT_ALLOWED) << reply.error().text();
    EXPECT_EQ(attack.probe(client), before);
    // The connection the attack ran on serves the next call as it was.
    EXPECT_EQ(attack.probe(*attacker), before);
    EXPECT_EQ(attacker->scalar("select RoleId from Operator where OperatorId='attacker'"), role);
}

INSTANTIATE_TEST_SUITE_P(Roles, RuleTable,
                         ::testing::Combine(::testing::Values("00", "02", "04"),
                                            ::testing::Range(0, static_cast<int>(std::size(kAttacks)))),
                         [](const auto& info) {
                             return std::string(kAttacks[std::get<1>(info.param)].name) + "_Role" +
                                    std::get<0>(info.param);
                         });

// The desk's own work stays open to every role: members, sign-ins, the audit row,
// the face-service signature and, through its own call, the own password.
TEST_F(RoleSessionTest, DailyWorkIsOpenToEveryRole) {
    for (const char* role : {"02", "04"}) {
        const std::string id = std::string("op") + role;
        auto desk = signOnAs(id, "前台", role);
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
        EXPECT_EQ(desk->changePassword("pw", "secret").error().code(), 0) << role;
        // The table reads schema pragmas the desk and tools ask for.
        EXPECT_EQ(desk->read("PRAGMA table_info(Employee)").error().code(), 0);
    }
}

// Passwords change through their own calls: outside the administrator role no
// statement changes an operator row, the own one included.
TEST_F(RoleSessionTest, OperatorRowsChangeOnlyInTheAdministratorRole) {
    auto clerk = signOnAs("clerk", "前台", "02");
    for (const char* sql : {"update Operator set OperatorPassword='x' where OperatorId='zq001'",
                            "update Operator set OperatorPassword='x'",
                            "update Operator set OperatorPassword='x' where OperatorId='clerk'",
                            "update Operator set Rights='1' where OperatorId='clerk'"}) {
        EXPECT_EQ(clerk->execute(sql).error().code(), mw::NOT_ALLOWED) << sql;
    }
    EXPECT_EQ(client.scalar("select count(*) from Operator where OperatorPassword<>''"), "0");
    EXPECT_EQ(client.scalar("select Rights from Operator where OperatorId='clerk'"), std::string(31, '1'));
}

TEST_F(RoleSessionTest, RoleChangesReachLiveSessions) {
    auto boss = signOnAs("boss", "店长", "00");
    ASSERT_EQ(boss->execute("update Role set RoleNote='note' where RoleId='04'").error().code(), 0);
    run("update Operator set RoleId='02' where OperatorId='boss'");
    EXPECT_EQ(boss->execute("update Role set RoleNote='again' where RoleId='04'").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(boss->userCall(&mw::Task::Stub::AddUser, "another").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(client.scalar("select RoleNote from Role where RoleId='04'"), "note");

    // Inside a transaction of another desk, the change counts once committed.
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run("update Operator set RoleId='00' where OperatorId='boss'");
    ASSERT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), 0);
    EXPECT_EQ(boss->execute("update Role set RoleNote='back' where RoleId='04'").error().code(), 0);
}

TEST_F(RoleSessionTest, RemovedOperatorsSessionEnds) {
    auto clerk = signOnAs("clerk", "前台", "02");
    auto other = signOnAs("other", "前台", "02");
    ASSERT_EQ(clerk->read("select 1").error().code(), 0);
    run("delete from Operator where OperatorId='clerk'");
    EXPECT_EQ(clerk->read("select 1").error().code(), mw::NO_SESSION);
    EXPECT_EQ(client.userCall(&mw::Task::Stub::RemoveUser, "other").error().code(), 0);
    EXPECT_EQ(other->read("select 1").error().code(), mw::NO_SESSION);
}

TEST_F(RoleSessionTest, AuditRowsCarryTheSessionsOperator) {
    auto clerk = signOnAs("clerk", "前台小李", "02");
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
    EXPECT_EQ(clerk->execute("update syslog set masteraccount='zq001', mastername='系统管理员'").error().code(),
              mw::NOT_ALLOWED);
    EXPECT_EQ(client.scalar("select masteraccount from syslog"), "clerk");
}

}  // namespace
}  // namespace quorvel::testing
