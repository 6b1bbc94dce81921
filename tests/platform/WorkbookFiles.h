/*
 * Builds .xlsx and .xls files in memory as byte arrays. For .xlsx, XML fragments are wrapped into
 * whole parts, listed by path and zipped; a caller may change the list before zipping to make an
 * odd package. For .xls, the cells become a stream of BIFF records, which is then laid out in
 * sectors behind a compound file header. Fragments and cells go in as given, without escaping or
 * checks.
 */
#pragma once
// Small workbook files made from known cells: an .xlsx zipped with minizip from its
// XML parts, and an .xls as Excel stores it (BIFF8 records in a compound file).
#include "fuzz/ZipParts.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <utility>
#include <vector>

namespace WorkbookFiles {

using Parts = quorvel::fuzz::ZipPartList;
using quorvel::fuzz::ZipParts;

// A cell's s attribute is an index into cellXfs: 0 is General, 1 the built-in date format 14, 2 a
// custom date format, 3 a number format whose quoted word holds the letters d and y without being
// a date, 4 a plain number format. Tests count on these positions.
inline const QByteArray kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy/mm/dd;@"/><numFmt numFmtId="165" formatCode="&quot;day&quot;0.00"/></numFmts>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="4"/></cellXfs>
</styleSheet>)";

inline QByteArray Workbook(const QByteArray& sheets, bool epoch1904 = false) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
           QByteArray(epoch1904 ? R"(<workbookPr date1904="1"/>)" : "") + "<sheets>" + sheets + "</sheets></workbook>";
}

inline QByteArray Relations(const QByteArray& relationships) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           relationships + "</Relationships>";
}

inline QByteArray SheetXml(const QByteArray& sheetData) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           sheetData + "</sheetData></worksheet>";
}

inline QByteArray SharedStrings(const QByteArray& items) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           items + "</sst>";
}

// A one-sheet workbook as Excel lays it out.
inline Parts XlsxParts(const QByteArray& sheetData, const QByteArray& sharedItems = {}, bool epoch1904 = false) {
    // Callers replace parts by position as well as by name: index 1 is the workbook and index 2
    // its relationships, so the order of this list matters.
    return {{"[Content_Types].xml", R"(<?xml version="1.0" encoding="UTF-8"?><Types/>)"},
            {"xl/workbook.xml", Workbook(R"(<sheet name="会员" sheetId="1" r:id="rId1"/>)", epoch1904)},
            {"xl/_rels/workbook.xml.rels",
             Relations(R"(<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/>)")},
            {"xl/sharedStrings.xml", SharedStrings(sharedItems)},
            {"xl/styles.xml", kStyles},
            {"xl/worksheets/sheet1.xml", SheetXml(sheetData)}};
}

inline QByteArray Xlsx(const QByteArray& sheetData, const QByteArray& sharedItems = {}, bool epoch1904 = false) {
    return ZipParts(XlsxParts(sheetData, sharedItems, epoch1904));
}

// --- .xls ---

inline void Put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
inline void Put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
// Frames data as one BIFF record: type, length, then the bytes. BIFF8 allows at most 8224 bytes of
// data per record, and nothing here continues a longer one in a second record.
inline QByteArray Record(quint16 type, const QByteArray& data) {
    QByteArray r;
    Put16(r, type);
    Put16(r, quint16(data.size()));
    return r + data;
}

// A BIFF8 cell: where it is, its cell format, what it holds.
struct XlsCell {
    // Row and column count from 0, and format is the position of an XF record in the workbook
    // stream. kind decides which one of text, number and rk is read. Tests fill the struct by
    // position, so the order of the members matters.
    quint16 row, column, format;
    enum Kind { Text, Number, Rk } kind;
    QString text = {};
    double number = 0;
    quint32 rk = 0;
};

