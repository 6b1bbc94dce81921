// The member list against the real server: scoping by shop, filters, header
// sorting, range delete, custom columns, the editor tab and the export.
#include "DeskFixture.h"
#include "WorksheetCells.h"

#include "members/AddEmp.h"
#include "members/EmpList.h"
#include "app/StringGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kRefused = QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！");

// The list with the save dialog answered by the test.
class ProbeList : public TfrmEmpList {
public:
    using TfrmEmpList::TfrmEmpList;
    QString exportTo;
    QString filter;
    int exportsAsked = 0;

protected:
    QString ChooseExportFile(const QString&, const QString& offered) override {
        ++exportsAsked;
        filter = offered;
        return exportTo;
    }
};

class MemberList : public DeskTest {
protected:
    void SetUp() override {
        sql("insert into Department(DepName,PY) values('黄金会员','hjhy')");  // Id 2
        ASSERT_TRUE(startDesk());
    }

    // Members M01… in category dep and shop shop; points and join days vary with the number.
    void members(int count, int dep = 1, const std::string& shop = "00", int from = 1) {
        QStringList values;
        for (int i = from; i < from + count; ++i)
            values << QString("('M%1','会员%1',%2,1,'%3',%4,'2024-03-%5 10:00:00','1990-01-01')")
                          .arg(i, 2, 10, QChar('0'))
                          .arg(dep)
                          .arg(QString::fromStdString(shop))
                          .arg((i * 37) % 100)
                          .arg(1 + i % 28, 2, 10, QChar('0'));
        sql(("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Point,CreateTime,Birthday) values " +
             values.join(','))
                .toStdString());
    }

    ProbeList& open() {
        list = std::make_unique<ProbeList>(nullptr);
        list->show();
        QApplication::processEvents();  // it reads what it shows once shown
        return *list;
    }

    // Column `column` of every shown row.
    QStringList column(int c) const {
        QStringList values;
        for (int r = 0; r < list->ListGrid1->rowCount(); ++r) values << CellText(list->ListGrid1, r, c);
        return values;
    }

    std::unique_ptr<ProbeList> list;
};

TEST_F(MemberList, ShowsAPageOfMembersWithTheirCategoryAndLevel) {
    members(60);
    sql("update Employee set CardFaceNo='F1',Sex='男',Mobile='138',Reference='R',Address='A',Remark='备',Num=4 "
        "where CardId='M01'");
    ProbeList& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("学员信息列表"));
    ASSERT_EQ(w.ListGrid1->columnCount(), 16);
    EXPECT_EQ(w.ListGrid1->horizontalHeaderItem(14)->text(), QStringLiteral("加入时间"));
    EXPECT_EQ(w.ListGrid1->columnWidth(12), 180);
    EXPECT_EQ(w.ListGrid1->rowCount(), 50);
    EXPECT_EQ(w.AllPagesedt->text(), "2");
    EXPECT_EQ(w.lblTotalNum->text(), QStringLiteral("合计：60个"));
    EXPECT_EQ(gridRows(w.ListGrid1, 16).first(),
              QStringLiteral("1|M01|F1|普通会员|会员01|男|36|4|37|普通卡|138|R|A|备|2024-03-02 10:00:00|00"));
    ASSERT_EQ(w.tv1->topLevelItemCount(), 1);
    EXPECT_EQ(w.tv1->topLevelItem(0)->text(0), QStringLiteral("所有类别"));
    EXPECT_EQ(w.tv1->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(w.cbb1->count(), 7);
    EXPECT_EQ(w.cbb1->currentText(), QStringLiteral("卡号"));

    w.btn13->click();
    EXPECT_EQ(w.ListGrid1->rowCount(), 10);
    EXPECT_EQ(w.CurrentPageedt->text(), "2");
}

