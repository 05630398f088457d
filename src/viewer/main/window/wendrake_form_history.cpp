// The main window's history and session display: the calendar's day rows, the user tabs, the
// bars of the hour grid and the history tree, for the focused drawing or the sessions.
#include "viewer/main/window/wendrake_form.h"

#include "components/hour_grid.h"
#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/shell_list_model.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/browser/hot_track.h"
#include "viewer/main/core/users.h"
#include "viewer/main/core/users_panel.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/main/history/history_pane.h"
#include "viewer/main/history/history_purge.h"
#include "viewer/main/history/session_display.h"
#include "viewer/main/window/lower_area.h"
#include "viewer/main/window/section_column.h"
#include "viewer/reports/reports_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include <memory>
#include <random>

namespace wd {

// Rebuilds the pane's day rows only when they no longer match the calendar selection, and always
// when there are none. The expected last row is capped at first + kMaxCalendarDays - 1, so a
// longer selection counts as in step once the rows reach that cap. Example: the selection is
// 100..105 and the rows are 100..104, so ShowDays(100, 105) runs; rows already at 100..105 are
// left alone.
void TWendrakeForm::SyncDayRows() {
    const int first = SerialOfDate(Calendar()->SelectionStart());
    const int last = SerialOfDate(Calendar()->SelectionEnd());
    auto *pane = lower_->History();
    if (pane->Days().empty() || pane->Days().front() != first ||
        pane->Days().back() != std::min(last, first + kMaxCalendarDays - 1))
        pane->ShowDays(first, last);
}

// The day rows are synced first so each display below reads the new range. The Files and Session
// tests are separate, so one click can redraw both when their view flags are set. Reports is told
// only when its form exists.
void TWendrakeForm::MonthCalendar1Click() {
    SyncDayRows();
    if (ctx_.OpenSection == Section::Files || ctx_.FilesViewActive)
        DisplayHistory(DisplaySender::Calendar);
    if (ctx_.OpenSection == Section::Session || ctx_.SessionViewActive)
        DisplaySession(DisplaySender::Calendar);
    if (ctx_.OpenSection == Section::Reports && reports_)
        reports_->CalendarClick();
}

void TWendrakeForm::DateTimePicker1Change() {
    // The pickers' hours go into reg before the grid is laid out, so the displays that follow read
    // the new day span.
    ctx_.reg.DayStart = lower_->DayStart();
    ctx_.reg.DayEnd = lower_->DayEnd();
    lower_->History()->LayoutHourGrid(ctx_.reg.DayStart, ctx_.reg.DayEnd);
    // Unlike the calendar click, the FilesViewActive and SessionViewActive flags are not consulted
    // here.
    if (ctx_.OpenSection == Section::Files)
        DisplayHistory(DisplaySender::Pickers);
    if (ctx_.OpenSection == Section::Session)
        DisplaySession(DisplaySender::Pickers);
}

void TWendrakeForm::Splitter5CanResize() {
    // Options and Charts show no hour grid, so a resize there leaves the grid unlaid until another
    // event redraws it.
    if (ctx_.OpenSection == Section::Options || ctx_.OpenSection == Section::Charts)
        return;
    lower_->History()->LayoutHourGrid(lower_->DayStart(), lower_->DayEnd());
    if (ctx_.OpenSection == Section::Files)
        DisplayHistory(DisplaySender::Window);
    if (ctx_.OpenSection == Section::Session)
        DisplaySession(DisplaySender::Window);
}

void TWendrakeForm::SplitVertically1Click() {
    // The size the tree was dragged to is the one it comes back with.
    lower_->History()->KeepRegValues(ctx_.reg);
    // Any stored value other than "Horizontal" becomes "Horizontal", so an unexpected style
    // settles on the first toggle.
    ctx_.reg.SplitStyle = ctx_.reg.SplitStyle == "Horizontal" ? "Vertical" : "Horizontal";
    ApplyHistorySplit();
    // The hour columns refit to the grid's new width; the rows and bars follow.
    MonthCalendar1Click();
}

// Refuses a main-splitter move that would push the window's bottom past the screen's available
// area, putting back the last accepted sizes and returning false. Example: available bottom 1040,
// frame top 100, height 1000; 940 < 1000, so the move is undone. Before any size has been accepted
// there are no two saved sizes, and the move passes.
bool TWendrakeForm::Splitter4CanResize() {
    const QRect frame = frameGeometry();
    const QScreen *screen = this->screen();
    if (screen && screen->availableGeometry().bottom() - frame.top() < frame.height() &&
        mainSplitterSizes_.size() == 2) {
        mainSplitter_->setSizes(mainSplitterSizes_);
        return false;
    }
    // Recorded before the section test, so moves made in Options or Charts still become the
    // fallback sizes.
    mainSplitterSizes_ = mainSplitter_->sizes();
    if (ctx_.OpenSection == Section::Options || ctx_.OpenSection == Section::Charts)
        return true;
    if (ctx_.OpenSection == Section::Files)
        DisplayHistory(DisplaySender::Window);
    if (ctx_.OpenSection == Section::Session)
        DisplaySession(DisplaySender::Window);
    return true;
}

void TWendrakeForm::StringGrid1TopLeftChanged() {
    // Grid as sender keeps the tabs and the tree and redraws only the bars.
    if (ctx_.OpenSection == Section::Files || ctx_.FilesViewActive)
        DisplayHistory(DisplaySender::Grid);
    if (ctx_.OpenSection == Section::Session || ctx_.SessionViewActive)
        DisplaySession(DisplaySender::Grid);
}

void TWendrakeForm::TabControl1Change(int index) {
    // The saved tab index is left unchanged, so the pick is not remembered while Reports is open.
    if (ctx_.OpenSection == Section::Reports) {
        status_[1]->setText("Unable to Update File History - Return to Files View");
        return;
    }
    // The rebuilt tree keeps the root folded as the user left it.
    QTreeView *tree = lower_->History()->Tree();
    const QModelIndex root = tree->model()->index(0, 0);
    // With no root row the old state counts as expanded, so a newly built root opens.
    const bool rootExpanded = !root.isValid() || tree->isExpanded(root);
    // Stored before the redraw: DisplaySession's Calendar rebuild and DisplayHistory's Window
    // rebuild reselect this tab.
    savedUserTabIndex_ = index;
    // Charts is included here, unlike the other handlers.
    if (ctx_.OpenSection == Section::Files || ctx_.OpenSection == Section::Charts || ctx_.FilesViewActive)
        DisplayHistory(DisplaySender::Tabs);
    if (ctx_.OpenSection == Section::Session || ctx_.SessionViewActive)
        DisplaySession(DisplaySender::Tabs);
    if (const QModelIndex now = tree->model()->index(0, 0); now.isValid())
        tree->setExpanded(now, rootExpanded);
}

void TWendrakeForm::DisplaySession(DisplaySender sender) {
    SyncDayRows();
    auto *pane = lower_->History();
    // Without day rows there is no range to prepare, so the status line and everything else are
    // left as they were.
    if (pane->Days().empty())
        return;
    status_[1]->clear();
    // Created once, on first use. The engine lives in a shared_ptr captured by the lambda, so
    // copies of the sampler draw from one sequence of values in [0, 1).
    if (!sampleRandom_) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        sampleRandom_ = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
    const int first = pane->Days().front(), last = pane->Days().back();
    bool added = false;
    const SessionData d =
        PrepareSessions(ctx_, first, last, sampleRandom_, [this, &added](const std::string &user) {
            AddUser(ctx_, user);
            AddUserFromData(user);
            added = true;
        });
    // The user controls are rebuilt once per display, however many users came in.
    if (added && users_)
        users_->CreateUsers();
    if (d.samples)
        pane->SetViewingFile(QString::fromUtf8(kSampleDataCaption));
    // Only a calendar change rebuilds the tabs from the session users; every other sender keeps
    // the current tabs.
    if (sender == DisplaySender::Calendar) {
        const UserTabs tabs = BuildUserTabs(ctx_, d.users);
        pane->ShowTabs(tabs, savedUserTabIndex_);
        if (tabs.someInactive)
            status_[3]->setText("One or more users are inactive.");
    }
    ShowHistoryItems(d.items, sender, true);
}

// Uses the users panel when there is one, otherwise adds straight into the context.
void TWendrakeForm::AddUserFromData(const std::string &user) {
    if (users_)
        users_->AddShapeX(user);
    else
        AddShapeXUser(ctx_, user);
}

void TWendrakeForm::AddDocumentUsers() {
    const int doc = ctx_.cache.CurrentDocIndex;
    // A CurrentDocIndex outside the array, including a negative one, adds nobody.
    if (doc < 0 || doc >= static_cast<int>(ctx_.cache.AllDocsArray.size()))
        return;
    for (const TUserData &u : ctx_.cache.AllDocsArray[static_cast<size_t>(doc)].Users)
        if (!u.Name.empty() && !FindUserInArray(ctx_, u.Name))
            AddUserFromData(u.Name);
}

// Returns true only when the focused document was purged; the caller then reloads the history.
// Every gate, from an open purge box to the prompt setting, goes into one PurgeOfferState, and
// DecidePurgeOffer alone picks None, Ask or a direct purge.
bool TWendrakeForm::OfferHistoryPurge(const std::vector<THistory> &items) {
    // A call made while a purge is running returns at once, so the reload below cannot start a
    // second offer.
    if (purging_)
        return false;
    const std::string path = explorer_->FocusedFilePath();
    PurgeOfferState s;
    for (const QWidget *w : QApplication::topLevelWidgets())
        s.boxOpen = s.boxOpen || (w->isVisible() && w->windowTitle() == kPurgeCaption);
    // The items are those of the document loaded last; only that document may be purged.
    s.fileFocused = !path.empty() && SameText(path, ctx_.HistoryDocPath);
    // FileCreated is a callback and is tested before use; the age test runs only for the focused
    // file.
    s.olderThanFile = s.fileFocused && ctx_.common.FileCreated &&
                      HistoryOlderThanFile(items, ctx_.common.FileCreated(path));
    s.failedBefore = ctx_.PurgeFailed.IndexOf(path) >= 0;
    s.promptEnabled = ctx_.PurgePromptEnabled;
    s.allFilesView = !explorer_->CurrentFiguresInputs().filter.mostRecent;
    s.forcePurge = ctx_.cache.ForcePurge;
    s.purgeOutdated = ctx_.reg.View_AlwaysPurge;
    const PurgeOffer offer = DecidePurgeOffer(s);
    if (offer == PurgeOffer::None)
        return false;
    if (offer == PurgeOffer::Ask) {
        const CustomBoxResult r = MakeCustomMessageBox(
            kPurgeCaption, PurgeQuestionText(ExtractFileName(path)), kPurgeCheckBox, kPurgeHelpTopic);
        // The answer is kept in ForcePurge, and a ticked check box turns the prompt off for later
        // offers.
        ctx_.cache.ForcePurge = r.result;
        ctx_.PurgePromptEnabled = !r.checked;
        if (!r.result)
            return false;
    }
    // purging_ goes back to false on every return below.
    QScopedValueRollback guard(purging_, true);
    // The reload must not follow the mouse to another file.
    const bool hotTrackWasActive = ctx_.HotTrackActive;
    ctx_.HotTrackActive = false;
    // On failure hot tracking gets its earlier state back; on success the hot tracker is resumed
    // instead.
    if (!PurgeDocument(ctx_, path)) {
        ctx_.HotTrackActive = hotTrackWasActive;
        return false;
    }
    explorer_->HotTracking()->Resume();
    explorer_->RefreshFigures(FiguresCause::Refresh);
    return true;
}

void TWendrakeForm::DisplayHistory(DisplaySender sender) {
    SyncDayRows();
    auto *pane = lower_->History();
    // The message is cleared only when the folder total is not checked.
    if (!explorer_->Figures()->FolderTotalChecked())
        status_[1]->clear();
    // A folder without files shows no history: the lines loaded last belong to another folder.
    if (!explorer_->CurrentFiguresInputs().folder.empty() && explorer_->FilesModel()->rowCount() == 0) {
        ctx_.LastAccessSuffix.clear();
        pane->Grid()->SetBars({});
        return;
    }
    // One loader serves both reads, so the reload after a purge uses the same lines, path, prefix
    // and latency.
    const auto load = [this] {
        return DocumentHistory(ctx_.CurrentDocLines, ctx_.HistoryDocPath, ctx_.common.settings.LinePrefix,
                               ctx_.common.settings.Latency);
    };
    std::vector<THistory> items = load();
    if (OfferHistoryPurge(items))
        items = load();
    // "Viewing File:" follows the focused file, not only the section switch.
    if (ctx_.OpenSection == Section::Files || ctx_.OpenSection == Section::Charts)
        pane->SetViewingFile(FocusedFileText());
    if (!ctx_.HistoryDocPath.empty() && ctx_.PurgedOnLoad.IndexOf(ctx_.HistoryDocPath) >= 0)
        status_[1]->setText(QString::fromStdString(PurgedOnLoadText(ExtractFileName(ctx_.HistoryDocPath))));
    // Shown before the day-row test, so the access text updates even when no rows exist.
    ctx_.LastAccessSuffix = explorer_->Figures()->ShowAccess(items);
    if (pane->Days().empty())
        return;
    // Tabs, Grid and Pickers keep the current tabs. Window rebuilds them with the saved index, and
    // any other sender falls back to tab 0.
    if (sender != DisplaySender::Tabs && sender != DisplaySender::Grid && sender != DisplaySender::Pickers) {
        const UserTabs tabs = BuildUserTabs(ctx_, HistoryUsers(items));
        pane->ShowTabs(tabs, sender == DisplaySender::Window ? savedUserTabIndex_ : 0);
        if (tabs.someInactive)
            status_[3]->setText("One or more users are inactive.");
    }
    ShowHistoryItems(items, sender, false);
}

// Needs at least one day row, because front() and back() are read; both callers return earlier
// when there are none. Bars are filtered and coloured per user; the tree is rebuilt only for
// calendar and tab changes.
void TWendrakeForm::ShowHistoryItems(const std::vector<THistory> &items, DisplaySender sender,
                                     bool sessions) {
    auto *pane = lower_->History();
    const int first = pane->Days().front(), last = pane->Days().back();
    const int tab = pane->UserTabIndex();
    const std::string tabText = pane->TabText(tab).toStdString();
    // A custom tab at index 0 with another text is not treated as All Users.
    const bool allUsers = tab == 0 && tabText == "All Users";
    pane->ShowBars(
        items,
        [this, tab, tabText, allUsers, sessions](const std::string &user) -> std::optional<uint32_t> {
            // Inactive users and users the tab does not show get no colour, and their bars are
            // left out.
            if (!IsUserActive(ctx_, user) || !TabShowsUser(tab, tabText, user))
                return std::nullopt;
            // Sessions on All Users use the one default colour; otherwise each user's table colour
            // is used.
            return sessions && allUsers ? ctx_.reg.DefaultUserColor
                                        : ctx_.UserTable[static_cast<size_t>(UserIndex(ctx_, user))].Color;
        },
        sessions);
    // Window, Grid and Pickers senders keep the tree as it stands.
    if (sender == DisplaySender::Calendar || sender == DisplaySender::Tabs) {
        LogTreeOptions o;
        o.tabIndex = tab;
        o.tabText = tabText;
        o.firstDay = first;
        o.lastDay = last;
        o.fullHistory = column_->FullHistory()->isChecked();
        o.today = DaySerial(ctx_.clock->Now());
        o.timeFormat = ctx_.reg.TimeFormat;
        o.precision = ctx_.reg.DisplayPrecision;
        o.rootExpanded = true;
        // An empty item list clears the tree instead of building an empty one.
        if (items.empty())
            pane->ClearTree();
        else
            pane->ShowTree(CreateLogTree(items, ctx_, o));
    }
}

} // namespace wd
