// The member editor against the real server: what it loads, what a save writes
// and refuses, the photo rules, the custom-field controls, and the shop by role.
#include "DeskFixture.h"
#include "FaceService.h"
#include "FakeCamera.h"
#include "RecordingServices.h"

#include "app/UGlobalvar.h"
#include "desk/CardSign.h"
#include "members/AddEmp.h"
#include "members/AddPhoto.h"
#include "members/CommaText.h"
#include "members/PictureView.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Tests compare lastMessage() with these for exact equality, so rewording a message in the editor
// means changing it here too.
const QString kAdded = QStringLiteral("添加会员信息成功！");
const QString kChanged = QStringLiteral("修改会员信息成功！");
const QString kTaken = QStringLiteral("输入的卡号重复，请重新输入！");

// The picture is encoded in memory. QImage starts with undefined pixels, so the fill must come
// before the save. Different colours give different bytes, which lets a test tell one member's
// photo from another's.
QByteArray Jpeg(const QColor& color, int width = 160, int height = 200) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The editor with the picture-open dialog answered by the test.
class ProbeEditor : public TfrmAddEmp {
public:
    using TfrmAddEmp::TfrmAddEmp;
    // An empty path stands for a cancelled dialog. Set it before calling btn2Click, which asks for
    // the file during the call.
    QString pictureToChoose;

protected:
    QString ChoosePictureFile() override { return pictureToChoose; }
};

class MemberEditor : public DeskTest {
protected:
    // Each inserted row becomes the second entry of its list. Level id 7 differs from its list
    // index 1, so saving the index in place of the id would show up, and the trailing blank in the
    // level name is there for the trimming check.
    void SetUp() override {
        sql("insert into Department(DepId,DepName,PY) values('02','黄金会员','hjhy')");
        sql("insert into CardLevel(Id,LevelName,GetPoint,Remark) values(7,'银卡 ',3,'')");
        ASSERT_TRUE(startDesk());
    }

    // A second call destroys the editor from the first, so a reference kept from an earlier open()
    // must not be used afterwards.
    ProbeEditor& open() {
        editor = std::make_unique<ProbeEditor>(nullptr);
        editor->show();
        QApplication::processEvents();  // it reads what it shows once shown
        return *editor;
    }

    void fill(const QString& card, const QString& name) {
        editor->edtCardId->setText(card);
        editor->edtName->setText(name);
    }

    // As the member list opens a member.
    void load(const QString& card) {
        // ShowEmpInfo on its own also switches the editor to mode 1, as
        // RegistersAMemberWithEveryField checks. CardId and mode are set first to give the state
        // in which the member list hands a member over.
        editor->CardId = card;
        editor->mode = 1;
        editor->ShowEmpInfo(card);
    }

    // Earlier messages are dropped first, so lastMessage() reports on this save. Otherwise a save
    // that showed nothing could pass on the text of the one before.
    void save() {
        messages.shown.clear();
        editor->BitBtn1Click();
    }

    // With no message shown this is an empty string, so a comparison fails normally instead of
    // calling back() on an empty list.
    QString lastMessage() const { return messages.shown.empty() ? QString() : messages.shown.back().text; }

    // A member as another desk registered it, with a photo.
    void existing(const std::string& card, const std::string& name, const QByteArray& photo = {}) {
        // The values are pasted into the SQL text, so card and name must not contain a single
        // quote; the O'Brien test registers its member through the editor for that reason.
        // Category and level are both 1, and the age is a fixed 30 with no birthday stored.
        sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Age,Sex) values('" + card + "','" + name +
            "',1,1,'00','30','男')");
        if (!photo.isEmpty())
            sql("update Employee set Photo=X'" + photo.toHex().toStdString() + "' where CardId='" + card + "'");
    }

    // Call this for a card that has a row, since row 0 is read whatever the count check finds.
    // ASSERT_EQ is not possible here because it needs a function returning void.
    QByteArray storedPhoto(const std::string& card) {
        const auto reply = admin.read("select Photo from Employee where CardId='" + card + "'");
        EXPECT_EQ(reply.dataset().rows_size(), 1);
        // A null photo, or any value that is not a blob, comes back as empty bytes; the test that
        // clears a photo relies on this.
        const auto& value = reply.dataset().rows(0).values(0);
        return QByteArray::fromStdString(value.kind_case() == value.kBlob ? value.blob() : std::string());
    }

    // A picture file as the operator would pick it.
    QString pictureFile(const QString& name, const QColor& color) {
        // The ending decides the format: BMP in either case writes a bitmap, and any other name
        // writes JPEG data. The size of 150 by 180 differs from the 160 by 200 of Jpeg(), so a
        // decoded photo reveals which helper made it.
        QImage image(150, 180, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, name.endsWith("BMP", Qt::CaseInsensitive) ? "BMP" : "JPG"));
        return path;
    }

    // What choosing a picture leaves behind (the face registration is tested on its own).
    void picked(const QString& path) {
        // Both halves are needed. A save takes a JPEG's bytes from the file at ImageFile, but
        // compresses a bitmap from the picture held in img1.
        editor->img1->setPixmap(QPixmap(path));
        editor->ImageFile = path;
    }

    // As a member of the derived fixture it is destroyed before the members of DeskTest.
    std::unique_ptr<ProbeEditor> editor;
};

