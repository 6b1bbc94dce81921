/*
 * Puts live camera frames on screen, lets the operator cut a rectangle out of the current one and
 * saves the cut as a JPEG. Frames pass through sink_ into imgnvw1; when the mouse is released
 * there, the selected part is copied to imgnvw2, and btn1Click writes that copy to CaptureFile()
 * before accepting. Showing the dialog fills the camera list first and then starts the capture.
 * connected_ pairs starts with stops, so Connect and Disconnect can be called repeatedly.
 */
#include "members/AddPhoto.h"

#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/ProfileFile.h"
#include "app/UGlobalvar.h"
#include "members/PictureView.h"
#include "platform/Camera.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVideoFrame>
#include <QVideoSink>

TfrmAddPhoto::TfrmAddPhoto(QWidget* parent) : QDialog(parent), sink_(new QVideoSink(this)) {
    setObjectName("frmAddPhoto");
    setWindowTitle(QStringLiteral("添加头像"));
    setFixedSize(1171, 653);

    imgnvw1 = new TPictureView(true, this);
    imgnvw1->setObjectName("imgnvw1");
    imgnvw1->setGeometry(0, 0, 800, 600);
    lblNoCamera =
        new QLabel(QStringLiteral("没有可用的摄像头，无法拍照。请点击“取消”，接好摄像头后再打开本窗口。"), this);
    lblNoCamera->setObjectName("lblNoCamera");
    lblNoCamera->setGeometry(imgnvw1->geometry());
    lblNoCamera->setAlignment(Qt::AlignCenter);
    lblNoCamera->setWordWrap(true);
    lblNoCamera->hide();

    lbl2 = new QLabel(QStringLiteral("说明：使用鼠标框选视频中头像，再在选中框中点击鼠标左键，完成头像的截图。"), this);
    lbl2->setObjectName("lbl2");
    lbl2->setGeometry(8, 612, 792, 30);
    lbl2->setStyleSheet("color: blue; font-weight: bold;");

    imgnvw2 = new TPictureView(false, this);
    imgnvw2->setObjectName("imgnvw2");
    imgnvw2->setGeometry(818, 8, 334, 438);

    lbl1 = new QLabel(QStringLiteral("摄像头："), this);
    lbl1->setObjectName("lbl1");
    lbl1->setGeometry(818, 466, 60, 26);
    cbb1 = new QComboBox(this);
    cbb1->setObjectName("cbb1");
    cbb1->setGeometry(878, 466, 200, 26);
    btn3 = new QPushButton(QStringLiteral("设定"), this);
    btn3->setObjectName("btn3");
    btn3->setGeometry(1084, 465, 68, 28);

    btn1 = new QPushButton(QStringLiteral("保存头像"), this);
    btn1->setObjectName("btn1");
    btn1->setGeometry(818, 540, 160, 40);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    btn2->setObjectName("btn2");
    btn2->setGeometry(992, 540, 160, 40);

    connect(sink_, &QVideoSink::videoFrameChanged, this, &TfrmAddPhoto::imgnvw1DShowNewFrame);
    connect(imgnvw1, &TPictureView::MouseUp, this, &TfrmAddPhoto::imgnvw1MouseUp);
    connect(btn1, &QPushButton::clicked, this, &TfrmAddPhoto::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmAddPhoto::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmAddPhoto::btn3Click);
    new LoadOnShow(this, [this] { FormShow(); });
}

// Covers destruction without a preceding done(); after done() connected_ is already false and this
// call does nothing.
TfrmAddPhoto::~TfrmAddPhoto() { Disconnect(); }

QString TfrmAddPhoto::CaptureFile() { return frmMain->s_DefaultDir + "video.jpg"; }

void TfrmAddPhoto::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange arrives when the window loses focus as well, hence the isActiveWindow()
    // test. Coming back to the window reads the camera inputs again, so the box can follow a
    // change made meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TfrmAddPhoto::FormShow() {
    FormActivate();
    Connect();
}

void TfrmAddPhoto::FormActivate() {
    const QStringList inputs = CurrentCamera().Inputs();
    QStringList listed;
    for (int i = 0; i < cbb1->count(); ++i) listed << cbb1->itemText(i);
    // The same cameras keep the operator's choice, which "设定" has not stored yet.
    if (inputs == listed) return;
    cbb1->clear();
    cbb1->addItems(inputs);
    // A stored index beyond the list selects nothing: with two inputs and CameraIndex 2 the box
    // gets -1, and btn3Click then returns without storing anything.
    cbb1->setCurrentIndex(UGlobalvar::CameraIndex < cbb1->count() ? UGlobalvar::CameraIndex : -1);
}

void TfrmAddPhoto::Connect() {
    if (connected_) return;
    // A failed start leaves connected_ false. The label then covers the live view, Disconnect has
    // nothing to stop, and a later Connect tries again.
    connected_ = CurrentCamera().Start(UGlobalvar::CameraIndex, sink_);
    lblNoCamera->setVisible(!connected_);
}

void TfrmAddPhoto::Disconnect() {
    if (!connected_) return;
    CurrentCamera().Stop();
    connected_ = false;
}

void TfrmAddPhoto::imgnvw1DShowNewFrame(const QVideoFrame& frame) { imgnvw1->SetPicture(frame.toImage()); }

void TfrmAddPhoto::imgnvw1MouseUp() {
    const QRect selection = imgnvw1->Selection();
    // The selection is applied as pixel coordinates of the picture itself. An empty one leaves the
    // previous cut in imgnvw2.
    if (!selection.isEmpty()) imgnvw2->SetPicture(imgnvw1->Picture().copy(selection));
}

void TfrmAddPhoto::btn1Click() {
    // Closing with OK and no new file would hand the editor an earlier member's face.
    const QImage picture = imgnvw2->Picture();
    if (picture.isNull()) {
        Messages::show(this, QStringLiteral("请先用鼠标在视频中框选头像！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
        return;
    }
    // On failure the dialog stays open with the cut still in imgnvw2, so pressing the button again
    // retries the same picture.
    if (!picture.save(CaptureFile(), "JPG")) {
        Messages::show(this, QStringLiteral("对不起，保存头像失败，请稍后再试！"), QStringLiteral("提示"),
                       Messages::Icon::Error);
        return;
    }
    accept();
}

void TfrmAddPhoto::btn2Click() { reject(); }

void TfrmAddPhoto::btn3Click() {
    const int index = cbb1->currentIndex();
    if (index < 0) return;
    // Used from the next connection on; the running capture keeps its camera.
    UGlobalvar::CameraIndex = index;
    ProfileFile(frmMain->s_DefaultDir + "tovra.ini").writeInteger("sys", "usbcapture", index);
}

void TfrmAddPhoto::done(int result) {
    // accept() and reject() both end in done(), so stopping here releases the camera whichever way
    // the dialog finishes, and before the caller sees the result.
    Disconnect();
    QDialog::done(result);
}
