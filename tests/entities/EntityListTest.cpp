// Every list class against a real server, then the forms a list is saved in.
#include <QBuffer>
#include <QTemporaryDir>
#include <functional>

#include "../data/ServerSession.h"
#include "AllEntities.h"
#include "EntitySamples.h"

namespace {

// Runs the list classes through insert, read, update, delete, cloning and the forms they are saved
// in. The typed tests share a fixture that inserts samples 0, 1 and 2 before each body, so a body
// starts from known rows, picks them by key and compares them by position with a list built in
// memory. Samples builds those lists, both for the insert and for the expected result, in the
// order the numbers are given. The tests under EntityListLocalTest do without the fixture and work
// on lists and datasets in memory.
template <class Record>
EntityList<Record> Samples(std::initializer_list<int> samples) {
    EntityList<Record> list;
    for (int k : samples) list.add(Sample<Record>(k));
    return list;
}

// Compares position by position, so both lists must be in the same order. Different counts end the
// comparison at once, because Get gives null past the end and the loop dereferences it. The
// assertion leaves only this helper; the calling test goes on.
template <class Record>
void ExpectListsEqual(const EntityList<Record>& actual, const EntityList<Record>& expected) {
    ASSERT_EQ(actual.Count(), expected.Count());
    for (int i = 0; i < actual.Count(); ++i) {
        SCOPED_TRACE(i);
        ExpectWrittenColumnsEqual(*actual.Get(i), *expected.Get(i));
    }
}

template <class Record>
class EntityListTest : public ServerSession {
protected:
    void SetUp() override {
        ServerSession::SetUp();
        Expect(Samples<Record>({0, 1, 2}).InsertToDB(this->db_), "insert samples");
    }

    // The key condition keeps out rows the table held before the samples. Without orderBy the
    // server promises no order, so a test that compares several rows by position passes the key
    // name.
    std::unique_ptr<EntityList<Record>> ReadSamples(const QString& orderBy = {}) {
        return EntityList<Record>::ReadFromDB(this->db_, KeyInCondition<Record>({0, 1, 2}), orderBy);
    }
};
TYPED_TEST_SUITE(EntityListTest, ListedRecordTypes, TableNameOf);

TYPED_TEST(EntityListTest, ReadFromDBSelectsAndOrdersTheRows) {
    // Inside a typed test the fixture is a dependent base class, so its members are reached
    // through this->.
    const auto read = this->ReadSamples(KeyName<TypeParam>() + " desc");
    ASSERT_TRUE(read);
    ExpectListsEqual(*read, Samples<TypeParam>({2, 1, 0}));

    // Without a condition the whole table is read. The expected count comes from the server, not
    // from the three samples, since other rows may be there.
    const auto all = EntityList<TypeParam>::ReadFromDB(this->db_);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Count(), this->Scalar(QStringLiteral("select count(*) from %1").arg(TypeParam::TableName)).toInt());
}

TYPED_TEST(EntityListTest, UpdateToDBChangesTheRowsFoundByKeyAndCondition) {
    const auto list = this->ReadSamples();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 3);
    const int changed = ChangeableColumn<TypeParam>();
    // All three records change in memory, the last one too, so only the condition can hold its row
    // back. Sample number 9 belongs to none of the inserted rows, which makes a written value
    // recognisable.
    for (int i = 0; i < list->Count(); ++i) list->Get(i)->SetColumnValue(changed, SampleValue<TypeParam>(changed, 9));
    // Sample 2 is outside the condition and keeps its value.
    this->Expect(list->UpdateToDB(this->db_, {KeyName<TypeParam>()}, KeyInCondition<TypeParam>({0, 1})), "update");

    auto expected = Samples<TypeParam>({0, 1, 2});
    for (int i : {0, 1}) expected.Get(i)->SetColumnValue(changed, SampleValue<TypeParam>(changed, 9));
    const auto read = this->ReadSamples(KeyName<TypeParam>());
    ASSERT_TRUE(read);
    ExpectListsEqual(*read, expected);
}

TYPED_TEST(EntityListTest, DeleteFromDBRemovesTheMatchingRows) {
    this->Expect(EntityList<TypeParam>::DeleteFromDB(this->db_, KeyInCondition<TypeParam>({0, 2})), "delete");
    // No order is needed here, as one sample row is left.
    const auto read = this->ReadSamples();
    ASSERT_TRUE(read);
    ExpectListsEqual(*read, Samples<TypeParam>({1}));
}

