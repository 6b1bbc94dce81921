#pragma once
// Windows opened by class name (the function tree and the menus name them), looked
// up without regard to case. Each window class registers itself where it is
// defined, with the position of its right in the rights string:
//     REGISTER_FORM_CLASS(TfrmGift, 28);
// Module windows (derived from Tmain) can live in a tab; plain dialogs cannot.
#include "app/UBaseForm.h"

#include <QHash>
#include <QString>
#include <functional>
#include <type_traits>

struct FormClass {
    bool module = false;  // derives from Tmain
    int rights = 0;       // position in the rights string; 0: open to everyone
    // parent null: a top-level window with no owner; otherwise embedded in parent.
    std::function<QWidget*(QWidget* parent)> create;
};

class FormRegistry {
public:
    // Every class registered by the program, complete once main() runs.
    static FormRegistry& Program();

    template <class T>
    bool Register(const QString& name, int rights) {
        if constexpr (std::is_base_of_v<Tmain, T>)
            RegisterModule<T>(name, rights);
        else
            RegisterDialog<T>(name, rights);
        return true;
    }
    template <class T>
    void RegisterModule(const QString& name, int rights = 0) {
        classes_.insert(name.toLower(), {true, rights, [](QWidget* parent) -> QWidget* {
                                             return parent ? new T(nullptr, parent) : new T(nullptr);
                                         }});
    }
    template <class T>
    void RegisterDialog(const QString& name, int rights = 0) {
        classes_.insert(name.toLower(), {false, rights, [](QWidget*) -> QWidget* { return new T(nullptr); }});
    }
    const FormClass* Find(const QString& name) const {
        auto it = classes_.constFind(name.toLower());
        return it == classes_.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, FormClass> classes_;
};

#define REGISTER_FORM_CLASS(Class, rights)                  \
    [[maybe_unused]] static const bool Class##_registered = \
        FormRegistry::Program().Register<Class>(QStringLiteral(#Class), rights)
