// "tovra.ini": reading with defaults and limits, writing one key in place.
#include "app/ProfileFile.h"
#include "app/UGlobalvar.h"
#include "common/Gbk.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Every test gets its own temporary directory, so files never carry over. The UGlobalvar settings
// are static and do carry over.
class SettingsFile : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("tovra.ini"); }
    // WriteOnly truncates, so each call replaces the whole file.
    void write(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// Section and key names match whatever their case, and blanks around "=" are not part of the key
// or value.
TEST_F(SettingsFile, ReadsWithDefaultsLimitsAndCase) {
    write(
        "[system]\nnode server address = 10.0.0.5\nMessage Port=abc\n"
        "[Sys]\nVoiceTemplate=" +
        QByteArray(200, 'x') + "\nlockdays=45\n");
    const ProfileFile ini(path());
    EXPECT_EQ(ini.readString("System", "Node Server Address", "127.0.0.1", 32), "10.0.0.5");
    // The default stands in for a missing key only. A key that is present but holds no number
    // reads as 0, not as 5882.
    EXPECT_EQ(ini.readInteger("System", "Message Port", 5882), 0);  // not a number
    EXPECT_EQ(ini.readInteger("System", "Task Port", 5881), 5881);  // missing key
    // The limit leaves one place unused: of the 200 characters stored, a limit of 128 returns 127.
    EXPECT_EQ(ini.readString("sys", "voicetemplate", "", 128).size(), 127);
    EXPECT_EQ(ini.readInteger("SYS", "LOCKDAYS", 30), 45);
    EXPECT_EQ(ini.readString("Nowhere", "x", "dflt", 32), "dflt");
}

TEST_F(SettingsFile, DeskSettingsFollowTheirRules) {
    struct Case {
        QByteArray sysSection;
        bool printTicket, playSound, birthday, nosign;
        int number, lockdays;
    };
    // A missing voice flag is off, yet "no" switches birthdayvoince on; "false" keeps nosignvoince
    // off. A Number that is no number becomes 0 instead of the default 50.
    const Case cases[] = {
        // An existing file without the keys: the defaults of each key.
        {"", false, true, false, false, 50, 30},
        // Only exactly "false" switches a ticket off; only exactly "true" switches sound on.
        {"PrintTicket=TRUE\nPlaySound=TRUE\nbirthdayvoince=no\nnosignvoince=false\n", true, false, true, false, 50, 30},
        {"PrintTicket=false\nPlaySound=true\nNumber=x\nlockdays=7\n", false, true, false, false, 0, 7},
    };
    for (const auto& c : cases) {
        write("[Sys]\n" + c.sysSection);
        UGlobalvar::ReadSysSetIni(ProfileFile(path()));
        EXPECT_EQ(UGlobalvar::PrintTicket, c.printTicket) << c.sysSection.constData();
        EXPECT_EQ(UGlobalvar::PlaySound, c.playSound) << c.sysSection.constData();
        EXPECT_EQ(UGlobalvar::birthdayvoince, c.birthday);
        EXPECT_EQ(UGlobalvar::nosignvoince, c.nosign);
        EXPECT_EQ(UGlobalvar::Number, c.number);
        EXPECT_EQ(UGlobalvar::lockdays, c.lockdays);
    }
    EXPECT_EQ(UGlobalvar::VoiceTemplate, QStringLiteral("尊敬的{Name}您好，签到成功"));
    EXPECT_EQ(UGlobalvar::photoarrangeway, 1);

    // Without the file nothing is read: the zero values stay.
    UGlobalvar::PlaySound = false;
    UGlobalvar::Number = 0;
    UGlobalvar::ReadSysSetIni(ProfileFile(dir.filePath("missing.ini")));
    EXPECT_FALSE(UGlobalvar::PlaySound);
    EXPECT_EQ(UGlobalvar::Number, 0);
}

TEST_F(SettingsFile, WriterChangesOneKeyAndKeepsTheRest) {
    write("; desk settings\n[Sys]\nPlaySound=true\n; keep me\nNumber=50\n\n[Print]\nticketprinter=2\n");
    ProfileFile ini(path());
    ASSERT_TRUE(ini.writeString("sys", "number", "80"));
    ASSERT_TRUE(ini.writeString("sys", "lockdays", "9"));
    ASSERT_TRUE(ini.writeString("Sms", "SmsSerialNumber", QStringLiteral("账号1")));
    // The existing key keeps its line but takes the caller's spelling, "number" for "Number". A
    // new key goes after the section's last entry, ahead of the blank line, and a new section goes
    // to the end. Comments survive, and every line now ends in CR LF.
    EXPECT_EQ(QString::fromUtf8(contents()),
              QStringLiteral("; desk settings\r\n[Sys]\r\nPlaySound=true\r\n; keep me\r\n"
                             "number=80\r\nlockdays=9\r\n\r\n[Print]\r\nticketprinter=2\r\n"
                             "\r\n[Sms]\r\nSmsSerialNumber=账号1\r\n"));
    // The object that wrote also reads the new value, without being opened again.
    EXPECT_EQ(ini.readInteger("Sys", "Number", 0), 80);
    // A missing file is created with its section.
    ProfileFile fresh(dir.filePath("new.ini"));
    ASSERT_TRUE(fresh.writeInteger("system", "Task Port", 6001));
    EXPECT_EQ(fresh.readInteger("System", "Task Port", 0), 6001);
}

TEST_F(SettingsFile, OlderFilesInGbkAreRead) {
    const std::string gbk = quorvel::utf8ToGbk("[Sys]\nVoiceTemplate=欢迎{Name}光临\n");
    // The bytes are stored as GBK, so reading them as UTF-8 would garble the template.
    write(QByteArray(gbk.data(), int(gbk.size())));
    EXPECT_EQ(ProfileFile(path()).readString("Sys", "VoiceTemplate", "", 128), QStringLiteral("欢迎{Name}光临"));
    // Writing turns the file into UTF-8 and keeps what it said.
    ProfileFile ini(path());
    ASSERT_TRUE(ini.writeString("Sys", "PlaySound", "true"));
    EXPECT_TRUE(contents().contains(QStringLiteral("欢迎{Name}光临").toUtf8()));
}

}  // namespace
