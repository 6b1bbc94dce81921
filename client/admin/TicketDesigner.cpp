/*
 * Edits a ticket layout in a dialog with a live preview: paper on top, a list of texts and lines,
 * boxes for the chosen item, and dragging on the picture. layout_ is the single copy being edited;
 * the widgets merely show it. An edit goes from the control into layout_, then Changed marks it
 * and redraws the preview. The Show methods go the other way with showing_ set, so filling a box
 * does not count as an edit. List rows run through the texts first and then the lines, and the row
 * lookups, the picking and the deleting all rely on that order. The file is touched just on
 * loading and on saving.
 */
#include "admin/TicketDesigner.h"

#include "app/MessageBox.h"
#include "platform/TicketPainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The layout shipped with the desk, built into the program.
const QString kShippedLayout = QStringLiteral(":/ticket/PrintTicket.fr3");

// About a receipt printer's 203 dpi, so the preview is the ticket's real size in dots.
constexpr double kDotsPerMm = 8;

// One value a text can contain, written as its name in brackets, such as [Name].
struct TicketVariable {
    // What InsertVariable puts between the brackets and what SampleValue compares, so the spelling
    // counts.
    const char* name;
    // Shown to the operator in the variable list, before the name.
    QString caption;
    // Stands in for the real value on the preview.
    QString sample;
};

// The values the sign-in desk gives each ticket, with a member's worth of samples.
const QList<TicketVariable>& TicketVariables() {
    // Built at the first call and kept, so the reference stays good. The order here is the order
    // in the variable list.
    static const QList<TicketVariable> variables = {
        {"EmpNo", QStringLiteral("卡号"), QStringLiteral("00012345")},
        {"Name", QStringLiteral("姓名"), QStringLiteral("张三")},
        {"SignTime", QStringLiteral("签到时间"), QStringLiteral("2024年05月01日08时30分")},
        {"MeetingId", QStringLiteral("场次"), QStringLiteral("2")},
        {"Number", QStringLiteral("签到序号"), QStringLiteral("18")},
        {"Point", QStringLiteral("积分余额"), QStringLiteral("126")},
        {"Num", QStringLiteral("近期签到次数"), QStringLiteral("9")},
        {"Days", QStringLiteral("统计天数"), QStringLiteral("30")},
    };
    return variables;
}

// Given to TicketImage as the source of values for the preview. The match is exact, including
// case; an unknown name gives an invalid QVariant.
QVariant SampleValue(const QString& name) {
    for (const TicketVariable& variable : TicketVariables())
        if (name == QLatin1String(variable.name)) return variable.sample;
    return {};
}

// Shows a length with two decimals and from 0 to maximum. A layout value outside that is shown
// rounded or clamped, 3.176 as 3.18 for instance, while layout_ keeps the exact number until this
// very box is edited.
QDoubleSpinBox* Millimetres(QWidget* owner, const char* name, double maximum, double step = 0.5) {
    auto* box = new QDoubleSpinBox(owner);
    box->setObjectName(name);
    box->setDecimals(2);
    box->setRange(0, maximum);
    box->setSingleStep(step);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// Being editable also lets setCurrentText show a family that is not in the list, so a layout's
// font appears even when this machine lacks it.
QComboBox* FontChoice(QWidget* owner, const char* name) {
    auto* box = new QComboBox(owner);
    box->setObjectName(name);
    box->setEditable(true);  // a font this machine lacks may still be the printer's
    box->addItems(QFontDatabase::families());
    return box;
}

// Moves an item sideways; one that reached the right margin still does.
template <class Item>
void MoveX(Item& item, double x, double printableWidth) {
    // The test needs the old x, so it comes before the assignment. With 70 mm printable, an item
    // at 10 and 60 wide reaches the margin; moved to 15 it becomes 55 wide. One that is 40 wide
    // keeps its 40. Comparing doubles exactly works for widths set here, because the same
    // subtraction is repeated.
    if (item.width == printableWidth - item.x) item.width = printableWidth - x;
    item.x = x;
}

}  // namespace

