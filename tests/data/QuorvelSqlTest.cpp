/*
 * Runs the quorvel-sql program as a child process against an in-process server and checks its exit
 * code, output and error text. Where a test needs rows, it adds them over the fixture's own
 * signed-on connection, and it reads the tables back through that connection to see what the
 * program really changed. Across the tests, exit code 0 goes with success, 1 with a statement the
 * server refuses, and 2 with a failed connection or wrong usage.
 */
#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

#include "ServerSession.h"

namespace {

struct SqlRun {
    // Stays -1 unless the process ends normally, so a crash can't pass for one of the program's
    // own exit codes.
    int exitCode = -1;
    QString out;
    QString err;
};

class QuorvelSqlTest : public ServerSession {
protected:
    // Gives the options for reaching and signing on to the fixture's server. Tests append the mode
    // to run, or find an option with indexOf and change the value that follows it.
    QStringList Account(const QString& password = TestServer::kPassword) const {
        return {"--server",
                QStringLiteral("%1:%2").arg(QString::fromStdString(server_.address())).arg(server_.taskPort()),
                "--message-port",
                QString::number(server_.messagePort()),
                "--user",
                TestServer::kAccount,
                "--password",
                password,
                "--transfer-key",
                QString::fromStdString(server_.transferKey())};
    }

