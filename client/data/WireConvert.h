#pragma once
// Datasets, parcels and values to and from their wire messages.
#include <QVariant>

#include "data/FieldType.h"
#include "middleware.pb.h"

class TClientDataSet;
class TQBParcel;

quorvel::mw::FieldType FieldTypeToWire(TFieldType type);
TFieldType FieldTypeFromWire(quorvel::mw::FieldType type);

// `value` is expected to hold the C++ type of `type`; NULL becomes is_null.
quorvel::mw::Value ValueToWire(const QVariant& value, TFieldType type);
// The value as `type`; a value the wire sent as another kind is converted (SQLite
// columns are loosely typed), one that does not convert reads as NULL.
QVariant ValueFromWire(const quorvel::mw::Value& value, TFieldType type);
// The value by the kind it arrived as, for results without a declared type.
QVariant ValueFromWire(const quorvel::mw::Value& value);
// The type a value of no declared type travels as.
TFieldType FieldTypeOfVariant(const QVariant& value);

quorvel::mw::Dataset DataSetToWire(const TClientDataSet& dataSet);
// Only the current record (or the one being edited), as AppendRecord sends it.
quorvel::mw::Dataset CurrentRecordToWire(const TClientDataSet& dataSet);
// Replaces `dataSet` with the message's fields and rows, open at the first record.
void DataSetFromWire(const quorvel::mw::Dataset& message, TClientDataSet& dataSet);
// Appends the message's rows; its fields must match the dataset's.
void AppendRowsFromWire(const quorvel::mw::Dataset& message, TClientDataSet& dataSet);

quorvel::mw::Parcel ParcelToWire(const TQBParcel& parcel);
// Puts every good of the message into `parcel`, replacing goods of the same name.
void MergeParcelFromWire(const quorvel::mw::Parcel& message, TQBParcel& parcel);
