// One full sign-in at the desk, card to "签到成功！": every query of the attempt
// through the middleware (the real sign-in window, offscreen), against the same
// statements straight on SQLite in the same run; then sign-ins per second with
// eight desks of one branch at once.
#include "BenchSupport.h"
#include "MainWindowAtServer.h"
#include "TestServer.h"
#include "WireClient.h"
#include "app/Main.h"
#include "app/UGlobalvar.h"
#include "common/TimeZone.h"
#include "core/Connection.h"
#include "core/Database.h"
#include "core/SignInWriter.h"
#include "core/Statement.h"
#include "data/QuotedStr.h"
#include "desk/CardSign.h"
#include "desk/SignInWriter.h"
#include "sql/Translator.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

// The runs use cards 1 to 5600: 1 to 2000 in the window loop, 2001 to 3600 by the concurrent desks
// and 3601 to 5600 in the accessor loop. Raising the counts below must keep that total within
// kMembers.
constexpr int kMembers = 20000;  // enough for every attempt below to sign in a new member
constexpr int kAttempts = 1000;
constexpr int kDesks = 8;
constexpr int kPerDesk = 200;

double ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Pads to six digits, so card(42) is S000042, the same form the fill writes into Employee.CardId.
QString card(int i) { return QString("S%1").arg(i, 6, 10, QChar('0')); }

// The statements of one successful attempt, in the order they run.
std::vector<std::string> attemptStatements(const QString& c, int serial) {
    const QString v = QuotedStr(c);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Positions matter here. runDirect puts entries 0 to 5 in its transaction and runs 6 to 8
    // after it, and throughAccessor picks 6, 7 and 8 by index, so adding or moving an entry means
    // changing both.
    const QStringList all = {
        "SELECT Employee.CardId,DepName,Sex,Name,datediff(year,Birthday,getdate()) as Age,Birthday,Num,getpoint,Point,"
        "Address,Mobile,Photo,CardFaceNo,his,employee.remark,IsLock,IsPrivilege FROM (Employee inner join Department "
        "on "
        "Employee.DepId=Department.Id) inner join CardLevel on employee.levelid=cardlevel.id and (Employee.CardId=" +
            v + " or Employee.Mobile=" + v + " or CardFaceNo=" + v + ") ",
        "select top 1 CreateTime from SignLog where Cardid=" + v + " order by Id desc ",
        "SELECT Count(*) as num FROM Employee inner join SignLog on Employee.CardId=SignLog.CardId and "
        "Employee.CardId=" +
            v + " and IsPrivilege=0 and datediff(dd,SignLog.CreateTime,getdate())=0 ",
        QString::fromStdString(quorvel::server::serialCountStatement("00", 0)),
        "insert into SignLog(CardId,number,MeetingId,shopno,signway) values(" + v + "," + QString::number(serial) +
            ",0,'00',0) ",
        "update Employee set Num=Num+1,Point=Point+1 where CardId=" + v + " ",
        "select CreateTime from SignLog where Cardid=" + v +
            " and datediff(day,CreateTime,getdate())<30 order by Id desc ",
        "select CreateTime from employee where shopno='00' and cardid=" + v + " ",
        "select count(*) as num from Signday where shopno='00' and Signday between '" +
            QDate::currentDate().addDays(-30).toString("yyyy-MM-dd") + "' and '" + today + "' ",
    };
    std::vector<std::string> out;
    for (const QString& s : all) out.push_back(s.toStdString());
    return out;
}

// Translation happens inside this call, so its cost counts in the direct times too. One text may
// translate to several statements; each is stepped to its end and every column is read, so that
// fetching the rows is part of the measurement.
void runDirect(quorvel::server::Connection& db, const std::vector<std::string>& statements) {
    auto run = [&](const std::string& text) {
        for (const auto& t : quorvel::sql::translate(text, db.dialect()).statements) {
            quorvel::server::Statement stmt(db, t);
            while (stmt.step()) {
                for (int c = 0; c < stmt.columnCount(); ++c) stmt.text(c);
            }
        }
    };
    // The lookup, the checks and the write in one transaction, as the server runs an attempt.
    db.beginWrite();
    for (size_t i = 0; i < 6; ++i) run(statements[i]);
    // Commits before the remaining reads, so the write transaction covers only the lookup, the
    // checks and the two writes.
    db.commit();
    for (size_t i = 6; i < statements.size(); ++i) run(statements[i]);
}

}  // namespace

