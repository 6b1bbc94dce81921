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

inline QString DateToStr(const QDate& d) { return d.toString(ShortDate); }
inline QString DateTimeToStr(const QDateTime& dt) { return dt.toString(DateTime); }

}  // namespace DateFormats