TEST_F(MemberList, BranchOperatorsSeeAndExportTheirOwnShop) {
    members(3, 1, "00");
    members(2, 1, "03", 10);
    mainWindow.a_Operator->set_f_RoleId("02");
    mainWindow.a_Operator->set_f_DepartId("03");
    ProbeList& w = open();
    EXPECT_EQ(column(1), (QStringList{"M10", "M11"}));
    w.exportTo = dir.filePath("shop.xls");
    w.BitBtn5Click();
    const auto rows = Worksheet::Rows(w.exportTo);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].value(2), "M10");
    EXPECT_EQ(rows[2].value(16), "03");

    mainWindow.a_Operator->set_f_RoleId("00");
    w.showEmpList();
    EXPECT_EQ(w.ListGrid1->rowCount(), 5);
}

// While the export streams, the session's next call would wait for the stream and
// the stream for that call: the list takes no page turn and no second export until
// the export has ended, and the export is whole.
TEST_F(MemberList, ClicksDuringAnExportAreRefused) {
    members(120);  // three pages, and three blocks for the export
    ProbeList& w = open();
    w.exportTo = dir.filePath("all.xls");
    int clicks = 0;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (!mainWindow.ProgressForm() || clicks == 2) return;  // only once the export is under way
        ++clicks;
        w.btn7->click();
        w.BitBtn5->click();
    });
    clicker.start(0);
    w.BitBtn5->click();
    clicker.stop();

    EXPECT_EQ(clicks, 2) << "the export let the clicks come";
    EXPECT_TRUE(messages.shown.empty()) << texts().front().toStdString();
    EXPECT_EQ(w.exportsAsked, 1);
    EXPECT_EQ(w.CurrentPage11, 1);
    EXPECT_EQ(mainWindow.ProgressForm(), nullptr);
    EXPECT_TRUE(w.isEnabled());
    const auto rows = Worksheet::Rows(w.exportTo);
    ASSERT_EQ(rows.size(), 121);
    EXPECT_EQ(rows[120].value(2), "M120");
}

TEST_F(MemberList, HeaderClicksTurnTheDirection) {
    members(5);  // points 37, 74, 11, 48, 85
    ProbeList& w = open();
    const int points = 8, name = 4;
    w.ListGrid1MouseDown(points);
    EXPECT_EQ(column(points), (QStringList{"85", "74", "48", "37", "11"}));
    w.ListGrid1MouseDown(points);
    EXPECT_EQ(column(points), (QStringList{"11", "37", "48", "74", "85"}));
    // Not sortable: the ordering stays, the direction still turns.
    w.ListGrid1MouseDown(name);
    EXPECT_EQ(column(points), (QStringList{"11", "37", "48", "74", "85"}));
    w.ListGrid1MouseDown(points);
    EXPECT_EQ(column(points), (QStringList{"11", "37", "48", "74", "85"}));
    w.ListGrid1MouseDown(points);
    EXPECT_EQ(column(points), (QStringList{"85", "74", "48", "37", "11"}));
    // A real click on the header does the same.
    w.ListGrid1->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(MemberList, OneFilterAtATime) {
    members(4, 1);
    members(2, 2, "00", 10);
    sql("update Employee set Name='O''Neil' where CardId='M11'");
    ProbeList& w = open();

    // "加入时间" lists who joined that day.
    w.cbb1->setCurrentIndex(4);
    w.edt1->setText(" 2024-03-03 ");
    w.btn1Click();
    EXPECT_EQ(column(1), QStringList{"M02"});

    // A category replaces the search.
    w.tv1->setCurrentItem(w.tv1->topLevelItem(0)->child(1));
    w.tv1Click();
    EXPECT_EQ(column(1), (QStringList{"M10", "M11"}));
    w.tv1->setCurrentItem(w.tv1->topLevelItem(0));
    w.tv1Click();
    EXPECT_EQ(w.ListGrid1->rowCount(), 6);

    // A quote in the search is a character to look for.
    w.cbb1->setCurrentIndex(2);
    w.edt1->setText("O'N");
    w.edt1KeyPress(QChar(13));
    EXPECT_EQ(column(1), QStringList{"M11"});
    EXPECT_TRUE(messages.shown.empty());

    // The category's members, ordered by Id whatever the sort, are what the export writes.
    w.tv1->setCurrentItem(w.tv1->topLevelItem(0)->child(0));
    w.tv1Click();
    w.ListGrid1MouseDown(8);                                          // points, descending
    EXPECT_EQ(column(1), (QStringList{"M02", "M04", "M01", "M03"}));  // points 74, 48, 37, 11
    w.exportTo = dir.filePath(QStringLiteral("会员.xlsx"));
    w.BitBtn5Click();
    EXPECT_EQ(w.filter, QStringLiteral("Excel files (*.xls)|*.xls|xlsx files(*.xlsx)|*.xlsx"));
    const auto rows = Worksheet::Rows(w.exportTo);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("卡号"),
                                    QStringLiteral("卡面号"), QStringLiteral("类别"), QStringLiteral("性别"),
                                    QStringLiteral("年龄"), QStringLiteral("签到次数"), QStringLiteral("积分"),
                                    QStringLiteral("等级"), QStringLiteral("手机号码"), QStringLiteral("介绍人"),
                                    QStringLiteral("地址"), QStringLiteral("籍贯"), QStringLiteral("备注"),
                                    QStringLiteral("办卡时间"), QStringLiteral("分店编号")}));
    QStringList cards;
    for (int r = 1; r < rows.size(); ++r) cards << rows[r].value(2);
    EXPECT_EQ(cards, (QStringList{"M01", "M02", "M03", "M04"}));
    QFile written(w.exportTo);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(4) == QByteArray::fromHex("09080800"));  // the worksheet format, not a zip
}

