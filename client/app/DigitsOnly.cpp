/*
 * Installs a key filter on an edit, owned by that edit so both go together.
 */
#include "app/DigitsOnly.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

class DigitsOnlyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const bool digit = text.size() == 1 && text[0] >= '0' && text[0] <= '9';
            // Returning true swallows the key: "a" stops here, "7" passes, and arrow keys pass
            // because they carry no text.
            if (!text.isEmpty() && !digit && key->key() != Qt::Key_Backspace) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void AcceptDigitsOnly(QLineEdit* edit) { edit->installEventFilter(new DigitsOnlyFilter(edit)); }
