#pragma once
// Sample rows for any entity class, built from its column table, so one test
// can run over every class: sample k differs from sample j in every column.
#include <gtest/gtest.h>
#include <QDate>
#include <QStringList>
#include <QTime>
#include <memory>
#include <string>

#include "data/EntityColumn.h"

// Shows type and value, so a NULL, an empty text and a 0 tell apart in a failure.
inline std::string Shown(const QVariant& value) {
    if (!value.isValid()) return "NULL";
    const QString text =
        value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODateWithMs) : value.toString();
    return std::string(value.typeName()) + ":" + text.toStdString();
}

template <class Record>
const EntityColumn& ColumnOf(int column) {
    return Record::ColumnTable()[column];
}

template <class Record>
QVariant SampleValue(int column, int k) {
    const EntityColumn& c = ColumnOf<Record>(column);
    switch (c.type) {
    case TFieldType::String:
        // k leads, so even a 2-character key differs between samples.
        return QStringLiteral("%1%2样").arg(k).arg(QLatin1String(c.name)).left(c.size);
    case TFieldType::DateTime:
        return QDateTime(QDate(2024, 5, 10 + k), QTime(8 + column, 30, 15));
    default:
        return 1000 * (k + 1) + column;
    }
}

// Every column set, identity columns too (they must not reach the database).
template <class Record>
std::unique_ptr<Record> Sample(int k) {
    auto record = std::make_unique<Record>();
    for (int i = 0; i < Record::ColumnCount(); ++i) record->SetColumnValue(i, SampleValue<Record>(i, k));
    return record;
}

// The first column the client writes; the tests find sample rows by it.
template <class Record>
int KeyColumn() {
    for (int i = 0; i < Record::ColumnCount(); ++i) {
        if (!ColumnOf<Record>(i).identity) return i;
    }
    return -1;
}

// A written column other than the key, for changing a row.
template <class Record>
int ChangeableColumn() {
    for (int i = Record::ColumnCount() - 1; i >= 0; --i) {
        if (!ColumnOf<Record>(i).identity && i != KeyColumn<Record>()) return i;
    }
    return -1;
}

template <class Record>
QString KeyName() {
    return QLatin1String(ColumnOf<Record>(KeyColumn<Record>()).name);
}

inline QString SqlLiteral(const QVariant& value) {
    if (value.typeId() == QMetaType::Int) return value.toString();
    if (value.typeId() == QMetaType::QDateTime) return "'" + value.toDateTime().toString("yyyy-MM-dd HH:mm:ss") + "'";
    return "'" + value.toString() + "'";
}

template <class Record>
QString KeyCondition(int k) {
    return QStringLiteral("[%1]=%2").arg(KeyName<Record>(), SqlLiteral(SampleValue<Record>(KeyColumn<Record>(), k)));
}

template <class Record>
QString KeyInCondition(std::initializer_list<int> samples) {
    QStringList literals;
    for (int k : samples) literals << SqlLiteral(SampleValue<Record>(KeyColumn<Record>(), k));
    return QStringLiteral("[%1] in (%2)").arg(KeyName<Record>(), literals.join(','));
}

// Columns the client writes hold the same values and flags; identity columns are not compared.
template <class Record>
void ExpectWrittenColumnsEqual(const Record& actual, const Record& expected) {
    for (int i = 0; i < Record::ColumnCount(); ++i) {
        if (ColumnOf<Record>(i).identity) continue;
        EXPECT_EQ(Shown(actual.ColumnValue(i)), Shown(expected.ColumnValue(i))) << ColumnOf<Record>(i).name;
        EXPECT_EQ(actual.ColumnUpdated(i), expected.ColumnUpdated(i)) << ColumnOf<Record>(i).name;
    }
}

struct TableNameOf {
    template <class Record>
    static std::string GetName(int) {
        return Record::TableName;
    }
};
