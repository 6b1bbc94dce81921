/*
 * Decodes the whole file to text, then walks it once character by character, filling a SheetGrid.
 * The state is the current row and column, the field collected so far and whether a quote is open;
 * endField and endLine store a field and advance that state. The loop stops early when the grid
 * declines a cell or row, and the result comes from grid.Take().
 */
#include "platform/CsvWorksheet.h"

#include "common/Gbk.h"
#include "platform/SheetGrid.h"

#include <QStringDecoder>
#include <utility>

namespace {

// UTF-8 when the bytes are valid UTF-8, else GBK as Chinese spreadsheets save; null when neither.
QString DecodeText(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // An empty file must give an empty but non-null string, because ReadCsv takes null to mean
    // undecodable.
    if (!utf8.hasError()) return text.isNull() ? QString("") : text;
    const auto gbk = quorvel::gbkToUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
    return gbk ? QString::fromStdString(*gbk) : QString();
}

}  // namespace

Worksheet ReadCsv(const QByteArray& bytes, const WorksheetLimits& limits) {
    if (bytes.size() > limits.partBytes) return Worksheet::FileTooLarge(limits);
    const QString text = DecodeText(bytes);
    if (text.isNull())
        return Worksheet::Failed(WorksheetFault::NotAWorkbook,
                                 QStringLiteral("不是 CSV 文件：文字既不是 UTF-8 也不是 GBK"));

    SheetGrid grid(limits);
    qint64 row = 0, column = 0;
    QString field;
    bool quoted = false;       // inside a quoted field
    bool lineHasText = false;  // the current line has begun
    // The exchange empties the field for the next one while storing it.
    const auto endField = [&] { return grid.Put(row, column++, std::exchange(field, QString())); };
    const auto endLine = [&] {
        const bool kept = endField() && grid.EndRowAt(row);
        ++row;
        column = 0;
        lineHasText = false;
        return kept;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != '"') {
                // Commas and line breaks land here as plain text while a quote is open.
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // A doubled quote stands for one, and the second is skipped: "a""b" gives a"b.
                field += c;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            lineHasText = true;
        } else if (c == ',') {
            lineHasText = true;
            if (!endField()) break;
        } else if (c == '\r' || c == '\n') {
            // CR LF is one line end; without the skip, the LF would add an empty row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (!endLine()) break;
        } else {
            field += c;
            lineHasText = true;
        }
    }
    // Early stops happen only outside quotes, so an open quote here means the text ran out.
    if (quoted)
        return Worksheet::Failed(WorksheetFault::Damaged,
                                 QStringLiteral("CSV 文件已损坏：第 %1 行的引号没有结束").arg(row + 1));
    // Stores a last line lacking a line break; after a final break the flag is false, so no extra
    // row appears.
    if (lineHasText) endLine();
    return grid.Take();
}
