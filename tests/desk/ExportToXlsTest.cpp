// The worksheet file, read back record by record.
#include "WorksheetCells.h"
#include "data/ClientDataSet.h"
#include "platform/ExportToXls.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace Worksheet;

// Exports one row with a value in each of five field types and one row of NULLs, then compares
// every cell record's type, position and value with a table.
TEST(ExportToXls, WritesTheRecordsReadersExpect) {
    TClientDataSet ds;
    ds.AddFieldDef(QStringLiteral("卡号"), TFieldType::String, 20);
    ds.AddFieldDef(QStringLiteral("次数"), TFieldType::Integer);
    ds.AddFieldDef(QStringLiteral("金额"), TFieldType::Float);
    ds.AddFieldDef(QStringLiteral("时间"), TFieldType::DateTime);
    ds.AddFieldDef(QStringLiteral("大数"), TFieldType::Int64);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("卡号")).SetAsString(QStringLiteral("张三C001"));
    ds.FieldByName(QStringLiteral("次数")).SetAsInteger(-7);
    ds.FieldByName(QStringLiteral("金额")).SetAsFloat(12.5);
    ds.FieldByName(QStringLiteral("时间")).SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10)));
    ds.FieldByName(QStringLiteral("大数")).SetAsLargeInt(5000000000LL);
    ds.Post();
    ds.Append();  // a row of NULLs
    ds.Post();

    QTemporaryDir dir;
    const QString path = dir.filePath("导出.xls");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));  // an existing file is replaced, not overwritten in part
    old.close();
    // The callback is expected once for each of the two data rows and not for the header.
    int breaths = 0;
    ASSERT_EQ(ExportToXls(path, true, ds, [&] { ++breaths; }), QString());
    EXPECT_EQ(breaths, 2);

    const auto records = ReadRecords(path);
    // Two opening records, then three rows of five cells (header, values, NULLs), then one closing
    // record: 2 + 15 + 1 = 18. A wrong count has to stop the test, because the loop below indexes
    // up to records[16].
    ASSERT_EQ(records.size(), 2u + 5u * 3u + 1u);
    EXPECT_EQ(records[0].type, 0x0809);
    EXPECT_EQ(records[0].data, QByteArray::fromHex("0000100000000000"));
    EXPECT_EQ(records[1].type, 0x0042);
    EXPECT_EQ(Word(records[1].data, 0), 936);
    EXPECT_EQ(records.back().type, 0x000A);
    EXPECT_TRUE(records.back().data.isEmpty());

    struct Expected {
        quint16 type;
        int row, column;
        QString value;
    };
    // Integers go out as 0x027E and floats as 0x0203; text, date-time and Int64 all become text in
    // 0x0204, so 5000000000 keeps its digits. A NULL becomes 0 in the two number types and empty
    // text in the others.
    const Expected cells[] = {
        {0x0204, 0, 0, "卡号"},       {0x0204, 0, 1, "次数"}, {0x0204, 0, 2, "金额"},
        {0x0204, 0, 3, "时间"},       {0x0204, 0, 4, "大数"}, {0x0204, 1, 0, "张三C001"},
        {0x027E, 1, 1, "-7"},         {0x0203, 1, 2, "12.5"}, {0x0204, 1, 3, "2024-05-01 13:45:10"},
        {0x0204, 1, 4, "5000000000"}, {0x0204, 2, 0, ""},     {0x027E, 2, 1, "0"},
        {0x0203, 2, 2, "0"},          {0x0204, 2, 3, ""},     {0x0204, 2, 4, ""},
    };
    for (size_t i = 0; i < std::size(cells); ++i) {
        const Record& r = records[2 + i];
        EXPECT_EQ(r.type, cells[i].type) << i;
        const Cell c = Decode(r);
        EXPECT_EQ(c.row, cells[i].row) << i;
        EXPECT_EQ(c.column, cells[i].column) << i;
        EXPECT_EQ(c.value, cells[i].value) << i;
    }
}