// Creates the controls, connects them and loads the layout last, so that the selection made while
// loading already reaches ShowItem and ShowPreview. layoutFile is both read and written, and need
// not exist yet.
TfrmTicketDesigner::TfrmTicketDesigner(QWidget* parent, const QString& layoutFile)
    : QDialog(parent), file_(layoutFile) {
    setObjectName("frmTicketDesigner");
    setWindowTitle(QStringLiteral("小票打印格式设置"));

    lblNote = new QLabel(this);
    lblNote->setObjectName("lblNote");
    lblNote->setWordWrap(true);

    auto* paper = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperForm = new QFormLayout(paper);
    edtPaperWidth = Millimetres(paper, "edtPaperWidth", 300, 1);
    // Replaces the 0 that Millimetres allows, so the paper cannot be set to nothing; the height
    // gets the same limit.
    edtPaperWidth->setMinimum(10);
    edtPaperHeight = Millimetres(paper, "edtPaperHeight", 1000, 1);
    edtPaperHeight->setMinimum(10);
    edtMarginLeft = Millimetres(paper, "edtMarginLeft", 50);
    edtMarginRight = Millimetres(paper, "edtMarginRight", 50);
    edtMarginTop = Millimetres(paper, "edtMarginTop", 50);
    cbbTicketFont = FontChoice(paper, "cbbTicketFont");
    paperForm->addRow(QStringLiteral("纸宽："), edtPaperWidth);
    paperForm->addRow(QStringLiteral("纸长："), edtPaperHeight);
    paperForm->addRow(QStringLiteral("左边距："), edtMarginLeft);
    paperForm->addRow(QStringLiteral("右边距："), edtMarginRight);
    paperForm->addRow(QStringLiteral("上边距："), edtMarginTop);
    paperForm->addRow(QStringLiteral("默认字体："), cbbTicketFont);

    auto* items = new QGroupBox(QStringLiteral("小票内容"), this);
    auto* itemsLayout = new QVBoxLayout(items);
    lstItems = new QListWidget(items);
    lstItems->setObjectName("lstItems");
    lstItems->setMinimumHeight(180);
    btnAddText = new QPushButton(QStringLiteral("添加文字"), items);
    btnAddText->setObjectName("btnAddText");
    btnAddLine = new QPushButton(QStringLiteral("添加横线"), items);
    btnAddLine->setObjectName("btnAddLine");
    btnDelete = new QPushButton(QStringLiteral("删除"), items);
    btnDelete->setObjectName("btnDelete");
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addWidget(btnAddText);
    itemButtons->addWidget(btnAddLine);
    itemButtons->addWidget(btnDelete);
    itemsLayout->addWidget(lstItems);
    itemsLayout->addLayout(itemButtons);

    auto* item = new QGroupBox(QStringLiteral("所选内容"), this);
    auto* itemForm = new QFormLayout(item);
    edtText = new QLineEdit(item);
    edtText->setObjectName("edtText");
    cbbVariable = new QComboBox(item);
    cbbVariable->setObjectName("cbbVariable");
    // The operator sees "姓名 [Name]"; the bare name goes along as the row's data, which is what
    // InsertVariable reads.
    for (const TicketVariable& variable : TicketVariables())
        cbbVariable->addItem(QStringLiteral("%1 [%2]").arg(variable.caption, QLatin1String(variable.name)),
                             QString::fromLatin1(variable.name));
    btnInsertVariable = new QPushButton(QStringLiteral("插入变量"), item);
    btnInsertVariable->setObjectName("btnInsertVariable");
    auto* variableRow = new QHBoxLayout;
    variableRow->addWidget(cbbVariable, 1);
    variableRow->addWidget(btnInsertVariable);
    cbbFont = FontChoice(item, "cbbFont");
    edtFontSize = new QDoubleSpinBox(item);
    edtFontSize->setObjectName("edtFontSize");
    edtFontSize->setRange(1, 72);
    edtFontSize->setDecimals(1);
    edtFontSize->setSingleStep(0.5);
    edtFontSize->setSuffix(QStringLiteral(" 磅"));
    chkBold = new QCheckBox(QStringLiteral("粗体"), item);
    chkBold->setObjectName("chkBold");
    cbbAlign = new QComboBox(item);
    cbbAlign->setObjectName("cbbAlign");
    // The Qt flag is the row's data. ShowItem finds the row by it and ItemEdited reads it back, so
    // the order of the rows is free.
    cbbAlign->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    cbbAlign->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    cbbAlign->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    edtX = Millimetres(item, "edtX", 300);
    edtY = Millimetres(item, "edtY", 1000);
    edtWidth = Millimetres(item, "edtWidth", 300);
    edtThickness = Millimetres(item, "edtThickness", 10, 0.1);
    itemForm->addRow(QStringLiteral("文字："), edtText);
    itemForm->addRow(QStringLiteral("变量："), variableRow);
    itemForm->addRow(QStringLiteral("字体："), cbbFont);
    itemForm->addRow(QStringLiteral("字号："), edtFontSize);
    itemForm->addRow(QString(), chkBold);
    itemForm->addRow(QStringLiteral("对齐："), cbbAlign);
    itemForm->addRow(QStringLiteral("左："), edtX);
    itemForm->addRow(QStringLiteral("上："), edtY);
    itemForm->addRow(QStringLiteral("宽："), edtWidth);
    itemForm->addRow(QStringLiteral("线粗："), edtThickness);

    lblPreview = new QLabel;
    lblPreview->setObjectName("lblPreview");
    // The picture starts at the label's corner, so a mouse position in the label is also a
    // position in the image.
    lblPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPreview->setCursor(Qt::SizeAllCursor);
    // Presses, moves and releases on the picture arrive in eventFilter, which turns them into
    // picking and dragging.
    lblPreview->installEventFilter(this);
    auto* previewArea = new QScrollArea(this);
    previewArea->setWidget(lblPreview);
    // The label keeps the size ShowPreview gives it. Stretched to the area, it would no longer
    // match the picture.
    previewArea->setWidgetResizable(false);
    previewArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    previewArea->setBackgroundRole(QPalette::Dark);
    auto* preview = new QGroupBox(QStringLiteral("打印预览（示例数据）"), this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(previewArea);

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName("btnSave");
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName("btnClose");
    // Neither Save nor Close can become the dialog's default button, so Enter in one of the boxes
    // does not save or close.
    btnClose->setAutoDefault(false);
    btnSave->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(paper);
    left->addWidget(items, 1);
    left->addWidget(item);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 0);
    columns->addWidget(preview, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* top = new QVBoxLayout(this);
    top->addWidget(lblNote);
    top->addLayout(columns, 1);
    top->addLayout(buttons);
    resize(980, 860);

    // The handler is told which box changed, because PaperEdited takes over that one value alone.
    for (QDoubleSpinBox* box : {edtPaperWidth, edtPaperHeight, edtMarginLeft, edtMarginRight, edtMarginTop})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box] { PaperEdited(box); });
    connect(cbbTicketFont, &QComboBox::currentTextChanged, this, [this] { PaperEdited(cbbTicketFont); });
    // Choosing another row refills the item's boxes and moves the dashed mark on the preview; it
    // does not count as a change to the layout.
    connect(lstItems, &QListWidget::currentRowChanged, this, [this] {
        ShowItem();
        ShowPreview();
    });
    connect(btnAddText, &QPushButton::clicked, this, &TfrmTicketDesigner::AddText);
    connect(btnAddLine, &QPushButton::clicked, this, &TfrmTicketDesigner::AddLine);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTicketDesigner::DeleteItem);
    connect(edtText, &QLineEdit::textChanged, this, [this] { ItemEdited(edtText); });
    connect(btnInsertVariable, &QPushButton::clicked, this, &TfrmTicketDesigner::InsertVariable);
    connect(cbbFont, &QComboBox::currentTextChanged, this, [this] { ItemEdited(cbbFont); });
    connect(edtFontSize, &QDoubleSpinBox::valueChanged, this, [this] { ItemEdited(edtFontSize); });
    connect(chkBold, &QCheckBox::toggled, this, [this] { ItemEdited(chkBold); });
    connect(cbbAlign, &QComboBox::currentIndexChanged, this, [this] { ItemEdited(cbbAlign); });
    // These four serve texts and lines alike; ItemEdited decides by the chosen row what a value
    // applies to.
    for (QDoubleSpinBox* box : {edtX, edtY, edtWidth, edtThickness})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box] { ItemEdited(box); });
    connect(btnSave, &QPushButton::clicked, this, &TfrmTicketDesigner::btnSaveClick);
    // Goes through the dialog's own reject, so the question about unsaved changes is asked here
    // too.
    connect(btnClose, &QPushButton::clicked, this, &TfrmTicketDesigner::reject);

    LoadLayout();
}

