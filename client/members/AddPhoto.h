#pragma once
// Taking a member's photo: the camera's live picture, a rectangle the operator
// draws around the face, and the framed part saved as "video.jpg" beside the
// program. The dialog ends Accepted exactly when that file was written.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QVideoFrame;
class QVideoSink;
class TPictureView;

class TfrmAddPhoto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddPhoto(QWidget* parent = nullptr);
    ~TfrmAddPhoto() override;

    // Where a saved capture is: "video.jpg" in the program's folder.
    static QString CaptureFile();

    void FormShow();
    void FormActivate();
    void imgnvw1DShowNewFrame(const QVideoFrame& frame);
    void imgnvw1MouseUp();
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void Connect();
    void Disconnect();

    TPictureView* imgnvw1;
    TPictureView* imgnvw2;
    QPushButton* btn1;
    QPushButton* btn2;
    QPushButton* btn3;
    QLabel* lbl1;
    QComboBox* cbb1;
    QLabel* lbl2;
    QLabel* lblNoCamera;  // over the live picture while no camera delivers one

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QVideoSink* sink_;
    bool connected_ = false;
};
