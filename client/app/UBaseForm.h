#pragma once
// The base of the module windows: shown on its own with a frame, or embedded
// without one, filling a tab of the main window. Closing it frees it.
#include <QWidget>

class LoadOnShow;

class Tmain : public QWidget {
    Q_OBJECT
public:
    // A top-level window with its own frame.
    explicit Tmain(QWidget* owner = nullptr);
    // Embedded: borderless, filling parent.
    Tmain(QWidget* owner, QWidget* parent);
    ~Tmain() override;

    bool AsChild() const { return FAsChild; }

    // Reads what the window shows; runs once per opening, right after the first showing.
    virtual void FormShow() {}
    void ShowCheckRecord(const QString& asbjl1_lsbh);

    // Shows the window modally (for functions opened as dialogs) until it closes.
    void ShowModal();

protected:
    // Runs FormShow now unless it ran already (an action may come before the queued call).
    void EnsureOpened();

private:
    LoadOnShow* load_;
    bool FAsChild = false;
    QWidget* FTempParent = nullptr;
};
