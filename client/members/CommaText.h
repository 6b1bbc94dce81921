#pragma once
// Reads a list written as comma text: items part at commas and at blanks,
// unless an item is in double quotes (two quotes inside stand for one).
#include <QStringList>

QStringList SplitCommaText(const QString& text);
