#pragma once
// The reminders' selects. Birthdays count to each member's next birthday, this
// year's or, once it has passed, next year's, so the days just after New Year are
// near on 30 December; a 29 February birthday falls on 28 February in other years.
#include <QDate>
#include <QString>

// Whose scope a list covers: every branch for the administrator role, the own one otherwise.
struct ReminderScope {
    QString roleId;
    QString departId;
};

// Birthdays from `from` to `to` days after today (0 is today), as a condition ending in " and ".
QString BirthdayWithinDays(int from, int to);

// Birthdays whose day falls from `first` to `last`, both included, as a condition ending in
// " and ". A last date before the first runs into the year after the first's.
QString BirthdayBetween(const QDate& first, const QDate& last);

// The members in scope meeting `condition`, under the list's or the export's column names.
QString BirthdayListSelect(const ReminderScope& scope, const QString& condition);
QString BirthdayExportSelect(const ReminderScope& scope, const QString& condition);

// Members in scope whose latest sign-in lies more than `moreThan` and fewer than `fewerThan`
// calendar days back, of category `categoryId` (any when negative), with that sign-in's time.
struct NotSeenSearch {
    int moreThan = 0;
    int fewerThan = 10;
    int categoryId = -1;
};
QString NotSeenListSelect(const ReminderScope& scope, const NotSeenSearch& search);
QString NotSeenExportSelect(const ReminderScope& scope, const NotSeenSearch& search);
