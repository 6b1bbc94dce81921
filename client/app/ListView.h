#pragma once
// The report-style list views of the settings windows: one row per record,
// whole-row single selection, read-only, with grid lines.
#include <QStringList>

class QTreeWidget;
class QWidget;

QTreeWidget* NewListView(QWidget* parent, const char* objectName, const QStringList& headers);
