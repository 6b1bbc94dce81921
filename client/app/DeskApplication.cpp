#include "app/DeskApplication.h"

#include "app/MessageBox.h"

#include <exception>

TDeskApplication::TDeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TDeskApplication::notify(QObject* receiver, QEvent* event) {
    QString fault;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        fault = QString::fromUtf8(e.what());
    } catch (...) {
        fault = QStringLiteral("未知错误");
    }
    // Shown outside the handler: the box runs an event loop of its own.
    Messages::show(activeWindow(), QStringLiteral("对不起，程序执行时发生错误，本次操作未能完成：") + fault,
                   QStringLiteral("错误信息"), Messages::Icon::Error);
    return false;
}