// Reads the operator's file, or the built-in layout when that fails, and shows the result. file_
// stays the same in both cases, so saving after the fallback writes the operator's file and not
// the built-in one.
void TfrmTicketDesigner::LoadLayout() {
    const QString error = LoadTicketLayout(file_, &layout_);
    // An empty text means success, the same convention as in SaveTicketLayout.
    if (error.isEmpty()) {
        lblNote->setText(QStringLiteral("小票格式文件：%1").arg(file_));
    } else {
        LoadTicketLayout(kShippedLayout, &layout_);  // built in and tested: it reads
        lblNote->setStyleSheet(QStringLiteral("color: #b00000;"));
        // Tells a file that is there but could not be read, where saving replaces it, from one
        // that does not exist yet.
        lblNote->setText(QFile::exists(file_)
                             ? QStringLiteral("%1\n已打开默认格式；保存后将替换该文件。").arg(error)
                             : QStringLiteral("没有小票格式文件 %1，已打开默认格式；保存后写入该文件。").arg(file_));
    }
    ShowPaper();
    ShowItems();
    if (lstItems->count() > 0) lstItems->setCurrentRow(0);
    // Needed for a layout without items: no row is chosen then, no signal comes, and the item's
    // controls would stay enabled.
    ShowItem();
    ShowPreview();
}

