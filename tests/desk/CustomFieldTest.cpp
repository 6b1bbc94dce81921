// The custom field dialog against the real server: a field is a CustomField row
// and an Employee column, created, changed and dropped together with its audit row.
#include "DeskFixture.h"
#include "WireClient.h"

#include "members/CustomField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {

using Messages::Answer;
using Messages::Icon;
using quorvel::testing::WireClient;

// Works the custom field dialog through its widgets and button handlers, then compares the message
// shown, the grid, the CustomField rows, the Employee columns and the audit rows. open() starts
// the server on its first call and gives a fresh dialog on each one. enter() fills the form and
// btn1Click() saves it, as a new field in mode 0 or as a change in mode 1, which btn3Click()
// enters for the selected row. btn4Click() asks first and then deletes. The failure tests drop
// syslog, so that the last write of a batch cannot succeed.
const QString kSaved = QStringLiteral("自定义字段保存成功！");

class CustomField : public DeskTest {
protected:
    TfrmCustomField& open() {
        // A second open() in the same test keeps the running server, and with it the rows and
        // columns made so far.
        if (!started) started = startDesk();
        EXPECT_TRUE(started);
        // The assignment destroys the dialog of an earlier open(), so a reference from that call
        // must not be used afterwards.
        dialog = std::make_unique<TfrmCustomField>();
        dialog->show();
        QCoreApplication::processEvents();  // the read queued by the showing
        return *dialog;
    }

    // Cells are joined with "|", which choice lists also contain. "性别|C_xb|选择项|男|女" is therefore
    // four cells, the last being "男|女".
    static QStringList gridRows(const TfrmCustomField& w) { return DeskTest::gridRows(w.ListGrid, 4); }

    QStringList stored() { return read("select FieldName,Field,FieldType,Info,Length from CustomField order by ID"); }
    QStringList audit() { return read("select type,detail from syslog where area='自定义字段' order by Id"); }
    bool employeeHas(const std::string& column) {
        // Selecting a missing column is an error even when the table is empty, so the error code
        // alone tells whether the column exists.
        return admin.read("select " + column + " from Employee").error().code() == 0;
    }

    static void enter(TfrmCustomField& w, const QString& name, const QString& column, int type,
                      const QString& info = {}) {
        w.edt1->setText(name);
        w.edt2->setText(column);
        // `type` is both the index in the box and the stored FieldType: 0 is shown as 文本, 1 as
        // 选择项. Setting it also enables or disables edt4, but setText() fills a disabled edit all
        // the same.
        w.cbb1->setCurrentIndex(type);
        w.edt4->setText(info);
    }

    bool started = false;
    std::unique_ptr<TfrmCustomField> dialog;
};

TEST_F(CustomField, CreatingAFieldAddsTheEmployeeColumnAndTheRowTogether) {
    TfrmCustomField& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("添加自定义字段"));
    // With nothing stored the grid holds one blank row, four empty cells joined to "|||".
    EXPECT_EQ(gridRows(w), QStringList{"|||"});
    EXPECT_EQ(w.edt2->text(), "C_");
    EXPECT_FALSE(w.edt4->isEnabled());
    enter(w, QStringLiteral("会员地址"), "C_dizhi", 0);
    w.btn1Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kSaved);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("会员地址|C_dizhi|0||150")});
    EXPECT_EQ(gridRows(w), QStringList{QStringLiteral("会员地址|C_dizhi|文本|")});
    // This insert names the new column, so it works only if saving really added it to Employee.
    sql("insert into Employee(CardId,Name,C_dizhi) values('C001','张三','西湖路1号')");
    EXPECT_EQ(read("select C_dizhi from Employee where CardId='C001'"), QStringList{QStringLiteral("西湖路1号")});
    EXPECT_EQ(audit(),
              QStringList{QStringLiteral("1|新增自定义字段成功，表：Employee 字段名称：会员地址字段：C_dizhi")});
    EXPECT_EQ(w.mode, 0);
    EXPECT_EQ(w.edt2->text(), "C_");
}

