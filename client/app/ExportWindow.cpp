#include "app/ExportWindow.h"

#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/Rights.h"
#include "data/DbAccessor.h"
#include "data/DeskClock.h"
#include "platform/ExportToXls.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>

namespace {

// "description|pattern|description|pattern" as the file dialog wants it: the
// descriptions, which name their patterns in brackets, one per line.
QString DialogFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    if (parts.size() == 1) return filter.left(filter.lastIndexOf(')') + 1);
    QStringList descriptions;
    for (int i = 0; i < parts.size(); i += 2) descriptions << parts[i];
    return descriptions.join(";;");
}

}  // namespace

QString TExportWindow::ChooseExportFile(const QString& proposedName, const QString& filter) {
    QFileDialog dialog(this, QString(), proposedName, DialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("xls");
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void TExportWindow::ExportToFile(int rightsPosition, const QString& prefix, const QString& exportSelect,
                                 const QString& filter, const QString& busyText) {
    if (!RightGranted(frmMain->a_Operator->f_Rights(), rightsPosition)) return ShowRightsRefusal(this);
    const QString file = ChooseExportFile(prefix + DeskClock::Now().toString("yyyyMMddHHmmss"), filter);
    if (file.isEmpty()) return;
    // While the export streams, any other call of the session would wait for the stream
    // and the stream for that call: the window takes no clicks until the export ends,
    // and between records the desk repaints but holds back the operator's input.
    setEnabled(false);
    frmMain->CreateProcessForm(this, busyText);
    // Each block is written as it arrives, so memory stays that of one block.
    TXlsWriter sheet(file, true, [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    QString failure;
    const bool read = frmMain->dba.ReadLargeDataset(exportSelect, 50, [&](TClientDataSet& block) {
        failure = sheet.WriteBlock(block);
        return failure.isEmpty();
    });
    if (read) failure = sheet.Finish();
    frmMain->FreeProcessForm();
    setEnabled(true);
    if (!failure.isEmpty())
        Messages::show(this, failure, QStringLiteral("错误信息"), Messages::Icon::Error);
    else if (!read)
        Messages::show(this, QStringLiteral("对不起，读取统计报表数据集失败，请稍后再试！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
}
