#pragma once
// The updater's window: reads the update-info file again, downloads the package
// it names with a progress bar, checks its hash and the publisher's signature, and
// only then unpacks it into the program's folder. "取 消" or a package that fails
// a check replaces nothing.
#include "app/UpdateCheck.h"
#include "app/UpdateIni.h"

#include <QDialog>
#include <QNetworkAccessManager>
#include <QPointer>

class QLabel;
class QNetworkReply;
class QProgressBar;
class QPushButton;

class TfrmUpdate : public QDialog {
    Q_OBJECT
public:
    // publicKeyPem: the key packages must be signed with.
    TfrmUpdate(TUpdateInfo info, QString programDir, QByteArray publicKeyPem, QWidget* parent = nullptr);

    // True once the package was installed: the desk then starts anew.
    bool installed = false;

    QLabel* lblName;
    QLabel* lblVersion;
    QLabel* lblStatus;
    QProgressBar* pbDownload;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Start();
    void Download(const UpdateIni& ini);
    void Install(const UpdateIni& ini, const QByteArray& package);
    // Asks whether to try again; ends the window when not.
    void Failed(const QString& question);

    TUpdateInfo info_;
    QString programDir_;
    QByteArray publicKeyPem_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> download_;
    bool started_ = false;
};
