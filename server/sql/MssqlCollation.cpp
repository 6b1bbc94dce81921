#include "sql/MssqlCollation.h"

#include "sql/AsciiCase.h"

#include <algorithm>

namespace quorvel::sql {
namespace {

// Lower-case partner of a capital letter; other code points map to themselves.
char32_t foldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // Latin-1 capitals, except the multiplication sign
    if (c == 0x178) return 0xFF;                     // Ÿ
    // Latin Extended-A pairs capitals with the next code point, on even or odd positions by block.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic basic
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Cyrillic Ѐ..Џ
    return c;
}

// Decodes UTF-8 one code point at a time. A byte that does not start a valid
// sequence becomes a value above the Unicode range, so malformed text still
// orders consistently.
class CodePoints {
public:
    explicit CodePoints(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    char32_t next() {
        const auto lead = static_cast<unsigned char>(text_[pos_]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x06 ? 2
                              : (lead >> 4) == 0x0E ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        if (length == 0 || pos_ + length > text_.size()) return invalid(lead);
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            const auto continuation = static_cast<unsigned char>(text_[pos_ + i]);
            if ((continuation & 0xC0) != 0x80) return invalid(lead);
            value = (value << 6) | (continuation & 0x3F);
        }
        pos_ += length;
        return value;
    }

private:
    char32_t invalid(unsigned char byte) {
        ++pos_;
        return 0x110000 + byte;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

std::string_view withoutTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

}  // namespace

int compareMssql(std::string_view a, std::string_view b) {
    a = withoutTrailingBlanks(a);
    b = withoutTrailingBlanks(b);
    // Card numbers and codes are ASCII: compare those bytes directly, decode only past them.
    size_t i = 0;
    const size_t common = std::min(a.size(), b.size());
    for (; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80) break;
        if (x == y) continue;
        const char lx = toLowerAscii(static_cast<char>(x)), ly = toLowerAscii(static_cast<char>(y));
        if (lx != ly) return lx < ly ? -1 : 1;
    }
    CodePoints left(a.substr(i));
    CodePoints right(b.substr(i));
    while (!left.atEnd() && !right.atEnd()) {
        const char32_t x = foldCase(left.next());
        const char32_t y = foldCase(right.next());
        if (x != y) return x < y ? -1 : 1;
    }
    return static_cast<int>(right.atEnd()) - static_cast<int>(left.atEnd());
}

}  // namespace quorvel::sql
