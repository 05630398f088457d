/*
 * The viewer's main window. The constructor builds a section column on the left and a vertical
 * splitter holding the explorer area above the lower area, adds a four-label status bar, and
 * connects the panes through callbacks. Start-up runs in stages: FormCreate reads the stored
 * settings, sizes and shows the window and opens the Files section, then showEvent queues
 * WMExitSizeMove and DeferredStartup to run once the window is on screen. SpeedButton1Click and
 * SetSpeedButtons decide what fills each area per section. Resizes and moves restart a single-shot
 * timer whose timeout runs the end-of-move step, and closing runs each FormClose step on its own
 * so that one failure does not stop the rest.
 */
#include "viewer/main/window/wendrake_form.h"

#include "components/hour_grid.h"
#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/shell_list_model.h"
#include "platform/files/paths.h"
#include "platform/time/datetime.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/browser/explorer_checks.h"
#include "viewer/main/browser/file_list_print.h"
#include "viewer/main/core/ok_right_dlg.h"
#include "viewer/main/core/section_logic.h"
#include "viewer/main/core/users.h"
#include "viewer/main/core/users_panel.h"
#include "viewer/main/figures/chart_pane.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/main/figures/figures_pie.h"
#include "viewer/main/history/history_pane.h"
#include "viewer/main/sheets/log_sheets.h"
#include "viewer/main/sheets/report_commands.h"
#include "viewer/main/sheets/script_maker_box.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/main/window/help_links.h"
#include "viewer/main/window/help_window.h"
#include "viewer/main/window/information_menu.h"
#include "viewer/main/window/lower_area.h"
#include "viewer/main/window/section_column.h"
#include "viewer/options/all_users_tab.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/reports_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace wd {

namespace {

// Status panel 0 shows this while Options is open. SetExplorerEnabled compares against it, so it
// clears only this note and leaves any other text in place.
constexpr const char *kBrowsingDisabled = "Browsing Disabled";

} // namespace

