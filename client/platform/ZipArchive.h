#pragma once
// The parts of a zip archive held in memory (an .xlsx), each unpacked to at most a
// given size, so a small archive cannot unpack into the desk's whole memory.
#include <QByteArray>
#include <QString>
#include <memory>

class ZipArchive {
public:
    enum class Outcome { Read, Missing, Damaged, TooLarge };

    explicit ZipArchive(QByteArray bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False when the bytes are no zip archive.
    bool isOpen() const;

    // The named part (names matched without regard to case) unpacked into into,
    // or why not; a part unpacking to more than maxBytes is TooLarge.
    Outcome read(const QString& name, qint64 maxBytes, QByteArray& into);

private:
    struct Source;
    std::unique_ptr<Source> source_;
    void* zip_ = nullptr;
};
