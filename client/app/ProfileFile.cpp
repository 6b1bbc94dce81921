/*
 * Reads and changes single keys of an ini file, keeping only its path between calls. Each read
 * loads and decodes the whole file into lines and hands them to valueIn; readStringIn feeds the
 * same function from bytes in memory, so both follow one set of parsing rules. A write loads the
 * lines the same way, replaces or inserts one entry and saves the whole file again. The result is
 * UTF-8 with CRLF line ends, even when the old bytes were GBK.
 */
#include "app/ProfileFile.h"

#include "common/Gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// "[Name]" → "Name"; anything else → null.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    // Text after the first ']' is ignored, so "[ Sms ] note" gives "Sms".
    if (!t.startsWith('[')) return {};
    const int close = t.indexOf(']');
    return close > 0 ? t.mid(1, close - 1).trimmed() : QString();
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The key of a "key=value" line, or null.
QString keyOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('[')) return {};
    const int eq = t.indexOf('=');
    // Only the first '=' divides: "a=b=c" has the key "a" and the value "b=c". A line that starts
    // with '=' has no key.
    return eq > 0 ? t.left(eq).trimmed() : QString();
}

// Expects a line in which keyOf found a key: without '=', indexOf gives -1 and the whole line
// would come back as the value.
QString valueOf(const QString& line) {
    QString value = line.mid(line.indexOf('=') + 1).trimmed();
    // Windows drops one pair of quotes around a whole value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

bool ProfileFile::exists() const { return QFile::exists(path_); }

QStringList ProfileFile::lines() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return linesOf(file.readAll());
}

QStringList ProfileFile::linesOf(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Files carried over from older installations are in the Chinese code page.
        const auto decoded = quorvel::gbkToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        // Latin-1 maps every byte to a character, so this last resort cannot fail.
        text = decoded ? QString::fromStdString(*decoded) : QString::fromLatin1(bytes);
    }
    text.replace("\r\n", "\n");
    return text.split('\n');
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& def, int limit) const {
    return valueIn(lines(), section, key, def, limit);
}

QString ProfileFile::readStringIn(const QByteArray& contents, const QString& section, const QString& key,
                                  const QString& def, int limit) {
    return valueIn(linesOf(contents), section, key, def, limit);
}

QString ProfileFile::valueIn(const QStringList& lines, const QString& section, const QString& key, const QString& def,
                             int limit) {
    QString value = def;
    bool inSection = false;
    bool found = false;
    for (const QString& line : lines) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        // The first match wins; until there is one, later sections of the same name are searched
        // too.
        if (inSection && !found && sameName(keyOf(line), key)) {
            value = valueOf(line);
            found = true;
        }
    }
    // The cut applies to def as well: with limit 32, a text of 32 characters keeps 31.
    if (limit > 0 && value.size() >= limit) value.truncate(limit - 1);
    return value;
}

int ProfileFile::readInteger(const QString& section, const QString& key, int def) const {
    // The null default marks a missing key, which sets it apart from a present value that is no
    // number: "12a" reads as 0, not as def.
    const QString text = readString(section, key, QString());
    if (text.isNull()) return def;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    QStringList all = exists() ? lines() : QStringList();
    // A file ending in a line break splits into one extra empty line. It is dropped because the
    // save adds a final break again; otherwise the file would grow with each write.
    if (!all.isEmpty() && all.back().isEmpty()) all.removeLast();
    const QString entry = key + "=" + value;
    int sectionAt = -1, lastInSection = -1;
    bool inSection = false;
    bool written = false;
    for (int i = 0; i < all.size() && !written; ++i) {
        const QString name = sectionName(all[i]);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            if (inSection && sectionAt < 0) sectionAt = lastInSection = i;
            continue;
        }
        if (!inSection) continue;
        if (sameName(keyOf(all[i]), key)) {
            all[i] = entry;
            written = true;
        } else if (!all[i].trimmed().isEmpty()) {
            lastInSection = i;
        }
    }
    if (!written) {
        if (sectionAt >= 0) {
            // With the header at index 0, keys at 1 and 2 and a blank line at 3, the entry goes in
            // at 3, so the blank line still separates it from the next section.
            all.insert(lastInSection + 1, entry);
        } else {
            if (!all.isEmpty() && !all.back().trimmed().isEmpty()) all.append(QString());
            all.append("[" + section + "]");
            all.append(entry);
        }
    }
    // QSaveFile collects the text in a temporary file that replaces the old one at commit, so a
    // failure before that leaves the old settings in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The file holds the SMS gateway's password and the transfer key: whatever it
    // was before, only its owner reads what the desk writes.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    file.write((all.join("\r\n") + "\r\n").toUtf8());
    return file.commit();
}

bool ProfileFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool ProfileFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? "true" : "false");
}
