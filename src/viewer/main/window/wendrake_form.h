// TWendrakeForm: the viewer's main window. It builds the panes (section column, explorer area,
// lower area), wires them to the handlers below and runs what the window itself owns: splitters,
// status bar, move and resize handling, the second start-up stage and close. The open section
// decides what fills the upper area (explorer or workbook) and the lower area (history, chart or
// a hosted page).
#pragma once

#include "viewer/main/core/custom_message_box.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/core/viewer_startup.h"

#include "shared/history_line.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QSplitter;
class QTimer;

namespace wd {

class ChartPane;
class ExplorerArea;
class HelpWindow;
class WorkbookPane;
class LowerArea;
class RangeCalendar;
class SectionColumn;
class TOptionsForm;
class TReportsForm;
class UsersPanel;
class TOKRightDlg;
class ScriptMakerBox;
enum class ReportSender;

class TWendrakeForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TWendrakeForm(ViewerContext &ctx, QWidget *parent = nullptr);
    ~TWendrakeForm() override;

    // The build of the window from the settings already read; shows the window.
    void FormCreate(const std::vector<std::string> &args);
    // The pages created after the main window; hosted by the Reports and Options sections.
    void AttachPages(TOptionsForm *options, TReportsForm *reports, TOKRightDlg *scriptList);

    void SpeedButton1Click(Section pressed);
    void Button15Click(); // "Task Report"
    void Button16Click(); // "Activity Report"
    ScriptMakerBox *ScriptMaker() const { return scriptMaker_; }
    void SetSpeedButtons(Section pressed);
    Section OpenSection() const { return ctx_.OpenSection; }
    bool SectionIsOpen(Section s) const { return ctx_.OpenSection == s; }
    int SectionOpenHeight() const;

    void WMEnterSizeMove();
    void WMExitSizeMove();
    void DeferredStartup();
    // The close steps; each runs on its own. Also run by closeEvent (once).
    void FormClose();
    // The end of the session (SIGTERM, SIGHUP, SIGINT): the close steps without the question about
    // changed options, whose changes are left unapplied, and the window closed.
    void EndSession(int signalNumber);
    void Exit1Click();
    void Panel19Resize();
    // False when the drag is refused (the sizes are put back).
    bool Splitter2CanResize();
    CustomBoxResult MakeCustomMessageBox(const std::string &caption, const std::string &text,
                                         const std::string &checkBoxText, const std::string &helpTopic);

    void ReadFromWendrakeReg_Size();
    // False when the key could not be written; values that do not convert are logged and skipped.
    bool WriteToWendrakeReg_Size();

