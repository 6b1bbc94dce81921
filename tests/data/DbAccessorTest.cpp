/*
 * Exercises TDBAccessor against a test server: SQL, batches, transactions, parcels, whole
 * datasets, generated ids and stored procedures, with reads taken whole, in blocks, several at
 * once or ahead of need. Calls travel over the fixture's session, and their effect is mostly
 * checked by reading the database back. A call returns whether it succeeded, and LastError() tells
 * why not, with either a server code or one of TCallError's. Several tests follow a refusal with
 * an ordinary call, to show that the session still works.
 */
#include <gtest/gtest.h>

#include "ServerSession.h"
#include "core/Connection.h"
#include "core/Database.h"
#include "middleware.pb.h"

namespace mw = quorvel::mw;

namespace {

class DbAccessorTest : public ServerSession {
protected:
    // Employees with CardId "C001".. and Num 1..count, inserted in that order.
    void AddEmployees(int count) {
        QStringList inserts;
        for (int i = 1; i <= count; ++i) {
            // The first arg() pads the number to three digits for %1, and the second fills both
            // places of %2: 7 gives 'C007', 'Member 7' and 7.
            inserts << QStringLiteral("insert into Employee(CardId, Name, Num) values('C%1', 'Member %2', %2)")
                           .arg(i, 3, 10, QLatin1Char('0'))
                           .arg(i);
        }
        Expect(db_.ExecuteBatchSql(inserts), "insert employees");
    }

    int EmployeeCount() { return Scalar("select count(*) from Employee").toInt(); }
};

TEST_F(DbAccessorTest, ReadDatasetBringsTypedFieldsAndNulls) {
    Expect(db_.ExecuteCommand("insert into Employee(CardId, Name, Num, IsLock, Birthday, Mobile) "
                              "values('C1', 'Ann', 7, 1, '1990-04-05 06:07:08.009', NULL)"),
           "insert");
    TClientDataSet ds;
    Expect(db_.ReadDataset("select CardId, Name, Num, IsLock, Birthday, Mobile from Employee", ds), "read");
    // Asserted, since the field checks below need a current record.
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.FieldByName("cardid").AsString(), "C1");
    EXPECT_EQ(ds.FieldByName("NUM").DataType(), TFieldType::Integer);
    EXPECT_EQ(ds.FieldByName("Num").AsInteger(), 7);
    // The column was written as 1 and comes back as a Boolean field.
    EXPECT_TRUE(ds.FieldByName("IsLock").AsBoolean());
    EXPECT_EQ(ds.FieldByName("Birthday").DataType(), TFieldType::DateTime);
    // The milliseconds have to survive the trip: .009 in the SQL text is 9 ms here.
    EXPECT_EQ(ds.FieldByName("Birthday").AsDateTime(), QDateTime(QDate(1990, 4, 5), QTime(6, 7, 8, 9)));
    EXPECT_TRUE(ds.FieldByName("Mobile").IsNull());

    TClientDataSet closed;
    // With false as the last argument the records are fetched but the dataset stays closed; Open()
    // then shows them without another read.
    Expect(db_.ReadDataset("select Name from Employee", closed, false), "read closed");
    EXPECT_FALSE(closed.Active());
    closed.Open();
    EXPECT_EQ(closed.FieldByName("Name").AsString(), "Ann");
}

TEST_F(DbAccessorTest, RefusedStatementsReportTheServersError) {
    TClientDataSet ds;
    EXPECT_FALSE(db_.ReadDataset("select * from NoSuchTable", ds));
    int code = 0;
    QString text;
    // GetLastError hands out the same code and text that LastError() holds, through its two
    // arguments.
    db_.GetLastError(code, text);
    EXPECT_EQ(code, mw::SQL_FAILED);
    EXPECT_TRUE(text.contains("NoSuchTable", Qt::CaseInsensitive)) << text.toStdString();

    Expect(db_.ExecuteCommand("delete from SignLog"), "a later success");
    // A success resets the code to 0, so the error belongs to the latest call and has to be read
    // before the next one.
    EXPECT_EQ(db_.LastError().code, 0);
}

