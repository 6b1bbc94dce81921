/*
 * Feeds one input to the worksheet readers and returns the first rule a result breaks. The bytes
 * are read as .csv, as a whole .xlsx, as the XML inside a freshly built .xlsx, and last from a
 * file named .xls. Each result goes through Judge under the same limits; accepted .csv rows are
 * also written out and read again.
 */
#include "fuzz/WorksheetCheck.h"

#include "fuzz/ZipParts.h"
#include "platform/CsvWorksheet.h"
#include "platform/WorksheetReader.h"
#include "platform/XlsxWorksheet.h"

#include <QFile>

namespace quorvel::fuzz {
namespace {

// A refusal passes when it has an error text and no rows, so random bytes are no fault in
// themselves. Accepted rows must have no error and keep within both limits.
std::optional<std::string> Judge(const char* kind, const Worksheet& sheet, const WorksheetLimits& limits) {
    const std::string as = std::string("read as ") + kind + ": ";
    if (!sheet.ok()) {
        if (sheet.error.isEmpty()) return as + "refused without an error";
        if (!sheet.rows.isEmpty()) return as + "refused but answered rows";
        return std::nullopt;
    }
    if (!sheet.error.isEmpty()) return as + "an error with the rows: " + sheet.error.toStdString();
    if (sheet.rows.size() > limits.rows) return as + "more rows than the limit";
    qint64 cells = 0;
    for (const QStringList& row : sheet.rows) {
        cells += row.size();
        // Readers must cut empty cells at a row's end: {"a", ""} is a fault, {"", "a"} is not. An
        // empty row may stand between others but not last.
        if (!row.isEmpty() && row.back().isEmpty()) return as + "a row ending in an empty cell";
    }
    if (cells > limits.cells) return as + "more cells than the limit";
    if (!sheet.rows.isEmpty() && sheet.rows.back().isEmpty()) return as + "an empty last row";
    return std::nullopt;
}

// The rows as a .csv writer would put them: every field quoted, UTF-8 with its mark.
QByteArray AsCsv(const QList<QStringList>& rows) {
    QByteArray csv = "\xEF\xBB\xBF";
    for (const QStringList& row : rows) {
        QStringList fields;
        // The loop takes a copy because replace changes the field in place: a"b is written as
        // "a""b".
        for (QString field : row) fields << '"' + field.replace('"', "\"\"") + '"';
        csv += fields.join(',').toUtf8() + "\r\n";
    }
    return csv;
}

// A workbook whose shared strings, styles and first sheet are all the input: mutated
// zip bytes seldom pass the zip's checksums, so the XML is fuzzed in parts it can reach.
QByteArray WorkbookOfParts(const QByteArray& xml) {
    // The id rId1 has to match in the workbook and its relationships, as it leads from the sheet's
    // entry to worksheets/sheet1.xml.
    return ZipParts({{"xl/workbook.xml",
                      R"(<workbook xmlns:r="r"><sheets><sheet name="a" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
                     {"xl/_rels/workbook.xml.rels",
                      R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
                     {"xl/sharedStrings.xml", xml},
                     {"xl/styles.xml", xml},
                     {"xl/worksheets/sheet1.xml", xml}});
}

}  // namespace

std::optional<std::string> WorksheetCheck::check(std::string_view bytes) {
    const QByteArray data(bytes.data(), qsizetype(bytes.size()));

    const Worksheet csv = ReadCsv(data, kLimits);
    if (auto fault = Judge("csv", csv, kLimits)) return fault;
    if (csv.ok()) {
        // Quoting makes the text longer, so the last limit is raised: a,b is 3 bytes, but 12 with
        // the mark, four quotes and the line end. Rows and cells keep their limits, since their
        // number must not change.
        const Worksheet again = ReadCsv(AsCsv(csv.rows), WorksheetLimits{kLimits.rows, kLimits.cells, 1 << 30});
        if (again.rows != csv.rows) return "csv rows written out read back differently";
    }

    if (auto fault = Judge("xlsx", ReadXlsx(data, kLimits), kLimits)) return fault;
    if (auto fault = Judge("xlsx parts", ReadXlsx(WorkbookOfParts(data), kLimits), kLimits)) return fault;

    // FreeXL reads files only.
    const QString path = dir_.filePath("input.xls");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return "cannot write " + path.toStdString();
    // Closing flushes what QFile still buffers, so the reader, which opens the path itself, finds
    // the whole input.
    file.close();
    return Judge("xls", ReadWorksheet(path, kLimits), kLimits);
}

}  // namespace quorvel::fuzz
