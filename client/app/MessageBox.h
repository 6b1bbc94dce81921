#pragma once
// Every message the desk shows goes through here, with its exact text, caption,
// icon and buttons. Tests install a recorder that answers instead of a person.
#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace Messages {

enum class Icon { None, Information, Warning, Error, Question };
// With YesNo, Yes answers Ok and No answers Cancel.
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel };

struct Shown {
    QString text;
    QString caption;
    Icon icon;
    Buttons buttons;
};

// Shows a modal message box and returns the answer (closing the box counts as Cancel).
Answer show(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons = Buttons::Ok);

// While one exists, messages are recorded and answered from `answers` (Ok when it runs out).
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<Shown> shown;
    std::deque<Answer> answers;
};

}  // namespace Messages
