/*
 * Turns the bytes of an .xlsx workbook into a Worksheet holding the text of its first sheet.
 * ReadXlsx drives the steps in order: the workbook and its relations give the sheet's part name
 * and date epoch, shared strings and styles are loaded next, and ReadSheet comes last because
 * cells refer to both by index. Parts come through ReadPart, which holds them to limits.partBytes,
 * and a part's failure ends the whole read. Helpers such as RichText and CellValue take the
 * caller's QXmlStreamReader on a start tag and hand it back on the matching end tag.
 */
#include "platform/XlsxWorksheet.h"

#include "platform/CellText.h"
#include "platform/SheetGrid.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace {

// These parts are looked up under fixed names, while the sheet's own name varies and has to be
// found through the relations.
const QString kWorkbook = QStringLiteral("xl/workbook.xml");
const QString kWorkbookRelations = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString kSharedStrings = QStringLiteral("xl/sharedStrings.xml");
const QString kStyles = QStringLiteral("xl/styles.xml");

Worksheet Damaged(const QString& what) {
    return Worksheet::Failed(WorksheetFault::Damaged, QStringLiteral("xlsx 文件已损坏：") + what);
}

// A part read, or the refusal the whole read ends with.
struct Part {
    QByteArray xml;
    std::optional<Worksheet> failure;
    bool missing = false;
};

// A missing part is not yet a failure: it comes back with empty xml and the missing flag, and
// ReadXlsx decides whether the workbook can do without it.
Part ReadPart(ZipArchive& zip, const QString& name, const WorksheetLimits& limits) {
    Part part;
    switch (zip.read(name, limits.partBytes, part.xml)) {
    case ZipArchive::Outcome::Read:
        break;
    case ZipArchive::Outcome::Missing:
        part.missing = true;
        break;
    case ZipArchive::Outcome::Damaged:
        part.failure = Damaged(name);
        break;
    case ZipArchive::Outcome::TooLarge:
        part.failure = Worksheet::Failed(
            WorksheetFault::TooLarge,
            QStringLiteral("xlsx 文件的 %1 解压后超过 %2 MB").arg(name).arg(limits.partBytes / (1024 * 1024)));
        break;
    }
    return part;
}

bool IsTrue(QStringView value) { return value == u"1" || value == u"true"; }

// The text of a string item (<si> or <is>): its <t> runs, without the phonetic
// guides (<rPh>) Chinese and Japanese sheets carry. Leaves the reader at the item's end.
QString RichText(QXmlStreamReader& xml) {
    QString text;
    // The reader already stands on the item's start tag, so depth begins at 1 and reaches 0 at its
    // end tag. For <si><r><t>a</t></r><rPh><t>b</t></rPh></si> the result is "a".
    int depth = 1, phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == u"rPh") ++phonetic;
            if (xml.name() == u"t" && phonetic == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has consumed the </t>, so no end token will come to undo the
                // ++depth above; without this the loop would run past the item.
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == u"rPh") --phonetic;
            break;
        default:
            break;
        }
    }
    return text;
}

// Whether a number format shows dates or times: a built-in one of the date and
// time ids, or a format code with day, year, hour or second parts outside quoted
// text, escapes and [colour] brackets.
bool IsDateFormatCode(const QString& code) {
    // "[Red]0.00" gives false because the d lies in brackets, and "yyyy-mm" gives true at its
    // first y. An m alone decides nothing.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // These three characters take the next one as a literal, a width or a filler, so it is
            // skipped: the d in "0\d" is no day part.
            ++i;
        } else if (c == '[') {
            ++bracket;
        } else if (c == ']') {
            // A stray ']' must not push the count below zero, or the bracket == 0 test would fail
            // for the rest of the code.
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0 && (c == 'y' || c == 'd' || c == 'h' || c == 's')) {
            return true;
        }
    }
    return false;
}

// Built-in ids usually have no numFmt entry to inspect, so they are known by number; 27 to 36 and
// 50 to 58 are the East Asian date formats.
bool IsBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

struct Styles {
    std::vector<bool> dateXf;  // by cell format index (a cell's s)
    // An index outside the table counts as no date, so an empty Styles makes numeric cells show as
    // plain numbers.
    bool isDate(qint64 xf) const { return xf >= 0 && xf < qint64(dateXf.size()) && dateXf[size_t(xf)]; }
};

// Relies on numFmt elements standing before cellXfs, as they do in a styles part: customDate must
// be filled by the time an xf looks its id up.
std::optional<Styles> ReadStyles(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    QHash<int, bool> customDate;
    Styles styles;
    // Other lists in the part, such as cellStyleXfs, hold xf elements too; counting those would
    // shift the indexes the cells use.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") inCellXfs = false;
        if (token != QXmlStreamReader::StartElement) continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"numFmt") {
            customDate[attributes.value("numFmtId").toInt()] =
                IsDateFormatCode(attributes.value("formatCode").toString());
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            const int id = attributes.value("numFmtId").toInt();
            // One entry is pushed for each xf, date or not, to keep positions equal to the cells'
            // s values. A format code defined in the workbook wins over the built-in meaning of
            // its id.
            styles.dateXf.push_back(customDate.contains(id) ? customDate[id] : IsBuiltInDateFormat(id));
        }
    }
    if (xml.hasError()) return std::nullopt;
    return styles;
}

