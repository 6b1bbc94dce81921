/*
 * Turns cell numbers into text, with dates split into whole days and seconds and out-of-range
 * serials falling back to NumberText.
 */
#include "platform/CellText.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace {
constexpr double kLastSerialDay = 2958465;  // 9999-12-31
}

QString NumberText(double value) {
    // The 1e15 bound also keeps the cast within qint64.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString SerialDateText(double serial, bool epoch1904) {
    if (!std::isfinite(serial) || serial < 0 || serial >= kLastSerialDay + 1) return NumberText(serial);
    // Rounding before the split lets the time carry into the day: 1.999999 becomes 172800 seconds,
    // day 2 at midnight, not 24:00:00.
    qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    seconds %= 86400;
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    if (days == 0 && !epoch1904) return time;
    QDate date;
    if (epoch1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 60) {
        // The 1900 system counts a 29 February 1900 that never was; show what the sheet does.
        return seconds ? QStringLiteral("1900-02-29 ") + time : QStringLiteral("1900-02-29");
    } else {
        // The base moves back one day after the fictitious date: day 59 is 1900-02-28 and day 61
        // is 1900-03-01.
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
    }
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    return seconds ? day + ' ' + time : day;
}
