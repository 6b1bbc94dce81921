/*
 * Turns a request for a message into one of three outcomes. With a recorder in place the request
 * is stored and answered from its queue; with only an unanswered handler it is reported and
 * cancelled; otherwise a modal box waits for the operator. The recorder pointer and the handler
 * are state of the whole process, so a caller of show never passes them along.
 */
#include "app/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace Messages {
namespace {

Recorder* recorder = nullptr;

// The handler lives inside the function so that it is constructed on first use, even when another
// static initialiser sets it.
UnansweredHandler& unanswered() {
    static UnansweredHandler handler;
    return handler;
}

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Answer show(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons) {
    const Shown asked{text, caption, icon, buttons};
    if (recorder) {
        // Stored before any answer is looked for, so a question without a scripted answer is still
        // on record.
        recorder->shown.push_back(asked);
        if (buttons == Buttons::Ok) return Answer::Ok;
        if (recorder->answers.empty()) {
            if (unanswered()) unanswered()(asked, "a question nobody scripted an answer for");
            return Answer::Cancel;
        }
        const Answer answer = recorder->answers.front();
        recorder->answers.pop_front();
        return answer;
    }
    if (unanswered()) {
        unanswered()(asked, "a message box with no recorder to take it");
        return Answer::Cancel;
    }
    if (buttons == Buttons::YesNo) {
        QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        // Escape and closing the window then count as No, which returns Cancel.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Ok : Answer::Cancel;
    }
    QMessageBox box(qtIcon(icon), caption, text,
                    buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (buttons == Buttons::OkCancel) {
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setEscapeButton(QMessageBox::Cancel);
    }
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

void SetUnansweredHandler(UnansweredHandler handler) { unanswered() = std::move(handler); }

Recorder::Recorder() { recorder = this; }
// Clears the pointer instead of restoring an earlier recorder, so recorders must not be nested.
Recorder::~Recorder() { recorder = nullptr; }

}  // namespace Messages
