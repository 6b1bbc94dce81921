/*
 * Converts variants to the type a field holds. ConvertToFieldType passes NULL through, returns a
 * value that already has the held type, and otherwise picks a helper by target type. Helpers
 * report unreadable input as nullopt, which keeps it apart from NULL until AsFieldType merges the
 * two. Date-times share one text form: DateTimeToWireText writes it, and DateTimeFromText reads it
 * by position first and by format string after that.
 */
#include "data/FieldValue.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr const char* kWireDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

bool IsNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Text is trimmed first, so " 3.5 " reads as 3.5, while empty text or "abc" gives nullopt.
std::optional<double> ToDouble(const QVariant& value) {
    if (IsNumber(value)) return value.toDouble();
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<qint64> ToInt64(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return value.toLongLong();
    default:
        break;
    }
    // Whole-number text is parsed directly, because a detour through double loses digits above
    // 2^53: "9007199254740993" would come back as 9007199254740992. Text such as "12.7" fails here
    // and goes on to the rounding below, giving 13.
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    // Reals (and text holding one) round like Delphi's AsInteger does.
    const auto d = ToDouble(value);
    // llround needs a finite value that fits in 64 bits. The limit 9.2e18 lies just under 2^63,
    // about 9.223e18, so anything that passes can be rounded without overflow.
    if (!d || !std::isfinite(*d) || std::fabs(*d) > 9.2e18) return std::nullopt;
    return qint64(std::llround(*d));
}

// Empty text reads as false here, whereas the numeric helpers refuse it. Other unknown words, such
// as "maybe", give nullopt.
std::optional<bool> ToBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (IsNumber(value)) return value.toDouble() != 0.0;
    const QString text = value.toString().trimmed().toLower();
    if (text == "1" || text == "true" || text == "t" || text == "yes" || text == "y") return true;
    if (text == "0" || text == "false" || text == "f" || text == "no" || text == "n" || text.isEmpty()) return false;
    return std::nullopt;
}

QString ToText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return DateTimeToWireText(value.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest form writes the fewest digits that read back as the same double, so 0.1 becomes
        // "0.1" and not a long tail of digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// The type a value of the field type is held as; Dataset values are parcels' own.
int HeldTypeOf(TFieldType type) {
    switch (type) {
    case TFieldType::String:
        return QMetaType::QString;
    case TFieldType::Integer:
        return QMetaType::Int;
    case TFieldType::Boolean:
        return QMetaType::Bool;
    case TFieldType::Float:
        return QMetaType::Double;
    case TFieldType::DateTime:
        return QMetaType::QDateTime;
    case TFieldType::Blob:
        return QMetaType::QByteArray;
    case TFieldType::Int64:
        return QMetaType::LongLong;
    case TFieldType::Dataset:
        break;
    }
    // A valid value never has UnknownType, so a Dataset target misses the shortcut in
    // ConvertToFieldType and ends as nullopt.
    return QMetaType::UnknownType;
}

}  // namespace

std::optional<QVariant> ConvertToFieldType(const QVariant& value, TFieldType type) {
    if (!value.isValid()) return QVariant();
    // Most values arrive as their field's type already: a large read converts each one.
    if (value.typeId() == HeldTypeOf(type)) return value;
    switch (type) {
    case TFieldType::String:
        return QVariant(ToText(value));
    case TFieldType::Integer: {
        const auto n = ToInt64(value);
        // ToInt64 works in 64 bits, so the narrowing is checked here: 3000000000 is nullopt as
        // Integer but fits Int64.
        if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
        return QVariant(int(*n));
    }
    case TFieldType::Int64: {
        const auto n = ToInt64(value);
        return n ? std::optional<QVariant>(QVariant(*n)) : std::nullopt;
    }
    case TFieldType::Boolean: {
        const auto b = ToBool(value);
        return b ? std::optional<QVariant>(QVariant(*b)) : std::nullopt;
    }
    case TFieldType::Float: {
        const auto d = ToDouble(value);
        return d ? std::optional<QVariant>(QVariant(*d)) : std::nullopt;
    }
    case TFieldType::DateTime: {
        // A bare date becomes midnight, or the first valid moment of the day where a clock change
        // skips midnight.
        if (value.typeId() == QMetaType::QDate) return QVariant(value.toDate().startOfDay());
        const QDateTime dt = DateTimeFromText(value.toString());
        return dt.isValid() ? std::optional<QVariant>(QVariant(dt)) : std::nullopt;
    }
    case TFieldType::Blob:
        // Non-binary values are stored as the UTF-8 bytes of their text form, which ToText can
        // decode again.
        return QVariant(ToText(value).toUtf8());
    case TFieldType::Dataset:
        break;
    }
    return std::nullopt;
}

std::optional<QVariant> ConvertToFieldType(QVariant&& value, TFieldType type) {
    if (value.isValid() && value.typeId() == HeldTypeOf(type)) return std::move(value);
    // Inside the function the parameter is an lvalue; as_const makes it plain that this calls the
    // copying overload and does not recurse.
    return ConvertToFieldType(std::as_const(value), type);
}

QVariant AsFieldType(const QVariant& value, TFieldType type) {
    return ConvertToFieldType(value, type).value_or(QVariant());
}

QString DateTimeToWireText(const QDateTime& value) {
    // Values in UTC or another zone are shifted to local time first, since the text carries no
    // offset.
    return value.toLocalTime().toString(QString::fromLatin1(kWireDateTimeFormat));
}

namespace {

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd HH:mm:ss.zzz" read by
// position: the general parser costs some 40 µs a value, which a large read pays per row.
QDateTime DateTimeFromFixedText(const QString& text) {
    const qsizetype length = text.size();
    // Each accepted length is a prefix of the pattern that ends after a whole part: 10 for the
    // date, 16 with minutes, 19 with seconds, 23 with milliseconds.
    if (length != 10 && length != 16 && length != 19 && length != 23) return {};
    static constexpr char kPattern[] = "dddd-dd-dd dd:dd:dd.ddd";
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        if (kPattern[i] == 'd' ? !c.isDigit() : c != QLatin1Char(kPattern[i])) return {};
    }
    auto number = [&](int at, int digits) {
        int n = 0;
        for (int i = at; i < at + digits; ++i) n = n * 10 + text[i].digitValue();
        return n;
    };
    // "2024-03-05 07:08" has length 16, so the date is 2024, 3, 5 and the time 7, 8, with seconds
    // and milliseconds 0. Positions past the text's length are never read.
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(length > 10 ? number(11, 2) : 0, length > 10 ? number(14, 2) : 0, length > 16 ? number(17, 2) : 0,
                     length > 19 ? number(20, 3) : 0);
    // The pattern checks only digits and separators, so "2024-02-30" gets this far and is turned
    // away by QDate.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

}  // namespace

QDateTime DateTimeFromText(const QString& text) {
    QString normalized = text.trimmed();
    // The pattern and the formats expect a space between date and time, so "2024-03-05T07:08:09"
    // must be changed before either is tried.
    normalized.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (const QDateTime fixed = DateTimeFromFixedText(normalized); fixed.isValid()) return fixed;
    for (const char* format : {kWireDateTimeFormat, "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(normalized, QString::fromLatin1(format));
        if (dt.isValid()) return dt;
    }
    return {};
}
