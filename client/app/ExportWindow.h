#pragma once
// A module window that exports a select to a worksheet file: the right, the save
// dialog, the main window's busy window and the file written block by block.
#include "app/UBaseForm.h"

#include <QString>

class TExportWindow : public Tmain {
    Q_OBJECT
public:
    using Tmain::Tmain;

    // The rights position, the file-name prefix and the select with headed columns;
    // a dialog chooses the file, the busy window shows busyText while it is written.
    void ExportToFile(int rightsPosition, const QString& prefix, const QString& exportSelect,
                      const QString& filter = QStringLiteral("All Excel files (*.xls)*.xls"),
                      const QString& busyText = QStringLiteral("正在生成报表，请稍候......"));

protected:
    // Asks where to save; empty when the operator cancels. Tests answer it themselves.
    virtual QString ChooseExportFile(const QString& proposedName, const QString& filter);
};
