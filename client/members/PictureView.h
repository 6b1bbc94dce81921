#pragma once
// A picture fitted into the view (enlarged as well as reduced, keeping its
// shape), zoomed by the mouse wheel. A selecting view also lets the operator
// draw a rectangle on the picture, kept in the picture's own pixels.
#include <QImage>
#include <QWidget>

class TPictureView : public QWidget {
    Q_OBJECT
public:
    explicit TPictureView(bool selecting, QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // The drawn rectangle within the picture; empty while none was drawn.
    QRect Selection() const { return selection_; }

signals:
    // A mouse button was released over the view.
    void MouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF Target() const;  // where the picture is drawn in the view
    QPoint ToPicture(const QPointF& viewPoint) const;
    void DrawTo(const QPointF& viewPoint);  // the rectangle from the anchor to here

    QImage picture_;
    double zoom_ = 1.0;
    bool selecting_;
    bool drawing_ = false;
    QPoint anchor_;
    QRect selection_;
};
