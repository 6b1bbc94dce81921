#pragma once
// The texts a spreadsheet shows for numbers and dates, the same for every file kind.
#include <QString>

// A number as a General cell shows it: whole numbers without ".0", others to 15 digits.
QString NumberText(double value);

// A day number of a date cell (whole days since the workbook's epoch, the fraction
// the time of day) as yyyy-MM-dd, with " HH:mm:ss" when it has a time, or HH:mm:ss
// alone below one day. A number no date can have is shown as a number.
QString SerialDateText(double serial, bool epoch1904);
