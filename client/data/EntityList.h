#pragma once
// An ordered list of entity records that it owns, read and written as a whole.
// Its file, stream and parcel forms are the record dataset (EntityRecord::CreateCds)
// in TClientDataSet's own form. No operation throws: reads answer none, writes false.
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/DbAccessor.h"
#include "data/EntityColumn.h"
#include "data/QBParcel.h"

// The forms a list can be saved in. TClientDataSet has one file form, so the
// argument is kept for the callers' sake but has only that to choose.
enum class TDataPacketFormat { DataSetFile };

template <class Record>
class EntityList {
public:
    void Clear() { items_.clear(); }
    void add(std::unique_ptr<Record> record) { items_.push_back(std::move(record)); }
    // Frees the record at `index` and closes the gap; an index out of range does nothing.
    void Delete(int index);
    // The record at `index`, owned by the list; null out of range.
    Record* Get(int index) const { return InRange(index) ? items_[std::size_t(index)].get() : nullptr; }
    // Replaces (and frees) the record at `index`; an index out of range does nothing.
    void Put(int index, std::unique_ptr<Record> record);
    int Count() const { return int(items_.size()); }

    // "SELECT [columns] FROM <table>" + " WHERE " condition + " ORDER BY " orderBy, each when given;
    // none when the read fails.
    static std::unique_ptr<EntityList> ReadFromDB(TDBAccessor& dba, const QString& condition = {},
                                                  const QString& orderBy = {});
    // One record per row of `cds` from its first row; empty when it is closed.
    static EntityList ReadFromCDS(TClientDataSet& cds);
    // Appends one row per record; stops and answers false at the first failure.
    bool SaveToCds(TClientDataSet& cds) const;

    bool InsertToDB(TDBAccessor& dba) const;
    // Updates each record's row, found by `keyFields` (and `condition` when given).
    bool UpdateToDB(TDBAccessor& dba, const QStringList& keyFields, const QString& condition = {}) const;
    static bool DeleteFromDB(TDBAccessor& dba, const QString& condition);

    bool SaveToFile(const QString& fileName, TDataPacketFormat format = TDataPacketFormat::DataSetFile) const;
    bool SaveToStream(QIODevice& stream, TDataPacketFormat format = TDataPacketFormat::DataSetFile) const;
    // Clear, then one record per row of the loaded dataset; false when nothing could be loaded.
    bool LoadFromFile(const QString& fileName);
    // Reads from the start of `stream`.
    bool LoadFromStream(QIODevice& stream);

    // The record dataset as the dataset-valued good `goodsName` of `parcel`.
    bool SaveToParcel(TQBParcel& parcel, const QString& goodsName) const;
    bool LoadFromParcel(const TQBParcel& parcel, const QString& goodsName);

    // Appends to `newList` a clone of each record.
    bool CloneTo(EntityList& newList) const;

private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }
    void AppendRowsOf(TClientDataSet& cds);
    bool SaveToRecordDataSet(TClientDataSet& cds) const;
    // The rows to write: only columns some record flags (and the table lets the
    // client write), since the server writes every column it is handed, NULLs included.
    bool FillWriteDataSet(TClientDataSet& cds) const;

    std::vector<std::unique_ptr<Record>> items_;
};

template <class Record>
void EntityList<Record>::Delete(int index) {
    if (InRange(index)) items_.erase(items_.begin() + index);
}

template <class Record>
void EntityList<Record>::Put(int index, std::unique_ptr<Record> record) {
    if (InRange(index)) items_[std::size_t(index)] = std::move(record);
}

template <class Record>
void EntityList<Record>::AppendRowsOf(TClientDataSet& cds) {
    if (!cds.Active() || cds.DataSetState() != TClientDataSet::State::Browse) return;
    for (cds.First(); !cds.Eof(); cds.Next()) add(Record::ReadFromCds(cds));
}

