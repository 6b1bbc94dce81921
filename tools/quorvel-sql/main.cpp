// quorvel-sql: runs SQL on quorvel-server through the same middleware calls the desk makes.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "SqlOptions.h"
#include "TabularPrinter.h"
#include "common/TimeZone.h"
#include "data/DbAccessor.h"
#include "data/QBParcel.h"
#include "data/TerminalAdmin.h"
#include "data/UserConnection.h"
#include "sql/StatementKind.h"

namespace {

// Code 2 covers more than a failed connect: main also returns it for bad options, and RunBatch for
// an input file it can't open. Code 1 is left for errors whose code is zero or positive.
enum ExitCode { kDone = 0, kRefused = 1, kNoConnection = 2 };

// The stream is built on first use and shared by all the functions here, so their output keeps its
// order in one buffer until main flushes it.
QTextStream& Out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

QString DescribeConnectFailure(const TUserConnection& connection, const SqlOptions& options) {
    switch (connection.lastOutcome()) {
    case ConnectOutcome::UnknownAccount:
        return QStringLiteral("unknown account %1").arg(options.user);
    case ConnectOutcome::WrongPassword:
        return QStringLiteral("wrong password for account %1").arg(options.user);
    case ConnectOutcome::WrongKey:
        return QStringLiteral("wrong transfer key");
    case ConnectOutcome::Unreachable:
        return QStringLiteral("cannot reach the server at %1:%2: %3")
            .arg(options.host)
            .arg(options.taskPort)
            .arg(connection.lastMessage());
    // These outcomes have no wording of their own and leave the switch for the general message
    // below, which relies on the connection's own text.
    case ConnectOutcome::Refused:
    case ConnectOutcome::Throttled:
    case ConnectOutcome::Connected:
        break;
    }
    return QStringLiteral("the server refused the connection: %1").arg(connection.lastMessage());
}

// A failure on our side of the wire means the server went away mid-run.
int ReportFailure(const TTaskClient& db) {
    const TCallError& error = db.LastError();
    Err() << "quorvel-sql: " << error.text << Qt::endl;
    return error.code < 0 ? kNoConnection : kRefused;
}

int RunCommand(TDBAccessor& db, const QString& sql) {
    // The statement kind picks the call: a select brings back rows to print, anything else only a
    // count of affected rows.
    if (quorvel::sql::isSelectStatement(sql.toStdString())) {
        TClientDataSet dataSet;
        if (!db.ReadDataset(sql, dataSet)) return ReportFailure(db);
        PrintDataSet(dataSet, Out());
        return kDone;
    }
    int rows = 0;
    if (!db.ExecuteCommand(sql, &rows)) return ReportFailure(db);
    Out() << rows << " rows affected\n";
    return kDone;
}

int RunBatch(TDBAccessor& db, const QString& path) {
    QFile file;
    // A path of "-" reads standard input. Otherwise the comma expression sets the name before
    // opening, and its value is the result of open.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        Err() << "quorvel-sql: cannot read " << path << ": " << file.errorString() << Qt::endl;
        return kNoConnection;
    }
    QStringList statements;
    // Each line is one statement, so a statement broken over two lines would be sent as two.
    // Trimming also drops the carriage return of CRLF files: "A\r\n\n B" yields "A" and "B".
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) statements << line.trimmed();
    }
    // With no statements the server isn't called, and the run still succeeds with "0 statements
    // applied".
    if (!statements.isEmpty() && !db.ExecuteBatchSql(statements)) return ReportFailure(db);
    Out() << statements.size() << " statements applied\n";
    return kDone;
}

