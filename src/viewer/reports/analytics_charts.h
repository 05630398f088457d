// The analytics tab's state and handlers: which sub-tab is active, the period, the minimum time,
// the trend class, the week windows and the note; it runs the computations over the viewer's
// analytics lines and hands the models to the three chart widgets the page hosts.
#pragma once

#include "viewer/reports/analytics_records.h"
#include "viewer/reports/app_analytics.h"
#include "viewer/reports/varn_analytics.h"

namespace wd {

struct ViewerContext;
class BubbleChartWidget;
class TrendChartView;
class VarnChartView;

enum class AnalyticsSubTab { Applications, Trend, VarnTrend };

class AnalyticsCharts {
public:
    AnalyticsCharts(ViewerContext &ctx, BubbleChartWidget *bubbles, TrendChartView *trend,
                    VarnChartView *varn);

    // What the page's lists and the main window's calendar say.
    void SetChecks(const UserSelection &users, const AppChecks &apps);
    void SetCalendar(CalendarRange range) { range_ = range; }
    void SetSubTab(AnalyticsSubTab tab) { tab_ = tab; }
    void SetNote(const QString &note) { note_ = note; }
    void SetTrendWindow(int lo, int hi);
    void SetVarnWindow(int lo, int hi);

    // The "Analytics" tab shown: the active sub-tab's computation and drawing.
    void AnalyticsShown();
    // The lists changed, or a sub-tab was chosen.
    void ListsChanged();

    void InitializeBalloonAnalytics();
    // Upload mode gives the per-item rows the service upload sends.
    void InitializeTrendAnalytics(bool uploadMode = false);
    void DisplayChange();
    void InitializeVarnAnalytics();
    void DisplayVarnChange();

    void PegtopTrackBar1Change(int minimumMinutes); // "Minimum Time (Min.)"
    void PegtopRadioGroup1Click(DisplayPeriod period);
    void RadioGroup1Click(AppClass cls);

    const ThisAppRecordList &ThisAppRecords() const { return appRows_; }
    ThisVarnRecordList &ThisVarnRecords() { return varnRows_; }
    int TrendUpper() const { return trendHi_; }
    int VarnUpper() const { return varnHi_; }

private:
    // Logs the lines that cannot be read whole, once per loaded set of lines.
    void LogLineFaults();

    ViewerContext &ctx_;
    BubbleChartWidget *bubbles_;
    TrendChartView *trend_;
    VarnChartView *varn_;

    AnalyticsSubTab tab_ = AnalyticsSubTab::Applications;
    UserSelection users_;
    AppChecks apps_;
    CalendarRange range_;
    DisplayPeriod period_ = DisplayPeriod::Calendar;
    AppClass trendClass_ = AppClass::All;
    int minimumMinutes_ = 15;
    int trendLo_ = 0, trendHi_ = 100;
    int varnLo_ = 0, varnHi_ = 100;
    QString note_;
    ThisAppRecordList appRows_;
    ThisVarnRecordList varnRows_;
    int checkedAppLines_ = -1, checkedVarnLines_ = -1;
};

} // namespace wd
