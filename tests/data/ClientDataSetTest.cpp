/*
 * Pins down TClientDataSet as an in-memory table with a cursor: field lookup and conversion, NULL
 * handling, movement, editing, saving and loading. Changes pass through a record buffer: Append or
 * Edit opens it, the field setters fill it, and Post stores it or Cancel drops it. Cursor and
 * editing tests start from ThreeRows, value and file tests mostly from AllTypesDataSet. The
 * round-trip tests load what was saved into another dataset and compare the two exactly.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QTemporaryDir>
#include <stdexcept>

#include "DataSetSamples.h"
#include "data/ClientDataSet.h"

namespace {

// Three rows of Id 1..3 with a name each.
TClientDataSet ThreeRows() {
    TClientDataSet ds;
    ds.AddFieldDef("Id", TFieldType::Integer);
    ds.AddFieldDef("Name", TFieldType::String, 10);
    ds.CreateDataSet();
    for (int id = 1; id <= 3; ++id) {
        ds.Append();
        ds.FieldByName("Id").SetAsInteger(id);
        ds.FieldByName("Name").SetAsString(QStringLiteral("n%1").arg(id));
        ds.Post();
    }
    // Posting an appended record leaves the cursor on it, so it is moved back; the tests count on
    // starting at Id 1.
    ds.First();
    return ds;
}

TEST(ClientDataSetFields, LookupIgnoresCase) {
    TClientDataSet ds = ThreeRows();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "n1");
    // Index() counts from 0, so the second field has 1.
    EXPECT_EQ(ds.FieldByName("name").Index(), 1);
    ASSERT_TRUE(ds.FindField("iD").has_value());
    EXPECT_EQ(ds.FindField("iD")->AsInteger(), 1);
    // FindField answers a miss with an empty optional, where FieldByName throws.
    EXPECT_FALSE(ds.FindField("Names").has_value());
    EXPECT_THROW(ds.FieldByName("Missing"), std::invalid_argument);
    // Definitions follow the same caseless rule as lookup, so "ID" clashes with "Id".
    EXPECT_THROW(ds.AddFieldDef("ID", TFieldType::String), std::logic_error);
}

TEST(ClientDataSetFields, NullIsDistinctFromEmpty) {
    TClientDataSet ds = AllTypesDataSet();
    ds.Next();  // the all-NULL row
    for (int i = 0; i < ds.FieldCount(); ++i) EXPECT_TRUE(ds.Fields(i).IsNull()) << i;
    // Reading a NULL field gives an empty text, 0 or an invalid date and does not throw, so
    // IsNull() is needed to tell NULL from a real empty value.
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "");
    EXPECT_EQ(ds.FieldByName("Num").AsInteger(), 0);
    EXPECT_FALSE(ds.FieldByName("CreateTime").AsDateTime().isValid());

    ds.Next();  // empty values
    EXPECT_FALSE(ds.FieldByName("Name").IsNull());
    EXPECT_FALSE(ds.FieldByName("Num").IsNull());
    EXPECT_FALSE(ds.FieldByName("Photo").IsNull());

    ds.Edit();
    // The field held 0 before; Clear() makes it NULL, not zero.
    ds.FieldByName("Num").Clear();
    ds.Post();
    EXPECT_TRUE(ds.FieldByName("Num").IsNull());
}

TEST(ClientDataSetFields, ValuesConvertToTheFieldType) {
    TClientDataSet ds = AllTypesDataSet();
    ds.Append();
    // Blanks around a number are ignored, and what gets stored is the int 42, not the text.
    ds.FieldByName("Num").SetAsString(" 42 ");
    ds.FieldByName("Point").SetAsString("2.5");
    ds.FieldByName("Active").SetAsInteger(1);
    ds.FieldByName("CreateTime").SetAsString("2023-05-06 07:08:09.010");
    EXPECT_THROW(ds.FieldByName("Num").SetAsString("forty"), std::logic_error);
    // 1LL << 40 is 1,099,511,627,776, too big for a 32-bit field. It is refused, not cut down, and
    // Num keeps the 42 set before.
    EXPECT_THROW(ds.FieldByName("Num").SetAsLargeInt(1LL << 40), std::logic_error);
    ds.Post();

    EXPECT_EQ(ds.FieldByName("Num").Value().typeId(), QMetaType::Int);
    EXPECT_EQ(ds.FieldByName("Num").AsInteger(), 42);
    EXPECT_EQ(ds.FieldByName("Num").AsString(), "42");
    EXPECT_DOUBLE_EQ(ds.FieldByName("Point").AsFloat(), 2.5);
    EXPECT_EQ(ds.FieldByName("Point").AsInteger(), 3);  // rounds, as Delphi did
    EXPECT_TRUE(ds.FieldByName("Active").AsBoolean());
    EXPECT_EQ(ds.FieldByName("CreateTime").AsDateTime(), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 10)));
}

TEST(ClientDataSetCursor, WalksForwardAndBack) {
    TClientDataSet ds = ThreeRows();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    // Record numbers start at 1; 0 stands for no stored record, as in an empty dataset or during
    // an Append.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.RecordCount(), 3);

    QList<int> seen;
    // Eof() turns true when Next() is called on the last record, not on arriving there, so the
    // loop body still sees record 3. Bof() and Prior() mirror this below.
    for (ds.First(); !ds.Eof(); ds.Next()) seen << ds.FieldByName("Id").AsInteger();
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(ds.RecNo(), 3);  // Next past the end stays on the last record

    seen.clear();
    for (ds.Last(); !ds.Bof(); ds.Prior()) seen << ds.FieldByName("Id").AsInteger();
    EXPECT_EQ(seen, (QList<int>{3, 2, 1}));
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST(ClientDataSetCursor, EmptyAndClosedDataSets) {
    TClientDataSet ds = ThreeRows();
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    // With no record, reading a field still works and gives NULL, while Edit and Delete throw.
    EXPECT_TRUE(ds.FieldByName("Id").IsNull());
    EXPECT_THROW(ds.Edit(), std::logic_error);
    EXPECT_THROW(ds.Delete(), std::logic_error);

    TClientDataSet closed = ThreeRows();
    // The cursor leaves the first record before closing, so RecNo 1 after Open() shows that
    // reopening starts over. Close() hides the records but keeps them.
    closed.Next();
    closed.Close();
    EXPECT_FALSE(closed.Active());
    EXPECT_EQ(closed.RecordCount(), 0);
    EXPECT_TRUE(closed.Eof());
    EXPECT_THROW(closed.Next(), std::logic_error);
    closed.Open();
    EXPECT_EQ(closed.RecordCount(), 3);
    EXPECT_EQ(closed.RecNo(), 1);
}

TEST(ClientDataSetEditing, PostCancelAndDelete) {
    TClientDataSet ds = ThreeRows();
    EXPECT_THROW(ds.FieldByName("Name").SetAsString("x"), std::logic_error);  // not editing

    ds.Next();
    ds.Edit();
    ds.FieldByName("Name").SetAsString("changed");
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "changed");  // reads see the buffer
    // Moving away with an edit open throws; the buffer has to be posted or cancelled first.
    EXPECT_THROW(ds.Next(), std::logic_error);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "changed");

    ds.Edit();
    ds.FieldByName("Name").SetAsString("dropped");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "changed");

    ds.Append();
    ds.FieldByName("Id").SetAsInteger(4);
    // Cancelling an append drops the new record altogether and puts the cursor back on record 2,
    // which the first Delete below relies on.
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.Delete();  // the cursor moves to the record after it
    EXPECT_EQ(ds.RecordCount(), 2);
    // Ids 1, 2, 3 lose the 2, so the cursor stands on 3; deleting that leaves 1, and the next
    // delete empties the set.
    EXPECT_EQ(ds.FieldByName("Id").AsInteger(), 3);
    ds.Delete();  // deleting the last moves back
    EXPECT_EQ(ds.FieldByName("Id").AsInteger(), 1);
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
}

TEST(ClientDataSetEditing, AppendedRecordsGoLastAndBecomeCurrent) {
    TClientDataSet ds = ThreeRows();
    ds.Append();
    // The new record has no number until Post stores it as the fourth.
    EXPECT_EQ(ds.RecNo(), 0);
    ds.FieldByName("Id").SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.FieldByName("Id").AsInteger(), 9);
    // A field left unset in an appended record is NULL.
    EXPECT_TRUE(ds.FieldByName("Name").IsNull());
}

class ClientDataSetFiles : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    TClientDataSet sample_ = AllTypesDataSet();
};

TEST_F(ClientDataSetFiles, FileRoundTripKeepsTypesNullsAndBlobs) {
    ASSERT_TRUE(dir_.isValid());
    const QString path = dir_.filePath("members.qvds");
    ASSERT_TRUE(sample_.SaveToFile(path));

    TClientDataSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    ExpectSameData(sample_, loaded);
    EXPECT_TRUE(loaded.Active());
    EXPECT_EQ(loaded.RecNo(), 1);
    EXPECT_EQ(loaded.FieldByName("Photo").AsBytes(), QByteArray("\x00\xff\x00 bytes", 9));
}

TEST_F(ClientDataSetFiles, StreamsHoldSeveralDataSetsBackToBack) {
    TClientDataSet second = ThreeRows();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(sample_.SaveToStream(buffer));
    ASSERT_TRUE(second.SaveToStream(buffer));
    buffer.write("trailing");

    // Writing left the position at the end of the buffer, so it is rewound. Each load must then
    // consume exactly its own bytes, or the next dataset and the trailing text would be misread.
    buffer.seek(0);
    TClientDataSet first, next;
    ASSERT_TRUE(first.LoadFromStream(buffer));
    ASSERT_TRUE(next.LoadFromStream(buffer));
    ExpectSameData(sample_, first);
    ExpectSameData(second, next);
    EXPECT_EQ(buffer.readAll(), "trailing");
}

TEST_F(ClientDataSetFiles, ForeignOrDamagedInputIsRefused) {
    // Filled beforehand, so the checks at the end can show that three refused loads changed
    // neither its records nor its cursor.
    TClientDataSet untouched = ThreeRows();
    EXPECT_FALSE(untouched.LoadFromFile(dir_.filePath("missing.qvds")));

    QBuffer notOurs;
    notOurs.setData("PK\x03\x04 not a dataset at all");
    notOurs.open(QIODevice::ReadOnly);
    EXPECT_FALSE(untouched.LoadFromStream(notOurs));

    QBuffer whole;
    whole.open(QIODevice::ReadWrite);
    ASSERT_TRUE(sample_.SaveToStream(whole));
    QBuffer truncated;
    // Cutting five bytes off the end leaves a valid beginning, so the damage shows late in the
    // load, when part of the data has been read.
    truncated.setData(whole.data().left(whole.data().size() - 5));
    truncated.open(QIODevice::ReadOnly);
    EXPECT_FALSE(untouched.LoadFromStream(truncated));

    EXPECT_EQ(untouched.RecordCount(), 3);
    EXPECT_EQ(untouched.FieldByName("Name").AsString(), "n1");
}

}  // namespace
