#pragma once
// Converting values between the field types, the way TField's accessors need.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

#include "data/FieldType.h"

// The value held as the C++ type of `type` (QString, int, bool, double, QDateTime,
// QByteArray, qint64). NULL (an invalid QVariant) stays NULL; nullopt when the value
// does not read as that type (text "abc" as an integer).
std::optional<QVariant> ConvertToFieldType(const QVariant& value, TFieldType type);
// As above; a value already of the field's type is moved, not copied.
std::optional<QVariant> ConvertToFieldType(QVariant&& value, TFieldType type);
// The value as a field of `type` reads it: NULL also when it does not read as that type.
QVariant AsFieldType(const QVariant& value, TFieldType type);

// Date-times as they travel: "yyyy-MM-dd HH:mm:ss.zzz", local time.
QString DateTimeToWireText(const QDateTime& value);
// Reads the wire form, also without milliseconds, with a 'T', or a date alone.
QDateTime DateTimeFromText(const QString& text);
