// The sign-in detail log's fill over a million sign-ins, as the window runs it:
// page 1 and the last page, unsorted, sorted by sign-in time, for a branch
// operator and after a card search. The baseline in the same run is the same
// select straight on SQLite (its count, then the page by LIMIT/OFFSET).
//
//   detail_log_bench [members] [sign-ins]      default 100000 and 1000000
#include "TestServer.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "core/Connection.h"
#include "data/Entity_Operator.h"
#include "logs/USignDetailLog.h"
#include "sql/Translator.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// The window with its select in view, so the baseline runs the very same text.
class DetailLog : public TfrmSignDetailLog {
public:
    DetailLog() : TfrmSignDetailLog(nullptr) {}
    using TfrmSignDetailLog::SelectText;
};

struct Figures {
    double p50, p99;
};

Figures Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    return {at(0.50), at(0.99)};
}

void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

void Populate(quorvel::server::Connection& db, int members, int signIns) {
    const auto start = Clock::now();
    db.exec("BEGIN IMMEDIATE");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(members) +
            ") INSERT INTO Employee(CardId,CardFaceNo,Name,Mobile,Sex,Birthday,DepId,LevelID,ShopNo,Address,Num) "
            "SELECT printf('C%07d',i),printf('F%07d',i),'会员'||i,printf('139%08d',i),'男','1990-01-01',1,1,"
            "printf('%02d',i%5),'地址',i%40 FROM n");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(signIns) +
            ") INSERT INTO SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) "
            "SELECT printf('C%07d',(i*7919)%" +
            std::to_string(members) +
            "+1),i%50+1,i%3,printf('%02d',i%5),i%2,"
            "strftime('%Y-%m-%d %H:%M:%S','2024-01-01',(i/3000)||' days',(i%3000)||' seconds') FROM n");
    db.exec("COMMIT");
    std::printf("populated %d members and %d sign-ins in %.1f s\n", members, signIns,
                std::chrono::duration<double>(Clock::now() - start).count());
}

// The select's count and one page straight on SQLite, as the paging procedure would.
void DirectPage(quorvel::server::Connection& db, const std::string& select, int page, int pageSize) {
    const auto translated = quorvel::sql::translateForSqlite(select);
    Check(translated.statements.size() == 1, "expected one statement: " + select);
    const std::string& inner = translated.statements.front();
    auto run = [&](const std::string& text) {
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(db.handle(), text.c_str(), -1, &stmt, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db.handle()));
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) sqlite3_column_text(stmt, c);
        sqlite3_finalize(stmt);
    };
    db.exec("BEGIN");
    run("SELECT count(*) FROM (" + inner + ")");
    run("SELECT * FROM (" + inner + ") LIMIT " + std::to_string(pageSize) + " OFFSET " +
        std::to_string(int64_t(page - 1) * pageSize));
    db.exec("COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int signIns = argc > 2 ? std::atoi(argv[2]) : 1000000;
    quorvel::testing::TestServer server;
    quorvel::server::Connection direct(server.dataDir() / "quorvel.db");
    Populate(direct, members, signIns);

    QTemporaryDir dir;
    TfrmMain mainWindow(dir.path());
    mainWindow.s_DefaultDir = dir.path() + "/";
    mainWindow.s_NodeAddress = QString::fromStdString(server.address());
    mainWindow.s_TaskPort = server.taskPort();
    mainWindow.s_MsgPort = server.messagePort();
    mainWindow.s_TransferKey = QString::fromStdString(server.transferKey());
    mainWindow.ConfigureConnection();
    mainWindow.userconn->UserId = "zq001";
    mainWindow.userconn->UserPassword = "test-pass";
    mainWindow.dba.TaskTimeout = 600;
    if (!mainWindow.userconn->Connect()) return std::fprintf(stderr, "cannot sign on\n"), 1;
    mainWindow.a_Operator = TOperator::ReadFromDB(mainWindow.dba, "OperatorId='zq001'");

    // A failed fill is reported here, not left waiting on a message box nobody answers.
    Messages::Recorder messages;
    DetailLog log;
    log.show();
    QCoreApplication::processEvents();  // the first fill, unmeasured

    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"unsorted", [] {}},
        {"by sign-in time, newest", [&] { log.conditionorder = " order by SignTime desc "; }},
        {"branch operator", [&] {
             log.conditionorder.clear();
             mainWindow.a_Operator->set_f_RoleId("02");
             mainWindow.a_Operator->set_f_DepartId("03");
         }},
        {"one card searched", [&] {
             mainWindow.a_Operator->set_f_RoleId("00");
             log.condition = " Employee.CardId='C0000042' and ";
         }},
    };
    const int runs = 5;
    std::printf("%-26s %-9s %8s %8s | %8s %8s | %6s\n", "case", "page", "desk p50", "p99", "SQLite", "p99", "ratio");
    for (const Case& c : cases) {
        c.prepare();
        log.CurrentPage11 = 1;
        log.showSmsLogList();
        Check(log.AllRecords > 0, std::string("no rows: ") + c.name);
        const int lastPage = log.AllPages11;
        for (const auto& [pageName, page] : {std::pair{"1", 1}, std::pair{"last", lastPage}}) {
            std::vector<double> desk, sqlite;
            for (int i = 0; i < runs; ++i) {
                auto start = Clock::now();
                log.CurrentPage11 = page;
                log.showSmsLogList();
                desk.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                Check(messages.shown.empty() && !log.CurrentPageedt->text().isEmpty(),
                      "the fill failed: " + (messages.shown.empty() ? std::string() : messages.shown.front().text.toStdString()));
                start = Clock::now();
                DirectPage(direct, log.SelectText().toStdString(), page, log.RowsPerPage11);
                sqlite.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            const Figures d = Summarise(desk), s = Summarise(sqlite);
            std::printf("%-26s %-9s %8.1f %8.1f | %8.1f %8.1f | %5.2fx   (%d rows, %d pages)\n", c.name, pageName, d.p50,
                        d.p99, s.p50, s.p99, d.p50 / s.p50, log.AllRecords, lastPage);
        }
    }
    return 0;
}
