#pragma once
#include <QString>

// A paged window whose save dialog the test answers.
template <class Window>
class Probe : public Window {
public:
    Probe() : Window(nullptr) {}
    QString exportTo;  // empty: the operator cancels
    QString proposed;

protected:
    QString ChooseExportFile(const QString& proposedName, const QString&) override {
        proposed = proposedName;
        return exportTo;
    }
};
