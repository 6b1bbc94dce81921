/*
 * Hands out the override's camera while one is installed, otherwise one shared QtCamera; nested
 * overrides restore the previous pointer in reverse order.
 */
#include "platform/Camera.h"

#include "platform/QtCamera.h"

namespace {
ICamera*& Installed() {
    static ICamera* camera = nullptr;
    return camera;
}
}  // namespace

ICamera& CurrentCamera() {
    static QtCamera system;
    return Installed() ? *Installed() : system;
}

CameraOverride::CameraOverride(ICamera& camera) : saved_(Installed()) { Installed() = &camera; }

CameraOverride::~CameraOverride() { Installed() = saved_; }
