// The "Analytics" tab's charts on the page: the bubbles, the trend and the score in the display
// slots, the minimum-time track bar, the period and trend-class groups, and the hooks that run
// the computations with the page's lists, the calendar's period and the week windows.
#include "components/range_bar.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/reports/analytics_charts.h"
#include "viewer/reports/analytics_upload_rows.h"
#include "viewer/reports/bubble_chart.h"
#include "viewer/reports/reports_form.h"
#include "viewer/reports/teskavon_tab.h"
#include "viewer/reports/trend_chart.h"
#include "viewer/reports/varn_chart.h"

#include <QAbstractAxis>
#include <QButtonGroup>
#include <QChart>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wd {

namespace {

// Builds the Analytics tab's three charts into the display slots and connects the page's controls
// to an AnalyticsCharts object, which does the computing. Every control handler and hook calls
// SyncAnalytics first, so a computation always sees the current application checks, user
// selection, calendar period, sub-tab, note and both week windows. The hooks are stored in the
// form's analytics member, where the form's other code calls each one only if it is set. After a
// trend or Varn computation, the matching range bar is bounded again to the new row count. SubTab
// follows the order in which BuildAnalyticsTab adds the sub-tabs to pageControl2_.
enum SubTab { Applications = 0, Trend, VarnTrend };

// Step of the minimum-time slider in minutes; the slider's value handler snaps every value to a
// multiple of it.
constexpr int kMinimumStep = 5;

// Each button's id in the group is its index in items, and the click handlers map ids back to
// choices by that index. Only the first button starts checked, so an empty items list gives a
// group with nothing checked.
QButtonGroup *RadioGroup(QGroupBox *box, const char *name, const std::vector<QString> &items) {
    auto *group = new QButtonGroup(box);
    group->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    for (size_t i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        b->setChecked(i == 0);
        group->addButton(b, static_cast<int>(i));
        layout->addWidget(b);
    }
    layout->addStretch(1);
    return group;
}

// A null view is ignored. Both axis directions are switched, so the two flags fully decide which
// grid lines the chart shows.
void ShowGrid(AnalyticsChartView *view, bool horizontal, bool vertical) {
    if (!view)
        return;
    // Lines across come from the value axis, lines up from the week axis.
    for (QAbstractAxis *axis : view->chart()->axes(Qt::Vertical))
        axis->setGridLineVisible(horizontal);
    for (QAbstractAxis *axis : view->chart()->axes(Qt::Horizontal))
        axis->setGridLineVisible(vertical);
}

} // namespace

