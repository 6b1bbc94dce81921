/*
 * Lists the system's cameras and runs one at a time, feeding its frames to the caller's sink.
 */
#include "platform/QtCamera.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>

QtCamera::QtCamera() = default;

QtCamera::~QtCamera() { Stop(); }

QStringList QtCamera::Inputs() const {
    QStringList names;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) names << device.description();
    return names;
}

// The index counts from 0 in a device list read afresh, so plugging a camera in or out after
// Inputs() can shift it.
bool QtCamera::Start(int index, QVideoSink* sink) {
    Stop();
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size()) return false;
    camera_ = std::make_unique<QCamera>(devices[index]);
    session_ = std::make_unique<QMediaCaptureSession>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink);
    camera_->start();
    if (camera_->error() == QCamera::NoError) return true;
    Stop();
    return false;
}

// The session goes before the camera it refers to.
void QtCamera::Stop() {
    if (camera_) camera_->stop();
    session_.reset();
    camera_.reset();
}
