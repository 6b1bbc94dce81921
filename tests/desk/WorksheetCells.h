#pragma once
// A worksheet file as a reader sees it: its records one by one, the cells they
// hold, and rows of cell texts by the records' row and column numbers.
#include "common/Gbk.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <map>
#include <vector>

namespace Worksheet {

struct Record {
    quint16 type;
    QByteArray data;
};

inline std::vector<Record> ReadRecords(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    std::vector<Record> records;
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const quint16 type = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        records.push_back({type, bytes.mid(at + 4, length)});
        at += 4 + length;
    }
    return records;
}

inline quint16 Word(const QByteArray& data, int at) { return qFromLittleEndian<quint16>(data.constData() + at); }

constexpr quint16 kLabel = 0x0204, kNumber = 0x0203, kRk = 0x027E;

inline bool IsCell(const Record& r) { return r.type == kLabel || r.type == kNumber || r.type == kRk; }

// A cell's row, column and what it holds, as a reader sees it.
struct Cell {
    int row, column;
    QString value;
};

inline Cell Decode(const Record& r) {
    Cell c{Word(r.data, 0), Word(r.data, 2), {}};
    if (r.type == kLabel) {
        const QByteArray text = r.data.mid(8, Word(r.data, 6));
        c.value = QString::fromStdString(
            quorvel::gbkToUtf8(std::string(text.constData(), size_t(text.size()))).value_or("?"));
    } else if (r.type == kNumber) {
        c.value = QString::number(qFromLittleEndian<double>(r.data.constData() + 6));
    } else if (r.type == kRk) {
        const quint32 rk = qFromLittleEndian<quint32>(r.data.constData() + 6);
        EXPECT_EQ(rk & 3u, 2u) << "an RK integer has bit 1 set and bit 0 clear";
        c.value = QString::number(qint32(rk) >> 2);
    }
    return c;
}

// The cells of a one-sheet file as rows of texts.
inline QList<QStringList> Rows(const QString& path) {
    std::map<int, std::map<int, QString>> cells;
    for (const Record& r : ReadRecords(path)) {
        if (!IsCell(r)) continue;
        const Cell c = Decode(r);
        cells[c.row][c.column] = c.value;
    }
    QList<QStringList> rows;
    for (const auto& [row, columns] : cells) {
        QStringList texts;
        for (const auto& [column, value] : columns) {
            while (texts.size() < column) texts << QString();
            texts << value;
        }
        rows << texts;
    }
    return rows;
}

}  // namespace Worksheet
