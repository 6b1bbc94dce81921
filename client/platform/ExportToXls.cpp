#include "platform/ExportToXls.h"

#include "common/Gbk.h"
#include "data/DateFormats.h"
#include "data/FieldValue.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

namespace {

constexpr quint16 kLabel = 0x0204;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kGbkCodePage = 936;
constexpr int kLastRow = 0xFFFF;  // the row field of a cell is 16 bits
constexpr qint64 kBreathEveryMs = 30;

const QByteArray kSheetBof = QByteArray::fromHex("090808000000100000000000");
const QByteArray kWorkbookBof = QByteArray::fromHex("090808000000050000000000");

void Append16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void Append32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray RecordBytes(quint16 type, const QByteArray& data) {
    QByteArray record;
    record.reserve(4 + data.size());
    Append16(record, type);
    Append16(record, quint16(data.size()));
    return record + data;
}

QByteArray CodePage() {
    QByteArray data;
    Append16(data, kGbkCodePage);
    return RecordBytes(kCodePage, data);
}

// GBK keeps ASCII as it is: most cells (numbers, dates, card numbers) need no converter.
QByteArray Gbk(const QString& text) {
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) return text.toLatin1();
    const std::string gbk = quorvel::utf8ToGbk(text.toStdString());
    return QByteArray(gbk.data(), qsizetype(gbk.size()));
}

QString DisplayText(const QVariant& value, TFieldType type) {
    if (!value.isValid()) return {};
    // Most cells are text already: taken as they are rather than converted through copies.
    if (type == TFieldType::String && value.typeId() == QMetaType::QString) return value.toString();
    if (type == TFieldType::DateTime) {
        const QDateTime dt = AsFieldType(value, type).toDateTime();
        return dt.time() == QTime(0, 0) ? DateFormats::DateToStr(dt.date()) : DateFormats::DateTimeToStr(dt);
    }
    return AsFieldType(value, TFieldType::String).toString();
}

// A sheet's entry in the workbook: where its beginning-of-file record lies, visible, a worksheet.
QByteArray BoundSheet(quint32 position, const QByteArray& name) {
    QByteArray data;
    Append32(data, position);
    data.append('\0');
    data.append('\0');
    data.append(char(name.size()));
    data += name;
    return RecordBytes(kBoundSheet, data);
}

}  // namespace

TXlsWriter::TXlsWriter(const QString& fileName, bool withHeader, std::function<void()> breathe)
    : fileName_(fileName), withHeader_(withHeader), breathe_(std::move(breathe)), file_(fileName + ".XXXXXX") {}

QString TXlsWriter::WriteBlock(TClientDataSet& block) {
    if (sheetStarts_.isEmpty()) {
        const QString failure = Open(block.FieldDefs());
        if (!failure.isEmpty()) return failure;
    }
    const int fields = int(fields_.size());
    const QList<TFieldDef>& defs = block.FieldDefs();
    // The records are read where they lie: a field per value costs more than the cell.
    block.First();
    const QList<TClientDataSet::Record> records = block.Eof() ? QList<TClientDataSet::Record>() : block.Records();
    for (const TClientDataSet::Record& record : records) {
        if (row_ > kLastRow && !(Record(kEof, {}) && BeginSheet())) return Failure();
        for (int i = 0; i < fields; ++i) {
            const QVariant& value = record[i];
            switch (defs[i].type) {
            case TFieldType::Float:
                NumberCell(AsFieldType(value, TFieldType::Float).toDouble());
                break;
            case TFieldType::Integer:
                RkCell(AsFieldType(value, TFieldType::Integer).toInt());
                break;
            default:
                LabelCell(DisplayText(value, defs[i].type));
                break;
            }
        }
        if (!WritePending()) return Failure();
        if (!sinceBreath_.isValid() || sinceBreath_.elapsed() >= kBreathEveryMs) Breathe();
    }
    Breathe();
    return {};
}

void TXlsWriter::Breathe() {
    if (breathe_) breathe_();
    sinceBreath_.start();
}

QString TXlsWriter::Finish() {
    if (sheetStarts_.isEmpty()) {
        const QString failure = Open({});
        if (!failure.isEmpty()) return failure;
    }
    if (!Record(kEof, {}) || !file_.flush()) return Failure();
    return sheetStarts_.size() > 1 ? PrependWorkbookGlobals() : TakeName();
}

QString TXlsWriter::Open(const QList<TFieldDef>& fields) {
    if (!file_.open()) return file_.errorString();
    // A temporary file is the owner's alone; the export is as readable as any file saved here.
    file_.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    fields_ = fields;
    return BeginSheet() ? QString() : Failure();
}

