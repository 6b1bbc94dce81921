#include "app/UBaseForm.h"

#include "app/MessageBox.h"

#include <QEventLoop>
#include <QVBoxLayout>

Tmain::Tmain(QWidget* owner) : QWidget(owner, Qt::Window) {
    FAsChild = false;
    setWindowTitle("main");
    resize(688, 447);
    setAttribute(Qt::WA_DeleteOnClose);
}

Tmain::Tmain(QWidget* owner, QWidget* parent) : QWidget(parent) {
    Q_UNUSED(owner);  // an embedded window lives exactly as long as its parent
    FAsChild = true;
    FTempParent = parent;
    setAttribute(Qt::WA_DeleteOnClose);
    if (!parent->layout()) {
        auto* fill = new QVBoxLayout(parent);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    parent->layout()->addWidget(this);
}

Tmain::~Tmain() = default;

void Tmain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reading the server waits in an event loop, which must not run inside Qt's showing of the widgets.
    QMetaObject::invokeMethod(this, &Tmain::EnsureOpened, Qt::QueuedConnection);
}

void Tmain::EnsureOpened() {
    // Once per opening; switching tabs shows the window again without opening it.
    if (opened_) return;
    opened_ = true;
    FormShow();
}

void Tmain::ShowCheckRecord(const QString&) { Messages::show(this, "ok", QString(), Messages::Icon::None); }

void Tmain::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Closing frees the window, which ends the wait.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}