void TfrmTicketDesigner::ShowPaper() {
    // showing_ is true until the method returns and then gets its earlier value back, so nested
    // Show calls do not end the guard too soon. Without it the setValue calls below would run
    // PaperEdited and mark the layout as modified.
    const QScopedValueRollback showing(showing_, true);
    edtPaperWidth->setValue(layout_.paperWidth);
    edtPaperHeight->setValue(layout_.paperHeight);
    edtMarginLeft->setValue(layout_.marginLeft);
    edtMarginRight->setValue(layout_.marginRight);
    edtMarginTop->setValue(layout_.marginTop);
    cbbTicketFont->setCurrentText(layout_.fontFamily);
}

// row must be an existing one. Rows past the texts are lines: with 5 texts, row 6 is the line at
// index 1.
QString TfrmTicketDesigner::ItemCaption(int row) const {
    if (row < layout_.texts.size()) {
        const TicketText& text = layout_.texts[row];
        return QStringLiteral("文字  %1  (%2, %3)").arg(text.text).arg(text.x).arg(text.y);
    }
    const TicketLine& line = layout_.lines[row - layout_.texts.size()];
    return QStringLiteral("横线  (%1, %2)").arg(line.x).arg(line.y);
}

void TfrmTicketDesigner::ShowItems() {
    const QScopedValueRollback showing(showing_, true);
    // Read before clear, which drops the current row.
    const int row = lstItems->currentRow();
    lstItems->clear();
    for (int i = 0; i < layout_.texts.size() + layout_.lines.size(); ++i) lstItems->addItem(ItemCaption(i));
    // Keeps the selection where it was, or moves it to the last row when the list got shorter. An
    // empty list gives -1, which is no selection.
    lstItems->setCurrentRow(std::min(row, lstItems->count() - 1));
}

