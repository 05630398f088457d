/*
 * Paints a scrolled grid of day rows under a fixed header row of hours, and shortens the hour
 * headers to the longest form that fits a column. Row height follows the scale, column width
 * shares the viewport right of the day column evenly among the hours, and the vertical scroll bar
 * counts day rows. Setters that change rows or scale recompute the scroll range. Bars become
 * pixels only when painted or asked for through BarRect, using the owner's mapper and the current
 * column width.
 */
#include "components/hour_grid.h"

#include <QFontMetrics>
#include <QPainter>

#include <QScrollBar>
#include <algorithm>

#include <cmath>

namespace wd {

namespace {
// Form 0 "8:00 AM", 1 "8 AM", 2 "8".
QString HourHeaderForm(const QString &text, int form) {
    if (form == 0)
        return text;
    // The minutes are always "00": the hour and its half of the day say the same.
    QString shorter = text;
    // Example: "8:00 AM" has one leading digit and a space at 4, so ":00" is removed to give "8
    // AM", and form 2 cuts at the space to give "8". Text without a space ends at its length, so
    // "14:00" becomes "14".
    qsizetype digits = 0;
    while (digits < shorter.size() && shorter[digits].isDigit())
        ++digits;
    const qsizetype space = shorter.indexOf(' ');
    const qsizetype end = space > 0 ? space : shorter.size();
    if (digits > 0 && end > digits)
        shorter.remove(digits, end - digits);
    if (form == 1)
        return shorter;
    return shorter.left(shorter.indexOf(' ') > 0 ? shorter.indexOf(' ') : shorter.size());
}
} // namespace

QString FitHourHeader(const QString &text, const std::function<int(const QString &)> &textWidth, int room) {
    // front() exists because FitHourHeaders returns one entry per text.
    return FitHourHeaders({text}, textWidth, room).front();
}

QStringList FitHourHeaders(const QStringList &texts, const std::function<int(const QString &)> &textWidth,
                           int room) {
    // Forms 0 and 1 are tried for the whole row, and the first in which every header fits wins.
    // Otherwise form 2 is returned even if it still does not fit.
    for (int form = 0; form < 2; ++form) {
        QStringList shown;
        for (const QString &t : texts)
            shown << HourHeaderForm(t, form);
        if (std::all_of(shown.begin(), shown.end(), [&](const QString &t) { return textWidth(t) <= room; }))
            return shown;
    }
    QStringList shortest;
    for (const QString &t : texts)
        shortest << HourHeaderForm(t, 2);
    return shortest;
}

HourGrid::HourGrid(QWidget *parent) : QAbstractScrollArea(parent) {
    setObjectName("HourGrid");
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setToolTip(tr("Right click for options"));
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void HourGrid::SetHeaders(const QStringList &hourHeaders) {
    headers_ = hourHeaders;
    viewport()->update();
}

void HourGrid::SetRows(const QStringList &dayLabels) {
    rows_ = dayLabels;
    UpdateScrollRange();
    viewport()->update();
}

void HourGrid::SetBars(std::vector<Bar> bars) {
    bars_ = std::move(bars);
    viewport()->update();
}

void HourGrid::SetBarMapper(BarMapper mapper) {
    mapper_ = std::move(mapper);
    viewport()->update();
}

void HourGrid::SetScale(double scale) {
    scale_ = scale > 0 ? scale : 1.0;
    UpdateScrollRange();
    viewport()->update();
}

int HourGrid::ColumnWidth() const {
    const int hours = static_cast<int>(headers_.size());
    // Integer division leaves spare pixels at the right, and the width is at least 1. Example: a
    // viewport of 796 with 24 hours gives (796-76)/24 = 30.
    return hours > 0 ? std::max(1, (viewport()->width() - kDayColumnWidth) / hours) : 1;
}

int HourGrid::RowHeight() const {
    // Example: scale 1.5 gives 21 pixels.
    return static_cast<int>(std::lround(14 * scale_));
}

int HourGrid::RowTop(int row) const {
    // The +1 skips the header row. Example: h = 14, scroll value 3 and row 5 give 14*3 = 42.
    return RowHeight() * (row + 1 - verticalScrollBar()->value());
}

QRect HourGrid::BarRect(const Bar &bar) const {
    if (!mapper_ || bar.row < 0 || bar.row >= RowCount())
        return {};
    const std::optional<std::pair<int, int>> x = mapper_(bar.start, bar.end, ColumnWidth());
    if (!x)
        return {};
    const int cellTop = RowTop(bar.row);
    // At scale 1 a bar covers pixels 2 to 12 of its 14-pixel row, leaving gaps between rows.
    const int top = cellTop + static_cast<int>(std::lround(2 * scale_));
    const int bottom = cellTop + static_cast<int>(std::lround(12 * scale_));
    // Hidden under the header row.
    if (top <= RowHeight() - 2)
        return {};
    // QPoint corners are inclusive, so subtracting 1 gives a width of right minus left. Example:
    // left 100 and right 130 give a width of 30.
    return QRect(QPoint(x->first, top), QPoint(x->second - 1, bottom - 1));
}

void HourGrid::UpdateScrollRange() {
    // Visible rows are the viewport height over the row height minus the header row, at least 1.
    // Example: 300/14 = 21, minus 1 is 20, so 50 rows give a range of 0 to 30.
    const int visible = std::max(1, viewport()->height() / std::max(1, RowHeight()) - 1);
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - visible));
    verticalScrollBar()->setPageStep(visible);
}

