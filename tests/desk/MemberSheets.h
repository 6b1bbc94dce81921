/*
 * Turns one table of strings into the bytes of a chosen file format, so that a test can feed the
 * same rows through every reader. Save names the file and writes what Bytes returns, and Bytes
 * picks the builder for the kind. The workbook builders lay out the cells and leave the container
 * to WorkbookFiles, while GBK is the UTF-8 CSV converted afterwards. Nothing is kept between
 * calls.
 */
#pragma once
// The same member rows saved as each kind of file the import reads: an .xls as
// Excel stores it (whole numbers as number cells), an .xlsx, and a .csv in UTF-8
// or in GBK.
#include "WorkbookFiles.h"
#include "common/Gbk.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace MemberSheets {

enum class Kind { Xls, Xlsx, CsvUtf8, CsvGbk };

// Both CSV kinds share one ending, so files of the two need different base names in the same
// directory; Name tells them apart.
inline const char* Extension(Kind kind) {
    switch (kind) {
    case Kind::Xls: return "xls";
    case Kind::Xlsx: return "xlsx";
    default: return "csv";
    }
}

inline const char* Name(Kind kind) {
    switch (kind) {
    case Kind::Xls: return "xls";
    case Kind::Xlsx: return "xlsx";
    case Kind::CsvUtf8: return "csv-utf8";
    default: return "csv-gbk";
    }
}

inline QByteArray XmlEscaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

inline QByteArray XlsxOf(const QList<QStringList>& rows) {
    QByteArray data;
    for (int r = 0; r < rows.size(); ++r) {
        data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            // An empty field gets no cell at all, so a reader has to place cells by their
            // reference and not by counting them.
            if (rows[r][c].isEmpty()) continue;
            // One letter is enough for columns 0 to 25. Row index 1, column index 10 gives "K2".
            const QByteArray ref = QByteArray(1, char('A' + c)) + QByteArray::number(r + 1);
            // xml:space="preserve" keeps blanks at the ends of a value, which the trimming tests
            // depend on.
            data += R"(<c r=")" + ref + R"(" t="inlineStr"><is><t xml:space="preserve">)" + XmlEscaped(rows[r][c]) +
                    "</t></is></c>";
        }
        data += "</row>";
    }
    return WorkbookFiles::Xlsx(data);
}

inline QByteArray XlsOf(const QList<QStringList>& rows) {
    std::vector<WorkbookFiles::XlsCell> cells;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& text = rows[r][c];
            if (text.isEmpty()) continue;
            bool whole = false;
            const int number = text.toInt(&whole);
            // A field becomes a number only if printing it again gives the same text. "30" does;
            // "007" would come back as "7", and "13800000001" does not fit an int, so both stay
            // text.
            if (whole && text == QString::number(number))
                cells.push_back({quint16(r), quint16(c), 0, WorkbookFiles::XlsCell::Number, {}, double(number)});
            else
                cells.push_back({quint16(r), quint16(c), 0, WorkbookFiles::XlsCell::Text, text});
        }
    return WorkbookFiles::Xls(cells);
}

inline QByteArray CsvOf(const QList<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (QString field : row) {
            // A comma, quote or line break would split the field, so it is quoted and its inner
            // quotes doubled: a"b becomes "a""b".
            if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))
                field = '"' + field.replace("\"", "\"\"") + '"';
            fields << field;
        }
        lines << fields.join(',');
    }
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

inline QByteArray Bytes(Kind kind, const QList<QStringList>& rows) {
    switch (kind) {
    case Kind::Xls: return XlsOf(rows);
    case Kind::Xlsx: return XlsxOf(rows);
    case Kind::CsvUtf8: return CsvOf(rows);
    default: return QByteArray::fromStdString(quorvel::utf8ToGbk(CsvOf(rows).toStdString()));
    }
}

// Writes the rows as `kind` into dir and returns the file's path.
inline QString Save(const QString& dir, const QString& baseName, Kind kind, const QList<QStringList>& rows) {
    const QString path = dir + "/" + baseName + "." + Extension(kind);
    QFile file(path);
    // The file object closes when the function returns, so the caller gets the path of a finished
    // file.
    if (file.open(QIODevice::WriteOnly)) file.write(Bytes(kind, rows));
    return path;
}

}  // namespace MemberSheets
