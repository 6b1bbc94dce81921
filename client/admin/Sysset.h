#pragma once
// The system parameters: the desk's settings, shown from and saved to both the
// running desk and "tovra.ini", so a saved value counts at once; the SMS account
// and its balance; the member import from a workbook; an SQL console.
#include "app/UBaseForm.h"
#include "data/ClientDataSet.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TfrmSysset : public Tmain {
    Q_OBJECT
public:
    explicit TfrmSysset(QWidget* owner);
    TfrmSysset(QWidget* owner, QWidget* parent);

    QPushButton* btn2;  // 保存: the parameters
    QTabWidget* pgc1;

    // 参数设置
    QLineEdit* edtSmsAccount;
    QLineEdit* edtSmspassword;
    QPushButton* btn1;  // 保存: the SMS account
    QPushButton* btn4;  // 查询余额
    QLineEdit* edt1;
    QPushButton* btn5;  // 打开Excel
    QPushButton* btn3;  // 确定导入
    QCheckBox* chkIsPlaySound;
    QCheckBox* chkBirthdayVoince;
    QCheckBox* chkNoSignVoince;
    QGroupBox* rgVoince;
    QButtonGroup* rgVoinceItems;  // 0 默认语音, 1 语音模板
    QPlainTextEdit* mmoVoiceTemplate;
    QLineEdit* edtNumber;
    QCheckBox* chk1;
    QComboBox* cbbPrinter;
    QPushButton* btn6;  // 小票打印格式设置
    QLineEdit* edtLockDays;

    // 执行SQL语句
    QPlainTextEdit* mmo1;
    QPushButton* btn7;  // 执行sql语句
    QPushButton* btn8;  // 查询sql语句
    QTableWidget* dbgrd1;
    TClientDataSet Cds;

    // 人脸识别参数
    QLineEdit* edtCameraLeft;
    QLineEdit* edtCameraTop;
    QLineEdit* edtCameraWidth;
    QLineEdit* edtCameraHeight;
    QGroupBox* rgSignWay;
    QButtonGroup* rgSignWayItems;  // 0 刷卡签到, 1 人脸签到
    QLineEdit* edtPhotoNum;
    QLineEdit* edtphotowidth;
    QLineEdit* edtphotoheight;
    QLineEdit* edtPhotoLeft;
    QLineEdit* edtPhotoTop;
    QLineEdit* edtPhotoSpace;
    QGroupBox* rgPhotoArrangeWay;
    QButtonGroup* rgPhotoArrangeWayItems;  // 0 横排, 1 竖排
    QPushButton* btn13;  // 签到人员姓名字体设置

    // The workbook last chosen with 打开Excel; the import reads this one.
    QString ExcelFile;

    void FormShow() override;
    void btn2Click();
    void btn1Click();
    void btn4Click();
    void btn6Click();
    void btn5Click();
    void btn3Click();
    void btn7Click();
    void btn8Click();

private:
    void Build();
    QWidget* BuildParameterPage();
    QWidget* BuildSqlPage();
    QWidget* BuildFacePage();
    // The settings file the desk was started with.
    QString SettingsPath() const;
    // Fills the grid with Cds: one column per field.
    void ShowCds();
};
