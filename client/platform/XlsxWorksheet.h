#pragma once
// An .xlsx workbook's first worksheet: the zip's XML parts read with
// QXmlStreamReader, shared and inline strings, dates by the cells' number formats.
#include "platform/Worksheet.h"

#include <QByteArray>

Worksheet ReadXlsx(const QByteArray& bytes, const WorksheetLimits& limits = {});