// The parcel the desk's paged lists send to PagingQuery.
int RunPaging(TDBAccessor& db, const SqlOptions& options) {
    TQBParcel parcel;
    parcel.PutStringGoods("@sqlstr", options.sql);
    parcel.PutIntegerGoods("@currentpage", options.page);
    parcel.PutIntegerGoods("@pagesize", options.pageSize);
    // Goes out as 0 and is marked input-output because the total is read back from this same
    // parcel after the call.
    parcel.PutIntegerGoods("@allrecords", 0, gdInputOutput);
    TClientDataSet page;
    // The procedure must run before its dataset 1 can be fetched; the short circuit skips the
    // fetch if the run fails, and either failure is reported the same way.
    if (!db.ReadStoredProcDataset("PagingQuery", parcel) || !db.GetStoredProcDataset(1, page)) return ReportFailure(db);
    Out() << "allrecords=" << parcel.GetIntegerGoods("@allrecords") << '\n';
    PrintDataSet(page, Out());
    return kDone;
}

int RunTerminalCommand(TUserConnection& connection, const SqlOptions& options) {
    TTerminalAdmin admin;
    admin.UserConn = &connection;
    bool ok = false;
    if (options.mode == SqlOptions::Mode::AddTerminal) {
        qint64 id = 0;
        QString token;
        // The id and token are output arguments, printed only when the call succeeds.
        ok = admin.AddTerminal(options.branch, options.terminalName, id, token);
        if (ok) Out() << "terminal " << id << " at branch " << options.branch << "\ntoken " << token << '\n';
    } else if (options.mode == SqlOptions::Mode::RevokeTerminal) {
        ok = admin.RevokeTerminal(options.terminalId);
        if (ok) Out() << "terminal " << options.terminalId << " revoked\n";
    } else {
        QList<TCheckinTerminal> terminals;
        ok = admin.ListTerminals(terminals);
        for (const TCheckinTerminal& t : terminals)
            Out() << t.id << '\t' << t.branch << '\t' << t.name << '\t' << (t.revoked ? "revoked" : "active") << '\n';
    }
    // The calls went through admin, so the error is taken from it and not from main's accessor.
    return ok ? kDone : ReportFailure(admin);
}

}  // namespace

int main(int argc, char* argv[]) {
    quorvel::keepTimeZoneLoaded();
    QCoreApplication app(argc, argv);
    QString error;
    const auto options = ParseSqlOptions(app.arguments().mid(1), error);
    if (!options) {
        Err() << "quorvel-sql: " << error << '\n' << SqlUsage() << Qt::flush;
        return kNoConnection;
    }
    // Answered before connecting, so help needs no server. It goes to standard output with code 0,
    // unlike the usage text after bad options.
    if (options->mode == SqlOptions::Mode::Help) {
        Out() << SqlUsage() << Qt::flush;
        return kDone;
    }

    TUserConnection connection;
    connection.UserNodeAddress = options->host;
    connection.UserNodeTaskPort = options->taskPort;
    connection.UserNodeMsgPort = options->messagePort;
    connection.UserId = options->user;
    connection.UserPassword = options->password;
    // Without a key in the options, the connection keeps the value it already has.
    if (options->transferKey) connection.TransferKey = *options->transferKey;
    if (!connection.Connect()) {
        Err() << "quorvel-sql: " << DescribeConnectFailure(connection, *options) << Qt::endl;
        return kNoConnection;
    }

    TDBAccessor db;
    // The accessor holds only a pointer, so the connection must outlive it; declaring it later
    // means it is destroyed first.
    db.UserConn = &connection;
    int code = kDone;
    switch (options->mode) {
    case SqlOptions::Mode::Command:
        code = RunCommand(db, options->sql);
        break;
    case SqlOptions::Mode::Batch:
        code = RunBatch(db, options->batchFile);
        break;
    case SqlOptions::Mode::Paging:
        code = RunPaging(db, *options);
        break;
    case SqlOptions::Mode::AddTerminal:
    case SqlOptions::Mode::RevokeTerminal:
    case SqlOptions::Mode::ListTerminals:
        code = RunTerminalCommand(connection, *options);
        break;
    // Help has already returned above; the case is here so the switch names the mode.
    case SqlOptions::Mode::Help:
        break;
    }
    // The Run functions return their code instead of exiting, so failed commands also reach this
    // flush and the disconnect.
    Out().flush();
    connection.Disconnect();
    return code;
}
