/*
 * Supplies shared test data and the comparison that goes with it. The sample has three records,
 * one filled, one NULL throughout and one mostly of empty values, and is returned with the cursor
 * on the first. The comparison reads definitions and stored records directly, so cursor positions
 * play no part in it.
 */
#pragma once
// A dataset holding every field type, with NULLs and awkward values, for the
// conversion and file tests.
#include <QDateTime>

#include "data/ClientDataSet.h"

// The order of the records matters: tests step with Next() from the filled one to the NULL one and
// on to the empty one.
inline TClientDataSet AllTypesDataSet() {
    TClientDataSet ds;
    ds.AddFieldDef("Name", TFieldType::String, 20);
    ds.AddFieldDef("Num", TFieldType::Integer);
    ds.AddFieldDef("Active", TFieldType::Boolean);
    ds.AddFieldDef("Point", TFieldType::Float);
    ds.AddFieldDef("CreateTime", TFieldType::DateTime);
    ds.AddFieldDef("Photo", TFieldType::Blob);
    ds.AddFieldDef("Big", TFieldType::Int64);
    ds.CreateDataSet();

    ds.Append();
    ds.FieldByName("Name").SetAsString(QString::fromUtf8("Zhāng\t\"O'Neil\"\n\\ 张"));
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
    // plain int literal.
    ds.FieldByName("Num").SetAsInteger(-2147483647 - 1);
    ds.FieldByName("Active").SetAsBoolean(true);
    ds.FieldByName("Point").SetAsFloat(0.1);
    ds.FieldByName("CreateTime").SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 7)));
    // The length is given because the bytes contain zeros; without it the array would end at the
    // first one.
    ds.FieldByName("Photo").SetAsBytes(QByteArray("\x00\xff\x00 bytes", 9));
    // 2^53 + 1, which a double cannot hold: a detour through floating point would turn the final 3
    // into a 2.
    ds.FieldByName("Big").SetAsLargeInt(9007199254740993LL);
    ds.Post();

    ds.Append();  // every value NULL
    ds.Post();

    ds.Append();  // empty, not NULL
    ds.FieldByName("Name").SetAsString("");
    ds.FieldByName("Num").SetAsInteger(0);
    ds.FieldByName("Active").SetAsBoolean(false);
    // In Qt an array made from "" is empty but not null. Point, CreateTime and Big stay unset in
    // this record and so are NULL.
    ds.FieldByName("Photo").SetAsBytes(QByteArray(""));
    ds.Post();
    ds.First();
    return ds;
}

// Field definitions, then each record's values, compared exactly (NULL is not empty).
inline void ExpectSameData(const TClientDataSet& expected, const TClientDataSet& actual) {
    // The counts are asserted first because the loops index both sides alike. A failed ASSERT
    // leaves this helper only; the calling test runs on.
    ASSERT_EQ(expected.FieldCount(), actual.FieldCount());
    for (int i = 0; i < expected.FieldCount(); ++i) {
        EXPECT_EQ(expected.FieldDefs()[i].name, actual.FieldDefs()[i].name);
        EXPECT_EQ(expected.FieldDefs()[i].type, actual.FieldDefs()[i].type) << i;
        EXPECT_EQ(expected.FieldDefs()[i].size, actual.FieldDefs()[i].size) << i;
    }
    ASSERT_EQ(expected.Records().size(), actual.Records().size());
    for (int r = 0; r < expected.Records().size(); ++r) {
        for (int i = 0; i < expected.FieldCount(); ++i) {
            const QVariant& want = expected.Records()[r][i];
            const QVariant& got = actual.Records()[r][i];
            EXPECT_EQ(want.isValid(), got.isValid()) << "row " << r << " field " << i;
            // Types are compared too, since QVariant's == may convert and call an int 1 equal to a
            // 64-bit 1.
            EXPECT_EQ(want.typeId(), got.typeId()) << "row " << r << " field " << i;
            EXPECT_EQ(want, got) << "row " << r << " field " << i;
        }
    }
}
