#pragma once
// A .csv file as a worksheet: UTF-8 with or without a byte-order mark, else GBK;
// fields split at commas, quoted fields may hold commas, quotes ("") and line breaks.
#include "platform/Worksheet.h"

#include <QByteArray>

Worksheet ReadCsv(const QByteArray& bytes, const WorksheetLimits& limits = {});
