/*
 * Writes the given bytes out as a settings file and puts ProfileFile through reads and one write
 * on it. A first round reads the sample keys, keeps the answers and tries each again in another
 * case and with a short limit. Then one key is written, and a second round compares the keys with
 * the kept answers. The first broken rule ends the check with its text.
 */
#include "fuzz/ProfileFileCheck.h"

#include "app/ProfileFile.h"

#include <QFile>

#include <array>

namespace quorvel::fuzz {
namespace {

struct Key {
    QString section, key;
};

// Keys the desk's settings file has, and one it lacks; the seeds hold them.
const std::array<Key, 5> kKeys{Key{"System", "Transfer Key"}, Key{"System", "Use TLS"}, Key{"Sys", "Number"},
                               Key{"Sys", "birthdayvoince"}, Key{"Nowhere", "Nothing"}};
const QString kMissing = QStringLiteral("<missing>");

std::string Named(const Key& k) { return "[" + k.section.toStdString() + "] " + k.key.toStdString(); }

}  // namespace

std::optional<std::string> ProfileFileCheck::check(std::string_view fileBytes) {
    const QString path = dir_.filePath("tovra.ini");
    {
        // The block ends the QFile's life, which flushes and closes it before ProfileFile opens
        // the same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(fileBytes.data(), qint64(fileBytes.size())) != qint64(fileBytes.size()))
            return "cannot write " + path.toStdString();
    }
    ProfileFile ini(path);
    std::array<QString, kKeys.size()> before;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const Key& k = kKeys[i];
        before[i] = ini.readString(k.section, k.key, kMissing);
        if (ini.readString(k.section.toUpper(), k.key.toLower(), kMissing) != before[i])
            return Named(k) + " reads differently in another case";
        // A limit of 4 must leave at most 3 characters; the 9 characters of "<missing>" must be
        // cut too.
        if (ini.readString(k.section, k.key, kMissing, 4).size() > 3) return Named(k) + " passes its length limit";
    }
    const Key& written = kKeys[2];
    if (!ini.writeString(written.section, written.key, "7")) return "cannot write " + Named(written);
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const QString now = ini.readString(kKeys[i].section, kKeys[i].key, kMissing);
        const QString expected = i == 2 ? QStringLiteral("7") : before[i];
        if (now != expected)
            return Named(kKeys[i]) + " reads \"" + now.toStdString() + "\" after the write, not \"" +
                   expected.toStdString() + "\"";
    }
    return std::nullopt;
}

}  // namespace quorvel::fuzz
