/*
 * Reads zip parts out of a byte array by giving minizip file callbacks that work on memory. The
 * constructor wires a Source into those callbacks and opens the archive; entries and read then use
 * the same handle. Both move minizip's current-file position, so calls on one archive must not
 * overlap.
 */
#include "platform/ZipArchive.h"

#include <unzip.h>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

// minizip reads through these callbacks, here over the bytes in memory.
struct ZipArchive::Source {
    QByteArray bytes;
    qint64 at = 0;

    // The returned pointer is what minizip passes as stream to the other callbacks, which is why
    // they cast it to Source.
    static voidpf Open(voidpf self, const void*, int) { return self; }
    static uLong Read(voidpf, voidpf stream, void* buf, uLong size) {
        auto* s = static_cast<Source*>(stream);
        // Near the end the read comes up short: with 100 bytes, at 90 and size 20, it copies 10,
        // and at the end 0.
        const qint64 n = std::clamp<qint64>(s->bytes.size() - s->at, 0, qint64(size));
        std::memcpy(buf, s->bytes.constData() + s->at, size_t(n));
        s->at += n;
        return uLong(n);
    }
    static uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T Tell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<Source*>(stream)->at); }
    static long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
        auto* s = static_cast<Source*>(stream);
        qint64 base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->at;
        if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->bytes.size();
        // Checked while still unsigned, so a huge offset cannot turn negative or overflow the sum
        // below. A refused seek leaves at unchanged, keeping it between 0 and the size.
        if (offset > ZPOS64_T(s->bytes.size())) return -1;
        const qint64 to = base + qint64(offset);
        if (to > s->bytes.size()) return -1;
        s->at = to;
        return 0;
    }
    static int Close(voidpf, voidpf) { return 0; }
    static int Error(voidpf, voidpf) { return 0; }
};

ZipArchive::ZipArchive(QByteArray bytes) : source_(std::make_unique<Source>()) {
    source_->bytes = std::move(bytes);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &Source::Open;
    functions.zread_file = &Source::Read;
    functions.zwrite_file = &Source::Write;
    functions.ztell64_file = &Source::Tell;
    functions.zseek64_file = &Source::Seek;
    functions.zclose_file = &Source::Close;
    functions.zerror_file = &Source::Error;
    functions.opaque = source_.get();
    zip_ = unzOpen2_64(source_.get(), &functions);
}

ZipArchive::~ZipArchive() {
    // Must happen while source_ still exists, since closing goes through its callbacks; members
    // are destroyed only after this body.
    if (zip_) unzClose(zip_);
}

bool ZipArchive::isOpen() const { return zip_ != nullptr; }

std::optional<std::vector<ZipArchive::Entry>> ZipArchive::entries() {
    if (!zip_) return std::nullopt;
    std::vector<Entry> all;
    for (int at = unzGoToFirstFile(zip_); at != UNZ_END_OF_LIST_OF_FILE; at = unzGoToNextFile(zip_)) {
        if (at != UNZ_OK) return std::nullopt;
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return std::nullopt;
        // The high byte of "version made by" names the packing system; 3 is Unix.
        const bool packedOnUnix = (info.version >> 8) == 3;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(QByteArrayView(name, qsizetype(info.size_filename)));
        if (utf8.hasError()) return std::nullopt;
        // The mode sits in the upper 16 bits: 0x81A40000 gives 0x81A4, a regular file with mode
        // 0644.
        all.push_back({text, packedOnUnix ? quint32(info.external_fa >> 16) : 0});
    }
    return all;
}

ZipArchive::Outcome ZipArchive::read(const QString& name, qint64 maxBytes, QByteArray& into) {
    into.clear();
    if (!zip_) return Outcome::Damaged;
    // 2: names compared without regard to case, as the parts of an Office file are.
    if (unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK) return Outcome::Missing;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return Outcome::Damaged;
    // The size the archive declares may lie: count what really comes out.
    char buffer[64 * 1024];
    Outcome outcome = Outcome::Read;
    for (;;) {
        const int n = unzReadCurrentFile(zip_, buffer, sizeof buffer);
        if (n < 0) {
            outcome = Outcome::Damaged;
            break;
        }
        if (n == 0) break;
        // Tested before appending, so into never grows beyond maxBytes; a part of exactly maxBytes
        // still passes.
        if (into.size() + n > maxBytes) {
            outcome = Outcome::TooLarge;
            break;
        }
        into.append(buffer, n);
    }
    // Closing checks the part's checksum once all of it was read.
    const int closed = unzCloseCurrentFile(zip_);
    if (outcome == Outcome::Read && closed != UNZ_OK) outcome = Outcome::Damaged;
    // A caller gets the whole part or nothing, never the piece unpacked before the failure.
    if (outcome != Outcome::Read) into.clear();
    return outcome;
}
