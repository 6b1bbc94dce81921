/*
 * Creates the SQLite tables of a desk database and fills a new one with its first rows.
 * ensureSchema looks for the Operator table before it creates anything, then makes the tables, the
 * password table, the column limits and the session triggers, in an order where each step finds
 * the tables it works on. Its result tells the caller whether to run seedNewDatabase. Table
 * definitions and probes are SQLite's own text, while the seed rows are SQL Server text passed to
 * execute.
 */
#include "core/Schema.h"

#include "common/PasswordCipher.h"
#include "common/SqlQuote.h"
#include "core/Accounts.h"
#include "core/ServerSecrets.h"
#include "core/SessionTriggers.h"
#include "core/Statement.h"
#include "sql/AsciiCase.h"
#include "sql/ColumnLimits.h"

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::server {
namespace {

// Text compares as the desk expects everywhere: case-insensitive, trailing blanks ignored.
#define TEXT_(n) "VARCHAR(" #n ") COLLATE MSSQL"
// #n puts the width into the literal and adjacent literals join: UTEXT(16) reads NVARCHAR(16)
// COLLATE MSSQL. SQLite itself does not enforce the width; the triggers of ensureColumnLimits are
// made from it.
#define UTEXT(n) "NVARCHAR(" #n ") COLLATE MSSQL"
// Date-times are canonical text ("yyyy-MM-dd HH:mm:ss.zzz"); TEXT keeps SQLite from
// turning "20240510" into a number, QDT compares them as date-times.
#define DATETIME_ "DATETIME TEXT COLLATE QDT"
// Stamped by getdate(), so rows and queries read the same clock.
#define NOW_ "DATETIME TEXT COLLATE QDT DEFAULT (getdate())"
// An INTEGER PRIMARY KEY is SQLite's row id, and AUTOINCREMENT keeps the number of a deleted row
// from being given out again.
#define IDENTITY "INTEGER PRIMARY KEY AUTOINCREMENT"

// The list is run on every call of ensureSchema, so each statement needs its IF NOT EXISTS. An
// index must come after its table. A column added to a definition here does not reach a database
// that already has the table, as the whole statement is then skipped.
const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS Employee ("
    " Id " IDENTITY ", CardId " TEXT_(50) ", CardFaceNo " TEXT_(50) ", Name " TEXT_(50) ", Mobile " TEXT_(50)
    ", Sex " TEXT_(10) ", Age " TEXT_(10) ", Birthday " DATETIME_ ", DepId INTEGER, LevelID INTEGER"
    ", Address " TEXT_(200) ", Hometown " TEXT_(100) ", Principal " TEXT_(50) ", ReferenceId " TEXT_(50)
    ", Reference " TEXT_(50) ", IsBuy BIT DEFAULT 0, His " TEXT_(500) ", Remark " TEXT_(500) ", Photo IMAGE"
    ", IsLock BIT DEFAULT 0, IsPrivilege BIT DEFAULT 0, Num INTEGER DEFAULT 0, Point INTEGER DEFAULT 0"
    ", totalPoint INTEGER DEFAULT 0, ShopNo " TEXT_(8) ", CreateTime " NOW_ ")",
    "CREATE INDEX IF NOT EXISTS Employee_CardId ON Employee(CardId)",
    "CREATE INDEX IF NOT EXISTS Employee_Mobile ON Employee(Mobile)",
    "CREATE INDEX IF NOT EXISTS Employee_CardFaceNo ON Employee(CardFaceNo)",

    "CREATE TABLE IF NOT EXISTS Department (ID " IDENTITY ", DepId " TEXT_(12) ", DepName " TEXT_(40)
    ", PY " TEXT_(20) ", Password " TEXT_(40) ")",

    "CREATE TABLE IF NOT EXISTS CardLevel (Id INTEGER PRIMARY KEY, LevelName " TEXT_(20)
    ", GetPoint INTEGER DEFAULT 0, Remark " TEXT_(50) ")",

    "CREATE TABLE IF NOT EXISTS CustomField (ID " IDENTITY ", FieldName " TEXT_(20) ", Field " TEXT_(20)
    ", FieldType INTEGER DEFAULT 0, Info " TEXT_(150) ", Length INTEGER DEFAULT 0)",

    "CREATE TABLE IF NOT EXISTS SignLog (Id " IDENTITY ", CardId " TEXT_(50) ", number INTEGER, MeetingId INTEGER"
    ", shopno " TEXT_(8) ", signway INTEGER DEFAULT 0, CreateTime " NOW_ ")",
    "CREATE INDEX IF NOT EXISTS SignLog_CardId ON SignLog(CardId)",
    "CREATE INDEX IF NOT EXISTS SignLog_Shop_Time ON SignLog(shopno, CreateTime)",
    // A sign-in's serial number counts the day's rows of its branch and meeting: this
    // index holds all the count reads, so it never visits the rows themselves.
    "CREATE INDEX IF NOT EXISTS SignLog_Shop_Meeting_Time ON SignLog(shopno, MeetingId, CreateTime, number)",
    // The detail log newest first: a page walks this index instead of sorting every sign-in.
    "CREATE INDEX IF NOT EXISTS SignLog_Time ON SignLog(CreateTime)",

    "CREATE TABLE IF NOT EXISTS SignDay (SignDay " DATETIME_ ", shopno " TEXT_(8) ")",
    "CREATE INDEX IF NOT EXISTS SignDay_Shop_Day ON SignDay(shopno, SignDay)",

    "CREATE TABLE IF NOT EXISTS ExchangGift (ID " IDENTITY ", GiftCode " UTEXT(20) ", GiftName " UTEXT(30)
    ", Point INTEGER DEFAULT 0, Number INTEGER DEFAULT 0, ExchangNum INTEGER DEFAULT 0, ShopNo " UTEXT(8) ")",
    "CREATE INDEX IF NOT EXISTS ExchangGift_Code ON ExchangGift(GiftCode)",

    "CREATE TABLE IF NOT EXISTS ExchangLog (Id " IDENTITY ", CardId " TEXT_(50) ", Gift " TEXT_(60)
    ", Point INTEGER, GoodsCode " TEXT_(20) ", shopno " TEXT_(8) ", CreateTime " NOW_ ")",
    "CREATE INDEX IF NOT EXISTS ExchangLog_CardId ON ExchangLog(CardId)",

    "CREATE TABLE IF NOT EXISTS AddPoint (Id " IDENTITY ", cardid " TEXT_(50) ", point INTEGER, isadd INTEGER"
    ", shopno " TEXT_(8) ", createTime " NOW_ ")",

    "CREATE TABLE IF NOT EXISTS Meeting (ID " IDENTITY ", Title " UTEXT(50) ", BeginTime " DATETIME_
    ", EndTime " DATETIME_ ")",

    "CREATE TABLE IF NOT EXISTS SmsLog (Id " IDENTITY ", CardId " TEXT_(50) ", Name " TEXT_(50)
    ", Mobile TEXT COLLATE MSSQL, Content TEXT COLLATE MSSQL, Num INTEGER DEFAULT 0, SendTime " NOW_ ")",

    "CREATE TABLE IF NOT EXISTS Operator (OperatorId " UTEXT(16) " PRIMARY KEY, OperatorName " UTEXT(16)
    ", OperatorPassword " UTEXT(48) ", RoleId " UTEXT(2) ", RoleName " UTEXT(16) ", DepartId " UTEXT(2)
    ", DepartName " UTEXT(32) ", Rights " UTEXT(32) ", DepId " TEXT_(12) ")",

    "CREATE TABLE IF NOT EXISTS OperatorClass (DepartId " UTEXT(2) " PRIMARY KEY, DepartName " UTEXT(32) ")",

    "CREATE TABLE IF NOT EXISTS Role (RoleId " UTEXT(2) " PRIMARY KEY, RoleName " UTEXT(16) ", RoleNote " UTEXT(48)
    ", Rights " UTEXT(64) ")",

    "CREATE TABLE IF NOT EXISTS domain (DomainCode " UTEXT(20) ", DomainName " UTEXT(48) ", AreaCode " UTEXT(8)
    ", AreaName " UTEXT(48) ", Address " UTEXT(48) ", Telephone " UTEXT(32) ", Contact " UTEXT(16)
    ", CurrentYYYYMM " UTEXT(6) ", ManageMode " UTEXT(4) ", SmsNo " TEXT_(16) ", SmsPassword " TEXT_(16)
    ", PoweredBy " UTEXT(16) ", appid " TEXT_(32) ", AppSecret " TEXT_(40) ", youtuSecretKey " TEXT_(40)
    ", YoutuQQ " TEXT_(20) ", youtusignature " TEXT_(200) ", youtuexpirestime " DATETIME_
    ", score INTEGER DEFAULT 0)",

    "CREATE TABLE IF NOT EXISTS syslog (Id " IDENTITY ", masteraccount " TEXT_(16) ", mastername " TEXT_(16)
    ", area " TEXT_(50) ", type INTEGER, detail " TEXT_(500) ", shopno " TEXT_(8) ", CreateTime " NOW_ ")",

    "CREATE TABLE IF NOT EXISTS funtree (id INTEGER PRIMARY KEY, parentid INTEGER DEFAULT 0, funname " TEXT_(50)
    ", funtype INTEGER DEFAULT 0, fundoc " TEXT_(50) ", Rights INTEGER DEFAULT 0, OrderNumber INTEGER DEFAULT 0)",

    // The middleware's own tables: accounts that may sign on, and keys handed out.
    "CREATE TABLE IF NOT EXISTS qv_account (id " UTEXT(16) " PRIMARY KEY, name " UTEXT(16)
    ", type INTEGER DEFAULT 0, attribute " UTEXT(64) ", description " UTEXT(64) ")",
    "CREATE TABLE IF NOT EXISTS qv_keygen (tbl " TEXT_(64) ", fld " TEXT_(64) ", val " TEXT_(32)
    ", free BIT DEFAULT 0, PRIMARY KEY (tbl, fld, val))",
};

#undef TEXT_
#undef UTEXT
#undef DATETIME_
#undef NOW_
#undef IDENTITY

// Builds a string of 31 flags whose positions count from 1: rights({1, 7}) has a 1 in the first
// and seventh place and 0 elsewhere. The index is not checked, so a position must lie between 1
// and 31.
std::string rights(std::initializer_list<int> granted) {
    std::string r(31, '0');
    for (int position : granted) r[static_cast<size_t>(position - 1)] = '1';
    return r;
}

// A row of funtree. A parent of 0 marks a heading, and a window's parent is the id of its heading.
// rightsPosition counts from 1 as in rights(); the headings carry 0, which is no position there.
struct Node {
    int id, parent;
    const char* caption;
    int type;
    const char* window;
    int rightsPosition;
};

// The function tree: headings, then the windows under them.
const Node kTree[] = {
    {1, 0, "系统设置", 0, "", 0},
    {101, 1, "登录密码修改", 1, "TPasswordForm", 1},
    {102, 1, "系统参数设置", 0, "TfrmSysset", 26},
    {103, 1, "数据库备份恢复", 1, "TfrmDatabaseSet", 5},
    {2, 0, "会员管理", 0, "", 0},
    {201, 2, "新增会员信息", 0, "TfrmAddEmp", 8},
    {202, 2, "会员信息列表", 0, "TfrmEmpList", 7},
    {203, 2, "会员类别设置", 0, "TfrmDepartment", 14},
    {204, 2, "会员等级设置", 0, "TfrmCardLevel", 13},
    {3, 0, "会员签到", 0, "", 0},
    {301, 3, "开始签到", 0, "TfrmCardSign", 15},
    {302, 3, "签到综合统计", 0, "TfrmSignLog", 16},
    {303, 3, "签到明细统计", 0, "TfrmSignDetailLog", 27},
    {304, 3, "礼品设置", 0, "TfrmGift", 28},
    {305, 3, "礼品兑换统计", 0, "TfrmExchangLog", 19},
    {306, 3, "手工添加积分记录", 0, "TfrmAddPointLog", 20},
    {4, 0, "提醒信息", 0, "", 0},
    {401, 4, "今日提醒", 0, "TfrmTodayRemind", 21},
    {402, 4, "短信群发", 0, "TfrmSmsMass", 24},
    {403, 4, "短信发送记录", 0, "TfrmSmsLog", 25},
};

// Goes through execute, which takes SQL Server text; the statements given to exec in these
// functions are SQLite's.
void run(Connection& c, const std::string& sqlServerText) { c.execute(sqlServerText); }

// A NULL column comes back as a null pointer, from which no std::string may be built, so it reads
// as empty text. The copy is needed because SQLite's pointer is good only until the next step.
std::string textOf(const Statement& s, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.handle(), col));
    return text ? text : "";
}