// Needs slot3_, slot4_, slot5_ and both range bars from BuildDisplayPages, and appTools_ and
// pageControl2_ from BuildAnalyticsTab. The constructor calls those two first.
void TReportsForm::BuildAnalyticsCharts() {
    bubbles_ = new BubbleChartWidget(slot3_);
    bubbles_->setObjectName("BubbleChart");
    slot3_->layout()->addWidget(bubbles_);
    trendView_ = new TrendChartView(slot4_);
    trendView_->setObjectName("TrendChart");
    slot4_->layout()->addWidget(trendView_);
    varnView_ = new VarnChartView(slot5_);
    varnView_->setObjectName("VarnChart");
    slot5_->layout()->addWidget(varnView_);
    // The charts object receives the three views and draws into them; every hook below reaches
    // them through charts_.
    charts_ = std::make_unique<AnalyticsCharts>(ctx_, bubbles_, trendView_, varnView_);
    // Until the first computation the windows end at the last week.
    rangeBar1_->SetRange({0, 100, 100});
    rangeBar2_->SetRange({0, 100, 100});

    auto *tools = new QVBoxLayout(appTools_);
    tools->setContentsMargins(6, 0, 0, 0);
    auto *caption = new QLabel(tr("Minimum Time (Min.)"), appTools_);
    tools->addWidget(caption);
    trackBar1_ = new QSlider(Qt::Horizontal, appTools_);
    trackBar1_->setObjectName("PegtopTrackBar1");
    // The range is 0 to 600 minutes, with a page step and a tick every 60.
    trackBar1_->setRange(0, 600);
    trackBar1_->setSingleStep(kMinimumStep);
    trackBar1_->setPageStep(60);
    trackBar1_->setTickInterval(60);
    trackBar1_->setTickPosition(QSlider::TicksBelow);
    // The value is set before the handler is connected, so no computation runs while the form is
    // being built.
    trackBar1_->setValue(15);
    trackBar1_->setMinimumWidth(ctx_.scaled(160));
    tools->addWidget(trackBar1_);
    trackLabel_ = new QLabel(appTools_);
    trackLabel_->setObjectName("PegtopTrackBar1Value");
    trackLabel_->setText(QString::number(trackBar1_->value()));
    tools->addWidget(trackLabel_);
    connect(trackBar1_, &QSlider::valueChanged, this, [this](int value) {
        // Rounds to the nearest multiple of 5: 17 gives (17+2)/5*5 = 15, and 18 gives 20. Setting
        // the snapped value fires this handler again with a multiple, so only that second call
        // updates the label and recomputes.
        const int stepped = (value + kMinimumStep / 2) / kMinimumStep * kMinimumStep;
        if (stepped != value) {
            trackBar1_->setValue(stepped);
            return;
        }
        trackLabel_->setText(QString::number(value));
        SyncAnalytics();
        charts_->PegtopTrackBar1Change(value);
    });
    auto *period = new QGroupBox(tr("Display Period"), appTools_);
    period->setObjectName("PegtopRadioGroup1");
    // Id 0 is Calendar, which starts checked, and id 1 is YTD; the handler turns any id other than
    // 1 into Calendar.
    periodGroup_ = RadioGroup(period, "PegtopRadioGroup1Buttons", {tr("Calendar"), tr("YTD")});
    tools->addWidget(period);
    tools->addStretch(1);
    connect(periodGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        SyncAnalytics();
        charts_->PegtopRadioGroup1Click(id == 1 ? DisplayPeriod::YearToDate : DisplayPeriod::Calendar);
    });

    QWidget *trend = pageControl2_->widget(Trend);
    auto *display = new QGroupBox(tr("Display "), trend);
    display->setObjectName("RadioGroup1");
    classGroup_ = RadioGroup(display, "RadioGroup1Buttons",
                             {AppClassText(AppClass::All), AppClassText(AppClass::Production),
                              AppClassText(AppClass::NonProduction)});
    // The cast holds because BuildAnalyticsTab gives every sub-tab a QHBoxLayout. Index 0 puts the
    // group before the chart tools.
    static_cast<QBoxLayout *>(trend->layout())->insertWidget(0, display);
    // Ids 0, 1 and 2 follow the items All, Production and NonProduction. After the recompute, the
    // trend window is bounded again to the new rows.
    connect(classGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        SyncAnalytics();
        charts_->RadioGroup1Click(id == 1   ? AppClass::Production
                                  : id == 2 ? AppClass::NonProduction
                                            : AppClass::All);
        ShowTrendWindow();
    });

    // Each hook syncs the page state into charts_ before it computes. The Initialize hooks for
    // trend and Varn also bound their range bar again afterwards.
    analytics.InitializeBalloonAnalytics = [this] {
        SyncAnalytics();
        charts_->InitializeBalloonAnalytics();
    };
    analytics.InitializeTrendAnalytics = [this] {
        SyncAnalytics();
        charts_->InitializeTrendAnalytics();
        ShowTrendWindow();
    };
    analytics.DisplayChange = [this] {
        SyncAnalytics();
        charts_->DisplayChange();
    };
    analytics.InitializeVarnAnalytics = [this] {
        SyncAnalytics();
        charts_->InitializeVarnAnalytics();
        ShowVarnWindow();
    };
    analytics.DisplayVarnChange = [this] {
        SyncAnalytics();
        charts_->DisplayVarnChange();
    };
    // Reports whether the applications computation has produced rows yet. PageControl1Change uses
    // this to run that computation before Trend or Varn Trend.
    analytics.HaveAppRecords = [this] { return !charts_->ThisAppRecords().isEmpty(); };
    // A calendar pick redraws the bubbles only while the Applications sub-tab is shown with the
    // Calendar period (id 0). In every other state this hook does nothing.
    analytics.CalendarBubbles = [this] {
        if (pageControl2_->currentIndex() != Applications || periodGroup_->checkedId() != 0)
            return;
        SyncAnalytics();
        charts_->InitializeBalloonAnalytics();
        charts_->DisplayChange();
    };
    // These row counts feed the Reset button: a window over n rows runs from 0 to n-1.
    analytics.TrendRows = [this] { return static_cast<int>(charts_->ThisAppRecords().size()); };
    analytics.VarnRows = [this] { return static_cast<int>(charts_->ThisVarnRecords().size()); };
    analytics.GridLines = [this](bool horizontal, bool vertical) {
        ShowGrid(trendView_, horizontal, vertical);
        ShowGrid(varnView_, horizontal, vertical);
    };
    // The text argument is not used, because SyncAnalytics reads the note again from edit1_. Only
    // the trend or Varn chart redraws, and on Applications nothing is redrawn.
    analytics.Note = [this](const QString &) {
        SyncAnalytics();
        if (pageControl2_->currentIndex() == Trend)
            charts_->DisplayChange();
        else if (pageControl2_->currentIndex() == VarnTrend)
            charts_->DisplayVarnChange();
    };

    // An upload sends the rows of the users this page shows.
    if (teskavon_)
        teskavon_->SetRowsSource([this] { return AnalyticsUploadInputs(ctx_, CurrentUserSelection()); });
}

