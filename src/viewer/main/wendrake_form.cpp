/*
 * Builds and runs the viewer's main window: a left column of collapsible section buttons, an
 * explorer area above, and below it a calendar beside a history, chart, options or reports page.
 * The constructor only builds widgets. FormCreate then loads tables and the stored layout into
 * ctx_, shows the window and applies the values, and DeferredStartup runs after the first show for
 * work that needs the window on screen. A section button sets tags_, and SetSpeedButtons switches
 * the visible bodies, lower page and upper pane to match. Resize and move events are merged by a
 * 250 ms single-shot timer into one WMExitSizeMove. Closing gathers the layout back into ctx_.reg,
 * writes it and saves the user lines, each step guarded so that one failure does not skip the
 * rest.
 */
#include "viewer/main/wendrake_form.h"

#include "components/range_calendar.h"
#include "platform/datetime.h"
#include "platform/file_utils.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shared/line_cipher.h"
#include "shared/records.h"
#include "viewer/main/ok_right_dlg.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/reports_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace wd {

namespace {

// Indexed by position in the left column, the same index used for sections_, buttons_ and order_.
// The hints become the buttons' tooltips.
constexpr const char *kSectionNames[] = {"Files", "Session", "Reports - Analytics", "Charts", "Options"};
// Status text set while Options is open. SetExplorerEnabled clears panel 0 only when it still
// shows exactly this text.
constexpr const char *kBrowsingDisabled = "Browsing Disabled";
constexpr const char *kSectionHints[] = {"Browse Files", "Create and view reports",
                                         "View, save, and print reports", "View Charts of selected files",
                                         "Change operating settings"};

// Counts days from 30 Dec 1899, so serial 0 is that day and serial 2 is 1 Jan 1900.
QDate DateOfSerial(int serial) {
    return QDate(1899, 12, 30).addDays(serial);
}

// Takes the fractional part of a day value as milliseconds into the day, so 0.5 gives 12:00. The
// clamp keeps a fraction that rounds up to a whole day at 23:59:59.999 instead of letting it wrap
// to midnight, and it turns any result below 0 into 00:00.
QTime TimeOfFraction(double f) {
    const int ms = static_cast<int>(Round(Frac(f) * 86400000.0));
    return QTime(0, 0).addMSecs(std::clamp(ms, 0, 86399999));
}

// Inverse of TimeOfFraction: 17:00 gives 61200000 / 86400000 = 0.7083.
double FractionOfTime(QTime t) {
    return t.msecsSinceStartOfDay() / 86400000.0;
}

// Panes are named QFrames with no border; callers that want a border set StyledPanel afterwards.
QFrame *Pane(const char *name, QWidget *parent) {
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QLabel *Caption(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Builds the widget tree only: the left column, then the main splitter with the explorer area over
// the calendar and history area, then the status bar. ScreenDpi and ScreenScale are set before any
// widget is built; for example, 144 DPI gives a scale of 1.5. Stored values are applied later, by
// FormCreate.
TWendrakeForm::TWendrakeForm(ViewerContext &ctx, QWidget *parent) : QMainWindow(parent), ctx_(ctx) {
    setObjectName("WendrakeForm");
    setWindowTitle("Wendrake Viewer");
    ctx_.ScreenDpi = logicalDpiY();
    ctx_.ScreenScale = ctx_.ScreenDpi / 96.0;
    BuildMenus();
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);
    row->addWidget(BuildLeftColumn());
    mainSplitter_ = new QSplitter(Qt::Vertical, central);
    mainSplitter_->setObjectName("MainSplitter");
    mainSplitter_->setChildrenCollapsible(false);
    mainSplitter_->addWidget(BuildUpperArea());
    mainSplitter_->addWidget(BuildLowerArea());
    // The upper area takes any extra height. The lower one keeps its size, which ApplyRegValues
    // sets from the stored History value.
    mainSplitter_->setStretchFactor(0, 1);
    mainSplitter_->setStretchFactor(1, 0);
    row->addWidget(mainSplitter_, 1);
    setCentralWidget(central);
    BuildStatusBar();

    // Every resize or move restarts this timer, so a drag produces one WMExitSizeMove 250 ms after
    // its last event. inSizeMove_ is cleared first so that the next event starts a new round
    // through WMEnterSizeMove.
    sizeMoveTimer_ = new QTimer(this);
    sizeMoveTimer_->setSingleShot(true);
    sizeMoveTimer_->setInterval(250);
    connect(sizeMoveTimer_, &QTimer::timeout, this, [this] {
        inSizeMove_ = false;
        WMExitSizeMove();
    });
}

TWendrakeForm::~TWendrakeForm() = default;

void TWendrakeForm::BuildMenus() {
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *exit = file->addAction(tr("E&xit"));
    connect(exit, &QAction::triggered, this, &TWendrakeForm::Exit1Click);
    QMenu *view = menuBar()->addMenu(tr("&View"));
    splitAction_ = view->addAction(tr("Split Vertically"));
    // Toggles the stored style between the two names and applies it at once. ApplyHistorySplit
    // also sets this action's text to offer the other style.
    connect(splitAction_, &QAction::triggered, this, [this] {
        ctx_.reg.SplitStyle = ctx_.reg.SplitStyle == "Horizontal" ? "Vertical" : "Horizontal";
        ApplyHistorySplit();
    });
    // Greyed until it has entries: an empty menu that opens nothing looks broken.
    menuBar()->addMenu(tr("&Help"))->menuAction()->setEnabled(false);
}

// Builds one framed panel per section, each a header button over a body that SetSpeedButtons shows
// or hides. It then fills the bodies at positions 0 to 2 (Files, Session and Reports - Analytics
// by their button names); the bodies after them stay empty.
QWidget *TWendrakeForm::BuildLeftColumn() {
    leftColumn_ = Pane("LeftColumn", this);
    leftColumn_->setFixedWidth(ctx_.scaled(148));
    auto *col = new QVBoxLayout(leftColumn_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_ArrowRight);
    for (size_t i = 0; i < sections_.size(); ++i) {
        auto *panel = Pane("", leftColumn_);
        // Replaces the empty name given by Pane, so the sections are named Section1, Section2 and
        // so on by position.
        panel->setObjectName(QString("Section%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        auto *v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto *button = new QPushButton(closedIcon, kSectionNames[i], panel);
        button->setObjectName(QString("SpeedButton%1").arg(i + 1));
        button->setToolTip(kSectionHints[i]);
        button->setFixedHeight(ctx_.scaled(22));
        button->setStyleSheet("text-align: left; padding-left: 4px;");
        v->addWidget(button);
        auto *body = new QWidget(panel);
        auto *bv = new QVBoxLayout(body);
        bv->setContentsMargins(2, 4, 2, 4);
        bv->setSpacing(4);
        v->addWidget(body, 1);
        sections_[i] = panel;
        sectionBodies_[i] = body;
        buttons_[i] = button;
        // The button passes the Section value from order_ rather than its index, so
        // SpeedButton1Click works in Section values.
        const Section s = order_[i];
        connect(button, &QPushButton::clicked, this, [this, s] { SpeedButton1Click(s); });
        col->addWidget(panel);
    }
    // This stretch follows the section panels. SetSpeedButtons refers to it as item 5 and gives it
    // the stretch when Options is pressed.
    col->addStretch(0);
    // Files.
    auto *files = sectionBodies_[0]->layout();
    files->addWidget(new QCheckBox(tr("Display Full History"), sectionBodies_[0]));
    auto *reports = new QGroupBox(tr("Create Reports "), sectionBodies_[0]);
    auto *rv = new QVBoxLayout(reports);
    rv->addWidget(new QPushButton(tr("File Details"), reports));
    rv->addWidget(new QPushButton(tr("Folder Contents"), reports));
    rv->addWidget(new QCheckBox(tr("Include User Data"), reports));
    reportCreated_ = new QLabel(reports);
    reportCreated_->setObjectName("ReportCreated");
    rv->addWidget(reportCreated_);
    files->addWidget(reports);
    explorerView_ = new QGroupBox(tr(" Explorer View "), sectionBodies_[0]);
    auto *ev = new QVBoxLayout(explorerView_);
    allFiles_ = new QRadioButton(tr("All Files"), explorerView_);
    mostRecent_ = new QRadioButton(tr("Most Recent"), explorerView_);
    allFiles_->setChecked(true);
    ev->addWidget(allFiles_);
    ev->addWidget(mostRecent_);
    files->addWidget(explorerView_);
    scriptMaker_ = new QGroupBox(tr("Script Maker"), sectionBodies_[0]);
    scriptMaker_->setObjectName("ScriptMaker");
    scriptMaker_->setLayout(new QVBoxLayout);
    // Stays hidden until DeferredStartup, which shows it when an acad.exe or aclt.exe app record
    // exists and ShowScriptMaker is set.
    scriptMaker_->hide();
    files->addWidget(scriptMaker_);
    qobject_cast<QVBoxLayout *>(files)->addStretch(1);
    // Session.
    auto *session = sectionBodies_[1]->layout();
    auto *sreports = new QGroupBox(tr("Create Reports "), sectionBodies_[1]);
    auto *sv = new QVBoxLayout(sreports);
    sv->addWidget(new QPushButton(tr("Session Report"), sreports));
    sv->addWidget(new QPushButton(tr("Task Report"), sreports));
    sv->addWidget(new QPushButton(tr("Activity Report"), sreports));
    session->addWidget(sreports);
    auto *roundBox = new QGroupBox(tr("Round Up To Nearest "), sectionBodies_[1]);
    auto *rh = new QHBoxLayout(roundBox);
    roundTo_ = new QSpinBox(roundBox);
    // ApplyRegValues loads RoundTo into this box and GatherRegValues reads it back, so a stored
    // value outside 0..60 is clamped by the spin box before it is saved again.
    roundTo_->setRange(0, 60);
    rh->addWidget(roundTo_);
    rh->addWidget(new QLabel(tr("minutes"), roundBox));
    session->addWidget(roundBox);
    qobject_cast<QVBoxLayout *>(session)->addStretch(1);
    // Reports - Analytics: the spreadsheet commands.
    auto *sheet = sectionBodies_[2]->layout();
    sheet->addWidget(new QPushButton(tr("Open Workbook..."), sectionBodies_[2]));
    sheet->addWidget(new QPushButton(tr("Save Workbook As..."), sectionBodies_[2]));
    sheet->addWidget(new QPushButton(tr("Print..."), sectionBodies_[2]));
    findReplace_ = new QPushButton(tr("Find and Replace..."), sectionBodies_[2]);
    sheet->addWidget(findReplace_);
    clearSheet_ = new QPushButton(tr("Clear"), sectionBodies_[2]);
    deleteSheet_ = new QPushButton(tr("Delete"), sectionBodies_[2]);
    sheet->addWidget(clearSheet_);
    sheet->addWidget(deleteSheet_);
    qobject_cast<QVBoxLayout *>(sheet)->addStretch(1);
    // Runs last so that it reaches every group box built above, in every section.
    for (QGroupBox *box : leftColumn_->findChildren<QGroupBox *>())
        box->layout()->setContentsMargins(4, 4, 4, 4);
    return leftColumn_;
}

// Builds the explorer (folder tree, file pane and thumbnail pane) in a horizontal splitter, and
// stacks the workbook pane with it. SetSpeedButtons shows one or the other.
QWidget *TWendrakeForm::BuildUpperArea() {
    upperArea_ = Pane("UpperArea", this);
    auto *stack = new QVBoxLayout(upperArea_);
    stack->setContentsMargins(0, 0, 0, 0);
    explorerSplitter_ = new QSplitter(Qt::Horizontal, upperArea_);
    explorerSplitter_->setObjectName("ExplorerSplitter");
    explorerSplitter_->setChildrenCollapsible(false);

    folderTreePane_ = Pane("FolderTreePane", explorerSplitter_);
    auto *tv = new QVBoxLayout(folderTreePane_);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(2);
    pathCombo_ = new QComboBox(folderTreePane_);
    pathCombo_->setObjectName("PathCombo");
    pathCombo_->setEditable(true);
    tv->addWidget(pathCombo_);
    folderTree_ = new QTreeWidget(folderTreePane_);
    folderTree_->setObjectName("FolderTree");
    folderTree_->setHeaderLabel(tr("Folders"));
    tv->addWidget(folderTree_, 1);

    filePane_ = Pane("FilePane", explorerSplitter_);
    auto *fv = new QVBoxLayout(filePane_);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->setSpacing(2);
    auto *upper = Pane("FileUpperPanel", filePane_);
    upper->setMinimumHeight(ctx_.scaled(198));
    auto *uh = new QHBoxLayout(upper);
    uh->setContentsMargins(0, 0, 0, 0);
    summaryPanel_ = Pane("SummaryPanel", upper);
    summaryPanel_->setMinimumWidth(ctx_.scaled(402));
    auto *sv = new QVBoxLayout(summaryPanel_);
    sv->setContentsMargins(0, 0, 0, 0);
    // Nine columns, matching Col[0..8] and the nine headers set in FormCreate.
    summaryGrid_ = new QTableWidget(4, 9, summaryPanel_);
    summaryGrid_->setObjectName("SummaryGrid");
    summaryGrid_->verticalHeader()->hide();
    summaryGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sv->addWidget(summaryGrid_, 1);
    progressBar_ = new QProgressBar(summaryPanel_);
    progressBar_->setObjectName("ProgressBar");
    progressBar_->setTextVisible(false);
    progressBar_->setMaximumHeight(ctx_.scaled(10));
    progressBar_->hide();
    // Recolours the bar on each value change. The colour is a 32-bit value with red in the low
    // byte, green in the next byte and blue in the third.
    connect(progressBar_, &QProgressBar::valueChanged, this, [this](int v) {
        const uint32_t c = ProgressBarColor(v, progressBar_->maximum());
        QPalette p = progressBar_->palette();
        p.setColor(QPalette::Highlight, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        progressBar_->setPalette(p);
    });
    sv->addWidget(progressBar_);
    uh->addWidget(summaryPanel_, 1);
    auto *preview = Pane("PreviewPanel", upper);
    preview->setFrameShape(QFrame::StyledPanel);
    previewPanel_ = preview;
    previewPanel_->setFixedWidth(256);
    uh->addWidget(previewPanel_);
    fv->addWidget(upper);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("Look Under"), filePane_));
    lookUnder_ = new QComboBox(filePane_);
    lookUnder_->setObjectName("LookUnder");
    lookUnder_->setMinimumWidth(ctx_.scaled(90));
    filters->addWidget(lookUnder_);
    filters->addWidget(new QLabel(tr("Filter"), filePane_));
    filterEdit_ = new QLineEdit(filePane_);
    filterEdit_->setObjectName("FilterEdit");
    filterEdit_->setMaximumWidth(ctx_.scaled(120));
    filters->addWidget(filterEdit_);
    hotTrack_ = new QCheckBox(tr("Hot Track"), filePane_);
    searchBar_ = new QCheckBox(tr("Search Bar"), filePane_);
    filters->addWidget(hotTrack_);
    filters->addWidget(searchBar_);
    filters->addStretch(1);
    auto *format = new QGroupBox(tr("Format"), filePane_);
    format->setToolTip(tr("Hours = Decimal hours format") + "\n" + tr("Days = dd:hh:mm:ss format"));
    auto *fh = new QHBoxLayout(format);
    fh->setContentsMargins(6, 0, 6, 0);
    formatHours_ = new QRadioButton(tr("Hours"), format);
    formatDays_ = new QRadioButton(tr("Days"), format);
    fh->addWidget(formatHours_);
    fh->addWidget(formatDays_);
    filters->addWidget(format);
    fv->addLayout(filters);

    fileList_ = new QTreeWidget(filePane_);
    fileList_->setObjectName("FileList");
    fileList_->setHeaderLabels({tr("Name"), tr("Size"), tr("Type"), tr("Date Modified")});
    fileList_->setRootIsDecorated(false);
    fv->addWidget(fileList_, 1);

    thumbnailPane_ = Pane("ThumbnailPane", explorerSplitter_);
    auto *thv = new QVBoxLayout(thumbnailPane_);
    thv->setContentsMargins(0, 0, 0, 0);
    thumbnailList_ = Pane("ThumbnailList", thumbnailPane_);
    thumbnailList_->setAutoFillBackground(true);
    thumbnailList_->setBackgroundRole(QPalette::Base);
    qobject_cast<QFrame *>(thumbnailList_)->setFrameShape(QFrame::StyledPanel);
    thv->addWidget(thumbnailList_);

    explorerSplitter_->addWidget(folderTreePane_);
    explorerSplitter_->addWidget(filePane_);
    explorerSplitter_->addWidget(thumbnailPane_);
    // Only the middle file pane grows with the window.
    explorerSplitter_->setStretchFactor(1, 1);
    // Dragging the handle before the thumbnail pane (index 2) goes through Splitter2CanResize,
    // which may undo the move. Any other handle just records the sizes, which GatherRegValues
    // stores at close.
    connect(explorerSplitter_, &QSplitter::splitterMoved, this, [this](int, int index) {
        if (index == 2)
            Splitter2CanResize();
        else
            explorerSizes_ = explorerSplitter_->sizes();
    });
    stack->addWidget(explorerSplitter_);

    // Shown in place of the explorer splitter while Session or Reports is open.
    auto *workbook = Pane("WorkbookPane", upperArea_);
    workbook->setFrameShape(QFrame::StyledPanel);
    workbookPane_ = workbook;
    workbookPane_->setAutoFillBackground(true);
    workbookPane_->setBackgroundRole(QPalette::Base);
    workbookPane_->hide();
    stack->addWidget(workbookPane_);
    return upperArea_;
}

// Builds the calendar pane and, beside it, a host for the history and chart pages. The options and
// reports pages are placed in the same host by ShowInPanel when their sections open.
QWidget *TWendrakeForm::BuildLowerArea() {
    lowerSplitter_ = new QSplitter(Qt::Horizontal, this);
    lowerSplitter_->setObjectName("LowerSplitter");
    lowerSplitter_->setChildrenCollapsible(false);

    calendarPane_ = Pane("CalendarPane", lowerSplitter_);
    auto *cv = new QVBoxLayout(calendarPane_);
    cv->setContentsMargins(4, 4, 4, 4);
    cv->setSpacing(0);
    auto *times = new QHBoxLayout;
    times->addWidget(new QLabel(tr("Day Start"), calendarPane_));
    dayStart_ = new QTimeEdit(calendarPane_);
    dayStart_->setObjectName("DayStart");
    dayStart_->setDisplayFormat("h:mm AP");
    times->addWidget(dayStart_);
    times->addWidget(new QLabel(tr("Day End"), calendarPane_));
    dayEnd_ = new QTimeEdit(calendarPane_);
    dayEnd_->setObjectName("DayEnd");
    dayEnd_->setDisplayFormat("h:mm AP");
    times->addWidget(dayEnd_);
    times->addStretch(1);
    cv->addLayout(times);
    cv->addStretch(1);
    // Placed by hand below the pickers: the months it shows follow the pane, never the reverse.
    calendar_ = new RangeCalendar(calendarPane_);
    calendar_->setObjectName("Calendar");
    // The event filter places the calendar under the time pickers on each pane resize and, once
    // DeferredStartup has run, refits its month grid.
    calendarPane_->installEventFilter(this);

    lowerHost_ = Pane("LowerHost", lowerSplitter_);
    auto *hv = new QVBoxLayout(lowerHost_);
    hv->setContentsMargins(0, 0, 0, 0);

    historyPane_ = Pane("HistoryPane", lowerHost_);
    auto *hp = new QVBoxLayout(historyPane_);
    hp->setContentsMargins(0, 0, 0, 0);
    hp->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->addWidget(Caption(tr("Viewing File:"), historyPane_));
    viewingFile_ = new QLabel(historyPane_);
    viewingFile_->setObjectName("ViewingFile");
    header->addWidget(viewingFile_, 1);
    hp->addLayout(header);
    userTabs_ = new QTabWidget(historyPane_);
    userTabs_->setObjectName("UserTabs");
    userTabs_->setDocumentMode(true);
    hp->addWidget(userTabs_);
    historySplitter_ = new QSplitter(Qt::Vertical, historyPane_);
    historySplitter_->setObjectName("HistorySplitter");
    historySplitter_->setHandleWidth(3);
    // Two rows by eleven columns: column 0 holds the user, and LayoutHourGrid labels the ten hour
    // columns from the day start.
    hourGrid_ = new QTableWidget(2, 11, historySplitter_);
    hourGrid_->setObjectName("HourGrid");
    hourGrid_->verticalHeader()->hide();
    hourGrid_->verticalHeader()->setMinimumSectionSize(ctx_.scaled(14));
    hourGrid_->verticalHeader()->setDefaultSectionSize(ctx_.scaled(14));
    hourGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyTree_ = new QTreeWidget(historySplitter_);
    historyTree_->setObjectName("HistoryTree");
    historyTree_->setHeaderLabel(tr("History"));
    historySplitter_->addWidget(hourGrid_);
    historySplitter_->addWidget(historyTree_);
    // The tree keeps its height (or width) and the hour grid takes what is left, so a resize never
    // moves the split, and the size stored at close is the one applied at start.
    historySplitter_->setStretchFactor(0, 1);
    historySplitter_->setStretchFactor(1, 0);
    hp->addWidget(historySplitter_, 1);
    hv->addWidget(historyPane_);

    chartPane_ = Pane("ChartPane", lowerHost_);
    auto *chv = new QVBoxLayout(chartPane_);
    chv->setContentsMargins(0, 0, 0, 0);
    chartHeader_ = Caption("", chartPane_);
    chartHeader_->setObjectName("ChartHeader");
    chv->addWidget(chartHeader_);
    auto *chart = Pane("Chart", chartPane_);
    chart->setFrameShape(QFrame::StyledPanel);
    chart->setAutoFillBackground(true);
    chart->setBackgroundRole(QPalette::Base);
    chv->addWidget(chart, 1);
    // The chart page starts hidden. ShowLower shows the page that belongs to the open section.
    chartPane_->hide();
    hv->addWidget(chartPane_);

    lowerSplitter_->addWidget(calendarPane_);
    lowerSplitter_->addWidget(lowerHost_);
    lowerSplitter_->setStretchFactor(1, 1);
    return lowerSplitter_;
}

void TWendrakeForm::BuildStatusBar() {
    // The first three panels share the bar as 213 : 550 : 180 and give way on a narrow window; the
    // last one keeps its text whole at the right end.
    const int widths[] = {213, 550, 180};
    for (size_t i = 0; i < status_.size(); ++i) {
        status_[i] = new QLabel(this);
        status_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    }
    for (size_t i = 0; i < 3; ++i) {
        // Ignored lets a long text be cut short instead of widening the window.
        status_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusBar()->addWidget(status_[i], widths[i]);
    }
    status_[3]->setText(tr("Press F1 for help"));
    statusBar()->addPermanentWidget(status_[3]);
}

// at() throws std::out_of_range for a panel number outside the array.
QString TWendrakeForm::StatusText(int panel) const {
    return status_.at(static_cast<size_t>(panel))->text();
}

QString TWendrakeForm::ViewingFileText() const {
    return viewingFile_->text();
}

// Takes the options, reports and script pages; any of them may be null. The options and reports
// pages stay hidden until their section shows them.
void TWendrakeForm::AttachPages(TOptionsForm *options, TReportsForm *reports, TOKRightDlg *scriptList) {
    options_ = options;
    reports_ = reports;
    scriptList_ = scriptList;
    for (QWidget *page : {static_cast<QWidget *>(options_), static_cast<QWidget *>(reports_)})
        if (page)
            page->hide();
}

// First start-up stage, run once after construction. It sets the calendar's today, builds the
// tables, log, recent documents and analytics, reads and fits the stored layout, shows the window,
// applies the stored values, selects the current week and opens the Files section. created_ is set
// last, so resize and move events raised while the window is being shown do not start a size-move
// round.
void TWendrakeForm::FormCreate(const std::vector<std::string> &args) {
    ViewerContext &c = ctx_;
    const DateTime now = c.clock->Now();
    calendar_->SetToday(DateOfSerial(DaySerial(now)));
    lookUnder_->setCurrentText("");
    c.FilesViewActive = true;

    BuildAppTables(c);
    SetupViewerLog(c, args);
    LoadRecentDocs(c);
    LoadAnalytics(c);
    c.common.settings.LinePrefix = c.common.settings.PrivacyCode + "WD4_";
    c.ExtFilterText = MakeExtFilterText(c.ExtRecords);

    c.reg.SplitStyle = "Horizontal";
    ReadFromWendrakeReg_Size();
    calendar_->SetFirstDayOfWeek(c.reg.CalendarFirstDay);

    // Size and position are applied before show. ApplyRegValues runs after show so that the
    // splitters share out their real sizes.
    resize(c.reg.FormWidth, c.reg.FormHeight);
    move(c.reg.FormLeft, c.reg.FormTop);
    show();
    activateWindow();
    ApplyRegValues();
    ApplyHistorySplit();

    // The selection spans the current week, counted from the stored first day of the week.
    const auto [first, last] = CurrentWeekRange(now, c.reg.CalendarFirstDay);
    calendar_->SetSelection(DateOfSerial(first), DateOfSerial(last));

    // Allows about one combo row per 17 pixels of column height, less two, and at least one. A
    // 700-pixel column gives 39.
    pathCombo_->setMaxVisibleItems(std::max(1, leftColumn_->height() / 17 - 2));
    // ThumbnailRule decides from the stored preview width whether the thumbnail list is active and
    // what size the thumbnails take. A size of 0 keeps the current thumbSize_.
    thumbState_ = ThumbnailRule(c.reg.PreviewBar, c.ScreenScale);
    thumbSize_ = thumbState_.size ? thumbState_.size : thumbSize_;
    thumbnailList_->setEnabled(thumbState_.active);

    // The first and last headers are empty, giving nine labels for the nine columns.
    const char *headers[] = {
        "", "User", "Edit Time", "Total Time", "Percent", "First Access", "Last Access", "Time", ""};
    summaryGrid_->setHorizontalHeaderLabels([&] {
        QStringList l;
        for (const char *h : headers)
            l << tr(h);
        return l;
    }());

    // tags_ marks the open section with 0 and every other section with 1. OpenSection looks for
    // that 0.
    tags_.fill(1);
    tags_[static_cast<size_t>(Section::Files)] = 0;
    SetSpeedButtons(Section::Files);
    LoadUserLines(c);
    created_ = true;
}

// Uses the primary screen's available area as the work area, or 1024 by 768 at the origin when
// there is no primary screen, and collects the available area of every screen. It then reads the
// registry into ctx_.reg and fits the window to those screens.
void TWendrakeForm::ReadFromWendrakeReg_Size() {
    const QScreen *primary = QGuiApplication::primaryScreen();
    ScreenRect work{0, 0, 1024, 768};
    std::vector<ScreenRect> screens;
    if (primary) {
        const QRect a = primary->availableGeometry();
        work = {a.left(), a.top(), a.width(), a.height()};
    }
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->availableGeometry();
        screens.push_back({g.left(), g.top(), g.width(), g.height()});
    }
    ReadViewerRegistry(ctx_, work);
    FitWindowToScreens(ctx_.reg, work, screens);
}

// Gathers the current layout into ctx_.reg, writes it under the main form key and saves it. Hours
// values that fail to parse are logged and skipped without failing the save. Returns false only
// when the save itself fails.
bool TWendrakeForm::WriteToWendrakeReg_Size() {
    GatherRegValues();
    RegistryKey key = ctx_.keyStore.OpenKey(kMainFormKey);
    for (const std::string &name : wd::WriteToWendrakeReg_Size(key, ctx_.reg))
        ctx_.common.log.AppendLogLine("Registry value " + name + " not written: not a number");
    if (!key.Save()) {
        ctx_.common.log.AppendLogLine("Unable to write " + key.Path());
        return false;
    }
    return true;
}

// Pushes ctx_.reg into the widgets and splitters; FormCreate calls it after show. TimeFormat 1
// selects Days and any other value selects Hours. The day times go through TimeOfFraction, so the
// stored 1/3 shows as 8:00 AM.
void TWendrakeForm::ApplyRegValues() {
    const ViewerRegValues &r = ctx_.reg;
    hotTrack_->setChecked(r.HotTrack);
    searchBar_->setChecked(r.SearchBar);
    filterEdit_->setText(QString::fromStdString(r.Filter));
    (r.TimeFormat == 1 ? formatDays_ : formatHours_)->setChecked(true);
    roundTo_->setValue(r.RoundTo);
    dayStart_->setTime(TimeOfFraction(r.DayStart));
    dayEnd_->setTime(TimeOfFraction(r.DayEnd));
    for (int n = 0; n < 9; ++n)
        summaryGrid_->setColumnWidth(n, r.Col[static_cast<size_t>(n)]);
    // The splitters share out what they hold now: lay the window out first, or they would scale
    // the stored sizes down to a provisional width.
    layout()->activate();
    centralWidget()->layout()->activate();
    // The file pane gets what is left after the tree and preview widths, at least 1. Example: a
    // 1200-pixel splitter with tree 200 and preview 250 gives the file pane 750.
    explorerSplitter_->setSizes(
        {r.TreeWidth, std::max(1, explorerSplitter_->width() - r.TreeWidth - r.PreviewBar), r.PreviewBar});
    // On a window too narrow for all three the splitter squeezes the side panes for now; what is
    // kept (and stored at close unless the user drags) is the size asked for.
    explorerSizes_ = {r.TreeWidth, std::max(1, explorerSplitter_->width() - r.TreeWidth - r.PreviewBar),
                      r.PreviewBar};
    // History is the height of the lower area, and the upper area takes the rest.
    mainSplitter_->setSizes({std::max(1, mainSplitter_->height() - r.History), r.History});
    lowerSplitter_->setSizes({r.CalendarWidth, std::max(1, lowerSplitter_->width() - r.CalendarWidth)});
}

// Reads the widgets back into ctx_.reg before it is written. Col[0] and Col[8] are not read back,
// because the reader fixes them.
void TWendrakeForm::GatherRegValues() {
    ViewerRegValues &r = ctx_.reg;
    // width() and height() give the client area, and x() and y() the frame position, which is the
    // same pair that resize and move take in FormCreate.
    r.FormWidth = width();
    r.FormHeight = height();
    r.FormTop = y();
    r.FormLeft = x();
    r.HotTrack = hotTrack_->isChecked();
    r.SearchBar = searchBar_->isChecked();
    r.Filter = filterEdit_->text().toStdString();
    r.TimeFormat = formatDays_->isChecked() ? 1 : 0;
    r.RoundTo = roundTo_->value();
    r.DayStart = FractionOfTime(dayStart_->time());
    r.DayEnd = FractionOfTime(dayEnd_->time());
    for (int n = 1; n < 8; ++n)
        r.Col[static_cast<size_t>(n)] = summaryGrid_->columnWidth(n);
    // Sizes of panes hidden by the open section are the last ones seen.
    if (folderTreePane_->isVisible() && explorerSizes_.size() == 3) {
        r.TreeWidth = explorerSizes_[0];
        r.PreviewBar = explorerSizes_[2];
    }
    if (isVisible()) {
        // value(1, ...) keeps the old History when the splitter reports fewer than two sizes.
        r.History = mainSplitter_->sizes().value(1, r.History);
        if (calendarPane_->isVisible()) {
            r.CalendarWidth = calendarPane_->width();
            r.CalendarHeight = calendarPane_->height();
        }
        // The chart pane's height is stored in TreeHeight.
        if (chartPane_->isVisible())
            r.TreeHeight = chartPane_->height();
    }
    // The tree's size goes into the field for the current style, so each style keeps its own
    // split.
    if (historySplitter_->isVisible()) {
        if (r.SplitStyle == "Horizontal")
            r.SplitHeight = historyTree_->height();
        else
            r.SplitWidth = historyTree_->width();
    }
}

// Horizontal style puts the tree under the hour grid, so the splitter is vertical and works in
// heights. The tree gets its stored size and the grid gets the rest, at least 1. Example: a
// 400-pixel splitter with SplitHeight 150 gives 250 and 150. The action then offers the other
// style, and the hour columns are refitted.
void TWendrakeForm::ApplyHistorySplit() {
    const bool horizontal = ctx_.reg.SplitStyle == "Horizontal";
    historySplitter_->setOrientation(horizontal ? Qt::Vertical : Qt::Horizontal);
    const int total = horizontal ? historySplitter_->height() : historySplitter_->width();
    const int tree = horizontal ? ctx_.reg.SplitHeight : ctx_.reg.SplitWidth;
    historySplitter_->setSizes({std::max(1, total - tree), tree});
    splitAction_->setText(horizontal ? tr("Split Vertically") : tr("Split Horizontally"));
    splitAction_->setData(horizontal ? 0 : 1);
    LayoutHourGrid();
}

// Column 0 is 76 pixels and the other columns share the rest of the viewport equally, at least 1
// each. Example: a 776-pixel viewport with 11 columns gives (776 - 76) / 10 = 70. Labels count
// hours from the day start hour and wrap at 24, so a 20:00 start runs from 20:00 to 5:00.
void TWendrakeForm::LayoutHourGrid() {
    const int columns = hourGrid_->columnCount();
    hourGrid_->setColumnWidth(0, 76);
    const int w = columns > 1 ? (hourGrid_->viewport()->width() - 76) / (columns - 1) : 0;
    for (int i = 1; i < columns; ++i)
        hourGrid_->setColumnWidth(i, std::max(1, w));
    QStringList labels{tr("User")};
    const int startHour = dayStart_->time().hour();
    for (int i = 1; i < columns; ++i)
        labels << QString::number((startHour + i - 1) % 24) + ":00";
    hourGrid_->setHorizontalHeaderLabels(labels);
}

// Returns the section at the first position whose tag is 0, or Files when no tag is 0.
Section TWendrakeForm::OpenSection() const {
    for (size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i] == 0)
            return order_[i];
    return Section::Files;
}

// The column height less four closed section headers of 23 scaled pixels each.
int TWendrakeForm::SectionOpenHeight() const {
    return leftColumn_->height() - 4 * ctx_.scaled(23);
}

// Hides every lower page except front, then shows front. Null pages are skipped, and a null front
// leaves every page hidden.
void TWendrakeForm::ShowLower(QWidget *front) {
    for (QWidget *w :
         {historyPane_, chartPane_, static_cast<QWidget *>(options_), static_cast<QWidget *>(reports_)})
        if (w && w != front)
            w->hide();
    if (front)
        front->show();
}

// Enables or disables the explorer controls together. The thumbnail list is enabled only when the
// thumbnail rule also marks it active.
void TWendrakeForm::SetExplorerEnabled(bool on) {
    for (QWidget *w : {static_cast<QWidget *>(pathCombo_), thumbnailList_,
                       static_cast<QWidget *>(folderTree_), static_cast<QWidget *>(fileList_)})
        w->setEnabled(on && (w != thumbnailList_ || thumbState_.active));
    if (on) {
        // The note the Options section left would outlive it otherwise.
        if (status_[0]->text() == kBrowsingDisabled)
            status_[0]->clear();
        fileList_->setFocus();
    }
}

// Clears the report note, then returns early when SectionIsOpen reports the pressed section.
// Otherwise the calendar is shown for Session, Files and Reports and hidden for Charts and
// Options.
void TWendrakeForm::SpeedButton1Click(Section pressed) {
    reportCreated_->clear();
    if (SectionIsOpen(pressed))
        return;
    calendarPane_->setVisible(pressed == Section::Session || pressed == Section::Files ||
                              pressed == Section::Reports);
    status_[1]->clear();
    tags_.fill(1);
    tags_[static_cast<size_t>(pressed)] = 0;
    SetSpeedButtons(pressed);
}

// Applies the pressed section. Its body opens and every other body collapses to a 23-pixel header;
// its button is marked; then the matching explorer state, lower page and upper pane are shown.
// Options is marked on its button, but its body stays closed.
void TWendrakeForm::SetSpeedButtons(Section pressed) {
    clearSheet_->hide();
    deleteSheet_->hide();
    const QIcon open = style()->standardIcon(QStyle::SP_ArrowDown);
    const QIcon closed = style()->standardIcon(QStyle::SP_ArrowRight);
    for (size_t i = 0; i < sections_.size(); ++i) {
        const bool isOpen = order_[i] == pressed && pressed != Section::Options;
        sectionBodies_[i]->setVisible(isOpen);
        if (isOpen) {
            sections_[i]->setMinimumHeight(0);
            sections_[i]->setMaximumHeight(QWIDGETSIZE_MAX);
            sections_[i]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        } else {
            sections_[i]->setFixedHeight(ctx_.scaled(23));
        }
        buttons_[i]->setIcon(order_[i] == pressed ? open : closed);
        QFont f = buttons_[i]->font();
        f.setBold(order_[i] == pressed);
        buttons_[i]->setFont(f);
    }
    // The open section takes the column's height less the closed ones; with Options (which keeps
    // its closed height) the space stays empty below the buttons.
    auto *column = qobject_cast<QVBoxLayout *>(leftColumn_->layout());
    for (size_t i = 0; i < sections_.size(); ++i)
        column->setStretch(static_cast<int>(i), order_[i] == pressed && pressed != Section::Options ? 1 : 0);
    column->setStretch(5, pressed == Section::Options ? 1 : 0);
    // HideCharts runs on every switch, whichever section is pressed.
    if (reports_)
        reports_->HideCharts();

    switch (pressed) {
    case Section::Files:
        SetExplorerEnabled(true);
        ctx_.FilesViewActive = true;
        ctx_.SessionViewActive = false;
        viewingFile_->setText(fileList_->currentItem() ? QString::fromStdString(UncForm(
                                                             fileList_->currentItem()->text(0).toStdString()))
                                                       : QString());
        ShowLower(historyPane_);
        break;
    case Section::Session:
        viewingFile_->setText("Sessions.dat");
        ctx_.FilesViewActive = false;
        ctx_.SessionViewActive = true;
        // Session lines are loaded once. When the list is empty the file is read if it exists and
        // the lines are then deciphered with the privacy code; a missing file leaves the list
        // empty, so the next switch tries again.
        if (ctx_.SessionLines.Empty()) {
            const std::string path = RecordFilePath(ctx_.SetupCommonFileLocation, RecordKind::Session);
            if (TestMyFileExists(path))
                ctx_.SessionLines.LoadFromFile(path);
            DecipherLines(ctx_.SessionLines, ctx_.common.settings.PrivacyCode, true);
        }
        ShowLower(historyPane_);
        if (reports_)
            reports_->HideWebPanel();
        break;
    case Section::Reports:
        clearSheet_->show();
        deleteSheet_->show();
        if (reports_) {
            ShowLower(reports_);
            reports_->ShowInPanel(lowerHost_);
            reports_->PageControlChange();
        } else {
            ShowLower(nullptr);
        }
        break;
    case Section::Charts:
        SetExplorerEnabled(true);
        chartHeader_->setText(fileList_->currentItem() ? QString::fromStdString(UncForm(
                                                             fileList_->currentItem()->text(0).toStdString()))
                                                       : QString());
        ShowLower(chartPane_);
        break;
    case Section::Options:
        status_[0]->setText(kBrowsingDisabled);
        SetExplorerEnabled(false);
        if (options_) {
            ShowLower(options_);
            options_->ShowInPanel(lowerHost_);
        } else {
            ShowLower(nullptr);
        }
        break;
    }
    // Session and Reports replace the explorer with the workbook pane. The other sections show the
    // explorer.
    const bool workbook = pressed == Section::Session || pressed == Section::Reports;
    explorerSplitter_->setVisible(!workbook);
    workbookPane_->setVisible(workbook);
}

void TWendrakeForm::Exit1Click() {
    close();
}

// Refits the calendar's month grid to the pane. A fitted height of 153 or less gives one row of
// months, and a fitted width of 197 or less gives one column.
void TWendrakeForm::Panel19Resize() {
    const CalendarGrid g =
        CalendarPaneLayout(calendarPane_->width(), calendarPane_->height(), calendar_->y());
    calendar_->SetMonthGrid(g.height > 153 ? g.rows : 1, g.width > 197 ? g.columns : 1);
}

// Accepts a drag of the thumbnail handle only when AcceptThumbSplitterMove allows the change of
// the file pane from its last recorded width. Otherwise the previous sizes are restored and false
// is returned. On success the sizes are recorded and the thumbnail state is recomputed from the
// thumbnail pane's width; a rule size of 0 keeps the old thumbnail size.
bool TWendrakeForm::Splitter2CanResize() {
    const QList<int> sizes = explorerSplitter_->sizes();
    if (explorerSizes_.size() == 3 && !AcceptThumbSplitterMove(explorerSizes_.value(1), sizes.value(1))) {
        explorerSplitter_->setSizes(explorerSizes_);
        return false;
    }
    explorerSizes_ = sizes;
    thumbState_ = ThumbnailRule(sizes.value(2), ctx_.ScreenScale);
    if (thumbState_.size)
        thumbSize_ = thumbState_.size;
    thumbnailList_->setEnabled(thumbState_.active);
    return true;
}

CustomBoxResult TWendrakeForm::MakeCustomMessageBox(const std::string &caption, const std::string &text,
                                                    const std::string &checkBoxText,
                                                    const std::string &helpTopic) {
    return wd::MakeCustomMessageBox(ctx_, caption, text, checkBoxText, helpTopic);
}

// Start of a size-move round: remembers the current user tab while Files or Charts is open.
void TWendrakeForm::WMEnterSizeMove() {
    if (SectionIsOpen(Section::Files) || SectionIsOpen(Section::Charts))
        savedUserTabIndex_ = userTabs_->currentIndex();
}

void TWendrakeForm::KeepFrameOnScreen() {
    // The stored size is the client area; once the window manager has framed the window after
    // the start, the frame is kept inside the work area too.
    const QRect frame = frameGeometry();
    const QScreen *screen = this->screen();
    // Runs once, and only after the frame differs from the client geometry, that is, after the
    // window manager has added its frame.
    if (frameFitted_ || !screen || frame == geometry())
        return;
    frameFitted_ = true;
    const QRect avail = screen->availableGeometry();
    // Shrinks the window by its overhang, but not below the minimum size. Example: a frame bottom
    // 40 pixels below the work area reduces the height by 40.
    if (frame.bottom() > avail.bottom() || frame.right() > avail.right())
        resize(std::max(kMinFormWidth, width() - std::max(0, frame.right() - avail.right())),
               std::max(kMinFormHeight, height() - std::max(0, frame.bottom() - avail.bottom())));
}

// End of a size-move round; it is also queued once after the first show. It stores the new client
// size in ctx_.reg. Unless Options or Charts is open, it then refits the hour columns, clears the
// summary grid and refits the calendar when the calendar is shown.
void TWendrakeForm::WMExitSizeMove() {
    KeepFrameOnScreen();
    pathCombo_->setMaxVisibleItems(std::max(1, leftColumn_->height() / 17 - 2));
    ctx_.reg.FormWidth = width();
    ctx_.reg.FormHeight = height();
    if (SectionIsOpen(Section::Options) || SectionIsOpen(Section::Charts))
        return;
    LayoutHourGrid();
    summaryGrid_->clearContents();
    if (calendarPane_->isVisible())
        Panel19Resize();
}

// Does nothing until FormCreate has finished. The first event of a round calls WMEnterSizeMove,
// and every event restarts the timer, so the round ends 250 ms after the last event.
void TWendrakeForm::SizeOrMoveStep() {
    if (!created_)
        return;
    if (!inSizeMove_) {
        inSizeMove_ = true;
        WMEnterSizeMove();
    }
    sizeMoveTimer_->start();
}

bool TWendrakeForm::eventFilter(QObject *watched, QEvent *event) {
    // Until the second start-up stage the calendar keeps the size it has.
    if (watched == calendarPane_ && event->type() == QEvent::Resize) {
        // The calendar is not in the pane's layout, so it is placed here: at the left margin, 8
        // pixels below the pickers.
        calendar_->move(calendarPane_->layout()->contentsMargins().left(),
                        dayStart_->geometry().bottom() + 8);
        if (deferredDone_)
            Panel19Resize();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TWendrakeForm::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    SizeOrMoveStep();
}

void TWendrakeForm::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    SizeOrMoveStep();
}

void TWendrakeForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Only the first show queues the start-up calls.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Runs after the window is on screen: the re-layout, then the second stage of start-up.
    QMetaObject::invokeMethod(this, &TWendrakeForm::WMExitSizeMove, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &TWendrakeForm::DeferredStartup, Qt::QueuedConnection);
}

