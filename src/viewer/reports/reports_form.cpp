/*
 * Builds the reports form: a tab widget with Active History, Analytics, Timeline and Teskavon
 * tabs, and one user check list that is moved into the left panel of whichever tab is shown. The
 * display pages are built here, hidden, and FormCreate hands them to the host's workbook pane,
 * which shows one at a time. A tab change picks the user list's panel and the display page; on
 * Analytics it also runs the shown sub-tab's computation through the analytics hooks. A check-list
 * edit is passed through UserListRule or AppListRule, written back with signals blocked, and then
 * refreshes the active tab, with inListChange_ blocking re-entry. Until FormCreate sets created_,
 * the tab-change handlers do nothing.
 */
#include "viewer/reports/reports_form.h"

#include "components/bar_chart.h"
#include "components/range_bar.h"
#include "components/serial_date.h"
#include "viewer/main/core/hosted_page.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/reports/analytics_charts.h"
#include "viewer/reports/teskavon_tab.h"

#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wd {

namespace {

// The values follow the order in which the constructor adds the tabs; SubTab follows
// BuildAnalyticsTab.
enum Tab { ActiveHistory = 0, Analytics, Timeline, Teskavon };
enum SubTab { Applications = 0, Trend, VarnTrend };

// Checking is separate from selection: each item gets its own check box from FillCheckList.
QListWidget *CheckList(const char *name, QWidget *parent) {
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Signals are blocked so that filling the list does not run the change handlers. Only row 0 starts
// checked.
void FillCheckList(QListWidget *list, const std::vector<std::string> &items) {
    const QSignalBlocker block(list);
    list->clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto *item = new QListWidgetItem(QString::fromStdString(items[i]), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    }
}

// One flag for each row, in row order.
std::vector<bool> ChecksOf(const QListWidget *list) {
    std::vector<bool> checks;
    for (int i = 0; i < list->count(); ++i)
        checks.push_back(list->item(i)->checkState() == Qt::Checked);
    return checks;
}

// Entries beyond the shorter of the two lengths are ignored. Signals are blocked so that writing
// the rule's result back does not fire itemChanged again.
void SetChecks(QListWidget *list, const std::vector<bool> &checks) {
    const QSignalBlocker block(list);
    for (int i = 0; i < list->count() && i < static_cast<int>(checks.size()); ++i)
        list->item(i)->setCheckState(checks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
}

// Zero margins let a chart and its range bar fill the page.
QWidget *SlotWidget(const char *name, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

} // namespace

TReportsForm::TReportsForm(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("ReportsForm");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *header = new QLabel(tr("Reports - Analytics"), this);
    header->setObjectName("HeaderPanel");
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Sunken);
    header->setContentsMargins(6, 2, 6, 2);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    header->setPalette(pal);
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    layout->addWidget(header);
    pageControl1_ = new QTabWidget(this);
    pageControl1_->setObjectName("PageControl1");
    const char *names[] = {"Active History", "Analytics", "Timeline", "Teskavon"};
    const char *sheets[] = {"TabSheet2", "TabSheet1", "TabSheet3", "TabSheet5"};
    for (int i = 0; i < 4; ++i) {
        auto *tab = new QWidget(pageControl1_);
        tab->setObjectName(sheets[i]);
        pageControl1_->addTab(tab, tr(names[i]));
    }
    layout->addWidget(pageControl1_, 1);
    // The user list is created before the tab builders, because MoveUserList puts it into their
    // panels.
    listView1_ = CheckList("ListView1", this);
    BuildHistoryTab(pageControl1_->widget(ActiveHistory));
    BuildAnalyticsTab(pageControl1_->widget(Analytics));
    BuildTimelineTab(pageControl1_->widget(Timeline));
    // The service tab's own left panel holds its controls; the user list does not come here.
    new QHBoxLayout(pageControl1_->widget(Teskavon));
    teskavon_ = AddTeskavonTab(ctx_, pageControl1_->widget(Teskavon));
    // The display pages must exist before BuildAnalyticsCharts, which fills their slots and uses
    // their range bars.
    BuildDisplayPages();
    BuildAnalyticsCharts();
    // The list starts in the Active History panel with a height cap of 171 scaled pixels.
    MoveUserList(panel6_, 171, false);
    // The signals are connected last, so building and filling the tabs runs no handlers.
    connect(listView1_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { ListView1Change(listView1_->row(item)); });
    connect(listView2_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { ListView2Change(listView2_->row(item)); });
    connect(pageControl1_, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(pageControl2_, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
}

TReportsForm::~TReportsForm() {
    // The display pages live in the main window's panel; the milestones are written at close.
    if (loadedMonth_ && milestonesDirty_)
        SaveMilestones();
}

// Every sub-tab gets a QHBoxLayout; other code casts these layouts to QBoxLayout to insert
// widgets.
void TReportsForm::BuildAnalyticsTab(QWidget *tab) {
    auto *row = new QHBoxLayout(tab);
    row->setContentsMargins(2, 2, 2, 2);
    pageControl2_ = new QTabWidget(tab);
    pageControl2_->setObjectName("PageControl2");
    pageControl2_->setTabPosition(QTabWidget::South);
    row->addWidget(pageControl2_);
    const char *names[] = {"Applications", "Trend", "Varn Trend"};
    for (const char *name : names) {
        auto *sub = new QWidget(pageControl2_);
        auto *h = new QHBoxLayout(sub);
        h->setContentsMargins(2, 2, 2, 2);
        pageControl2_->addTab(sub, tr(name));
    }
    // The user list sits at the left of the tab; the sub-tabs hold the application list and tools.
    panel4_ = new QWidget(tab);
    panel4_->setObjectName("Panel4");
    // Narrower only where the page would otherwise widen the window past a 1024-pixel screen.
    panel4_->setMinimumWidth(ctx_.scaled(kLeftPanelLeast));
    panel4_->setMaximumWidth(ctx_.scaled(kLeftPanelWidth));
    auto *pl = new QVBoxLayout(panel4_);
    pl->setContentsMargins(0, 0, 0, 0);
    row->insertWidget(0, panel4_);

    QWidget *apps = pageControl2_->widget(Applications);
    listView2_ = CheckList("ListView2", apps);
    listView2_->setFixedWidth(ctx_.scaled(kLeftPanelWidth));
    apps->layout()->addWidget(listView2_);
    appTools_ = new QWidget(apps);
    appTools_->setObjectName("ApplicationsTools");
    apps->layout()->addWidget(appTools_);
    // The stretch keeps the list and the tools packed to the left.
    static_cast<QBoxLayout *>(apps->layout())->addStretch(1);
    // The chart tools are placed on the Trend sub-tab first; PageControl2Change moves them when
    // Varn Trend is shown.
    BuildChartTools();
}

void TReportsForm::BuildChartTools() {
    chartTools_ = new QWidget(pageControl2_->widget(Trend));
    chartTools_->setObjectName("ChartTools");
    auto *h = new QHBoxLayout(chartTools_);
    h->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QVBoxLayout;
    // Each button calls its handler through a member-function pointer; the lambda captures the
    // pointer by value, so it stays valid after this function returns.
    auto button = [&](const QString &caption, const char *name, void (TReportsForm::*handler)()) {
        auto *b = new QPushButton(caption, chartTools_);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(b);
    };
    button(tr("Print..."), "Button12", &TReportsForm::Button12Click);
    button(tr("Save..."), "Button11", &TReportsForm::Button11Click);
    button(tr("Reset"), "Button9", &TReportsForm::Button9Click);
    buttons->addStretch(1);
    h->addLayout(buttons);
    // "Grid Lines" over "Add Note": the tools stay narrow enough for the trend's "Display" group
    // beside them in the lower pane of a 1366 x 768 window.
    auto *boxes = new QVBoxLayout;
    auto *grid = new QGroupBox(tr("Grid Lines"), chartTools_);
    grid->setObjectName("GroupBox1");
    auto *gl = new QVBoxLayout(grid);
    checkBox3_ = new QCheckBox(tr("Horizontal"), grid);
    checkBox3_->setObjectName("CheckBox3");
    checkBox4_ = new QCheckBox(tr("Vertical"), grid);
    checkBox4_->setObjectName("CheckBox4");
    // Both boxes start checked. The charts follow the boxes only after a click, through
    // CheckBox3Click.
    checkBox3_->setChecked(true);
    checkBox4_->setChecked(true);
    connect(checkBox3_, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    connect(checkBox4_, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
    gl->addWidget(checkBox3_);
    gl->addWidget(checkBox4_);
    boxes->addWidget(grid);
    auto *note = new QGroupBox(tr("Add Note"), chartTools_);
    note->setObjectName("GroupBox2");
    auto *nl = new QVBoxLayout(note);
    edit1_ = new QLineEdit(note);
    edit1_->setObjectName("Edit1");
    connect(edit1_, &QLineEdit::textEdited, this, [this] { Edit1KeyUp(); });
    nl->addWidget(edit1_);
    boxes->addWidget(note);
    boxes->addStretch(1);
    h->addLayout(boxes);
    h->addStretch(1);
    pageControl2_->widget(Trend)->layout()->addWidget(chartTools_);
}

void TReportsForm::BuildDisplayPages() {
    chart3_ = SlotWidget("Chart3", this);
    slot3_ = chart3_;
    // Each page stacks its slot above a RangeBar; a stretch of 1 on index 0 gives the slot all
    // spare height.
    auto withBar = [this](const char *name, const char *slotName, const char *barName, QWidget *&slot,
                          RangeBar *&bar) {
        QWidget *page = SlotWidget(name, this);
        slot = SlotWidget(slotName, page);
        page->layout()->addWidget(slot);
        bar = new RangeBar(page);
        bar->setObjectName(barName);
        page->layout()->addWidget(bar);
        static_cast<QVBoxLayout *>(page->layout())->setStretch(0, 1);
        return page;
    };
    chart4_ = withBar("Chart4", "Chart4Slot", "PegtopRangeBar2", slot4_, rangeBar2_);
    chart5_ = withBar("Chart5", "Chart5Slot", "PegtopRangeBar1", slot5_, rangeBar1_);
    // Moving a bar redraws only its own chart: rangeBar2_ redraws the trend and rangeBar1_ redraws
    // Varn.
    rangeBar2_->changed = [this] {
        if (analytics.DisplayChange)
            analytics.DisplayChange();
    };
    rangeBar1_->changed = [this] {
        if (analytics.DisplayVarnChange)
            analytics.DisplayVarnChange();
    };
    auto *web = new QLabel(tr("The service's pages open in the desktop browser."), this);
    web->setObjectName("Panel8");
    web->setAlignment(Qt::AlignCenter);
    panel8_ = web;
    BuildSessionChart();
    // All pages start hidden; the workbook pane shows them after FormCreate has added them.
    for (QWidget *w : {chart2Page_.data(), chart3_.data(), chart4_.data(), chart5_.data(), panel8_.data()})
        w->hide();
}

// The panel gets a fixed scaled width and a zero-margin vertical layout, so MoveUserList can
// insert into it.
QWidget *TReportsForm::LeftPanel(QWidget *tab, const char *name) {
    auto *row = new QHBoxLayout(tab);
    row->setContentsMargins(2, 2, 2, 2);
    auto *panel = new QWidget(tab);
    panel->setObjectName(name);
    panel->setFixedWidth(ctx_.scaled(kLeftPanelWidth));
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    row->addWidget(panel);
    return panel;
}

// Returns null for any number other than 3, 4 or 5; ActiveChartImage relies on this to give up on
// Applications.
QWidget *TReportsForm::ChartSlot(int chart) const {
    switch (chart) {
    case 3:
        return slot3_;
    case 4:
        return slot4_;
    case 5:
        return slot5_;
    default:
        return nullptr;
    }
}

// Must be called once after construction. It loads the stored settings with signals blocked, so no
// handler runs for them.
void TReportsForm::FormCreate(ReportsHost host) {
    host_ = std::move(host);
    {
        const QSignalBlocker b1(edit2_), b2(checkBox19_);
        // Without a stored value the threshold starts at 5 minutes.
        edit2_->setValue(ctx_.reg.ReportMinutes > 0 ? ctx_.reg.ReportMinutes : 5);
        checkBox19_->setChecked(ctx_.reg.ChartByMinutes);
    }
    // Without a workbook the pages are never added, and ShowDisplay does nothing.
    if (host_.workbook)
        for (QWidget *w :
             {chart2Page_.data(), chart3_.data(), chart4_.data(), chart5_.data(), panel8_.data()})
            host_.workbook->AddDisplayPage(w);
    chart1_->setToolTip("Zoom In: Left Button Click/Drag Left to Right\r\nZoom Undo: Left Button Click/Drag "
                        "Right to Left\r\nPan: Right Button Click/Drag");
    // Set before PageControl1Change, which returns early while created_ is false.
    created_ = true;
    {
        const QSignalBlocker b(pageControl1_);
        pageControl1_->setCurrentIndex(ActiveHistory);
    }
    PageControl1Change();
    // The sub-tab is chosen with signals blocked, so no analytics computation runs until the
    // Analytics tab is opened.
    const QSignalBlocker b(pageControl2_);
    pageControl2_->setCurrentIndex(Applications);
}

void TReportsForm::ShowInPanel(QWidget *panel) {
    ShowPageInPanel(*this, panel);
}

void TReportsForm::ShowDisplay(QWidget *page) {
    if (host_.workbook)
        host_.workbook->ShowDisplayPage(page);
}

void TReportsForm::HideCharts() {
    ShowDisplay(nullptr);
}

// Clears the display only while the web panel is the page shown, so another tab's chart stays
// visible.
void TReportsForm::HideWebPanel() {
    if (host_.workbook && host_.workbook->DisplayedPage() == panel8_)
        ShowDisplay(nullptr);
}

std::pair<int, int> TReportsForm::Range() const {
    if (host_.calendarRange)
        return host_.calendarRange();
    const int today = DaySerial(ctx_.clock->Now());
    return {today, today};
}

void TReportsForm::Log(const std::string &line) const {
    ctx_.common.log.AppendLogLine(line);
}

// The first move into a panel reparents the list and inserts it at the top; later calls only
// change its stretch. When toBottom is true the list stretches with no height limit and height is
// ignored, which is why Analytics passes 0. Otherwise the list is capped at the scaled height. The
// panel must have a box layout.
void TReportsForm::MoveUserList(QWidget *panel, int height, bool toBottom) {
    if (!panel)
        return;
    auto *layout = static_cast<QBoxLayout *>(panel->layout());
    if (listView1_->parentWidget() != panel) {
        listView1_->setParent(panel);
        layout->insertWidget(0, listView1_, toBottom ? 1 : 0);
    } else {
        layout->setStretchFactor(listView1_, toBottom ? 1 : 0);
    }
    // The list takes its height when the panel has room and gives way to the controls below.
    listView1_->setMinimumHeight(ctx_.scaled(60));
    listView1_->setMaximumHeight(toBottom ? QWIDGETSIZE_MAX : ctx_.scaled(height));
    listView1_->show();
}

QWidget *TReportsForm::UserListPanel() const {
    return listView1_->parentWidget();
}

// Refilling resets the checks, so only row 0 of each list is checked afterwards.
void TReportsForm::FillLists() {
    FillCheckList(listView1_, UserListItems(ctx_.UserTable));
    std::vector<std::string> apps;
    for (const TAppRecord &a : ctx_.AppRecords)
        apps.push_back(a.Name);
    FillCheckList(listView2_, AppListItems(apps));
}

std::vector<bool> TReportsForm::UserChecks() const {
    return ChecksOf(listView1_);
}

std::vector<bool> TReportsForm::AppChecks() const {
    return ChecksOf(listView2_);
}

// Pairs each row's text with its check flag, in row order.
UserSelection TReportsForm::CurrentUserSelection() const {
    std::vector<std::string> items;
    for (int i = 0; i < listView1_->count(); ++i)
        items.push_back(listView1_->item(i)->text().toStdString());
    return SelectionOf(items, UserChecks());
}

void TReportsForm::PageControl1Change() {
    // Nothing changes while the open section is Session.
    if (!created_ || ctx_.OpenSection == Section::Session)
        return;
    // The display and the calendar grid are cleared first; each case then shows only what its tab
    // needs.
    ShowDisplay(nullptr);
    grid_->hide();
    switch (pageControl1_->currentIndex()) {
    case ActiveHistory:
        MoveUserList(panel6_, 171, false);
        break;
    case Analytics:
        MoveUserList(panel4_, 0, true);
        {
            const int sub = pageControl2_->currentIndex();
            // Applications goes through PageControl2Change, which also sets the tools, the list
            // state and the computation.
            ShowDisplay(sub == Applications ? chart3_ : sub == Trend ? chart4_ : chart5_);
            if (sub == Applications) {
                PageControl2Change();
            } else {
                // Nothing computed yet: the applications computation comes first. The shown
                // sub-tab's chart is always computed, so "Trend" never draws the bubbles' rows.
                if (analytics.HaveAppRecords && !analytics.HaveAppRecords() &&
                    analytics.InitializeBalloonAnalytics)
                    analytics.InitializeBalloonAnalytics();
                RunSubTabComputation();
            }
        }
        break;
    case Timeline:
        MoveUserList(panel26_, 151, false);
        grid_->show();
        // Timeline refreshes and sizes its grid before its chart page is shown and drawn.
        Button4Click();
        SizeCalendarGrid();
        ShowDisplay(chart2Page_);
        DrawSessionChart();
        break;
    case Teskavon:
        ShowDisplay(panel8_);
        break;
    }
}

void TReportsForm::PageControl2Change() {
    if (!created_)
        return;
    const int sub = pageControl2_->currentIndex();
    // The application list is disabled on Varn Trend, and the applications tools are shown only on
    // Applications.
    listView2_->setEnabled(sub != VarnTrend);
    appTools_->setVisible(sub == Applications);
    if (pageControl1_->currentIndex() == Analytics)
        ShowDisplay(sub == Applications ? chart3_ : sub == Trend ? chart4_ : chart5_);
    if (sub != Applications) {
        QWidget *page = pageControl2_->widget(sub);
        // The single chart tools widget moves to whichever of Trend or Varn Trend is shown.
        if (chartTools_->parentWidget() != page) {
            chartTools_->setParent(page);
            page->layout()->addWidget(chartTools_);
        }
        chartTools_->show();
    }
    RunSubTabComputation();
}

// Applications and Trend run their initialization and then DisplayChange; Varn Trend runs its own
// pair and returns.
void TReportsForm::RunSubTabComputation() {
    const int sub = pageControl2_->currentIndex();
    if (sub == VarnTrend) {
        // The score has no application choice and no further display step.
        if (analytics.InitializeVarnAnalytics)
            analytics.InitializeVarnAnalytics();
        if (analytics.DisplayVarnChange)
            analytics.DisplayVarnChange();
        return;
    }
    if (sub == Applications && analytics.InitializeBalloonAnalytics)
        analytics.InitializeBalloonAnalytics();
    if (sub == Trend && analytics.InitializeTrendAnalytics)
        analytics.InitializeTrendAnalytics();
    if (analytics.DisplayChange)
        analytics.DisplayChange();
}

// fromUserList is true only for user-list changes, and only those refresh Active History and
// Timeline.
void TReportsForm::RefreshActiveTab(bool fromUserList) {
    switch (pageControl1_->currentIndex()) {
    case ActiveHistory:
        if (fromUserList) {
            UpDown1Click();
            if (host_.calendarClick)
                host_.calendarClick();
        }
        break;
    case Analytics:
        RunSubTabComputation();
        break;
    case Timeline:
        if (fromUserList && host_.calendarClick)
            host_.calendarClick();
        break;
    default:
        break;
    }
}

void TReportsForm::ListView1Change(int item) {
    if (inListChange_)
        return;
    std::vector<bool> checks = UserChecks();
    // any is taken after the click but before the rule. If the click left nothing checked, the
    // rule's result is still written back, but the tab is not refreshed.
    const bool any = std::find(checks.begin(), checks.end(), true) != checks.end();
    UserListRule(checks, item);
    SetChecks(listView1_, checks);
    if (!any)
        return;
    // The flag makes any list change caused by the refresh return at once.
    inListChange_ = true;
    RefreshActiveTab(true);
    inListChange_ = false;
}

// Same as ListView1Change, but a change refreshes only while the Analytics tab is shown.
void TReportsForm::ListView2Change(int item) {
    if (inListChange_)
        return;
    std::vector<bool> checks = AppChecks();
    const bool any = std::find(checks.begin(), checks.end(), true) != checks.end();
    AppListRule(checks, item);
    SetChecks(listView2_, checks);
    if (!any || pageControl1_->currentIndex() != Analytics)
        return;
    inListChange_ = true;
    RefreshActiveTab(false);
    inListChange_ = false;
}

void TReportsForm::CalendarClick() {
    // Timeline refreshes when its grid is visible or its tab is shown. The session series are
    // cleared before the chart is drawn again.
    if (grid_->isVisible() || (isVisible() && pageControl1_->currentIndex() == Timeline)) {
        Button4Click();
        if (series2_)
            series2_->clear(), series3_->clear();
        PageControl1Change();
    }
    // Analytics decides for itself, inside CalendarBubbles, whether a calendar pick redraws
    // anything.
    if (pageControl1_->currentIndex() == Analytics && analytics.CalendarBubbles)
        analytics.CalendarBubbles();
}

} // namespace wd