// The editor with the face service on a local port.
class MemberFaces : public MemberEditor {
protected:
    // The base set-up starts the desk before the face settings are changed. The app id returns in
    // the request body that RemovingTheFaceSaysWhatTheServiceAnswered compares.
    void SetUp() override {
        MemberEditor::SetUp();
        UGlobalvar::appid = "10001";
        mainWindow.s_FaceApiUrl = face.url();
        mainWindow.s_HttpTimeoutMs = 2000;
    }

    // Without a request this gives an empty object, so value() yields an empty string and the
    // check fails without touching back().
    QJsonObject lastBody() const {
        return face.requests.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(face.requests.back().body).object();
    }

    // It records each request and replies with whatever answer holds. Tests that expect success
    // leave answer at its default.
    FaceService face;
};

TEST_F(MemberEditor, ShowingFillsTheListsAndStartsANewMember) {
    TfrmAddEmp& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("学员信息编辑"));
    ASSERT_EQ(w.cbbDepName->count(), 2);
    EXPECT_EQ(w.cbbDepName->currentIndex(), 0);
    EXPECT_EQ(w.cbbDepName->itemText(1), QStringLiteral("黄金会员"));
    ASSERT_EQ(w.cbbCardLevel->count(), 2);
    EXPECT_EQ(w.cbbCardLevel->itemText(1), QStringLiteral("银卡"));  // trimmed
    // The item carries the level's id, which is what a save writes to LevelID.
    EXPECT_EQ(w.cbbCardLevel->itemData(1).toInt(), 7);
    // In mode 0 a save adds a row; in mode 1 it changes the loaded member. The other tests tell
    // the two apart by kAdded and kChanged.
    EXPECT_EQ(w.mode, 0);
    EXPECT_EQ(w.cbbSex->currentText(), QStringLiteral("女"));
    EXPECT_EQ(w.cbbIsBuy->currentText(), QStringLiteral("否"));
    EXPECT_FALSE(w.btn5->isVisibleTo(&w));  // the first operator is zq001, not admin
    // isVisibleTo asks about the control relative to the editor, so the answer does not depend on
    // the window itself being on screen.
    EXPECT_TRUE(w.edtShopNo->isVisibleTo(&w));
}