TEST_F(CustomField, ContentIsEditableOnlyForAChoiceField) {
    TfrmCustomField& w = open();
    // Type 0 comes last so that it is reached by a change from 2, and not merely seen in the state
    // the dialog opened with.
    const std::pair<int, bool> cases[] = {{1, true}, {2, false}, {0, false}};
    w.edt4->setText(QStringLiteral("男|女"));
    for (const auto& [type, editable] : cases) {
        w.cbb1->setCurrentIndex(type);
        EXPECT_EQ(w.edt4->isEnabled(), editable) << type;
        EXPECT_EQ(w.edt4->text(), QStringLiteral("男|女"));  // the text stays
    }
    // The blanks around the content are there to be trimmed: " 男|女 " is stored as "男|女".
    enter(w, QStringLiteral("性别"), "C_xb", 1, QStringLiteral(" 男|女 "));
    w.btn1Click();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("性别|C_xb|1|男|女|150")});
    EXPECT_EQ(gridRows(w), QStringList{QStringLiteral("性别|C_xb|选择项|男|女")});
}

TEST_F(CustomField, ColumnNamesAreRefusedBeforeAnySqlIsBuilt) {
    TfrmCustomField& w = open();
    enter(w, QStringLiteral("会员地址"), "C_dizhi", 0);
    w.btn1Click();
    const QStringList before = stored();
    const QString badName = QStringLiteral("字段名称只能由英文字母、数字和下划线组成，且不能以数字开头，请重新输入！");
    const QString employeeColumn = QStringLiteral("字段名称与会员表已有的字段重复，请重新输入！");
    struct Case {
        QString name, column, message;
    };
    // A name of blanks counts as empty. C_dizhi is by now both a custom field and an Employee
    // column, and its message shows that the custom field check answers first. "cardid" is refused
    // like "CardId", so letter case makes no difference.
    const Case cases[] = {
        {"", "C_a", QStringLiteral("属性名称和字段名称不能为空，请重新输入！")},
        {QStringLiteral("甲"), "  ", QStringLiteral("属性名称和字段名称不能为空，请重新输入！")},
        {QStringLiteral("甲"), "C_dizhi", QStringLiteral("字段名称已经存在，不能重复，请重新输入！")},
        {QStringLiteral("甲"), "C a", badName},
        {QStringLiteral("甲"), "1abc", badName},
        {QStringLiteral("甲"), QStringLiteral("C_地址"), badName},
        {QStringLiteral("甲"), "C_a varchar(9); drop table Employee", badName},
        {QStringLiteral("甲"), "CardId", employeeColumn},
        {QStringLiteral("甲"), "cardid", employeeColumn},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that exactly one message per attempt can be required and
        // shown[0] belongs to this case.
        messages.shown.clear();
        enter(w, c.name, c.column, 0);
        w.btn1Click();
        ASSERT_EQ(messages.shown.size(), 1u) << c.column.toStdString();
        EXPECT_EQ(messages.shown[0].text, c.message) << c.column.toStdString();
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    }
    EXPECT_EQ(stored(), before);
    // The one audit row is from the valid field saved at the start; the refused attempts wrote
    // none.
    EXPECT_EQ(audit().size(), 1);
    EXPECT_TRUE(employeeHas("CardId"));
}

TEST_F(CustomField, FailedCreationLeavesNeitherRowNorColumn) {
    TfrmCustomField& w = open();
    // The audit row cannot be written, so the row and the column written before it are rolled back.
    sql("drop table syslog");
    enter(w, QStringLiteral("会员地址"), "C_dizhi", 0);
    w.btn1Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，写入数据库时发生异常，未能正确写入，请稍候再试！"));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(employeeHas("C_dizhi"));
    EXPECT_EQ(gridRows(w), QStringList{"|||"});
}

