#pragma once
// The parts of a zip archive held in memory (an .xlsx, an update package), each
// unpacked to at most a given size, so a small archive cannot unpack into the
// desk's whole memory.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class ZipArchive {
public:
    enum class Outcome { Read, Missing, Damaged, TooLarge };

    explicit ZipArchive(QByteArray bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False when the bytes are no zip archive.
    bool isOpen() const;

    struct Entry {
        QString name;          // as stored: '/' between folders, a folder ends in '/'
        quint32 unixMode = 0;  // the file's mode when packed on a Unix system, else 0
    };
    // Every part in archive order; nothing when the directory cannot be read or a name is no UTF-8.
    std::optional<std::vector<Entry>> entries();

    // The named part (names matched without regard to case) unpacked into into,
    // or why not; a part unpacking to more than maxBytes is TooLarge.
    Outcome read(const QString& name, qint64 maxBytes, QByteArray& into);

private:
    struct Source;
    std::unique_ptr<Source> source_;
    void* zip_ = nullptr;
};