TEST_F(DbAccessorTest, ARefusalNamingNonAsciiTextIsNoLostConnection) {
    // The server quotes the offending text, so the refusal itself carries a non-ASCII character.
    // It has to arrive with its own code and text, not as a broken call.
    EXPECT_FALSE(db_.ExecuteCommand(QStringLiteral("select 3ψ")));
    EXPECT_EQ(db_.LastError().code, mw::UNSUPPORTED_SQL);
    EXPECT_TRUE(db_.LastError().text.contains(QStringLiteral("3ψ"))) << db_.LastError().text.toStdString();
    EXPECT_TRUE(connection_.Connected());
}

TEST_F(DbAccessorTest, ExecuteReportsRowsAndValues) {
    AddEmployees(3);
    // Starts at -1, so a count that was not filled in would show.
    int rows = -1;
    Expect(db_.ExecuteCommand("update Employee set Point = 5 where Num >= 2", &rows), "update");
    EXPECT_EQ(rows, 2);

    QString value;
    // Given a pointer, ExecuteSql hands back the value selected as text; without one it just runs
    // the statement.
    Expect(db_.ExecuteSql("select Name from Employee where Num = 3", &value), "value back");
    EXPECT_EQ(value, "Member 3");
    Expect(db_.ExecuteSql("delete from Employee where Num = 1"), "no value asked");
    EXPECT_EQ(EmployeeCount(), 2);
}

TEST_F(DbAccessorTest, ABatchIsAppliedWhollyOrNotAtAll) {
    // The first statement is valid on its own. Its row must be gone after the second one fails,
    // hence the count of 0.
    EXPECT_FALSE(db_.ExecuteBatchSql(
        {"insert into Employee(CardId, Name) values('B1', 'first')", "insert into NoSuchTable(x) values(1)"}));
    EXPECT_EQ(db_.LastError().code, mw::SQL_FAILED);
    EXPECT_EQ(EmployeeCount(), 0);

    // The update changes the row inserted just before it, so statements run in order and see each
    // other's effects.
    Expect(db_.ExecuteBatchSql({"insert into Employee(CardId, Name) values('B1', 'first')",
                                "update Employee set Name = 'second' where CardId = 'B1'"}),
           "good batch");
    EXPECT_EQ(Scalar("select Name from Employee where CardId = 'B1'").toString(), "second");
}

TEST_F(DbAccessorTest, ABatchTellsTheRowsOfEachStatement) {
    AddEmployees(3);
    QList<int> rows;
    Expect(db_.ExecuteBatchSql(
               {"update Employee set Point = 1 where Num >= 2", "update Employee set Point = 2 where Num > 99",
                "insert into SignDay(SignDay, shopno) values('2024-05-01', '01')", "delete from Employee"},
               &rows),
           "batch");
    // One count per statement, in order: Num 2 and 3 match the first, none exceeds 99, one row is
    // inserted, and the delete takes all three employees.
    EXPECT_EQ(rows, (QList<int>{2, 0, 1, 3}));

    // Filled beforehand, so the empty list shows that a failed batch clears counts left from an
    // earlier call.
    rows = {7};
    EXPECT_FALSE(db_.ExecuteBatchSql({"delete from SignDay", "insert into NoSuchTable(x) values(1)"}, &rows));
    EXPECT_TRUE(rows.isEmpty());
}

