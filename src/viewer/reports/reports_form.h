// The reports and analytics page: active history, analytics, timeline and service tabs. Shown in
// the main window's lower area; its charts and web panel take turns with the workbook grid.
#pragma once

#include "viewer/reports/timeline.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QSlider;
class QChartView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

class QChart;
class QLineSeries;

namespace wd {

struct ViewerContext;
class AnalyticsCharts;
class BarChart;
class BubbleChartWidget;
class ChartNote;
class TrendChartView;
class VarnChartView;

// Width of the tabs' left panels: room for "Chart Only Files With More Than".
inline constexpr int kLeftPanelWidth = 220;
// The least the users' list on the analytics tab gives way to: its names still whole.
inline constexpr int kLeftPanelLeast = 150;
class RangeBar;
class WorkbookPane;

// What the page needs of the main window.
struct ReportsHost {
    WorkbookPane *workbook = nullptr;                   // its display panel (Panel10)
    std::function<std::pair<int, int>()> calendarRange; // first and last selected day
    std::function<void()> calendarClick;                // the main window's calendar click
};

class TReportsForm : public QWidget {
    Q_OBJECT
public:
    explicit TReportsForm(ViewerContext &ctx, QWidget *parent = nullptr);
    ~TReportsForm() override;

    // Set-up once the main window exists: settings, charts and web panel into its display panel.
    void FormCreate(ReportsHost host);
    // Moves the page into panel, borderless and filling it; a second call re-hosts the same page.
    void ShowInPanel(QWidget *panel);
    void HideCharts();
    void HideWebPanel();
    void PageControl1Change();
    void PageControlChange() { PageControl1Change(); }
    void PageControl2Change();
    // The second start-up stage: the user and application lists.
    void FillLists();
    void ListView1Change(int item);
    void ListView2Change(int item);
    // The main window's calendar was clicked while this page is open.
    void CalendarClick();

    // Active History
    void Button1Click(); // "Populate"
    void UpDown1Click();
    void CheckBox19Click();
    void Chart1ClickSeries(int bar);
    void Button6Click(); // "Assign"

    // Timeline
    void Button4Click(); // "Load Calendar Benchmarks"
    void Button5Click(); // "Add  >>"
    void AdvStringGrid1ClickCell(int row, int col);
    void CheckBox1Click();
    void CheckBox2Click();
    void DrawSessionChart();
    // Writes the shown month's milestones (after an edit, "Add  >>" and at close).
    bool SaveMilestones();

    // Chart tools of "Trend" and "Varn Trend"
    void Button12Click(); // "Print..."
    void Button11Click(); // "Save..."
    void Button9Click();  // "Reset"
    void CheckBox3Click();
    void CheckBox4Click();
    void Edit1KeyUp();

    // Slots the analytics charts are put into (3 bubbles, 4 trend, 5 score); each is an empty
    // widget with a vertical layout.
    QWidget *ChartSlot(int chart) const;
    // Handlers the analytics computations hang on: the sub-tab's computation and drawing.
    struct AnalyticsHooks {
        std::function<void()> InitializeBalloonAnalytics, InitializeTrendAnalytics, DisplayChange;
        std::function<void()> InitializeVarnAnalytics, DisplayVarnChange;
        std::function<bool()> HaveAppRecords;     // ThisAppRecords is not empty
        std::function<void()> CalendarBubbles;    // period "Calendar" after a calendar click
        std::function<int()> TrendRows, VarnRows; // for "Reset"
        std::function<void(bool horizontal, bool vertical)> GridLines;
        std::function<void(const QString &note)> Note;
    };
    AnalyticsHooks analytics;

    // The analytics tab's state and its three charts (in the slots above).
    AnalyticsCharts *Charts() const { return charts_.get(); }
    BubbleChartWidget *Chart3() const { return bubbles_; }
    TrendChartView *Chart4() const { return trendView_; }
    VarnChartView *Chart5() const { return varnView_; }
    QSlider *PegtopTrackBar1() const { return trackBar1_; }
    QButtonGroup *PegtopRadioGroup1() const { return periodGroup_; }
    QButtonGroup *RadioGroup1() const { return classGroup_; }

    std::vector<bool> UserChecks() const;
    std::vector<bool> AppChecks() const;
    UserSelection CurrentUserSelection() const;

