// Pinyin initials of GBK text: level 1 by reading ranges, level 2 by its table,
// everything else the fallback letter or nothing.
#include "common/Gbk.h"
#include "members/PinyinInitials.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string Initials(const std::string& utf8, char fallback = '\0') {
    return PinyinInitials(quorvel::utf8ToGbk(utf8), fallback);
}

TEST(PinyinInitials, TextsGiveTheInitialsOfTheirChineseCharacters) {
    const struct {
        const char* text;
        char fallback;
        const char* initials;
    } cases[] = {
        {"会员A组", '\0', "hyz"},
        {"普通会员", '\0', "pthy"},
        {"黄金会员", '\0', "hjhy"},
        {"啊", '\0', "a"},          // B0A1, the first of level 1
        {"阿", '\0', "a"},          // B0A2
        {"座", '\0', "z"},          // D7F9, the last of level 1
        {"亍丌兀", '\0', "cjw"},    // D8A1 on: the first entries of the level-2 table
        {"禺", '\0', "y"},          // D8AE
        {"丨", '\0', ""},           // D8AD, an entry without a reading
        {"丨", '#', "#"},
        {"丿", '#', "#"},           // D8AF
        {"齄", '\0', "z"},          // F7FE, the last entry
        {"VIP 1号, ok!", '\0', "h"},  // letters, digits, blanks and punctuation are dropped
        {"", '#', ""},
        {"ＡＢ，の", '\0', ""},     // full-width forms and kana: no reading
        {"ＡＢ，の", '#', "####"},
        {"😀会", '#', "h"},          // GBK lacks it, so it arrives as '?'
    };
    for (const auto& c : cases) EXPECT_EQ(Initials(c.text, c.fallback), c.initials) << c.text;
}

TEST(PinyinInitials, LevelOneRangesHoldWhateverTheTrailByte) {
    const struct {
        unsigned first, last;
        char letter;
    } ranges[] = {
        {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'},
        {0xB6EA, 0xB7A1, 'e'}, {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'},
        {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'}, {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'},
        {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'}, {0xC6DA, 0xC8BA, 'q'},
        {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF9, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
        {0xCEF4, 0xD1B8, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
    };
    auto code = [](unsigned c) { return std::string{char(c >> 8), char(c & 0xFF)}; };
    for (const auto& r : ranges) {
        EXPECT_EQ(PinyinInitials(code(r.first)), std::string(1, r.letter)) << std::hex << r.first;
        EXPECT_EQ(PinyinInitials(code(r.last)), std::string(1, r.letter)) << std::hex << r.last;
    }
    EXPECT_EQ(PinyinInitials(code(0xB141)), "b");       // a GBK extension code inside b's interval
    EXPECT_EQ(PinyinInitials(code(0xB0A0), '#'), "#");  // just before level 1
    EXPECT_EQ(PinyinInitials(code(0xD7FA), '#'), "#");  // between the levels
    EXPECT_EQ(PinyinInitials(code(0xD8A0), '#'), "#");  // entry 0 of the level-2 table
}

TEST(PinyinInitials, ATrailByteIsConsumedWithItsLeadAndALoneLeadIsDropped) {
    EXPECT_EQ(PinyinInitials("\xBB\xE1\xD4", '#'), "h");
    EXPECT_EQ(PinyinInitials("\xB1" "A", '#'), "b");  // "A" is the trail byte here, not a letter
    EXPECT_EQ(PinyinInitials("\xFF", '#'), "");
}

// The committed table is what its generator makes from this machine's readings.
TEST(PinyinInitials, LevelTwoTableIsTheGeneratorsOutput) {
    ASSERT_FALSE(QStandardPaths::findExecutable("uconv").isEmpty()) << "uconv (icu-devtools) is not installed";
    ASSERT_FALSE(QStandardPaths::findExecutable("iconv").isEmpty()) << "iconv is not installed";
    const QString members = QDir(QStringLiteral(DESK_ASSETS_DIR "/../members")).absolutePath();
    QTemporaryDir dir;
    const QString generated = dir.filePath("table.inc");
    QProcess generator;
    generator.start("bash", {members + "/make-pinyin-table.sh", generated});
    ASSERT_TRUE(generator.waitForFinished(60000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    QFile fresh(generated), committed(members + "/PinyinLevel2Table.inc");
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly) && committed.open(QIODevice::ReadOnly));
    EXPECT_EQ(fresh.readAll(), committed.readAll());
}

}  // namespace
