/*
 * Shows a picture in a fixed-size dialog, with a caption behind it for when there is none.
 * ShowPhoto passes both labels to the main form's ShowImage, which works on them directly. Clicks
 * on the picture arrive through an event filter and close the dialog.
 */
#include "shared/ShowPhoto.h"

#include "app/Main.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

TfrmShowPhoto::TfrmShowPhoto(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmShowPhoto");
    setWindowTitle(QStringLiteral("显示头像"));
    setFixedSize(298, 358);

    pnl1 = new QLabel(QStringLiteral("(无照片)"), this);
    pnl1->setObjectName("pnl1");
    pnl1->setAlignment(Qt::AlignCenter);
    pnl1->setFrameShape(QFrame::Panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnl1);

    // Transparent over the panel, so its caption shows while there is no picture.
    img1 = new QLabel(pnl1);
    img1->setObjectName("img1");
    // Stretches the picture to the label's size, whatever its own proportions.
    img1->setScaledContents(true);
    // QLabel has no clicked signal, so its mouse events are watched instead.
    img1->installEventFilter(this);
    auto* fill = new QVBoxLayout(pnl1);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(img1);
}

void TfrmShowPhoto::ShowPhoto(TClientDataSet& DataSet, const QString& FieldName) {
    frmMain->ShowImage(DataSet, FieldName, img1, pnl1);
}

void TfrmShowPhoto::img1Click() { close(); }

bool TfrmShowPhoto::eventFilter(QObject* watched, QEvent* event) {
    if (watched == img1 && event->type() == QEvent::MouseButtonRelease) img1Click();
    // The event is passed on, not swallowed.
    return QDialog::eventFilter(watched, event);
}
