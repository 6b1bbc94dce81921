#pragma once
// "tovra.ini" in the Windows profile format: [sections] of key=value lines,
// section and key names matched without regard to case. Reads take a default
// and a length limit; each write changes one key in place and leaves every
// other line of the file as it was.
#include <QString>
#include <QStringList>

class ProfileFile {
public:
    explicit ProfileFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    bool exists() const;

    // The value, or def when the section or key is missing; a value of limit
    // characters or more is cut to limit - 1 (limit <= 0: no limit).
    QString readString(const QString& section, const QString& key, const QString& def, int limit = 0) const;
    // The same read of a file's contents held in memory (one fetched over HTTP).
    static QString readStringIn(const QByteArray& contents, const QString& section, const QString& key,
                                const QString& def, int limit = 0);
    // A value that is not a whole number reads as 0; a missing key as def.
    int readInteger(const QString& section, const QString& key, int def) const;

    // Writes one key at once; creates the file or the section when missing, and
    // leaves the file readable by its owner only. False when it cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

private:
    // The file's lines, decoded from UTF-8, or from GBK when the bytes are not UTF-8.
    QStringList lines() const;
    static QStringList linesOf(QByteArray bytes);
    static QString valueIn(const QStringList& lines, const QString& section, const QString& key, const QString& def,
                           int limit);
    QString path_;
};
