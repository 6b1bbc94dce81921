#pragma once
// The photo window's camera: the system's video inputs, and the live frames of
// one of them delivered into a video sink. The system's cameras unless a test
// has put another camera in place.
#include <QStringList>

class QVideoSink;

class ICamera {
public:
    virtual ~ICamera() = default;
    // Names of the video inputs, in the order the system reports them.
    virtual QStringList Inputs() const = 0;
    // Starts delivering the frames of input `index` into sink; false when it cannot.
    virtual bool Start(int index, QVideoSink* sink) = 0;
    // Stops the frames; the sink is no longer touched afterwards.
    virtual void Stop() = 0;
};

ICamera& CurrentCamera();

// Puts camera in place of the system's while it lives.
class CameraOverride {
public:
    explicit CameraOverride(ICamera& camera);
    ~CameraOverride();
    CameraOverride(const CameraOverride&) = delete;
    CameraOverride& operator=(const CameraOverride&) = delete;

private:
    ICamera* saved_;
};
