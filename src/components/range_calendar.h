// A month calendar showing several months side by side and below each other, with week numbers,
// a chosen first day of the week and a range of days selected by dragging.
#pragma once

#include <QDate>
#include <QWidget>

namespace wd {

class RangeCalendar : public QWidget {
    Q_OBJECT
public:
    explicit RangeCalendar(QWidget *parent = nullptr);

    // 0 Sunday .. 6 Saturday.
    void SetFirstDayOfWeek(int day);
    int FirstDayOfWeek() const { return firstDay_; }
    void SetMonthGrid(int rows, int columns);
    int MonthRows() const { return rows_; }
    int MonthColumns() const { return columns_; }
    // The top-left month; the others follow it.
    void SetFirstMonth(QDate anyDayOfMonth);
    QDate FirstMonth() const { return firstMonth_; }
    QDate LastMonth() const { return firstMonth_.addMonths(rows_ * columns_ - 1); }
    void SetToday(QDate today);
    // Selects first..last (in either order) and brings the first day into view.
    void SetSelection(QDate first, QDate last);
    QDate SelectionStart() const { return selStart_; }
    QDate SelectionEnd() const { return selEnd_; }
    void SetWeekNumbers(bool on);
    // At most this many days are selected (0: no limit); a longer drag or range stops there.
    void SetMaxSelectionDays(int days) { maxDays_ = days; }
    int MaxSelectionDays() const { return maxDays_; }

    // One month at 96 dots per inch; the widget is rows x columns of these.
    static constexpr int kMonthWidth = 197;
    static constexpr int kMonthHeight = 153;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The date in the top-left cell of a month's grid.
    static QDate FirstCellDate(QDate month, int firstDay);
    // The day under a point, invalid when none (title rows, blanks, outside).
    QDate DateAt(QPoint p) const;
    // Centre of a day's cell, for tests driving the mouse.
    QPoint PointOf(QDate day) const;

signals:
    void SelectionChanged(QDate first, QDate last);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect MonthRect(int index) const;
    QRectF DayRect(const QRect &month, int row, int column) const;
    QRect PrevArrow() const;
    QRect NextArrow() const;
    void PaintMonth(class QPainter &p, const QRect &r, QDate month) const;

    int firstDay_ = 0;
    int rows_ = 1, columns_ = 1;
    bool weekNumbers_ = true;
    QDate firstMonth_;
    QDate today_;
    QDate selStart_, selEnd_;
    QDate dragAnchor_;
    int maxDays_ = 0;
};

} // namespace wd