TEST_F(MemberList, DeletesTheSelectedRangeInOneBatch) {
    members(9);
    ProbeList& w = open();
    w.ListGrid1->setRangeSelected(QTableWidgetSelectionRange(2, 0, 6, 15), true);
    w.ListGrid1->setCurrentCell(2, 1, QItemSelectionModel::NoUpdate);
    messages.answers = {Messages::Answer::Cancel, Messages::Answer::Ok};
    w.BitBtn3Click();
    EXPECT_EQ(read("select count(*) from Employee"), QStringList{"9"});
    w.BitBtn3Click();
    EXPECT_EQ(texts().back(), QStringLiteral("删除会员信息资料成功！"));
    EXPECT_EQ(read("select CardId from Employee order by Id"), (QStringList{"M01", "M02", "M08", "M09"}));
    EXPECT_EQ(column(1), (QStringList{"M01", "M02", "M08", "M09"}));

    // A blank card cell asks nothing.
    sql("delete from Employee");
    w.showEmpList();
    messages.shown.clear();
    w.BitBtn3Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("请先选中需要删除的会员记录！"));
}

TEST_F(MemberList, CustomFieldsAddColumnsAndSearchItems) {
    sql("insert into CustomField(FieldName,Field,FieldType,Info) values('爱好','C_aihao',0,'')");
    sql("insert into CustomField(FieldName,Field,FieldType,Info) values('微信','C_wx',0,'')");
    sql("Alter Table Employee Add C_aihao varchar(150)");
    sql("Alter Table Employee Add C_wx varchar(150)");
    members(2);
    sql("update Employee set C_aihao='游泳',C_wx='wx1' where CardId='M02'");
    ProbeList& w = open();
    ASSERT_EQ(w.ListGrid1->columnCount(), 18);
    EXPECT_EQ(w.ListGrid1->horizontalHeaderItem(16)->text(), QStringLiteral("爱好"));
    EXPECT_EQ(w.ListGrid1->horizontalHeaderItem(17)->text(), QStringLiteral("微信"));
    EXPECT_EQ(CellText(w.ListGrid1, 1, 16), QStringLiteral("游泳"));
    EXPECT_EQ(CellText(w.ListGrid1, 1, 17), "wx1");
    ASSERT_EQ(w.cbb1->count(), 9);
    w.cbb1->setCurrentIndex(8);
    w.edt1->setText("wx");
    w.btn1Click();
    EXPECT_EQ(column(1), QStringList{"M02"});
}

