/*
 * Checks the conversion between the desk's datasets and parcels and the protobuf messages that
 * carry them, in both directions and without a network. Outgoing tests convert a sample and look
 * at the message's fields; incoming tests build a message and look at the dataset, value or parcel
 * made from it. A round trip joins the two directions, and the other tests pin down the exact
 * forms that a round trip alone would not show.
 */
#include <gtest/gtest.h>

#include "DataSetSamples.h"
#include "data/QBParcel.h"
#include "data/WireConvert.h"

namespace mw = quorvel::mw;

namespace {

TEST(WireConvert, DataSetSurvivesTheWire) {
    const TClientDataSet sample = AllTypesDataSet();
    const mw::Dataset wire = DataSetToWire(sample);
    TClientDataSet back;
    DataSetFromWire(wire, back);
    ExpectSameData(sample, back);
}

TEST(WireConvert, DataSetGoesOutInTheWireForms) {
    const mw::Dataset wire = DataSetToWire(AllTypesDataSet());
    ASSERT_EQ(wire.fields_size(), 7);
    EXPECT_EQ(wire.fields(0).name(), "Name");
    EXPECT_EQ(wire.fields(0).size(), 20);
    // Listed in the order of the sample's fields, so that one index pairs a type with its field.
    const QList<mw::FieldType> types = {mw::FT_STRING,   mw::FT_INTEGER, mw::FT_BOOLEAN, mw::FT_FLOAT,
                                        mw::FT_DATETIME, mw::FT_BLOB,    mw::FT_INT64};
    for (int i = 0; i < types.size(); ++i) EXPECT_EQ(wire.fields(i).type(), types[i]) << i;

    ASSERT_EQ(wire.rows_size(), 3);
    const mw::Row& full = wire.rows(0);
    EXPECT_EQ(full.values(1).integer(), -2147483648LL);
    EXPECT_EQ(full.values(4).datetime(), "2024-02-29 23:59:58.007");
    // Nine bytes: three raw ones, two of them zero, and the six of " bytes". The explicit length
    // keeps the string from ending at the first zero.
    EXPECT_EQ(full.values(5).blob(), std::string("\x00\xff\x00 bytes", 9));
    // A NULL goes out with is_null set, not as a value with no member set.
    for (const mw::Value& value : wire.rows(1).values()) EXPECT_EQ(value.kind_case(), mw::Value::kIsNull);
    EXPECT_EQ(wire.rows(2).values(0).kind_case(), mw::Value::kText);
    EXPECT_EQ(wire.rows(2).values(5).kind_case(), mw::Value::kBlob);
}

// SQLite columns are loosely typed, so values may arrive as another kind than their field.
struct IncomingCase {
    const char* what;
    mw::FieldType fieldType;
    mw::Value value;
    QVariant expected;  // invalid: NULL
};

mw::Value Text(const char* text) {
    mw::Value v;
    v.set_text(text);
    return v;
}
mw::Value Integer(qint64 n) {
    mw::Value v;
    v.set_integer(n);
    return v;
}
mw::Value Real(double d) {
    mw::Value v;
    v.set_real(d);
    return v;
}
// Sets the is_null member, unlike a fresh mw::Value, which has no member set; both have to arrive
// as NULL.
mw::Value Null() {
    mw::Value v;
    v.set_is_null(true);
    return v;
}

TEST(WireConvert, IncomingValuesTakeTheirFieldsType) {
    // Readable values are converted to the field's type: text "12" becomes the integer 12, and a
    // date alone gets midnight. What can't be read becomes NULL instead of 0 or a nearby date, as
    // with "n/a" or 29 February 2023, which was not a leap year. Hour 24 is refused too, not
    // carried over to the next day.
    const QList<IncomingCase> cases = {
        {"unset oneof", mw::FT_STRING, mw::Value(), QVariant()},
        {"is_null", mw::FT_INTEGER, Null(), QVariant()},
        {"integer in a float column", mw::FT_FLOAT, Integer(3), QVariant(3.0)},
        {"integer in a text column", mw::FT_STRING, Integer(12), QVariant(QString("12"))},
        {"text in an integer column", mw::FT_INTEGER, Text("12"), QVariant(12)},
        {"unreadable text in an integer column", mw::FT_INTEGER, Text("n/a"), QVariant()},
        {"integer bit", mw::FT_BOOLEAN, Integer(1), QVariant(true)},
        {"real in an int64 column", mw::FT_INT64, Real(7.0), QVariant(qint64(7))},
        {"date-time without milliseconds", mw::FT_DATETIME, Text("2024-01-02 03:04:05"),
         QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))},
        {"date-time as the server writes it", mw::FT_DATETIME, Text("2024-12-31 23:59:58.907"),
         QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 907)))},
        {"date-time without seconds, T between", mw::FT_DATETIME, Text(" 2024-01-02T03:04 "),
         QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4)))},
        {"date alone", mw::FT_DATETIME, Text("2024-02-29"), QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)))},
        {"a day that does not exist", mw::FT_DATETIME, Text("2023-02-29 10:00:00"), QVariant()},
        {"an hour that does not exist", mw::FT_DATETIME, Text("2024-01-02 24:00:00"), QVariant()},
        {"letters where digits belong", mw::FT_DATETIME, Text("2024-0a-02 03:04:05"), QVariant()},
    };
    for (const IncomingCase& c : cases) {
        const QVariant got = ValueFromWire(c.value, FieldTypeFromWire(c.fieldType));
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.what;
        // Qt compares numbers of different types by value, so 3 would equal 3.0; checking the type
        // id as well catches a value left unconverted.
        EXPECT_EQ(got.typeId(), c.expected.typeId()) << c.what;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(WireConvert, ShortRowsEndInNulls) {
    // Two fields are declared but the row gets one value, so Name has none to read.
    mw::Dataset wire;
    for (const char* name : {"Id", "Name"}) {
        mw::Field* field = wire.add_fields();
        field->set_name(name);
        field->set_type(mw::FT_INTEGER);
    }
    *wire.add_rows()->add_values() = Integer(1);
    TClientDataSet ds;
    DataSetFromWire(wire, ds);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("Id").AsInteger(), 1);
    EXPECT_TRUE(ds.FieldByName("Name").IsNull());
}