template <class Record>
std::unique_ptr<EntityList<Record>> EntityList<Record>::ReadFromDB(TDBAccessor& dba, const QString& condition,
                                                                   const QString& orderBy) {
    QString sql = WithCondition(SelectColumnsSql(Record::ColumnTable(), QLatin1String(Record::TableName)), condition);
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    TClientDataSet cds;
    if (!dba.ReadDataset(sql, cds)) return nullptr;
    auto list = std::make_unique<EntityList>();
    list->AppendRowsOf(cds);
    return list;
}

template <class Record>
EntityList<Record> EntityList<Record>::ReadFromCDS(TClientDataSet& cds) {
    EntityList list;
    list.AppendRowsOf(cds);
    return list;
}

template <class Record>
bool EntityList<Record>::SaveToCds(TClientDataSet& cds) const {
    for (const auto& record : items_) {
        if (!record->AppendToCds(cds)) return false;
    }
    return true;
}

template <class Record>
bool EntityList<Record>::SaveToRecordDataSet(TClientDataSet& cds) const {
    cds = Record::CreateCds();
    return SaveToCds(cds);
}

template <class Record>
bool EntityList<Record>::FillWriteDataSet(TClientDataSet& cds) const {
    const auto columns = Record::ColumnTable();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].identity) continue;
        for (const auto& record : items_) {
            if (record->ColumnUpdated(int(i))) {
                AddColumnFieldDef(cds, columns[i]);
                break;
            }
        }
    }
    if (cds.FieldCount() == 0) return false;
    cds.CreateDataSet();
    return SaveToCds(cds);
}

template <class Record>
bool EntityList<Record>::InsertToDB(TDBAccessor& dba) const {
    if (items_.empty()) return true;
    TClientDataSet cds;
    return FillWriteDataSet(cds) && dba.WriteDataset(cds, QLatin1String(Record::TableName), {});
}

template <class Record>
bool EntityList<Record>::UpdateToDB(TDBAccessor& dba, const QStringList& keyFields, const QString& condition) const {
    if (items_.empty()) return true;
    TClientDataSet cds;
    return FillWriteDataSet(cds) && dba.UpdateDataset(cds, QLatin1String(Record::TableName), keyFields, condition);
}

template <class Record>
bool EntityList<Record>::DeleteFromDB(TDBAccessor& dba, const QString& condition) {
    return dba.ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(Record::TableName), condition));
}

template <class Record>
bool EntityList<Record>::SaveToFile(const QString& fileName, TDataPacketFormat) const {
    TClientDataSet cds;
    return SaveToRecordDataSet(cds) && cds.SaveToFile(fileName);
}

template <class Record>
bool EntityList<Record>::SaveToStream(QIODevice& stream, TDataPacketFormat) const {
    TClientDataSet cds;
    return SaveToRecordDataSet(cds) && cds.SaveToStream(stream);
}

template <class Record>
bool EntityList<Record>::LoadFromFile(const QString& fileName) {
    Clear();
    TClientDataSet cds;
    if (!cds.LoadFromFile(fileName)) return false;
    AppendRowsOf(cds);
    return true;
}

template <class Record>
bool EntityList<Record>::LoadFromStream(QIODevice& stream) {
    Clear();
    TClientDataSet cds;
    if (!stream.isSequential() && !stream.seek(0)) return false;
    if (!cds.LoadFromStream(stream)) return false;
    AppendRowsOf(cds);
    return true;
}

template <class Record>
bool EntityList<Record>::SaveToParcel(TQBParcel& parcel, const QString& goodsName) const {
    TClientDataSet cds;
    if (!SaveToRecordDataSet(cds)) return false;
    parcel.PutDatasetGoods(goodsName, cds);
    return true;
}

template <class Record>
bool EntityList<Record>::LoadFromParcel(const TQBParcel& parcel, const QString& goodsName) {
    Clear();
    TClientDataSet cds;
    if (!parcel.GetDatasetGoods(goodsName, cds)) return false;
    AppendRowsOf(cds);
    return true;
}

template <class Record>
bool EntityList<Record>::CloneTo(EntityList& newList) const {
    for (const auto& record : items_) {
        auto clone = std::make_unique<Record>();
        record->CloneTo(*clone);
        newList.add(std::move(clone));
    }
    return true;
}
