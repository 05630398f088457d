/*
 * Paints rows_ x columns_ consecutive months starting at firstMonth_, and turns presses and drags
 * into a selected range of days. Each month is an 8 x 8 grid: a title row, a weekday row and six
 * week rows, with a week-number column and seven day columns. MonthRect, DayRect, DateAt and
 * PointOf all compute from the widget's current size, so painting and hit testing agree. A press
 * on a day sets dragAnchor_ and a one-day selection, moves stretch the selection from the anchor
 * within maxDays_, and a release clears the anchor and emits SelectionChanged. SetSelection
 * changes the range without emitting anything.
 */
#include "components/range_calendar.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace wd {

namespace {
constexpr int kColumns = 8; // week number + seven days
constexpr int kRows = 8;    // title, weekday names, six weeks
} // namespace

RangeCalendar::RangeCalendar(QWidget *parent) : QWidget(parent) {
    // today_ is read from the clock once here; SetToday replaces it.
    today_ = QDate::currentDate();
    firstMonth_ = QDate(today_.year(), today_.month(), 1);
    selStart_ = selEnd_ = today_;
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RangeCalendar::SetFirstDayOfWeek(int day) {
    // Out-of-range days are clamped, so 9 becomes 6 (Saturday).
    firstDay_ = std::clamp(day, 0, 6);
    update();
}

void RangeCalendar::SetMonthGrid(int rows, int columns) {
    rows_ = std::max(1, rows);
    columns_ = std::max(1, columns);
    // The widget is fixed at the grid's size, so each month keeps the size sizeHint gives it.
    setFixedSize(sizeHint());
    update();
}

void RangeCalendar::SetFirstMonth(QDate anyDayOfMonth) {
    if (!anyDayOfMonth.isValid())
        return;
    firstMonth_ = QDate(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    update();
}

void RangeCalendar::SetToday(QDate today) {
    today_ = today;
    update();
}

void RangeCalendar::SetSelection(QDate first, QDate last) {
    if (!first.isValid() || !last.isValid())
        return;
    if (last < first)
        std::swap(first, last);
    // An over-long range is cut at its end and keeps first. For example, with a limit of 7, 1..20
    // March becomes 1..7 March.
    if (maxDays_ > 0 && first.daysTo(last) >= maxDays_)
        last = first.addDays(maxDays_ - 1);
    selStart_ = first;
    selEnd_ = last;
    // The view moves only when first is before the first shown month or after the last shown day;
    // LastMonth().addMonths(1).addDays(-1) is that last day.
    if (first < firstMonth_ || first > LastMonth().addMonths(1).addDays(-1))
        SetFirstMonth(first);
    update();
}

void RangeCalendar::SetWeekNumbers(bool on) {
    weekNumbers_ = on;
    update();
}

QSize RangeCalendar::sizeHint() const {
    // Scales by logical DPI against 96 and truncates per month before multiplying. At 144 DPI one
    // month is 295 x 229.
    const double scale = logicalDpiY() / 96.0;
    return {static_cast<int>(kMonthWidth * scale) * columns_, static_cast<int>(kMonthHeight * scale) * rows_};
}

QSize RangeCalendar::minimumSizeHint() const {
    return sizeHint();
}

QDate RangeCalendar::FirstCellDate(QDate month, int firstDay) {
    const QDate first(month.year(), month.month(), 1);
    const int dow = first.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7; here Sunday 0
    // Steps back by the number of days the 1st lies after firstDay. For example, a 1st on a
    // Wednesday (3) with Monday first (1) goes back 2 days.
    return first.addDays(-((dow - firstDay + 7) % 7));
}

QRect RangeCalendar::MonthRect(int index) const {
    // Integer division: leftover pixels at the right and bottom belong to no month, and DateAt
    // finds nothing there.
    const int w = width() / columns_, h = height() / rows_;
    return {(index % columns_) * w, (index / columns_) * h, w, h};
}

QRectF RangeCalendar::DayRect(const QRect &month, int row, int column) const {
    const double cw = month.width() / double(kColumns), rh = month.height() / double(kRows);
    return {month.left() + column * cw, month.top() + row * rh, cw, rh};
}

QRect RangeCalendar::PrevArrow() const {
    const QRect m = MonthRect(0);
    // Each arrow box is one grid row high and twice that wide.
    return {m.left(), m.top(), m.height() / kRows * 2, m.height() / kRows};
}

QRect RangeCalendar::NextArrow() const {
    // The next arrow sits on the last month of the top row, not on the last month shown.
    const QRect m = MonthRect(columns_ - 1);
    const int w = m.height() / kRows * 2;
    return {m.right() - w, m.top(), w, m.height() / kRows};
}

QDate RangeCalendar::DateAt(QPoint p) const {
    for (int i = 0; i < rows_ * columns_; ++i) {
        const QRect m = MonthRect(i);
        if (!m.contains(p))
            continue;
        const double cw = m.width() / double(kColumns), rh = m.height() / double(kRows);
        const int col = static_cast<int>((p.x() - m.left()) / cw);
        const int row = static_cast<int>((p.y() - m.top()) / rh);
        // The title row, the weekday row and the week-number column hold no date.
        if (row < 2 || col < 1 || col >= kColumns || row >= kRows)
            return {};
        const QDate month = firstMonth_.addMonths(i);
        const QDate day = FirstCellDate(month, firstDay_).addDays((row - 2) * 7 + (col - 1));
        // Cells belonging to neighbouring months are blank, so they give an invalid date.
        return day.month() == month.month() ? day : QDate();
    }
    return {};
}

QPoint RangeCalendar::PointOf(QDate day) const {
    for (int i = 0; i < rows_ * columns_; ++i) {
        const QDate month = firstMonth_.addMonths(i);
        if (day.year() != month.year() || day.month() != month.month())
            continue;
        // offset counts days from the grid's first cell. For example, offset 9 is row 3 (the
        // second week), column 3.
        const int offset = static_cast<int>(FirstCellDate(month, firstDay_).daysTo(day));
        return DayRect(MonthRect(i), 2 + offset / 7, 1 + offset % 7).center().toPoint();
    }
    // (-1, -1) means the day is in none of the shown months.
    return {-1, -1};
}

void RangeCalendar::PaintMonth(QPainter &p, const QRect &r, QDate month) const {
    const QPalette &pal = palette();
    // Title bar.
    const QRectF title = DayRect(r, 0, 0).united(DayRect(r, 0, kColumns - 1)).adjusted(2, 1, -2, -1);
    p.fillRect(title, pal.color(QPalette::Button));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(QPalette::ButtonText));
    // QLocale::c() gives English month names whatever the user's locale, matching the fixed
    // weekday abbreviations below.
    p.drawText(title, Qt::AlignCenter,
               QLocale::c().standaloneMonthName(month.month()) + " " + QString::number(month.year()));
    p.setFont(font());
    // Weekday names.
    static const char *names[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    p.setPen(pal.color(QPalette::PlaceholderText));
    if (weekNumbers_)
        p.drawText(DayRect(r, 1, 0), Qt::AlignCenter, "Wk");
    p.setPen(pal.color(QPalette::Text));
    for (int c = 0; c < 7; ++c)
        p.drawText(DayRect(r, 1, c + 1), Qt::AlignCenter, names[(firstDay_ + c) % 7]);
    const QRectF rule = DayRect(r, 1, 1).united(DayRect(r, 1, kColumns - 1));
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(rule.bottomLeft(), rule.bottomRight());
    // Days.
    const QDate start = FirstCellDate(month, firstDay_);
    // Six rows cover any month. Rows with no day of this month draw nothing, and rowHasDay keeps
    // the week number off them.
    for (int w = 0; w < 6; ++w) {
        const QDate rowStart = start.addDays(w * 7);
        bool rowHasDay = false;
        for (int c = 0; c < 7; ++c) {
            const QDate day = rowStart.addDays(c);
            if (day.month() != month.month())
                continue;
            rowHasDay = true;
            const QRectF cell = DayRect(r, w + 2, c + 1);
            // The test compares whole dates, so a range that spans months is highlighted in each
            // month it touches.
            const bool selected = day >= selStart_ && day <= selEnd_;
            if (selected)
                p.fillRect(cell.adjusted(0, 1, 0, -1), pal.color(QPalette::Highlight));
            p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
            p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
            if (day == today_) {
                p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 1));
                p.drawRect(cell.adjusted(1, 1, -2, -2));
            }
        }
        if (weekNumbers_ && rowHasDay) {
            // ISO week of the row's Thursday (or the nearest day the row holds).
            const QDate thursday = rowStart.addDays((4 - (firstDay_ % 7) + 7) % 7);
            p.setPen(pal.color(QPalette::PlaceholderText));
            p.drawText(DayRect(r, w + 2, 0), Qt::AlignCenter, QString::number(thursday.weekNumber()));
        }
    }
}