TWendrakeForm::TWendrakeForm(ViewerContext &ctx, QWidget *parent) : QMainWindow(parent), ctx_(ctx) {
    setObjectName("WendrakeForm");
    setWindowTitle("Wendrake Viewer");
    // ScreenScale is relative to 96 DPI: a 144 DPI screen gives 144 / 96.0 = 1.5.
    ctx_.ScreenDpi = logicalDpiY();
    ctx_.ScreenScale = ctx_.ScreenDpi / 96.0;
    // The window installs its own help opener only when the context has none. ownHelpOpener_
    // records this so that the destructor clears only the opener that captured this window.
    if (!ctx_.openHelp) {
        ctx_.openHelp = [this](const std::string &topic) { ShowHelp(topic); };
        ownHelpOpener_ = true;
    }
    BuildMenus();
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);
    // Each press in the section column goes through SpeedButton1Click.
    column_ = new SectionColumn(
        ctx_, [this](Section s) { SpeedButton1Click(s); }, central);
    row->addWidget(column_);
    mainSplitter_ = new QSplitter(Qt::Vertical, central);
    mainSplitter_->setObjectName("MainSplitter");
    mainSplitter_->setChildrenCollapsible(false);
    explorer_ = new ExplorerArea(
        ctx_, [this] { Splitter2CanResize(); }, mainSplitter_);
    // Until the second start-up stage the calendar keeps the size it has.
    lower_ = new LowerArea(
        ctx_,
        [this] {
            if (deferredDone_)
                Panel19Resize();
        },
        mainSplitter_);
    // The workbook pane fills the explorer's workbook widget through a margin-free layout.
    workbook_ = new wd::WorkbookPane(ctx_, explorer_->WorkbookPane());
    auto *workbookLayout = new QVBoxLayout(explorer_->WorkbookPane());
    workbookLayout->setContentsMargins(0, 0, 0, 0);
    workbookLayout->addWidget(workbook_);
    // The range is read from the calendar on every call, so the workbook always gets the current
    // selection as day serials.
    workbook_->calendarRange = [this] {
        return std::pair<DateTime, DateTime>(SerialOfDate(Calendar()->SelectionStart()),
                                             SerialOfDate(Calendar()->SelectionEnd()));
    };
    // The report buttons are found by object name. If a name is absent, no connection is made and
    // that button does nothing here.
    if (auto *b = column_->findChild<QPushButton *>("Button15"))
        connect(b, &QPushButton::clicked, this, &TWendrakeForm::Button15Click);
    if (auto *b = column_->findChild<QPushButton *>("Button16"))
        connect(b, &QPushButton::clicked, this, &TWendrakeForm::Button16Click);
    // The chart pane exists only when the lower area has a child named "Chart". Otherwise chart_
    // stays null and the figures callback below is never installed.
    if (QWidget *chart = lower_->ChartPane()->findChild<QWidget *>("Chart")) {
        auto *cl = new QVBoxLayout(chart);
        cl->setContentsMargins(0, 0, 0, 0);
        // The hooks let the chart pane reach the explorer and the lower area without holding them.
        // Tab changes go to the explorer, and runFigures refreshes the figures with the
        // ChartOptions cause.
        ChartPaneHooks hooks;
        hooks.tabChanged = [this](ChartTab tab) { explorer_->PageControl1Change(tab); };
        hooks.runFigures = [this] { explorer_->RefreshFigures(FiguresCause::ChartOptions); };
        hooks.chartsOpen = [this] { return ctx_.OpenSection == Section::Charts; };
        hooks.viewingFile = [this] { return FocusedFileText(); };
        hooks.setHeader = [this](const QString &text) { lower_->SetChartHeader(text); };
        hooks.header = [this] { return lower_->ChartHeader(); };
        chart_ = new wd::ChartPane(ctx_, std::move(hooks), chart);
        cl->addWidget(chart_);
        explorer_->Figures()->SetPie(chart_->Pie());
        // The history follows the figures, and the chart's footnote takes its last access.
        explorer_->SetFiguresChanged([this] {
            AddDocumentUsers();
            if (ctx_.OpenSection == Section::Files || ctx_.OpenSection == Section::Charts)
                DisplayHistory(DisplaySender::Calendar);
            if (ctx_.OpenSection == Section::Charts)
                chart_->FiguresRefreshed(explorer_->CurrentFiguresInputs());
        });
    }
    mainSplitter_->addWidget(explorer_);
    mainSplitter_->addWidget(lower_);
    // On a window resize the explorer takes the extra height, while the lower area keeps its
    // height.
    mainSplitter_->setStretchFactor(0, 1);
    mainSplitter_->setStretchFactor(1, 0);
    row->addWidget(mainSplitter_, 1);
    setCentralWidget(central);
    BuildStatusBar();
    // The panel number indexes status_ directly, so the explorer must pass 0 to 3.
    explorer_->SetStatusText(
        [this](int panel, const QString &text) { status_[static_cast<size_t>(panel)]->setText(text); });
    // The history's viewing file and the chart header are blanked before the explorer switches
    // view, so neither names a file from the old view.
    column_->SetExplorerViewChanged([this](bool mostRecent) {
        lower_->History()->SetViewingFile(QString());
        lower_->SetChartHeader(QString());
        explorer_->RadioGroup2Click(mostRecent);
    });
    WireReportCommands();
    BuildHistoryMenu();
    lower_->SetPickersChanged([this] { DateTimePicker1Change(); });
    connect(lower_->History()->GridSplitter(), &QSplitter::splitterMoved, this,
            [this] { Splitter5CanResize(); });
    connect(mainSplitter_, &QSplitter::splitterMoved, this, [this] { Splitter4CanResize(); });
    connect(lower_->History()->Grid()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { StringGrid1TopLeftChanged(); });

    // Every resize or move restarts this timer. 250 ms after the last event it clears inSizeMove_
    // and runs WMExitSizeMove once. For example, a two-second drag sending an event every 20 ms
    // gives one end step, 250 ms after release.
    sizeMoveTimer_ = new QTimer(this);
    sizeMoveTimer_->setSingleShot(true);
    sizeMoveTimer_->setInterval(250);
    connect(sizeMoveTimer_, &QTimer::timeout, this, [this] {
        inSizeMove_ = false;
        WMExitSizeMove();
    });
}

TWendrakeForm::~TWendrakeForm() {
    // The opener installed by the constructor captures this window, so it must not outlive it.
    if (ownHelpOpener_)
        ctx_.openHelp = nullptr;
}

void TWendrakeForm::ShowHelp(const std::string &topic) {
    // The help window is made on the first request as a child of this window and reused after
    // that.
    if (!help_)
        help_ = new HelpWindow(ctx_, this);
    help_->ShowTopic(topic);
}