TEST_F(MemberEditor, RegistersAMemberWithEveryField) {
    TfrmAddEmp& w = open();
    w.cbbDepName->setCurrentIndex(1);
    w.cbbCardLevel->setCurrentIndex(1);
    // The blanks around the number are stored as typed, which is why the queries below look for '
    // C100 '. The middle character of the name takes two UTF-16 units and four UTF-8 bytes, so a
    // conversion that handles units singly would damage it.
    fill(QStringLiteral("  C100 "), QStringLiteral("王𠀀五"));  // a character beyond the basic plane
    w.edtMobile->setText("13700000001");
    w.edtCardFaceNo->setText("F100");
    w.cbbSex->setCurrentText(QStringLiteral("男"));
    w.dtpBirthday->setDateTime(QDateTime(QDate(1990, 5, 20), QTime(8, 30)));
    w.edtAddress->setText(QStringLiteral("西湖路1号"));
    w.edtHometown->setText(QStringLiteral("杭州"));
    w.edtPrincipal->setText(QStringLiteral("李经理"));
    w.mmoRemark->setPlainText(QStringLiteral(" 备注 "));
    w.mmoHis->setPlainText(QStringLiteral("  无 \n"));
    w.cbbIsBuy->setCurrentIndex(1);
    w.chkIsLock->setChecked(true);
    w.edtShopNo->setText(" 05 ");
    save();
    EXPECT_EQ(lastMessage(), kAdded);
    // read() joins the columns of a row with a bar. Remark keeps its outer blanks, while His and
    // ShopNo are trimmed. IsPrivilege 0 beside IsLock 1 would expose swapped check boxes, and Num
    // and Point start at 0 although the form never set them.
    EXPECT_EQ(
        read("select DepId,Name,Mobile,LevelID,Sex,Address,Remark,CardFaceNo,His,Principal,Hometown,IsBuy,"
             "IsPrivilege,IsLock,ShopNo,Num,Point from Employee where CardId='  C100 '"),
        QStringList{QStringLiteral("2|王𠀀五|13700000001|7|男|西湖路1号| 备注 |F100|无|李经理|杭州|1|0|1|05|0|0")});
    // Sixteen characters reach as far as the minutes, so seconds are not compared.
    EXPECT_EQ(read("select Birthday from Employee where CardId='  C100 '").value(0).left(16), "1990-05-20 08:30");
    // The age depends on the current date, so here it only has to be present; the rule itself is
    // checked in AgeCountsWholeYearsByMonth.
    EXPECT_FALSE(read("select Age from Employee where CardId='  C100 '").value(0).isEmpty());

    // Loading it back fills the same controls and enters edit mode.
    w.ShowEmpInfo(QStringLiteral("  C100 "));
    EXPECT_EQ(w.mode, 1);
    EXPECT_EQ(w.edtName->text(), QStringLiteral("王𠀀五"));
    EXPECT_EQ(w.cbbDepName->currentText(), QStringLiteral("黄金会员"));
    EXPECT_EQ(w.cbbCardLevel->currentText(), QStringLiteral("银卡"));
    EXPECT_EQ(w.cbbIsBuy->currentText(), QStringLiteral("是"));
    EXPECT_TRUE(w.chkIsLock->isChecked());
    EXPECT_FALSE(w.chkIsPrivilege->isChecked());
    EXPECT_EQ(w.dtpBirthday->date(), QDate(1990, 5, 20));
    EXPECT_EQ(w.edtShopNo->text(), "05");
    // This label text stands in for a missing photo. It is empty when a photo is shown, as
    // PhotoIsKeptClearedOrReplaced checks.
    EXPECT_EQ(w.pnl1->text(), QStringLiteral("无照片"));
}

