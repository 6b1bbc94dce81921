#pragma once
// A worksheet file as a reader sees it: rows of cell texts, by the records'
// row and column numbers.
#include "common/Gbk.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <map>

inline QList<QStringList> WorksheetRows(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    const auto word = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    std::map<int, std::map<int, QString>> cells;
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const quint16 type = word(at);
        const quint16 length = word(at + 2);
        const qsizetype data = at + 4;
        QString value;
        if (type == 0x0204) {
            const QByteArray text = bytes.mid(data + 8, word(data + 6));
            value = QString::fromStdString(
                quorvel::gbkToUtf8(std::string(text.constData(), size_t(text.size()))).value_or("?"));
        } else if (type == 0x0203) {
            value = QString::number(qFromLittleEndian<double>(bytes.constData() + data + 6));
        } else if (type == 0x027E) {
            value = QString::number(qint32(qFromLittleEndian<quint32>(bytes.constData() + data + 6)) >> 2);
        }
        if (type == 0x0204 || type == 0x0203 || type == 0x027E) cells[word(data)][word(data + 2)] = value;
        at = data + length;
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
