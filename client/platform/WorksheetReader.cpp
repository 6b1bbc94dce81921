/*
 * Picks a reader by the file name's ending, not by its content. An .xls goes to its reader by
 * path, while .xlsx and .csv are first loaded whole by ReadBytes, whose refusal is returned
 * unchanged.
 */
#include "platform/WorksheetReader.h"

#include "platform/CsvWorksheet.h"
#include "platform/XlsWorksheet.h"
#include "platform/XlsxWorksheet.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The whole file, when it opens and is no larger than the limit; otherwise why not.
Worksheet ReadBytes(const QString& path, const WorksheetLimits& limits, QByteArray& bytes) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Worksheet::Failed(WorksheetFault::CannotOpen, QStringLiteral("无法打开文件 ") + path);
    if (file.size() > limits.partBytes) return Worksheet::FileTooLarge(limits);
    // One byte more than allowed is asked for, so a file that grew after the size check, or
    // reported too small a size, is still noticed without reading it all.
    bytes = file.read(limits.partBytes + 1);
    if (bytes.size() > limits.partBytes) return Worksheet::FileTooLarge(limits);
    return {};
}

}  // namespace

Worksheet ReadWorksheet(const QString& path, const WorksheetLimits& limits) {
    const QString kind = QFileInfo(path).suffix().toLower();
    if (kind == u"xls") return ReadXls(path, limits);
    if (kind != u"xlsx" && kind != u"csv")
        return Worksheet::Failed(WorksheetFault::NotAWorkbook,
                                 QStringLiteral("不认识的文件类型：只能读 .xls、.xlsx 和 .csv 文件"));
    QByteArray bytes;
    if (Worksheet refused = ReadBytes(path, limits, bytes); !refused.ok()) return refused;
    return kind == u"csv" ? ReadCsv(bytes, limits) : ReadXlsx(bytes, limits);
}
