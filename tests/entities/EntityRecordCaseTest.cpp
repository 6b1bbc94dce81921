// The record behaviours that hang on particular tables and rows.
#include "../data/ServerSession.h"
#include "AllEntities.h"

namespace {

using EntityRecordCaseTest = ServerSession;

// A column read as NULL comes back unflagged, and an update writes flagged columns only. The
// record is read before the role name is set again, so it holds a stale NULL that must not be
// written.
TEST_F(EntityRecordCaseTest, NullColumnReadFromTheDatabaseStaysOutOfTheUpdate) {
    Expect(db_.ExecuteSql("update Operator set RoleName=NULL where OperatorId='zq001'"), "clear role name");
    auto op = TOperator::ReadFromDB(db_, "OperatorId='zq001'");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->RoleName_Updated());
    EXPECT_TRUE(op->OperatorName_Updated());

    // Someone else names the role meanwhile; writing the record back must not undo that.
    Expect(db_.ExecuteSql("update Operator set RoleName='值班' where OperatorId='zq001'"), "set role name");
    op->set_f_OperatorName("新名字");
    Expect(op->UpdateToDB(db_, "OperatorId='zq001'"), "update");
    EXPECT_EQ(Scalar("select RoleName from Operator where OperatorId='zq001'").toString(), "值班");
    EXPECT_EQ(Scalar("select OperatorName from Operator where OperatorId='zq001'").toString(), "新名字");
}

// Column names are matched without regard to case, by both the query and the reset. SetPropNull
// clears the value along with its flag. For an unknown name it returns false, while PropIsNull
// returns true, so PropIsNull cannot tell a missing column from an unset one.
TEST_F(EntityRecordCaseTest, PropNamesMatchInAnyCase) {
    TOperator op;
    op.set_f_RoleName("店长");
    EXPECT_FALSE(op.PropIsNull("ROLENAME"));
    EXPECT_TRUE(op.SetPropNull("rolename"));
    EXPECT_EQ(op.f_RoleName(), QString());
    EXPECT_FALSE(op.RoleName_Updated());
    EXPECT_TRUE(op.PropIsNull("RoleName"));

    EXPECT_FALSE(op.SetPropNull("NoSuchColumn"));
    EXPECT_TRUE(op.PropIsNull("NoSuchColumn"));
}

// A new record has no flags, an invalid date and a zero number. A setter stores the value and
// raises the flag; setting the flag directly leaves the value alone, and PropIsNull goes by the
// flag.
TEST_F(EntityRecordCaseTest, FlagsFollowSettersAndCanBeSetDirectly) {
    TMeeting meeting;
    EXPECT_FALSE(meeting.BeginTime_Updated());
    EXPECT_FALSE(meeting.f_BeginTime().isValid());
    EXPECT_EQ(meeting.f_ID(), 0);
    const QDateTime begin(QDate(2024, 5, 10), QTime(9, 0));
    meeting.set_f_BeginTime(begin);
    EXPECT_TRUE(meeting.BeginTime_Updated());
    EXPECT_EQ(meeting.f_BeginTime(), begin);
    meeting.set_BeginTime_Updated(false);
    EXPECT_TRUE(meeting.PropIsNull("BeginTime"));
    EXPECT_EQ(meeting.f_BeginTime(), begin) << "the flag alone changes";
}

// Reading flags ID like the other columns, yet an insert must leave it out. Were the old number
// written, the second row would repeat it or be refused; two distinct IDs show that the database
// numbered both.
TEST_F(EntityRecordCaseTest, GiftReadAndInsertedAgainGetsItsOwnId) {
    TExchangGift gift;
    gift.set_f_GiftCode("G01");
    gift.set_f_GiftName("水杯");
    gift.set_f_Point(30);
    Expect(gift.InsertToDB(db_), "insert");
    const auto read = TExchangGift::ReadFromDB(db_, "GiftCode='G01'");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->ID_Updated());
    EXPECT_EQ(read->f_ExchangNum(), 0) << "left to the database's default";

    Expect(read->InsertToDB(db_), "insert the read gift again");
    EXPECT_EQ(Scalar("select count(*) from ExchangGift where GiftCode='G01'").toInt(), 2);
    EXPECT_EQ(Scalar("select count(distinct ID) from ExchangGift where GiftCode='G01'").toInt(), 2);
}

TEST_F(EntityRecordCaseTest, ReadFromDBTakesTheFirstOfSeveralRows) {
    for (int id : {11, 12, 13}) {
        TCardLevel level;
        level.set_f_Id(id);
        level.set_f_LevelName(QStringLiteral("级%1").arg(id));
        level.set_f_GetPoint(7);
        Expect(level.InsertToDB(db_), "insert");
    }
    // The condition text can carry an ORDER BY. Three rows have GetPoint 7, and in descending
    // order the first is 13, which becomes the record.
    const auto first = TCardLevel::ReadFromDB(db_, "GetPoint=7 order by Id desc");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->f_Id(), 13);
    EXPECT_EQ(first->f_LevelName(), "级13");
}