TEST(WireConvert, CurrentRecordOnlyTravelsForRecordCalls) {
    TClientDataSet ds = AllTypesDataSet();
    // Last moves to the third record, whose Num of 0 tells it from the first, where Num is
    // -2147483648.
    ds.Last();
    const mw::Dataset wire = CurrentRecordToWire(ds);
    ASSERT_EQ(wire.rows_size(), 1);
    EXPECT_EQ(wire.rows(0).values(1).integer(), 0);

    // The appended record is not posted yet, so the row has to come from the pending edit. A field
    // not set, such as Name, goes out as NULL.
    ds.Append();
    ds.FieldByName("Num").SetAsInteger(77);
    const mw::Dataset appending = CurrentRecordToWire(ds);
    ASSERT_EQ(appending.rows_size(), 1);
    EXPECT_EQ(appending.rows(0).values(1).integer(), 77);
    EXPECT_EQ(appending.rows(0).values(0).kind_case(), mw::Value::kIsNull);
}

TEST(WireConvert, ParcelGoesOutWithTypesAndDirections) {
    TQBParcel parcel;
    parcel.PutStringGoods("@sqlstr", "select 1");
    parcel.PutIntegerGoods("@allrecords", 0, gdInputOutput);
    parcel.PutDateTimeGoods("@when", QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    // A dataset travels in the good's dataset member, so its rows are counted there and not under
    // value.
    parcel.PutDatasetGoods("@rows", AllTypesDataSet(), gdOutput);

    const mw::Parcel wire = ParcelToWire(parcel);
    ASSERT_EQ(wire.goods_size(), 4);
    EXPECT_EQ(wire.goods(0).name(), "@sqlstr");
    EXPECT_EQ(wire.goods(0).type(), mw::FT_STRING);
    EXPECT_EQ(wire.goods(0).value().text(), "select 1");
    EXPECT_EQ(wire.goods(0).direction(), mw::PD_INPUT);
    EXPECT_EQ(wire.goods(1).type(), mw::FT_INTEGER);
    EXPECT_EQ(wire.goods(1).direction(), mw::PD_INPUT_OUTPUT);
    EXPECT_EQ(wire.goods(1).value().kind_case(), mw::Value::kInteger);
    // Milliseconds are written even when they are zero.
    EXPECT_EQ(wire.goods(2).value().datetime(), "2024-06-01 12:00:00.000");
    EXPECT_EQ(wire.goods(3).type(), mw::FT_DATASET);
    EXPECT_EQ(wire.goods(3).direction(), mw::PD_OUTPUT);
    EXPECT_EQ(wire.goods(3).dataset().rows_size(), 3);
}

TEST(WireConvert, ParcelComingBackReplacesGoodsInPlace) {
    TQBParcel parcel;
    parcel.PutStringGoods("@sqlstr", "select 1");
    parcel.PutIntegerGoods("@allrecords", 0, gdInputOutput);

    mw::Parcel reply;
    mw::Good* total = reply.add_goods();
    total->set_name("@AllRecords");
    total->set_type(mw::FT_INTEGER);
    total->set_direction(mw::PD_INPUT_OUTPUT);
    *total->mutable_value() = Integer(42);
    mw::Good* rows = reply.add_goods();
    rows->set_name("@rows");
    rows->set_type(mw::FT_DATASET);
    rows->set_direction(mw::PD_OUTPUT);
    *rows->mutable_dataset() = DataSetToWire(AllTypesDataSet());

    // The reply's @AllRecords matches the parcel's @allrecords despite the case, changing 0 to 42
    // and keeping index and spelling. @rows is new, so 2 goods become 3, and @sqlstr, which the
    // reply does not hold, stays as it was.
    MergeParcelFromWire(reply, parcel);
    ASSERT_EQ(parcel.GoodsCount(), 3);
    EXPECT_EQ(parcel.GoodsName(1), "@allrecords");
    EXPECT_EQ(parcel.GetIntegerGoods("@allrecords"), 42);
    EXPECT_EQ(parcel.GetStringGoods("@sqlstr"), "select 1");
    TClientDataSet back;
    ASSERT_TRUE(parcel.GetDatasetGoods("@rows", back));
    ExpectSameData(AllTypesDataSet(), back);
}

}  // namespace
