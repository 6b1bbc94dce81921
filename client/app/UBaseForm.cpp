/*
 * Gives the module windows two ways to live, as a framed top-level window or as a child filling
 * its parent's layout. Both hand LoadOnShow a callback to FormShow instead of calling it here,
 * since a virtual call inside this constructor would not reach a derived class.
 */
#include "app/UBaseForm.h"

#include "app/LoadOnShow.h"
#include "app/MessageBox.h"

#include <QEventLoop>
#include <QVBoxLayout>

Tmain::Tmain(QWidget* owner) : QWidget(owner, Qt::Window), load_(new LoadOnShow(this, [this] { FormShow(); })) {
    FAsChild = false;
    setWindowTitle("main");
    resize(688, 447);
    setAttribute(Qt::WA_DeleteOnClose);
}

Tmain::Tmain(QWidget* owner, QWidget* parent) : QWidget(parent), load_(new LoadOnShow(this, [this] { FormShow(); })) {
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

void Tmain::EnsureOpened() { load_->Ensure(); }

void Tmain::ShowCheckRecord(const QString&) { Messages::show(this, "ok", QString(), Messages::Icon::None); }

void Tmain::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Closing frees the window, which ends the wait.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    // The window is already destroyed when exec returns, so nothing after this may touch a member.
    loop.exec();
}