// Second start-up stage, run once. It fills Look Under with an empty entry, *.* and the known
// extensions, and shows the Script Maker only when an acad.exe or aclt.exe record exists and the
// option is set. It resets the change flags, so only edits made after start-up raise the prompt at
// close. Finally it fits the calendar and sets the pane's minimum width to the calendar's width
// plus 8.
void TWendrakeForm::DeferredStartup() {
    if (deferredDone_)
        return;
    deferredDone_ = true;
    lookUnder_->clear();
    lookUnder_->addItem("");
    lookUnder_->addItem("*.*");
    for (const std::string &ext : ctx_.common.ExtensionList.Lines())
        lookUnder_->addItem(QString::fromStdString(ext));
    status_[1]->clear();

    bool acad = false;
    for (const TAppRecord &app : ctx_.AppRecords)
        acad = acad || app.Name == "acad.exe" || app.Name == "aclt.exe";
    scriptMaker_->setVisible(acad && ctx_.reg.ShowScriptMaker);

    ctx_.PurgePromptEnabled = true;
    ctx_.ForcePurge = ctx_.reg.View_AlwaysPurge;
    ctx_.SettingsChanged = false;
    ctx_.ApplicationsChanged = false;
    ctx_.ExtensionsChanged = false;

    Panel19Resize();
    explorerView_->setEnabled(!ctx_.RecentDocsList.Empty());
    calendarPane_->setMinimumWidth(calendar_->width() + 8);
    raise();
    activateWindow();
}

