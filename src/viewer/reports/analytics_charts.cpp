/*
 * Holds the analytics page's settings and result rows and drives its three charts. The Set methods
 * only store values. ListsChanged, which AnalyticsShown calls, runs the active sub-tab's
 * computation into appRows_ or varnRows_ and then its drawing. Each control handler changes one
 * setting and redoes what that setting affects. Every computation logs faulty lines first. A null
 * chart widget skips only the drawing, so the rows and the clamped upper handles are still there
 * for the getters.
 */
#include "viewer/reports/analytics_charts.h"

#include "viewer/main/core/viewer_context.h"
#include "viewer/reports/analytics_line_faults.h"
#include "viewer/reports/bubble_chart.h"
#include "viewer/reports/trend_chart.h"
#include "viewer/reports/varn_chart.h"

namespace wd {

AnalyticsCharts::AnalyticsCharts(ViewerContext &ctx, BubbleChartWidget *bubbles, TrendChartView *trend,
                                 VarnChartView *varn)
    : ctx_(ctx), bubbles_(bubbles), trend_(trend), varn_(varn) {}

void AnalyticsCharts::SetChecks(const UserSelection &users, const AppChecks &apps) {
    users_ = users;
    apps_ = apps;
}

void AnalyticsCharts::SetTrendWindow(int lo, int hi) {
    trendLo_ = lo;
    trendHi_ = hi;
}

void AnalyticsCharts::SetVarnWindow(int lo, int hi) {
    varnLo_ = lo;
    varnHi_ = hi;
}

void AnalyticsCharts::AnalyticsShown() {
    ListsChanged();
}

void AnalyticsCharts::LogLineFaults() {
    // The counts start at -1, so the first call checks even empty lists; after that, the check
    // runs again only when either list's count differs from the one last checked.
    if (checkedAppLines_ == ctx_.AppAnalyticsLines.Count() &&
        checkedVarnLines_ == ctx_.VarnAnalyticsLines.Count())
        return;
    checkedAppLines_ = ctx_.AppAnalyticsLines.Count();
    checkedVarnLines_ = ctx_.VarnAnalyticsLines.Count();
    for (const std::string &fault : AnalyticsLineFaults(ctx_.AppAnalyticsLines, ctx_.VarnAnalyticsLines))
        ctx_.common.log.AppendLogLine(fault);
}

void AnalyticsCharts::ListsChanged() {
    switch (tab_) {
    case AnalyticsSubTab::Applications:
        InitializeBalloonAnalytics();
        DisplayChange();
        break;
    case AnalyticsSubTab::Trend:
        InitializeTrendAnalytics();
        DisplayChange();
        break;
    case AnalyticsSubTab::VarnTrend:
        InitializeVarnAnalytics();
        DisplayVarnChange();
        break;
    }
}

void AnalyticsCharts::InitializeBalloonAnalytics() {
    LogLineFaults();
    appRows_ = wd::InitializeBalloonAnalytics(ctx_.AppAnalyticsLines, ctx_.UserTable, users_, ctx_.AppRecords,
                                              apps_, period_, range_);
}

void AnalyticsCharts::InitializeTrendAnalytics(bool uploadMode) {
    LogLineFaults();
    appRows_ = wd::InitializeTrendAnalytics(ctx_.AppAnalyticsLines, ctx_.UserTable, users_, ctx_.AppRecords,
                                            trendClass_, uploadMode);
    // The trend window's upper handle may not pass the last row: 100 with 12 rows becomes 11, and
    // no rows give 0.
    trendHi_ = AdjustedUpperHandle(trendHi_, appRows_.size());
}

void AnalyticsCharts::DisplayChange() {
    const QString unread = QString::fromStdString(ctx_.AppAnalyticsUnreadable);
    // Only the Trend sub-tab draws the trend chart; any other tab draws the bubble chart from
    // appRows_.
    if (tab_ == AnalyticsSubTab::Trend) {
        if (trend_) {
            trend_->SetUnreadNote(unread);
            trend_->SetModel(
                BuildTrendChart(appRows_, TrendView{minimumMinutes_, trendClass_, trendLo_, trendHi_, note_,
                                                    users_, ctx_.clock->Now(), ctx_.reg.CalendarFirstDay}));
        }
        return;
    }
    if (!bubbles_)
        return;
    BubbleChartModel model = BuildBubbleChart(appRows_, minimumMinutes_, apps_, period_, range_);
    // The unreadable file's text replaces the empty note only when the model has one, that is when
    // there is nothing to draw; a model with bubbles keeps no note.
    if (!unread.isEmpty() && !model.EmptyNote.isEmpty())
        model.EmptyNote = unread;
    bubbles_->SetModel(model);
}

void AnalyticsCharts::InitializeVarnAnalytics() {
    LogLineFaults();
    varnRows_ = wd::InitializeVarnAnalytics(ctx_.VarnAnalyticsLines, ctx_.UserTable, users_,
                                            ctx_.clock->Now(), ctx_.reg.CalendarFirstDay);
    varnHi_ = AdjustedUpperHandle(varnHi_, varnRows_.size());
}

void AnalyticsCharts::DisplayVarnChange() {
    VarnChartModel model = wd::DisplayVarnChange(varnRows_, varnLo_, varnHi_, note_, users_);
    if (!varn_)
        return;
    // The widget gets the unread note of the usage lines ahead of the model it goes with.
    varn_->SetUnreadNote(QString::fromStdString(ctx_.VarnAnalyticsUnreadable));
    varn_->SetModel(model);
}

void AnalyticsCharts::PegtopTrackBar1Change(int minimumMinutes) {
    minimumMinutes_ = minimumMinutes;
    if (bubbles_)
        bubbles_->ClearTitle();
    // Only the drawing is redone, after the bubble title was cleared: the minimum filters rows
    // when the model is built, so the rows stay as they are.
    DisplayChange();
}

void AnalyticsCharts::PegtopRadioGroup1Click(DisplayPeriod period) {
    period_ = period;
    // The period filters the weeks of the per-application rows only, so only the Applications tab
    // recomputes them; on any other tab just the drawing is redone.
    if (tab_ == AnalyticsSubTab::Applications)
        InitializeBalloonAnalytics();
    DisplayChange();
}

void AnalyticsCharts::RadioGroup1Click(AppClass cls) {
    trendClass_ = cls;
    // The class decides which programs the trend rows take, so they are recomputed whatever tab is
    // active, and the upper handle is clamped again.
    InitializeTrendAnalytics();
    DisplayChange();
}

} // namespace wd
