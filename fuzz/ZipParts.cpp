#include "fuzz/ZipParts.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace quorvel::fuzz {

QByteArray ZipParts(const ZipPartList& parts) {
    QTemporaryDir dir;
    const QString path = dir.filePath("parts.zip");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) return {};
    bool written = true;
    for (const auto& [name, bytes] : parts) {
        written = written &&
                  zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
                  zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK &&
                  zipCloseFileInZip(zip) == ZIP_OK;
    }
    if (zipClose(zip, nullptr) != ZIP_OK || !written) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace quorvel::fuzz
