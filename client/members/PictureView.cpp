/*
 * Draws a picture centred in the widget and turns mouse drags into a rectangle in picture pixels.
 * Target() works out the drawn area from widget size, picture size and zoom; painting and
 * ToPicture() both rely on it, so the frame stays on the same picture detail when the view is
 * resized or zoomed. A drag runs from press, which fixes the anchor, through moves to release,
 * each redrawing through DrawTo().
 */
#include "members/PictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 8.0;
}  // namespace

TPictureView::TPictureView(bool selecting, QWidget* parent) : QWidget(parent), selecting_(selecting) {
    setAutoFillBackground(true);
    setCursor(selecting ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TPictureView::SetPicture(const QImage& picture) {
    picture_ = picture;
    // A selection from the previous picture is cut to the new bounds, and becomes empty if nothing
    // overlaps.
    selection_ &= picture_.rect();
    update();
}

QRectF TPictureView::Target() const {
    if (picture_.isNull()) return {};
    // The smaller ratio keeps the whole picture visible at zoom 1: 400x200 in a 200x200 view gives
    // 0.5, drawn 200x100 from y = 50.
    const double scale = std::min(double(width()) / picture_.width(), double(height()) / picture_.height()) * zoom_;
    QRectF target(0, 0, picture_.width() * scale, picture_.height() * scale);
    target.moveCenter(QRectF(rect()).center());
    return target;
}

// Needs a loaded picture, since the target's size is a divisor; mousePressEvent checks this before
// a drag begins.
QPoint TPictureView::ToPicture(const QPointF& viewPoint) const {
    const QRectF target = Target();
    const double x = (viewPoint.x() - target.left()) * picture_.width() / target.width();
    const double y = (viewPoint.y() - target.top()) * picture_.height() / target.height();
    // The upper limits are the full width and height, not one less, because corners are edges
    // between pixels and a selection must be able to reach the last column and row.
    return {std::clamp(int(x), 0, picture_.width()), std::clamp(int(y), 0, picture_.height())};
}

void TPictureView::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    const QRectF target = Target();
    painter.drawImage(target, picture_);
    if (selection_.isEmpty()) return;
    const double scale = target.width() / picture_.width();
    const QRectF frame(target.left() + selection_.x() * scale, target.top() + selection_.y() * scale,
                       selection_.width() * scale, selection_.height() * scale);
    painter.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
    painter.drawRect(frame);
}

void TPictureView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch is 120 units; smaller movements give 0 steps and are not accumulated.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    zoom_ = std::clamp(zoom_ * std::pow(kZoomStep, steps), kMinZoom, kMaxZoom);
    update();
}

void TPictureView::mousePressEvent(QMouseEvent* event) {
    if (!selecting_ || picture_.isNull() || event->button() != Qt::LeftButton) return;
    drawing_ = true;
    anchor_ = ToPicture(event->position());
}

void TPictureView::mouseMoveEvent(QMouseEvent* event) {
    if (drawing_) DrawTo(event->position());
}

void TPictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (drawing_) DrawTo(event->position());
    drawing_ = false;
    emit MouseUp();
}

void TPictureView::DrawTo(const QPointF& viewPoint) {
    const QPoint corner = ToPicture(viewPoint);
    // A click without a drag keeps the rectangle drawn before.
    if (corner == anchor_) return;
    // Taking minimum and absolute difference lets a drag run in any direction: from (50,40) to
    // (10,70) gives x 10, y 40, 40 by 30.
    selection_ = QRect(QPoint(std::min(anchor_.x(), corner.x()), std::min(anchor_.y(), corner.y())),
                       QSize(std::abs(corner.x() - anchor_.x()), std::abs(corner.y() - anchor_.y())));
    update();
}