// Runs one close step and logs any exception under the step's name, so a failing step does not
// stop the steps after it.
void TWendrakeForm::RunCloseStep(const char *name, const std::function<void()> &step) {
    try {
        step();
    } catch (const std::exception &e) {
        ctx_.common.log.AppendLogLine(std::string("Close step ") + name + " failed: " + e.what());
    } catch (...) {
        ctx_.common.log.AppendLogLine(std::string("Close step ") + name + " failed");
    }
}

// closed_ makes this run once. The steps run in order: the save prompt for changed options, then
// the registry, then the user lines. Declining the prompt, or having no options page, leaves the
// changes unapplied, but the layout is still written.
void TWendrakeForm::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    RunCloseStep("options", [this] {
        if (!(ctx_.SettingsChanged || ctx_.ApplicationsChanged || ctx_.ExtensionsChanged))
            return;
        // The spaces indent the question line in the message box.
        const std::string text = "You have made changes that can affect the operation of the logger.\n\n" +
                                 std::string(20, ' ') + "Do you want to save your changes?";
        if (MakeCustomMessageBox("WendrakeView Message", text, "", "Options05.htm").result && options_)
            options_->ApplyChanges();
    });
    RunCloseStep("registry", [this] { WriteToWendrakeReg_Size(); });
    RunCloseStep("users", [this] {
        if (!SaveUserLines(ctx_))
            ctx_.common.log.AppendLogLine("Unable to write " + ctx_.UsersFilePath());
    });
}

// The close is accepted unconditionally; nothing here cancels it.
void TWendrakeForm::closeEvent(QCloseEvent *event) {
    FormClose();
    event->accept();
}

} // namespace wd
