/*
 * Takes one update from its info file to the installed program: Start fetches the info, Download
 * the package, Install checks and unpacks it. Each step begins from the previous one's callback,
 * so the dialog stays responsive while the network works. An error in any step ends in Failed,
 * which either goes back to Start or closes the window. The caller reads the installed flag after
 * the dialog has closed.
 */
#include "app/UpdateForm.h"

#include "app/MessageBox.h"
#include "platform/UpdateInstaller.h"
#include "platform/UpdateSignature.h"

#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The program and its libraries; a download past this is no package of ours.
constexpr qint64 kMaxPackageBytes = 512LL * 1024 * 1024;
// A stalled download ends after this long without a byte.
constexpr int kStallTimeoutMs = 30000;

const QString kDamaged = QStringLiteral("对不起，文件损坏，请重试？");

}  // namespace

TfrmUpdate::TfrmUpdate(TUpdateInfo info, QString programDir, QByteArray publicKeyPem, QWidget* parent)
    : QDialog(parent),
      info_(std::move(info)),
      programDir_(std::move(programDir)),
      publicKeyPem_(std::move(publicKeyPem)) {
    setObjectName("frmUpdate");
    setWindowTitle(QStringLiteral("升级"));
    auto* layout = new QVBoxLayout(this);
    const auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        layout->addWidget(l);
        return l;
    };
    lblName = label("lblName", info_.Description);
    lblVersion = label("lblVersion", QStringLiteral("Ver. "));
    lblStatus = label("lblStatus", QString());
    pbDownload = new QProgressBar(this);
    pbDownload->setObjectName("pbDownload");
    // A range of 0 to 0 shows a busy bar; it becomes a percentage once the download's size is
    // known.
    pbDownload->setRange(0, 0);
    layout->addWidget(pbDownload);
    btnCancel = new QPushButton(QStringLiteral("取 消"), this);
    btnCancel->setObjectName("btnCancel");
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUpdate::reject);
    setMinimumWidth(420);
}

void TfrmUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog hidden and shown again must not begin a second run beside the first.
    if (started_) return;
    started_ = true;
    // Queued, so the window gets back to the event loop before the work starts.
    QTimer::singleShot(0, this, &TfrmUpdate::Start);
}

void TfrmUpdate::reject() {
    // Nothing is written before the whole package is in and checked: stopping here replaces nothing.
    if (download_) {
        // Its end is no failure to report.
        download_->disconnect(this);
        download_->abort();
    }
    QDialog::reject();
}

// Also the entry for a retry, so it resets the status and the bar that a failed download may have
// left at some percentage.
void TfrmUpdate::Start() {
    lblStatus->setText(QStringLiteral("正在读取升级信息…"));
    pbDownload->setRange(0, 0);
    FetchUpdateIni(manager_, info_.Urls, info_.Name, [this](std::optional<UpdateIni> ini) {
        // Reading the info cannot be cancelled from here, so its answer may arrive after the user
        // has closed the window; it is then dropped.
        if (!isVisible()) return;
        // The package comes over the web, from nowhere else.
        if (!ini || !QStringList{"http", "https"}.contains(ini->Download.scheme())) {
            Failed(kDamaged);
            return;
        }
        Download(*ini);
    });
}

void TfrmUpdate::Download(const UpdateIni& ini) {
    lblVersion->setText(QStringLiteral("Ver. ") + ini.Version.toString());
    lblStatus->setText(QStringLiteral("正在下载升级包…"));
    QNetworkRequest request(ini.Download);
    request.setTransferTimeout(kStallTimeoutMs);
    QNetworkReply* reply = manager_.get(request);
    // A QPointer turns null when the reply is deleted, so reject never aborts a reply that is
    // gone.
    download_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // total is -1 while the server gives no length, so the received bytes are tested too. The
        // abort leads to the finished handler with an error, which reports it.
        if (received > kMaxPackageBytes || total > kMaxPackageBytes) {
            reply->abort();
            return;
        }
        // Percent, so sizes past what an int holds still show.
        if (total > 0) {
            pbDownload->setRange(0, 100);
            // Multiplying first keeps the fraction: 30 MiB of 120 MiB gives 25, where dividing
            // first would give 0. At the size limit the product still fits a qint64.
            pbDownload->setValue(int(received * 100 / total));
        }
    });
    // ini is captured by copy, because the caller's object is gone long before the download
    // finishes.
    connect(reply, &QNetworkReply::finished, this, [this, reply, ini] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A reply without an HTTP status gives 0 and counts as a failure, as does any status of
        // 300 or more.
        if (reply->error() != QNetworkReply::NoError || status <= 0 || status >= 300) {
            Failed(kDamaged);
            return;
        }
        Install(ini, reply->readAll());
    });
}

void TfrmUpdate::Install(const UpdateIni& ini, const QByteArray& package) {
    // Checking and unpacking take a moment on this thread: the status shows before they start.
    lblStatus->setText(QStringLiteral("正在校验升级包…"));
    lblStatus->repaint();
    // This test has to come before InstallPackage, which writes to the program folder. It ties the
    // bytes to this product's name and to the version, hash and signature read from the info file.
    if (UpdateSignature::CheckPackage(package, info_.Name, ini.Version, ini.Sha256, ini.Signature, publicKeyPem_) !=
        UpdateSignature::PackageCheck::Trusted) {
        Failed(kDamaged);
        return;
    }
    lblStatus->setText(QStringLiteral("正在安装…"));
    lblStatus->repaint();
    const InstallResult result = InstallPackage(package, programDir_);
    switch (result.outcome) {
    case InstallResult::Outcome::Installed:
        // Set before accept, so the flag is in place when the caller gets control back.
        installed = true;
        accept();
        return;
    case InstallResult::Outcome::WriteFailed:
        Failed(QStringLiteral("对不起，无法写入程序目录（%1），请检查权限后重试？").arg(result.detail));
        return;
    case InstallResult::Outcome::Damaged:
    case InstallResult::Outcome::UnsafePath:
        Failed(kDamaged);
        return;
    }
}

void TfrmUpdate::Failed(const QString& question) {
    lblStatus->setText(QString());
    // The box shows yes and no, and the yes button comes back as Ok.
    if (Messages::show(this, question, windowTitle(), Messages::Icon::Warning, Messages::Buttons::YesNo) ==
        Messages::Answer::Ok) {
        // A retry reads the info file again as well, so it picks up a package that was replaced
        // meanwhile.
        Start();
    } else {
        // The base version is enough, since no download is running any more.
        QDialog::reject();
    }
}
