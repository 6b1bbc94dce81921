#pragma once
// Windows opened by class name (the function tree names them), looked up
// without regard to case. Module windows can live in a tab; plain dialogs cannot.
#include "app/UBaseForm.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>

struct FormClass {
    bool module = false;  // derives from Tmain
    // parent null: a top-level window with no owner; otherwise embedded in parent.
    std::function<QWidget*(QWidget* parent)> create;
};

class FormRegistry {
public:
    template <class T>
    void RegisterModule(const QString& name) {
        classes_.insert(name.toLower(), {true, [](QWidget* parent) -> QWidget* {
                                             return parent ? new T(nullptr, parent) : new T(nullptr);
                                         }});
    }
    template <class T>
    void RegisterDialog(const QString& name) {
        classes_.insert(name.toLower(), {false, [](QWidget*) -> QWidget* { return new T(nullptr); }});
    }
    const FormClass* Find(const QString& name) const {
        auto it = classes_.constFind(name.toLower());
        return it == classes_.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, FormClass> classes_;
};
