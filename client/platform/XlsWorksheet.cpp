/*
 * Reads the first sheet of an .xls through FreeXL. The file's size, signature and directory are
 * checked on its raw bytes before the library opens it by path; then password, sheet count and
 * dimensions are queried, and the cells are put into a SheetGrid row by row. Each failure returns
 * at once with a fault and a message for the operator.
 */
#include "platform/XlsWorksheet.h"

#include "platform/CellText.h"
#include "platform/CompoundFileCheck.h"
#include "platform/SheetGrid.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace {

// Every .xls Excel writes is a compound file, which begins so.
const QByteArray kCompoundFileSignature = QByteArray::fromHex("D0CF11E0A1B11AE1");

// Closes the workbook on every way out of ReadXls, early returns included; a handle still null is
// left alone.
class FreeXlHandle {
public:
    ~FreeXlHandle() {
        if (handle) freexl_close(handle);
    }
    const void* handle = nullptr;
};

// Serves failed cell reads as well as failed opens. Codes not listed count as damage, and the
// number goes into the message so that the cause can be traced.
Worksheet OpenFailure(int code, const QString& path) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return Worksheet::Failed(WorksheetFault::CannotOpen, QStringLiteral("无法打开文件 ") + path);
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return Worksheet::Failed(WorksheetFault::NotAWorkbook, QStringLiteral("不是 xls 工作簿"));
    case FREEXL_INSUFFICIENT_MEMORY:
        return Worksheet::Failed(WorksheetFault::TooLarge, QStringLiteral("xls 文件太大，内存不够"));
    default:
        return Worksheet::Failed(WorksheetFault::Damaged, QStringLiteral("xls 文件已损坏（%1）").arg(code));
    }
}

// Text is copied out of the library's buffer, so the result stays valid after the workbook is
// closed. Empty cells and unknown types give an empty string.
QString CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATETIME: {
        // Midnight shows as the date alone, as the other kinds of file do.
        const QString text = QString::fromUtf8(cell.value.text_value);
        // The suffix with its leading space is 9 characters: "2024-05-01 00:00:00" becomes
        // "2024-05-01", while a time such as 08:30:00 stays.
        return text.endsWith(QStringLiteral(" 00:00:00")) ? text.left(text.size() - 9) : text;
    }
    default:
        return {};
    }
}

}  // namespace

Worksheet ReadXls(const QString& path, const WorksheetLimits& limits) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Worksheet::Failed(WorksheetFault::CannotOpen, QStringLiteral("无法打开文件 ") + path);
    // Tested before readAll, which would otherwise take a file of any size into memory.
    if (file.size() > limits.partBytes) return Worksheet::FileTooLarge(limits);
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(kCompoundFileSignature))
        return Worksheet::Failed(WorksheetFault::NotAWorkbook, QStringLiteral("不是 xls 工作簿"));
    if (!CompoundFileDirectoryIsSound(bytes))
        return Worksheet::Failed(WorksheetFault::Damaged, QStringLiteral("xls 文件已损坏：文件的目录不完整"));
    file.close();

    FreeXlHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK) return OpenFailure(opened, path);
    unsigned int password = 0, sheets = 0;
    // Asked before any sheet is touched, so the operator hears of the password rather than of
    // damage.
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        return Worksheet::Failed(WorksheetFault::CannotOpen, QStringLiteral("xls 工作簿有密码保护，无法读取"));
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return Worksheet::Failed(WorksheetFault::NoWorksheet, QStringLiteral("工作簿中没有工作表"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Dimensions and cell reads refer to the active worksheet, so selecting index 0 has to come
    // first.
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK)
        return Worksheet::Failed(WorksheetFault::Damaged, QStringLiteral("xls 文件已损坏：读不出第一个工作表"));

    SheetGrid grid(limits);
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            const int read = freexl_get_cell_value(xls.handle, row, column, &cell);
            // One unreadable cell refuses the whole sheet; rows already gathered are dropped
            // rather than returned as if complete.
            if (read != FREEXL_OK) return OpenFailure(read, path);
            // When the grid refuses a cell, reading stops and the grid's own result is the answer.
            if (!grid.Put(row, column, CellText(cell))) return grid.Take();
        }
    }
    // A sheet with no rows or columns skips the loops and comes straight here.
    return grid.Take();
}