// The shared strings, at most limit of them (no cell can use more).
std::optional<QStringList> ReadSharedStrings(const QByteArray& bytes, qint64 limit, bool& tooMany) {
    QXmlStreamReader xml(bytes);
    QStringList strings;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si") continue;
        // Tested before the string is read: with a limit of 3, the fourth <si> ends the reading.
        // The tooMany flag lets the caller tell this nullopt from the one for broken XML.
        if (strings.size() >= limit) {
            tooMany = true;
            return std::nullopt;
        }
        strings << RichText(xml);
    }
    if (xml.hasError()) return std::nullopt;
    return strings;
}

struct FirstSheet {
    QString path;  // the part's name in the zip; empty when the workbook has no sheet
    // Set when serial dates count from 1904 instead of 1900; CellValue hands it to SerialDateText.
    bool epoch1904 = false;
};

// Works in two steps: the first <sheet> in the workbook gives a relation id, and the relation with
// that Id gives the part's name. Nullopt means damage, while an empty path means a readable
// workbook without a sheet.
std::optional<FirstSheet> ReadWorkbook(const QByteArray& workbook, const QByteArray& relations) {
    FirstSheet first;
    QString relationId;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"workbookPr") first.epoch1904 = IsTrue(xml.attributes().value("date1904"));
        if (xml.name() == u"sheet" && relationId.isNull()) {
            // The attribute is normally written r:id, so it is matched by its local name, whatever
            // prefix the file uses; sheetId does not match.
            for (const auto& attribute : xml.attributes())
                if (attribute.name() == u"id") relationId = attribute.value().toString();
            if (relationId.isNull()) return std::nullopt;
        }
    }
    if (xml.hasError()) return std::nullopt;
    if (relationId.isNull()) return first;

    QXmlStreamReader rels(relations);
    while (!rels.atEnd()) {
        if (rels.readNext() != QXmlStreamReader::StartElement || rels.name() != u"Relationship") continue;
        if (rels.attributes().value("Id") != relationId) continue;
        const QString target = rels.attributes().value("Target").toString();
        // Targets are relative to the workbook's folder, or from the archive's root with a leading '/'.
        first.path = QDir::cleanPath(target.startsWith('/') ? target.mid(1) : QStringLiteral("xl/") + target);
        break;
    }
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", but "../../a.xml" cleans to
    // "../a.xml", outside the archive's root, and is refused. An id without a matching relation
    // leaves the path empty and is refused here too.
    if (rels.hasError() || first.path.isEmpty() || first.path.startsWith(QStringLiteral("../"))) return std::nullopt;
    return first;
}

// "BC12" → column 54, row 11 (from 0); a part left out keeps what it was given.
// Counting stops growing past any sheet's size so a long reference cannot overflow.
void ParseReference(QStringView reference, qint64& row, qint64& column) {
    constexpr qint64 kBeyond = qint64(1) << 40;
    qint64 letters = 0, digits = 0;
    bool hasLetters = false, hasDigits = false;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u >= 'A' && u <= 'Z' && !hasDigits) {
            // Letters count in base 26 with A as 1: "BC" gives 2 * 26 + 3 = 55, and taking off 1
            // below makes it column 54.
            letters = std::min(kBeyond, letters * 26 + (u - 'A' + 1));
            hasLetters = true;
        } else if (u >= '0' && u <= '9') {
            digits = std::min(kBeyond, digits * 10 + (u - '0'));
            hasDigits = true;
        } else {
            // Any other character, or a letter after a digit, leaves both row and column as they
            // were, even if a valid part came before it.
            return;
        }
    }
    if (hasLetters) column = letters - 1;
    if (hasDigits) row = digits - 1;
}

// Holds references to the strings and styles, which belong to ReadXlsx and must outlive the
// sheet's reading.
struct SheetReading {
    const QStringList& sharedStrings;
    const Styles& styles;
    bool epoch1904;
};