void TWendrakeForm::BuildMenus() {
    QMenu *file = menuBar()->addMenu(tr("&File"));
    connect(file->addAction(tr("Print Report...")), &QAction::triggered, this,
            &TWendrakeForm::PrintReport1Click);
    connect(file->addAction(tr("Save to Text...")), &QAction::triggered, this, &TWendrakeForm::SaveToLogMemo);
    connect(file->addAction(tr("Save Check List...")), &QAction::triggered, this,
            [this] { explorer_->Checks()->SaveCheckList(); });
    connect(file->addAction(tr("Load Check List...")), &QAction::triggered, this, [this] {
        // Each progress text goes to status panel 2 and is repainted at once, so it shows while
        // loading is still running.
        explorer_->Checks()->LoadCheckList([this](const std::string &text) {
            status_[2]->setText(QString::fromStdString(text));
            status_[2]->repaint();
        });
    });
    connect(file->addAction(tr("Print File List")), &QAction::triggered, this, [this] {
        // The current folder arrives as a local 8-bit path and is converted with
        // QFile::decodeName.
        PrintFileList1Click(*ctx_.prompter, *explorer_->FilesModel(),
                            QFile::decodeName(QByteArray::fromStdString(explorer_->CurrentFolder())));
    });
    file->addSeparator();
    QAction *exit = file->addAction(tr("E&xit"));
    connect(exit, &QAction::triggered, this, &TWendrakeForm::Exit1Click);
    // The history tree's pop-up menu holds it (BuildHistoryMenu).
    splitAction_ = new QAction(tr("Split Vertically"), this);
    connect(splitAction_, &QAction::triggered, this, &TWendrakeForm::SplitVertically1Click);
    // The help topic depends on the open section and, when an options page is attached, its active
    // page; without one the page is -1.
    AddInformationMenu(*this, ctx_, [this] {
        return HelpTopicFor(ctx_.OpenSection, options_ ? options_->ActivePage() : -1);
    });
}

void TWendrakeForm::BuildStatusBar() {
    // The first three panels share the bar as 213 : 550 : 180 and give way on a narrow window; the
    // last one keeps its text whole at the right end.
    const int widths[] = {213, 550, 180};
    // All four panels get labels, but only the first three share the bar with stretch factors.
    for (size_t i = 0; i < status_.size(); ++i) {
        status_[i] = new QLabel(this);
        status_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    }
    for (size_t i = 0; i < 3; ++i) {
        // An Ignored horizontal policy lets a label shrink below its text width.
        status_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusBar()->addWidget(status_[i], widths[i]);
    }
    status_[3]->setText(tr("Press F1 for help"));
    // A permanent widget stays at the right end, after the stretched panels.
    statusBar()->addPermanentWidget(status_[3]);
}

bool TWendrakeForm::ThumbnailActive() const {
    return explorer_->ThumbnailActive();
}
int TWendrakeForm::ThumbnailSize() const {
    return explorer_->ThumbnailSize();
}
QPushButton *TWendrakeForm::SectionButton(Section s) const {
    return column_->Button(s);
}
QWidget *TWendrakeForm::SectionPanel(Section s) const {
    return column_->Panel(s);
}
QWidget *TWendrakeForm::FolderTreePane() const {
    return explorer_->FolderTreePane();
}
QWidget *TWendrakeForm::FilePane() const {
    return explorer_->FilePane();
}
QWidget *TWendrakeForm::ThumbnailPane() const {
    return explorer_->ThumbnailPane();
}
QWidget *TWendrakeForm::WorkbookPane() const {
    return explorer_->WorkbookPane();
}
QWidget *TWendrakeForm::CalendarPane() const {
    return lower_->CalendarPane();
}
QWidget *TWendrakeForm::HistoryPane() const {
    return lower_->History();
}
QWidget *TWendrakeForm::ChartPane() const {
    return lower_->ChartPane();
}
QWidget *TWendrakeForm::LowerHost() const {
    return lower_->Host();
}
QSplitter *TWendrakeForm::ExplorerSplitter() const {
    return explorer_->Splitter();
}
RangeCalendar *TWendrakeForm::Calendar() const {
    return lower_->Calendar();
}

QString TWendrakeForm::StatusText(int panel) const {
    // at() throws std::out_of_range for a panel outside 0 to 3.
    return status_.at(static_cast<size_t>(panel))->text();
}

QString TWendrakeForm::ViewingFileText() const {
    return lower_->History()->ViewingFile();
}

void TWendrakeForm::AttachPages(TOptionsForm *options, TReportsForm *reports, TOKRightDlg *scriptList) {
    options_ = options;
    reports_ = reports;
    scriptList_ = scriptList;
    // Either page may be null; only the non-null ones are hosted in the lower area.
    for (QWidget *page : {static_cast<QWidget *>(options_), static_cast<QWidget *>(reports_)})
        if (page)
            lower_->AddHostedPage(page);
    if (options_) {
        // What the options page changes shows in the main window at once.
        options_->onFileTypesChanged = [this] { explorer_->ShowExtensions(ctx_.common.ExtensionList); };
        options_->onViewerSettings = [this] { column_->ShowScriptMaker(ScriptMakerShown(ctx_)); };
        options_->onCalendarStart = [this] { Calendar()->SetFirstDayOfWeek(ctx_.reg.CalendarFirstDay); };
        options_->onDisplayPrecision = [this] { explorer_->ShowDisplaySettings(); };
    }
    if (reports_)
        reports_->FormCreate({workbook_,
                              [this] {
                                  return std::make_pair(SerialOfDate(Calendar()->SelectionStart()),
                                                        SerialOfDate(Calendar()->SelectionEnd()));
                              },
                              [this] { MonthCalendar1Click(); }});
    // The users panel needs options_, so it can only appear once the pages are attached.
    AttachUsersPanel();
    // The script maker is built once, and only when the column has a child named "ScriptMaker".
    // The group must already have a layout to take it, and the column then refits its width.
    if (!scriptMaker_)
        if (auto *group = column_->findChild<QWidget *>("ScriptMaker")) {
            scriptMaker_ = new ScriptMakerBox(
                ctx_, scriptList_, [this] { return explorer_->CurrentFolder(); }, group);
            group->layout()->addWidget(scriptMaker_);
            column_->FitWidth();
        }
}

