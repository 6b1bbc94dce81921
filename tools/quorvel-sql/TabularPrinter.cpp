/*
 * Prints a dataset by walking it from the first row to the end, turning each field into text by
 * its type. Column names and strings are escaped, so a record stays on one line and its tabs only
 * separate values. The walk moves the dataset's own cursor and leaves it at the end.
 */
#include "TabularPrinter.h"

#include <QLocale>
#include <QStringList>
#include <QTextStream>

#include "data/ClientDataSet.h"

namespace {

QString Escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Doubling the backslash keeps a typed \t, printed as \\t, distinct from a real tab.
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString FormatFieldValue(TClientDataSet& dataSet, int field) {
    const TField f = dataSet.Fields(field);
    if (f.IsNull()) return QStringLiteral("NULL");
    switch (f.DataType()) {
    case TFieldType::Integer:
    case TFieldType::Int64:
        return QString::number(f.AsLargeInt());
    case TFieldType::Boolean:
        return f.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TFieldType::Float:
        // The fewest digits that read back as the same double, so 0.1 prints as 0.1.
        return QString::number(f.AsFloat(), 'g', QLocale::FloatingPointShortest);
    case TFieldType::DateTime:
        return f.AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case TFieldType::Blob:
        return QStringLiteral("0x") + QString::fromLatin1(f.AsBytes().toHex());
    // Listed instead of using a default, so a compiler can warn when a new field type is not
    // handled.
    case TFieldType::String:
    case TFieldType::Dataset:
        break;
    }
    return Escape(f.AsString());
}

}  // namespace

void PrintDataSet(TClientDataSet& dataSet, QTextStream& out) {
    QStringList line;
    for (const TFieldDef& def : dataSet.FieldDefs()) line << Escape(def.name);
    out << line.join(QLatin1Char('\t')) << '\n';
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        line.clear();
        for (int i = 0; i < dataSet.FieldCount(); ++i) line << FormatFieldValue(dataSet, i);
        out << line.join(QLatin1Char('\t')) << '\n';
    }
}
