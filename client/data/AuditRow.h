#pragma once
// The audit trail: one syslog row per audited action, by the operator who did it,
// sent in the same batch as the action so that both take effect or neither.
#include <QString>

class TOperator;

QString AuditRowStatement(const TOperator& op, const QString& area, int type, const QString& detail);
