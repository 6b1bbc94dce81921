/*
 * Builds the member form in code, fills it from the database and writes it back as one Employee
 * record. FormShow clears the inputs, loads the two id-keyed lists, creates the custom-field
 * controls and then caps text lengths; ShowEmpInfo relies on that having happened before it fills
 * in a row. The field mode decides whether BitBtn1Click appends or updates, and CardId names the
 * row an update goes to. The custom controls live in parallel vectors indexed in step with cds2,
 * so loading, limiting and saving all walk cds2 from the start with a running index. A picture is
 * sent to the face service as soon as it is picked, while the database gets it only on saving.
 */
#include "members/AddEmp.h"

#include "app/ColumnLengths.h"
#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/DeskClock.h"
#include "data/QuotedStr.h"
#include "members/AddPhoto.h"
#include "members/CommaText.h"
#include "members/CustomFieldColumns.h"
#include "members/FaceRequests.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmAddEmp, 8);

namespace {

const QString kHint = QStringLiteral("提示");
const QString kNotice = QStringLiteral("操作提示");

// These values are compared with CustomField.FieldType as stored, so they must not be renumbered.
enum CustomFieldType { TextField = 0, ChoiceField = 1, DateField = 2 };

QLineEdit* NewEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// An editable box has a line edit, so it can show text outside its items and be given a length
// limit; a fixed one has none.
QComboBox* NewChoice(QWidget* parent, const char* name, const QStringList& items, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

// The label starts without a parent; adding it to the grid layout hands it to the group box, which
// then owns it.
QLabel* NewCaption(const QString& text, bool required = false) {
    auto* label = new QLabel(text);
    if (required) label->setStyleSheet("color: red;");
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog, Enter typed into a line edit would otherwise press an auto-default button, and
    // edtReferenceId uses Enter for its own lookup.
    button->setAutoDefault(false);
    return button;
}

// The box's item whose object is id, or none.
void SelectById(QComboBox* box, int id) { box->setCurrentIndex(box->findData(id)); }

void ShowInformation(QWidget* parent, const QString& text, const QString& caption = kHint) {
    Messages::show(parent, text, caption, Messages::Icon::Information);
}

}  // namespace

// Both constructors end in Build, because the control pointers have no initial value until it
// runs.
TfrmAddEmp::TfrmAddEmp(QWidget* owner) : Tmain(owner) { Build(); }

TfrmAddEmp::TfrmAddEmp(QWidget* owner, QWidget* parent) : Tmain(owner, parent) { Build(); }

void TfrmAddEmp::Build() {
    setWindowTitle(QStringLiteral("学员信息编辑"));

    auto* tools = new QWidget(this);
    tools->setObjectName("pnlTools");
    tools->setFixedHeight(41);
    tools->setAutoFillBackground(true);
    tools->setStyleSheet("#pnlTools { background-color: #87ceeb; }");
    btn4 = NewButton(tools, "btn4", QStringLiteral("新增"));
    BitBtn1 = NewButton(tools, "BitBtn1", QStringLiteral("保存"));
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(8, 4, 8, 4);
    toolRow->addWidget(btn4);
    toolRow->addWidget(BitBtn1);
    toolRow->addStretch();

    auto* basic = new QGroupBox(QStringLiteral("基本资料"), this);
    basic->setObjectName("grpBasic");
    cbbDepName = NewChoice(basic, "cbbDepName", {}, false);
    edtCardId = NewEdit(basic, "edtCardId");
    edtName = NewEdit(basic, "edtName");
    cbbIsBuy = NewChoice(basic, "cbbIsBuy", {QStringLiteral("否"), QStringLiteral("是")}, false);
    edtCardFaceNo = NewEdit(basic, "edtCardFaceNo");
    edtMobile = NewEdit(basic, "edtMobile");
    cbbCardLevel = NewChoice(basic, "cbbCardLevel", {}, false);
    // Editable, because LimitTextFields takes this box's line edit and ShowEmpInfo may put in a
    // stored value that is not one of the three items.
    cbbSex = NewChoice(basic, "cbbSex", {QStringLiteral("未知"), QStringLiteral("男"), QStringLiteral("女")}, true);
    cbbSex->setCurrentText(QStringLiteral("女"));
    dtpBirthday = new QDateTimeEdit(basic);
    dtpBirthday->setObjectName("dtpBirthday");
    // Only the date is displayed; the control's value still carries a time of day.
    dtpBirthday->setDisplayFormat("yyyy-MM-dd");
    dtpBirthday->setCalendarPopup(true);
    edtAge = NewEdit(basic, "edtAge");
    edtAge->setReadOnly(true);
    edtReferenceId = NewEdit(basic, "edtReferenceId");
    edtReference = NewEdit(basic, "edtReference");
    edtAddress = NewEdit(basic, "edtAddress");
    edtHometown = NewEdit(basic, "edtHometown");
    edtPrincipal = NewEdit(basic, "edtPrincipal");
    chkIsPrivilege = new QCheckBox(QStringLiteral("是否特权卡"), basic);
    chkIsPrivilege->setObjectName("chkIsPrivilege");
    chkIsLock = new QCheckBox(QStringLiteral("是否冻结"), basic);
    chkIsLock->setObjectName("chkIsLock");
    mmoRemark = new QPlainTextEdit(basic);
    mmoRemark->setObjectName("mmoRemark");
    mmoHis = new QPlainTextEdit(basic);
    mmoHis->setObjectName("mmoHis");
    for (auto* memo : {mmoRemark, mmoHis}) memo->setMaximumHeight(60);
    lblShopNo = NewCaption(QStringLiteral("分店编号："));
    lblShopNo->setObjectName("lblShopNo");
    edtShopNo = NewEdit(basic, "edtShopNo");

    pnl1 = new QLabel(QStringLiteral("(照片)"), basic);
    pnl1->setObjectName("pnl1");
    pnl1->setFixedSize(137, 161);
    pnl1->setAlignment(Qt::AlignCenter);
    pnl1->setFrameShape(QFrame::Panel);
    pnl1->setFrameShadow(QFrame::Sunken);
    // The picture label is a child of the frame label and lies over its caption, so ShowImage has
    // to empty the caption when there is a picture.
    img1 = new QLabel(pnl1);
    img1->setObjectName("img1");
    // Taken after the fixed size and the frame style are set, since both determine the contents
    // rectangle; this keeps the sunken border visible around the picture.
    img1->setGeometry(pnl1->contentsRect());
    img1->setAlignment(Qt::AlignCenter);
    btn1 = NewButton(basic, "btn1", QStringLiteral("拍照"));
    btn2 = NewButton(basic, "btn2", QStringLiteral("添加"));
    btn3 = NewButton(basic, "btn3", QStringLiteral("清除"));
    btn5 = NewButton(basic, "btn5", QStringLiteral("删除人脸库该会员人脸"));
    // Hidden until FormShow has checked who is signed in.
    btn5->setVisible(false);

    auto* fields = new QGridLayout;
    // A form column takes two grid columns, label then control. Column 1, for example, puts its
    // label in grid column 2 and its control in 3, which is why the check boxes below are added
    // straight to grid columns 1 and 3.
    const auto place = [fields](int row, int column, QLabel* label, QWidget* control) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(label, row, column * 2);
        fields->addWidget(control, row, column * 2 + 1);
    };
    place(0, 0, NewCaption(QStringLiteral("所属类别"), true), cbbDepName);
    place(0, 1, NewCaption(QStringLiteral("体验者卡号"), true), edtCardId);
    place(1, 0, NewCaption(QStringLiteral("会员姓名"), true), edtName);
    place(1, 1, NewCaption(QStringLiteral("GJ：")), cbbIsBuy);
    place(2, 0, NewCaption(QStringLiteral("卡面号：")), edtCardFaceNo);
    place(2, 1, NewCaption(QStringLiteral("手机号码：")), edtMobile);
    place(3, 0, NewCaption(QStringLiteral("会员等级：")), cbbCardLevel);
    place(3, 1, NewCaption(QStringLiteral("性别：")), cbbSex);
    place(4, 0, NewCaption(QStringLiteral("会员生日：")), dtpBirthday);
    place(4, 1, NewCaption(QStringLiteral("年龄：")), edtAge);
    place(5, 0, NewCaption(QStringLiteral("介绍人卡号：")), edtReferenceId);
    place(5, 1, NewCaption(QStringLiteral("介绍人：")), edtReference);
    place(6, 0, NewCaption(QStringLiteral("住址：")), edtAddress);
    place(6, 1, NewCaption(QStringLiteral("籍贯：")), edtHometown);
    place(7, 0, NewCaption(QStringLiteral("负责人：")), edtPrincipal);
    place(7, 1, lblShopNo, edtShopNo);
    fields->addWidget(chkIsPrivilege, 8, 1);
    fields->addWidget(chkIsLock, 8, 3);
    place(9, 0, NewCaption(QStringLiteral("备注：")), mmoRemark);
    place(9, 1, NewCaption(QStringLiteral("病史：")), mmoHis);

