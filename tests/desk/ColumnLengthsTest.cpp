// Every editor's text fields hold no more than the columns they are saved into: a
// long text typed into each is cut at its column's declared width.
#include "DeskFixture.h"

#include "admin/PasswordForm.h"
#include "desk/EdtGift.h"
#include "desk/EdtMeeting.h"
#include "members/AddEmp.h"
#include "members/CardLevel.h"
#include "members/CustomField.h"
#include "members/EdtDepartment.h"

#include <QComboBox>

namespace {

struct Capped {
    const char* control;
    int width;  // what the column holds, as the tables are declared
};

struct Editor {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> open;
    std::vector<Capped> fields;
};

class ColumnLengths : public DeskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startDesk());
        // A custom field as the custom-field window makes them.
        sql("insert into CustomField(FieldName,Field,FieldType,Info) values('爱好','C_aihao',0,'')");
        sql("insert into CustomField(FieldName,Field,FieldType,Info) values('尺码','C_cm',1,'大|小')");
        sql("Alter Table Employee Add C_aihao Varchar(50)");
        sql("Alter Table Employee Add C_cm Varchar(50)");
    }

    template <class W>
    static std::function<std::unique_ptr<QWidget>()> shown() {
        return [] {
            auto window = std::make_unique<W>(nullptr);
            window->show();
            QApplication::processEvents();  // windows read what they show once shown
            return window;
        };
    }

    // The edit named `name`, or the edit of the editable box of that name.
    static QLineEdit* edit(QWidget& window, const QString& name) {
        if (auto* box = window.findChild<QComboBox*>(name)) return box->lineEdit();
        return window.findChild<QLineEdit*>(name);
    }
};

TEST_F(ColumnLengths, EveryEditorCutsLongTextAtItsColumn) {
    const std::vector<Editor> editors = {
        {"member editor",
         shown<TfrmAddEmp>(),
         {{"edtCardId", 50},
          {"edtName", 50},
          {"edtCardFaceNo", 50},
          {"edtMobile", 50},
          {"cbbSex", 10},
          {"edtReferenceId", 50},
          {"edtReference", 50},
          {"edtAddress", 200},
          {"edtHometown", 100},
          {"edtPrincipal", 50},
          {"edtShopNo", 8},
          {"customC_aihao", 50},
          {"customC_cm", 50}}},
        {"card levels", shown<TfrmCardLevel>(), {{"edtLevelName", 20}}},
        {"custom fields", shown<TfrmCustomField>(), {{"edt1", 20}, {"edt2", 20}, {"edt4", 150}}},
        {"category editor", shown<Tfrm_EdtDepartment>(), {{"edtDepId", 12}, {"edt1", 40}, {"edtPY", 20}}},
        {"gift editor", shown<Tfrm_EdtGift>(), {{"edtGiftCode", 20}, {"edtGiftName", 30}}},
        {"meeting editor", shown<Tfrm_EdtMeeting>(), {{"edtTitle", 50}}},
        // 48 stored characters: a start value and 23 bytes.
        {"password change", shown<TPasswordForm>(), {{"edtNewPassword", 23}, {"edtRepeatPassword", 23}}},
    };
    const QString typed(300, QChar(0x5B57));  // 字
    for (const Editor& editor : editors) {
        const auto window = editor.open();
        for (const Capped& field : editor.fields) {
            QLineEdit* control = edit(*window, field.control);
            ASSERT_NE(control, nullptr) << editor.what << ": " << field.control;
            control->setText(typed);
            EXPECT_EQ(control->text().size(), field.width) << editor.what << ": " << field.control;
        }
    }
    EXPECT_TRUE(messages.shown.empty()) << texts().front().toStdString();
}

}  // namespace
