#pragma once
// Every message the desk shows goes through here, with its exact text, caption,
// icon and buttons. Tests install a recorder that answers instead of a person.
#include <QString>

#include <deque>
#include <functional>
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

// While one exists, messages are recorded and questions (OkCancel, YesNo) are
// answered from `answers`, in order; a box with only Ok needs no answer.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<Shown> shown;
    std::deque<Answer> answers;
};

// Where nobody is there to answer (tests), a handler hears of every box that
// would wait for a person: any box while no recorder exists, and a question the
// recorder has no answer for. Such a box is never shown and answers Cancel.
// Without a handler, boxes are shown.
using UnansweredHandler = std::function<void(const Shown& box, const char* why)>;
void SetUnansweredHandler(UnansweredHandler handler);

}  // namespace Messages