// Arguments: [--postgres URL]
int main(int argc, char** argv) {
    quorvel::keepTimeZoneLoaded();  // as the desk and the server start
    // Qt reads this when the application object is created, so it has to be set before
    // QApplication.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes before QApplication so that Qt sees the arguments without --postgres and its URL.
    // Being declared first, it is also destroyed last, after the windows and connections that use
    // its server.
    quorvel::bench::BenchDatabase database(argc, argv);
    QApplication app(argc, argv);
    quorvel::testing::TestServer& server = database.server();
    std::printf("on %s\n", database.onPostgres() ? "PostgreSQL" : "SQLite");
    {
        // The inner scope closes the filling connection before the desk signs on.
        auto dbHeld = database.direct();
        quorvel::server::Connection& db = *dbHeld;
        // Members of a year's standing: their sign-in rate counts the whole day window.
        if (db.dialect() == quorvel::sql::Dialect::Sqlite)
            db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(kMembers) +
                    ") INSERT INTO Employee(CardId,CardFaceNo,Name,Mobile,Sex,Birthday,DepId,LevelID,ShopNo,CreateTime) "
                    "SELECT printf('S%06d',i),printf('F%06d',i),'会员'||i,printf('139%08d',i),'男','1990-01-01',1,1,'00',"
                    "strftime('%Y-%m-%d 09:00:00.000','now','localtime','-1 year') FROM n");
        else
            db.exec("INSERT INTO Employee(CardId,CardFaceNo,Name,Mobile,Sex,Birthday,DepId,LevelID,ShopNo,CreateTime) "
                    "SELECT 'S'||lpad(i::text,6,'0'),'F'||lpad(i::text,6,'0'),'会员'||i,'139'||lpad(i::text,8,'0'),"
                    "'男','1990-01-01',1,1,'00',date_trunc('day', localtimestamp - interval '1 year') + interval '9 hours' "
                    "FROM generate_series(1," + std::to_string(kMembers) + ") i");
        // Gives branch 00 one sign day, today, so the attempt's last statement, which counts sign
        // days of the past 30 days, finds a row.
        db.exec("INSERT INTO SignDay(SignDay,shopno) VALUES('" +
                QDate::currentDate().toString("yyyy-MM-dd").toStdString() + "','00')");
        // The tables the benchmark fills: the password table is closed to everything but the password code.
        db.exec("ANALYZE Employee; ANALYZE SignLog;");
    }

    // The desk, signed on as the first operator.
    QTemporaryDir dir;
    TfrmMain mainWindow(dir.path());
    PointDeskAt(mainWindow, server, dir.path());
    mainWindow.userconn->UserId = quorvel::testing::TestServer::kAccount;
    mainWindow.userconn->UserPassword = quorvel::testing::TestServer::kPassword;
    if (!mainWindow.userconn->Connect()) return std::fprintf(stderr, "cannot sign on\n"), 1;
    mainWindow.a_Operator = TOperator::ReadFromDB(mainWindow.dba, "OperatorId='zq001'");
    UGlobalvar::PlaySound = UGlobalvar::PrintTicket = false;
    // The 1000000 and the 30 below also stand in the request throughAccessor builds; change them
    // together, or the window and the accessor run attempts under different settings.
    UGlobalvar::Number = 1000000;
    UGlobalvar::lockdays = 30;
    TfrmCardSign desk(nullptr);
    desk.show();
    // Handles the events that showing the window queued, so they don't fall into the first timed
    // attempt.
    QCoreApplication::processEvents();

    auto directHeld = database.direct();
    quorvel::server::Connection& direct = *directHeld;
    // The attempt's statements alone through the accessor, as the window sends them.
    auto throughAccessor = [&](TDBAccessor& dba, const QString& c) {
        // The serial can be 0 because only the reads at 6 to 8 are taken from this list; the
        // insert text that would carry it is not sent from here.
        const auto statements = attemptStatements(c, 0);
        TClientDataSet ds;
        QVariant value;
        const auto text = [&](size_t i) { return QString::fromStdString(statements[i]); };
        // As the window sends them: the whole attempt with the reads after it, in one call.
        const bool ok = AttemptSignIn(dba, {c, "00", 0, 1, 30, 1000000, {text(6), text(7), text(8)}}).status ==
                        SignInStatus::SignedIn;
        // Stops at the first failure: an attempt that isn't SignedIn returns false without the
        // reads, and a failed read makes the whole attempt count as failed.
        return ok && dba.ReadDataset(text(6), ds) && dba.ReadDataset(text(7), ds) &&
               dba.ReadSimpleResult(text(8), value);
    };
    std::vector<double> viaServer, straight, accessorOnly, straightForAccessor;
    // Window and direct runs alternate, so slow drift of the machine falls on both. Each uses a
    // fresh member: i = 0 takes S000001 in the window and S000002 directly, i = 999 takes S001999
    // and S002000.
    for (int i = 0; i < kAttempts; ++i) {
        desk.edtCardNo->setText(card(2 * i + 1));
        const auto start = Clock::now();
        desk.SignInAttempt();
        viaServer.push_back(ms(start));
        // Anything but the success text ends the benchmark, since a refused attempt would run a
        // different set of statements and distort the comparison.
        if (desk.lblStation->text() != QStringLiteral("签到成功！"))
            return std::fprintf(stderr, "attempt %d: %s\n", i, qPrintable(desk.lblStation->text())), 1;
        // The texts are built before the clock starts, so the direct time holds only translation
        // and execution.
        const auto statements = attemptStatements(card(2 * i + 2), 2 * i + 2);
        const auto t = Clock::now();
        runDirect(direct, statements);
        straight.push_back(ms(t));
    }
    for (int i = 0; i < kAttempts; ++i) {
        // Skips the cards of both the first loop and the concurrent desks: 2000 + 1600 + 1 = 3601
        // for i = 0, with 3602 for the direct run. The last pair is 5599 and 5600.
        const int n = 2 * kAttempts + kDesks * kPerDesk + 1 + 2 * i;
        auto t = Clock::now();
        if (!throughAccessor(mainWindow.dba, card(n))) return std::fprintf(stderr, "accessor attempt failed\n"), 1;
        accessorOnly.push_back(ms(t));
        const auto statements = attemptStatements(card(n + 1), 0);
        t = Clock::now();
        runDirect(direct, statements);
        straightForAccessor.push_back(ms(t));
    }
    // Ratios are server time over direct time, so 6 ms against 2 ms prints 3.00x.
    auto report = [](const char* what, const std::vector<double>& server, const std::vector<double>& direct) {
        const auto [s50, s99] = quorvel::bench::summarise(server);
        const auto [d50, d99] = quorvel::bench::summarise(direct);
        std::printf(
            "%-40s server p50 %7.3f ms p99 %7.3f ms | direct p50 %7.3f ms p99 %7.3f ms | ratio p50 %.2fx p99 %.2fx\n",
            what, s50, s99, d50, d99, s50 / d50, s99 / d99);
    };
    report("attempt at the desk, card to success", viaServer, straight);
    report("the attempt's statements, accessor", accessorOnly, straightForAccessor);

    // Eight desks of one branch at once, each its own connection.
    std::atomic<int> done{0}, failed{0};
    // The clock starts before the threads do, so creating them and signing on each connection
    // count in the rate.
    const auto start = Clock::now();
    std::vector<std::thread> desks;
    for (int d = 0; d < kDesks; ++d) {
        // d is copied because the loop goes on changing it while the thread runs. The rest is
        // captured by reference and stays alive until the joins below.
        desks.emplace_back([&, d] {
            TUserConnection connection;
            connection.UserNodeAddress = QString::fromStdString(server.address());
            connection.UserNodeTaskPort = server.taskPort();
            connection.UserNodeMsgPort = server.messagePort();
            connection.UserId = "zq001";
            connection.UserPassword = "test-pass";
            // A desk that can't connect counts all of its 200 attempts as failed, so done and
            // failed still add up to 1600.
            if (!connection.Connect()) return void(failed += kPerDesk);
            TDBAccessor dba;
            dba.UserConn = &connection;
            // Each desk has its own block of 200 cards, so no two threads sign in the same member:
            // desk 0 takes 2001 to 2200, desk 7 takes 3401 to 3600. The counters are atomic
            // because all threads add to them.
            for (int i = 0; i < kPerDesk; ++i)
                (throughAccessor(dba, card(2 * kAttempts + 1 + d * kPerDesk + i)) ? done : failed)++;
        });
    }
    // Both counters are final only after every join, so the figures are read afterwards.
    for (auto& t : desks) t.join();
    const double seconds = ms(start) / 1000.0;
    // The rate counts successful sign-ins only: 1600 in 4 s prints 400 sign-ins/s.
    std::printf("%d desks at once: %d sign-ins in %.2f s = %.0f sign-ins/s (%d failed)\n", kDesks, done.load(), seconds,
                done.load() / seconds, failed.load());
    // A single failed sign-in makes the exit code 1, though the figures are still printed.
    return failed.load() == 0 ? 0 : 1;
}
