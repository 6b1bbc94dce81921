#pragma once
// Answers the modal dialog of type T the moment it can be answered: watching the
// application's Show events, it runs the answer once the dialog's own loop runs,
// and for a dialog that reads what it shows, once that read is done. The opener may
// read from the server first; nothing is looked for until the dialog shows.
//
//   auto watch = WatchFor<TfrmAddPhoto>([](TfrmAddPhoto& photo) { photo.btn2->click(); });
//   editor.btn1Click();  // opens the photo dialog modally
//
// A dialog that has not shown by the deadline, or when the watch ends, is reported.
#include "app/LoadOnShow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class DialogWatch : public QObject {
public:
    DialogWatch(std::function<bool(QObject*)> matches, std::function<void(QWidget&)> answer, QDeadlineTimer deadline)
        : matches_(std::move(matches)), answer_(std::move(answer)) {
        qApp->installEventFilter(this);
        if (!deadline.isForever()) {
            deadline_.setSingleShot(true);
            connect(&deadline_, &QTimer::timeout, this, [this] { Miss(); });
            deadline_.start(std::chrono::milliseconds(deadline.remainingTime()));
        }
    }

    ~DialogWatch() override {
        if (state_ == State::Waiting) ADD_FAILURE() << "the expected dialog is not opening";
        if (state_ == State::Shown) ADD_FAILURE() << "the expected dialog opened but was never answered";
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (state_ != State::Waiting || event->type() != QEvent::Show || !watched->isWidgetType() ||
            !static_cast<QWidget*>(watched)->isWindow() || !matches_(watched))
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        state_ = State::Shown;
        qApp->removeEventFilter(this);
        deadline_.stop();
        // Queued either way: the dialog turns modal and runs its loop after this event.
        const auto answer = [this, shown = QPointer<QWidget>(dialog)] { Answer(shown); };
        LoadOnShow* load = LoadOnShow::Of(dialog);
        if (load && !load->Started())
            connect(load, &LoadOnShow::Loaded, this, answer,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        else
            QMetaObject::invokeMethod(this, answer, Qt::QueuedConnection);
        return false;
    }

private:
    enum class State { Waiting, Shown, Done };

    void Miss() {
        if (state_ != State::Waiting) return;
        state_ = State::Done;
        qApp->removeEventFilter(this);
        ADD_FAILURE() << "the expected dialog is not opening";
    }

    void Answer(const QPointer<QWidget>& dialog) {
        state_ = State::Done;
        if (!dialog) {
            ADD_FAILURE() << "the expected dialog closed before it was answered";
            return;
        }
        answer_(*dialog);
    }

    std::function<bool(QObject*)> matches_;
    std::function<void(QWidget&)> answer_;
    QTimer deadline_;
    State state_ = State::Waiting;
};

// Watches for the next T to show and runs fn on it; the watch lasts as long as the result.
template <class T>
std::unique_ptr<DialogWatch> WatchFor(std::function<void(T&)> fn, QDeadlineTimer deadline = QDeadlineTimer(30000)) {
    return std::make_unique<DialogWatch>([](QObject* object) { return dynamic_cast<T*>(object) != nullptr; },
                                         [fn](QWidget& dialog) { fn(static_cast<T&>(dialog)); }, deadline);
}