    // The input is written and the channel closed at once, so a run reading standard input sees
    // its end instead of waiting for more. The checks are EXPECT because ASSERT returns without a
    // value, which a function returning SqlRun can't do.
    static SqlRun Run(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess process;
        process.start(QStringLiteral(QUORVEL_SQL_PATH), arguments);
        EXPECT_TRUE(process.waitForStarted(30000));
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // Num runs 1, 2, 3; the row counts, maximum and pages that the tests expect follow from that.
    void AddThreeMembers() {
        Expect(db_.ExecuteBatchSql({"insert into Employee(CardId, Num) values('C001', 1)",
                                    "insert into Employee(CardId, Num) values('C002', 2)",
                                    "insert into Employee(CardId, Num) values('C003', 3)"}),
               "members");
    }
};

TEST_F(QuorvelSqlTest, SelectPrintsAHeaderAndEscapedRows) {
    Expect(db_.ExecuteCommand("insert into Employee(CardId, Name, Remark, Num, CreateTime) values("
                              "'back\\slash', 'tab' || char(9) || 'here', 'line1' || char(10) || 'line2', 5, "
                              "'2024-05-06 07:08:09.123')"),
           "insert");
    // Both comment styles stand ahead of the select, and the line break ends the -- comment; the
    // statement must still be recognised as one that returns rows.
    const SqlRun run = Run(Account() << "-c"
                                     << "/* the desk's member list */ -- newest first\n"
                                        "  SELECT CardId, Name, Mobile, Remark, Num, CreateTime from Employee");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Mobile was not set and prints as NULL, and the .123 of the time is left out.
    EXPECT_EQ(run.out.toStdString(),
              "CardId\tName\tMobile\tRemark\tNum\tCreateTime\n"
              "back\\\\slash\ttab\\there\tNULL\tline1\\nline2\t5\t2024-05-06 07:08:09\n");
}

TEST_F(QuorvelSqlTest, OtherStatementsPrintRowsAffected) {
    AddThreeMembers();
    QStringList arguments = Account();
    arguments.remove(arguments.indexOf("--transfer-key"), 2);  // the build's default key
    const SqlRun run = Run(arguments << "-c"
                                     << "update Employee set Point = 1 where Num > 1");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "2 rows affected\n");
    EXPECT_EQ(Scalar("select sum(Point) from Employee").toInt(), 2);
}

TEST_F(QuorvelSqlTest, BatchesComeFromFilesOrStandardInputAllOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("batch.sql"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The empty line and the line of blanks are skipped, leaving two statements to count.
    file.write("insert into Employee(CardId) values('F1')\n\n   \ninsert into Employee(CardId) values('F2')\n");
    file.close();

    SqlRun run = Run(Account() << "--batch" << file.fileName());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "2 statements applied\n");

    run = Run(Account() << "--batch"
                        << "-",
              "insert into Employee(CardId) values('S1')\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "1 statements applied\n");
    // F1 and F2 from the file plus S1 from standard input make 3.
    EXPECT_EQ(Scalar("select count(*) from Employee").toInt(), 3);

    // The first statement is valid by itself; finding no S2 afterwards shows that the failure of
    // the second left nothing of it.
    run = Run(Account() << "--batch"
                        << "-",
              "insert into Employee(CardId) values('S2')\ninsert into NoSuchTable values(1)\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("NoSuchTable", Qt::CaseInsensitive)) << run.err.toStdString();
    EXPECT_EQ(Scalar("select count(*) from Employee where CardId = 'S2'").toInt(), 0);
}

// quorvel-sql and the server's ExecuteSql decide alike which statements answer
// with columns: the first prints a dataset, the second hands back the value.
TEST_F(QuorvelSqlTest, SelectsAreToldApartAsTheServerTellsThem) {
    AddThreeMembers();
    struct Case {
        QString sql;
        QString value;  // empty: not a select, run for its row count
    };
    // The third case keeps Num 1 and 2, so its maximum is 2. The fourth opens with the same
    // keyword but updates C001, so the first word alone can't decide.
    const Case cases[] = {
        {"-- the highest\nselect max(Num) as v from Employee", "3"},
        {"/* the highest */ select max(Num) as v from Employee", "3"},
        {"with t as (select Num from Employee where Num < 3) select max(Num) as v from t", "2"},
        {"with t as (select 'C001' as c) update Employee set Point = 4 where CardId in (select c from t)", {}},
    };
    for (const Case& c : cases) {
        const SqlRun run = Run(Account() << "-c" << c.sql);
        EXPECT_EQ(run.exitCode, 0) << c.sql.toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, c.value.isEmpty() ? QString("1 rows affected\n") : "v\n" + c.value + "\n")
            << c.sql.toStdString();

        QString value;
        // The update runs a second time here; setting Point to 4 again changes nothing, so the
        // check after the loop still holds.
        Expect(db_.ExecuteSql(c.sql, &value), qPrintable(c.sql));
        EXPECT_EQ(value, c.value) << c.sql.toStdString();
    }
    EXPECT_EQ(Scalar("select Point from Employee where CardId = 'C001'").toInt(), 4);
}

TEST_F(QuorvelSqlTest, PagingPrintsTheTotalAndThePage) {
    AddThreeMembers();
    // With pages of 2, C001 and C002 fill page 1 and C003 is left for page 2, while allrecords
    // counts all 3.
    const SqlRun run = Run(Account() << "--paging"
                                     << "select CardId, Num from Employee order by Num"
                                     << "--page"
                                     << "2"
                                     << "--size"
                                     << "2");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "allrecords=3\nCardId\tNum\nC003\t3\n");
}

TEST_F(QuorvelSqlTest, ServerRefusalsExitWithOne) {
    const SqlRun run = Run(Account() << "-c"
                                     << "select * from NoSuchTable");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("NoSuchTable", Qt::CaseInsensitive)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

TEST_F(QuorvelSqlTest, NoConnectionOrWrongUsageExitWithTwo) {
    const SqlRun wrongPassword = Run(Account("not-the-pass") << "-c"
                                                             << "select 1");
    EXPECT_EQ(wrongPassword.exitCode, 2);
    EXPECT_TRUE(wrongPassword.err.contains("wrong password")) << wrongPassword.err.toStdString();
    // The error has to tell the cause without repeating the password that was passed.
    EXPECT_FALSE(wrongPassword.err.contains("not-the-pass"));

    QStringList wrongKeyArgs = Account();
    wrongKeyArgs[wrongKeyArgs.indexOf("--transfer-key") + 1] = "Secret-Wrong-Key-12345";
    const SqlRun wrongKey = Run(wrongKeyArgs << "-c"
                                             << "select 1");
    EXPECT_EQ(wrongKey.exitCode, 2);
    EXPECT_TRUE(wrongKey.err.contains("transfer key")) << wrongKey.err.toStdString();
    EXPECT_FALSE(wrongKey.err.contains("Secret-Wrong-Key"));

    QStringList unknownArgs = Account();
    unknownArgs[unknownArgs.indexOf("--user") + 1] = "nobody";
    const SqlRun unknown = Run(unknownArgs << "-c"
                                           << "select 1");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("unknown account")) << unknown.err.toStdString();

    QStringList silentArgs = Account();
    // A second server is started only to obtain a port. The port is read before stop, after which
    // this server no longer answers there.
    TestServer gone;
    silentArgs[silentArgs.indexOf("--server") + 1] = QStringLiteral("127.0.0.1:%1").arg(gone.taskPort());
    gone.stop();
    const SqlRun unreachable = Run(silentArgs << "-c"
                                              << "select 1");
    EXPECT_EQ(unreachable.exitCode, 2);
    EXPECT_TRUE(unreachable.err.contains("cannot reach")) << unreachable.err.toStdString();

    // In turn: no arguments, no mode, two modes at once, paging without page and size, and an
    // unknown option.
    for (const QStringList& wrong : {QStringList{}, Account(),
                                     Account() << "-c"
                                               << "select 1"
                                               << "--batch"
                                               << "-",
                                     Account() << "--paging"
                                               << "select 1",
                                     Account() << "--bogus"
                                               << "x"}) {
        const SqlRun usage = Run(wrong);
        EXPECT_EQ(usage.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(usage.err.contains("usage:")) << wrong.join(' ').toStdString();
    }
}

}  // namespace
