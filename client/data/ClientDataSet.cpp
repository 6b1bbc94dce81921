/*
 * Keeps a table as field definitions and rows, with a cursor index, two end flags and one edit
 * buffer shared by the methods. A TField holds only the dataset's pointer and a column index, so
 * it reads whatever record is current at that moment. Append and Edit fill the buffer, and Post or
 * Cancel must follow before the cursor may move again. Changing the fields or emptying the table
 * goes through Assign, which replaces fields and rows together and reopens at the first row.
 */
#include "data/ClientDataSet.h"

#include <QFile>
#include <stdexcept>

#include "data/DataSetFile.h"
#include "data/FieldValue.h"

namespace {

// CurrentValue returns a reference, so NULL needs an object that outlives the call.
const QVariant kNull;

// The invalid_argument and out_of_range thrown below also derive from std::logic_error, so one
// handler catches every misuse reported here.
[[noreturn]] void Fail(const QString& message) { throw std::logic_error(message.toStdString()); }

}  // namespace

// ---- TField ----

QString TField::FieldName() const { return dataSet_->fieldDefs_.at(index_).name; }
TFieldType TField::DataType() const { return dataSet_->fieldDefs_.at(index_).type; }
int TField::Size() const { return dataSet_->fieldDefs_.at(index_).size; }

QVariant TField::Value() const { return dataSet_->CurrentValue(index_); }
bool TField::IsNull() const { return !Value().isValid(); }

QString TField::AsString() const {
    return AsFieldType(Value(), TFieldType::String).toString();
}

int TField::AsInteger() const { return AsFieldType(Value(), TFieldType::Integer).toInt(); }

qint64 TField::AsLargeInt() const {
    return AsFieldType(Value(), TFieldType::Int64).toLongLong();
}

bool TField::AsBoolean() const {
    return AsFieldType(Value(), TFieldType::Boolean).toBool();
}

double TField::AsFloat() const {
    return AsFieldType(Value(), TFieldType::Float).toDouble();
}

QDateTime TField::AsDateTime() const {
    return AsFieldType(Value(), TFieldType::DateTime).toDateTime();
}

QByteArray TField::AsBytes() const {
    return AsFieldType(Value(), TFieldType::Blob).toByteArray();
}

void TField::SetValue(const QVariant& value) {
    // Conversion comes first, so a value that does not fit throws and leaves the buffer as it was.
    const auto converted = ConvertToFieldType(value, DataType());
    if (!converted) Fail(QStringLiteral("'%1' is not a valid value for field %2").arg(value.toString(), FieldName()));
    dataSet_->EditableValue(index_) = *converted;
}

// ---- TClientDataSet: fields ----

void TClientDataSet::AddFieldDef(const QString& name, TFieldType type, int size) {
    if (type == TFieldType::Dataset) Fail(QStringLiteral("field %1: a dataset cannot hold a dataset").arg(name));
    if (FieldIndex(name) >= 0) Fail(QStringLiteral("duplicate field name %1").arg(name));
    fieldDefs_.append({name, type, size});
    Assign(fieldDefs_, {});
    // Assign has just opened the table; it is closed again so that it stays inactive while fields
    // are still being added.
    state_ = State::Inactive;
}

void TClientDataSet::ClearFieldDefs() {
    Assign({}, {});
    state_ = State::Inactive;
}