// A custom-field row written behind the desk's back whose column name is no plain
// identifier never reaches the list's select or its search: the field is left out and
// the operator is told which; the list works with the others.
TEST_F(MemberList, ACustomFieldWithAHostileColumnNameIsLeftOut) {
    sql("insert into CustomField(FieldName,Field,FieldType,Info) values('爱好','C_aihao',0,'')");
    sql("insert into CustomField(FieldName,Field,FieldType,Info) values('密码','1 from Operator--',0,'')");
    sql("Alter Table Employee Add C_aihao varchar(150)");
    members(2);
    sql("update Employee set C_aihao='游泳' where CardId='M02'");
    ProbeList& w = open();
    EXPECT_EQ(texts(), std::vector<QString>{
                           QStringLiteral("自定义字段“密码”的字段名称“1 from Operator--”无效，已略过该字段！")});
    EXPECT_EQ(column(1), (QStringList{"M01", "M02"}));
    ASSERT_EQ(w.ListGrid1->columnCount(), 17);
    EXPECT_EQ(w.ListGrid1->horizontalHeaderItem(16)->text(), QStringLiteral("爱好"));
    ASSERT_EQ(w.cbb1->count(), 8);
    w.cbb1->setCurrentIndex(7);
    w.edt1->setText(QStringLiteral("游"));
    w.btn1Click();
    EXPECT_EQ(column(1), QStringList{"M02"});
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(MemberList, RightsGuardEachAction) {
    members(1);
    ProbeList& w = open();
    w.ListGrid1->setCurrentCell(0, 1);
    struct Guarded {
        int position;
        void (TfrmEmpList::*action)();
    } guarded[] = {{8, &TfrmEmpList::BitBtn1Click},
                   {9, &TfrmEmpList::BitBtn2Click},
                   {10, &TfrmEmpList::BitBtn3Click},
                   {11, &TfrmEmpList::BitBtn5Click},
                   {12, &TfrmEmpList::BitBtn4Click}};
    for (const Guarded& g : guarded) {
        QString rights(31, '1');
        rights[g.position - 1] = '0';
        mainWindow.a_Operator->set_f_Rights(rights);
        messages.shown.clear();
        (w.*g.action)();
        ASSERT_EQ(messages.shown.size(), 1u) << g.position;
        EXPECT_EQ(messages.shown[0].text, kRefused) << g.position;
        EXPECT_EQ(messages.shown[0].caption, QString()) << g.position;
    }
    EXPECT_EQ(mainWindow.rzpgcntrl1->count(), 1);  // no editor tab opened
    EXPECT_EQ(read("select count(*) from Employee"), QStringList{"1"});
}

TEST_F(MemberList, OneEditorTabServesNewAndChange) {
    members(2);
    ProbeList& w = open();
    w.BitBtn1Click();
    ASSERT_GE(mainWindow.findpage(QStringLiteral("新增客户信息")), 0);
    auto* editor = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmAddEmp*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), "frmAddEmp");
    EXPECT_EQ(editor->mode, 0);
    editor->edtName->setText(QStringLiteral("未保存"));
    w.BitBtn1Click();  // the open editor keeps what it holds
    EXPECT_EQ(editor->edtName->text(), QStringLiteral("未保存"));

    w.ListGrid1->setCurrentCell(1, 1);
    w.BitBtn2Click();
    EXPECT_EQ(mainWindow.rzpgcntrl1->count(), 2);
    EXPECT_EQ(editor->mode, 1);
    EXPECT_EQ(editor->CardId, "M02");
    EXPECT_EQ(editor->edtName->text(), QStringLiteral("会员02"));

    // Closed, the tab comes back with a fresh editor loaded with the member.
    mainWindow.rzpgcntrl1->tabCloseRequested(1);
    ASSERT_EQ(mainWindow.rzpgcntrl1->count(), 1);
    w.ListGrid1->setCurrentCell(0, 1);
    w.ListGrid1->cellDoubleClicked(0, 1);
    auto* fresh = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmAddEmp*>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->mode, 1);
    EXPECT_EQ(fresh->edtName->text(), QStringLiteral("会员01"));
    EXPECT_EQ(fresh->cbbDepName->count(), 2);  // its lists were read before the member was
}

}  // namespace
