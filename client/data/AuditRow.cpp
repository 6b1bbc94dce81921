/*
 * Builds the text of one syslog insert, passing each text value through QuotedStr and the numeric
 * type in bare; running the statement is the caller's part.
 */
#include "data/AuditRow.h"

#include "data/Entity_Operator.h"
#include "data/QuotedStr.h"

QString AuditRowStatement(const TOperator& op, const QString& area, int type, const QString& detail) {
    return "insert into syslog(masteraccount,mastername,area,type,detail,shopno) values(" +
           QuotedStr(op.f_OperatorId()) + "," + QuotedStr(op.f_OperatorName()) + "," + QuotedStr(area) + "," +
           QString::number(type) + "," + QuotedStr(detail) + "," + QuotedStr(op.f_DepartId()) + ")";
}
