#pragma once
// Reads what a window or dialog shows, once per opening: queued right after the
// first showing, never again when the window is shown again (switching tabs
// hides and shows it), and at once when an action needs the data before the
// queued call came. A dialog opened again is a new opening.
#include <QObject>
#include <functional>

class QWidget;

class LoadOnShow : public QObject {
    Q_OBJECT
public:
    // Watches `window` and lives as long as it does.
    LoadOnShow(QWidget* window, std::function<void()> load);

    // Runs the load now unless it ran in this opening.
    void Ensure();
    // Whether the load ran (or runs) in this opening.
    bool Started() const { return started_; }

    // The helper watching `window`; null when it has none.
    static LoadOnShow* Of(const QWidget* window);

signals:
    // The load of this opening has finished; whoever needs the data can go on.
    void Loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> load_;
    bool started_ = false;
};
