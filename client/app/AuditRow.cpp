/*
 * Builds the insert text without running it; a_Operator must already point to an operator, and the
 * texts pass through QuotedStr while the type goes in as a bare number.
 */
#include "app/AuditRow.h"

#include "app/Main.h"
#include "data/QuotedStr.h"

QString AuditRowStatement(const QString& area, int type, const QString& detail) {
    const TOperator& op = *frmMain->a_Operator;
    return "insert into syslog(masteraccount,mastername,area,type,detail,shopno) values(" +
           QuotedStr(op.f_OperatorId()) + "," + QuotedStr(op.f_OperatorName()) + "," + QuotedStr(area) + "," +
           QString::number(type) + "," + QuotedStr(detail) + "," + QuotedStr(op.f_DepartId()) + ")";
}
