#pragma once
// The member list's two selects. Operators outside the administrator role see their own shop
// only. `condition` is a filter fragment starting with " and ", extending the last
// join condition (the statements have no "where").
#include <QString>

// The page select: fixed columns, then `customColumns` (",Field" per custom field).
QString EmpListSelect(const QString& roleId, const QString& departId, const QString& customColumns,
                      const QString& condition, const QString& conditionOrder);

// The export select: seventeen headed columns, in member order whatever the grid's sort.
QString EmpListExportSelect(const QString& roleId, const QString& departId, const QString& condition);