bool TXlsWriter::BeginSheet() {
    sheetStarts_.append(file_.pos());
    row_ = 0;
    column_ = 0;
    if (!Raw(kSheetBof) || !Raw(CodePage())) return false;
    if (withHeader_) {
        for (const TFieldDef& def : fields_) LabelCell(def.name);
    }
    return WritePending();
}

// A cell at the current position, its value `valueSize` bytes to follow; the position
// then moves on along the row.
void TXlsWriter::BeginCell(quint16 type, int valueSize) {
    // One append: the cells of a large export are many.
    char header[10];
    qToLittleEndian(type, header);
    qToLittleEndian(quint16(6 + valueSize), header + 2);
    qToLittleEndian(quint16(row_), header + 4);
    qToLittleEndian(quint16(column_), header + 6);
    qToLittleEndian(quint16(0), header + 8);  // format index
    pending_.append(header, sizeof header);
    if (column_ + 1 == fields_.size()) {
        ++row_;
        column_ = 0;
    } else {
        ++column_;
    }
}

void TXlsWriter::LabelCell(const QString& text) {
    // Columns often repeat the value above (a department, a sex): converted once.
    if (lastLabels_.size() <= column_) lastLabels_.resize(column_ + 1);
    auto& [lastText, lastBytes] = lastLabels_[column_];
    if (lastText != text) {
        lastText = text;
        lastBytes = Gbk(text);
    }
    const QByteArray bytes = lastBytes;
    BeginCell(kLabel, 2 + int(bytes.size()));
    Append16(pending_, quint16(bytes.size()));
    pending_ += bytes;
}

void TXlsWriter::NumberCell(double value) {
    BeginCell(kNumber, 8);
    char bytes[8];
    qToLittleEndian(value, bytes);
    pending_.append(bytes, 8);
}

// The integer as an RK value: shifted left by two, with the "integer" bit set.
void TXlsWriter::RkCell(qint32 value) {
    BeginCell(kRk, 4);
    Append32(pending_, quint32(value) * 4u + 2u);
}

// A record's cells go out in one write.
bool TXlsWriter::WritePending() {
    const bool written = Raw(pending_);
    pending_.resize(0);
    return written;
}

bool TXlsWriter::Raw(const QByteArray& bytes) { return file_.write(bytes) == bytes.size(); }

bool TXlsWriter::Record(quint16 type, const QByteArray& data) { return Raw(RecordBytes(type, data)); }

// One rename puts the finished file in the place of any earlier one, never leaving
// the name without a whole file.
QString TXlsWriter::TakeName() {
    file_.close();
    if (std::rename(QFile::encodeName(file_.fileName()).constData(), QFile::encodeName(fileName_).constData()) != 0)
        return QStringLiteral("无法替换文件 ") + fileName_;
    file_.setAutoRemove(false);
    return {};
}

// Several sheets make a workbook, whose list of sheets must come first: the sheets
// written so far are copied behind it into a new file that then takes the name.
QString TXlsWriter::PrependWorkbookGlobals() {
    QList<QByteArray> names;
    qint64 globalsSize = kWorkbookBof.size() + CodePage().size() + 4;
    for (qsizetype i = 0; i < sheetStarts_.size(); ++i) {
        names.append("Sheet" + QByteArray::number(i + 1));
        globalsSize += BoundSheet(0, names.last()).size();
    }
    QByteArray globals = kWorkbookBof + CodePage();
    for (qsizetype i = 0; i < sheetStarts_.size(); ++i)
        globals += BoundSheet(quint32(globalsSize + sheetStarts_[i]), names[i]);
    globals += RecordBytes(kEof, {});

    file_.close();
    QFile sheets(file_.fileName());
    QSaveFile workbook(fileName_);
    if (!sheets.open(QIODevice::ReadOnly)) return sheets.errorString();
    if (!workbook.open(QIODevice::WriteOnly) || workbook.write(globals) != globals.size())
        return workbook.errorString();
    while (!sheets.atEnd()) {
        const QByteArray chunk = sheets.read(1 << 20);
        if (chunk.isEmpty() || workbook.write(chunk) != chunk.size())
            return chunk.isEmpty() ? sheets.errorString() : workbook.errorString();
    }
    return workbook.commit() ? QString() : workbook.errorString();
}

QString TXlsWriter::Failure() const {
    return file_.errorString().isEmpty() ? QStringLiteral("写入文件失败") : file_.errorString();
}

QString ExportToXls(const QString& fileName, bool withHeader, TClientDataSet& dataSet,
                    const std::function<void()>& breathe) {
    TXlsWriter writer(fileName, withHeader, breathe);
    const QString failure = writer.WriteBlock(dataSet);
    return failure.isEmpty() ? writer.Finish() : failure;
}
