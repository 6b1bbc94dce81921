/*
 * Checks how a parcel keeps its named goods: in the order they were put, each with a type, a value
 * and a direction, and found by name whatever the case. The tests start from one paging parcel of
 * four goods or build their own, change it through the put, remove and clear calls, and read it
 * back by name or by index. No server is involved, and each test works on its own parcel.
 */
#include <gtest/gtest.h>

#include "DataSetSamples.h"
#include "data/QBParcel.h"

namespace {

// The parcel the desk's paged lists send.
TQBParcel PagingParcel() {
    TQBParcel parcel;
    parcel.PutStringGoods("@sqlstr", "select * from Employee");
    parcel.PutIntegerGoods("@currentpage", 2);
    parcel.PutIntegerGoods("@pagesize", 10);
    parcel.PutIntegerGoods("@allrecords", 0, gdInputOutput);
    return parcel;
}

QStringList Names(const TQBParcel& parcel) {
    QStringList names;
    for (int i = 0; i < parcel.GoodsCount(); ++i) names << parcel.GoodsName(i);
    return names;
}

TEST(QBParcel, PutReplacesAnExistingNameInPlace) {
    TQBParcel parcel = PagingParcel();
    // A put under a known name overwrites type, value and direction together, while the good keeps
    // index 1 and its first spelling.
    parcel.PutStringGoods("@CURRENTPAGE", "7", gdOutput);

    EXPECT_EQ(Names(parcel), (QStringList{"@sqlstr", "@currentpage", "@pagesize", "@allrecords"}));
    EXPECT_EQ(parcel.GoodsAt(1).type, TFieldType::String);
    EXPECT_EQ(parcel.GetStringGoods("@currentpage"), "7");
    // The good now holds the string "7", so the integer getter has to convert it.
    EXPECT_EQ(parcel.GetIntegerGoods("@currentpage"), 7);
    EXPECT_EQ(parcel.GetGoodsDirection("@currentpage"), gdOutput);
}

TEST(QBParcel, NamesAreLookedUpWithoutRegardToCase) {
    TQBParcel parcel = PagingParcel();
    EXPECT_TRUE(parcel.GoodsExists("@SqlStr"));
    EXPECT_EQ(parcel.GetStringGoods("@SQLSTR"), "select * from Employee");
    EXPECT_EQ(parcel.GetIntegerGoods("@PageSize"), 10);
    EXPECT_TRUE(parcel.RemoveGoods("@PAGESIZE"));
    EXPECT_FALSE(parcel.GoodsExists("@pagesize"));
    EXPECT_FALSE(parcel.RemoveGoods("@pagesize"));
    EXPECT_EQ(parcel.GoodsCount(), 3);
    parcel.Clear();
    EXPECT_EQ(parcel.GoodsCount(), 0);
}

TEST(QBParcel, DirectionsDefaultToInput) {
    TQBParcel parcel = PagingParcel();
    EXPECT_EQ(parcel.GetGoodsDirection("@sqlstr"), gdInput);
    EXPECT_EQ(parcel.GetGoodsDirection("@allrecords"), gdInputOutput);
    parcel.PutIntegerGoods("@result", 0, gdReturn);
    // Directions compare as plain numbers: gdReturn equals 4, and a name the parcel does not hold
    // gives 0.
    EXPECT_EQ(parcel.GetGoodsDirection("@result"), 4);
    EXPECT_EQ(parcel.GetGoodsDirection("@missing"), 0);
}

TEST(QBParcel, EachTypeReadsBackAsPut) {
    const QDateTime when(QDate(2025, 1, 31), QTime(8, 30, 0, 250));
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    const QByteArray photo("\x00\x01\x02", 3);
    TQBParcel parcel;
    parcel.PutStringGoods("Name", "O'Neil");
    parcel.PutIntegerGoods("Num", -5);
    parcel.PutBooleanGoods("Active", true);
    parcel.PutDateTimeGoods("CreateTime", when);
    parcel.PutStreamGoods("Photo", photo);
    parcel.PutDatasetGoods("Rows", AllTypesDataSet());

    EXPECT_EQ(parcel.GetStringGoods("Name"), "O'Neil");
    EXPECT_EQ(parcel.GetIntegerGoods("Num"), -5);
    EXPECT_TRUE(parcel.GetBooleanGoods("Active"));
    EXPECT_EQ(parcel.GetDateTimeGoods("CreateTime"), when);
    EXPECT_EQ(parcel.GetStreamGoods("Photo"), photo);
    TClientDataSet rows;
    ASSERT_TRUE(parcel.GetDatasetGoods("rows", rows));
    ExpectSameData(AllTypesDataSet(), rows);
    EXPECT_FALSE(parcel.GetDatasetGoods("Name", rows));

    // A missing name reads as 0 without an error, so the number alone can't show absence;
    // IsGoodsNull does.
    EXPECT_EQ(parcel.GetIntegerGoods("Missing"), 0);
    EXPECT_TRUE(parcel.IsGoodsNull("Missing"));
    parcel.PutDateTimeGoods("Never", QDateTime());
    EXPECT_TRUE(parcel.IsGoodsNull("Never"));
    EXPECT_FALSE(parcel.IsGoodsNull("Num"));
}

}  // namespace
