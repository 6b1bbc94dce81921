#pragma once
// The audit trail: one syslog row per audited action, by the signed-on operator,
// sent in the same batch as the action so that both take effect or neither.
#include <QString>

QString AuditRowStatement(const QString& area, int type, const QString& detail);
