// Versions, and unpacking an update package into a program's folder: what lands
// where, with which mode, and what is put back when the folder will not take it.
#include "TestFiles.h"
#include "fuzz/ZipParts.h"
#include "platform/FileVersion.h"
#include "platform/UpdateInstaller.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <filesystem>

namespace {

using quorvel::fuzz::UnixFile;
using quorvel::fuzz::ZipUnixFiles;
using Outcome = InstallResult::Outcome;

TEST(FileVersion, ReadsDottedVersionsOfUpToFourNumbers) {
    const struct {
        const char* text;
        const char* read;  // nullptr: unreadable
    } cases[] = {
        {"1.2", "1.2.0.0"},    {"1.1.9.9", "1.1.9.9"}, {" 3 ", "3.0.0.0"}, {"65535.0.0.1", "65535.0.0.1"},
        {"", nullptr},         {"1.x", nullptr},       {"1..2", nullptr},  {"1.2.3.4.5", nullptr},
        {"65536", nullptr},    {"-1", nullptr},        {"+1", nullptr},    {"1. 2", nullptr},
        {"000001.2", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto version = TFileVersion::parse(c.text);
        // A mismatch ends the test here, so the comparison below runs only when both a version and
        // an expected text exist.
        ASSERT_EQ(version.has_value(), c.read != nullptr);
        if (version) EXPECT_EQ(version->toString(), c.read);
    }
    EXPECT_GT(*TFileVersion::parse("1.2"), *TFileVersion::parse("1.1.9.9"));
    // Numbers are compared from the left as numbers: 10 beats 9 whatever follows, where a
    // comparison of texts would put "1.10" before "1.9".
    EXPECT_GT(*TFileVersion::parse("1.10"), *TFileVersion::parse("1.9.65535"));
    EXPECT_EQ(*TFileVersion::parse("2"), *TFileVersion::parse("2.0.0.0"));
}

// The program's folder is "desk" inside the temporary folder, so a file that lands one level up
// can be looked for and is still removed with the rest.
class Installer : public ::testing::Test {
protected:
    Installer() { QDir().mkpath(root()); }
    QString root() const { return dir.filePath("desk"); }
    QString at(const QString& name) const { return root() + "/" + name; }
    void write(const QString& name, const QByteArray& bytes) { WriteFile(at(name), bytes); }
    // Lists the top level only, so what lies inside a subfolder needs a check of its own. QDir
    // sorts by name ignoring case unless told otherwise, which is why the expected lists have
    // "lib" before "QuorvelDesk".
    QStringList everything() const {
        QStringList all;
        for (const QFileInfo& f : QDir(root()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            all << f.fileName() + "=" + (f.isFile() ? FileBytes(f.filePath()) : QByteArray("<folder>"));
        return all;
    }
    // The mask keeps the set-user-id, set-group-id and sticky bits beside the nine permission
    // bits: a program left with set-user-id would read 04755, not 0755.
    static unsigned mode(const QString& path) {
        return unsigned(std::filesystem::status(QFile::encodeName(path).toStdString()).permissions()) & 07777;
    }

    QTemporaryDir dir;
};

TEST_F(Installer, WritesEachFileWithItsModeAndKeepsTheOldOne) {
    write("QuorvelDesk", "old");
    // An older backup is already there, so the install has to overwrite it: "old" ends up in
    // QuorvelDesk.old and "older" is gone.
    write("QuorvelDesk.old", "older");
    // The modes are whole Unix modes in octal, file type included: 0100000 is a regular file,
    // 040000 a folder. 0104755 is therefore a regular file with set-user-id and 0755.
    const QByteArray package = ZipUnixFiles({{"QuorvelDesk", "new", 0104755},
                                             {"sounds/", {}, 040755},
                                             {"sounds/welcome.wav", "wave", 0100640},
                                             {"readme.txt", "text", 0100644}});
    const InstallResult result = InstallPackage(package, root());
    ASSERT_EQ(result.outcome, Outcome::Installed) << result.detail.toStdString();
    // Files are reported in package order, new ones as well as replaced ones; the folder entry is
    // left out.
    EXPECT_EQ(result.replaced, (QStringList{"QuorvelDesk", "sounds/welcome.wav", "readme.txt"}));
    EXPECT_EQ(FileBytes(at("QuorvelDesk")), "new");
    EXPECT_EQ(FileBytes(at("QuorvelDesk.old")), "old");
    EXPECT_EQ(FileBytes(at("sounds/welcome.wav")), "wave");
    EXPECT_FALSE(QFile::exists(at("sounds/welcome.wav.old")));
    // Permissions come across; set-user-id never does.
    EXPECT_EQ(mode(at("QuorvelDesk")), 0755u);
    EXPECT_EQ(mode(at("sounds/welcome.wav")), 0640u);
    EXPECT_EQ(mode(at("readme.txt")), 0644u);
    EXPECT_EQ(everything(),
              (QStringList{"QuorvelDesk=new", "QuorvelDesk.old=old", "readme.txt=text", "sounds=<folder>"}));
}

TEST_F(Installer, WithoutUnixModesAReplacedFileKeepsItsOwn) {
    write("QuorvelDesk", "old");
    // 0700 differs from the 0644 a new file gets, so the checks below can tell an inherited mode
    // from the default.
    QFile::setPermissions(at("QuorvelDesk"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(InstallPackage(quorvel::fuzz::ZipParts({{"QuorvelDesk", "new"}, {"new.txt", "n"}}), root()).outcome,
              Outcome::Installed);
    EXPECT_EQ(mode(at("QuorvelDesk")), 0700u);
    EXPECT_EQ(mode(at("new.txt")), 0644u);
}

TEST_F(Installer, RefusesNamesAndLinksThatLeadOutAndWritesNothing) {
    write("QuorvelDesk", "old");
    // A folder of the program's that is a link to elsewhere.
    QDir().mkpath(dir.filePath("elsewhere"));
    // A link to a folder is no file to isFile(), so everything() shows it as "lib=<folder>".
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), at("lib")));
    // A link's target travels as the bytes of its entry. "./x" and "a//x" would stay inside the
    // folder, yet they are refused for their form alone.
    const struct {
        UnixFile entry;
        Outcome outcome;
    } cases[] = {
        {{"../x", "x", 0100644}, Outcome::UnsafePath},
        {{"/tmp/x", "x", 0100644}, Outcome::UnsafePath},
        {{"sounds/../../x", "x", 0100644}, Outcome::UnsafePath},
        {{"..\\x", "x", 0100644}, Outcome::UnsafePath},
        {{"./x", "x", 0100644}, Outcome::UnsafePath},
        {{"a//x", "x", 0100644}, Outcome::UnsafePath},
        {{"lib/x", "x", 0100644}, Outcome::UnsafePath},
        {{"link", "/etc/passwd", 0120777}, Outcome::UnsafePath},
        {{"quorveldesk", "x", 0100755}, Outcome::Damaged},  // the same name but for case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.name.toStdString());
        // The acceptable entry comes first, so an installer that wrote as it went would leave
        // "new" or a QuorvelDesk.old for the listing to show.
        const InstallResult result = InstallPackage(ZipUnixFiles({{"QuorvelDesk", "new", 0100755}, c.entry}), root());
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(everything(), (QStringList{"lib=<folder>", "QuorvelDesk=old"}));
        EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    }
}

TEST_F(Installer, ADamagedPackageWritesNothing) {
    write("QuorvelDesk", "old");
    // Bytes that do not compress, so the middle of the archive is the file's data.
    QByteArray noise(4000, '\0');
    // The fixed seed gives the same bytes in each run.
    QRandomGenerator random(7);
    for (char& c : noise) c = char(random.generate());
    // The byte changed next, at 2000, lies in the data of an archive just over 4000 bytes long;
    // names and sizes stay intact, so the damage shows only when the data itself is checked.
    QByteArray package = ZipUnixFiles({{"QuorvelDesk", noise, 0100755}});
    package[2000] = char(package[2000] ^ 0x55);
    for (const QByteArray& bytes : {package, QByteArray("not a zip archive"), QByteArray()}) {
        EXPECT_EQ(InstallPackage(bytes, root()).outcome, Outcome::Damaged);
        EXPECT_EQ(everything(), QStringList{"QuorvelDesk=old"});
    }
}

TEST_F(Installer, AFolderThatWillNotTakeAFilePutsBackWhatWasReplaced) {
    write("QuorvelDesk", "old");
    write("QuorvelDesk.old", "older");
    // "data" is a file, so "data/x" cannot be written once "QuorvelDesk" already was.
    write("data", "a file");
    const InstallResult result =
        InstallPackage(ZipUnixFiles({{"QuorvelDesk", "new", 0100755}, {"data/x", "x", 0100644}}), root());
    EXPECT_EQ(result.outcome, Outcome::WriteFailed);
    // The detail is the name of the entry that could not be written, as the package spells it.
    EXPECT_EQ(result.detail, "data/x");
    // QuorvelDesk.old holds "older" again, so undoing an install also brings back the backup it
    // had overwritten.
    EXPECT_EQ(everything(), (QStringList{"data=a file", "QuorvelDesk=old", "QuorvelDesk.old=older"}));
}

}  // namespace