// A read answers one select: text with more statements is refused whole, so no
// statement of it runs unseen.
TEST_F(DbAccessorTest, AReadRefusesTextWithMoreThanOneStatement) {
    AddEmployees(2);
    // A write after the read, two harmless reads, and a write before the read: the number of
    // statements is what counts, not what they do.
    const QString texts[] = {
        "select CardId from Employee; delete from Employee",
        "select count(*) from Employee; select count(*) from SignLog",
        "delete from Employee; select count(*) from Employee",
    };
    for (const QString& sql : texts) {
        TClientDataSet ds;
        QVariant value;
        bool exists = false;
        EXPECT_FALSE(db_.ReadDataset(sql, ds)) << sql.toStdString();
        EXPECT_EQ(db_.LastError().code, mw::BAD_REQUEST) << db_.LastError().text.toStdString();
        EXPECT_FALSE(db_.ReadLargeDataset(sql, 10, ds)) << sql.toStdString();
        EXPECT_FALSE(db_.ReadSimpleResult(sql, value)) << sql.toStdString();
        EXPECT_FALSE(db_.CheckValueExists({sql}, exists)) << sql.toStdString();
        // Counted after the four read calls have tried the text, so a delete on either side of the
        // select would show.
        EXPECT_EQ(EmployeeCount(), 2) << sql.toStdString();
    }
    QString value;
    // Asked for a value, ExecuteSql keeps to the same rule as the reads.
    EXPECT_FALSE(db_.ExecuteSql("select CardId from Employee; delete from Employee", &value));
    EXPECT_EQ(EmployeeCount(), 2);
    // A closing semicolon ends the one statement.
    EXPECT_EQ(Scalar("select count(*) from Employee;").toInt(), 2);
}

TEST_F(DbAccessorTest, SingleQuotesSurviveEveryPath) {
    Expect(db_.ExecuteCommand("insert into Employee(CardId, Name) values('Q1', 'O''Neil')"), "sql literal");
    TQBParcel parcel;
    parcel.PutStringGoods("CardId", "Q2");
    // Parcel values are plain text, so the quotes are not doubled here, unlike in the SQL literals
    // around it.
    parcel.PutStringGoods("Name", "D'Arcy 'quoted'");
    Expect(db_.AppendRecord("Employee", parcel), "parcel");

    EXPECT_EQ(Scalar("select Name from Employee where CardId = 'Q1'").toString(), "O'Neil");
    EXPECT_EQ(Scalar("select Name from Employee where CardId = 'Q2'").toString(), "D'Arcy 'quoted'");
    bool exists = false;
    Expect(db_.CheckValueExists({"select 1 from Employee", "where Name = 'O''Neil'"}, exists), "exists");
    EXPECT_TRUE(exists);
}

TEST_F(DbAccessorTest, LargeReadsArriveInBlocks) {
    AddEmployees(23);
    TClientDataSet ds;
    // 23 rows in blocks of 5 make four full blocks and one of 3, gathered into a single dataset.
    // The loop checks that none is lost, repeated or out of order at the seams.
    Expect(db_.ReadLargeDataset("select CardId, Num from Employee order by Num", 5, ds), "large read");
    ASSERT_EQ(ds.RecordCount(), 23);
    int expected = 1;
    for (ds.First(); !ds.Eof(); ds.Next()) EXPECT_EQ(ds.FieldByName("Num").AsInteger(), expected++);
    EXPECT_EQ(ds.RecNo(), 23);

    TClientDataSet none;
    Expect(db_.ReadLargeDataset("select CardId, Num from Employee where Num < 0", 5, none), "empty read");
    EXPECT_TRUE(none.IsEmpty());
    // A result without rows still brings its field definitions, so callers can look up fields
    // without a special case.
    EXPECT_TRUE(none.FindField("CardId").has_value());

    EXPECT_FALSE(db_.ReadLargeDataset("select * from NoSuchTable", 5, none));
    EXPECT_EQ(db_.LastError().code, mw::SQL_FAILED);
}

