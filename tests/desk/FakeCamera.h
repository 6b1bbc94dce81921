#pragma once
// A camera that stands in for the system's while it lives and delivers the
// frames a test gives it, for tests of the photo window and of its openers.
//
//   FakeCamera camera;             // inputs "USB Camera A" and "USB Camera B"
//   camera.inputs.clear();         // a machine without cameras
//   ... open the photo window ...
//   camera.deliver(image);         // the running camera's next frame
//   camera.started                 // the input of each start, in order
#include "platform/Camera.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>

class FakeCamera : public ICamera {
public:
    QStringList Inputs() const override { return inputs; }
    bool Start(int index, QVideoSink* into) override {
        if (index < 0 || index >= inputs.size()) return false;
        started << index;
        sink = into;
        return true;
    }
    void Stop() override { sink = nullptr; }

    void deliver(const QImage& image) {
        ASSERT_NE(sink, nullptr) << "the camera is not running";
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
        ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < rgba.height(); ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y), rgba.width() * 4);
        frame.unmap();
        sink->setVideoFrame(frame);
    }

    QStringList inputs{"USB Camera A", "USB Camera B"};
    QList<int> started;
    QVideoSink* sink = nullptr;  // while running

private:
    CameraOverride inUse_{*this};
};