// Rows 0 to 2 of listView2_ set the All, Production and NonProduction flags; checked rows after
// those are passed on by their text as application names.
void TReportsForm::SyncAnalytics() {
    struct AppChecks apps;
    for (int i = 0; i < listView2_->count(); ++i) {
        if (listView2_->item(i)->checkState() != Qt::Checked)
            continue;
        if (i == 0)
            apps.All = true;
        else if (i == 1)
            apps.Production = true;
        else if (i == 2)
            apps.NonProduction = true;
        else
            apps.Checked.push_back(listView2_->item(i)->text().toStdString());
    }
    charts_->SetChecks(CurrentUserSelection(), apps);
    // These are day serials from the host's calendar, or today twice when the host gives no range.
    const auto [first, last] = Range();
    charts_->SetCalendar(
        {static_cast<DateTime>(first), static_cast<DateTime>(last), ctx_.reg.CalendarFirstDay});
    const int sub = pageControl2_->currentIndex();
    charts_->SetSubTab(sub == Trend       ? AnalyticsSubTab::Trend
                       : sub == VarnTrend ? AnalyticsSubTab::VarnTrend
                                          : AnalyticsSubTab::Applications);
    charts_->SetNote(edit1_->text());
    // rangeBar2_ holds the trend window and rangeBar1_ holds the Varn window.
    charts_->SetTrendWindow(rangeBar2_->Range().lower, rangeBar2_->Range().upper);
    charts_->SetVarnWindow(rangeBar1_->Range().lower, rangeBar1_->Range().upper);
}

// Keeps the bar's lower end and takes the upper end from the charts. The last value is the highest
// row index, so 12 rows give 11, and no rows give 0 instead of -1.
void TReportsForm::ShowTrendWindow() {
    const int last = std::max(0, static_cast<int>(charts_->ThisAppRecords().size()) - 1);
    rangeBar2_->SetRange({rangeBar2_->Range().lower, charts_->TrendUpper(), last});
}

// Same as ShowTrendWindow, applied to the Varn rows and rangeBar1_.
void TReportsForm::ShowVarnWindow() {
    const int last = std::max(0, static_cast<int>(charts_->ThisVarnRecords().size()) - 1);
    rangeBar1_->SetRange({rangeBar1_->Range().lower, charts_->VarnUpper(), last});
}

} // namespace wd