void TWendrakeForm::Button15Click() {
    // The column's current values go into ctx_.reg first, so the report reads them. The workbook
    // reloads only when the report function returns true.
    column_->KeepRegValues(ctx_.reg);
    if (wd::Button15Click(ctx_, SerialOfDate(Calendar()->SelectionStart()),
                          SerialOfDate(Calendar()->SelectionEnd())))
        workbook_->Reload();
}

void TWendrakeForm::Button16Click() {
    // Same order as Button15Click: store the column's values, run the report, and reload only on
    // success.
    column_->KeepRegValues(ctx_.reg);
    if (wd::Button16Click(ctx_, SerialOfDate(Calendar()->SelectionStart()),
                          SerialOfDate(Calendar()->SelectionEnd())))
        workbook_->Reload();
}

void TWendrakeForm::AttachUsersPanel() {
    // This runs at most once and needs the options page.
    if (!options_ || users_)
        return;
    QWidget *box = options_->UsersScrollBox();
    // The panel reads the lower host's width through a callback, so it always gets the current
    // width.
    users_ = new UsersPanel(
        ctx_, [this] { return LowerHost()->width(); }, box);
    if (box->layout())
        box->layout()->addWidget(users_);
    options_->AllUsers()->onUsersBoxPressed = [this] { users_->HideHourEditors(); };
    // A failed write goes both to status panel 1 and to the log.
    users_->writeFailed = [this](const std::string &path) {
        status_[1]->setText(tr("Unable to write %1").arg(QString::fromStdString(path)));
        ctx_.common.log.AppendLogLine("Unable to write " + path);
    };
    // If the pages are attached after the second start-up stage, the users are created here.
    // Otherwise DeferredStartup creates them.
    if (deferredDone_)
        users_->CreateUsers();
}

void TWendrakeForm::FormCreate(const std::vector<std::string> &args) {
    ViewerContext &c = ctx_;
    const DateTime now = c.clock->Now();
    // Today comes from the context's clock, cut to its day serial.
    Calendar()->SetToday(DateOfSerial(DaySerial(now)));
    c.FilesViewActive = true;

    BuildAppTables(c);
    SetupViewerLog(c, args);
    LoadRecentDocs(c);
    LoadAnalytics(c);
    // The line prefix is the privacy code followed by "WD4_".
    c.common.settings.LinePrefix = c.common.settings.PrivacyCode + "WD4_";
    c.ExtFilterText = MakeExtFilterText(c.ExtRecords);

    c.reg.SplitStyle = "Horizontal";
    ReadFromWendrakeReg_Size();
    Calendar()->SetFirstDayOfWeek(c.reg.CalendarFirstDay);

    // The stored size and position are kept for DeferredStartup and KeepFrameOnScreen, which apply
    // them again later.
    startSize_ = QSize(c.reg.FormWidth, c.reg.FormHeight);
    startPos_ = QPoint(c.reg.FormLeft, c.reg.FormTop);
    resize(startSize_);
    move(startPos_);
    // The window is shown before ApplyRegValues, so the splitters share out real sizes.
    show();
    activateWindow();
    ApplyRegValues();
    ApplyHistorySplit();

    // The calendar starts on the current week, which begins on the stored first day.
    const auto [first, last] = CurrentWeekRange(now, c.reg.CalendarFirstDay);
    Calendar()->SetSelection(DateOfSerial(first), DateOfSerial(last));

    // The drop-down gets one line per 17 pixels of column height, minus two. A 340-pixel column
    // gives 340 / 17 - 2 = 18 lines.
    explorer_->SetPathDropDownLines(column_->height() / 17 - 2);
    explorer_->ApplyThumbnailRule(ThumbnailRule(c.reg.PreviewBar, c.ScreenScale));

    c.OpenSection = Section::Files;
    SetSpeedButtons(Section::Files);
    LoadUserLines(c);
    GetUserProps(c);
    // These connections are made after the selection above is set, so that call does not reach the
    // handler. MonthCalendar1Click then runs once explicitly below.
    connect(Calendar(), &RangeCalendar::SelectionChanged, this, [this] { MonthCalendar1Click(); });
    connect(lower_->History()->Tabs(), &QTabBar::currentChanged, this,
            [this](int i) { TabControl1Change(i); });
    MonthCalendar1Click();
    // created_ lets resize handling and the Files section's figure refresh run from now on.
    created_ = true;
}

