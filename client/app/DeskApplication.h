#pragma once
// The desk's application object. A fault that escapes a slot or an event handler
// (a column the window expected and the dataset lacks) is shown to the operator
// and the desk goes on; unchecked, it would end the process with whatever the
// operator was doing.
#include <QApplication>

class TDeskApplication : public QApplication {
public:
    TDeskApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
