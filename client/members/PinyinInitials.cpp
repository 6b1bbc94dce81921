#include "members/PinyinInitials.h"

namespace {

// Level 1 of GB2312 is ordered by reading: each letter owns one interval of codes,
// whatever the trail byte. There are none for i, u and v.
struct Range {
    unsigned first;
    unsigned last;
    char letter;
};
constexpr Range kLevel1[] = {
    {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'}, {0xB6EA, 0xB7A1, 'e'},
    {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'}, {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'},
    {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'}, {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'},
    {0xC6DA, 0xC8BA, 'q'}, {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF9, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
    {0xCEF4, 0xD1B8, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
};

// Level 2 (D8A1 to F7FE) is ordered by radical: one entry per character, '*' for none.
constexpr char kLevel2[] =
#include "members/PinyinLevel2Table.inc"
    ;
constexpr int kLevel2Size = 32 * 94;
static_assert(sizeof kLevel2 == kLevel2Size + 1, "the level-2 table holds 32 rows of 94 entries");

char LetterOf(unsigned code, char fallback) {
    for (const Range& range : kLevel1) {
        if (code >= range.first && code <= range.last) return range.letter;
    }
    if (code < 0xD8A1 || code > 0xF7FE) return fallback;
    // Entries are counted from 1 at D8A1.
    const int entry = (int(code >> 8) - 0xD8) * 94 + (int(code & 0xFF) - 0xA0);
    if (entry < 1 || entry > kLevel2Size) return fallback;
    const char letter = kLevel2[entry - 1];
    return letter == '*' ? fallback : letter;
}

}  // namespace

std::string PinyinInitials(std::string_view gbk, char fallback) {
    std::string initials;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80 || i + 1 == gbk.size()) continue;
        const auto trail = static_cast<unsigned char>(gbk[++i]);
        if (const char letter = LetterOf(lead * 256u + trail, fallback)) initials += letter;
    }
    return initials;
}
