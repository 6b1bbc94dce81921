// The member list's export of every member to a worksheet, through the server, as
// the desk runs it: blocks of 50 written as they arrive. The baseline in the same
// run is the whole result read into one dataset first and then written. Each
// export runs in a process of its own, so its peak memory is its own; the figures
// for 10,000 and 100,000 members show whether memory grows with the row count.
//
//   export_bench                      all four runs and the comparison
//   export_bench stream|whole ROWS    one run, one line of figures
#include "TestServer.h"
#include "common/TimeZone.h"
#include "core/Connection.h"
#include "core/Database.h"
#include "data/DbAccessor.h"
#include "data/UserConnection.h"
#include "members/EmpListQueries.h"
#include "platform/ExportToXls.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using Clock = std::chrono::steady_clock;

namespace {

// A figure of /proc/self/status in MB ("VmHWM" the peak resident size, "VmRSS" the current one).
double StatusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return -1;
}

// Lets the peak start again from what is resident now, so filling the database
// does not count; false where the kernel does not offer it.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

void FillMembers(const quorvel::testing::TestServer& server, int rows) {
    auto dbHeld = quorvel::server::openConnection({server.dataDir() / "quorvel.db"});
    quorvel::server::Connection& db = *dbHeld;
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(rows) +
            ") INSERT INTO Employee(CardId,CardFaceNo,Name,Mobile,Sex,Birthday,DepId,LevelID,Num,Point,Reference,"
            "Address,Hometown,Remark,ShopNo) SELECT printf('S%06d',i),printf('F%06d',i),'会员'||i,printf('139%08d',i),"
            "'男','1990-01-01',1,1,i%300,i%5000,'介绍人'||(i%100),'浙江省杭州市西湖区文三路'||i||'号','浙江杭州','备注'"
            "||i,'00' FROM n");
}

int RunOne(const QString& mode, int rows) {
    quorvel::testing::TestServer server;
    FillMembers(server, rows);
    TUserConnection connection;
    connection.UserNodeAddress = QString::fromStdString(server.address());
    connection.UserNodeTaskPort = server.taskPort();
    connection.UserNodeMsgPort = server.messagePort();
    connection.TransferKey = QString::fromStdString(server.transferKey());
    connection.UserId = quorvel::testing::TestServer::kAccount;
    connection.UserPassword = quorvel::testing::TestServer::kPassword;
    if (!connection.Connect()) return std::fprintf(stderr, "cannot sign on\n"), 1;
    TDBAccessor dba;
    dba.UserConn = &connection;
    dba.TaskTimeout = 600;

    QTemporaryDir dir;
    const QString file = dir.filePath("会员信息.xls");
    const QString select = EmpListExportSelect("00", "00", {});
    const auto breathe = [] { QCoreApplication::processEvents(); };
    const double startMb = StatusMb("VmRSS");
    const bool peakReset = ResetPeak();
    const auto start = Clock::now();
    QString failure;
    int written = 0;
    bool read = false;
    if (mode == "stream") {
        TXlsWriter sheet(file, true, breathe);
        read = dba.ReadLargeDataset(select, 50, [&](TClientDataSet& block) {
            written += block.RecordCount();
            failure = sheet.WriteBlock(block);
            return failure.isEmpty();
        });
        if (read) failure = sheet.Finish();
    } else {
        TClientDataSet all;
        read = dba.ReadLargeDataset(select, 50, all);
        written = all.RecordCount();
        if (read) failure = ExportToXls(file, true, all, breathe);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!read || !failure.isEmpty() || written != rows)
        return std::fprintf(stderr, "export failed: %s (%d rows)\n", qPrintable(failure), written), 1;
    const double peakMb = StatusMb("VmHWM");
    std::printf("%-6s %7d rows  %6.2f s  %8.0f rows/s  file %6.1f MB  peak RSS %7.1f MB  (+%.1f MB over the start%s)\n",
                qPrintable(mode), rows, seconds, rows / seconds, QFileInfo(file).size() / 1048576.0, peakMb,
                peakMb - startMb, peakReset ? "" : "; peak includes the fill");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    quorvel::keepTimeZoneLoaded();     // as the desk and the server start
    QCoreApplication app(argc, argv);  // calls take the desk's worker-thread path
    const QStringList args = app.arguments();
    if (args.size() == 3) return RunOne(args[1], args[2].toInt());

    std::printf(
        "member list export, blocks of 50 (stream: written as they arrive; whole: one dataset, then written)\n");
    std::fflush(stdout);  // before the runs' own lines
    for (const char* mode : {"stream", "whole"}) {
        for (int rows : {10000, 100000}) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(app.applicationFilePath(), {mode, QString::number(rows)});
            if (!run.waitForFinished(-1) || run.exitCode() != 0) return 1;
        }
    }
    return 0;
}