// The comparison heeds case, so name must be spelled as in the CREATE TABLE. count(*) yields a row
// even when nothing matches.
bool hasTable(Connection& c, const char* name) {
    Statement probe(c.handle(), "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
    probe.bindText(1, name);
    probe.step();
    return sqlite3_column_int(probe.handle(), 0) > 0;
}

// Hashes every operator's deciphered password into the server's table. A stored form
// that does not decipher is no password at all, never the empty one: that operator
// signs on again once an administrator sets a new password.
void convertCipheredPasswords(Connection& c, int iterations) {
    // All operators are read first and the block ends the query, so no read of Operator is still
    // open while the passwords are stored.
    std::vector<std::pair<std::string, std::string>> operators;
    {
        Statement rows(c.handle(), "SELECT OperatorId, OperatorPassword FROM Operator");
        while (rows.step()) operators.emplace_back(textOf(rows, 0), textOf(rows, 1));
    }
    for (const auto& [account, enciphered] : operators) {
        // Trailing blanks are not part of the cipher text: "abc  " has its last other character at
        // index 2 and is cut to 3 characters. Text that is empty or all blanks gives npos, which
        // would wrap to 0 when 1 is added, so that case is spelled out.
        const size_t end = enciphered.find_last_not_of(' ');
        const auto password = decryptPassword(enciphered.substr(0, end == std::string::npos ? 0 : end + 1));
        if (password)
            storePassword(c, account, *password, iterations);
        else
            std::cerr << "quorvel-server: the stored password of operator " << account
                      << " cannot be deciphered; it cannot sign on until an administrator sets a new password"
                      << std::endl;
    }
    // Clears the old form for every operator, also where it could not be deciphered. It comes
    // after the hashes are stored and inside the caller's atomic step, so an error on the way
    // leaves the old forms in place.
    c.exec("UPDATE Operator SET OperatorPassword=''");
}

}  // namespace