void TWendrakeForm::ReadFromWendrakeReg_Size() {
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Without a primary screen, the work area falls back to 1024 x 768 at the origin.
    ScreenRect work{0, 0, 1024, 768};
    std::vector<ScreenRect> screens;
    if (primary) {
        const QRect a = primary->availableGeometry();
        work = {a.left(), a.top(), a.width(), a.height()};
    }
    // The available area of every screen is collected, so FitWindowToScreens can check the stored
    // position against all of them.
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->availableGeometry();
        screens.push_back({g.left(), g.top(), g.width(), g.height()});
    }
    ReadViewerRegistry(ctx_, work);
    FitWindowToScreens(ctx_.reg, work, screens);
}

bool TWendrakeForm::WriteToWendrakeReg_Size() {
    GatherRegValues();
    // Only this viewer's changes: another viewer of the user may have written the key since.
    const RegistryKey before =
        ctx_.MainFormKeyRead.Path().empty() ? ctx_.keyStore.OpenKey(kMainFormKey) : ctx_.MainFormKeyRead;
    RegistryKey key = before;
    // The names returned are values that did not convert. They are logged, and the other values
    // are still written.
    for (const std::string &name : wd::WriteToWendrakeReg_Size(key, ctx_.reg))
        ctx_.common.log.AppendLogLine("Registry value " + name + " not written: not a number");
    if (!key.SaveChanges(before)) {
        ctx_.common.log.AppendLogLine("Unable to write " + key.Path());
        return false;
    }
    // The key becomes the baseline for the next write, but only when the save succeeded.
    ctx_.MainFormKeyRead = key;
    return true;
}

void TWendrakeForm::ApplyRegValues() {
    const ViewerRegValues &r = ctx_.reg;
    // The splitters share out what they hold now: lay the window out first, or they would scale
    // the stored sizes down to a provisional width.
    layout()->activate();
    centralWidget()->layout()->activate();
    column_->ShowRegValues(r);
    explorer_->ShowRegValues(r);
    workbook_->ShowRegValues(r);
    lower_->ShowRegValues(r);
    // The lower area gets the stored History height and the explorer the rest, never below 1. A
    // 700-pixel splitter with History 200 gives {500, 200}; History 800 gives {1, 800}.
    mainSplitter_->setSizes({std::max(1, mainSplitter_->height() - r.History), r.History});
}

void TWendrakeForm::GatherRegValues() {
    ViewerRegValues &r = ctx_.reg;
    // The position and size are taken first, then each pane's values, then the history height.
    r.FormWidth = width();
    r.FormHeight = height();
    r.FormTop = y();
    r.FormLeft = x();
    column_->KeepRegValues(r);
    explorer_->KeepRegValues(r);
    workbook_->KeepRegValues(r);
    lower_->KeepRegValues(r);
    KeepHistoryHeight();
}

void TWendrakeForm::KeepHistoryHeight() {
    // Only the sections that show the lower pane's own panes give its height: a hosted page may
    // stretch the pane to what it needs.
    if (isVisible() &&
        (SectionIsOpen(Section::Files) || SectionIsOpen(Section::Session) || SectionIsOpen(Section::Charts)))
        ctx_.reg.History = mainSplitter_->sizes().value(1, ctx_.reg.History);
}

void TWendrakeForm::ApplyHistorySplit() {
    const bool horizontal = ctx_.reg.SplitStyle == "Horizontal";
    lower_->History()->ApplySplit(ctx_.reg, lower_->DayStart(), lower_->DayEnd());
    // The action offers the other style. Its data is 0 when the style is horizontal and 1
    // otherwise.
    splitAction_->setText(horizontal ? tr("Split Vertically") : tr("Split Horizontally"));
    splitAction_->setData(horizontal ? 0 : 1);
}

int TWendrakeForm::SectionOpenHeight() const {
    return column_->OpenHeight();
}

void TWendrakeForm::SetExplorerEnabled(bool on) {
    explorer_->EnableBrowsing(on);
    // The note the Options section left would outlive it otherwise.
    if (on && status_[0]->text() == kBrowsingDisabled)
        status_[0]->clear();
}

