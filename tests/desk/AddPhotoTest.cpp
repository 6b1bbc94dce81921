#include "DialogWatch.h"
#include "FakeCamera.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/ProfileFile.h"
#include "app/UGlobalvar.h"
#include "members/AddPhoto.h"
#include "members/PictureView.h"
#include "platform/QtCamera.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace {

// A 400 by 300 picture in four coloured quarters.
QImage quarters(QColor topLeft, QColor topRight, QColor bottomLeft, QColor bottomRight) {
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.setPixelColor(x, y, y < 150 ? (x < 200 ? topLeft : topRight) : (x < 200 ? bottomLeft : bottomRight));
    return image;
}

// Every pixel of the picture is within a little of colour (JPEG blurs edges a little).
bool allNear(const QImage& image, QColor colour) {
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) >
                40)
                return false;
        }
    return true;
}

// Drags a rectangle on the live view from one point to another, in view pixels.
void drag(QWidget* view, QPoint from, QPoint to) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
}

class AddPhoto : public ::testing::Test {
protected:
    AddPhoto() : main(dir.path()) {
        main.s_DefaultDir = dir.path() + "/";
        UGlobalvar::CameraIndex = 0;
    }

    // Shows the window and lets it start the camera, as it does right after showing.
    static void open(TfrmAddPhoto& photo) {
        photo.show();
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    TfrmMain main;
    Messages::Recorder messages;
    FakeCamera camera;
};

TEST_F(AddPhoto, SavesTheFramedPartOfTheLatestFrame) {
    TfrmAddPhoto photo(&main);
    open(photo);
    EXPECT_FALSE(photo.lblNoCamera->isVisible());
    camera.deliver(quarters(Qt::red, Qt::green, Qt::blue, Qt::white));
    // The 800 by 600 view shows the picture at twice its size: this is its top right quarter.
    drag(photo.imgnvw1, {400, 0}, {800, 300});
    EXPECT_EQ(photo.imgnvw2->Picture().size(), QSize(200, 150));

    // The live view keeps running; a click inside the frame captures the frame as it is now.
    camera.deliver(quarters(Qt::red, Qt::yellow, Qt::blue, Qt::white));
    QTest::mouseClick(photo.imgnvw1, Qt::LeftButton, Qt::NoModifier, {600, 150});
    EXPECT_TRUE(allNear(photo.imgnvw2->Picture(), Qt::yellow));

    // Drawing again replaces it: the bottom left quarter, drawn from its far corner.
    drag(photo.imgnvw1, {400, 600}, {0, 300});
    photo.btn1->click();
    EXPECT_EQ(photo.result(), QDialog::Accepted);
    EXPECT_EQ(camera.sink, nullptr) << "the camera runs on after the window closed";
    EXPECT_EQ(TfrmAddPhoto::CaptureFile(), dir.filePath("video.jpg"));
    QImage saved;
    ASSERT_TRUE(saved.load(TfrmAddPhoto::CaptureFile(), "JPG"));
    EXPECT_EQ(saved.size(), QSize(200, 150));
    EXPECT_TRUE(allNear(saved, Qt::blue));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AddPhoto, AZoomedViewFramesThePictureUnderTheMouse) {
    TfrmAddPhoto photo(&main);
    open(photo);
    camera.deliver(quarters(Qt::red, Qt::green, Qt::blue, Qt::white));
    // Two notches in: the 400 by 300 picture at 3.125 times, its centre on the view's centre.
    QWheelEvent wheel(QPointF(400, 300), photo.imgnvw1->mapToGlobal(QPointF(400, 300)), {}, {0, 240}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(photo.imgnvw1, &wheel);
    drag(photo.imgnvw1, {400, 300}, {525, 363});
    EXPECT_EQ(photo.imgnvw1->Selection(), QRect(200, 150, 40, 20));
    EXPECT_EQ(photo.imgnvw2->Picture().size(), QSize(40, 20));
}

TEST_F(AddPhoto, NothingFramedIsNotSaved) {
    TfrmAddPhoto photo(&main);
    open(photo);
    camera.deliver(quarters(Qt::red, Qt::green, Qt::blue, Qt::white));
    photo.btn1->click();
    EXPECT_TRUE(photo.isVisible());
    EXPECT_FALSE(QFile::exists(TfrmAddPhoto::CaptureFile()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "请先用鼠标在视频中框选头像！");
}

TEST_F(AddPhoto, WithoutACameraItSaysSoAndCancels) {
    camera.inputs.clear();
    TfrmAddPhoto photo(&main);
    const auto watch = WatchFor<TfrmAddPhoto>([](TfrmAddPhoto& shown) {
        EXPECT_TRUE(shown.lblNoCamera->isVisible());
        EXPECT_TRUE(shown.lblNoCamera->text().contains("没有可用的摄像头"));
        EXPECT_EQ(shown.cbb1->count(), 0);
        shown.btn2->click();
    });
    EXPECT_EQ(photo.exec(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(TfrmAddPhoto::CaptureFile()));
}

TEST_F(AddPhoto, SetCameraIsStoredAndUsedFromTheNextOpening) {
    {
        TfrmAddPhoto photo(&main);
        open(photo);
        EXPECT_EQ(photo.cbb1->currentText(), "USB Camera A");
        photo.cbb1->setCurrentIndex(1);
        photo.FormActivate();  // the window active again after the list closed
        EXPECT_EQ(photo.cbb1->currentIndex(), 1);
        camera.inputs << "USB Camera C";  // a camera plugged in meanwhile
        photo.FormActivate();
        EXPECT_EQ(photo.cbb1->count(), 3);
        photo.cbb1->setCurrentIndex(1);
        photo.btn3->click();
        EXPECT_EQ(ProfileFile(dir.filePath("tovra.ini")).readString("sys", "usbcapture", ""), "1");
        photo.btn2->click();
        EXPECT_EQ(photo.result(), QDialog::Rejected);
    }
    TfrmAddPhoto again(&main);
    open(again);
    EXPECT_EQ(again.cbb1->currentText(), "USB Camera B");
    EXPECT_EQ(camera.started, (QList<int>{0, 1}));
}

TEST(QtCamera, AnInputTheSystemDoesNotHaveDoesNotStart) {
    QtCamera camera;
    QVideoSink sink;
    EXPECT_FALSE(camera.Start(int(camera.Inputs().size()), &sink));
    EXPECT_FALSE(camera.Start(-1, &sink));
}

}  // namespace