TYPED_TEST(EntityListTest, FileStreamAndParcelFormsGiveEqualRecords) {
    const auto saved = this->ReadSamples(KeyName<TypeParam>());
    ASSERT_TRUE(saved);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QBuffer buffer;
    // One buffer serves both save and load, so it is open for both. Nothing rewinds it in between;
    // the load has to find the data itself.
    buffer.open(QIODevice::ReadWrite);
    TQBParcel parcel;

    // Each form pairs a save with its load. The lambdas capture by reference, so the file name,
    // buffer and parcel are declared before the table and outlive it.
    struct Form {
        const char* name;
        std::function<bool()> save;
        std::function<bool(EntityList<TypeParam>&)> load;
    };
    const QString file = dir.filePath("list.qvds");
    const Form forms[] = {
        {"file", [&] { return saved->SaveToFile(file); }, [&](auto& list) { return list.LoadFromFile(file); }},
        {"stream", [&] { return saved->SaveToStream(buffer); },
         [&](auto& list) { return list.LoadFromStream(buffer); }},  // left at its end by the save
        {"parcel", [&] { return saved->SaveToParcel(parcel, "Rows"); },
         [&](auto& list) { return list.LoadFromParcel(parcel, "Rows"); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        ASSERT_TRUE(form.save());
        auto loaded = Samples<TypeParam>({7});  // replaced by the load
        ASSERT_TRUE(form.load(loaded));
        ExpectListsEqual(loaded, *saved);
    }
}

TYPED_TEST(EntityListTest, CloneToAppendsFlaggedCopies) {
    const auto source = this->ReadSamples(KeyName<TypeParam>());
    ASSERT_TRUE(source);
    auto clones = Samples<TypeParam>({7});
    EXPECT_TRUE(source->CloneTo(clones));
    // The record already in the target stays at index 0 and the three copies follow: 1 + 3 = 4.
    // Source record i is therefore compared with clone i + 1.
    ASSERT_EQ(clones.Count(), 4);
    for (int i = 0; i < source->Count(); ++i) {
        const TypeParam* clone = clones.Get(i + 1);
        // Each list owns its records, so a clone must be a separate object, not a shared pointer.
        ASSERT_NE(clone, source->Get(i));
        for (int c = 0; c < TypeParam::ColumnCount(); ++c) {
            EXPECT_TRUE(clone->ColumnUpdated(c));
            EXPECT_EQ(Shown(clone->ColumnValue(c)), Shown(source->Get(i)->ColumnValue(c)));
        }
    }
}

using EntityListCaseTest = ServerSession;

TEST(EntityListLocalTest, ListOwnsAndReordersItsRecords) {
    auto list = Samples<TCardLevel>({0, 1, 2});
    // Deleting the middle record moves sample 2 from index 2 to index 1.
    list.Delete(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(1)->f_Id(), SampleValue<TCardLevel>(0, 2).toInt());
    // Put replaces the record at index 0 and the count stays 2. Index 2 is thus just past the end:
    // Get gives null there and Delete changes nothing.
    list.Put(0, Sample<TCardLevel>(5));
    EXPECT_EQ(list.Get(0)->f_Id(), SampleValue<TCardLevel>(0, 5).toInt());
    EXPECT_EQ(list.Get(2), nullptr);
    list.Delete(2);
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    TClientDataSet cds = TCardLevel::CreateCds();
    EXPECT_TRUE(list.SaveToCds(cds)) << "an empty list saves";
    EXPECT_TRUE(cds.IsEmpty());
}

TEST_F(EntityListCaseTest, InsertLeavesColumnsNoRecordSetsToTheDatabase) {
    TExchangGiftList gifts;
    for (const char* code : {"G1", "G2"}) {
        auto gift = std::make_unique<TExchangGift>();
        // ID is numbered by the database, so 77 must not reach the table. ExchangNum is set in
        // neither gift and takes the database's default, 0.
        gift->set_f_ID(77);
        gift->set_f_GiftCode(code);
        gift->set_f_Number(5);
        gifts.add(std::move(gift));
    }
    Expect(gifts.InsertToDB(db_), "insert");
    EXPECT_EQ(Scalar("select count(*) from ExchangGift where ExchangNum=0 and Number=5").toInt(), 2);
    EXPECT_EQ(Scalar("select count(*) from ExchangGift where ID=77").toInt(), 0);
}

TEST(EntityListLocalTest, ReadFromCDSWalksEveryRowFromTheFirst) {
    TClientDataSet cds = TMeeting::CreateCds();
    EXPECT_TRUE(Samples<TMeeting>({0, 1, 2}).SaveToCds(cds));
    // The cursor starts on the last row; a reader that went on from there would miss the first
    // two.
    cds.Last();
    ExpectListsEqual(TMeetingList::ReadFromCDS(cds), Samples<TMeeting>({0, 1, 2}));
    cds.Close();
    EXPECT_EQ(TMeetingList::ReadFromCDS(cds).Count(), 0);
}

TEST(EntityListLocalTest, FailedLoadsLeaveAnEmptyList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The list is filled again before the file, stream and parcel loads, so a count of 0 shows
    // that a failed load drops the old records.
    auto list = Samples<TDepartment>({0});
    EXPECT_FALSE(list.LoadFromFile(dir.filePath("missing.qvds")));
    EXPECT_EQ(list.Count(), 0);

    list = Samples<TDepartment>({0});
    QBuffer junk;
    junk.setData("not a dataset");
    junk.open(QIODevice::ReadOnly);
    EXPECT_FALSE(list.LoadFromStream(junk));
    EXPECT_EQ(list.Count(), 0);

    list = Samples<TDepartment>({0});
    TQBParcel parcel;
    parcel.PutStringGoods("Rows", "text, not a dataset");
    EXPECT_FALSE(list.LoadFromParcel(parcel, "Rows"));
    // The first parcel entry exists but holds text, the second does not exist; both loads return
    // false.
    EXPECT_FALSE(list.LoadFromParcel(parcel, "Missing"));
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
