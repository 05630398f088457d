// The lower area of the main window: the calendar pane (day start and end, month calendar) beside
// a host that shows the history pane, the chart pane or a hosted page (options, reports).
#pragma once

#include "viewer/main/core/viewer_context.h"

#include <QSplitter>

#include <functional>
#include <vector>

class QLabel;
class QTimeEdit;

namespace wd {

class HistoryPane;
class RangeCalendar;
class WrappingRow;

class LowerArea : public QSplitter {
public:
    // calendarPaneResized is called after the calendar has been placed in its resized pane.
    LowerArea(const ViewerContext &ctx, std::function<void()> calendarPaneResized, QWidget *parent);

    // Brings one of the host's panes or pages to the front and hides the others (nullptr: none).
    void ShowFront(QWidget *front);
    // The pages the host shows besides its own panes.
    void AddHostedPage(QWidget *page);
    void SetChartHeader(const QString &text);
    QString ChartHeader() const;
    // Called when either time picker changes.
    void SetPickersChanged(const std::function<void()> &changed);
    // The time pickers as fractions of a day.
    double DayStart() const;
    double DayEnd() const;

    void ShowRegValues(const ViewerRegValues &r);
    void KeepRegValues(ViewerRegValues &r) const;

    QWidget *CalendarPane() const { return calendarPane_; }
    RangeCalendar *Calendar() const { return calendar_; }
    QWidget *Host() const { return host_; }
    HistoryPane *History() const { return history_; }
    QWidget *ChartPane() const { return chartPane_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildCalendarPane();
    void BuildHost(const ViewerContext &ctx);

    std::function<void()> calendarPaneResized_;
    QWidget *calendarPane_ = nullptr;
    WrappingRow *times_ = nullptr;
    QTimeEdit *dayStart_ = nullptr;
    QTimeEdit *dayEnd_ = nullptr;
    RangeCalendar *calendar_ = nullptr;
    QWidget *host_ = nullptr;
    HistoryPane *history_ = nullptr;
    QWidget *chartPane_ = nullptr;
    QLabel *chartHeader_ = nullptr;
    std::vector<QWidget *> pages_;
};

} // namespace wd
