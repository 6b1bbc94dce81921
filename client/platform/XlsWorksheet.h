#pragma once
// An .xls workbook's (Excel's binary format) first worksheet, read with FreeXL.
#include "platform/Worksheet.h"

Worksheet ReadXls(const QString& path, const WorksheetLimits& limits = {});
