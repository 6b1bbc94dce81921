#pragma once
// The ticket designer ("小票打印格式设置"): edits the layout in "PrintTicket.fr3"
// (paper, positioned texts with their variables and fonts, lines), shows the
// ticket as it will print with sample values, and saves the file whole or not
// at all. A missing or unreadable file opens the shipped layout.
#include "platform/TicketLayout.h"

#include <QDialog>
#include <QList>
#include <QRectF>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmTicketDesigner : public QDialog {
    Q_OBJECT
public:
    TfrmTicketDesigner(QWidget* parent, const QString& layoutFile);

    // Where the layout came from and what happened to it.
    QLabel* lblNote;

    // The paper.
    QDoubleSpinBox* edtPaperWidth;
    QDoubleSpinBox* edtPaperHeight;
    QDoubleSpinBox* edtMarginLeft;
    QDoubleSpinBox* edtMarginRight;
    QDoubleSpinBox* edtMarginTop;
    QComboBox* cbbTicketFont;

    // The texts, then the lines, of the ticket.
    QListWidget* lstItems;
    QPushButton* btnAddText;
    QPushButton* btnAddLine;
    QPushButton* btnDelete;

    // The chosen item.
    QLineEdit* edtText;
    QComboBox* cbbVariable;
    QPushButton* btnInsertVariable;
    QComboBox* cbbFont;
    QDoubleSpinBox* edtFontSize;
    QCheckBox* chkBold;
    QComboBox* cbbAlign;
    QDoubleSpinBox* edtX;
    QDoubleSpinBox* edtY;
    QDoubleSpinBox* edtWidth;
    QDoubleSpinBox* edtThickness;

    // The ticket as it will print; a text or line can be picked and dragged here.
    QLabel* lblPreview;

    QPushButton* btnSave;
    QPushButton* btnClose;

    const TicketLayout& Layout() const { return layout_; }
    bool Modified() const { return modified_; }

    // Saves the layout; false (and a message saying the old file stands) when it cannot.
    bool btnSaveClick();
    // Closing with unsaved changes asks first.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadLayout();
    void ShowPaper();
    void ShowItems();
    void ShowItem();
    void ShowPreview();
    void Changed();
    void PaperEdited(QObject* control);
    void ItemEdited(QObject* control);
    template <class Item>
    bool EditPlace(Item& item, QObject* control);
    void InsertVariable();
    void AddText();
    void AddLine();
    void DeleteItem();
    void PickAt(const QPointF& dots);
    void DragTo(const QPointF& dots);

    // The row's text or line; null for the other kind or no row.
    TicketText* CurrentText();
    TicketLine* CurrentLine();
    QString ItemCaption(int row) const;
    QList<QRectF> ItemBoxes() const;

    QString file_;
    TicketLayout layout_;
    QList<QRectF> textBoxes_;  // where the preview drew each text, in dots
    bool modified_ = false;
    bool showing_ = false;  // controls are being filled, not edited
    bool saved_ = false;
    int dragRow_ = -1;
    QPointF dragFrom_;         // in dots
    QPointF dragItemFrom_;     // the item's x and y in millimetres
};
