#pragma once
// The sign-in summary's selects. Every member of a known category in the operator's
// scope (all branches for the administrator role, the own branch otherwise), narrowed
// by `memberFilter`: terms built by SignLogMemberFilter, each ending in " and ".
// Sign-ins count when they fall on today or the `days` - 1 days before it.
#include <QString>

struct SignLogScope {
    QString roleId;
    QString departId;
};

// What the advanced search narrows by; empty texts and a category of 0 do not narrow.
struct SignLogSearch {
    int categoryId = 0;
    QString cardId, cardFaceNo, mobile, name, shopNo;
};

// The member filter for `search`, every text quoted.
QString SignLogMemberFilter(const SignLogSearch& search);

// One row per member, oldest card first, with its count of recent sign-ins as num2.
QString SignLogSelect(const SignLogScope& scope, const QString& memberFilter, int days);

// The same rows under the grid's thirteen headings, for the export.
QString SignLogExportSelect(const SignLogScope& scope, const QString& memberFilter, int days);

// The sign-ins of the same members per day of the window: daysago (0 is today) and num.
QString SignInsPerDaySelect(const SignLogScope& scope, const QString& memberFilter, int days);

// "近" + days + "天签到次数".
QString RecentSignInsHeading(const QString& days);
