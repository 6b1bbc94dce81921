#include "platform/CompoundFileCheck.h"

#include <QtEndian>

#include <vector>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kHeaderFatIds = 109;  // allocation table sectors listed in the header itself
constexpr int kEntrySize = 128;
constexpr int kLongestName = 64;  // bytes of UTF-16 with the terminating zero

quint16 U16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 U32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

}  // namespace

bool CompoundFileDirectoryIsSound(const QByteArray& file) {
    if (file.size() < 512) return false;
    const int shift = U16(file, 30);
    if (shift != 9 && shift != 12) return false;
    const qsizetype sectorSize = qsizetype(1) << shift;
    const qsizetype sectors = file.size() / sectorSize - 1;  // the header takes the first sector's place
    const auto sectorAt = [&](quint32 id) { return (qsizetype(id) + 1) * sectorSize; };
    const auto inFile = [&](quint32 id) { return qsizetype(id) < sectors; };

    // The sectors of the allocation table: listed in the header, then in a chain of list sectors.
    const quint32 fatSectors = U32(file, 44);
    if (fatSectors > quint64(sectors)) return false;
    std::vector<quint32> fatIds;
    for (int i = 0; i < kHeaderFatIds && fatIds.size() < fatSectors; ++i) fatIds.push_back(U32(file, 76 + 4 * i));
    quint32 list = U32(file, 68);
    for (qsizetype steps = 0; fatIds.size() < fatSectors; ++steps) {
        if (!inFile(list) || steps > sectors) return false;
        const qsizetype idsPerList = sectorSize / 4 - 1;
        for (qsizetype i = 0; i < idsPerList && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(U32(file, sectorAt(list) + 4 * i));
        list = U32(file, sectorAt(list) + 4 * idsPerList);
    }
    std::vector<quint32> fat;
    for (const quint32 id : fatIds) {
        if (!inFile(id)) return false;
        for (qsizetype i = 0; i < sectorSize / 4; ++i) fat.push_back(U32(file, sectorAt(id) + 4 * i));
    }

    // The directory's chain of sectors, each entry's name no longer than its field.
    quint32 sector = U32(file, 48);
    for (qsizetype steps = 0; sector != kEndOfChain; ++steps) {
        if (!inFile(sector) || sector >= fat.size() || steps > sectors) return false;
        for (qsizetype entry = sectorAt(sector); entry < sectorAt(sector) + sectorSize; entry += kEntrySize) {
            const quint16 nameBytes = U16(file, entry + kLongestName);
            if (nameBytes > kLongestName || nameBytes % 2 != 0) return false;
        }
        sector = fat[sector];
    }
    return true;
}
