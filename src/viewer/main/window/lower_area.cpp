/*
 * Lays out the lower splitter with the calendar pane on the left and a host on the right, and
 * keeps the pickers and pane sizes in step with ViewerRegValues. The day pickers hold times of day
 * that the code converts to and from fractions of a day. The calendar is not in any layout. Each
 * time its pane is resized, the event filter moves the calendar below the picker row and then
 * calls calendarPaneResized_. ShowFront moves the host between the history pane, the chart pane
 * and any pages added with AddHostedPage.
 */
#include "viewer/main/window/lower_area.h"

#include "components/range_calendar.h"
#include "components/wrapping_row.h"
#include "platform/time/datetime.h"
#include "viewer/main/core/pane_widgets.h"
#include "viewer/main/history/history_pane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace wd {

namespace {

// Works in milliseconds into the day: 0.375 gives 32400000 ms, which is 9:00 AM. A value that
// rounds up to a whole day is clamped to 23:59:59.999 so it does not wrap to midnight.
QTime TimeOfFraction(double f) {
    const int ms = static_cast<int>(Round(Frac(f) * 86400000.0));
    return QTime(0, 0).addMSecs(std::clamp(ms, 0, 86399999));
}

// The inverse of TimeOfFraction: 9:00 gives 32400000 / 86400000 = 0.375, and midnight gives 0.
double FractionOfTime(QTime t) {
    return t.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// The calendar pane is widget 0 and the host is widget 1. Stretch on index 1 sends extra width to
// the host, and since children are not collapsible, neither pane can be dragged to nothing.
LowerArea::LowerArea(const ViewerContext &ctx, std::function<void()> calendarPaneResized, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent), calendarPaneResized_(std::move(calendarPaneResized)) {
    setObjectName("LowerSplitter");
    setChildrenCollapsible(false);
    BuildCalendarPane();
    BuildHost(ctx);
    addWidget(calendarPane_);
    addWidget(host_);
    setStretchFactor(1, 1);
}

void LowerArea::BuildCalendarPane() {
    calendarPane_ = NamedPane("CalendarPane", this);
    auto *cv = new QVBoxLayout(calendarPane_);
    cv->setContentsMargins(4, 4, 4, 4);
    cv->setSpacing(0);
    // "Day End" goes below "Day Start" in a narrow pane, so the pane never asks for both side by side.
    times_ = new WrappingRow;
    // Each picker is a label and time edit in their own box inside the wrapping row. The label's
    // minimum width is its hint so a narrow pane wraps the row instead of squeezing the caption.
    auto picker = [&](const QString &caption, const char *name) {
        auto *box = new QWidget(calendarPane_);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(caption, box);
        label->setMinimumWidth(label->sizeHint().width());
        row->addWidget(label);
        auto *edit = new QTimeEdit(box);
        edit->setObjectName(name);
        edit->setDisplayFormat("h:mm AP");
        row->addWidget(edit);
        times_->addWidget(box);
        return edit;
    };
    dayStart_ = picker(tr("Day Start"), "DayStart");
    dayEnd_ = picker(tr("Day End"), "DayEnd");
    cv->addLayout(times_);
    cv->addStretch(1);
    // Placed by hand below the pickers: the months it shows follow the pane, never the reverse.
    calendar_ = new RangeCalendar(calendarPane_);
    calendar_->setObjectName("Calendar");
    calendar_->SetMaxSelectionDays(kMaxCalendarDays);
    calendarPane_->installEventFilter(this);
}

void LowerArea::BuildHost(const ViewerContext &ctx) {
    host_ = NamedPane("LowerHost", this);
    auto *hv = new QVBoxLayout(host_);
    hv->setContentsMargins(0, 0, 0, 0);
    history_ = new HistoryPane(ctx, host_);
    hv->addWidget(history_);

    // The chart pane shares the host's layout with the history pane and starts hidden, so history
    // is on show first.
    chartPane_ = NamedPane("ChartPane", host_);
    auto *chv = new QVBoxLayout(chartPane_);
    chv->setContentsMargins(0, 0, 0, 0);
    chartHeader_ = CaptionLabel("", chartPane_);
    chartHeader_->setObjectName("ChartHeader");
    chv->addWidget(chartHeader_);
    auto *chart = NamedPane("Chart", chartPane_);
    chart->setFrameShape(QFrame::StyledPanel);
    chart->setAutoFillBackground(true);
    chart->setBackgroundRole(QPalette::Base);
    chv->addWidget(chart, 1);
    chartPane_->hide();
    hv->addWidget(chartPane_);
}

void LowerArea::ShowFront(QWidget *front) {
    // A null front, or one not in this list, leaves every pane and page hidden.
    std::vector<QWidget *> all{history_, chartPane_};
    all.insert(all.end(), pages_.begin(), pages_.end());
    for (QWidget *w : all)
        if (w != front)
            w->hide();
    if (front)
        front->show();
}

// The page is only recorded and hidden here; from then on ShowFront hides it whenever another
// front is chosen.
void LowerArea::AddHostedPage(QWidget *page) {
    pages_.push_back(page);
    page->hide();
}

void LowerArea::SetChartHeader(const QString &text) {
    chartHeader_->setText(text);
}

// Every call adds two new connections without removing the old ones, so calling it twice runs the
// callback twice per change.
void LowerArea::SetPickersChanged(const std::function<void()> &changed) {
    for (QTimeEdit *picker : {dayStart_, dayEnd_})
        connect(picker, &QTimeEdit::timeChanged, this, [changed] { changed(); });
}

QString LowerArea::ChartHeader() const {
    return chartHeader_->text();
}

double LowerArea::DayStart() const {
    return FractionOfTime(dayStart_->time());
}

double LowerArea::DayEnd() const {
    return FractionOfTime(dayEnd_->time());
}

void LowerArea::ShowRegValues(const ViewerRegValues &r) {
    // Each picker's change keeps both pickers' times in the values r may be: read both first.
    const double start = r.DayStart, end = r.DayEnd;
    dayStart_->setTime(TimeOfFraction(start));
    dayEnd_->setTime(TimeOfFraction(end));
    // The host gets the rest of the current width, at least 1. For example, a width of 800 and a
    // CalendarWidth of 200 give {200, 600}.
    setSizes({r.CalendarWidth, std::max(1, width() - r.CalendarWidth)});
}

void LowerArea::KeepRegValues(ViewerRegValues &r) const {
    r.DayStart = FractionOfTime(dayStart_->time());
    r.DayEnd = FractionOfTime(dayEnd_->time());
    // Hidden panes report no useful size, so their stored sizes stay as r already had them.
    if (calendarPane_->isVisible()) {
        r.CalendarWidth = calendarPane_->width();
        r.CalendarHeight = calendarPane_->height();
    }
    if (chartPane_->isVisible())
        r.TreeHeight = chartPane_->height();
    history_->KeepRegValues(r);
}

bool LowerArea::eventFilter(QObject *watched, QEvent *event) {
    if (watched == calendarPane_ && event->type() == QEvent::Resize) {
        // The pickers' rows for the new width: their layout has not been given it yet.
        const QMargins m = calendarPane_->layout()->contentsMargins();
        // A new width of 220 with margins of 4 on each side asks the row's height for 212. The
        // calendar then goes 8 pixels below the row.
        const int width = static_cast<QResizeEvent *>(event)->size().width() - m.left() - m.right();
        calendar_->move(m.left(), m.top() + times_->heightForWidth(width) + 8);
        calendarPaneResized_();
    }
    // Resize events are still passed on, so the pane's own handling is unchanged.
    return QSplitter::eventFilter(watched, event);
}

} // namespace wd