QString TWendrakeForm::FocusedFileText() const {
    const std::string path = explorer_->FocusedFilePath();
    // With no focused file the text is empty; otherwise it is the path in UncForm's form.
    return path.empty() ? QString() : QString::fromStdString(UncForm(path));
}

void TWendrakeForm::SpeedButton1Click(Section pressed) {
    // The report note is cleared on every press, even one on the section already open, before that
    // press is dropped.
    column_->ReportCreated()->clear();
    if (SectionIsOpen(pressed))
        return;
    // The height is taken while the old section is still open, since KeepHistoryHeight only reads
    // it under Files, Session or Charts.
    KeepHistoryHeight();
    // The calendar shows only for the Session, Files and Reports sections.
    CalendarPane()->setVisible(pressed == Section::Session || pressed == Section::Files ||
                               pressed == Section::Reports);
    status_[1]->clear();
    ctx_.OpenSection = pressed;
    SetSpeedButtons(pressed);
}

void TWendrakeForm::SetSpeedButtons(Section pressed) {
    // The sheet buttons are hidden on every switch and shown again only by the Reports case.
    column_->ShowSheetButtons(false);
    column_->ShowOpen(pressed);
    // The reports page's charts are hidden on every switch.
    if (reports_)
        reports_->HideCharts();

    switch (pressed) {
    case Section::Files:
        SetExplorerEnabled(true);
        ctx_.FilesViewActive = true;
        ctx_.SessionViewActive = false;
        lower_->History()->SetViewingFile(FocusedFileText());
        lower_->ShowFront(lower_->History());
        // The figures, and with them the focused file's bars, tabs and tree: another section (the
        // Session section's Sessions.dat) may have left them blank or stale.
        if (created_)
            explorer_->RefreshFigures(FiguresCause::Refresh);
        break;
    case Section::Session:
        // The Session section names its source file in place of a focused file.
        lower_->History()->SetViewingFile("Sessions.dat");
        ctx_.FilesViewActive = false;
        ctx_.SessionViewActive = true;
        LoadSessionLines(ctx_);
        lower_->ShowFront(lower_->History());
        // The calendar handler reruns after the session lines are loaded, so the history shows the
        // sessions.
        MonthCalendar1Click();
        if (reports_)
            reports_->HideWebPanel();
        // The session report is made only while ctx_.SessionReportMade is false.
        if (!ctx_.SessionReportMade)
            Button5Click(ReportSender::SessionReport);
        break;
    case Section::Reports:
        column_->ShowSheetButtons(true);
        lower_->ShowFront(reports_);
        if (reports_) {
            reports_->ShowInPanel(LowerHost());
            reports_->PageControlChange();
        }
        break;
    case Section::Charts:
        SetExplorerEnabled(true);
        lower_->SetChartHeader(FocusedFileText());
        lower_->ShowFront(ChartPane());
        if (chart_)
            chart_->FiguresRefreshed(explorer_->CurrentFiguresInputs());
        break;
    case Section::Options:
        // The note is set before the explorer is disabled; SetExplorerEnabled clears it only on
        // enabling.
        status_[0]->setText(kBrowsingDisabled);
        SetExplorerEnabled(false);
        lower_->ShowFront(options_);
        if (options_)
            options_->ShowInPanel(LowerHost());
        break;
    }
    // For Session and Reports the workbook replaces the explorer's view.
    explorer_->ShowWorkbook(pressed == Section::Session || pressed == Section::Reports);
    workbook_->ShowSheetButtons(pressed == Section::Reports);
    if (pressed == Section::Session || pressed == Section::Reports)
        workbook_->FindReplaceButton()->setEnabled(
            LogSheetKindOf(ctx_.ShadowWorkbook.Active().name).has_value());
}

void TWendrakeForm::Exit1Click() {
    close();
}

void TWendrakeForm::Panel19Resize() {
    if (inPanel19Resize_)
        return;
    // The rollback resets the flag on every return, so a resize caused by setting the month grid
    // is dropped.
    QScopedValueRollback guard(inPanel19Resize_, true);
    const CalendarGrid g =
        CalendarPaneLayout(CalendarPane()->width(), CalendarPane()->height(), Calendar()->y());
    // Each dimension falls back to one month when the grid is too small. For example, height 160
    // (> 153) keeps g.rows, while width 190 (≤ 197) gives one column.
    Calendar()->SetMonthGrid(g.height > 153 ? g.rows : 1, g.width > 197 ? g.columns : 1);
}

