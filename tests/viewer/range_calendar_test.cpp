/*
 * Tests RangeCalendar, a month-grid widget for picking a run of consecutive days. The tests cover
 * where the grid's first cell falls for each first weekday, mouse drags within and across months,
 * and SetSelection. SetSelection reorders the ends, scrolls the view to the selection's month and
 * clamps the range to a maximum day count. The widget's size scales with the month grid. Drags use
 * real press, move and release events at points from PointOf, and DateAt is checked first so the
 * geometry maps back to the same dates.
 */
#include "components/range_calendar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace wd {
namespace {

// The first cell is the latest date on or before the 1st of the month whose weekday equals
// firstDay, with 0 as Sunday. For example, firstDay 3 (Wednesday) gives May 1 itself, while
// firstDay 4 (Thursday) backs up to April 25 rather than moving forward. The day 17 in the input
// plays no part.
TEST(RangeCalendar, FirstCellFollowsTheFirstDayOfWeek) {
    // May 2024 starts on a Wednesday.
    const QDate may(2024, 5, 17);
    const QDate want[] = {{2024, 4, 28}, {2024, 4, 29}, {2024, 4, 30}, {2024, 5, 1},
                          {2024, 4, 25}, {2024, 4, 26}, {2024, 4, 27}};
    for (int firstDay = 0; firstDay <= 6; ++firstDay)
        EXPECT_EQ(RangeCalendar::FirstCellDate(may, firstDay), want[firstDay]) << firstDay;
}

TEST(RangeCalendar, DragSelectsADayRangeAcrossMonths) {
    RangeCalendar cal;
    // Monday starts the week, and two months side by side keep both May 30 and June 3 visible.
    cal.SetFirstDayOfWeek(1);
    cal.SetMonthGrid(1, 2);
    cal.SetFirstMonth(QDate(2024, 5, 1));
    cal.show();
    QSignalSpy spy(&cal, &RangeCalendar::SelectionChanged);
    const QPoint from = cal.PointOf(QDate(2024, 5, 30));
    const QPoint to = cal.PointOf(QDate(2024, 6, 3));
    ASSERT_EQ(cal.DateAt(from), QDate(2024, 5, 30));
    ASSERT_EQ(cal.DateAt(to), QDate(2024, 6, 3));
    // The press is on the later date and the drag goes back to the earlier one, yet the selection
    // still comes out with start before end.
    QTest::mousePress(&cal, Qt::LeftButton, {}, to);
    // The move is built by hand so that its buttons field holds LeftButton, which marks it as a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(from), cal.mapToGlobal(QPointF(from)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&cal, &move);
    QTest::mouseRelease(&cal, Qt::LeftButton, {}, from);
    EXPECT_EQ(cal.SelectionStart(), QDate(2024, 5, 30));
    EXPECT_EQ(cal.SelectionEnd(), QDate(2024, 6, 3));
    // The whole gesture emits SelectionChanged exactly once, carrying the start date as its first
    // argument.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toDate(), QDate(2024, 5, 30));
}

TEST(RangeCalendar, SelectionBringsItsMonthIntoView) {
    RangeCalendar cal;
    cal.SetMonthGrid(1, 1);
    cal.SetFirstMonth(QDate(2024, 1, 1));
    // The ends are given in reverse and get swapped, and the view moves from January to March, the
    // selection's month.
    cal.SetSelection(QDate(2024, 3, 10), QDate(2024, 3, 4));
    EXPECT_EQ(cal.FirstMonth(), QDate(2024, 3, 1));
    EXPECT_EQ(cal.SelectionStart(), QDate(2024, 3, 4));
    EXPECT_EQ(cal.SelectionEnd(), QDate(2024, 3, 10));
    // Point (1,1) lies in the title row, which maps to no date, so DateAt returns an invalid
    // QDate.
    EXPECT_FALSE(cal.DateAt(QPoint(1, 1)).isValid()); // the title row
}

TEST(RangeCalendar, SizeFollowsTheMonthGrid) {
    RangeCalendar cal;
    cal.SetMonthGrid(2, 3);
    // Month sizes are in 96-DPI units, scaled by the logical DPI and truncated per month before
    // multiplying. A 2 by 3 grid is three month widths wide and two month heights tall, and shows
    // six months, the last five after the first.
    const double scale = cal.logicalDpiY() / 96.0;
    EXPECT_EQ(cal.width(), 3 * static_cast<int>(RangeCalendar::kMonthWidth * scale));
    EXPECT_EQ(cal.height(), 2 * static_cast<int>(RangeCalendar::kMonthHeight * scale));
    EXPECT_EQ(cal.LastMonth(), cal.FirstMonth().addMonths(5));
}

TEST(RangeCalendar, SelectionStopsAtTheDayLimit) {
    RangeCalendar cal;
    cal.SetMaxSelectionDays(400);
    // 2024 is a leap year, so 1 Jan 2024 to 3 Feb 2025 is 366 + 34 = 400 days counted inclusively.
    // 4 Feb gives 401 and is cut back to 3 Feb, keeping the earlier date. Reversed ends are
    // swapped first and then cut from the earlier date.
    struct Case {
        QDate first, last, start, end;
    } cases[] = {
        {{2024, 1, 1}, {2025, 2, 3}, {2024, 1, 1}, {2025, 2, 3}},   // 400 days
        {{2024, 1, 1}, {2025, 2, 4}, {2024, 1, 1}, {2025, 2, 3}},   // 401 cut to 400
        {{2025, 12, 31}, {2024, 1, 1}, {2024, 1, 1}, {2025, 2, 3}}, // either order
        {{2024, 3, 5}, {2024, 3, 5}, {2024, 3, 5}, {2024, 3, 5}},
    };
    for (const Case &c : cases) {
        cal.SetSelection(c.first, c.last);
        EXPECT_EQ(cal.SelectionStart(), c.start) << c.first.toString().toStdString();
        EXPECT_EQ(cal.SelectionEnd(), c.end) << c.first.toString().toStdString();
    }
}

// With a drag, the limit counts from the pressed date (May 10) towards the pointer. Dragging
// forward to May 20 with a limit of 3 gives May 10 to 12, and dragging back to May 2 gives May 8
// to 10, keeping the pressed end. SetSelection instead always keeps the earlier date.
TEST(RangeCalendar, ADragStopsAtTheDayLimitFromWhereItBegan) {
    RangeCalendar cal;
    cal.SetFirstDayOfWeek(0);
    cal.SetFirstMonth(QDate(2024, 5, 1));
    cal.SetMaxSelectionDays(3);
    cal.show();
    for (const auto &[to, start, end] :
         {std::tuple{QDate(2024, 5, 20), QDate(2024, 5, 10), QDate(2024, 5, 12)},
          std::tuple{QDate(2024, 5, 2), QDate(2024, 5, 8), QDate(2024, 5, 10)},
          std::tuple{QDate(2024, 5, 11), QDate(2024, 5, 10), QDate(2024, 5, 11)}}) {
        // Every pass presses again at May 10, so each drag replaces the previous selection.
        const QPoint from = cal.PointOf(QDate(2024, 5, 10));
        const QPoint at = cal.PointOf(to);
        QTest::mousePress(&cal, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), cal.mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&cal, &move);
        QTest::mouseRelease(&cal, Qt::LeftButton, {}, at);
        EXPECT_EQ(cal.SelectionStart(), start) << to.toString().toStdString();
        EXPECT_EQ(cal.SelectionEnd(), end) << to.toString().toStdString();
    }
}

} // namespace
} // namespace wd
