#include "platform/UpdateInstaller.h"

#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <filesystem>

namespace {

using Outcome = InstallResult::Outcome;

// A program file may be large, but not larger than this once unpacked.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

constexpr quint32 kFileTypeMask = 0170000;
constexpr quint32 kRegularFile = 0100000;
constexpr quint32 kDirectory = 0040000;

// A relative name of plain folder and file names: nothing absolute, no "." or "..",
// no empty step and no backslash that another system would take for a separator.
bool IsPlainRelative(const QString& name) {
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\')) return false;
    const QStringList steps = name.split('/');
    for (int i = 0; i < steps.size(); ++i) {
        const QString& step = steps[i];
        const bool trailingSlash = i == steps.size() - 1 && step.isEmpty() && i > 0;
        if ((step.isEmpty() && !trailingSlash) || step == "." || step == "..") return false;
    }
    return true;
}

// True when path, as far as it exists, resolves inside root (a folder link may not lead out).
bool StaysInside(const QString& root, const QString& path) {
    QFileInfo existing(path);
    while (!existing.exists() && existing.absoluteFilePath() != root) existing = QFileInfo(existing.absolutePath());
    const QString resolved = existing.canonicalFilePath();
    return resolved == root || resolved.startsWith(root + '/');
}

struct Staged {
    QString name;    // relative to the folder
    QString staged;  // unpacked here, in the folder's file system
};

std::filesystem::path NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Modes from a Unix packer hold; otherwise a replaced file keeps its own.
quint32 ModeFor(const ZipArchive::Entry& entry, const QString& target) {
    if (const quint32 packed = entry.unixMode & 0777) return packed;
    std::error_code missing;
    const auto status = std::filesystem::status(NativePath(target), missing);
    return missing || !std::filesystem::exists(status) ? 0644 : quint32(status.permissions()) & 0777;
}

// Replaces every file in turn; on a failure puts back what it replaced. An older
// ".old" waits in the staging folder until the end, so it too can be put back.
InstallResult Replace(const QString& root, const QString& staging, const std::vector<Staged>& files) {
    struct Done {
        QString target;
        bool hadFile;
        QString olderKept;  // where the older ".old" waits, or empty
    };
    std::vector<Done> done;
    const auto undo = [&done] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            QFile::remove(it->target);
            if (it->hadFile) QFile::rename(it->target + ".old", it->target);
            if (!it->olderKept.isEmpty()) QFile::rename(it->olderKept, it->target + ".old");
        }
    };
    InstallResult result{Outcome::Installed, {}, {}};
    for (const Staged& file : files) {
        const QString target = root + '/' + file.name;
        const QString old = target + ".old";
        Done step{target, QFileInfo::exists(target) || QFileInfo(target).isSymLink(), {}};
        if (QFileInfo::exists(old)) step.olderKept = staging + "/older-" + QString::number(done.size());
        const bool olderMoved = step.olderKept.isEmpty() || QFile::rename(old, step.olderKept);
        const bool fileMoved = olderMoved && (!step.hadFile || QFile::rename(target, old));
        if (!fileMoved || !QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::rename(file.staged, target)) {
            if (fileMoved && step.hadFile) QFile::rename(old, target);
            if (olderMoved && !step.olderKept.isEmpty()) QFile::rename(step.olderKept, old);
            undo();
            return {Outcome::WriteFailed, file.name, {}};
        }
        done.push_back(step);
        result.replaced << file.name;
    }
    return result;
}

}  // namespace

InstallResult InstallPackage(const QByteArray& package, const QString& programDir) {
    const QString root = QDir(programDir).canonicalPath();
    if (root.isEmpty()) return {Outcome::WriteFailed, programDir, {}};
    ZipArchive zip(package);
    const auto entries = zip.entries();
    if (!entries || entries->empty()) return {Outcome::Damaged, {}, {}};

    // Every name is judged before a single byte is written.
    QSet<QString> seen;
    for (const ZipArchive::Entry& entry : *entries) {
        const quint32 type = entry.unixMode & kFileTypeMask;
        if (!IsPlainRelative(entry.name) || (type != 0 && type != kRegularFile && type != kDirectory) ||
            !StaysInside(root, root + '/' + entry.name))
            return {Outcome::UnsafePath, entry.name, {}};
        // Parts read by name without regard to case: two that differ only so are no package of ours.
        if (!seen.contains(entry.name.toLower())) {
            seen.insert(entry.name.toLower());
        } else {
            return {Outcome::Damaged, entry.name, {}};
        }
    }

    QTemporaryDir staging(root + "/.update-XXXXXX");
    if (!staging.isValid()) return {Outcome::WriteFailed, root, {}};
    std::vector<Staged> files;
    for (const ZipArchive::Entry& entry : *entries) {
        if (entry.name.endsWith('/') || (entry.unixMode & kFileTypeMask) == kDirectory) continue;
        QByteArray bytes;
        if (zip.read(entry.name, kMaxFileBytes, bytes) != ZipArchive::Outcome::Read)
            return {Outcome::Damaged, entry.name, {}};
        const QString staged = staging.filePath(QString::number(files.size()));
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
            return {Outcome::WriteFailed, entry.name, {}};
        out.close();
        std::error_code failed;
        std::filesystem::permissions(NativePath(staged),
                                     std::filesystem::perms(ModeFor(entry, root + '/' + entry.name)), failed);
        if (failed) return {Outcome::WriteFailed, entry.name, {}};
        files.push_back({entry.name, staged});
    }
    if (files.empty()) return {Outcome::Damaged, {}, {}};
    return Replace(root, staging.path(), files);
}
