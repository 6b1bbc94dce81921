#pragma once
// Writes a dataset as an Excel binary worksheet (BIFF records), record by record
// without building the file in memory. Texts are written in the Chinese code page,
// which a CODEPAGE record names so that any reader decodes them right.
#include <QString>
#include <functional>

class TClientDataSet;

// Replaces any file of that name. After each row, breathe() runs (the window lets
// its events through). Empty on success, otherwise what went wrong; what was
// written before a failure stays on disk.
QString ExportToXls(const QString& fileName, bool withHeader, TClientDataSet& dataSet,
                    const std::function<void()>& breathe = {});