void HourGrid::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// Only repaints, because painting derives every position from the scroll value.
void HourGrid::scrollContentsBy(int, int) {
    viewport()->update();
}

void HourGrid::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    const int h = RowHeight(), w = ColumnWidth(), width = viewport()->width();
    const QColor line = palette().color(QPalette::Mid);
    const QColor fixed = palette().color(QPalette::Button);
    QFont f = font();
    f.setPixelSize(std::max(8, h - 3));
    p.setFont(f);
    // Day rows first, the header row over them.
    for (int r = verticalScrollBar()->value(); r < RowCount(); ++r) {
        const int top = RowTop(r);
        // Stops at the first row that starts below the viewport.
        if (top > viewport()->height())
            break;
        p.fillRect(0, top, kDayColumnWidth, h, fixed);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(QRect(2, top, kDayColumnWidth - 4, h), Qt::AlignVCenter | Qt::AlignLeft, rows_[r]);
        p.setPen(line);
        p.drawLine(0, top + h - 1, width, top + h - 1);
    }
    p.setPen(line);
    // c runs up to the header count, so a line closes the last column. The -1 puts each line on
    // the last pixel of a cell.
    for (int c = 0; c <= static_cast<int>(headers_.size()); ++c) {
        const int x = kDayColumnWidth + c * w - 1;
        p.drawLine(x, 0, x, viewport()->height());
    }
    for (const Bar &bar : bars_) {
        const QRect r = BarRect(bar);
        // Bars are clipped to the area right of the day column and below the header, so they never
        // cover labels.
        if (!r.isEmpty())
            p.fillRect(
                r.intersected(QRect(kDayColumnWidth, h, width - kDayColumnWidth, viewport()->height())),
                bar.color);
    }
    // Filled after rows and bars, covering whatever was drawn under the header band.
    p.fillRect(0, 0, width, h, fixed);
    p.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics metrics(f);
    const auto textWidth = [&metrics](const QString &t) { return metrics.horizontalAdvance(t); };
    // w - 2 leaves a pixel free on each side of a header.
    const QStringList shown = FitHourHeaders(headers_, textWidth, w - 2);
    for (int c = 0; c < static_cast<int>(shown.size()); ++c)
        p.drawText(QRect(kDayColumnWidth + c * w, 0, w, h), Qt::AlignCenter, shown[c]);
    p.setPen(line);
    p.drawLine(0, h - 1, width, h - 1);
}

} // namespace wd
