#pragma once
// The card levels: each level's name and the points a member of it earns per
// sign-in. New levels take their Id from the server's key generator.
#include "app/UBaseForm.h"
#include "data/Entity_CardLevel.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TfrmCardLevel : public Tmain {
    Q_OBJECT
public:
    explicit TfrmCardLevel(QWidget* owner);
    TfrmCardLevel(QWidget* owner, QWidget* parent);

    QLineEdit* edtLevelName;
    QLineEdit* edtGetPoint;
    QPlainTextEdit* mmo1;
    QPushButton* btn1;  // 新  增
    QPushButton* btn2;  // 修  改
    QPushButton* btn3;  // 删  除
    QPushButton* btn4;  // 保  存
    // Row i shows LevelList->Get(i).
    QTableWidget* rzstrngrd1;

    std::unique_ptr<TCardLevelList> LevelList;
    int mode = 1;  // 1 the edits describe a new level, 2 the level being changed

    void FormShow() override;
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();

private:
    void Build();
    void InsertLevel(const QString& name, int points);
    void UpdateLevel(const QString& name, int points);
    void WriteRow(int row, const TCardLevel& level);
};
