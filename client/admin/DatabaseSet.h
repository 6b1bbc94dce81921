#pragma once
// The data window: empties the recorded data (members, categories, sign-ins,
// exchanges, SMS, audit and meetings; operators and settings stay), and backs the
// database up to, or restores it from, a file the server keeps in its backup folder.
#include "data/RemoteBackup.h"

#include <QDialog>

class QDateTime;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TfrmDatabaseSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDatabaseSet(QWidget* parent = nullptr);

    QTabWidget* pgc1;
    QPushButton* btn2;  // 清空系统所有数据
    QLineEdit* edt1;    // backup path
    QPushButton* btn6;  // 浏览... (backup)
    QPushButton* btn1;  // 马上备份
    QLineEdit* edt2;    // restore path
    QPushButton* btn7;  // 浏览... (restore)
    QPushButton* btn3;  // 马上恢复

    TRemoteBackup rmtbckp1;

    void FormShow();
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn6Click();
    void btn7Click();

    // "zq" and the time with every "-", ":" and blank made "_", then ".bak".
    static QString ProposedBackupName(const QDateTime& now);
};