    ViewerContext &Context() { return ctx_; }
    bool DeferredStartupDone() const { return deferredDone_; }
    bool ThumbnailActive() const;
    int ThumbnailSize() const;
    QPushButton *SectionButton(Section s) const;
    QWidget *SectionPanel(Section s) const;
    QWidget *FolderTreePane() const;
    QWidget *FilePane() const;
    ExplorerArea *Explorer() const { return explorer_; }
    QWidget *ThumbnailPane() const;
    QWidget *WorkbookPane() const;
    class WorkbookPane *Workbook() const {
        return workbook_;
    }
    QWidget *CalendarPane() const;
    QWidget *HistoryPane() const;
    // Who asked for a history or session display: the calendar and the tabs rebuild more than a
    // repaint does.
    enum class DisplaySender { Calendar, Tabs, Pickers, Grid, Window };
    void DisplaySession(DisplaySender sender);
    void DisplayHistory(DisplaySender sender);
    // A user met in a document or the session log joins the table as Active, with its tile.
    void AddUserFromData(const std::string &user);
    // The users of the focused document that the table does not know as Active.
    void AddDocumentUsers();
    // Either time picker changed: the hour columns again, then the bars.
    void DateTimePicker1Change();
    // The splitter between the hour grid and the tree moved: the columns refit, the bars follow.
    void Splitter5CanResize();
    // The splitter above the lower half moved: refused (sizes put back) while the window reaches
    // below the screen, else the bars follow.
    bool Splitter4CanResize();
    // "Split Vertically" / "Split Horizontally": the tree beside or below the hour grid.
    void SplitVertically1Click();
    // The hour grid scrolled: bars repaint; the summary grid keeps what it shows.
    void StringGrid1TopLeftChanged();
    // The source of the sample sessions' fractions in [0, 1).
    void SetSampleRandom(std::function<double()> random) { sampleRandom_ = std::move(random); }
    // The report commands (File Details, Session Report, Folder Contents, the history report) and
    // the round-up change; each adds its sheet to the workbook pane.
    void Button5Click(ReportSender sender);
    void SaveToExcelClick();
    void SaveTreeToExcelClick();
    void SpinEdit2Change();
    // The history tree's pop-up menu and the File menu's folder report.
    void Font1Click();
    void Print1Click();
    void SaveToTextClick();
    void PrintReport1Click();
    void SaveToLogMemo();
    // The folder report's lines for the printout or the text file.
    std::vector<std::string> FileData(bool forPrint) const;
    // No resize or move is waiting for its end step (which lays the hour grid and figures out again).
    bool SizeMoveSettled() const { return !inSizeMove_; }
    QWidget *ChartPane() const;
    class ChartPane *Chart() const {
        return chart_;
    }
    QWidget *LowerHost() const;
    QSplitter *ExplorerSplitter() const;
    RangeCalendar *Calendar() const;
    QString StatusText(int panel) const;
    QString ViewingFileText() const;
    // The help window on topic; made at the first request. Unless the program gave the context an
    // opener of its own, every help request of the viewer comes here.
    void ShowHelp(const std::string &topic);
    HelpWindow *Help() const { return help_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void BuildMenus();
    void BuildStatusBar();
    void WireReportCommands();
    void BuildHistoryMenu();
    void ApplyRegValues();
    void AttachUsersPanel();
    // Bars and (unless a pure repaint) the tree of the items, after the tabs.
    void ShowHistoryItems(const std::vector<THistory> &items, DisplaySender sender, bool sessions);
    void MonthCalendar1Click();
    void SyncDayRows(); // the grid's day rows follow the calendar's range
    void TabControl1Change(int index);
    // True when the document was purged and loaded again.
    bool OfferHistoryPurge(const std::vector<THistory> &items);
    void GatherRegValues();
    void KeepHistoryHeight();
    void ApplyHistorySplit();
    void SetExplorerEnabled(bool on);
    QString FocusedFileText() const;
    void SizeOrMoveStep();
    void KeepFrameOnScreen();
    void RunCloseStep(const char *name, const std::function<void()> &step);

    ViewerContext &ctx_;
    SectionColumn *column_ = nullptr;
    ExplorerArea *explorer_ = nullptr;
    class WorkbookPane *workbook_ = nullptr;
    LowerArea *lower_ = nullptr;
    QSplitter *mainSplitter_ = nullptr;
    QAction *splitAction_ = nullptr;
    std::array<QLabel *, 4> status_{};

    HelpWindow *help_ = nullptr;
    bool ownHelpOpener_ = false;

    TOptionsForm *options_ = nullptr;
    TReportsForm *reports_ = nullptr;
    TOKRightDlg *scriptList_ = nullptr;
    ScriptMakerBox *scriptMaker_ = nullptr;
    UsersPanel *users_ = nullptr; // on the options page
    class ChartPane *chart_ = nullptr;
    std::function<double()> sampleRandom_; // fractions in [0, 1) for the sample sessions

    QTimer *sizeMoveTimer_ = nullptr;
    bool inSizeMove_ = false;
    bool created_ = false;
    bool shownOnce_ = false;
    bool deferredDone_ = false;
    bool inPanel19Resize_ = false; // laying out the calendar resizes its pane again
    bool closed_ = false;
    bool endingSession_ = false; // no one is there to answer the close question
    bool frameFitted_ = false;
    bool framePlaced_ = false; // the frame went to the stored position once
    int frameWaits_ = 0;
    QSize startSize_; // the stored size, applied again once the start-up layout has settled
    QPoint startPos_; // the frame's stored top-left
    int savedUserTabIndex_ = 0;
    bool purging_ = false;         // the reload after a purge shows the history again
    QList<int> mainSplitterSizes_; // the sizes before the lower half's splitter moved
};

} // namespace wd
