/*
 * Writes and reads a dataset as a 10-byte big-endian header (4 for the magic, 2 for the version, 4
 * for the length) followed by the serialized message.
 */
#include "data/DataSetFile.h"

#include <QDataStream>
#include <QIODevice>
#include <string>

#include "data/ClientDataSet.h"
#include "data/WireConvert.h"

namespace {

constexpr quint32 kMagic = 0x51564453;  // "QVDS"
constexpr quint16 kVersion = 1;
// The header's length is trusted only this far, so a damaged file cannot ask for gigabytes.
constexpr quint32 kMaxPayload = 1u << 30;

}  // namespace

bool WriteDataSetFile(const TClientDataSet& dataSet, QIODevice& device) {
    std::string payload;
    // The size limit is the one the reader applies, so a file this side writes is not refused
    // later for its length.
    if (!DataSetToWire(dataSet).SerializeToString(&payload) || payload.size() > kMaxPayload) return false;
    QDataStream out(&device);
    out.setByteOrder(QDataStream::BigEndian);
    out << kMagic << kVersion << quint32(payload.size());
    if (out.status() != QDataStream::Ok) return false;
    return device.write(payload.data(), qint64(payload.size())) == qint64(payload.size());
}

bool ReadDataSetFile(QIODevice& device, TClientDataSet& dataSet) {
    QDataStream in(&device);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 length = 0;
    in >> magic >> version >> length;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || length > kMaxPayload) return false;
    // QDataStream keeps no read buffer of its own, so the device stands right behind the header. A
    // truncated file yields fewer bytes than length and is refused below.
    const QByteArray payload = device.read(length);
    quorvel::mw::Dataset message;
    if (payload.size() != qsizetype(length) || !message.ParseFromArray(payload.constData(), payload.size()))
        return false;
    DataSetFromWire(message, dataSet);
    return true;
}
