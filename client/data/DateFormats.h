#pragma once
// The date and time formats fixed for the whole run: every date the desk shows,
// parses or puts into SQL text without a format of its own uses these.
#include <QDateTime>
#include <QString>

namespace DateFormats {

inline const QString ShortDate = QStringLiteral("yyyy-MM-dd");
inline const QString LongTime = QStringLiteral("HH:mm:ss");
inline const QString ShortTime = QStringLiteral("HH:mm");
inline const QString DateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

namespace Detail {
// Writes value as `width` digits, zeros in front.
inline char* Digits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = char('0' + value % 10);
    return at + width;
}
inline char* DateDigits(char* at, const QDate& d) {
    at = Digits(at, d.year(), 4);
    *at++ = '-';
    at = Digits(at, d.month(), 2);
    *at++ = '-';
    return Digits(at, d.day(), 2);
}
inline bool FourDigitYear(const QDate& d) { return d.isValid() && d.year() >= 1000 && d.year() <= 9999; }
}  // namespace Detail

// Written digit by digit, as the patterns above give them: a pattern is read again on
// every call, and an export formats every cell of its dates.
inline QString DateToStr(const QDate& d) {
    if (!Detail::FourDigitYear(d)) return d.toString(ShortDate);
    char text[10];
    Detail::DateDigits(text, d);
    return QString::fromLatin1(text, sizeof text);
}
inline QString DateTimeToStr(const QDateTime& dt) {
    const QDate d = dt.date();
    if (!dt.isValid() || !Detail::FourDigitYear(d)) return dt.toString(DateTime);
    const QTime t = dt.time();
    char text[19];
    char* at = Detail::DateDigits(text, d);
    *at++ = ' ';
    at = Detail::Digits(at, t.hour(), 2);
    *at++ = ':';
    at = Detail::Digits(at, t.minute(), 2);
    *at++ = ':';
    Detail::Digits(at, t.second(), 2);
    return QString::fromLatin1(text, sizeof text);
}

}  // namespace DateFormats
