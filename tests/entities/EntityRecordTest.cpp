// Every record class through each of its operations against a real server.
#include "../data/ServerSession.h"
#include "AllEntities.h"
#include "EntitySamples.h"

namespace {

// Takes every record class through insert, read, update, delete, dataset transfer and cloning
// against its real table. Tests that need a stored row call Inserted, which writes sample k and
// returns the row as the server then holds it; the result is compared with a fresh sample of the
// same number. Columns are walked by index through the record's own column list, so one test body
// fits all classes. Identity columns are checked apart, since the database sets them.
template <class Record>
class EntityRecordTest : public ServerSession {
protected:
    int RowCount() { return Scalar(QStringLiteral("select count(*) from %1").arg(Record::TableName)).toInt(); }

    std::unique_ptr<Record> Inserted(int k) {
        const auto record = Sample<Record>(k);
        Expect(record->InsertToDB(this->db_), "insert");
        return Record::ReadFromDB(this->db_, KeyCondition<Record>(k));
    }
};
TYPED_TEST_SUITE(EntityRecordTest, AllRecordTypes, TableNameOf);

// Misspelt names, wrong types or widths beyond the database's show up against the real table.
TYPED_TEST(EntityRecordTest, RecordDataSetMatchesTheServersTable) {
    TClientDataSet cds = TypeParam::CreateCds();
    EXPECT_TRUE(cds.Active());
    EXPECT_TRUE(cds.IsEmpty());
    ASSERT_EQ(cds.FieldCount(), TypeParam::ColumnCount());

    TClientDataSet server;
    // The server's columns are looked up by name, so their order may differ. Types must be equal,
    // but a record column may be narrower than the server's.
    this->Expect(this->db_.ReadDataset(QStringLiteral("select * from %1").arg(TypeParam::TableName), server), "read");
    for (const TFieldDef& def : cds.FieldDefs()) {
        const int index = server.FieldIndex(def.name);
        // Stops here when the name is not found, because the index is used on the next line.
        ASSERT_GE(index, 0) << def.name.toStdString();
        const TFieldDef& column = server.FieldDefs()[index];
        EXPECT_EQ(def.type, column.type) << def.name.toStdString();
        EXPECT_LE(def.size, column.size) << def.name.toStdString();
    }
}

TYPED_TEST(EntityRecordTest, InsertedRecordReadsBackFlaggedWithItsValues) {
    const auto sample = Sample<TypeParam>(0);
    const auto read = this->Inserted(0);
    ASSERT_TRUE(read);
    ExpectWrittenColumnsEqual(*read, *sample);
    for (int i = 0; i < TypeParam::ColumnCount(); ++i) {
        // Only identity columns get past this line. The sample's own number must have been
        // replaced by the database's.
        if (!ColumnOf<TypeParam>(i).identity) continue;
        EXPECT_TRUE(read->ColumnUpdated(i));
        EXPECT_NE(Shown(read->ColumnValue(i)), Shown(sample->ColumnValue(i))) << "the database numbers the row";
    }
}

TYPED_TEST(EntityRecordTest, UpdateWritesOnlyTheFlaggedColumns) {
    ASSERT_TRUE(this->Inserted(0));
    const int changed = ChangeableColumn<TypeParam>();
    // This record carries one flagged column and blanks elsewhere. If the update wrote unflagged
    // columns too, those blanks would replace the values of sample 0 in the row.
    TypeParam change;
    ASSERT_TRUE(change.SetColumnValue(changed, SampleValue<TypeParam>(changed, 1)));
    this->Expect(change.UpdateToDB(this->db_, KeyCondition<TypeParam>(0)), "update");

    auto expected = Sample<TypeParam>(0);
    expected->SetColumnValue(changed, SampleValue<TypeParam>(changed, 1));
    const auto read = TypeParam::ReadFromDB(this->db_, KeyCondition<TypeParam>(0));
    ASSERT_TRUE(read);
    ExpectWrittenColumnsEqual(*read, *expected);
}

TYPED_TEST(EntityRecordTest, DeleteRemovesOnlyTheMatchingRow) {
    // Counted before the insert, as the table may already hold rows; the delete must bring it back
    // to this number.
    const int before = this->RowCount();
    ASSERT_TRUE(this->Inserted(0));
    this->Expect(TypeParam::DeleteFromDB(this->db_, KeyCondition<TypeParam>(0)), "delete");
    EXPECT_FALSE(TypeParam::ReadFromDB(this->db_, KeyCondition<TypeParam>(0)));
    EXPECT_EQ(this->RowCount(), before);
}

TYPED_TEST(EntityRecordTest, RecordDataSetCarriesTheWrittenColumns) {
    auto sample = Sample<TypeParam>(0);
    const int nulled = ChangeableColumn<TypeParam>();
    // The lower-case name still finds the column. Once nulled, it must come back from the dataset
    // as null too.
    ASSERT_TRUE(sample->SetPropNull(QString(ColumnOf<TypeParam>(nulled).name).toLower()));

    TClientDataSet cds = TypeParam::CreateCds();
    // SaveToCds needs a current row, so a blank one is posted first.
    cds.Append();
    cds.Post();
    ASSERT_TRUE(sample->SaveToCds(cds));
    const auto read = TypeParam::ReadFromCds(cds);
    ASSERT_TRUE(read);
    ExpectWrittenColumnsEqual(*read, *sample);
    for (int i = 0; i < TypeParam::ColumnCount(); ++i) {
        if (ColumnOf<TypeParam>(i).identity)
            EXPECT_TRUE(read->PropIsNull(ColumnOf<TypeParam>(i).name)) << "identity columns stay out";
    }
}

TYPED_TEST(EntityRecordTest, CloneFlagsEveryColumn) {
    // Only the key is set in the source, yet the clone flags every column. A clone is thus no copy
    // of the source's flags: written back, it would include columns the source never set.
    TypeParam source;
    const int key = KeyColumn<TypeParam>();
    source.SetColumnValue(key, SampleValue<TypeParam>(key, 0));
    TypeParam clone;
    EXPECT_TRUE(source.CloneTo(clone));
    for (int i = 0; i < TypeParam::ColumnCount(); ++i) {
        EXPECT_TRUE(clone.ColumnUpdated(i)) << ColumnOf<TypeParam>(i).name;
        EXPECT_EQ(Shown(clone.ColumnValue(i)), Shown(source.ColumnValue(i))) << ColumnOf<TypeParam>(i).name;
    }
}

}  // namespace
