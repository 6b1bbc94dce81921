#include "app/LoadOnShow.h"

#include <QDialog>
#include <QEvent>

LoadOnShow::LoadOnShow(QWidget* window, std::function<void()> load) : QObject(window), load_(std::move(load)) {
    window->installEventFilter(this);
    if (auto* dialog = qobject_cast<QDialog*>(window))
        connect(dialog, &QDialog::finished, this, [this] { started_ = false; });
}

bool LoadOnShow::eventFilter(QObject* watched, QEvent* event) {
    // Reading the server waits in an event loop, which must not run inside Qt's showing of the widgets.
    if (watched == parent() && event->type() == QEvent::Show && !started_)
        QMetaObject::invokeMethod(this, &LoadOnShow::Ensure, Qt::QueuedConnection);
    return false;
}

void LoadOnShow::Ensure() {
    if (started_) return;
    // Set first: the queued call may come while the load waits for the server.
    started_ = true;
    load_();
    emit Loaded();
}

LoadOnShow* LoadOnShow::Of(const QWidget* window) {
    return window->findChild<LoadOnShow*>(QString(), Qt::FindDirectChildrenOnly);
}
