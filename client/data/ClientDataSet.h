#pragma once
// In-memory table the desk's windows walk with a cursor, the way they did with
// Delphi's TClientDataSet: fields by name, a current record, edit buffers.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "data/FieldType.h"

class QIODevice;
class TClientDataSet;

struct TFieldDef {
    QString name;
    TFieldType type = TFieldType::String;
    int size = 0;  // characters for text, 0 when unknown
};

// A handle on one column of a dataset; reads and writes the current record.
class TField {
public:
    TField(TClientDataSet* dataSet, int index) : dataSet_(dataSet), index_(index) {}

    int Index() const { return index_; }
    QString FieldName() const;
    TFieldType DataType() const;
    int Size() const;

    bool IsNull() const;
    QVariant Value() const;  // invalid QVariant when NULL
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    bool AsBoolean() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

    // Writing needs the dataset in Edit or Append state; values are converted to the field's type.
    void SetValue(const QVariant& value);
    void SetAsString(const QString& value) { SetValue(value); }
    void SetAsInteger(int value) { SetValue(value); }
    void SetAsLargeInt(qint64 value) { SetValue(value); }
    void SetAsBoolean(bool value) { SetValue(value); }
    void SetAsFloat(double value) { SetValue(value); }
    void SetAsDateTime(const QDateTime& value) { SetValue(value); }
    void SetAsBytes(const QByteArray& value) { SetValue(value); }
    void Clear() { SetValue(QVariant()); }

private:
    TClientDataSet* dataSet_;
    int index_;
};

class TClientDataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Record = QList<QVariant>;  // one value per field; invalid QVariant is NULL

    // Field definitions; changing them drops the rows.
    void AddFieldDef(const QString& name, TFieldType type, int size = 0);
    void ClearFieldDefs();
    const QList<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    int FieldCount() const { return int(fieldDefs_.size()); }

    // Case-insensitive; FieldByName throws std::invalid_argument for an unknown name.
    TField FieldByName(const QString& name);
    std::optional<TField> FindField(const QString& name);
    TField Fields(int index);
    int FieldIndex(const QString& name) const;  // -1 when unknown

    // An empty, open table with the defined fields.
    void CreateDataSet();
    // Shows the rows held (for example after a load) from the first record.
    void Open();
    // Hides the rows until Open; they are kept.
    void Close();
    bool Active() const { return state_ != State::Inactive; }
    State DataSetState() const { return state_; }

    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const;  // 1-based; 0 without a current record
    bool Eof() const;
    bool Bof() const;
    void First();
    void Next();
    void Prior();
    void Last();

    // Append/Edit fill a buffer that Post stores (appended rows go last) and Cancel drops.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void EmptyDataSet();

    // Whole-table access for conversions, open or not; records hold one value per field.
    const QList<Record>& Records() const { return rows_; }
    // The current record, or the one being edited or appended; empty without one.
    Record CurrentRecord() const;
    void AppendRecord(Record values);
    // Replaces fields and rows and opens the table at the first record.
    void Assign(QList<TFieldDef> fields, QList<Record> rows);

    // Our dataset file form; false when the file or stream cannot be written or read.
    bool SaveToFile(const QString& path) const;
    bool LoadFromFile(const QString& path);
    bool SaveToStream(QIODevice& device) const;
    bool LoadFromStream(QIODevice& device);

private:
    friend class TField;
    const QVariant& CurrentValue(int field) const;
    QVariant& EditableValue(int field);
    void RequireActive() const;
    void RequireBrowse() const;

    QList<TFieldDef> fieldDefs_;
    QList<Record> rows_;
    Record buffer_;  // the record being edited or appended
    State state_ = State::Inactive;
    int current_ = -1;  // row index; -1 when there are no rows
    bool eof_ = true;
    bool bof_ = true;
};
