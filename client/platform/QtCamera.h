/*
 * Holds one running camera together with the capture session that carries its frames to a sink.
 */
#pragma once
// The system's cameras through Qt Multimedia.
#include "platform/Camera.h"

#include <memory>

class QCamera;
class QMediaCaptureSession;

class QtCamera : public ICamera {
public:
    QtCamera();
    // Defined where the two Qt types are complete.
    ~QtCamera() override;
    QStringList Inputs() const override;
    bool Start(int index, QVideoSink* sink) override;
    void Stop() override;

private:
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QCamera> camera_;
};
