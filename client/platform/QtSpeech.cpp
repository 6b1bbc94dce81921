#include "platform/QtSpeech.h"

#include <QDeadlineTimer>
#include <QTextToSpeech>
#include <QThread>

namespace {

// Qt's speechd engine offers no zh_CN locale: espeak-ng's "cmn" voices sit
// under whichever locale Qt maps "cmn" to, so every locale is searched by name.
void SelectMandarinVoice(QTextToSpeech& engine) {
    const QLocale original = engine.locale();
    for (const QLocale& locale : engine.availableLocales()) {
        engine.setLocale(locale);
        const QList<QVoice> voices = engine.availableVoices();
        QStringList names;
        for (const QVoice& voice : voices) names << voice.name();
        const QString chosen = MandarinVoiceName(names);
        if (chosen.isEmpty()) continue;
        engine.setVoice(voices.at(names.indexOf(chosen)));
        return;
    }
    engine.setLocale(original);
}

QTextToSpeech* Engine(QObject* worker) {
    if (auto* engine = worker->findChild<QTextToSpeech*>()) return engine;
    auto* engine = new QTextToSpeech(QStringLiteral("speechd"), worker);
    // Without a dispatcher or a voice the engine reports an error state and
    // says nothing; that is all the handling speech gets.
    if (engine->state() != QTextToSpeech::Error) SelectMandarinVoice(*engine);
    return engine;
}

}  // namespace

QtSpeech::QtSpeech() : thread_(new QThread), worker_(new QObject) {
    thread_->setObjectName(QStringLiteral("speech"));
    worker_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    // Connect now, so the first announcement does not wait for it.
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { Engine(worker); }, Qt::QueuedConnection);
}

QtSpeech::~QtSpeech() {
    thread_->quit();
    // A dispatcher that never answers keeps the thread; it is then left to
    // end with the process rather than hold up the desk's exit.
    if (thread_->wait(QDeadlineTimer(3000))) delete thread_;
}

void QtSpeech::Speak(const QString& text) {
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, text] { Engine(worker)->say(text); }, Qt::QueuedConnection);
}

QString MandarinVoiceName(const QStringList& voiceNames) {
    QString variant;
    for (const QString& name : voiceNames) {
        if (!name.contains(QLatin1String("Mandarin"), Qt::CaseInsensitive)) continue;
        if (!name.contains(QLatin1Char('+'))) return name;
        if (variant.isEmpty()) variant = name;
    }
    return variant;
}