TEST_F(DbAccessorTest, AStoredTextThatIsNoUtf8ReadsWithAReplacementInsteadOfFailingTheRead) {
    // Written past the desk, as an import or another program may: "张", a stray byte, "A".
    quorvel::server::openConnection({server_.dataDir() / "quorvel.db"})
        ->exec("INSERT INTO Employee(CardId, Name, Num) VALUES('C1', CAST(X'E5BCA0FF41' AS TEXT), 1), ('C2', 'Bo', 2)");
    // E5 BC A0 is the UTF-8 form of 张, FF cannot occur in UTF-8 and becomes one U+FFFD, and 41 is
    // A. The sound text on both sides is kept.
    const QString expected = QStringLiteral("张\uFFFDA");
    TClientDataSet whole;
    Expect(db_.ReadDataset("select Name from Employee order by Num", whole), "read");
    ASSERT_EQ(whole.RecordCount(), 2);
    EXPECT_EQ(whole.FieldByName("Name").AsString(), expected);
    TClientDataSet blocks;
    // A block size of 1 puts the damaged text and the sound one in separate blocks, so the second
    // must still arrive after the first.
    Expect(db_.ReadLargeDataset("select Name from Employee order by Num", 1, blocks), "large read");
    ASSERT_EQ(blocks.RecordCount(), 2);
    blocks.First();
    EXPECT_EQ(blocks.FieldByName("Name").AsString(), expected);
    blocks.Next();
    EXPECT_EQ(blocks.FieldByName("Name").AsString(), "Bo");
}

TEST_F(DbAccessorTest, LargeReadsHandBlocksOverOneAtATime) {
    AddEmployees(12);
    std::vector<std::vector<int>> blocks;
    // Receives one block per call and returns true to ask for the next. The entry is added before
    // the loop, so a block without rows still leaves an empty list behind.
    auto collect = [&](TClientDataSet& block) {
        EXPECT_EQ(block.FieldCount(), 2);
        blocks.emplace_back();
        for (block.First(); !block.Eof(); block.Next()) blocks.back().push_back(block.FieldByName("Num").AsInteger());
        return true;
    };
    Expect(db_.ReadLargeDataset("select CardId, Num from Employee order by Num", 5, collect), "block read");
    EXPECT_EQ(blocks, (std::vector<std::vector<int>>{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12}}));

    blocks.clear();
    Expect(db_.ReadLargeDataset("select CardId, Num from Employee where Num < 0", 5, collect), "empty block read");
    EXPECT_EQ(blocks, (std::vector<std::vector<int>>{{}}));  // one block, with the fields

    blocks.clear();
    // The callback returns true after the first block and false after the second. The third, with
    // 11 and 12, is not handed over, and the call fails as cancelled.
    EXPECT_FALSE(db_.ReadLargeDataset("select CardId, Num from Employee order by Num", 5,
                                      [&](TClientDataSet& block) { return collect(block) && blocks.size() < 2; }));
    EXPECT_EQ(blocks.size(), 2u);
    EXPECT_EQ(db_.LastError().code, TCallError::Cancelled);
    // The session is free for the next call.
    EXPECT_EQ(EmployeeCount(), 12);
}

TEST_F(DbAccessorTest, AReadUpToTheServersReplyCapArrivesWhole) {
    // 300 members joined with themselves: 90,000 rows of two 40-character names, about 8 MB,
    // above gRPC's default 4 MB and well below the server's cap.
    const QString padding(30, QLatin1Char('x'));
    // Each name is 30 letters followed by the number padded to 10 digits, 40 characters in all.
    QStringList inserts;
    for (int i = 1; i <= 300; ++i)
        inserts << QStringLiteral("insert into Employee(CardId, Name) values('C%1', '%2%3')")
                       .arg(i)
                       .arg(padding)
                       .arg(i, 10, 10, QLatin1Char('0'));
    Expect(db_.ExecuteBatchSql(inserts), "insert employees");
    TClientDataSet ds;
    // With no join condition each of the 300 rows meets all 300: 90,000 rows of 80 characters, 7.2
    // million bytes before any overhead.
    Expect(db_.ReadDataset("select a.Name, b.Name from Employee a, Employee b", ds), "an 8 MB read");
    EXPECT_EQ(ds.RecordCount(), 90000);
    // The session goes on.
    EXPECT_EQ(EmployeeCount(), 300);
}