int TClientDataSet::FieldIndex(const QString& name) const {
    for (int i = 0; i < fieldDefs_.size(); ++i) {
        if (fieldDefs_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

TField TClientDataSet::FieldByName(const QString& name) {
    const int index = FieldIndex(name);
    if (index < 0) throw std::invalid_argument(QStringLiteral("field not found: %1").arg(name).toStdString());
    return TField(this, index);
}

std::optional<TField> TClientDataSet::FindField(const QString& name) {
    const int index = FieldIndex(name);
    if (index < 0) return std::nullopt;
    return TField(this, index);
}

TField TClientDataSet::Fields(int index) {
    if (index < 0 || index >= fieldDefs_.size()) throw std::out_of_range("field index out of range");
    return TField(this, index);
}

// ---- opening and the cursor ----

void TClientDataSet::CreateDataSet() {
    if (fieldDefs_.isEmpty()) Fail(QStringLiteral("cannot create a dataset without fields"));
    Assign(fieldDefs_, {});
}

void TClientDataSet::Open() {
    // First refuses to run outside Browse, so the state is set before it. An edit in progress is
    // dropped with its buffer.
    state_ = State::Browse;
    buffer_.clear();
    First();
}

void TClientDataSet::Close() {
    state_ = State::Inactive;
    buffer_.clear();
}

void TClientDataSet::Assign(QList<TFieldDef> fields, QList<Record> rows) {
    fieldDefs_ = std::move(fields);
    rows_ = std::move(rows);
    Open();
}

int TClientDataSet::RecordCount() const { return Active() ? int(rows_.size()) : 0; }

int TClientDataSet::RecNo() const {
    // A record being appended has no number until Post stores it, while one being edited keeps its
    // own.
    if (!Active() || state_ == State::Insert) return 0;
    return current_ + 1;
}

bool TClientDataSet::Eof() const { return !Active() || eof_; }
bool TClientDataSet::Bof() const { return !Active() || bof_; }

void TClientDataSet::First() {
    RequireBrowse();
    current_ = rows_.isEmpty() ? -1 : 0;
    // On an empty table both flags are true and the index is -1; otherwise only bof_ is set, with
    // the cursor on the first row.
    bof_ = true;
    eof_ = rows_.isEmpty();
}

void TClientDataSet::Last() {
    RequireBrowse();
    current_ = int(rows_.size()) - 1;
    // The flag is set at once, so a loop on Eof started here does not visit the last row.
    eof_ = true;
    bof_ = rows_.isEmpty();
}

void TClientDataSet::Next() {
    RequireBrowse();
    // eof_ is set only by a step that finds no further row, and the cursor then stays on the last
    // one. With two rows, the first Next goes from index 0 to 1, the second stays at 1 and sets
    // eof_, so a loop on Eof visits both.
    if (current_ + 1 < rows_.size()) {
        ++current_;
        bof_ = false;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void TClientDataSet::Prior() {
    RequireBrowse();
    if (current_ > 0) {
        --current_;
        bof_ = false;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

// ---- editing ----

void TClientDataSet::Append() {
    RequireBrowse();
    // Every field of the new record starts as NULL. The cursor is not moved, so Cancel returns to
    // the row that was current before.
    buffer_ = Record(fieldDefs_.size());
    state_ = State::Insert;
}

void TClientDataSet::Edit() {
    RequireBrowse();
    if (current_ < 0) Fail(QStringLiteral("cannot edit: the dataset is empty"));
    // The edit works on a copy, so Cancel only has to drop it.
    buffer_ = rows_.at(current_);
    state_ = State::Edit;
}

void TClientDataSet::Post() {
    if (state_ == State::Insert) {
        rows_.append(buffer_);
        current_ = int(rows_.size()) - 1;
    } else if (state_ == State::Edit) {
        rows_[current_] = buffer_;
    } else {
        Fail(QStringLiteral("dataset not in edit or insert mode"));
    }
    buffer_.clear();
    state_ = State::Browse;
    // A stored record is now current, so neither end flag can hold, even if the table was empty
    // before.
    bof_ = false;
    eof_ = false;
}

void TClientDataSet::Cancel() {
    // Outside an edit this does nothing, whereas Post throws there.
    if (state_ == State::Edit || state_ == State::Insert) {
        buffer_.clear();
        state_ = State::Browse;
    }
}

void TClientDataSet::Delete() {
    RequireBrowse();
    if (current_ < 0) Fail(QStringLiteral("cannot delete: the dataset is empty"));
    rows_.removeAt(current_);
    // The following row slides into the deleted one's index; after the last row was deleted the
    // cursor steps back. With three rows and index 2, two remain and the index becomes 1; deleting
    // an only row gives -1.
    if (current_ >= rows_.size()) current_ = int(rows_.size()) - 1;
    eof_ = rows_.isEmpty();
    bof_ = rows_.isEmpty();
}

void TClientDataSet::EmptyDataSet() {
    RequireActive();
    Assign(fieldDefs_, {});
}

void TClientDataSet::AppendRecord(Record values) {
    if (values.size() != fieldDefs_.size())
        Fail(QStringLiteral("record has %1 values for %2 fields").arg(values.size()).arg(fieldDefs_.size()));
    rows_.append(std::move(values));
    // The first row added to an open, empty table becomes the current one. A closed table needs no
    // such step, since Open places the cursor.
    if (current_ < 0 && Active()) {
        current_ = 0;
        eof_ = false;
    }
}

const QVariant& TClientDataSet::CurrentValue(int field) const {
    // During an edit, reads see the buffer and so the values not yet posted. Without a current row
    // a field reads as NULL instead of throwing.
    if (state_ == State::Edit || state_ == State::Insert) return buffer_.at(field);
    if (!Active() || current_ < 0) return kNull;
    return rows_.at(current_).at(field);
}

TClientDataSet::Record TClientDataSet::CurrentRecord() const {
    if (state_ == State::Edit || state_ == State::Insert) return buffer_;
    if (!Active() || current_ < 0) return {};
    return rows_.at(current_);
}

QVariant& TClientDataSet::EditableValue(int field) {
    if (state_ != State::Edit && state_ != State::Insert) Fail(QStringLiteral("dataset not in edit or insert mode"));
    return buffer_[field];
}

void TClientDataSet::RequireActive() const {
    if (!Active()) Fail(QStringLiteral("cannot perform this operation on a closed dataset"));
}

void TClientDataSet::RequireBrowse() const {
    RequireActive();
    if (state_ != State::Browse) Fail(QStringLiteral("dataset is being edited; Post or Cancel first"));
}

// ---- files and streams ----

bool TClientDataSet::SaveToStream(QIODevice& device) const { return WriteDataSetFile(*this, device); }
bool TClientDataSet::LoadFromStream(QIODevice& device) { return ReadDataSetFile(device, *this); }

bool TClientDataSet::SaveToFile(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // QFile buffers its writes, so an error such as a full disk may show only at the flush.
    return SaveToStream(file) && file.flush();
}

bool TClientDataSet::LoadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return LoadFromStream(file);
}
