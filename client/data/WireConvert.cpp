/*
 * Translates values, records, datasets and parcels between the client's types and protobuf
 * messages. Everything rests on the pair ValueToWire and ValueFromWire, which the record helpers
 * apply column by column; datasets are built from records, and parcels from values and datasets.
 * Values in a row carry no names, so the order of the fields is what ties a value to its column.
 */
#include "data/WireConvert.h"

#include "data/ClientDataSet.h"
#include "data/FieldValue.h"
#include "data/QBParcel.h"

namespace mw = quorvel::mw;

mw::FieldType FieldTypeToWire(TFieldType type) {
    switch (type) {
    case TFieldType::String:
        return mw::FT_STRING;
    case TFieldType::Integer:
        return mw::FT_INTEGER;
    case TFieldType::Boolean:
        return mw::FT_BOOLEAN;
    case TFieldType::Float:
        return mw::FT_FLOAT;
    case TFieldType::DateTime:
        return mw::FT_DATETIME;
    case TFieldType::Blob:
        return mw::FT_BLOB;
    case TFieldType::Int64:
        return mw::FT_INT64;
    case TFieldType::Dataset:
        return mw::FT_DATASET;
    }
    // Reached by a number outside the enumeration, which the switch cannot rule out; it travels as
    // a string.
    return mw::FT_STRING;
}

TFieldType FieldTypeFromWire(mw::FieldType type) {
    switch (type) {
    case mw::FT_INTEGER:
        return TFieldType::Integer;
    case mw::FT_BOOLEAN:
        return TFieldType::Boolean;
    case mw::FT_FLOAT:
        return TFieldType::Float;
    case mw::FT_DATETIME:
        return TFieldType::DateTime;
    case mw::FT_BLOB:
        return TFieldType::Blob;
    case mw::FT_INT64:
        return TFieldType::Int64;
    case mw::FT_DATASET:
        return TFieldType::Dataset;
    // Takes in FT_STRING as well as any type number this client does not know.
    default:
        return TFieldType::String;
    }
}

TFieldType FieldTypeOfVariant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
        return TFieldType::Integer;
    // An unsigned 32-bit value can reach 4294967295, beyond a signed 32-bit Integer, so it travels
    // as Int64.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TFieldType::Int64;
    case QMetaType::Bool:
        return TFieldType::Boolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return TFieldType::DateTime;
    case QMetaType::QByteArray:
        return TFieldType::Blob;
    // An invalid variant lands here too and counts as String.
    default:
        return TFieldType::String;
    }
}

mw::Value ValueToWire(const QVariant& value, TFieldType type) {
    mw::Value out;
    // Conversion comes first, so the switch below can trust the variant's type. A value that does
    // not convert becomes an invalid variant and is sent as NULL, without an error to the caller.
    const QVariant typed = ConvertToFieldType(value, type).value_or(QVariant());
    if (!typed.isValid()) {
        out.set_is_null(true);
        return out;
    }
    switch (type) {
    // Both widths share one wire kind, so the receiver needs the declared field type to tell them
    // apart.
    case TFieldType::Integer:
    case TFieldType::Int64:
        out.set_integer(typed.toLongLong());
        break;
    case TFieldType::Boolean:
        out.set_boolean(typed.toBool());
        break;
    case TFieldType::Float:
        out.set_real(typed.toDouble());
        break;
    case TFieldType::DateTime:
        out.set_datetime(DateTimeToWireText(typed.toDateTime()).toStdString());
        break;
    case TFieldType::Blob: {
        const QByteArray bytes = typed.toByteArray();
        // The length is passed along, so zero bytes inside the data do not cut it short.
        out.set_blob(bytes.constData(), size_t(bytes.size()));
        break;
    }
    // A Dataset value reaching this function goes as text; ParcelToWire sends real datasets
    // through DataSetToWire instead.
    case TFieldType::String:
    case TFieldType::Dataset:
        out.set_text(typed.toString().toStdString());
        break;
    }
    return out;
}

