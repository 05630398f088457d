/*
 * Draws a two-handle range bar and lets the user drag either handle. Every range stored in range_
 * passes through ClampRange. XOf and PositionAt both measure against Track(), which follows the
 * widget's current size, so painting and hit testing agree after a resize. A press picks the
 * handle, each move changes only that handle and calls changed, and a release ends the drag.
 */
#include "components/range_bar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace wd {

// The order matters: maximum first, then upper against maximum, then lower against upper. For
// example, {lower 150, upper 120, maximum 100} becomes {100, 100, 100}.
RangePositions ClampRange(RangePositions r) {
    r.maximum = std::max(0, r.maximum);
    r.upper = std::clamp(r.upper, 0, r.maximum);
    r.lower = std::clamp(r.lower, 0, r.upper);
    return r;
}

RangeBar::RangeBar(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(36);
    SetRange({0, 100, 100});
}

void RangeBar::SetRange(RangePositions r) {
    range_ = ClampRange(r);
    update();
}

QString RangeBar::LabelText() const {
    return QStringLiteral("Position: %1 - %2").arg(range_.lower).arg(range_.upper);
}

QRect RangeBar::Track() const {
    // The width is at least 10, so PositionAt never divides by zero.
    return QRect(10, height() - 14, std::max(10, width() - 20), 6);
}

int RangeBar::XOf(int position) const {
    const QRect t = Track();
    // Integer scaling: a track 180 wide maps position 50 of 100 to left+90. A maximum of 0 puts
    // every position at the left edge.
    return t.left() + (range_.maximum ? t.width() * position / range_.maximum : 0);
}

int RangeBar::PositionAt(int x) const {
    const QRect t = Track();
    // Rounded inverse of XOf. The result can fall outside 0..maximum when the pointer is past the
    // track, so the caller clamps it.
    return static_cast<int>(std::lround(static_cast<double>(x - t.left()) * range_.maximum / t.width()));
}

void RangeBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.drawText(QRect(0, 0, width(), height() - 16), Qt::AlignCenter, LabelText());
    const QRect t = Track();
    p.fillRect(t, QColor(0xD0, 0xD0, 0xD0));
    p.fillRect(QRect(QPoint(XOf(range_.lower), t.top()), QPoint(XOf(range_.upper), t.bottom())),
               QColor(0x33, 0x66, 0xCC));
    p.setPen(Qt::black);
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    for (int pos : {range_.lower, range_.upper})
        p.drawRect(QRect(XOf(pos) - 4, t.top() - 5, 8, t.height() + 10));
}

void RangeBar::mousePressEvent(QMouseEvent *e) {
    const int x = static_cast<int>(e->position().x());
    // The nearer handle wins, and ties go to lower. When both handles sit on one spot, the side of
    // the click decides instead, so the handles can be pulled apart either way.
    dragging_ = std::abs(x - XOf(range_.lower)) <= std::abs(x - XOf(range_.upper)) ? 1 : 2;
    if (range_.lower == range_.upper)
        dragging_ = x < XOf(range_.lower) ? 1 : 2;
}

void RangeBar::mouseMoveEvent(QMouseEvent *e) {
    if (!dragging_)
        return;
    RangePositions r = range_;
    const int pos = std::clamp(PositionAt(static_cast<int>(e->position().x())), 0, r.maximum);
    if (dragging_ == 1)
        r.lower = std::min(pos, r.upper);
    else
        r.upper = std::max(pos, r.lower);
    // A move that changes neither position repaints nothing and does not call changed.
    if (r.lower == range_.lower && r.upper == range_.upper)
        return;
    range_ = ClampRange(r);
    update();
    if (changed)
        changed();
}

void RangeBar::mouseReleaseEvent(QMouseEvent *) {
    dragging_ = 0;
}

} // namespace wd
