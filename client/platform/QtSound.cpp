#include "platform/QtSound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

QtSound::QtSound() = default;
QtSound::~QtSound() = default;

void QtSound::Play(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) return;  // no file, no sound, no complaint
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(fileName));
    effect_->play();  // starts once the file is loaded; returns at once
}