QVariant ValueFromWire(const mw::Value& value) {
    switch (value.kind_case()) {
    case mw::Value::kText:
        return QString::fromStdString(value.text());
    case mw::Value::kInteger:
        return qint64(value.integer());
    case mw::Value::kBoolean:
        return value.boolean();
    case mw::Value::kReal:
        return value.real();
    case mw::Value::kDatetime: {
        // Text that does not parse as a date and time reads as NULL.
        const QDateTime dt = DateTimeFromText(QString::fromStdString(value.datetime()));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case mw::Value::kBlob:
        return QByteArray(value.blob().data(), qsizetype(value.blob().size()));
    case mw::Value::kIsNull:
    // A message in which no kind was set reads as NULL, just like an explicit is_null.
    case mw::Value::KIND_NOT_SET:
        break;
    }
    return QVariant();
}

// Reads by arrival kind first, then converts: an Integer column arrives as a 64-bit number and is
// brought to its declared type here.
QVariant ValueFromWire(const mw::Value& value, TFieldType type) {
    return ConvertToFieldType(ValueFromWire(value), type).value_or(QVariant());
}

namespace {

void FieldsToWire(const TClientDataSet& dataSet, mw::Dataset& out) {
    for (const TFieldDef& def : dataSet.FieldDefs()) {
        mw::Field* field = out.add_fields();
        field->set_name(def.name.toStdString());
        field->set_type(FieldTypeToWire(def.type));
        field->set_size(def.size);
    }
}

// Each value is typed by the field definition at the same index, so a record must not be longer
// than FieldDefs.
void RecordToWire(const TClientDataSet& dataSet, const TClientDataSet::Record& record, mw::Dataset& out) {
    mw::Row* row = out.add_rows();
    for (int i = 0; i < record.size(); ++i) *row->add_values() = ValueToWire(record[i], dataSet.FieldDefs()[i].type);
}

TClientDataSet::Record RecordFromWire(const mw::Row& row, const QList<TFieldDef>& fields) {
    TClientDataSet::Record record(fields.size());
    // A short row leaves its last values NULL; extra values are not ours to guess at.
    for (int i = 0; i < fields.size() && i < row.values_size(); ++i)
        record[i] = ValueFromWire(row.values(i), fields[i].type);
    return record;
}

}  // namespace

mw::Dataset DataSetToWire(const TClientDataSet& dataSet) {
    mw::Dataset out;
    FieldsToWire(dataSet, out);
    for (const TClientDataSet::Record& record : dataSet.Records()) RecordToWire(dataSet, record, out);
    return out;
}

mw::Dataset CurrentRecordToWire(const TClientDataSet& dataSet) {
    mw::Dataset out;
    FieldsToWire(dataSet, out);
    const TClientDataSet::Record record = dataSet.CurrentRecord();
    // With no current record the message still carries the fields, and has no rows.
    if (!record.isEmpty()) RecordToWire(dataSet, record, out);
    return out;
}

void DataSetFromWire(const mw::Dataset& message, TClientDataSet& dataSet) {
    QList<TFieldDef> fields;
    for (const mw::Field& field : message.fields())
        fields.append({QString::fromStdString(field.name()), FieldTypeFromWire(field.type()), field.size()});
    QList<TClientDataSet::Record> rows;
    rows.reserve(message.rows_size());
    // The rows are decoded against `fields`, so that list must be complete first and may be moved
    // away only after this loop.
    for (const mw::Row& row : message.rows()) rows.append(RecordFromWire(row, fields));
    dataSet.Assign(std::move(fields), std::move(rows));
}

// Types come from the dataset's own definitions and the message's fields are not looked at, so the
// columns must agree by position.
void AppendRowsFromWire(const mw::Dataset& message, TClientDataSet& dataSet) {
    for (const mw::Row& row : message.rows()) dataSet.AppendRecord(RecordFromWire(row, dataSet.FieldDefs()));
}

mw::Parcel ParcelToWire(const TQBParcel& parcel) {
    mw::Parcel out;
    for (int i = 0; i < parcel.GoodsCount(); ++i) {
        const TQBParcel::Goods& goods = parcel.GoodsAt(i);
        mw::Good* good = out.add_goods();
        good->set_name(goods.name.toStdString());
        good->set_type(FieldTypeToWire(goods.type));
        // A plain cast: the client's direction numbers and the wire's have to stay equal, as the
        // cast back in MergeParcelFromWire also assumes.
        good->set_direction(mw::ParamDirection(goods.direction));
        if (goods.type == TFieldType::Dataset)
            *good->mutable_dataset() = DataSetToWire(goods.dataSet);
        else
            *good->mutable_value() = ValueToWire(goods.value, goods.type);
    }
    return out;
}

void MergeParcelFromWire(const mw::Parcel& message, TQBParcel& parcel) {
    for (const mw::Good& good : message.goods()) {
        const QString name = QString::fromStdString(good.name());
        const TFieldType type = FieldTypeFromWire(good.type());
        // A good sent without a direction is taken as input.
        const int direction = good.direction() == mw::PD_UNKNOWN ? gdInput : int(good.direction());
        if (type == TFieldType::Dataset) {
            TClientDataSet dataSet;
            // A good marked as a dataset but carrying none yields protobuf's empty default, hence
            // a dataset without fields or rows.
            DataSetFromWire(good.dataset(), dataSet);
            parcel.PutDatasetGoods(name, dataSet, direction);
        } else {
            parcel.PutGoods(name, type, ValueFromWire(good.value(), type), direction);
        }
    }
}