void RangeCalendar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), palette().color(QPalette::Base));
    for (int i = 0; i < rows_ * columns_; ++i)
        PaintMonth(p, MonthRect(i), firstMonth_.addMonths(i));
    // Month arrows on the first and last title bar.
    p.setPen(palette().color(QPalette::ButtonText));
    // The arrows are drawn after all the months, so they sit on top of the title bars.
    p.drawText(PrevArrow(), Qt::AlignCenter, QStringLiteral("\u25C0"));
    p.drawText(NextArrow(), Qt::AlignCenter, QStringLiteral("\u25B6"));
}

void RangeCalendar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (PrevArrow().contains(pos)) {
        SetFirstMonth(firstMonth_.addMonths(-1));
        return;
    }
    if (NextArrow().contains(pos)) {
        SetFirstMonth(firstMonth_.addMonths(1));
        return;
    }
    const QDate day = DateAt(pos);
    if (!day.isValid())
        return;
    // The press anchors the drag and collapses the selection to this day; nothing is emitted until
    // release.
    dragAnchor_ = day;
    selStart_ = selEnd_ = day;
    update();
}

void RangeCalendar::mouseMoveEvent(QMouseEvent *event) {
    // The anchor is invalid unless a press landed on a day, so moves after a press on an arrow or
    // a blank are ignored.
    if (!dragAnchor_.isValid() || !(event->buttons() & Qt::LeftButton))
        return;
    const QDate day = DateAt(event->position().toPoint());
    // A pointer over a blank or a header keeps the last selection.
    if (!day.isValid())
        return;
    QDate reach = day;
    // The day dragged to stays within the limit, counted from where the drag began.
    if (maxDays_ > 0 && std::abs(dragAnchor_.daysTo(day)) >= maxDays_)
        reach = dragAnchor_.addDays(day < dragAnchor_ ? -(maxDays_ - 1) : maxDays_ - 1);
    selStart_ = std::min(dragAnchor_, reach);
    selEnd_ = std::max(dragAnchor_, reach);
    update();
}

void RangeCalendar::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !dragAnchor_.isValid())
        return;
    // Clearing the anchor ends the drag, so later moves without a press change nothing.
    dragAnchor_ = QDate();
    emit SelectionChanged(selStart_, selEnd_);
}

} // namespace wd