TEST_F(DbAccessorTest, SeveralReadsInOneCallComeBackInOrder) {
    AddEmployees(3);
    // The results stand in the order of the texts. A select that finds nothing keeps its place as
    // an open, empty dataset, so positions can be relied on.
    QList<TClientDataSet> sets;
    Expect(db_.ReadDatasets({"select Name from Employee where Num = 2", "select count(*) as n from Employee",
                             "select CardId from Employee where Num > 5"},
                            sets),
           "three reads");
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[0].FieldByName("Name").AsString(), "Member 2");
    EXPECT_EQ(sets[1].FieldByName("n").AsInteger(), 3);
    EXPECT_TRUE(sets[2].Active());
    EXPECT_EQ(sets[2].RecordCount(), 0);

    // One refused select fails the call with its error, and the session goes on.
    EXPECT_FALSE(db_.ReadDatasets({"select 1", "select * from NoSuchTable"}, sets));
    EXPECT_EQ(db_.LastError().code, mw::SQL_FAILED);
    EXPECT_TRUE(db_.LastError().text.contains("NoSuchTable", Qt::CaseInsensitive))
        << db_.LastError().text.toStdString();
    EXPECT_EQ(EmployeeCount(), 3);
}

TEST_F(DbAccessorTest, AReadMadeAheadIsTakenOnceAndNeverOutlivesAnotherCall) {
    AddEmployees(2);
    // A second accessor of the same session changes rows behind the first one's back:
    // a value read ahead shows the rows as they were when it was read.
    TDBAccessor other;
    other.UserConn = &connection_;
    // Kept in variables because a result read ahead is found again by its SQL text.
    const QString name = "select Name from Employee where Num = 1";
    const QString count = "select count(*) from Employee";
    // The rename goes through the other accessor on purpose: a write through db_ would drop what
    // db_ holds.
    const auto rename = [&](const QString& to) {
        Expect(other.ExecuteCommand("update Employee set Name = '" + to + "' where Num = 1"), "rename");
    };

    Expect(db_.ReadAhead({name, count}), "read ahead");
    rename("Renamed");
    TClientDataSet ds;
    Expect(db_.ReadDataset(name, ds), "taken");
    // The old name proves that the held result was used. Taking it used it up, so the same read
    // afterwards goes to the server and finds the new name.
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "Member 1");
    Expect(db_.ReadDataset(name, ds), "taken once only");
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "Renamed");

    // The read of its own drops the count read ahead: the count is read afresh.
    Expect(other.ExecuteCommand("delete from Employee where Num = 2"), "delete");
    // One employee is left; the count read ahead would have said 2.
    EXPECT_EQ(Scalar(count).toInt(), 1);

    Expect(db_.ReadAhead({name, count}), "read ahead again");
    rename("Again");
    // This write goes through db_ and so drops both held results. It also moves the row to Num 9,
    // so the fresh read finds nothing, where the held one had a row.
    Expect(db_.ExecuteCommand("update Employee set Num = 9 where Num = 1"), "a write");
    Expect(db_.ReadDataset(name, ds), "after the write");
    EXPECT_EQ(ds.RecordCount(), 0);

    // Texts held already are not read again.
    const QString renumbered = "select Name from Employee where Num = 9";
    Expect(db_.ReadAhead({renumbered}), "read ahead the name");
    Expect(other.ExecuteCommand("update Employee set Name = 'Held'"), "rename all");
    // The text is still held, so this call does not refresh it: the read below gives "Again", the
    // name from before the change to "Held".
    Expect(db_.ReadAhead({renumbered}), "held already");
    Expect(db_.ReadDataset(renumbered, ds), "taken");
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "Again");

    const QString numbered = "select count(*) from Employee where Num > 0";
    // Two texts are held so that one can be taken and the other dropped. The table is emptied in
    // between: the held count still says 1, and after DropReadAhead() the second is read afresh as
    // 0.
    Expect(db_.ReadAhead({count, numbered}), "read ahead values");
    Expect(other.ExecuteCommand("delete from Employee"), "delete all");
    EXPECT_EQ(Scalar(count).toInt(), 1);
    db_.DropReadAhead();
    EXPECT_EQ(Scalar(numbered).toInt(), 0);
}

