#pragma once
// Plays the desk's WAV files with Qt Multimedia. A new sound cuts the one
// still playing short, as the desk's answer to the latest card matters most.
#include "platform/DeskServices.h"

#include <memory>

class QSoundEffect;

class QtSound : public ISound {
public:
    QtSound();
    ~QtSound() override;
    // Must be called on the user-interface thread, whose event loop plays the sound.
    void Play(const QString& fileName) override;

private:
    std::unique_ptr<QSoundEffect> effect_;  // made on first use: opening audio can take a moment
};
