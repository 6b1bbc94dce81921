/*
 * Builds the SQL texts for the sign-in summary; nothing is run here. The two member selects and
 * the per-day select share Members for the join and the scope, and DayCondition for the window, so
 * grid, export and chart cover the same members and days. The pieces are fragments that fit only
 * in a certain order: filter terms end in "and", while the day condition begins with it.
 */
#include "logs/SignLogQueries.h"

#include "data/Entity_Operator.h"
#include "data/QuotedStr.h"

namespace {

// The members in scope: the member filter, then the branch scope closing the join.
QString Members(const SignLogScope& scope, const QString& memberFilter) {
    // The filter may be empty or end in "and", so a condition has to follow it in either case; "
    // 1=1" fills that place where no branch narrows the list.
    return "(Employee inner join Department on department.id=employee.depid and " + memberFilter +
           (IsAdministrator(scope.roleId) ? QStringLiteral(" 1=1) ")
                                          : " employee.shopno=" + QuotedStr(scope.departId) + ") ");
}

// datediff counts the midnights between two times, not spans of 24 hours: a sign-in at 23:59
// yesterday is 1 day ago at 00:01 today. With days = 1 only today's difference of 0 passes among
// past sign-ins.
QString DayCondition(int days) {
    return " and datediff(day,Signlog.CreateTime,getdate())<" + QString::number(days);
}

// The window is applied inside the subquery. As a "where" after the left join it would drop the
// members without a recent sign-in; this way they stay, with num2 null.
QString RecentCounts(int days) {
    return "left join (select signlog.Cardid,count(*) as num2 from employee,signlog where "
           "employee.cardid=signlog.cardid " +
           DayCondition(days) + " group by signlog.cardid ) signlog on signlog.cardid=employee.cardid ";
}

QString Term(const QString& column, const QString& text) {
    return text.isEmpty() ? QString() : " " + column + "=" + QuotedStr(text) + " and ";
}

}  // namespace

QString SignLogMemberFilter(const SignLogSearch& search) {
    QString filter;
    if (search.categoryId > 0) filter += " Employee.DepId=" + QString::number(search.categoryId) + " and ";
    filter += Term("Employee.CardId", search.cardId);
    filter += Term("Employee.CardFaceNo", search.cardFaceNo);
    filter += Term("Employee.Mobile", search.mobile);
    filter += Term("Employee.Name", search.name);
    filter += Term("Employee.ShopNo", search.shopNo);
    return filter;
}

QString SignLogSelect(const SignLogScope& scope, const QString& memberFilter, int days) {
    return "select employee.cardid,Name,DepName,Mobile,Num,IsBuy,address,Hometown,Reference,His,employee.Createtime,"
           "num2,employee.shopno from " +
           Members(scope, memberFilter) + RecentCounts(days) + "order by employee.createtime";
}

QString SignLogExportSelect(const SignLogScope& scope, const QString& memberFilter, int days) {
    // isnull turns the null count of a member without recent sign-ins into 0; the grid's select
    // leaves it null for the window to handle.
    return "select employee.cardid as 卡号,Name as 姓名,DepName as 类别,Mobile as 手机号码,Num as 签到次数,"
           "isnull(num2,0) as " +
           RecentSignInsHeading(QString::number(days)) +
           ",case when IsBuy=1 then '是' else '否' end as GJ,address as 现住址,Hometown as 籍贯,"
           "Reference as 介绍人,His as 病情,employee.Createtime as 办卡日期,employee.shopno as 分店编号 from " +
           Members(scope, memberFilter) + RecentCounts(days) + "order by employee.createtime";
}

QString SignInsPerDaySelect(const SignLogScope& scope, const QString& memberFilter, int days) {
    // Future-dated rows (a desk clock ahead) fall outside the window's days.
    return "select datediff(day,Signlog.CreateTime,getdate()) as daysago,count(*) as num from " +
           Members(scope, memberFilter) +
           "inner join signlog on signlog.cardid=employee.cardid where datediff(day,Signlog.CreateTime,getdate())>=0" +
           DayCondition(days) + " group by datediff(day,Signlog.CreateTime,getdate())";
}

QString RecentSignInsHeading(const QString& days) { return QStringLiteral("近") + days + QStringLiteral("天签到次数"); }