    QTabWidget *PageControl1() const { return pageControl1_; }
    QTabWidget *PageControl2() const { return pageControl2_; }
    QListWidget *ListView1() const { return listView1_; }
    QListWidget *ListView2() const { return listView2_; }
    BarChart *Chart1() const { return chart1_; }
    QChartView *Chart2() const { return chart2_; }
    QString Chart2Footer() const;
    QTableWidget *CalendarGrid() const { return grid_; }
    QPlainTextEdit *Memo4() const { return memo4_; }
    QPushButton *AssignButton() const { return button6_; }
    QSpinBox *Edit2() const { return edit2_; }
    QCheckBox *CheckBox19() const { return checkBox19_; }
    QCheckBox *IncludeWeekends() const { return checkBox2_; }
    RangeBar *RangeBar1() const { return rangeBar1_; }
    RangeBar *RangeBar2() const { return rangeBar2_; }
    const CalendarCells &Cells() const { return cells_; }
    std::optional<MonthKey> LoadedMonth() const { return loadedMonth_; }
    const SessionChart &LastSessionChart() const { return sessionChart_; }
    int FileCount() const { return fileCount_; }
    // Where the page's left panels hold the user list: the tab index of the list's panel.
    QWidget *UserListPanel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The left panel of a tab: a column at the tab's left; the tab's row layout holds the rest.
    QWidget *LeftPanel(QWidget *tab, const char *name);
    void RunSubTabComputation();
    void BuildHistoryTab(QWidget *tab);
    void BuildAnalyticsTab(QWidget *tab);
    void BuildTimelineTab(QWidget *tab);
    void BuildChartTools();
    // The analytics charts in their slots, the track bar and the two radio groups, and the hooks.
    void BuildAnalyticsCharts();
    // Hands the lists' checks, the calendar, the sub-tab, the windows and the note to charts_.
    void SyncAnalytics();
    void ShowTrendWindow();
    void ShowVarnWindow();
    void BuildDisplayPages();
    void BuildSessionChart();
    void MoveUserList(QWidget *panel, int height, bool toBottom);
    void ShowDisplay(QWidget *page);
    void RedrawChart1(int filesAfterPopulate);
    void ShowCells();
    void SizeCalendarGrid();
    void RefreshActiveTab(bool fromUserList);
    std::pair<int, int> Range() const;
    // The chart of the active sub-tab as a picture; null on "Applications".
    QImage ActiveChartImage() const;
    void Log(const std::string &line) const;

    ViewerContext &ctx_;
    ReportsHost host_;
    bool created_ = false;
    QTabWidget *pageControl1_ = nullptr;
    QTabWidget *pageControl2_ = nullptr;
    QWidget *panel6_ = nullptr, *panel4_ = nullptr, *panel26_ = nullptr;
    class TTeskavonTab *teskavon_ = nullptr; // the analytics service tab's controls
    QListWidget *listView1_ = nullptr;
    QListWidget *listView2_ = nullptr;
    bool inListChange_ = false;

    QPushButton *button6_ = nullptr;
    QSpinBox *edit2_ = nullptr;
    QCheckBox *checkBox19_ = nullptr;
    BarChart *chart1_ = nullptr;
    int fileCount_ = 0;

    QCheckBox *checkBox1_ = nullptr, *checkBox2_ = nullptr;
    QPlainTextEdit *memo4_ = nullptr;
    QTableWidget *grid_ = nullptr;
    CalendarCells cells_;
    std::optional<MonthKey> loadedMonth_;
    bool milestonesDirty_ = false;
    SessionChart sessionChart_;

    QWidget *appTools_ = nullptr; // track bar and period group of "Applications"
    QWidget *chartTools_ = nullptr;
    QCheckBox *checkBox3_ = nullptr, *checkBox4_ = nullptr;
    QLineEdit *edit1_ = nullptr;

    // The pages shown in the main window's display panel.
    QPointer<QWidget> chart2Page_; // the session chart and its footer
    QChartView *chart2_ = nullptr;
    QLabel *footer2_ = nullptr;
    QPointer<QChart> chart2Model_;
    ChartNote *sessionNote_ = nullptr; // "No Session data in calendar range." on an empty chart
    QLineSeries *series2_ = nullptr, *series3_ = nullptr;
    QPointer<QWidget> chart3_, chart4_, chart5_, panel8_;
    QWidget *slot3_ = nullptr, *slot4_ = nullptr, *slot5_ = nullptr;
    RangeBar *rangeBar1_ = nullptr, *rangeBar2_ = nullptr;

    std::unique_ptr<AnalyticsCharts> charts_;
    BubbleChartWidget *bubbles_ = nullptr;
    TrendChartView *trendView_ = nullptr;
    VarnChartView *varnView_ = nullptr;
    QSlider *trackBar1_ = nullptr;
    QLabel *trackLabel_ = nullptr;
    QButtonGroup *periodGroup_ = nullptr, *classGroup_ = nullptr;
};

} // namespace wd