void ensureColumnLimits(Connection& connection) {
    // The password table is held to its types as every other table is.
    Connection::SecretAccess secrets(connection);
    // The triggers are gathered first and created once the query is closed, because creating one
    // changes the very schema the query walks.
    std::vector<std::string> triggers;
    {
        Statement columns(connection.handle(),
                          "SELECT t.name, c.name, c.type, c.pk FROM sqlite_master t, pragma_table_info(t.name) c "
                          "WHERE t.type = 'table' AND t.name NOT LIKE 'sqlite_%'");
        while (columns.step()) {
            // Employee.Id is passed over below, being a row id. Operator.OperatorId is a primary
            // key too, but its type is NVARCHAR(16), so it gets its limits.
            const std::string type = textOf(columns, 2);
            // An INTEGER PRIMARY KEY is the row id, numbered by SQLite itself.
            if (sqlite3_column_int(columns.handle(), 3) > 0 && sql::equalsIgnoreCase(type, "INTEGER")) continue;
            for (std::string& t : sql::columnLimitTriggers(textOf(columns, 0), textOf(columns, 1), type))
                triggers.push_back(std::move(t));
        }
    }
    connection.atomically([&] {
        for (const std::string& t : triggers) connection.exec(t);
    });
}

// The table's existence is the mark that the passwords were converted. The test, the creation and
// the conversion therefore share one atomic step: were the table kept after a failed conversion,
// the next start would skip the remaining operators. Operator must exist by now; in a new database
// it is empty and nothing is converted.
void ensurePasswordTable(Connection& connection, int iterations) {
    Connection::SecretAccess secrets(connection);
    connection.atomically([&] {
        if (hasTable(connection, kPasswordTable)) return;
        // account has the width and collation of Operator.OperatorId, so an account compares alike
        // in both tables.
        connection.exec(std::string("CREATE TABLE ") + kPasswordTable +
                        " (account NVARCHAR(16) COLLATE MSSQL PRIMARY KEY, hash VARCHAR(200))");
        convertCipheredPasswords(connection, iterations);
    });
}