// Null when nothing or a line is chosen. The pointer leads into layout_.texts, so fetch it anew
// after adding or removing items.
TicketText* TfrmTicketDesigner::CurrentText() {
    const int row = lstItems->currentRow();
    return row >= 0 && row < layout_.texts.size() ? &layout_.texts[row] : nullptr;
}

TicketLine* TfrmTicketDesigner::CurrentLine() {
    // Takes off the rows used by the texts. Without a selection the result is negative, so null
    // comes back, as it does for a text.
    const int row = lstItems->currentRow() - int(layout_.texts.size());
    return row >= 0 && row < layout_.lines.size() ? &layout_.lines[row] : nullptr;
}

// Fills the item's boxes from layout_ and enables those that apply: font, size and alignment for a
// text, thickness for a line, place and width for both. With nothing chosen they are all disabled
// and keep their old contents.
void TfrmTicketDesigner::ShowItem() {
    const QScopedValueRollback showing(showing_, true);
    const TicketText* text = CurrentText();
    const TicketLine* line = CurrentLine();
    for (QWidget* control : {static_cast<QWidget*>(edtText), static_cast<QWidget*>(cbbVariable),
                             static_cast<QWidget*>(btnInsertVariable), static_cast<QWidget*>(cbbFont),
                             static_cast<QWidget*>(edtFontSize), static_cast<QWidget*>(chkBold),
                             static_cast<QWidget*>(cbbAlign)})
        control->setEnabled(text != nullptr);
    edtThickness->setEnabled(line != nullptr);
    for (QWidget* control : {edtX, edtY, edtWidth}) control->setEnabled(text || line);
    btnDelete->setEnabled(text || line);
    if (text) {
        edtText->setText(text->text);
        cbbFont->setCurrentText(text->fontFamily);
        edtFontSize->setValue(text->pointSize);
        chkBold->setChecked(text->bold);
        // findData gives -1 for an alignment that is none of the three rows; the first row is
        // shown then, and the text keeps its own alignment until the operator picks one.
        cbbAlign->setCurrentIndex(std::max(0, cbbAlign->findData(int(text->alignment))));
        edtX->setValue(text->x);
        edtY->setValue(text->y);
        edtWidth->setValue(text->width);
    } else if (line) {
        edtText->clear();
        edtX->setValue(line->x);
        edtY->setValue(line->y);
        edtWidth->setValue(line->width);
        edtThickness->setValue(line->thickness);
    }
}

// One box per list row, in the same order and in the dots of the preview image. ShowPreview marks
// by these boxes and PickAt searches them, so what is marked is what can be grabbed.
QList<QRectF> TfrmTicketDesigner::ItemBoxes() const {
    QList<QRectF> boxes;
    for (int i = 0; i < layout_.texts.size(); ++i) {
        const TicketText& text = layout_.texts[i];
        // An empty text draws nothing but can still be picked where it starts.
        const QRectF drawn = i < textBoxes_.size() ? textBoxes_[i] : QRectF();
        // Computed from the layout: a point is about 0.35 mm, so a 10-point text gets a box 3.5 mm
        // or 28 dots high.
        boxes << (drawn.isEmpty() ? QRectF((layout_.marginLeft + text.x) * kDotsPerMm,
                                           (layout_.marginTop + text.y) * kDotsPerMm, text.width * kDotsPerMm,
                                           text.pointSize * 0.35 * kDotsPerMm)
                                  : drawn);
    }
    // A thin line gets a box centred on it: at y 10 and 0.3 thick, the box starts at 10 + 0.15 -
    // 0.5 = 9.65 mm and is 1 mm, or 8 dots, high.
    for (const TicketLine& line : layout_.lines)  // at least a millimetre high to be picked
        boxes << QRectF((layout_.marginLeft + line.x) * kDotsPerMm,
                        (layout_.marginTop + line.y + line.thickness / 2 - 0.5) * kDotsPerMm, line.width * kDotsPerMm,
                        std::max(line.thickness, 1.0) * kDotsPerMm);
    return boxes;
}

