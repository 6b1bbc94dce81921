/*
 * Imports members from a worksheet in stages, each of which can end the import before anything is
 * written. ImportMembers reads the file, MemberRows cuts the sheet into cleaned rows, and the
 * category and level of each row are checked against ID sets loaded from the database.
 * MemberInsert then turns the rows into statements that go out as a single batch.
 */
#include "admin/MemberImport.h"

#include "data/CallRunner.h"
#include "data/DbAccessor.h"
#include "data/QuotedStr.h"
#include "platform/WorksheetReader.h"

#include <QSet>

namespace {

constexpr int kColumns = 11;
// Zero-based positions in MemberRow::values, which keeps the order of the sheet's columns.
constexpr int kCategoryColumn = 2;
constexpr int kLevelColumn = 3;

// The IDs of a table's rows, as the integers the import's cells must name.
bool ReadIds(TDBAccessor& dba, const QString& select, QSet<qint64>& ids) {
    TClientDataSet rows;
    if (!dba.ReadDataset(select, rows)) return false;
    for (rows.First(); !rows.Eof(); rows.Next()) ids.insert(rows.Fields(0).AsLargeInt());
    return true;
}

// Compared as numbers, so "03" names ID 3, while an empty cell, "3.5" or "abc" fails the
// conversion and names nothing.
bool Names(const QSet<qint64>& ids, const QString& cell) {
    bool whole = false;
    const qint64 id = cell.toLongLong(&whole);
    return whole && ids.contains(id);
}

QString Failed(const QString& why) {
    return QStringLiteral("Excel表格人员数据导入失败：%1\n没有导入任何人员数据。").arg(why);
}

}  // namespace

QString replaceenter(const QString& text) {
    QString result = text;
    result.remove(QChar('\r'));
    result.remove(QChar('\n'));
    return result;
}

QList<MemberRow> MemberRows(const Worksheet& sheet) {
    QList<MemberRow> members;
    // Index 0 holds the captions. The index is zero-based and sheetRow one-based, so the first
    // member has i = 1 and sheetRow 2, the number Excel shows.
    for (int i = 1; i < sheet.rows.size(); ++i) {
        const QStringList& cells = sheet.rows[i];
        if (cells.value(0).trimmed().isEmpty()) break;
        MemberRow row{i + 1, {}};
        for (int column = 0; column < kColumns; ++column) {
            // value() yields an empty string past the end of a short row, so each member gets all
            // eleven values and later indexing stays in range.
            QString value = replaceenter(cells.value(column));
            // The card numbers and the name are kept exactly as typed.
            if (column != 0 && column != 1 && column != 4) value = value.trimmed();
            row.values << value;
        }
        members << row;
    }
    return members;
}

QString MemberInsert(const MemberRow& row) {
    QStringList literals;
    // The values are joined in sheet order, so the column list below must keep that same order.
    for (const QString& value : row.values) literals << QuotedStr(value);
    return "insert into Employee(CardId,CardFaceNo,DepId,levelid,name,mobile,Sex,Age,principal,Address,Remark)  values(" +
           literals.join(',') + ") ";
}

MemberImportOutcome ImportMembers(TDBAccessor& dba, const QString& path) {
    Worksheet sheet;
    // The lambda fills the local sheet by reference, and the next line already needs the result.
    RunBlocking([&] { sheet = ReadWorksheet(path); });
    if (!sheet.ok()) return {false, 0, Failed(QStringLiteral("无法读取文件 %1（%2）。").arg(path, sheet.error))};
    const QList<MemberRow> members = MemberRows(sheet);
    if (members.isEmpty())
        return {false, 0, Failed(QStringLiteral("文件 %1 从第2行起没有人员数据。").arg(path))};

    // Loaded once up front, so that checking a row is a set lookup and not a query.
    QSet<qint64> categories, levels;
    if (!ReadIds(dba, QStringLiteral("select ID from Department"), categories) ||
        !ReadIds(dba, QStringLiteral("select Id from CardLevel"), levels))
        return {false, 0, QStringLiteral("Excel表格人员数据导入失败，请稍后再试！")};
    // All rows are checked before the first statement is built; the first bad row ends the import
    // and is named in the message.
    for (const MemberRow& row : members) {
        if (!Names(categories, row.values[kCategoryColumn]))
            return {false, 0,
                    Failed(QStringLiteral("第%1行的会员类别编号“%2”不存在。")
                               .arg(row.sheetRow)
                               .arg(row.values[kCategoryColumn]))};
        if (!Names(levels, row.values[kLevelColumn]))
            return {false, 0,
                    Failed(QStringLiteral("第%1行的会员卡等级编号“%2”不存在。")
                               .arg(row.sheetRow)
                               .arg(row.values[kLevelColumn]))};
    }

    QStringList statements;
    statements.reserve(members.size());
    for (const MemberRow& row : members) statements << MemberInsert(row);
    if (!dba.ExecuteBatchSql(statements))
        return {false, 0, QStringLiteral("Excel表格人员数据导入失败，请稍后再试！")};
    return {true, int(members.size()), QStringLiteral("Excel表格人员数据导入完成！")};
}
