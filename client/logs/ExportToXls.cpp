/*
 * Turns a dataset into worksheet cells in one forward pass over its rows. ExportToXls picks a
 * record type from each field's type, the value helpers encode the bytes, and the writer adds the
 * cell position and the record header. Callers pass no position, so the order of the Cell calls
 * alone decides where a value lands.
 */
#include "logs/ExportToXls.h"

#include "app/DateFormats.h"
#include "common/Gbk.h"
#include "data/ClientDataSet.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

constexpr quint16 kLabel = 0x0204;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kGbkCodePage = 936;

class BiffWriter {
public:
    explicit BiffWriter(QFile& file) : file_(file) {}

    bool Raw(const QByteArray& bytes) { return file_.write(bytes) == bytes.size(); }

    // The length counts the data alone, not the four bytes of type and length before it. The code
    // page record comes out as 42 00, 02 00, A8 03: type 0x0042, two data bytes, value 936.
    bool Record(quint16 type, const QByteArray& data) {
        QByteArray record;
        Append16(record, type);
        Append16(record, quint16(data.size()));
        return Raw(record + data);
    }

    // A cell at the current position; the position then moves on along the row.
    bool Cell(quint16 type, const QByteArray& value, int fieldCount) {
        // The current position goes into the record before it moves on. With fieldCount 3 the
        // calls fill (0,0), (0,1), (0,2), then (1,0), so a caller must write a cell for each field
        // and keep fieldCount the same throughout.
        QByteArray data;
        Append16(data, row_);
        Append16(data, column_);
        Append16(data, 0);  // format index
        data += value;
        if (column_ + 1 == fieldCount) {
            ++row_;
            column_ = 0;
        } else {
            ++column_;
        }
        return Record(type, data);
    }

    static void Append16(QByteArray& out, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    static void Append32(QByteArray& out, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }

private:
    QFile& file_;
    quint16 row_ = 0;
    quint16 column_ = 0;
};

// The length prefix counts GBK bytes, not characters: 卡号 is two characters but gives a length of
// 4.
QByteArray Label(const QString& text) {
    const std::string gbk = quorvel::utf8ToGbk(text.toStdString());
    QByteArray value;
    BiffWriter::Append16(value, quint16(gbk.size()));
    value.append(gbk.data(), qsizetype(gbk.size()));
    return value;
}

QByteArray Number(double v) {
    QByteArray value(8, '\0');
    qToLittleEndian(v, value.data());
    return value;
}

// The integer as an RK value: shifted left by two, with the "integer" bit set.
QByteArray Rk(qint32 v) {
    QByteArray value;
    // 5 becomes 5 * 4 + 2 = 22, stored as 16 00 00 00.
    BiffWriter::Append32(value, quint32(v) * 4u + 2u);
    return value;
}

QString DisplayText(const TField& field) {
    if (field.IsNull()) return {};
    if (field.DataType() == TFieldType::DateTime) {
        const QDateTime dt = field.AsDateTime();
        return dt.time() == QTime(0, 0) ? DateFormats::DateToStr(dt.date()) : DateFormats::DateTimeToStr(dt);
    }
    return field.AsString();
}

}  // namespace

QString ExportToXls(const QString& fileName, bool withHeader, TClientDataSet& dataSet, const std::function<void()>& breathe) {
    if (QFile::exists(fileName) && !QFile::remove(fileName)) return QStringLiteral("无法替换文件 ") + fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    BiffWriter out(file);
    const int fields = dataSet.FieldCount();
    // An empty result means success to the caller, so a failure without an error text gets a fixed
    // one.
    auto failed = [&] { return file.errorString().isEmpty() ? QStringLiteral("写入文件失败") : file.errorString(); };

    if (!out.Raw(QByteArray::fromHex("090808000000100000000000"))) return failed();
    QByteArray codePage;
    BiffWriter::Append16(codePage, kGbkCodePage);
    if (!out.Record(kCodePage, codePage)) return failed();
    if (withHeader) {
        for (const TFieldDef& def : dataSet.FieldDefs())
            if (!out.Cell(kLabel, Label(def.name), fields)) return failed();
    }
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        for (int i = 0; i < fields; ++i) {
            TField field = dataSet.Fields(i);
            bool ok = false;
            switch (field.DataType()) {
            case TFieldType::Float: ok = out.Cell(kNumber, Number(field.AsFloat()), fields); break;
            case TFieldType::Integer: ok = out.Cell(kRk, Rk(field.AsInteger()), fields); break;
            // A null text or date still writes an empty label; skipping it would shift the rest of
            // the row to the left.
            default: ok = out.Cell(kLabel, Label(DisplayText(field)), fields); break;
            }
            if (!ok) return failed();
        }
        // Calling an empty std::function throws, hence the test. The callback runs in
        // mid-iteration, so it must not move or close the dataset.
        if (breathe) breathe();
    }
    if (!out.Raw(QByteArray::fromHex("0a000000"))) return failed();
    // Buffered bytes may reach the disk only on closing, so the outcome is decided after it.
    file.close();
    return file.error() == QFile::NoError ? QString() : failed();
}