    auto* photoButtons = new QVBoxLayout;
    for (auto* button : {btn1, btn2, btn3, btn5}) photoButtons->addWidget(button);
    photoButtons->addStretch();
    auto* basicRow = new QHBoxLayout(basic);
    basicRow->addLayout(fields, 1);
    basicRow->addWidget(pnl1, 0, Qt::AlignTop);
    basicRow->addLayout(photoButtons);

    auto* pages = new QTabWidget(this);
    pages->setObjectName("pgc1");
    pages->setFixedHeight(182);
    pnl5 = new QWidget;
    pnl5->setObjectName("pnl5");
    pages->addTab(pnl5, QStringLiteral("自定义属性"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(basic, 1);
    layout->addWidget(pages);

    connect(btn4, &QPushButton::clicked, this, &TfrmAddEmp::btn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAddEmp::BitBtn1Click);
    connect(btn1, &QPushButton::clicked, this, &TfrmAddEmp::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmAddEmp::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmAddEmp::btn3Click);
    connect(btn5, &QPushButton::clicked, this, &TfrmAddEmp::btn5Click);
    // Covers changes made in the picker and by code alike, so code that must leave the age alone
    // blocks this signal first.
    connect(dtpBirthday, &QDateTimeEdit::dateTimeChanged, this, &TfrmAddEmp::dtpBirthdayChange);
    // Passes the carriage return that the handler tests for, so Enter starts the lookup.
    connect(edtReferenceId, &QLineEdit::returnPressed, this, [this] { edtReferenceIdKeyPress(QChar(13)); });
}

// The order matters: LimitTextFields comes last because it needs the custom controls that
// ShowCustomField creates.
void TfrmAddEmp::FormShow() {
    ClearEdit();
    FillDepName();
    // Face deletion is offered to the one operator id "admin", whereas the shop number below
    // depends on IsAdministrator.
    btn5->setVisible(frmMain->a_Operator->f_OperatorId() == QLatin1String("admin"));
    FillCardLevels();
    const bool allShops = frmMain->a_Operator->IsAdministrator();
    lblShopNo->setVisible(allShops);
    edtShopNo->setVisible(allShops);
    ShowCustomField();
    LimitTextFields();
}

// Reads the Employee column definitions once and applies them to the fixed inputs, then to the
// custom ones.
void TfrmAddEmp::LimitTextFields() {
    const QList<TFieldDef> columns = TableColumns(frmMain->dba, "Employee");
    LimitToColumns(columns, {{edtCardId, "CardId"},
                             {edtName, "Name"},
                             {edtCardFaceNo, "CardFaceNo"},
                             {edtMobile, "Mobile"},
                             {cbbSex->lineEdit(), "Sex"},
                             {edtReferenceId, "ReferenceId"},
                             {edtReference, "Reference"},
                             {edtAddress, "Address"},
                             {edtHometown, "Hometown"},
                             {edtPrincipal, "Principal"},
                             {edtShopNo, "ShopNo"}});
    int i = 0;
    for (cds2.First(); cds2.Active() && !cds2.Eof(); cds2.Next(), ++i) {
        // Choice fields are limited through their line edit. Date fields, and fields of an unknown
        // type, yield null and are skipped, though the index still advances with cds2.
        QLineEdit* edit = customEdits[i] ? customEdits[i] : customBoxes[i] ? customBoxes[i]->lineEdit() : nullptr;
        if (edit) LimitToColumns(columns, {{edit, cds2.FieldByName("Field").AsString()}});
    }
}

// Returns the form to new-member state: mode 0 and no picture file. CardId is left alone, which
// does no harm in mode 0, where the save does not read it. ShowEmpInfo also starts here and then
// switches the mode.
void TfrmAddEmp::ClearEdit() {
    for (auto* edit : {edtCardId, edtName, edtMobile, edtAge, edtAddress, edtCardFaceNo, edtPrincipal, edtReference,
                       edtReferenceId, edtHometown, edtShopNo})
        edit->clear();
    mmoRemark->clear();
    img1->clear();
    ImageFile.clear();
    mode = 0;
    {
        // Set by the program: the age stays as it is.
        const QSignalBlocker quiet(dtpBirthday);
        // edtAge was emptied above, so with the signal blocked it stays blank until the birthday
        // is next changed.
        dtpBirthday->setDateTime(DeskClock::Now());
    }
    chkIsPrivilege->setChecked(false);
    chkIsLock->setChecked(false);
}

// Each item carries its Department ID as data, which SelectById searches and the save writes as
// DepId. The list is cleared only after a successful read, so a failed one leaves the earlier
// items in place.
void TfrmAddEmp::FillDepName() {
    if (!frmMain->dba.ReadDataset("select ID,DepName from Department order by Id", Cds)) {
        ShowInformation(this, QStringLiteral("读取类别资料失败，请稍候再试！"));
        return;
    }
    cbbDepName->clear();
    for (Cds.First(); !Cds.Eof(); Cds.Next())
        cbbDepName->addItem(Cds.FieldByName("DepName").AsString(), Cds.FieldByName("ID").AsInteger());
    // An empty table leaves index -1, which BitBtn1Click refuses to save.
    cbbDepName->setCurrentIndex(cbbDepName->count() > 0 ? 0 : -1);
    Cds.Close();
}

// Unlike FillDepName, this clears the list before reading and shows no message; after a failed
// read the box is empty and the save asks for a level to be set up.
void TfrmAddEmp::FillCardLevels() {
    cbbCardLevel->clear();
    if (frmMain->dba.ReadDataset("select Id,LevelName from CardLevel order by Id", Cds)) {
        for (Cds.First(); !Cds.Eof(); Cds.Next())
            cbbCardLevel->addItem(Cds.FieldByName("LevelName").AsString().trimmed(), Cds.FieldByName("Id").AsInteger());
        Cds.Close();
    }
    cbbCardLevel->setCurrentIndex(cbbCardLevel->count() > 0 ? 0 : -1);
}

// Entries for the control kinds a field does not use are null, and deleting null does nothing.
// Deleting a widget also detaches it from pnl5, and clearing the vectors leaves no stale pointers
// behind.
void TfrmAddEmp::ReleaseCustomControls() {
    for (auto* label : customLabels) delete label;
    for (auto* edit : customEdits) delete edit;
    for (auto* box : customBoxes) delete box;
    for (auto* picker : customPickers) delete picker;
    customLabels.clear();
    customEdits.clear();
    customBoxes.clear();
    customPickers.clear();
}

// Runs on each FormShow, so the previous controls are released first or they would pile up on
// pnl5. cds2 keeps the field definitions afterwards for loading, limiting and saving.
void TfrmAddEmp::ShowCustomField() {
    ReleaseCustomControls();
    if (!ReadCustomFields(this, "select FieldName,Field,FieldType,Info  from CustomField order by Id", cds2)) {
        ShowInformation(this, QStringLiteral("对不起，读取自定义字段记录失败，请稍后再试！"));
        return;
    }
    const int count = cds2.RecordCount();
    // All four vectors get one null entry per field, so any index reached while walking cds2 is
    // valid and a null means the field has no control of that kind.
    customLabels.assign(count, nullptr);
    customEdits.assign(count, nullptr);
    customBoxes.assign(count, nullptr);
    customPickers.assign(count, nullptr);
    int i = 0;
    for (cds2.First(); !cds2.Eof(); cds2.Next(), ++i) {
        // Fields fill two columns, left then right, in rows 24 pixels apart. For i = 3, top is 24
        // * 1 = 24 and the side is right, so the control goes to (400, 29) and its label to (300,
        // 34).
        const int top = 24 * (i / 2);
        const bool left = i % 2 == 0;
        QWidget* control = nullptr;
        switch (cds2.FieldByName("FieldType").AsInteger()) {
        case TextField:
            customEdits[i] = new QLineEdit(pnl5);
            customEdits[i]->resize(145, customEdits[i]->sizeHint().height());
            control = customEdits[i];
            break;
        case ChoiceField:
            customBoxes[i] = new QComboBox(pnl5);
            customBoxes[i]->setEditable(true);
            // Turning '|' into ',' lets Info use either as separator: "A|B,C" is split as "A,B,C".
            customBoxes[i]->addItems(SplitCommaText(cds2.FieldByName("Info").AsString().replace('|', ',')));
            customBoxes[i]->resize(customBoxes[i]->sizeHint());
            customBoxes[i]->setCurrentIndex(customBoxes[i]->count() > 0 ? 0 : -1);
            control = customBoxes[i];
            break;
        case DateField:
            customPickers[i] = new QDateTimeEdit(DeskClock::Now(), pnl5);
            customPickers[i]->setDisplayFormat("yyyy-MM-dd");
            customPickers[i]->setCalendarPopup(true);
            customPickers[i]->resize(145, customPickers[i]->sizeHint().height());
            control = customPickers[i];
            break;
        // An unknown type gets a caption but no control; its entries stay null, so loading and
        // saving pass over it.
        default:
            break;
        }
        if (control) {
            control->setObjectName("custom" + cds2.FieldByName("Field").AsString());
            control->move(left ? 120 : 400, top + 5);
            // Qt does not show a child added to an already visible parent until it is told to, so
            // each control and label is shown explicitly.
            control->show();
        }
        customLabels[i] = new QLabel(cds2.FieldByName("FieldName").AsString() + QStringLiteral("："), pnl5);
        customLabels[i]->setGeometry(left ? 20 : 300, top + 10, 100, 20);
        customLabels[i]->show();
    }
    Cds.Close();
}

// Loads the row with card number aempno and switches to update mode. It does not assign CardId,
// which must hold the loaded member's card number before saving, because both the duplicate check
// and the update use it.
void TfrmAddEmp::ShowEmpInfo(const QString& aempno) {
    // Callers load a member right after showing the window; its lists must be there first.
    EnsureOpened();
    ClearEdit();
    // Must follow ClearEdit, which sets the mode back to 0.
    mode = 1;
    if (!frmMain->dba.ReadDataset("select * from Employee where CardId=" + QuotedStr(aempno), Cds)) {
        Messages::show(this, QStringLiteral("对不起，读取会员记录失败，请关闭本窗口稍后再试！"),
                       QStringLiteral("错误信息"), Messages::Icon::Error);
        return;
    }
    if (Cds.RecordCount() == 0) return;
    // An id no longer in its list selects nothing, and the save then stops until the operator
    // picks an entry.
    SelectById(cbbDepName, Cds.FieldByName("DepId").AsInteger());
    SelectById(cbbCardLevel, Cds.FieldByName("LevelID").AsInteger());
    const std::pair<QLineEdit*, const char*> texts[] = {
        {edtCardId, "CardId"},       {edtName, "Name"},       {edtCardFaceNo, "CardFaceNo"},
        {edtMobile, "Mobile"},       {edtAge, "Age"},         {edtReferenceId, "ReferenceId"},
        {edtReference, "Reference"}, {edtAddress, "Address"}, {edtHometown, "Hometown"},
        {edtPrincipal, "Principal"}, {edtShopNo, "ShopNo"}};
    for (const auto& [edit, column] : texts) edit->setText(Cds.FieldByName(column).AsString());
    cbbSex->setCurrentText(Cds.FieldByName("Sex").AsString());
    mmoRemark->setPlainText(Cds.FieldByName("Remark").AsString());
    mmoHis->setPlainText(Cds.FieldByName("His").AsString());
    {
        // The stored Age was loaded just above; without the blocker, the change signal would
        // overwrite it with an age computed from today's date.
        const QSignalBlocker quiet(dtpBirthday);
        dtpBirthday->setDateTime(Cds.FieldByName("Birthday").AsDateTime());
    }
    cbbIsBuy->setCurrentIndex(Cds.FieldByName("IsBuy").AsBoolean() ? 1 : 0);
    chkIsPrivilege->setChecked(Cds.FieldByName("IsPrivilege").AsBoolean());
    chkIsLock->setChecked(Cds.FieldByName("IsLock").AsBoolean());
    // ClearEdit left ImageFile empty, so a photo loaded here counts as unchanged and the save does
    // not send it again.
    ShowImage(Cds, "Photo", img1, pnl1);

    int i = 0;
    for (cds2.First(); cds2.Active() && !cds2.Eof(); cds2.Next(), ++i) {
        // A custom field with no matching column in the Employee row is skipped, and its control
        // keeps the value it had.
        const auto value = Cds.FindField(cds2.FieldByName("Field").AsString());
        if (!value) continue;
        if (customEdits[i]) customEdits[i]->setText(value->AsString());
        // The box is editable, so a stored value that is no longer among the choices still appears
        // and is saved back as it is.
        if (customBoxes[i]) customBoxes[i]->setCurrentText(value->AsString());
        // A blank or unreadable date leaves the picker where it was.
        if (customPickers[i] && value->AsDateTime().isValid()) customPickers[i]->setDateTime(value->AsDateTime());
    }
}

// Scaling fills the whole label without keeping proportions. A picture 100 pixels wide is centred
// at its own size, one 640 wide is fitted to the frame.
void TfrmAddEmp::ShowPicture(QLabel* Image, const QPixmap& picture) {
    Image->setPixmap(picture);
    // Small pictures are shown as they are rather than blown up.
    Image->setScaledContents(picture.width() >= 120);
}

// The label's pixmap is the only record of whether a picture is present; ImageFile alone does not
// tell, since a loaded photo has no file and btn3Click leaves the path set.
bool TfrmAddEmp::HasPicture() const { return !img1->pixmap().isNull(); }

// Returns false only when the main form's ShowImage does. A member without a photo is a success:
// the frame then carries the "无照片" caption.
bool TfrmAddEmp::ShowImage(TClientDataSet& DataSet, const QString& FieldName, QLabel* Image, QLabel* Panel) {
    if (!frmMain->ShowImage(DataSet, FieldName, Image, Panel)) return false;
    if (Image->pixmap().isNull()) {
        Panel->setText(QStringLiteral("无照片"));
        return true;
    }
    ShowPicture(Image, Image->pixmap());
    Panel->clear();
    return true;
}

// Works on fixed positions, so text that is not 10 characters long gives an empty result. For
// "2010.09.15" in June 2024 the difference is 14, and since 6 < 9 it becomes 13; from 1 September
// on it counts as the full 14.
QString TfrmAddEmp::BirthdayToAge(const QString& S, const QDate& today) {
    if (S.size() != 10) return {};
    const int birthYear = S.mid(0, 4).toInt();
    const int birthMonth = S.mid(5, 2).toInt();
    int age = today.year() - birthYear;
    if (today.month() < birthMonth) --age;
    return QString::number(age);
}

void TfrmAddEmp::dtpBirthdayChange() { edtAge->setText(BirthdayToAge(dtpBirthday->date().toString("yyyy.MM.dd"))); }

// Fills in the referrer's name from the card number. A number nobody holds leaves the name as
// typed, without a message. The local dataset keeps this lookup from disturbing Cds.
void TfrmAddEmp::edtReferenceIdKeyPress(QChar key) {
    if (key != QChar(13)) return;
    TClientDataSet referrer;
    if (!frmMain->dba.ReadDataset(
            "select Name from Employee where CardId=" + QuotedStr(edtReferenceId->text().trimmed()), referrer)) {
        Messages::show(this, QStringLiteral("对不起，读取介绍人信息失败，请稍后再试！"), QString(),
                       Messages::Icon::None);
        return;
    }
    if (referrer.RecordCount() > 0) edtReference->setText(referrer.FieldByName("Name").AsString());
}

// Sends the bytes of ImageFile as they are on disk, under the card number currently in the form,
// so both must be filled in first. A file that cannot be opened gives -1, as does any answer other
// than Ok.
int TfrmAddEmp::AddFaceYoutu() {
    QFile picture(ImageFile);
    if (!picture.open(QIODevice::ReadOnly)) return -1;
    return PostNewPerson(*frmMain, edtCardId->text().trimmed(), picture.readAll()) == FaceAnswer::Ok ? 0 : -1;
}

// Cancelling the capture returns before anything is touched, so the current picture stays. A
// failed registration is only reported: the picture remains in the form and can still be saved.
void TfrmAddEmp::btn1Click() {
    {
        // The inner scope destroys the capture dialog before its file is read and uploaded.
        TfrmAddPhoto capture(this);
        if (capture.exec() != QDialog::Accepted) return;
    }
    ImageFile = TfrmAddPhoto::CaptureFile();
    ShowPicture(img1, QPixmap(ImageFile));
    const bool registered = AddFaceYoutu() == 0;
    Messages::show(
        this, registered ? QStringLiteral("添加到优图人脸库和上传成功！") : QStringLiteral("添加到优图人脸库失败！"),
        kHint, Messages::Icon::Question);
}

// Builds the filter from the formats Qt can read; with png and jpg, for example, it becomes
// "Pictures (*.png *.jpg)".
QString TfrmAddEmp::ChoosePictureFile() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << "*." + QString(format);
    return QFileDialog::getOpenFileName(this, QString(), QString(),
                                        QStringLiteral("Pictures (%1)").arg(patterns.join(' ')));
}

void TfrmAddEmp::btn2Click() {
    const QString file = ChoosePictureFile();
    if (file.isEmpty()) return;
    const QPixmap picture(file);
    img1->setPixmap(picture);
    img1->setScaledContents(true);
    // The file is opened again on saving, so the path is made absolute to keep it independent of
    // the working directory, and the file has to remain in place until then.
    ImageFile = QFileInfo(file).absoluteFilePath();
    const bool registered = AddFaceYoutu() == 0;
    Messages::show(this,
                   registered ? QStringLiteral("添加到优图人脸库成功！") : QStringLiteral("添加到优图人脸库失败！"),
                   kHint, Messages::Icon::Question);
}

// Removing the pixmap is enough to make the save write an empty photo, because it tests HasPicture
// before it looks at ImageFile.
void TfrmAddEmp::btn3Click() { img1->clear(); }

void TfrmAddEmp::btn4Click() { ClearEdit(); }

// Addresses the face service by the card number in the form; the member's row and the photo shown
// are not changed.
void TfrmAddEmp::btn5Click() {
    const FaceAnswer answer = PostDelPerson(*frmMain, edtCardId->text().trimmed());
    Messages::show(QApplication::activeWindow(),
                   answer == FaceAnswer::Ok ? QStringLiteral("删除人脸库信息成功，可以重新拍照上传！")
                                            : QStringLiteral("删除人脸库失败！"),
                   QString(), Messages::Icon::Information);
}

// Checks the input, gathers everything into one parcel and writes it in a single call. Each early
// return comes before that write and leaves the form filled in, so the operator can correct the
// entry and save again.
void TfrmAddEmp::BitBtn1Click() {
    const QString card = edtCardId->text().trimmed();
    if (card.isEmpty() || edtName->text().trimmed().isEmpty()) {
        ShowInformation(this, QStringLiteral("对不起，编号和姓名不能为空，请重新填写完整！"), kNotice);
        return;
    }
    // A member needs a category and a level, or no list would ever show it.
    if (cbbDepName->currentIndex() < 0 || cbbCardLevel->currentIndex() < 0) {
        ShowInformation(this, QStringLiteral("对不起，请先设置会员类别和会员等级！"), kNotice);
        return;
    }
    // An update that keeps its card number skips the check, since it would count the member's own
    // row. With CardId "1001", saving "1001" goes straight on, while "1002" is looked up first.
    if (mode == 0 || (mode == 1 && card != CardId)) {
        if (!frmMain->dba.ReadDataset("select count(*) as num from Employee where CardId=" + QuotedStr(card) + " ",
                                      Cds)) {
            Messages::show(this, QStringLiteral("对不起，更新到数据库失败，请稍候再试！"), kNotice,
                           Messages::Icon::Error);
            return;
        }
        const bool taken = Cds.FieldByName("num").AsInteger() > 0;
        Cds.Close();
        if (taken) {
            ShowInformation(this, QStringLiteral("输入的卡号重复，请重新输入！"));
            return;
        }
    }

    TQBParcel record;
    record.PutIntegerGoods("DepId", cbbDepName->currentData().toInt());
    record.PutStringGoods("CardId", edtCardId->text());
    record.PutStringGoods("Name", edtName->text());
    record.PutStringGoods("Mobile", edtMobile->text());
    record.PutIntegerGoods("LevelID", cbbCardLevel->currentData().toInt());
    record.PutStringGoods("Sex", cbbSex->currentText());
    record.PutStringGoods("Age", edtAge->text());
    record.PutStringGoods("Address", edtAddress->text());
    record.PutStringGoods("Remark", mmoRemark->toPlainText());
    record.PutStringGoods("CardFaceNo", edtCardFaceNo->text());
    record.PutDateTimeGoods("Birthday", dtpBirthday->dateTime());
    record.PutStringGoods("His", mmoHis->toPlainText().trimmed());
    record.PutStringGoods("Principal", edtPrincipal->text());
    record.PutStringGoods("Reference", edtReference->text());
    record.PutStringGoods("ReferenceId", edtReferenceId->text());
    record.PutStringGoods("Hometown", edtHometown->text());
    record.PutBooleanGoods("IsBuy", cbbIsBuy->currentText() == QStringLiteral("是"));
    record.PutBooleanGoods("IsPrivilege", chkIsPrivilege->isChecked());
    record.PutBooleanGoods("IsLock", chkIsLock->isChecked());
    // Only administrators choose the shop; for other operators the edit is hidden and the record
    // takes their own department id.
    record.PutStringGoods("ShopNo", frmMain->a_Operator->IsAdministrator() ? edtShopNo->text().trimmed()
                                                                           : frmMain->a_Operator->f_DepartId());

    // There are three cases. A picture with a file is new and gets stored; no picture stores empty
    // bytes; a picture without a file came from the database, so the photo is left out of the
    // record.
    if (HasPicture() && !ImageFile.trimmed().isEmpty()) {
        QByteArray jpeg;
        // The extension decides: a bmp is re-encoded from the displayed pixmap as JPEG at quality
        // 90, and any other file must already decode as JPEG or the save stops with an error
        // message.
        if (QFileInfo(ImageFile).suffix().toLower() == QLatin1String("bmp")) {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            img1->pixmap().save(&buffer, "JPG", 90);
        } else {
            // Stored as read, once it proves to be a JPEG.
            QFile file(ImageFile);
            if (!file.open(QIODevice::ReadOnly)) {
                Messages::show(this, file.errorString(), QStringLiteral("错误信息"), Messages::Icon::Error);
                return;
            }
            jpeg = file.readAll();
            QBuffer read(&jpeg);
            QImageReader reader(&read, "JPG");
            if (reader.read().isNull()) {
                Messages::show(this, reader.errorString(), QStringLiteral("错误信息"), Messages::Icon::Error);
                return;
            }
        }
        record.PutStreamGoods("photo", jpeg);
    } else if (!HasPicture()) {
        record.PutStreamGoods("photo", QByteArray());
    }

    // Writes each value under the column named by its definition. At most one control exists per
    // index, and a field with none is left out of the record.
    int i = 0;
    for (cds2.First(); cds2.Active() && !cds2.Eof(); cds2.Next(), ++i) {
        const QString field = cds2.FieldByName("Field").AsString();
        if (customEdits[i])
            record.PutStringGoods(field, customEdits[i]->text());
        else if (customBoxes[i])
            record.PutStringGoods(field, customBoxes[i]->currentText());
        else if (customPickers[i])
            record.PutDateTimeGoods(field, customPickers[i]->dateTime());
    }

    // The update is addressed by CardId, not by the number in the form, so the new number in the
    // record can replace the old one.
    const bool saved = mode == 1 ? frmMain->dba.UpdateRecord("Employee", "CardId=" + QuotedStr(CardId) + " ", record)
                                 : frmMain->dba.AppendRecord("Employee", record);
    if (!saved) {
        Messages::show(this, QStringLiteral("对不起，更新到数据库失败，请稍候再试！"), kNotice, Messages::Icon::Error);
        return;
    }
    // The message depends on mode, so it must come before ClearEdit, which resets mode to 0 and
    // readies the form for a new member.
    ShowInformation(this, mode == 1 ? QStringLiteral("修改会员信息成功！") : QStringLiteral("添加会员信息成功！"));
    ClearEdit();
}