TEST_F(DbAccessorTest, TransactionsCommitAndRollBack) {
    Expect(db_.BeginTrans(), "begin");
    // The batch runs in the same session and so falls inside the open transaction. It does not
    // commit by itself, or the rollback would leave two rows.
    AddEmployees(2);
    Expect(db_.RollbackTrans(), "rollback");
    EXPECT_EQ(EmployeeCount(), 0);

    Expect(db_.BeginTrans(), "begin again");
    // The same card ids go in again, this time to stay.
    AddEmployees(2);
    Expect(db_.CommitTrans(), "commit");
    EXPECT_EQ(EmployeeCount(), 2);
}

TEST_F(DbAccessorTest, RecordsGoInAndChangeFromParcelsAndDatasets) {
    const QDateTime joined(QDate(2024, 3, 1), QTime(9, 15, 0, 500));
    TQBParcel parcel;
    parcel.PutStringGoods("CardId", "P1");
    parcel.PutStringGoods("Name", "Parcel");
    parcel.PutIntegerGoods("Num", 4);
    parcel.PutDateTimeGoods("CreateTime", joined);
    Expect(db_.AppendRecord("Employee", parcel), "append parcel");

    // Holds just the field to change; Name and CreateTime are checked below to have kept their
    // values.
    TQBParcel change;
    change.PutIntegerGoods("Num", 9);
    // The second argument is the condition that picks the rows, written as SQL without the word
    // where.
    Expect(db_.UpdateRecord("Employee", "CardId = 'P1'", change), "update parcel");

    TClientDataSet row;
    Expect(db_.ReadDataset("select CardId, Name, Num, CreateTime from Employee where CardId = 'P1'", row), "read");
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.FieldByName("Name").AsString(), "Parcel");
    EXPECT_EQ(row.FieldByName("Num").AsInteger(), 9);
    EXPECT_EQ(row.FieldByName("CreateTime").AsDateTime(), joined);

    // The dataset forms send the current record.
    row.Edit();
    // Editing the dataset changes the local copy alone. The server's P1 row stays as it is, and
    // AppendRecord then sends the edited record as a new row.
    row.FieldByName("CardId").SetAsString("P2");
    row.FieldByName("Name").SetAsString("Copy");
    row.Post();
    Expect(db_.AppendRecord("Employee", row), "append dataset");
    row.Edit();
    row.FieldByName("Num").SetAsInteger(11);
    row.Post();
    Expect(db_.UpdateRecord("Employee", "CardId = 'P2'", row), "update dataset");
    EXPECT_EQ(Scalar("select Num from Employee where CardId = 'P2'").toInt(), 11);
    // P1 keeps its 9, so the condition confined the update to P2.
    EXPECT_EQ(Scalar("select Num from Employee where CardId = 'P1'").toInt(), 9);
}

TEST_F(DbAccessorTest, WholeDatasetsAreWrittenAndUpdatedByKey) {
    TClientDataSet deps;
    deps.AddFieldDef("DepId", TFieldType::String, 12);
    deps.AddFieldDef("DepName", TFieldType::String, 40);
    deps.CreateDataSet();
    for (const char* id : {"D1", "D2", "D3"}) {
        deps.Append();
        deps.FieldByName("DepId").SetAsString(id);
        deps.FieldByName("DepName").SetAsString(QStringLiteral("name of %1").arg(id));
        deps.Post();
    }
    // The table already has rows of its own, so later counts are compared with this one and not
    // with a fixed number.
    const int seeded = Scalar("select count(*) from Department").toInt();
    Expect(db_.WriteDataset(deps, "Department", {"DepId"}), "write");
    EXPECT_EQ(Scalar("select count(*) from Department").toInt(), seeded + 3);

    deps.First();
    // From D1 to D2, the one record that gets a new name.
    deps.Next();
    deps.Edit();
    deps.FieldByName("DepName").SetAsString("renamed");
    deps.Post();
    // The whole dataset is sent and its records are matched to rows by DepId. D3 keeps its name,
    // and the unchanged count shows that no record was inserted a second time.
    Expect(db_.UpdateDataset(deps, "Department", {"DepId"}), "update");
    EXPECT_EQ(Scalar("select DepName from Department where DepId = 'D2'").toString(), "renamed");
    EXPECT_EQ(Scalar("select DepName from Department where DepId = 'D3'").toString(), "name of D3");
    EXPECT_EQ(Scalar("select count(*) from Department").toInt(), seeded + 3);
}