void TfrmTicketDesigner::ShowPreview() {
    // Has to come before ItemBoxes, because the drawing refills textBoxes_ with the places of the
    // texts as they are now.
    QImage image = TicketImage(layout_, kDotsPerMm, SampleValue, &textBoxes_);
    // The chosen item is marked on the preview only, never on the ticket.
    const QList<QRectF> boxes = ItemBoxes();
    if (const int row = lstItems->currentRow(); row >= 0 && row < boxes.size()) {
        // The painter ends with this block, before the image is turned into a pixmap below.
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter.drawRect(boxes[row].adjusted(-2, -2, 2, 2));
    }
    lblPreview->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not size the label, so it has to follow the image when the paper size
    // changes.
    lblPreview->resize(image.size());
}

// Last step of an edit: marks the layout as unsaved, renews the caption of the chosen row, which
// holds its text and place, and redraws the preview.
void TfrmTicketDesigner::Changed() {
    modified_ = true;
    if (const int row = lstItems->currentRow(); row >= 0) lstItems->item(row)->setText(ItemCaption(row));
    ShowPreview();
}

void TfrmTicketDesigner::PaperEdited(QObject* control) {
    // The box is being filled by ShowPaper, not edited.
    if (showing_) return;
    // Only the value the operator changed is taken: the boxes round what they show.
    if (control == edtPaperWidth || control == edtMarginLeft || control == edtMarginRight) {
        // Width and side margins are set together in one call. The two that were not edited are
        // passed back from layout_ and not from their boxes, so they keep decimals that the boxes
        // do not show.
        SetTicketPaper(&layout_, control == edtPaperWidth ? edtPaperWidth->value() : layout_.paperWidth,
                       control == edtMarginLeft ? edtMarginLeft->value() : layout_.marginLeft,
                       control == edtMarginRight ? edtMarginRight->value() : layout_.marginRight);
        ShowItem();  // widths reaching the margin moved with it
    } else if (control == edtPaperHeight) {
        layout_.paperHeight = edtPaperHeight->value();
    } else if (control == edtMarginTop) {
        layout_.marginTop = edtMarginTop->value();
    } else if (control == cbbTicketFont) {
        // Texts that named no font of their own follow the ticket's.
        const QString font = cbbTicketFont->currentText();
        // Compares with the ticket's old font, so it must run before the new one is stored. A text
        // whose font differs from the old one keeps its own.
        for (TicketText& text : layout_.texts)
            if (text.fontFamily == layout_.fontFamily) text.fontFamily = font;
        layout_.fontFamily = font;
        ShowItem();
    }
    Changed();
}

// The part of an edit that texts and lines share. It returns false when the control is none of the
// three, so that the caller leaves without marking a change. Only a new x goes through MoveX,
// which may alter the width too.
template <class Item>
bool TfrmTicketDesigner::EditPlace(Item& item, QObject* control) {
    if (control == edtX)
        MoveX(item, edtX->value(), layout_.printableWidth());
    else if (control == edtY)
        item.y = edtY->value();
    else if (control == edtWidth)
        item.width = edtWidth->value();
    else
        return false;
    return true;
}

