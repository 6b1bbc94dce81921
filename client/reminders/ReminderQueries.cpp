/*
 * Builds the SQL Server text for the birthday and not-seen lists and their exports; nothing is run
 * here. Birthday conditions end in " and " so that they can be chained, and BirthdaySelect closes
 * the chain. List and export share one builder per kind, so they differ in columns but not in
 * rows.
 */
#include "reminders/ReminderQueries.h"

#include "data/DateFormats.h"
#include "data/Entity_Operator.h"
#include "data/QuotedStr.h"

namespace {

QString Days(int from, int to) { return QStringLiteral(" BETWEEN %1 AND %2").arg(from).arg(to); }

QString BranchScope(const ReminderScope& scope, const QString& column) {
    return IsAdministrator(scope.roleId) ? QString() : column + "=" + QuotedStr(scope.departId) + " and ";
}

QString BirthdaySelect(const QString& columns, const ReminderScope& scope, const QString& condition) {
    // The 1=1 completes the trailing " and " of the scope or condition, and keeps the where clause
    // valid when both are empty.
    return "select " + columns + " from Employee where " + BranchScope(scope, "shopno") + condition + " 1=1 ";
}

QString NotSeenSelect(const QString& head, const ReminderScope& scope, const NotSeenSearch& search) {
    // head ends in an open "datediff(...)>", so the number must follow directly. With moreThan 30
    // and fewerThan 60, members last seen 31 to 59 days ago match.
    QString sql = head + QString::number(search.moreThan) +
                  " and datediff(dd,midqdtime,getdate())<" + QString::number(search.fewerThan) +
                  ") inner join employee on employee.Cardid=t.cardid";
    if (!IsAdministrator(scope.roleId)) sql += " and employee.shopno=" + QuotedStr(scope.departId);
    sql += ") inner join Department on Employee.DepId=Department.Id";
    if (search.categoryId >= 0) sql += " and Employee.DepID=" + QString::number(search.categoryId);
    return sql;
}

// Finds each card's latest time and joins back to that sign-in. Two of its brackets stay open for
// NotSeenSelect to close.
const QString kLatestSignIn = QStringLiteral(
    " from (((select max(Createtime) as midqdtime,cardid from SignLog group by cardid)t inner join SignLog c on "
    "c.cardid=t.cardid and c.Createtime=t.midqdtime and datediff(dd,midqdtime,getdate())>");

}  // namespace

// On 30 December 2024, a birthday of 2 January 1990 lies at -363 days in this year and 3 in the
// next, so the second half matches 0 to 7.
QString BirthdayWithinDays(int from, int to) {
    // This year's birthday when it is still to come, next year's once it has passed.
    const QString days = Days(from, to);
    return " (DATEDIFF(dd,GETDATE(),DATEADD(yy,DATEDIFF(yy,birthday,GETDATE()),Birthday))" + days +
           " OR DATEDIFF(dd,GETDATE(),DATEADD(yy,DATEDIFF(yy,birthday,GETDATE())+1,Birthday))" + days + ") and ";
}

QString BirthdayBetween(const QDate& first, const QDate& last) {
    QDate end = last;
    if (end < first) {
        // The pickers show month and day: "12-30 至 01-02" means the days around New Year.
        end = last.addYears(first.year() - last.year());
        // From 2024-12-30 to 2024-01-02, the end is still too early within 2024 and becomes
        // 2025-01-02.
        if (end < first) end = last.addYears(first.year() + 1 - last.year());
    }
    const QString d1 = QuotedStr(DateFormats::DateToStr(first));
    const QString d2 = QuotedStr(DateFormats::DateToStr(end));
    // The birthday is tried in the year of each end, since a range over New Year needs the first
    // for December days and the second for January days.
    return " (DATEADD(Year,DATEDIFF(Year,Birthday," + d1 + "),Birthday) BETWEEN " + d1 + " AND " + d2 +
           " OR DATEADD(Year,DATEDIFF(Year,Birthday," + d2 + "),Birthday) BETWEEN " + d1 + " AND " + d2 + ") and ";
}

QString BirthdayListSelect(const ReminderScope& scope, const QString& condition) {
    return BirthdaySelect(QStringLiteral("CardId,Name,Mobile,Point,Num,Birthday,shopno"), scope, condition);
}

QString BirthdayExportSelect(const ReminderScope& scope, const QString& condition) {
    return BirthdaySelect(QStringLiteral("CardId as 卡号,Name as 姓名,Mobile as 手机号码,Point as 积分,Num as 签到次数,"
                                         "Birthday as 生日,shopno as 分店编号"),
                          scope, condition);
}

QString NotSeenListSelect(const ReminderScope& scope, const NotSeenSearch& search) {
    return NotSeenSelect(
        "select t.cardid,midqdtime,employee.name,DepName,employee.mobile,employee.point,employee.shopno" + kLatestSignIn,
        scope, search);
}

QString NotSeenExportSelect(const ReminderScope& scope, const NotSeenSearch& search) {
    return NotSeenSelect("select t.cardid as 卡号,employee.name as 姓名,DepName as 类别,employee.mobile as 手机号码,"
                         "employee.point as 积分,employee.shopno as 分店编号 " + kLatestSignIn,
                         scope, search);
}
