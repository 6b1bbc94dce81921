/*
 * Builds a zip archive in a temporary folder with minizip and returns its bytes; the folder goes
 * when the function returns. ZipParts is the same path with mode 0 for each part.
 */
#include "fuzz/ZipParts.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace quorvel::fuzz {

// Without a mode a part is marked as packed on MS-DOS, as minizip does by default.
QByteArray ZipUnixFiles(const std::vector<UnixFile>& files) {
    QTemporaryDir dir;
    const QString path = dir.filePath("parts.zip");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) return {};
    bool written = true;
    for (const auto& [name, bytes, mode] : files) {
        zip_fileinfo info{};
        // The Unix mode sits in the upper 16 bits: 0100755 is 0x81ED and gives 0x81ED0000.
        info.external_fa = uLong(mode) << 16;
        // The high byte names the system, 3 for Unix, and the low byte the zip version, 20 for
        // 2.0.
        const uLong madeBy = mode ? (3u << 8) | 20u : 0u;
        // After one failure the && skips the remaining files.
        written = written &&
                  zipOpenNewFileInZip4_64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 1) == ZIP_OK &&
                  zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK &&
                  zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands first so that it runs, and frees the handle, even after a failed part.
    if (zipClose(zip, nullptr) != ZIP_OK || !written) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ZipParts(const ZipPartList& parts) {
    std::vector<UnixFile> files;
    for (const auto& [name, bytes] : parts) files.push_back({name, bytes, 0});
    return ZipUnixFiles(files);
}

}  // namespace quorvel::fuzz
