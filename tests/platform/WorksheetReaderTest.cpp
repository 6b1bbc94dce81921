// The worksheet reader on files made here from known cells, and on damaged and
// hostile ones, which must come back as errors within the limits.
#include "WorkbookFiles.h"
#include "platform/CsvWorksheet.h"
#include "platform/WorksheetReader.h"
#include "platform/XlsxWorksheet.h"

#include "common/Gbk.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

// gtest finds this by argument-dependent lookup, so it stands in the enum's namespace and not in
// the unnamed one below.
inline void PrintTo(WorksheetFault fault, std::ostream* os) { *os << "fault " << int(fault); }

namespace {

using Rows = QList<QStringList>;
using namespace WorkbookFiles;

// Gives a failure message either the error or the rows in brackets: a row of a and b followed by
// an empty row reads [a|b][].
std::string Show(const Worksheet& sheet) {
    if (!sheet.ok()) return "error: " + sheet.error.toStdString();
    std::string text;
    for (const QStringList& row : sheet.rows) text += "[" + row.join('|').toStdString() + "]";
    return text;
}

class WorksheetFiles : public testing::Test {
protected:
    // The QFile goes out of scope on return, which closes it, so the reader sees all bytes. A
    // second call with the same name replaces the contents. The check is EXPECT because ASSERT
    // needs a void function.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

// --- .xlsx ---

TEST(Xlsx, ReadsSharedAndInlineStringsNumbersAndDatesAsShown) {
    // Cells name these by position. Item 1 is split into two runs that must be joined to 姓名
    // without the phonetic text, and item 2 must keep its outer blanks.
    const QByteArray shared =
        R"(<si><t>卡号</t></si><si><r><t>姓</t></r><r><t>名</t></r><rPh sb="0" eb="1"><t>xing</t></rPh></si>)"
        R"(<si><t xml:space="preserve"> 张三 </t></si>)";
    // C2 is serial 45000 in a date style, 2023-03-15; the half in D2 adds 12:00:00. F2 has the
    // format with the quoted word and must stay 42. Row 3 is absent and must come back empty. In
    // row 4, A and B become empty texts, the cell without a reference follows C4 and so is D4, and
    // the midnight in F4 is dropped.
    const QByteArray sheet =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>生日</t></is></c></row>)"
        R"(<row r="2"><c r="A2"><v>13800138000</v></c><c r="B2" t="s"><v>2</v></c><c r="C2" s="1"><v>45000</v></c>)"
        R"(<c r="D2" s="2"><v>36526.5</v></c><c r="E2"><v>3.5</v></c><c r="F2" s="3"><v>42</v></c><c r="G2" s="4"><v>0.1</v></c></row>)"
        R"(<row r="4"><c r="C4" t="b"><v>1</v></c><c t="str"><f>A1</f><v>x</v></c><c r="F4" t="d"><v>2024-02-29T00:00:00</v></c></row>)";
    const Worksheet read = ReadXlsx(Xlsx(sheet, shared));
    const Rows expected{{"卡号", "姓名", "生日"},
                        {"13800138000", " 张三 ", "2023-03-15", "2000-01-01 12:00:00", "3.5", "42", "0.1"},
                        {},
                        {"", "", "TRUE", "x", "", "2024-02-29"}};
    EXPECT_EQ(read.rows, expected) << Show(read);
}

TEST(Xlsx, CountsDatesFrom1904WhenTheWorkbookSaysSo) {
    // Both cells use date style 1, and serial 0 is the first day of this calendar. They carry no
    // references, so they are placed from left to right.
    const Worksheet read = ReadXlsx(Xlsx(R"(<row><c s="1"><v>0</v></c><c s="1"><v>1</v></c></row>)", {}, true));
    EXPECT_EQ(read.rows, Rows({{"1904-01-01", "1904-01-02"}})) << Show(read);
}

TEST(Xlsx, ReadsTheFirstSheetOfTheWorkbookWhereverItsPartLies) {
    Parts parts = XlsxParts({});
    // Sheet b comes first although its sheetId is higher and its part is not sheet1.xml, so the
    // order in the workbook must decide. Its target starts at the package root, the other is
    // relative to xl/. sheet1.xml stays in the package without rows, so reading it by mistake
    // would not give the expected row.
    parts[1].second = Workbook(R"(<sheet name="b" sheetId="2" r:id="rId7"/><sheet name="a" sheetId="1" r:id="rId1"/>)");
    parts[2].second = Relations(R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
                                R"(<Relationship Id="rId7" Target="/xl/worksheets/other.xml"/>)");
    parts.push_back({"xl/worksheets/other.xml", SheetXml(R"(<row><c t="inlineStr"><is><t>first</t></is></c></row>)")});
    const Worksheet read = ReadXlsx(ZipParts(parts));
    EXPECT_EQ(read.rows, Rows({{"first"}})) << Show(read);
}

struct Refusal {
    const char* name;
    QByteArray bytes;
    WorksheetFault fault;
    // In order: rows, cells and bytes, as the cases below use them; left out, the reader's
    // defaults apply.
    WorksheetLimits limits = {};
};
// The instantiation below gives no name function, so gtest numbers the cases, and this text tells
// which one failed.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class XlsxRefusals : public testing::TestWithParam<Refusal> {};

// The exact fault is compared, so a file refused for another reason fails the test, and rows read
// before the fault was found must not be handed out.
TEST_P(XlsxRefusals, AnswerAnErrorAndNoRows) {
    const Worksheet read = ReadXlsx(GetParam().bytes, GetParam().limits);
    EXPECT_EQ(read.fault, GetParam().fault) << Show(read);
    EXPECT_FALSE(read.error.isEmpty());
    EXPECT_TRUE(read.rows.isEmpty());
}

Parts Without(Parts parts, const QString& name) {
    std::erase_if(parts, [&](const auto& p) { return p.first == name; });
    return parts;
}

// Replaces contents in place and adds nothing: a name that is not in the list leaves it unchanged.
Parts WithPart(Parts parts, const QString& name, const QByteArray& bytes) {
    for (auto& p : parts)
        if (p.first == name) p.second = bytes;
    return parts;
}

// The first match of the name is in the part's local header; the central directory repeats it at
// the end of the file. The xor changes the byte whatever its value.
QByteArray Flipped(QByteArray bytes, const QByteArray& inside) {
    // A byte changed inside the compressed data of the part whose name is given.
    const qsizetype at = bytes.indexOf(inside) + inside.size() + 40;
    bytes[at] = char(bytes[at] ^ 0x55);
    return bytes;
}

const QByteArray kTwoCells = R"(<row><c><v>1</v></c><c><v>2</v></c></row>)";

// Cutting at 300 bytes loses the central directory, without which the zip cannot be listed. Shared
// string 3 is asked of a table with one. XFD1 is column 16384, so one stored cell would need a row
// of 16384 cells against a limit of 1000. The 2 MB of blanks meet a limit of 1 MB, and four
// strings a limit of three cells. The case of row 1048576 runs with the default limits.
INSTANTIATE_TEST_SUITE_P(
    Files, XlsxRefusals,
    testing::Values(Refusal{"not a zip", "PK but not really a zip at all", WorksheetFault::NotAWorkbook},
                    Refusal{"empty", {}, WorksheetFault::NotAWorkbook},
                    Refusal{"a zip without a workbook", ZipParts({{"hello.txt", "hi"}}), WorksheetFault::NotAWorkbook},
                    Refusal{"cut short", Xlsx(kTwoCells).left(300), WorksheetFault::NotAWorkbook},
                    Refusal{"no sheets", ZipParts(WithPart(XlsxParts(kTwoCells), "xl/workbook.xml", Workbook({}))),
                            WorksheetFault::NoWorksheet},
                    Refusal{"sheet part missing", ZipParts(Without(XlsxParts(kTwoCells), "xl/worksheets/sheet1.xml")),
                            WorksheetFault::Damaged},
                    Refusal{"sheet is not XML",
                            ZipParts(WithPart(XlsxParts({}), "xl/worksheets/sheet1.xml", "<worksheet><sheetData>")),
                            WorksheetFault::Damaged},
                    Refusal{"shared string out of range",
                            Xlsx(R"(<row><c t="s"><v>3</v></c></row>)", "<si><t>a</t></si>"), WorksheetFault::Damaged},
                    Refusal{"corrupted compressed data", Flipped(Xlsx(kTwoCells), "xl/worksheets/sheet1.xml"),
                            WorksheetFault::Damaged},
                    // 2 MB of blanks unpacks from a few KB: a zip bomb in small.
                    Refusal{"part unpacking past the limit",
                            ZipParts(WithPart(XlsxParts({}), "xl/worksheets/sheet1.xml",
                                              SheetXml(QByteArray(2 << 20, ' ')))),
                            WorksheetFault::TooLarge, WorksheetLimits{100, 1000, 1 << 20}},
                    Refusal{"a cell in a row past the limit",
                            Xlsx(R"(<row r="1048576"><c r="A1048576"><v>1</v></c></row>)"), WorksheetFault::TooLarge},
                    Refusal{"cells of empty columns past the limit", Xlsx(R"(<row><c r="XFD1"><v>1</v></c></row>)"),
                            WorksheetFault::TooLarge, WorksheetLimits{100, 1000, 1 << 20}},
                    Refusal{"a reference longer than any sheet",
                            Xlsx(R"(<row><c r="ZZZZZZZZZZZZZZZZZ99999999999999999999"><v>1</v></c></row>)"),
                            WorksheetFault::TooLarge},
                    Refusal{"more strings than cells", Xlsx(kTwoCells, "<si/><si/><si/><si/>"),
                            WorksheetFault::TooLarge, WorksheetLimits{100, 3, 1 << 20}}));

// --- .xls ---

TEST(Xls, ReadsTextNumbersAndDatesAsShown) {
    QTemporaryDir dir;
    const QString path = dir.filePath("members.xls");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The last cell packs its number: the upper 30 bits hold 1234 and bit 1 marks an integer,
    // giving 4938. Its row has nothing in column 0, which must come back as an empty text.
    // 13800138000 is past 32 bits and must appear without an exponent.
    file.write(Xls({{0, 0, 0, XlsCell::Text, "卡号"},
                    {0, 1, 0, XlsCell::Text, "生日"},
                    {1, 0, 0, XlsCell::Number, {}, 13800138000.0},
                    {1, 1, 1, XlsCell::Number, {}, 45000},
                    {1, 2, 0, XlsCell::Number, {}, 2.25},
                    {2, 1, 0, XlsCell::Rk, {}, 0, (1234u << 2) | 2u}}));
    // The reader opens the path itself, so buffered bytes must be written out first.
    file.close();
    const Worksheet read = ReadWorksheet(path);
    EXPECT_EQ(read.rows, Rows({{"卡号", "生日"}, {"13800138000", "2023-03-15", "2.25"}, {"", "1234"}})) << Show(read);
}

// --- .csv ---

TEST(Csv, ReadsQuotedFieldsWithCommasQuotesAndLineBreaks) {
    // The byte order mark must not end up in the first field. Inside quotes a doubled quote is one
    // quote and the line break stays; outside, CR LF and LF both end a row. The blank line is an
    // empty row, the empty fields after 002 are dropped, and the last line break starts no further
    // row.
    const Worksheet read =
        ReadCsv("\xEF\xBB\xBF卡号,姓名,备注\r\n001,\"张,三\",\"说 \"\"你好\"\"\r\n第二行\"\n\n002,,\"\"\r\n");
    EXPECT_EQ(read.rows, Rows({{"卡号", "姓名", "备注"}, {"001", "张,三", "说 \"你好\"\r\n第二行"}, {}, {"002"}}))
        << Show(read);
}

TEST(Csv, ReadsChineseTextSavedInGbk) {
    const std::string gbk = quorvel::utf8ToGbk("卡号,姓名\n8001,李四");
    const Worksheet read = ReadCsv(QByteArray(gbk.data(), qsizetype(gbk.size())));
    EXPECT_EQ(read.rows, Rows({{"卡号", "姓名"}, {"8001", "李四"}})) << Show(read);
}

TEST(Csv, RefusesWhatItCannotReadRight) {
    const Worksheet unclosed = ReadCsv("a,\"b\nc,d\n");
    EXPECT_EQ(unclosed.fault, WorksheetFault::Damaged) << Show(unclosed);
    EXPECT_TRUE(unclosed.error.contains("第 1 行")) << Show(unclosed);
    // FF starts no character in UTF-8 or GBK, so the bytes are text in neither.
    EXPECT_EQ(ReadCsv("\xFF\xFF\x80,").fault, WorksheetFault::NotAWorkbook);
    const WorksheetLimits small{3, 100, 1 << 20};
    EXPECT_EQ(ReadCsv("1\n2\n3\n").rows.size(), 3);
    EXPECT_EQ(ReadCsv("1\n2\n3\n", small).fault, WorksheetFault::None);
    EXPECT_EQ(ReadCsv("1\n2\n3\n4", small).fault, WorksheetFault::TooLarge);
    // 200 commas make 201 empty fields, which are dropped and not counted. With an x at the end,
    // the 200 before it must be kept, past the limit of 100.
    EXPECT_EQ(ReadCsv(QByteArray(200, ','), WorksheetLimits{3, 100, 1 << 20}).fault, WorksheetFault::None);
    EXPECT_EQ(ReadCsv(QByteArray(200, ',') + "x", WorksheetLimits{3, 100, 1 << 20}).fault, WorksheetFault::TooLarge);
    EXPECT_EQ(ReadCsv(QByteArray(2000, 'x'), WorksheetLimits{3, 100, 1000}).fault, WorksheetFault::TooLarge);
}

// --- by file name ---

TEST_F(WorksheetFiles, TakesTheKindFromTheExtensionInAnyCase) {
    const QByteArray csv = "a,b\n";
    EXPECT_EQ(ReadWorksheet(Write("ONE.CSV", csv)).rows, Rows({{"a", "b"}}));
    EXPECT_EQ(ReadWorksheet(Write("two.Xlsx", Xlsx(R"(<row><c><v>7</v></c></row>)"))).rows, Rows({{"7"}}));
    // Text saved under a workbook's name is no workbook.
    EXPECT_EQ(ReadWorksheet(Write("three.xlsx", csv)).fault, WorksheetFault::NotAWorkbook);
    EXPECT_EQ(ReadWorksheet(Write("four.xls", csv)).fault, WorksheetFault::NotAWorkbook);
    EXPECT_EQ(ReadWorksheet(Write("five.txt", csv)).fault, WorksheetFault::NotAWorkbook);
    EXPECT_EQ(ReadWorksheet(dir_.filePath("missing.csv")).fault, WorksheetFault::CannotOpen);
    EXPECT_EQ(ReadWorksheet(dir_.filePath("missing.xls")).fault, WorksheetFault::CannotOpen);
    // A trailing slash leaves no file name and so no extension; the answer is about the kind, not
    // about opening.
    EXPECT_EQ(ReadWorksheet(dir_.path() + "/").fault, WorksheetFault::NotAWorkbook);
}

TEST_F(WorksheetFiles, RefusesAFileLargerThanTheLimitBeforeReadingIt) {
    const WorksheetLimits small{100, 1000, 1000};
    for (const char* name : {"big.csv", "big.xlsx", "big.xls"}) {
        // One byte over the limit. The contents are no workbook either, so TooLarge shows that the
        // size is judged first for .xlsx and .xls.
        const Worksheet read = ReadWorksheet(Write(name, QByteArray(1001, 'a')), small);
        EXPECT_EQ(read.fault, WorksheetFault::TooLarge) << name << ": " << Show(read);
    }
}

TEST_F(WorksheetFiles, ADamagedXlsIsAnErrorNotACrash) {
    const QByteArray xls = Xls({{0, 0, 0, XlsCell::Text, "卡号"}, {1, 0, 0, XlsCell::Number, {}, 1}});
    // Cuts after the header, after the sector table, and just before the directory, which is the
    // last sector.
    for (const qsizetype keep : {qsizetype(512), qsizetype(1024), xls.size() - 512}) {
        const Worksheet read = ReadWorksheet(Write(QString("cut%1.xls").arg(keep), xls.left(keep)));
        EXPECT_FALSE(read.ok()) << keep;
        EXPECT_FALSE(read.error.isEmpty()) << keep;
    }
}

// FreeXL takes a directory entry's name length as given and reads outside its buffer
// past the 64 bytes the format allows: such a file is refused before FreeXL sees it.
TEST_F(WorksheetFiles, RefusesAnXlsWhoseDirectoryEntryNameOverrunsItsField) {
    QByteArray xls = Xls({{0, 0, 0, XlsCell::Number, {}, 1}});
    // Byte 48 of the header holds the directory's sector number; one more sector skips the header
    // itself. The name length sits 64 bytes into an entry, here the root's.
    const qsizetype directory = (qFromLittleEndian<quint32>(xls.constData() + 48) + 1) * 512;
    for (const quint16 nameBytes : {quint16(66), quint16(0xFFFF)}) {
        qToLittleEndian(nameBytes, xls.data() + directory + 64);
        const Worksheet read = ReadWorksheet(Write("long-name.xls", xls));
        EXPECT_EQ(read.fault, WorksheetFault::Damaged) << nameBytes << ": " << Show(read);
    }
}

}  // namespace
