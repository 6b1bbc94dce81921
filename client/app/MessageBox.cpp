#include "app/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace Messages {
namespace {

Recorder* recorder = nullptr;

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Answer show(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons) {
    if (recorder) {
        recorder->shown.push_back({text, caption, icon, buttons});
        if (recorder->answers.empty()) return Answer::Ok;
        const Answer answer = recorder->answers.front();
        recorder->answers.pop_front();
        return answer;
    }
    if (buttons == Buttons::YesNo) {
        QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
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

Recorder::Recorder() { recorder = this; }
Recorder::~Recorder() { recorder = nullptr; }

}  // namespace Messages