void TfrmTicketDesigner::ItemEdited(QObject* control) {
    // ShowItem is filling the boxes; taking its values back would replace exact numbers with
    // rounded ones.
    if (showing_) return;
    // Only the value the operator changed is taken: the boxes round what they show.
    if (TicketText* text = CurrentText()) {
        if (control == edtText)
            text->text = edtText->text();
        else if (control == cbbFont)
            text->fontFamily = cbbFont->currentText();
        else if (control == edtFontSize)
            text->pointSize = edtFontSize->value();
        else if (control == chkBold)
            text->bold = chkBold->isChecked();
        else if (control == cbbAlign)
            text->alignment = Qt::Alignment(cbbAlign->currentData().toInt());
        else if (!EditPlace(*text, control))
            return;
    } else if (TicketLine* line = CurrentLine()) {
        // Thickness belongs to lines alone; place and width take the same path as for a text.
        if (control == edtThickness)
            line->thickness = edtThickness->value();
        else if (!EditPlace(*line, control))
            return;
    } else {
        // Nothing is chosen, so there is nothing to store and the layout is not marked as changed.
        return;
    }
    if (control == edtX) ShowItem();  // the width may have followed
    Changed();
}

void TfrmTicketDesigner::InsertVariable() {
    if (!CurrentText()) return;
    // Goes in at the cursor, in place of a selection if there is one. The insertion fires
    // textChanged, and ItemEdited then stores the text and calls Changed, so neither is done here.
    edtText->insert(QStringLiteral("[%1]").arg(cbbVariable->currentData().toString()));
    edtText->setFocus();
}

// Appends a text in the ticket's font, selects it and puts the cursor in its text box.
void TfrmTicketDesigner::AddText() {
    TicketText text;
    text.fontFamily = layout_.fontFamily;
    // Below the last text while the paper has room.
    text.y = layout_.texts.isEmpty() ? 0
                                     : std::min(layout_.texts.back().y + 5.5,
                                                std::max(0.0, layout_.paperHeight - layout_.marginTop - 5));
    text.width = layout_.printableWidth();
    text.text = QStringLiteral("新文字");
    layout_.texts.append(text);
    ShowItems();
    // The new text is the last of the texts, which puts its row before those of the lines and not
    // at the end of the list.
    lstItems->setCurrentRow(int(layout_.texts.size()) - 1);
    Changed();
    edtText->setFocus();
    // With the placeholder selected, the first key typed replaces it.
    edtText->selectAll();
}

void TfrmTicketDesigner::AddLine() {
    TicketLine line;
    // Follows the rule for texts, with a step of 5 mm and a limit 1 mm above the paper's end. A
    // line after one at 30 goes to 35 if the paper is long enough.
    line.y = layout_.lines.isEmpty() ? 0
                                     : std::min(layout_.lines.back().y + 5,
                                                std::max(0.0, layout_.paperHeight - layout_.marginTop - 1));
    line.width = layout_.printableWidth();
    layout_.lines.append(line);
    ShowItems();
    // Lines come last in the list, so the new one is its last row.
    lstItems->setCurrentRow(lstItems->count() - 1);
    Changed();
}

// Removes the chosen item and selects the one that moves up into its row, or the new last one when
// the end of the list was deleted.
void TfrmTicketDesigner::DeleteItem() {
    const int row = lstItems->currentRow();
    // Counted before the removal, since it decides whether the row is a text and which line it
    // would be.
    const int texts = int(layout_.texts.size());
    if (row < 0) return;
    if (row < texts)
        layout_.texts.removeAt(row);
    else
        layout_.lines.removeAt(row - texts);
    ShowItems();
    lstItems->setCurrentRow(std::min(row, lstItems->count() - 1));
    // Also runs for a list that has become empty, where the item's controls have to be disabled.
    ShowItem();
    Changed();
}

