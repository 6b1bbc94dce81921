#pragma once
// Speaks with Qt TextToSpeech through speech-dispatcher, in espeak-ng's
// Mandarin voice. speech-dispatcher can block its caller for good, so the
// engine is made and used on a thread of its own: Speak only posts the text
// there and returns, and a silent engine never holds up the desk.
#include "platform/DeskServices.h"

#include <QStringList>

class QObject;
class QThread;

class QtSpeech : public ISpeech {
public:
    QtSpeech();
    ~QtSpeech() override;
    void Speak(const QString& text) override;

private:
    QThread* thread_;
    QObject* worker_;  // lives on thread_ and owns the engine
};

// Of the voice names an engine offers, the Mandarin one to use: a plain voice
// (espeak-ng's "+variant" names are the same voice with another timbre) before
// a variant. Empty when there is none, leaving the engine's default voice.
QString MandarinVoiceName(const QStringList& voiceNames);