TEST_F(CustomField, ChangeKeepsTheColumnAndCarriesQuotesSafely) {
    TfrmCustomField& w = open();
    enter(w, QStringLiteral("会员地址"), "C_dizhi", 0);
    w.btn1Click();
    messages.shown.clear();
    w.ListGrid->selectRow(0);
    w.btn3Click();
    EXPECT_EQ(w.mode, 1);
    EXPECT_EQ(w.edt1->text(), QStringLiteral("会员地址"));
    EXPECT_EQ(w.edt2->text(), "C_dizhi");
    EXPECT_FALSE(w.edt2->isEnabled());
    // The column edit is locked in this mode, but setText() would still alter it, so the same name
    // is passed again. The type goes from 0 to 1 along with the name and content.
    enter(w, QStringLiteral("O'Neil's 地址"), "C_dizhi", 1, QStringLiteral("东'区|西区"));
    w.btn1Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kSaved);
    // The quotes must come back exactly as typed, neither doubled nor ending the text early.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("O'Neil's 地址|C_dizhi|1|东'区|西区|150")});
    EXPECT_EQ(gridRows(w), QStringList{QStringLiteral("O'Neil's 地址|C_dizhi|选择项|东'区|西区")});
    EXPECT_EQ(audit().last(),
              QStringLiteral("3|修改自定义字段成功，表：Employee 字段名称：O'Neil's 地址字段：C_dizhi"));
    EXPECT_TRUE(w.edt2->isEnabled());
    EXPECT_EQ(w.mode, 0);
}

TEST_F(CustomField, ChangeOrDeleteWithoutARowAsksForOne) {
    TfrmCustomField& w = open();
    w.btn3Click();
    w.btn4Click();
    // One message for each click: without a selected row the delete stops before it asks for
    // confirmation.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("请先选择一个自定义字段，再点击修改！"));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("请先选择一个自定义字段，再点击删除！"));
    EXPECT_EQ(w.mode, 0);
}

TEST_F(CustomField, DeleteDropsTheColumnAndTheRowInOneBatch) {
    TfrmCustomField& w = open();
    enter(w, QStringLiteral("会员地址"), "C_dizhi", 0);
    w.btn1Click();
    sql("insert into Employee(CardId,Name,C_dizhi) values('C001','张三','西湖路1号')");
    w.ListGrid->selectRow(0);

    // One answer for each click: the first declines and must leave the column, the second agrees.
    messages.answers = {Answer::Cancel, Answer::Ok};
    w.btn4Click();
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("您确定删除该自定义字段吗？该字段保存的数据将一起删除！"));
    EXPECT_EQ(messages.shown.back().caption, QStringLiteral("是否删除？"));
    EXPECT_EQ(messages.shown.back().buttons, Messages::Buttons::YesNo);
    EXPECT_TRUE(employeeHas("C_dizhi"));

    messages.shown.clear();
    w.btn4Click();
    // The question comes first and the result second, so the outcome is at index 1.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("删除自定义字段成功！"));
    EXPECT_FALSE(employeeHas("C_dizhi"));
    EXPECT_TRUE(stored().isEmpty());
    // After a delete the grid is left with no rows at all, unlike the blank row a newly opened
    // dialog shows.
    EXPECT_EQ(w.ListGrid->rowCount(), 0);
    EXPECT_EQ(audit().last(), QStringLiteral("3|删除自定义字段，表：Employee 字段名称：会员地址字段：C_dizhi"));

    // Until the window is opened again the dropped column counts as taken.
    messages.shown.clear();
    // The table is already empty here, so the refusal comes from what the dialog still remembers
    // and not from the stored rows.
    enter(w, QStringLiteral("会员地址"), "C_dizhi", 0);
    w.btn1Click();
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("字段名称已经存在，不能重复，请重新输入！"));
    // From here on `w` refers to a destroyed dialog; only `again` may be used.
    TfrmCustomField& again = open();
    messages.shown.clear();
    enter(again, QStringLiteral("会员地址"), "C_dizhi", 0);
    again.btn1Click();
    EXPECT_EQ(messages.shown.back().text, kSaved);
    EXPECT_TRUE(employeeHas("C_dizhi"));
}

TEST_F(CustomField, FailedDeleteDropsNothing) {
    TfrmCustomField& w = open();
    enter(w, QStringLiteral("会员地址"), "C_dizhi", 0);
    w.btn1Click();
    // A batch that cannot write its audit row leaves the column and the row.
    sql("drop table syslog");
    w.ListGrid->selectRow(0);
    messages.shown.clear();
    messages.answers = {Answer::Ok};
    w.btn4Click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("删除自定义字段失败，请稍候再试！"));
    // The column and its row must survive together, since either one without the other would leave
    // a field that is only half there.
    EXPECT_TRUE(employeeHas("C_dizhi"));
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(gridRows(w), QStringList{QStringLiteral("会员地址|C_dizhi|文本|")});
}

}  // namespace