bool ensureSchema(Connection& connection, int passwordIterations) {
    // Asked before the tables are created, since Operator exists in any case afterwards. The
    // answer is kept in isNew until the end.
    Statement probe(connection.handle(), "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='Operator'");
    probe.step();
    const bool isNew = sqlite3_column_int(probe.handle(), 0) == 0;
    connection.atomically([&] {
        for (const char* ddl : kTables) connection.exec(ddl);
    });
    // The password table comes after the list, because its conversion reads Operator, and before
    // the limits, so that its own columns get them in the same run.
    ensurePasswordTable(connection, passwordIterations);
    ensureColumnLimits(connection);
    ensureSessionTriggers(connection);
    return isNew;
}

// Meant for a database that ensureSchema reported as new: the fixed keys, such as role 00 and
// operator zq001, would collide on a second run. All rows go in as one atomic step, and the
// password table must exist already.
void seedNewDatabase(Connection& c, const std::string& firstOperatorPassword, int passwordIterations) {
    const std::string admin(31, '1');
    // Leaves out positions 2 to 6 and 26, among them those kTree gives to TfrmDatabaseSet (5) and
    // TfrmSysset (26).
    const std::string manager =
        rights({1, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31});
    // Takes in position 8 of TfrmAddEmp and 15 of TfrmCardSign, but not 16 of TfrmSignLog.
    const std::string clerk = rights({1, 7, 8, 9, 15, 21, 22, 28});
    const std::string reports = rights({1, 7, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27});
    // Each position of viewer below is also in this list, which adds 18, 20, 23, 25 and 27.
    const std::string viewer = rights({1, 7, 16, 17, 19, 21, 22});
    c.atomically([&] {
        // domain has no key that would refuse a second row, and an updateRecord without a
        // condition would rewrite both.
        run(c,
            "insert into domain(DomainCode,DomainName,AreaCode,AreaName,Address,Telephone,Contact,CurrentYYYYMM,"
            "ManageMode,SmsNo,SmsPassword,PoweredBy,appid,AppSecret,youtuSecretKey,YoutuQQ,youtusignature,"
            "youtuexpirestime,score) values('0001','Velmora会员俱乐部','','','','','','','0','','','Quorvel',"
            "'','','','','',getdate(),80)");
        const std::pair<const char*, std::pair<const char*, std::string>> roles[] = {
            {"00", {"系统管理员", admin}}, {"01", {"店长", manager}}, {"02", {"前台接待", clerk}},
            {"03", {"统计查询", reports}}, {"04", {"访客", viewer}},
        };
        // The texts are spliced into the statement, so each passes through quoteLiteral. RoleNote
        // is a fixed prefix followed by the role's name.
        for (const auto& [id, role] : roles)
            run(c, "insert into Role(RoleId,RoleName,RoleNote,Rights) values(" + quoteLiteral(id) + "," +
                       quoteLiteral(role.first) + "," + quoteLiteral(std::string("内置角色：") + role.first) + "," +
                       quoteLiteral(role.second) + ")");
        run(c, "insert into OperatorClass(DepartId,DepartName) values('00','单位本级')");
        // The row carries copies of the role's name and rights. OperatorPassword stays empty, as
        // the password goes to the server's own table next.
        run(c,
            "insert into Operator(OperatorId,OperatorName,OperatorPassword,RoleId,RoleName,DepartId,DepartName,"
            "Rights,DepId) values('zq001','系统管理员','','00','系统管理员','00','单位本级'," +
                quoteLiteral(admin) + ",'')");
        // The account must be spelled as in the Operator row above and the qv_account row below,
        // which describe the same person.
        storePassword(c, "zq001", firstOperatorPassword, passwordIterations);
        run(c,
            "insert into qv_account(id,name,type,attribute,description) "
            "values('zq001','系统管理员',1,'00-单位本级','00-系统管理员')");
        // OrderNumber follows the order of kTree from 1: the first heading gets 1, its three
        // windows 2 to 4 and the second heading 5. Moving a line there changes the order in new
        // databases alone.
        int order = 0;
        for (const Node& n : kTree)
            run(c, "insert into funtree(id,parentid,funname,funtype,fundoc,Rights,OrderNumber) values(" +
                       std::to_string(n.id) + "," + std::to_string(n.parent) + "," + quoteLiteral(n.caption) + "," +
                       std::to_string(n.type) + "," + quoteLiteral(n.window) + "," + std::to_string(n.rightsPosition) +
                       "," + std::to_string(++order) + ")");
        // CardLevel.Id is no AUTOINCREMENT column and is given here, whereas the ID of Department
        // and of Meeting is left to SQLite.
        run(c, "insert into CardLevel(Id,LevelName,GetPoint,Remark) values(1,'普通卡',1,'每次签到积1分')");
        run(c, "insert into Department(DepId,DepName,PY,Password) values('01','普通会员','pthy','')");
        // The meeting covers a whole day, from 00:00:00 to 23:59:59, on SQL Server's base date.
        run(c,
            "insert into Meeting(Title,BeginTime,EndTime) values('全天','1900-01-01 00:00:00','1900-01-01 23:59:59')");
    });
}

}  // namespace quorvel::server
