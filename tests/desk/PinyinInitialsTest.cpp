// Pinyin initials of GBK text: level 1 by reading ranges, level 2 by its table,
// everything else the fallback letter or nothing.
#include "common/Gbk.h"
#include "members/PinyinInitials.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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
        {"啊", '\0', "a"},        // B0A1, the first of level 1
        {"阿", '\0', "a"},        // B0A2
        {"座", '\0', "z"},        // D7F9, the last of level 1
        {"亍丌兀", '\0', "cjw"},  // D8A1 on: the first entries of the level-2 table
        {"禺", '\0', "y"},        // D8AE
        {"丨", '\0', ""},         // D8AD, an entry without a reading
        {"丨", '#', "#"},
        {"丿", '#', "#"},             // D8AF
        {"齄", '\0', "z"},            // F7FE, the last entry
        {"VIP 1号, ok!", '\0', "h"},  // letters, digits, blanks and punctuation are dropped
        {"", '#', ""},
        {"ＡＢ，の", '\0', ""},  // full-width forms and kana: no reading
        {"ＡＢ，の", '#', "####"},
        {"😀会", '#', "h"},  // GBK lacks it, so it arrives as '?'
    };
    for (const auto& c : cases) EXPECT_EQ(Initials(c.text, c.fallback), c.initials) << c.text;
}

// Level 1 characters with their readings: a common one per letter and the first
// and last character of each letter's run.
TEST(PinyinInitials, LevelOneCharactersGiveTheInitialOfTheirReading) {
    const struct {
        const char* character;
        const char* initial;
    } cases[] = {
        {"啊", "a"}, {"阿", "a"}, {"澳", "a"}, {"芭", "b"}, {"八", "b"}, {"怖", "b"}, {"擦", "c"}, {"错", "c"},
        {"搭", "d"}, {"大", "d"}, {"堕", "d"}, {"蛾", "e"}, {"鹅", "e"}, {"贰", "e"}, {"发", "f"}, {"咐", "f"},
        {"噶", "g"}, {"过", "g"}, {"哈", "h"}, {"祸", "h"}, {"击", "j"}, {"机", "j"}, {"骏", "j"}, {"喀", "k"},
        {"阔", "k"}, {"垃", "l"}, {"络", "l"}, {"妈", "m"}, {"穆", "m"}, {"拿", "n"}, {"诺", "n"}, {"哦", "o"},
        {"沤", "o"}, {"啪", "p"}, {"瀑", "p"}, {"期", "q"}, {"群", "q"}, {"然", "r"}, {"弱", "r"}, {"撒", "s"},
        {"所", "s"}, {"塌", "t"}, {"唾", "t"}, {"挖", "w"}, {"误", "w"}, {"昔", "x"}, {"迅", "x"}, {"压", "y"},
        {"孕", "y"}, {"匝", "z"}, {"座", "z"}, {"A", ""},   {"7", ""},   {"の", ""},  // not Chinese: no initial
    };
    for (const auto& c : cases) EXPECT_EQ(Initials(c.character), c.initial) << c.character;
}

// Codes that are no level-1 character: one inside a letter's run reads as that
// letter, the gaps around level 1 take the fallback.
TEST(PinyinInitials, CodesBesideLevelOneCharacters) {
    auto code = [](unsigned c) { return std::string{char(c >> 8), char(c & 0xFF)}; };
    EXPECT_EQ(PinyinInitials(code(0xB141)), "b");       // a GBK extension code inside b's interval
    EXPECT_EQ(PinyinInitials(code(0xB0A0), '#'), "#");  // just before level 1
    EXPECT_EQ(PinyinInitials(code(0xD7FA), '#'), "#");  // between the levels
    EXPECT_EQ(PinyinInitials(code(0xD8A0), '#'), "#");  // entry 0 of the level-2 table
}

TEST(PinyinInitials, ATrailByteIsConsumedWithItsLeadAndALoneLeadIsDropped) {
    EXPECT_EQ(PinyinInitials("\xBB\xE1\xD4", '#'), "h");
    EXPECT_EQ(PinyinInitials("\xB1"
                             "A",
                             '#'),
              "b");  // "A" is the trail byte here, not a letter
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
