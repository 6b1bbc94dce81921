/*
 * Builds the small busy window and gets it onto the screen before returning, because the caller's
 * work may then keep the event loop from running. The caller owns the window, and destroying it
 * takes it off the screen.
 */
#include "app/ProcessForm.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

std::unique_ptr<QWidget> ShowProcessForm(const QString& busyText) {
    auto form = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    form->setObjectName("FProgressForm");
    form->setFixedSize(300, 30);
    // A one-pixel black border around a panel of red 224, green 229, blue 233.
    form->setStyleSheet(
        "QWidget#FProgressForm { background: black; }"
        "QLabel { background: rgb(224,229,233); }");
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    form->setFont(font);
    auto* panel = new QLabel(busyText, form.get());
    panel->setObjectName("pnlBusy");
    panel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(form.get());
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(panel);
    // Half of 300 by 30 is taken off the centre: on a 1920 by 1080 screen at the origin, 959,539
    // becomes 809,524.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->geometry().center() - QPoint(150, 15));
    form->show();
    form->repaint();
    // Lets pending window events through while clicks and keys stay queued, so the operator cannot
    // start something else from here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return form;
}