// What a <c> shows; the reader is left at the cell's end. Null when the cell is damaged.
QString CellValue(QXmlStreamReader& xml, const SheetReading& book) {
    // Type and style are taken before the reader moves on, since attributes() describes the
    // current start tag only.
    const auto attributes = xml.attributes();
    const QString type = attributes.value("t").toString();
    const qint64 style = attributes.hasAttribute("s") ? attributes.value("s").toLongLong() : 0;
    QString value;
    bool hasInline = false;
    // The child branches below each consume their element to its end tag, so the end tag that
    // brings depth to 0 is the cell's own.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"v") {
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == u"is") {
                value = RichText(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    if (type == u"inlineStr") return hasInline ? value : QString("");
    // Empty but not null, because ReadSheet takes a null text for a damaged cell; a cell that
    // carries only a style ends here.
    if (value.isEmpty()) return QString("");
    if (type == u"s") {
        bool ok = false;
        const qint64 index = value.toLongLong(&ok);
        if (!ok || index < 0 || index >= book.sharedStrings.size()) return {};
        return book.sharedStrings[index];
    }
    if (type == u"b") return IsTrue(value) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == u"d") {
        // An ISO date and time; midnight shows as the date alone.
        const QString shown = value.left(19).replace('T', ' ');
        // "2024-03-05T00:00:00.000" is cut to 19 characters and shows as "2024-03-05"; with
        // 08:30:00 it stays "2024-03-05 08:30:00".
        return shown.endsWith(QStringLiteral(" 00:00:00")) ? shown.left(10) : shown;
    }
    if (type == u"str" || type == u"e") return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) return value;
    // A date is stored as a plain number, so only the cell's style can tell the two apart.
    return book.styles.isDate(style) ? SerialDateText(number, book.epoch1904) : NumberText(number);
}

Worksheet ReadSheet(const QByteArray& bytes, const SheetReading& book, const WorksheetLimits& limits) {
    QXmlStreamReader xml(bytes);
    SheetGrid grid(limits);
    // Both start one before the first position because a row or cell steps forward first and then
    // lets its reference, if it has one, override the count.
    qint64 row = -1, column = -1;
    bool inData = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"sheetData") inData = false;
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"sheetData") {
            inData = true;
        } else if (inData && xml.name() == u"row") {
            ++row;
            column = -1;
            ParseReference(xml.attributes().value("r"), row, column);
            // Letters in a row's reference would have moved the column, so it is set back before
            // the row's cells are counted.
            column = -1;
        } else if (inData && xml.name() == u"c") {
            // A cell without a reference follows the one before it: after C5 it lands in column 3,
            // which is D.
            ++column;
            ParseReference(xml.attributes().value("r"), row, column);
            const QString text = CellValue(xml, book);
            if (text.isNull()) return Damaged(QStringLiteral("单元格引用了不存在的字符串"));
            // A reference with row number 0 parses to row -1, which is raised to the first row
            // here.
            if (!grid.Put(std::max<qint64>(row, 0), column, text)) break;
        }
    }
    // A refused cell stops the reading before any error further on.
    if (xml.hasError()) return Damaged(xml.errorString());
    return grid.Take();
}

}  // namespace

Worksheet ReadXlsx(const QByteArray& bytes, const WorksheetLimits& limits) {
    ZipArchive zip(bytes);
    if (!zip.isOpen()) return Worksheet::Failed(WorksheetFault::NotAWorkbook, QStringLiteral("不是 xlsx 工作簿"));

    const Part workbook = ReadPart(zip, kWorkbook, limits);
    if (workbook.failure) return *workbook.failure;
    // Other zip-based files open just as well, so the workbook part is what tells an xlsx from
    // them.
    if (workbook.missing)
        return Worksheet::Failed(WorksheetFault::NotAWorkbook, QStringLiteral("不是 xlsx 工作簿：没有 ") + kWorkbook);
    // A missing relations part is not tested here: ReadWorkbook fails on the empty bytes as soon
    // as it has a sheet to look up.
    const Part relations = ReadPart(zip, kWorkbookRelations, limits);
    if (relations.failure) return *relations.failure;
    const auto first = ReadWorkbook(workbook.xml, relations.xml);
    if (!first) return Damaged(kWorkbook);
    if (first->path.isEmpty())
        return Worksheet::Failed(WorksheetFault::NoWorksheet, QStringLiteral("工作簿中没有工作表"));

    const Part strings = ReadPart(zip, kSharedStrings, limits);
    if (strings.failure) return *strings.failure;
    bool tooManyStrings = false;
    const auto sharedStrings = ReadSharedStrings(strings.xml, limits.cells, tooManyStrings);
    if (tooManyStrings)
        return Worksheet::Failed(WorksheetFault::TooLarge,
                                 QStringLiteral("工作簿的字符串超过 %1 个，请分成几个文件").arg(limits.cells));
    // A workbook without shared strings may leave the part out, so only a part that is present and
    // unreadable counts as damage; the styles below follow the same rule.
    if (!strings.missing && !sharedStrings) return Damaged(kSharedStrings);

    const Part stylesPart = ReadPart(zip, kStyles, limits);
    if (stylesPart.failure) return *stylesPart.failure;
    const auto styles = ReadStyles(stylesPart.xml);
    if (!stylesPart.missing && !styles) return Damaged(kStyles);

    const Part sheet = ReadPart(zip, first->path, limits);
    if (sheet.failure) return *sheet.failure;
    if (sheet.missing) return Damaged(QStringLiteral("没有工作表 ") + first->path);
    // Named empty objects let both sides of the choices below be bound by reference, so the shared
    // strings are not copied.
    const QStringList noStrings;
    const Styles noStyles;
    return ReadSheet(
        sheet.xml, {sharedStrings ? *sharedStrings : noStrings, styles ? *styles : noStyles, first->epoch1904}, limits);
}