TEST_F(DbAccessorTest, ExistenceChecksJoinTheLinesIntoOneStatement) {
    struct Case {
        QStringList sql;
        bool exists;
    };
    // Both ways of asking have to work: a count select returns a row even for 0, so its value
    // decides, while "select 1" returns no row when nothing matches.
    const QList<Case> cases = {
        {{"select count(*) from Operator", "where OperatorId = 'zq001'"}, true},
        {{"select count(*) from Operator", "where OperatorId = 'nobody'"}, false},
        {{"select 1 from Operator where OperatorId = 'zq001'"}, true},
        {{"select 1 from Operator where OperatorId = 'nobody'"}, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that left it untouched would
        // fail the check.
        bool exists = !c.exists;
        Expect(db_.CheckValueExists(c.sql, exists), qPrintable(c.sql.join(' ')));
        EXPECT_EQ(exists, c.exists) << c.sql.join(' ').toStdString();
    }
}

TEST_F(DbAccessorTest, GeneratedIdsAreFreshUntilFreed) {
    QVariant first, second, again;
    Expect(db_.GenerateId("Role", "RoleId", "XX", first), "first id");
    // The first id is used up by a stored row. The second is handed out below but not stored,
    // which is why it can be given back.
    Expect(db_.ExecuteCommand(
               QStringLiteral("insert into Role(RoleId, RoleName) values('%1', 'r')").arg(first.toString())),
           "use it");
    Expect(db_.GenerateId("Role", "RoleId", "XX", second), "second id");
    EXPECT_EQ(second.toString().size(), 2);
    EXPECT_NE(first.toString(), second.toString());

    Expect(db_.FreeUnusedId("Role", "RoleId", second), "free");
    Expect(db_.GenerateId("Role", "RoleId", "XX", again), "again");
    // Once freed, the second id is the next one handed out again; the first stays taken by its
    // row.
    EXPECT_EQ(again.toString(), second.toString());
}

TEST_F(DbAccessorTest, PagingQueryPagesThroughStoredProcResults) {
    AddEmployees(25);
    TQBParcel parcel;
    parcel.PutStringGoods("@sqlstr", "select CardId, Num from Employee order by Num");
    parcel.PutIntegerGoods("@currentpage", 2);
    parcel.PutIntegerGoods("@pagesize", 10);
    // Marked as input and output, so the server's total replaces this 0 in the same parcel.
    parcel.PutIntegerGoods("@allrecords", 0, gdInputOutput);
    Expect(db_.ReadStoredProcDataset("PagingQuery", parcel), "paging");

    // The total covers all 25 rows, not the 10 of the page. The parcel otherwise comes back as it
    // went, with the same four goods.
    EXPECT_EQ(parcel.GetIntegerGoods("@allrecords"), 25);
    EXPECT_EQ(parcel.GetStringGoods("@sqlstr"), "select CardId, Num from Employee order by Num");
    EXPECT_EQ(parcel.GoodsCount(), 4);
    TClientDataSet page;
    // The rows are fetched by number in a call of their own. Page 2 at 10 rows a page covers rows
    // 11 to 20, so it starts with Num 11 and ends with C020.
    Expect(db_.GetStoredProcDataset(1, page), "page");
    ASSERT_EQ(page.RecordCount(), 10);
    EXPECT_EQ(page.FieldByName("Num").AsInteger(), 11);
    page.Last();
    EXPECT_EQ(page.FieldByName("CardId").AsString(), "C020");

    // The procedure left one result set to fetch, so number 2 is refused as a bad argument.
    EXPECT_FALSE(db_.GetStoredProcDataset(2, page));
    EXPECT_EQ(db_.LastError().code, TCallError::BadArgument);

    EXPECT_FALSE(db_.ReadStoredProcDataset("NoSuchProc", parcel));
    EXPECT_GT(db_.LastError().code, 0);
}

}  // namespace