// A sheet's row field is 16 bits: past 65,536 rows the records go on in a next sheet
// under the same header, and the sheets are listed in a workbook before them.
TEST(ExportToXls, RowsPastASheetGoOnInTheNextSheet) {
    struct Case {
        int records;
        std::vector<int> rowsPerSheet;  // header included
    };
    // The header takes one of a sheet's 65,536 rows, leaving 65,535 for data. So 65,535 records
    // just fill one sheet, while 65,537 leave two over, which with their repeated header make
    // three rows in the second.
    for (const Case& c : {Case{65535, {65536}}, Case{65537, {65536, 3}}}) {
        TClientDataSet ds;
        ds.AddFieldDef(QStringLiteral("序号"), TFieldType::Integer);
        ds.AddFieldDef(QStringLiteral("姓名"), TFieldType::String, 20);
        ds.CreateDataSet();
        for (int i = 1; i <= c.records; ++i) ds.AppendRecord({i, QStringLiteral("会员%1").arg(i)});
        QTemporaryDir dir;
        const QString path = dir.filePath("big.xls");
        ASSERT_EQ(ExportToXls(path, true, ds), QString()) << c.records;

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const auto records = ReadRecords(path);
        std::vector<size_t> sheetStarts;  // indexes of the sheets' beginning records
        std::vector<quint32> listed;      // where the workbook says its sheets begin
        for (size_t i = 0; i < records.size(); ++i) {
            // The word at offset 2 separates the two uses of this record type: 0x0010 begins a
            // sheet, 0x0005 the workbook. The 0x0085 records give byte offsets in the file, not
            // record indexes, so the two lists are compared only in length.
            if (records[i].type == 0x0809 && Word(records[i].data, 2) == 0x0010) sheetStarts.push_back(i);
            if (records[i].type == 0x0085) listed.push_back(qFromLittleEndian<quint32>(records[i].data.constData()));
        }
        ASSERT_EQ(sheetStarts.size(), c.rowsPerSheet.size()) << c.records;
        if (c.rowsPerSheet.size() == 1) {
            EXPECT_EQ(sheetStarts[0], 0u) << "a file that fits one sheet stays a plain worksheet";
            EXPECT_TRUE(listed.empty());
        } else {
            EXPECT_EQ(Word(records[0].data, 2), 0x0005) << "a workbook begins with its sheet list";
            ASSERT_EQ(listed.size(), sheetStarts.size());
            // Read in little-endian pairs: type 0x0809, length 8, then the record's data with
            // 0x0010 at offset 2, so each listed offset must hit the first byte of a sheet.
            for (quint32 at : listed) EXPECT_EQ(bytes.mid(at, 8), QByteArray::fromHex("0908080000001000")) << at;
        }

        // Not reset between sheets, so a record lost or repeated at the break fails.
        int next = 1;  // the number expected in the next data row
        for (size_t s = 0; s < sheetStarts.size(); ++s) {
            const size_t end = s + 1 < sheetStarts.size() ? sheetStarts[s + 1] : records.size();
            int rows = 0;
            for (size_t i = sheetStarts[s]; i < end; ++i) {
                if (records[i].type != kLabel && records[i].type != kRk) continue;
                const Cell cell = Decode(records[i]);
                ASSERT_EQ(cell.row, rows) << "sheet " << s;
                // A row's number is checked in column 0 and its name in column 1, where next moves
                // on, so the cells must come in column order.
                if (cell.row == 0)
                    EXPECT_EQ(cell.value, cell.column == 0 ? QStringLiteral("序号") : QStringLiteral("姓名"));
                else if (cell.column == 0)
                    EXPECT_EQ(cell.value, QString::number(next));
                else
                    EXPECT_EQ(cell.value, QStringLiteral("会员%1").arg(next++));
                if (cell.column == 1) ++rows;
            }
            EXPECT_EQ(rows, c.rowsPerSheet[s]) << "sheet " << s;
        }
        EXPECT_EQ(next, c.records + 1);
        EXPECT_EQ(records.back().type, 0x000A);
    }
}

// An empty result means success, so a target in a folder that does not exist must give some text.
TEST(ExportToXls, AFileThatCannotBeWrittenSaysWhy) {
    TClientDataSet ds;
    ds.AddFieldDef("a", TFieldType::String);
    ds.CreateDataSet();
    EXPECT_FALSE(ExportToXls("/nonexistent-folder/x.xls", true, ds).isEmpty());
}

}  // namespace
