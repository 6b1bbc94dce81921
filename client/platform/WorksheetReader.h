#pragma once
// The first worksheet of a workbook file, of the kind its name ends with (.xls,
// .xlsx or .csv, in any case), as rows of cell texts: numbers as a sheet shows
// them, dates as yyyy-MM-dd. A file it cannot read gives a clear error instead;
// a damaged or hostile one is refused within the limits, never read without end.
#include "platform/Worksheet.h"

Worksheet ReadWorksheet(const QString& path, const WorksheetLimits& limits = {});
