#pragma once
// Today's reminders: whose birthday falls today, tomorrow, within the next days or
// within a range of the year, and which members have not signed in for a while;
// each list read whole and exported to a worksheet under the main window's busy window.
#include "app/ExportWindow.h"
#include "data/ClientDataSet.h"
#include "reminders/ReminderQueries.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TfrmTodayRemind : public TExportWindow {
    Q_OBJECT
public:
    explicit TfrmTodayRemind(QWidget* owner);
    TfrmTodayRemind(QWidget* owner, QWidget* parent);

    QString condition;  // the birthday condition last chosen, ending in " and "
    TClientDataSet Cds;

    QTabWidget* pgc1;
    QTableWidget* ListGrid1;
    QLabel* btn1;  // 今天生日
    QLabel* btn2;  // 明天生日
    QLabel* btn3;  // 未来3天过生日的
    QLabel* btn4;  // 未来7天过生日的
    QDateEdit* dtp1;
    QDateEdit* dtp2;
    QPushButton* btn5;  // 查询
    QPushButton* btn6;  // 导出Excel

    QTableWidget* ListGrid2;
    QLineEdit* edt1;  // more than this many days
    QLineEdit* edt2;  // fewer than this many days
    QComboBox* cbbDepName;
    QPushButton* btn9;  // 查询
    QPushButton* btn7;  // 导出Excel

    void FormShow() override;
    void ShowBirthdayList();
    void FillCbbDep();
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();
    void btn5Click();
    void btn6Click();
    void btn7Click();
    void btn9Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    QWidget* BuildBirthdayPage();
    QWidget* BuildNotSeenPage();
    void ShowBirthdays(const QString& chosen);
    // The page-2 search as the boxes stand; empty after telling the operator which box is wrong.
    std::optional<NotSeenSearch> TypedNotSeenSearch();
};