bool TWendrakeForm::Splitter2CanResize() {
    const QList<int> sizes = explorer_->Splitter()->sizes();
    const QList<int> &kept = explorer_->KeptSizes();
    // The check runs only once three sizes are kept from an earlier accepted move. It compares the
    // middle pane's kept size with its new one, and on refusal the kept sizes are put back.
    if (kept.size() == 3 && !AcceptThumbSplitterMove(kept.value(1), sizes.value(1))) {
        explorer_->Splitter()->setSizes(kept);
        return false;
    }
    // An accepted move becomes the new baseline, and the third pane's width sets the thumbnail
    // rule.
    explorer_->KeepSizes(sizes);
    explorer_->ApplyThumbnailRule(ThumbnailRule(sizes.value(2), ctx_.ScreenScale));
    return true;
}

CustomBoxResult TWendrakeForm::MakeCustomMessageBox(const std::string &caption, const std::string &text,
                                                    const std::string &checkBoxText,
                                                    const std::string &helpTopic) {
    return wd::MakeCustomMessageBox(ctx_, caption, text, checkBoxText, helpTopic);
}

void TWendrakeForm::WMEnterSizeMove() {
    // The user tab index is saved only when the history or chart section is open as the drag
    // starts.
    if (SectionIsOpen(Section::Files) || SectionIsOpen(Section::Charts))
        savedUserTabIndex_ = lower_->History()->UserTabIndex();
}

