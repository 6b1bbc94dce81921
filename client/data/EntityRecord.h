#pragma once
// One row of an entity's table, driven by the column table of `Derived`
// (static `Columns` and `TableName`). Each column has a value and a flag; only
// flagged columns are written, and a read flags every column that is not NULL.
// No operation throws: reads answer none, writes false.
#include <QList>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>
#include <span>

#include "data/ClientDataSet.h"
#include "data/DbAccessor.h"
#include "data/EntityColumn.h"
#include "data/FieldValue.h"
#include "data/QBParcel.h"

template <class Derived>
class EntityRecord {
public:
    static std::span<const EntityColumn> ColumnTable() { return Derived::Columns; }
    static int ColumnCount() { return int(ColumnTable().size()); }

    // An open, empty dataset with one field per column, typed and sized.
    static TClientDataSet CreateCds();
    // The current row of `cds`; none when it is closed or holds no rows.
    static std::unique_ptr<Derived> ReadFromCds(TClientDataSet& cds);
    // Writes the flagged columns into the current row of `cds`.
    bool SaveToCds(TClientDataSet& cds) const;
    // Appends a row to `cds` holding the flagged columns.
    bool AppendToCds(TClientDataSet& cds) const;

    // The first row of "SELECT * FROM <table> WHERE <condition>"; none when the read fails or finds nothing.
    static std::unique_ptr<Derived> ReadFromDB(TDBAccessor& dba, const QString& condition = {});
    bool InsertToDB(TDBAccessor& dba) const;
    // An empty condition updates every row of the table.
    bool UpdateToDB(TDBAccessor& dba, const QString& condition) const;
    static bool DeleteFromDB(TDBAccessor& dba, const QString& condition);

    // Names in any case; a name that is no column counts as null.
    bool PropIsNull(const QString& propName) const;
    // Clears the value and the flag; false for a name that is no column.
    bool SetPropNull(const QString& propName);
    // Assigns every column to `other`, flagging each.
    bool CloneTo(Derived& other) const;

    // Columns by position in the column table, for code that walks all of them.
    QVariant ColumnValue(int column) const { return values_.at(column); }
    // Stores the value as the column's type and flags the column; false when it does not convert.
    bool SetColumnValue(int column, const QVariant& value);
    bool ColumnUpdated(int column) const { return flags_.at(column); }
    void SetColumnUpdated(int column, bool updated) { flags_[column] = updated; }

protected:
    EntityRecord() : values_(ColumnCount()), flags_(ColumnCount(), false) {}

private:
    // Flagged columns the table lets the client write.
    bool IsWritten(int column) const { return flags_.at(column) && !ColumnTable()[column].identity; }
    // Fills fields of a row that is being edited or appended; throws what the dataset throws.
    void WriteFlaggedFields(TClientDataSet& cds) const;
    // Opens a row (edit or append), writes the flagged columns and posts it; false on any failure.
    bool PostFlaggedFields(TClientDataSet& cds, void (TClientDataSet::*open)()) const;
    TQBParcel FlaggedParcel() const;

    QList<QVariant> values_;  // invalid when absent
    QList<bool> flags_;
};

template <class Derived>
TClientDataSet EntityRecord<Derived>::CreateCds() {
    TClientDataSet cds;
    for (const EntityColumn& column : ColumnTable()) AddColumnFieldDef(cds, column);
    cds.CreateDataSet();
    return cds;
}

template <class Derived>
std::unique_ptr<Derived> EntityRecord<Derived>::ReadFromCds(TClientDataSet& cds) {
    if (!cds.Active() || cds.IsEmpty()) return nullptr;
    auto record = std::make_unique<Derived>();
    for (int i = 0; i < ColumnCount(); ++i) {
        const EntityColumn& column = ColumnTable()[i];
        // A column the dataset lacks reads as null.
        if (const auto field = cds.FindField(QLatin1String(column.name))) {
            record->values_[i] = ReadColumnValue(*field, column);
            record->flags_[i] = record->values_[i].isValid();
        }
    }
    return record;
}

template <class Derived>
void EntityRecord<Derived>::WriteFlaggedFields(TClientDataSet& cds) const {
    for (int i = 0; i < ColumnCount(); ++i) {
        if (IsWritten(i)) cds.FieldByName(QLatin1String(ColumnTable()[i].name)).SetValue(values_[i]);
    }
}

template <class Derived>
bool EntityRecord<Derived>::SaveToCds(TClientDataSet& cds) const {
    return PostFlaggedFields(cds, &TClientDataSet::Edit);
}

template <class Derived>
bool EntityRecord<Derived>::AppendToCds(TClientDataSet& cds) const {
    return PostFlaggedFields(cds, &TClientDataSet::Append);
}

template <class Derived>
bool EntityRecord<Derived>::PostFlaggedFields(TClientDataSet& cds, void (TClientDataSet::*open)()) const {
    try {
        (cds.*open)();
        WriteFlaggedFields(cds);
        cds.Post();
        return true;
    } catch (const std::exception&) {
        cds.Cancel();
        return false;
    }
}

template <class Derived>
std::unique_ptr<Derived> EntityRecord<Derived>::ReadFromDB(TDBAccessor& dba, const QString& condition) {
    TClientDataSet cds;
    const QString sql =
        WithCondition(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(Derived::TableName)), condition);
    if (!dba.ReadDataset(sql, cds)) return nullptr;
    return ReadFromCds(cds);
}

template <class Derived>
TQBParcel EntityRecord<Derived>::FlaggedParcel() const {
    // A parcel carries exactly the flagged columns: the server writes every
    // value it is handed, NULLs included, and a parcel has no widths to cut at.
    TQBParcel parcel;
    for (int i = 0; i < ColumnCount(); ++i) {
        if (IsWritten(i)) parcel.PutGoods(QLatin1String(ColumnTable()[i].name), ColumnTable()[i].type, values_[i]);
    }
    return parcel;
}

template <class Derived>
bool EntityRecord<Derived>::InsertToDB(TDBAccessor& dba) const {
    return dba.AppendRecord(QLatin1String(Derived::TableName), FlaggedParcel());
}

template <class Derived>
bool EntityRecord<Derived>::UpdateToDB(TDBAccessor& dba, const QString& condition) const {
    return dba.UpdateRecord(QLatin1String(Derived::TableName), condition, FlaggedParcel());
}

template <class Derived>
bool EntityRecord<Derived>::DeleteFromDB(TDBAccessor& dba, const QString& condition) {
    return dba.ExecuteSql(
        WithCondition(QStringLiteral("DELETE FROM %1").arg(QLatin1String(Derived::TableName)), condition));
}

template <class Derived>
bool EntityRecord<Derived>::PropIsNull(const QString& propName) const {
    const int column = FindEntityColumn(ColumnTable(), propName);
    return column < 0 || !flags_.at(column);
}

template <class Derived>
bool EntityRecord<Derived>::SetPropNull(const QString& propName) {
    const int column = FindEntityColumn(ColumnTable(), propName);
    if (column < 0) return false;
    values_[column] = QVariant();
    flags_[column] = false;
    return true;
}

template <class Derived>
bool EntityRecord<Derived>::CloneTo(Derived& other) const {
    for (int i = 0; i < ColumnCount(); ++i) other.SetColumnValue(i, values_[i]);
    return true;
}

template <class Derived>
bool EntityRecord<Derived>::SetColumnValue(int column, const QVariant& value) {
    const auto converted = ConvertToFieldType(value, ColumnTable()[column].type);
    if (!converted) return false;
    values_[column] = *converted;
    flags_[column] = true;
    return true;
}
