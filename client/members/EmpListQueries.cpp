/*
 * Builds the text of the member list's two selects by joining fixed pieces of SQL; nothing is run
 * here. Both take their FROM clause from the same helper, so the page and the export apply the
 * same shop restriction for the same role and department. The pieces are joined without separators
 * added, so each one carries its own spaces.
 */
#include "members/EmpListQueries.h"

#include "data/Entity_Operator.h"
#include "data/QuotedStr.h"

namespace {

QString OwnShopJoin(const QString& roleId, const QString& departId) {
    // The shop test sits in the ON clause, so the statement has no "where" and a later " and ..."
    // fragment still parses.
    if (IsAdministrator(roleId))
        return QStringLiteral("(EMPLOYEE INNER JOIN DEPARTMENT ON EMPLOYEE.DEPID=DEPARTMENT.ID) ");
    return QStringLiteral("(EMPLOYEE INNER JOIN DEPARTMENT ON EMPLOYEE.DEPID=DEPARTMENT.ID and employee.shopno=") +
           QuotedStr(departId) + QStringLiteral(") ");
}

}  // namespace

QString EmpListSelect(const QString& roleId, const QString& departId, const QString& customColumns,
                      const QString& condition, const QString& conditionOrder) {
    // The fixed columns end without a comma, so customColumns must bring its own leading one or be
    // empty.
    return QStringLiteral(
               "SELECT Employee.Id,CardId,Name,LevelName,Mobile,Sex,employee.shopno,datediff(year,Birthday,getdate()) "
               "as Age,Num,Point,Address,Employee.Remark,CardFaceNo,DEPNAME,Employee.CreateTime,Reference ") +
           customColumns + QStringLiteral(" FROM ") + OwnShopJoin(roleId, departId) +
           QStringLiteral("inner join Cardlevel on Cardlevel.id=employee.levelid ") + condition + conditionOrder;
}

QString EmpListExportSelect(const QString& roleId, const QString& departId, const QString& condition) {
    return QStringLiteral(
               "SELECT Employee.id as 序号,employee.name as 姓名,CardId as 卡号,CardFaceNo as 卡面号,DepName as 类别,"
               "Sex as 性别,datediff(year,Birthday,getdate()) as 年龄,Num as 签到次数,Point as 积分,LevelName as 等级,"
               "Mobile as 手机号码,Reference as 介绍人,Address as 地址,HomeTown as 籍贯,Employee.remark as 备注,"
               "CreateTime as 办卡时间,employee.shopno as 分店编号 from ") +
           OwnShopJoin(roleId, departId) + QStringLiteral("inner join Cardlevel on Cardlevel.id=employee.levelid ") +
           condition + QStringLiteral(" order by EMPLOYEE.id");
}