// A workbook stream of one sheet named name with the cells given. Cell format 1 shows
// dates (built-in format 14), 0 is General. Texts go into the shared string table.
inline QByteArray BiffWorkbook(const std::vector<XlsCell>& cells) {
    const auto bof = [](quint16 kind) {
        QByteArray d;
        Put16(d, 0x0600);
        Put16(d, kind);
        Put16(d, 0x0DBB);
        Put16(d, 0x07CC);
        Put32(d, 0);
        Put32(d, 6);
        return Record(0x0809, d);
    };
    QByteArray globals = bof(0x0005);
    QByteArray codePage;
    Put16(codePage, 1200);
    globals += Record(0x0042, codePage);
    globals += Record(0x0022, QByteArray(2, '\0'));  // DATEMODE: 1900
    // The order of these XF records gives the numbers that XlsCell::format uses.
    for (const quint16 format : {quint16(0), quint16(14)}) {
        QByteArray xf;
        Put16(xf, 0);
        Put16(xf, format);
        xf += QByteArray(16, '\0');
        globals += Record(0x00E0, xf);
    }
    QByteArray sst;
    QStringList strings;
    // Strings are gathered in cell order and repeats are kept, so the n-th text cell owns string
    // n; the cell loop below numbers its texts on that basis.
    for (const XlsCell& c : cells)
        if (c.kind == XlsCell::Text) strings << c.text;
    Put32(sst, quint32(strings.size()));
    Put32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        // The length counts UTF-16 units, not bytes: 卡号 is written as 2, the flag byte and four
        // bytes of text.
        Put16(sst, quint16(s.size()));
        sst.append('\x01');  // UTF-16 characters
        for (const QChar ch : s) Put16(sst, ch.unicode());
    }
    globals += Record(0x00FC, sst);
    // Excel's own files pass the 4 KB below which a compound file keeps streams elsewhere.
    globals += Record(0x005C, QByteArray(4200, ' '));

    QByteArray sheet = bof(0x0010);
    QByteArray dimensions;
    quint16 rows = 0, columns = 0;
    for (const XlsCell& c : cells) {
        // The bounds are one past the last used row and column: a cell at row 2, column 1 gives 3
        // and 2. No cells leave both at 0.
        rows = std::max<quint16>(rows, c.row + 1);
        columns = std::max<quint16>(columns, c.column + 1);
    }
    Put32(dimensions, 0);
    Put32(dimensions, rows);
    Put16(dimensions, 0);
    Put16(dimensions, columns);
    Put16(dimensions, 0);
    sheet += Record(0x0200, dimensions);
    quint32 nextString = 0;
    for (const XlsCell& c : cells) {
        QByteArray d;
        Put16(d, c.row);
        Put16(d, c.column);
        Put16(d, c.format);
        if (c.kind == XlsCell::Text) {
            Put32(d, nextString++);
            sheet += Record(0x00FD, d);
        } else if (c.kind == XlsCell::Number) {
            char b[8];
            qToLittleEndian(c.number, b);
            d.append(b, 8);
            sheet += Record(0x0203, d);
        } else {
            Put32(d, c.rk);
            sheet += Record(0x027E, d);
        }
    }
    sheet += Record(0x000A, {});

    const QByteArray name = "Sheet1";
    QByteArray boundSheet;
    // The record must hold the position where the sheet's records start, behind this record and
    // the end record: 4 header bytes, 8 fixed bytes and 6 of name make 18, plus 4, so the sheet
    // starts 22 bytes past globals. Any record added between them must be counted here.
    const int boundSheetSize = 4 + 8 + name.size();
    const int endSize = 4;
    Put32(boundSheet, quint32(globals.size() + boundSheetSize + endSize));
    boundSheet.append('\0');
    boundSheet.append('\0');
    boundSheet.append(char(name.size()));
    boundSheet.append('\0');
    boundSheet += name;
    return globals + Record(0x0085, boundSheet) + Record(0x000A, {}) + sheet;
}

// The stream as the "Workbook" of a compound file (512-byte sectors: the FAT, the
// stream, the directory).
inline QByteArray CompoundFile(const QByteArray& stream) {
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    // Rounds up: a stream of 4500 bytes takes 9 sectors, 4608 bytes, and the directory is then
    // sector 10. Sector numbers leave out the header, so sector n starts at byte (n + 1) * 512.
    const quint32 streamSectors = quint32((stream.size() + 511) / 512);
    const quint32 directorySector = streamSectors + 1;
    QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0');
    Put16(header, 0x003E);
    Put16(header, 3);
    Put16(header, 0xFFFE);
    Put16(header, 9);
    Put16(header, 6);
    header += QByteArray(6, '\0');
    Put32(header, 0);  // directory sectors (always 0 in version 3)
    Put32(header, 1);  // FAT sectors
    Put32(header, directorySector);
    Put32(header, 0);
    Put32(header, 4096);
    Put32(header, kEnd);
    Put32(header, 0);
    Put32(header, kEnd);
    Put32(header, 0);
    Put32(header, 0);  // the FAT is sector 0
    while (header.size() < 512) Put32(header, kFree);

    QByteArray fat;
    Put32(fat, kFatSector);
    // Each stream sector points to the next and the last one ends the chain. The table is a single
    // sector of 128 entries; its own and the directory's leave 126 for the stream, 64512 bytes.
    for (quint32 s = 1; s <= streamSectors; ++s) Put32(fat, s == streamSectors ? kEnd : s + 1);
    Put32(fat, kEnd);
    while (fat.size() < 512) Put32(fat, kFree);

    QByteArray data = stream;
    data.append(QByteArray(int(streamSectors * 512 - stream.size()), '\0'));

    // Makes one directory entry of 128 bytes, so four fill the sector. The name has 64 bytes
    // including its ending zero, so at most 31 characters; its length is given in bytes with that
    // zero, 18 for Workbook.
    const auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (const QChar c : name) Put16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        Put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));  // black
        Put32(e, kFree);
        Put32(e, kFree);
        Put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        Put32(e, start);
        Put32(e, size);
        Put32(e, 0);
        return e;
    };
    // The root's child is entry 1, the stream, which starts in sector 1. That entry gives the true
    // size, so a reader can tell the data from the zero padding.
    QByteArray directory = entry("Root Entry", 5, 1, kEnd, 0) + entry("Workbook", 2, kFree, 1, quint32(stream.size())) +
                           entry({}, 0, kFree, 0, 0) + entry({}, 0, kFree, 0, 0);
    return header + fat + data + directory;
}

inline QByteArray Xls(const std::vector<XlsCell>& cells) { return CompoundFile(BiffWorkbook(cells)); }

}  // namespace WorkbookFiles
