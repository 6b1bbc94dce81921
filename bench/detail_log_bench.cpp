// The sign-in detail log's fill over a million sign-ins, as the window runs it:
// page 1 and the last page, unsorted, sorted by sign-in time, for a branch
// operator and after a card search. The baseline in the same run is the same
// select straight on SQLite (its count, then the page by LIMIT/OFFSET).
//
//   detail_log_bench [members] [sign-ins]      default 100000 and 1000000
#include "BenchSupport.h"
#include "MainWindowAtServer.h"
#include "TestServer.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "common/TimeZone.h"
#include "core/Connection.h"
#include "core/Database.h"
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

using namespace quorvel::bench;

namespace {

// The window with its select in view, so the baseline runs the very same text.
class DetailLog : public TfrmSignDetailLog {
public:
    DetailLog() : TfrmSignDetailLog(nullptr) {}
    using TfrmSignDetailLog::SelectText;
};

}  // namespace

int main(int argc, char** argv) {
    quorvel::keepTimeZoneLoaded();  // as the desk and the server start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int signIns = argc > 2 ? std::atoi(argv[2]) : 1000000;
    quorvel::testing::TestServer server;
    auto directHeld = quorvel::server::openConnection({server.dataDir() / "quorvel.db"});
    quorvel::server::Connection& direct = *directHeld;
    populateSignIns(direct, members, signIns);

    QTemporaryDir dir;
    TfrmMain mainWindow(dir.path());
    PointDeskAt(mainWindow, server, dir.path());
    mainWindow.userconn->UserId = quorvel::testing::TestServer::kAccount;
    mainWindow.userconn->UserPassword = quorvel::testing::TestServer::kPassword;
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
        check(log.AllRecords > 0, std::string("no rows: ") + c.name);
        const int lastPage = log.AllPages11;
        for (const auto& [pageName, page] : {std::pair{"1", 1}, std::pair{"last", lastPage}}) {
            std::vector<double> desk, sqlite;
            for (int i = 0; i < runs; ++i) {
                auto start = Clock::now();
                log.CurrentPage11 = page;
                log.showSmsLogList();
                desk.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                check(messages.shown.empty() && !log.CurrentPageedt->text().isEmpty(),
                      "the fill failed: " + (messages.shown.empty() ? std::string() : messages.shown.front().text.toStdString()));
                start = Clock::now();
                directPage(direct, log.SelectText().toStdString(), page, log.RowsPerPage11);
                sqlite.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            const Figures d = summarise(desk), s = summarise(sqlite);
            std::printf("%-26s %-9s %8.1f %8.1f | %8.1f %8.1f | %5.2fx   (%d rows, %d pages)\n", c.name, pageName, d.p50,
                        d.p99, s.p50, s.p99, d.p50 / s.p50, log.AllRecords, lastPage);
        }
    }
    return 0;
}