void TWendrakeForm::KeepFrameOnScreen() {
    // Until the window manager has framed the window, Qt places the client area where the frame
    // was asked for (a resize before the frame is known drops the frame's offset): once it is
    // known, the frame goes to the stored position and is kept inside the work area, the size
    // giving way. The stored size is the client area.
    const QRect frame = frameGeometry(), client = geometry();
    const QScreen *screen = this->screen();
    // The method does its work once per reset of frameFitted_.
    if (frameFitted_ || !screen)
        return;
    // A frame equal to the client area means the frame is not known yet. The method retries every
    // 100 ms, up to 50 times (about five seconds), and then gives up.
    if (frame == client) {
        if (frameWaits_++ < 50)
            QTimer::singleShot(100, this, [this] { KeepFrameOnScreen(); });
        return;
    }
    frameFitted_ = true;
    // The first fit places the frame at startPos_; later fits keep wherever the frame is now.
    const QPoint at = framePlaced_ ? frame.topLeft() : startPos_;
    framePlaced_ = true;
    const QRect avail = screen->availableGeometry();
    // The margins are the frame's border widths. A client at (108, 131) inside a frame at (100,
    // 100) gives a left margin of 8 and a top margin of 31.
    const QMargins m(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    const int mw = m.left() + m.right(), mh = m.top() + m.bottom();
    // The minimum sizes include the margins, so the limits apply to the client area.
    const ScreenRect fitted = FitFrameToWorkArea({at.x(), at.y(), width() + mw, height() + mh},
                                                 {avail.left(), avail.top(), avail.width(), avail.height()},
                                                 std::max(kMinFormWidth, minimumWidth()) + mw,
                                                 std::max(kMinFormHeight, minimumHeight()) + mh);
    const QRect want(fitted.left + m.left(), fitted.top + m.top(), fitted.width - mw, fitted.height - mh);
    // setGeometry causes new resize and move events. The end step they lead to returns at once,
    // because frameFitted_ is already set.
    if (want != client)
        setGeometry(want);
}

void TWendrakeForm::WMExitSizeMove() {
    KeepFrameOnScreen();
    explorer_->SetPathDropDownLines(column_->height() / 17 - 2);
    // The new size is stored right away, even when Options or Charts stops the rest of the step.
    ctx_.reg.FormWidth = width();
    ctx_.reg.FormHeight = height();
    if (SectionIsOpen(Section::Options) || SectionIsOpen(Section::Charts))
        return;
    lower_->History()->LayoutHourGrid(lower_->DayStart(), lower_->DayEnd());
    // The figures are cleared before the hour grid and calendar are laid out again.
    explorer_->Figures()->ClearFigures();
    if (CalendarPane()->isVisible())
        Panel19Resize();
    // The figures blanked above are shown again, or a resize would leave the summary empty.
    if (!created_)
        return;
    // The view flags are checked as well as the section, so the Reports section opened after Files
    // still refreshes the files history.
    if (SectionIsOpen(Section::Files) || ctx_.FilesViewActive) {
        explorer_->Figures()->refreshFigures(ctx_, explorer_->CurrentFiguresInputs(), FiguresCause::Refresh);
        DisplayHistory(DisplaySender::Window);
    }
    if (SectionIsOpen(Section::Session) || ctx_.SessionViewActive)
        DisplaySession(DisplaySender::Grid);
}

void TWendrakeForm::SizeOrMoveStep() {
    // Events before FormCreate ends are ignored. The first event of a burst runs the enter step,
    // and every event restarts the timer.
    if (!created_)
        return;
    if (!inSizeMove_) {
        inSizeMove_ = true;
        WMEnterSizeMove();
    }
    sizeMoveTimer_->start();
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
    // Only the first show runs the start-up stages.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Runs after the window is on screen: the re-layout, then the second stage of start-up.
    QMetaObject::invokeMethod(this, &TWendrakeForm::WMExitSizeMove, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &TWendrakeForm::DeferredStartup, Qt::QueuedConnection);
}

void TWendrakeForm::DeferredStartup() {
    // This runs at most once; the flag also gates Panel19Resize and user creation elsewhere.
    if (deferredDone_)
        return;
    deferredDone_ = true;
    explorer_->ShowExtensions(ctx_.common.ExtensionList);
    status_[1]->clear();
    column_->ShowScriptMaker(ScriptMakerShown(ctx_));

    ApplyPurgeSwitchesAtStart(ctx_);
    if (options_)
        options_->FillFromContext();
    // The change flags are cleared after the page is filled, so FormClose asks only about changes
    // made later.
    ctx_.SettingsChanged = false;
    ctx_.ApplicationsChanged = false;
    ctx_.ExtensionsChanged = false;

    if (users_)
        users_->CreateUsers();
    if (reports_)
        reports_->FillLists();
    Panel19Resize();
    explorer_->LoadViewStateAtStart(ctx_.common.UserDataFolder);
    // The explorer view can be chosen only when the recent documents list is not empty.
    column_->EnableExplorerView(!ctx_.RecentDocsList.Empty());
    // The calendar pane keeps 8 pixels beyond the calendar's width.
    CalendarPane()->setMinimumWidth(Calendar()->width() + 8);
    // The first size was held up by the closed sections' panels, which counted in the layout
    // until it settled: the stored size is taken again and the frame fitted to the screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // With frameFitted_ cleared, the end step after this resize fits the frame again. Since
    // framePlaced_ is already set, the frame keeps its current position.
    frameFitted_ = false;
    frameWaits_ = 0;
    resize(startSize_);
    raise();
    activateWindow();
}

void TWendrakeForm::RunCloseStep(const char *name, const std::function<void()> &step) {
    // Any exception is caught and logged with the step's name, so later steps still run.
    try {
        step();
    } catch (const std::exception &e) {
        ctx_.common.log.AppendLogLine(std::string("Close step ") + name + " failed: " + e.what());
    } catch (...) {
        ctx_.common.log.AppendLogLine(std::string("Close step ") + name + " failed");
    }
}

void TWendrakeForm::FormClose() {
    // closed_ makes the steps run once, whether FormClose is called directly or from closeEvent.
    if (closed_)
        return;
    closed_ = true;
    RunCloseStep("options", [this] {
        // The question is asked only when at least one change flag is set.
        if (!(ctx_.SettingsChanged || ctx_.ApplicationsChanged || ctx_.ExtensionsChanged))
            return;
        if (endingSession_) {
            ctx_.common.log.AppendLogLine("Changed options not saved: the session ended");
            return;
        }
        const std::string text = "You have made changes that can affect the operation of the logger.\n\n" +
                                 std::string(20, ' ') + "Do you want to save your changes?";
        // Changes are applied only when the box returns true and an options page exists.
        if (MakeCustomMessageBox("WendrakeView Message", text, "", "Options05.htm").result && options_)
            options_->ApplyChanges();
    });
    RunCloseStep("milestones", [this] {
        if (reports_ && reports_->LoadedMonth())
            reports_->SaveMilestones();
    });
    // The result is not used here, because WriteToWendrakeReg_Size logs its own failure.
    RunCloseStep("registry", [this] { WriteToWendrakeReg_Size(); });
    RunCloseStep("view state", [this] {
        if (!explorer_->SaveViewStateAtClose(ctx_.common.UserDataFolder))
            ctx_.common.log.AppendLogLine("Unable to write the view state in " + ctx_.common.UserDataFolder);
    });
    RunCloseStep("users", [this] {
        // The user table is rebuilt before the users file is written.
        RebuildUserTable(ctx_);
        if (!SetUserProps(ctx_, ctx_.UsersFilePath()))
            ctx_.common.log.AppendLogLine("Unable to write " + ctx_.UsersFilePath());
    });
}

void TWendrakeForm::EndSession(int signalNumber) {
    ctx_.common.log.AppendLogLine("Quit signal " + std::to_string(signalNumber) + " received");
    // The flag is set before close(), so the options step logs instead of asking.
    endingSession_ = true;
    close();
}

void TWendrakeForm::closeEvent(QCloseEvent *event) {
    FormClose();
    // An open help window would keep the program running without its main window.
    if (help_)
        help_->close();
    // The close is always accepted; nothing here can cancel it.
    event->accept();
}

} // namespace wd