TEST_F(MemberEditor, CardNumbersStayUnique) {
    existing("C001", "张三");
    existing("C002", "李四");
    TfrmAddEmp& w = open();

    fill(" C001 ", QStringLiteral("重复"));  // the check is on the trimmed number
    save();
    EXPECT_EQ(lastMessage(), kTaken);
    // Still the two rows from existing(): the refused save wrote nothing.
    EXPECT_EQ(read("select count(*) from Employee"), QStringList{"2"});

    fill("", QStringLiteral("无卡号"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，编号和姓名不能为空，请重新填写完整！"));
    // C009 is a free number, so the refusal can come from the name alone. A name made of blanks
    // counts as empty.
    fill("C009", "   ");
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，编号和姓名不能为空，请重新填写完整！"));

    // Editing without changing the number is no duplicate.
    load("C001");
    w.edtName->setText(QStringLiteral("张三丰"));
    save();
    EXPECT_EQ(lastMessage(), kChanged);
    EXPECT_EQ(read("select Name from Employee where CardId='C001'"), QStringList{QStringLiteral("张三丰")});

    // Changing it to another member's number is.
    load("C001");
    // The successful save above cleared the form, so C001 had to be loaded again before its number
    // could be changed.
    w.edtCardId->setText("C002");
    save();
    EXPECT_EQ(lastMessage(), kTaken);
    EXPECT_EQ(w.mode, 1);  // the form keeps its contents
    EXPECT_EQ(w.edtCardId->text(), "C002");

    // A free number moves the member: the row loaded under the old one is changed.
    w.edtCardId->setText("C003");
    // No reload is needed here, because the refused save left the editor in mode 1 with C001 still
    // the loaded member.
    save();
    EXPECT_EQ(lastMessage(), kChanged);
    // Ordering by Id shows that the row was changed in place: C003 keeps the first position that
    // C001 had. Deleting and inserting again would list it after C002.
    EXPECT_EQ(read("select CardId,Name from Employee order by Id"),
              (QStringList{QStringLiteral("C003|张三丰"), QStringLiteral("C002|李四")}));
}

TEST_F(MemberEditor, AQuoteInACardNumberIsJustACharacter) {
    TfrmAddEmp& w = open();
    // The quote passes through three statements in turn: the insert, the duplicate lookup of the
    // second save and the select behind load(). Left unescaped in any of them, it would end the
    // SQL string early.
    fill("O'Brien", "Pat");
    save();
    EXPECT_EQ(lastMessage(), kAdded);
    fill("O'Brien", "Pat");
    save();
    EXPECT_EQ(lastMessage(), kTaken);
    load("O'Brien");
    EXPECT_EQ(w.edtName->text(), "Pat");
}

TEST_F(MemberEditor, PhotoIsKeptClearedOrReplaced) {
    const QByteArray red = Jpeg(Qt::red);
    existing("C001", "张三", red);
    existing("C002", "李四", Jpeg(Qt::blue));
    TfrmAddEmp& w = open();

    // Untouched: kept.
    load("C001");
    EXPECT_FALSE(w.img1->pixmap().isNull());
    EXPECT_TRUE(w.pnl1->text().isEmpty());
    save();
    // Equal bytes show that the photo was not encoded again from the picture on the form; JPEG
    // loses detail, so a second encoding cannot be relied on to give the same data.
    EXPECT_EQ(storedPhoto("C001"), red);

    // A ".jpg" is stored as read from the file.
    const QString jpg = pictureFile("face.jpg", Qt::green);
    load("C001");
    picked(jpg);
    save();
    EXPECT_EQ(lastMessage(), kChanged);
    QFile file(jpg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(storedPhoto("C001"), file.readAll());
    // A path left behind would put face.jpg on the next member saved, which is C002 below.
    EXPECT_TRUE(w.ImageFile.isEmpty());  // cleared with the form

    // The next member loaded keeps its own photo.
    const QByteArray blue = storedPhoto("C002");
    load("C002");
    save();
    EXPECT_EQ(storedPhoto("C002"), blue);

    // A ".BMP" is compressed to a JPEG from the picture shown.
    const QString bmp = pictureFile("face.BMP", Qt::yellow);
    load("C002");
    picked(bmp);
    save();
    const QByteArray fromBitmap = storedPhoto("C002");
    // JPEG data starts with FF D8 and a bitmap with the letters BM, so this proves the conversion
    // took place.
    EXPECT_TRUE(fromBitmap.startsWith("\xFF\xD8"));
    const QImage decoded = QImage::fromData(fromBitmap, "JPG");
    ASSERT_FALSE(decoded.isNull());
    // 150 by 180 is the size of the new picture; the photo stored before was 160 by 200.
    EXPECT_EQ(decoded.size(), QSize(150, 180));
    // Yellow is full red and full green. JPEG is lossy, so the test samples a point near the
    // middle and accepts values above 200 instead of demanding 255.
    EXPECT_GT(qRed(decoded.pixel(70, 90)), 200);
    EXPECT_GT(qGreen(decoded.pixel(70, 90)), 200);

    // Cleared: the stored photo goes.
    load("C001");
    // No file has been chosen since loading, just as in the untouched case at the top, yet this
    // save must remove the photo where that one kept it.
    w.btn3Click();
    save();
    EXPECT_TRUE(storedPhoto("C001").isEmpty());
}

TEST_F(MemberEditor, APictureThatIsNoJpegIsRefusedAtSave) {
    TfrmAddEmp& w = open();
    const QString png = dir.filePath("face.png");
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(png, "PNG"));
    fill("C010", QStringLiteral("赵六"));
    picked(png);
    save();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().icon, Messages::Icon::Error);
    EXPECT_NE(lastMessage(), kAdded);
    // The refusal covers the whole member: no row is left behind without its photo.
    EXPECT_EQ(read("select count(*) from Employee"), QStringList{"0"});
    EXPECT_EQ(w.edtCardId->text(), "C010");
}

// The age is the difference in years, less one while today's month is before the birth month; the
// day plays no part. For 1990.05.20, 1 May 2024 gives 2024 - 1990 = 34, although the 20th is still
// to come, and 30 April gives 33.
TEST_F(MemberEditor, AgeCountsWholeYearsByMonth) {
    struct Case {
        const char* birthday;
        QDate today;
        const char* age;
    } cases[] = {
        {"1990.05.20", QDate(2024, 5, 1), "34"},  // the birthday month counts as completed
        {"1990.05.20", QDate(2024, 4, 30), "33"},
        {"1990.05.20", QDate(2024, 6, 1), "34"},
        {"2024.12.01", QDate(2024, 12, 31), "0"},
        {"1990.5.20", QDate(2024, 6, 1), ""},  // not ten characters
        {"", QDate(2024, 6, 1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmAddEmp::BirthdayToAge(c.birthday, c.today), c.age)
            << c.birthday << " " << c.today.toString().toStdString();

    // The operator's change recomputes it; the program's own settings do not.
    TfrmAddEmp& w = open();
    w.dtpBirthday->setDate(QDate(2006, 6, 15));
    EXPECT_EQ(w.edtAge->text(), "20");
    existing("C001", "张三");
    load("C001");
    // existing() stores 30 without a birthday, so this value can only have come from the Age
    // column.
    EXPECT_EQ(w.edtAge->text(), "30");  // the stored age
}

TEST_F(MemberEditor, CustomFieldControlsFillTwoColumns) {
    // Type 0 gets a line edit, type 1 a combo box filled from info, and type 2 a date picker.
    struct Field {
        const char* name;
        const char* column;
        int type;
        const char* info;
    } fields[] = {{"爱好", "C_aihao", 0, ""},
                  {"性别2", "C_xb", 1, "男|女"},
                  {"入会日", "C_rh", 2, ""},
                  {"尺码", "C_cm", 1, "大 号|小号"},
                  {"微信", "C_wx", 0, ""}};
    for (const Field& f : fields) {
        // Definition and matching Employee column must both exist before open(): the controls are
        // built when the editor shows, and a save writes to the column by name.
        sql(std::string("insert into CustomField(FieldName,Field,FieldType,Info) values('") + f.name + "','" +
            f.column + "'," + std::to_string(f.type) + ",'" + f.info + "')");
        sql(std::string("Alter Table Employee Add ") + f.column + " varchar(150)");
    }
    TfrmAddEmp& w = open();
    ASSERT_EQ(w.customLabels.size(), 5u);
    // Field i goes in column i % 2 and row i / 2, at x 120 or 400 and y 5 + 24 * row. Field 3 is
    // therefore at column 1, row 1: (400, 5 + 24) = (400, 29). Its label starts 100 to the left
    // and 5 lower.
    const QPoint controls[] = {{120, 5}, {400, 5}, {120, 29}, {400, 29}, {120, 53}};
    // The three control lists share the field's index, and a slot is null where the field is of
    // another kind. Check the type or the pointer before using an entry.
    const QWidget* shown[] = {w.customEdits[0], w.customBoxes[1], w.customPickers[2], w.customBoxes[3],
                              w.customEdits[4]};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(shown[i], nullptr) << i;
        EXPECT_EQ(shown[i]->pos(), controls[i]) << i;
        EXPECT_EQ(w.customLabels[i]->geometry(), QRect(controls[i].x() - 100, controls[i].y() + 5, 100, 20)) << i;
        EXPECT_EQ(w.customLabels[i]->text(), QString::fromUtf8(fields[i].name) + QStringLiteral("："));
    }
    EXPECT_EQ(w.customEdits[0]->width(), 145);
    EXPECT_EQ(w.customEdits[1], nullptr);
    EXPECT_EQ(w.customPickers[0], nullptr);
    QStringList sexes;
    for (int i = 0; i < w.customBoxes[1]->count(); ++i) sexes << w.customBoxes[1]->itemText(i);
    EXPECT_EQ(sexes, (QStringList{QStringLiteral("男"), QStringLiteral("女")}));
    EXPECT_EQ(w.customBoxes[1]->currentText(), QStringLiteral("男"));
    // The bar and the blank both part the text, giving 大, 号 and 小号. Choices with a blank inside
    // need quotes, as CommaTextPartsAtCommasAndBlanks shows.
    EXPECT_EQ(w.customBoxes[3]->count(), 3);  // "大 号" parts at the blank

    // Values are saved under the fields' columns and load back; a date keeps its date.
    fill("C020", QStringLiteral("周七"));
    w.customEdits[0]->setText(QStringLiteral("游泳"));
    w.customBoxes[1]->setCurrentText(QStringLiteral("女"));
    w.customPickers[2]->setDate(QDate(2023, 3, 8));
    save();
    EXPECT_EQ(lastMessage(), kAdded);
    // C_wx was never filled in, so the joined row ends with an empty value after the last bar.
    EXPECT_EQ(read("select C_aihao,C_xb,C_wx from Employee where CardId='C020'"),
              QStringList{QStringLiteral("游泳|女|")});
    // A save keeps the custom values on the form, so they are changed by hand first. Otherwise the
    // checks after load() could pass on what was left there.
    w.customEdits[0]->clear();
    w.customPickers[2]->setDate(QDate(2000, 1, 1));
    load("C020");
    EXPECT_EQ(w.customEdits[0]->text(), QStringLiteral("游泳"));
    EXPECT_EQ(w.customBoxes[1]->currentText(), QStringLiteral("女"));
    EXPECT_EQ(w.customPickers[2]->date(), QDate(2023, 3, 8));
}

// The editor reads the same definitions: a column name that is no plain identifier
// gets no control and is not written; the other fields work as before.
TEST_F(MemberEditor, ACustomFieldWithAHostileColumnNameIsLeftOut) {
    // The doubled quotes are SQL escapes, so the stored name is Name='x' --. A column name becomes
    // part of the statement and cannot be bound like a value; put in as it stands, this one would
    // assign Name and turn the rest of the statement into a comment.
    sql("insert into CustomField(FieldName,Field,FieldType,Info) values('密码','Name=''x'' --',0,'')");
    sql("insert into CustomField(FieldName,Field,FieldType,Info) values('爱好','C_aihao',0,'')");
    sql("Alter Table Employee Add C_aihao varchar(150)");
    TfrmAddEmp& w = open();
    // The complete list of messages is compared, so the warning must appear once and nothing else
    // may be shown.
    EXPECT_EQ(texts(),
              std::vector<QString>{QStringLiteral("自定义字段“密码”的字段名称“Name='x' --”无效，已略过该字段！")});
    // A skipped field leaves no gap: 爱好 is defined second but takes index 0 in the control lists.
    ASSERT_EQ(w.customLabels.size(), 1u);
    EXPECT_EQ(w.customLabels[0]->text(), QStringLiteral("爱好："));
    fill("C021", QStringLiteral("周八"));
    w.customEdits[0]->setText(QStringLiteral("游泳"));
    save();
    EXPECT_EQ(lastMessage(), kAdded);
    EXPECT_EQ(read("select Name,C_aihao from Employee where CardId='C021'"), QStringList{QStringLiteral("周八|游泳")});
}

TEST_F(MemberEditor, CommaTextPartsAtCommasAndBlanks) {
    EXPECT_EQ(SplitCommaText(QStringLiteral("男,女")), (QStringList{QStringLiteral("男"), QStringLiteral("女")}));
    EXPECT_EQ(SplitCommaText("a b,c"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitCommaText("\"a b\",c"), (QStringList{"a b", "c"}));
    // Each comma ends an item, so neighbouring commas enclose an empty one and a trailing comma
    // adds one at the end. Blanks alone produce no item at all.
    EXPECT_EQ(SplitCommaText("a,,b"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitCommaText("a,"), (QStringList{"a", ""}));
    EXPECT_TRUE(SplitCommaText("  ").isEmpty());
}

TEST_F(MemberEditor, ASaveClearsTheMemberButKeepsChoicesForTheNext) {
    sql("insert into CustomField(FieldName,Field,FieldType,Info) values('爱好','C_aihao',0,'')");
    sql("Alter Table Employee Add C_aihao varchar(150)");
    TfrmAddEmp& w = open();
    w.cbbDepName->setCurrentIndex(1);
    w.cbbCardLevel->setCurrentIndex(1);
    w.cbbSex->setCurrentText(QStringLiteral("男"));
    w.cbbIsBuy->setCurrentIndex(1);
    w.mmoHis->setPlainText(QStringLiteral("高血压"));
    w.customEdits[0]->setText(QStringLiteral("跑步"));
    fill("C030", QStringLiteral("甲"));
    w.edtMobile->setText("1");
    w.chkIsPrivilege->setChecked(true);
    save();
    EXPECT_EQ(lastMessage(), kAdded);
    EXPECT_TRUE(w.edtCardId->text().isEmpty());
    EXPECT_TRUE(w.edtName->text().isEmpty());
    EXPECT_TRUE(w.edtMobile->text().isEmpty());
    EXPECT_FALSE(w.chkIsPrivilege->isChecked());
    EXPECT_EQ(w.mmoHis->toPlainText(), QStringLiteral("高血压"));
    EXPECT_EQ(w.customEdits[0]->text(), QStringLiteral("跑步"));

    // Only number and name are entered for the second member, so the rest of its row comes from
    // what the first save left on the form. IsPrivilege is the exception that must have gone back
    // to 0.
    fill("C031", QStringLiteral("乙"));
    save();
    EXPECT_EQ(read("select DepId,LevelID,Sex,IsBuy,His,C_aihao,IsPrivilege from Employee where CardId='C031'"),
              QStringList{QStringLiteral("2|7|男|1|高血压|跑步|0")});
}

TEST_F(MemberEditor, BranchOperatorsSaveTheirOwnShop) {
    mainWindow.a_Operator->set_f_RoleId("02");
    mainWindow.a_Operator->set_f_DepartId("03");
    TfrmAddEmp& w = open();
    EXPECT_FALSE(w.edtShopNo->isVisibleTo(&w));
    EXPECT_FALSE(w.lblShopNo->isVisibleTo(&w));
    fill("C040", QStringLiteral("丙"));
    // The hidden box is given a different shop on purpose: the saved 03 must come from the
    // operator's DepartId and not from the control.
    w.edtShopNo->setText("99");
    save();
    EXPECT_EQ(read("select ShopNo from Employee where CardId='C040'"), QStringList{"03"});

    mainWindow.a_Operator->set_f_OperatorId("admin");
    // The role is still 02, so it is the operator id admin that brings btn5 into view. This call
    // also destroys the editor that w refers to.
    TfrmAddEmp& again = open();
    EXPECT_TRUE(again.btn5->isVisibleTo(&again));
}

TEST_F(MemberEditor, TheReferrerIsLookedUpOnEnter) {
    existing("R001", "推荐人");
    TfrmAddEmp& w = open();
    w.edtReferenceId->setText(" R001 ");
    // An ordinary key starts no lookup; character 13, the Enter key, does. The blanks around R001
    // are trimmed before the search.
    w.edtReferenceIdKeyPress(QChar('x'));
    EXPECT_TRUE(w.edtReference->text().isEmpty());
    w.edtReferenceIdKeyPress(QChar(13));
    EXPECT_EQ(w.edtReference->text(), QStringLiteral("推荐人"));
    w.edtReferenceId->setText("nobody");
    w.edtReferenceIdKeyPress(QChar(13));
    EXPECT_EQ(w.edtReference->text(), QStringLiteral("推荐人"));  // no row: unchanged
}

TEST_F(MemberEditor, NoCategoryMeansNoSave) {
    // The desk is already running, but open() reads the lists afresh and finds no category. The
    // levels are still there, so one missing list is enough to block the save.
    sql("delete from Department");
    TfrmAddEmp& w = open();
    EXPECT_EQ(w.cbbDepName->count(), 0);
    fill("C050", QStringLiteral("丁"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，请先设置会员类别和会员等级！"));
    EXPECT_EQ(read("select count(*) from Employee"), QStringList{"0"});
}

TEST_F(MemberFaces, AChosenPictureIsRegisteredAtOnceAndSavedWithTheMember) {
    ProbeEditor& w = open();
    fill(" C060 ", QStringLiteral("人脸"));
    w.pictureToChoose.clear();  // cancelled
    w.btn2Click();
    EXPECT_TRUE(face.requests.isEmpty());

    w.pictureToChoose = pictureFile("face.jpg", Qt::green);
    w.btn2Click();
    // The request is complete when btn2Click returns, so the test needs no waiting. It goes out
    // before any save, using the number typed so far.
    ASSERT_EQ(face.requests.size(), 1);
    EXPECT_EQ(face.requests[0].path, "/youtu/api/newperson");
    // The service receives the trimmed number, while the member's row keeps the blanks; the last
    // check therefore looks up ' C060 '.
    EXPECT_EQ(lastBody().value("person_id").toString(), "C060");
    QFile file(w.pictureToChoose);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(QByteArray::fromBase64(lastBody().value("image").toString().toLatin1()), bytes);
    EXPECT_EQ(lastMessage(), QStringLiteral("添加到优图人脸库成功！"));
    EXPECT_EQ(w.ImageFile, w.pictureToChoose);

    // Refused: said so, and the picture is still saved with the member.
    face.answer = R"({"errorcode":-1101,"errormsg":"ERROR_PERSON_EXISTED"})";
    // The same picture is chosen again under an answer that refuses it. ImageFile must survive the
    // refusal for the save below to find the photo.
    w.btn2Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("添加到优图人脸库失败！"));
    EXPECT_EQ(messages.shown.back().icon, Messages::Icon::Question);
    save();
    EXPECT_EQ(lastMessage(), kAdded);
    EXPECT_EQ(storedPhoto(" C060 "), bytes);
}

TEST_F(MemberFaces, APhotoFromTheCameraIsLoadedAndRegistered) {
    FakeCamera camera;
    ProbeEditor& w = open();
    fill("C061", QStringLiteral("拍照"));
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // The handler is set up before btn1Click because the dialog holds that call until it closes;
    // code placed after it would come too late to press anything.
    whenShown<TfrmAddPhoto>([&](TfrmAddPhoto& photo) {
        camera.deliver(frame);
        QTest::mousePress(photo.imgnvw1, Qt::LeftButton, Qt::NoModifier, {100, 100});
        // The move is built by hand because QTest::mouseMove cannot say that a button is held, and
        // a drag needs the left button reported as down.
        QMouseEvent move(QEvent::MouseMove, QPointF(300, 400), photo.imgnvw1->mapToGlobal(QPointF(300, 400)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(photo.imgnvw1, &move);
        QTest::mouseRelease(photo.imgnvw1, Qt::LeftButton, Qt::NoModifier, {300, 400});
        photo.btn1->click();
    });
    w.btn1Click();
    EXPECT_EQ(w.ImageFile, TfrmAddPhoto::CaptureFile());
    EXPECT_FALSE(w.img1->pixmap().isNull());
    ASSERT_EQ(face.requests.size(), 1);
    EXPECT_EQ(lastBody().value("person_id").toString(), "C061");
    EXPECT_EQ(lastMessage(), QStringLiteral("添加到优图人脸库和上传成功！"));

    // Cancelled: nothing changes, nothing is sent.
    w.ImageFile.clear();
    whenShown<TfrmAddPhoto>([](TfrmAddPhoto& photo) { photo.btn2->click(); });
    w.btn1Click();
    EXPECT_TRUE(w.ImageFile.isEmpty());
    // The count of 1 is the request from the accepted photo above.
    EXPECT_EQ(face.requests.size(), 1);
}

TEST_F(MemberFaces, RemovingTheFaceSaysWhatTheServiceAnswered) {
    ProbeEditor& w = open();
    w.edtCardId->setText(" C062 ");
    w.btn5Click();
    ASSERT_EQ(face.requests.size(), 1);
    EXPECT_EQ(face.requests[0].path, "/youtu/api/delperson");
    // The body is compared as text. QJsonObject writes its keys in sorted order, so app_id comes
    // before person_id, and the number is sent trimmed.
    EXPECT_EQ(face.requests[0].body, R"({"app_id":"10001","person_id":"C062"})");
    EXPECT_EQ(lastMessage(), QStringLiteral("删除人脸库信息成功，可以重新拍照上传！"));
    EXPECT_EQ(messages.shown.back().caption, QString());
    EXPECT_EQ(messages.shown.back().icon, Messages::Icon::Information);

    // The first answer has an errormsg but no errorcode, and the second is not JSON. Neither a
    // missing code nor an unreadable reply may pass for success.
    for (const QByteArray answer : {QByteArray(R"({"errormsg":"ERROR_PERSON_NOT_EXISTED"})"), QByteArray("<html>")}) {
        face.answer = answer;
        w.btn5Click();
        EXPECT_EQ(lastMessage(), QStringLiteral("删除人脸库失败！")) << answer.toStdString();
    }
}

TEST_F(MemberEditor, ARegisteredMemberSignsInAtOnce) {
    RecordingServices services;
    // This editor is opened by the main window and found on its current tab, so the fixture's own
    // editor stays null and fill(), load() and save() cannot be used here.
    mainWindow.OpenMemu(QStringLiteral("新增会员信息"), "TfrmAddEmp", 0, 8);
    auto* registered = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmAddEmp*>();
    ASSERT_NE(registered, nullptr);
    mainWindow.show();
    QApplication::processEvents();  // the editor reads its lists once it shows
    QTest::keyClicks(registered->edtCardId, "E2E01");
    registered->edtName->setText(QStringLiteral("新会员"));
    QTest::keyClicks(registered->edtMobile, "13612345678");
    QTest::mouseClick(registered->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(lastMessage(), kAdded);

    mainWindow.OpenMemu(QStringLiteral("开始签到"), "TfrmCardSign", 0, 15);
    auto* desk = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmCardSign*>();
    ASSERT_NE(desk, nullptr);
    QApplication::processEvents();
    // The member signs in with the mobile number, not the card number, so this also depends on the
    // editor having stored Mobile correctly.
    QTest::keyClicks(desk->edtCardNo, "13612345678");
    QTest::keyClick(desk->edtCardNo, Qt::Key_Return);
    EXPECT_EQ(desk->lblStation->text(), QStringLiteral("签到成功！"));
    EXPECT_EQ(desk->lblName->text(), QStringLiteral("新会员"));
    // A new member starts with Num and Point at 0, so 1|1 is the effect of this one sign-in.
    EXPECT_EQ(read("select Num,Point from Employee where CardId='E2E01'"), QStringList{"1|1"});
}

}  // namespace
