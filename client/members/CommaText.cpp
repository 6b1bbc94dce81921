/*
 * Splits the text in one forward walk, where every pass of the main loop reads one item and then
 * the blanks and at most one comma after it.
 */
#include "members/CommaText.h"

namespace {

// Tabs, line breaks and other control characters count as blanks too.
bool IsBlank(QChar c) { return c.unicode() <= ' '; }

}  // namespace

QStringList SplitCommaText(const QString& text) {
    QStringList items;
    int i = 0;
    const int n = int(text.size());
    while (i < n && IsBlank(text[i])) ++i;
    // For example, a,,b gives a, an empty item and b, while "x ""y""", gives x "y" and an empty
    // item.
    while (i < n) {
        QString item;
        if (text[i] == '"') {
            for (++i; i < n; ++i) {
                if (text[i] != '"') {
                    item += text[i];
                } else if (i + 1 < n && text[i + 1] == '"') {
                    item += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            while (i < n && !IsBlank(text[i]) && text[i] != ',') item += text[i++];
        } else {
            while (i < n && !IsBlank(text[i]) && text[i] != ',') item += text[i++];
        }
        items << item;
        while (i < n && IsBlank(text[i])) ++i;
        if (i < n && text[i] == ',') {
            // A trailing comma still stands for one more, empty item.
            ++i;
            while (i < n && IsBlank(text[i])) ++i;
            if (i == n) items << QString();
        }
    }
    return items;
}