// Starts a drag: finds the item under the pointer, selects it and remembers where both were. A
// press on empty paper keeps the selection and leaves dragRow_ at -1, so the moves that follow do
// nothing.
void TfrmTicketDesigner::PickAt(const QPointF& dots) {
    const QList<QRectF> boxes = ItemBoxes();
    dragRow_ = -1;
    // Searches from the last row back, so where boxes overlap the later row is taken, and a line
    // comes before a text.
    for (int row = int(boxes.size()) - 1; row >= 0 && dragRow_ < 0; --row)
        if (boxes[row].contains(dots)) dragRow_ = row;
    if (dragRow_ < 0) return;
    // Must precede the reading of the place below, which asks for the current item.
    lstItems->setCurrentRow(dragRow_);
    dragFrom_ = dots;
    // Kept in millimetres, while dragFrom_ is in dots; DragTo converts the difference.
    dragItemFrom_ = CurrentText() ? QPointF(CurrentText()->x, CurrentText()->y)
                                  : QPointF(CurrentLine()->x, CurrentLine()->y);
}

void TfrmTicketDesigner::DragTo(const QPointF& dots) {
    // No item was grabbed, or another row has been chosen since the press.
    if (dragRow_ < 0 || dragRow_ != lstItems->currentRow()) return;
    // In half millimetres, as the boxes step.
    const auto snap = [](double mm) { return std::max(0.0, std::round(mm * 2) / 2); };
    // Measured from where the drag began and not from the last move, so rounding does not add up.
    // An item at 10 mm dragged 21 dots right is at 10 + 21 / 8 = 12.625 and snaps to 12.5. Places
    // left of or above the margins become 0.
    const QPointF to(snap(dragItemFrom_.x() + (dots.x() - dragFrom_.x()) / kDotsPerMm),
                     snap(dragItemFrom_.y() + (dots.y() - dragFrom_.y()) / kDotsPerMm));
    if (TicketText* text = CurrentText()) {
        // Half a millimetre is 4 dots, so small moves often lead to the same place. Those neither
        // mark the layout as changed nor redraw it.
        if (text->x == to.x() && text->y == to.y()) return;
        MoveX(*text, to.x(), layout_.printableWidth());
        text->y = to.y();
    } else if (TicketLine* line = CurrentLine()) {
        if (line->x == to.x() && line->y == to.y()) return;
        MoveX(*line, to.x(), layout_.printableWidth());
        line->y = to.y();
    }
    // Brings the new place, and a width that may have followed, into the boxes.
    ShowItem();
    Changed();
}

// Handles the mouse on the preview. The events it deals with are reported as consumed, also for
// the other buttons; what is left goes to QDialog.
bool TfrmTicketDesigner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblPreview) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) PickAt(mouse->position());
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton) DragTo(mouse->position());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // Ends the drag, whichever button was released; the next one starts with a press on an
            // item.
            dragRow_ = -1;
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Writes layout_ to file_ and tells whether that worked. On failure modified_ stays set, so
// closing still asks about the unsaved changes.
bool TfrmTicketDesigner::btnSaveClick() {
    if (const QString error = SaveTicketLayout(file_, layout_); !error.isEmpty()) {
        Messages::show(this, QStringLiteral("小票格式保存失败，原有的格式文件未改动。\n%1").arg(error),
                       QStringLiteral("错误信息"), Messages::Icon::Error);
        return false;
    }
    modified_ = false;
    // Stays set for the life of the dialog, also when further edits follow; reject makes its
    // result from it.
    saved_ = true;
    // Takes away the red that LoadLayout used for the fallback notice, as the file now holds this
    // layout.
    lblNote->setStyleSheet(QString());
    lblNote->setText(QStringLiteral("小票格式文件：%1").arg(file_));
    Messages::show(this, QStringLiteral("小票打印格式保存完成！"), QStringLiteral("提示"), Messages::Icon::Information);
    return true;
}

// Qt sends Escape and the window's close button here as well, so those ways out also ask. Any
// answer but Ok returns without calling done, and the dialog stays open.
void TfrmTicketDesigner::reject() {
    if (modified_ && Messages::show(this, QStringLiteral("小票格式已修改但尚未保存，确定放弃修改并关闭吗？"),
                                    QStringLiteral("提示"), Messages::Icon::Question,
                                    Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    // Accepted means that the file was written at least once, even if later edits were just given
    // up.
    done(saved_ ? Accepted : Rejected);
}
