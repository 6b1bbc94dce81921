/*
 * Turns an entity's column table into SELECT text, dataset field definitions and typed values, the
 * shared ground on which EntityRecord and EntityList read and write rows.
 */
#include "data/EntityColumn.h"

#include <QStringList>

#include "common/SqlQuote.h"
#include "data/ClientDataSet.h"

int FindEntityColumn(std::span<const EntityColumn> columns, const QString& name) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (name.compare(QLatin1String(columns[i].name), Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

QString WithCondition(const QString& statement, const QString& condition) {
    return condition.isEmpty() ? statement : statement + QStringLiteral(" WHERE ") + condition;
}

QString SelectColumnsSql(std::span<const EntityColumn> columns, const QString& table) {
    QStringList names;
    for (const EntityColumn& column : columns)
        names.append(QString::fromStdString(quorvel::quoteIdentifier(column.name)));
    // Both arguments go in one arg call, so a "%2" inside a column name is not taken for the
    // table's place.
    return QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), table);
}

void AddColumnFieldDef(TClientDataSet& dataSet, const EntityColumn& column) {
    dataSet.AddFieldDef(QLatin1String(column.name), column.type, column.size);
}

QVariant ReadColumnValue(const TField& field, const EntityColumn& column) {
    // The invalid result leaves the column unflagged in ReadFromCds; text of blanks only trims to
    // an empty but valid string, so it is flagged.
    if (field.IsNull()) return {};
    switch (column.type) {
    case TFieldType::String:
        return field.AsString().trimmed();
    case TFieldType::DateTime:
        return field.AsDateTime();
    default:
        return field.AsInteger();
    }
}