TEST_F(EntityRecordCaseTest, RoleRightsKeepTheirFullLength) {
    // Five repeats of seven characters make 35, cut to 31. The mixed pattern differs from the
    // stored row of ones, so an update that did nothing would show.
    const QString rights = QString("1010110").repeated(5).left(31);
    auto role = TRole::ReadFromDB(db_, "RoleId='00'");
    ASSERT_TRUE(role);
    EXPECT_EQ(role->f_Rights(), QString(31, '1'));

    // The record dataset is 16 wide for Rights, yet carries the whole string.
    role->set_f_Rights(rights);
    TClientDataSet cds = TRole::CreateCds();
    EXPECT_EQ(cds.FieldByName("Rights").Size(), 16);
    ASSERT_TRUE(role->AppendToCds(cds));
    const auto fromCds = TRole::ReadFromCds(cds);
    ASSERT_TRUE(fromCds);
    EXPECT_EQ(fromCds->f_Rights(), rights);

    Expect(fromCds->UpdateToDB(db_, "RoleId='00'"), "update");
    EXPECT_EQ(Scalar("select Rights from Role where RoleId='00'").toString(), rights);
    // The key changes before the insert, as role 00 is still in the table. The other columns go
    // along from the record read out of the dataset.
    fromCds->set_f_RoleId("09");
    Expect(fromCds->InsertToDB(db_), "insert");
    const auto inserted = TRole::ReadFromDB(db_, "RoleId='09'");
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->f_Rights(), rights);
}

// Outer blanks are trimmed, so the padded id becomes zq002. An empty text counts as a value and
// raises the flag, while RoleId, never assigned in the row, stays unflagged. A dataset that is
// closed or has no rows gives no record.
TEST_F(EntityRecordCaseTest, TextReadFromADataSetLosesItsOuterBlanks) {
    TClientDataSet cds = TOperator::CreateCds();
    EXPECT_FALSE(TOperator::ReadFromCds(cds)) << "no rows";
    cds.Append();
    cds.FieldByName("OperatorId").SetAsString("  zq002 ");
    cds.FieldByName("OperatorName").SetAsString("");
    cds.Post();
    const auto op = TOperator::ReadFromCds(cds);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->f_OperatorId(), "zq002");
    EXPECT_TRUE(op->OperatorName_Updated()) << "empty text is a value, not NULL";
    EXPECT_FALSE(op->RoleId_Updated());

    cds.Close();
    EXPECT_FALSE(TOperator::ReadFromCds(cds)) << "closed";
}

// A broken statement and a condition that matches nothing both give null. A caller who must tell
// them apart has to look at the connection's last error after the failed call.
TEST_F(EntityRecordCaseTest, FailedReadsGiveNone) {
    EXPECT_FALSE(TOperator::ReadFromDB(db_, "OperatorId = = 'zq001'"));
    EXPECT_NE(db_.LastError().code, 0);
    EXPECT_FALSE(TOperator::ReadFromDB(db_, "OperatorId='nobody'"));
    EXPECT_FALSE(TOperatorList::ReadFromDB(db_, "OperatorId = = 'zq001'"));
    EXPECT_FALSE(TOperatorList::ReadFromDB(db_, {}, "NoSuchColumn"));
}

TEST_F(EntityRecordCaseTest, FailedWritesGiveFalse) {
    const auto admin = TOperator::ReadFromDB(db_, "OperatorId='zq001'");
    ASSERT_TRUE(admin);
    EXPECT_FALSE(admin->InsertToDB(db_)) << "duplicate key";
    // A new record has no flagged columns, so there is nothing to insert.
    EXPECT_FALSE(TOperator().InsertToDB(db_)) << "nothing flagged";
    EXPECT_FALSE(admin->UpdateToDB(db_, "OperatorId = = 'zq001'"));
    EXPECT_FALSE(TOperator::DeleteFromDB(db_, "OperatorId = = 'zq001'"));
    // The one operator is still alone: neither the refused insert nor the broken delete touched
    // the table.
    EXPECT_EQ(Scalar("select count(*) from Operator").toInt(), 1);

    TClientDataSet closed = TOperator::CreateCds();
    closed.Close();
    EXPECT_FALSE(admin->SaveToCds(closed));
    TClientDataSet empty = TOperator::CreateCds();
    // SaveToCds fills the current row and does not add one, so an open dataset without rows is
    // refused. AppendToCds is the call that works on an empty dataset.
    EXPECT_FALSE(admin->SaveToCds(empty)) << "no current row";
}

TEST_F(EntityRecordCaseTest, UpdateWithoutConditionRewritesEveryRow) {
    const auto domain = TDomain::ReadFromDB(db_);
    ASSERT_TRUE(domain);
    // The new code turns the record just read into a second row, so the update below has two rows
    // to reach.
    domain->set_f_DomainCode("0002");
    Expect(domain->InsertToDB(db_), "second domain row");

    TDomain rename;
    rename.set_f_DomainName("新单位");
    Expect(rename.UpdateToDB(db_, {}), "update");
    EXPECT_EQ(Scalar("select count(*) from domain where DomainName='新单位'").toInt(), 2);
    // Both codes survive, because the update wrote only DomainName, the one flagged column.
    EXPECT_EQ(Scalar("select count(distinct DomainCode) from domain").toInt(), 2);
}

TEST_F(EntityRecordCaseTest, RecordDeleteWithoutConditionEmptiesTheTableListDeleteDoesNot) {
    // The list always appends its WHERE, so an empty condition is a broken statement.
    EXPECT_FALSE(TMeetingList::DeleteFromDB(db_, {}));
    // Counted before the second delete, to show that the failed one removed nothing.
    EXPECT_EQ(Scalar("select count(*) from Meeting").toInt(), 1);
    Expect(TMeeting::DeleteFromDB(db_, {}), "delete all");
    EXPECT_EQ(Scalar("select count(*) from Meeting").toInt(), 0);
}

}  // namespace
