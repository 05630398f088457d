// The main window's report commands: they gather what the panes show (calendar range, user tabs,
// the file list) and hand it to the builders of report_commands.h; the workbook pane shows the
// result.
#include "viewer/main/window/wendrake_form.h"

#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/shell_list_model.h"
#include "platform/text/text.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/core/busy_cursor.h"
#include "viewer/main/history/history_pane.h"
#include "viewer/main/sheets/report_commands.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/main/window/lower_area.h"
#include "viewer/main/window/section_column.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeView>
#include <functional>

namespace wd {

namespace {

// A report built under the hourglass; a built sheet is shown and "Report Created" said.
void RunReport(SectionColumn *column, WorkbookPane *workbook, const std::function<ReportOutcome()> &build) {
    // The busy cursor covers only the build and is gone before the pane updates. A report that was
    // not built leaves the label as the caller cleared it.
    ReportOutcome made;
    {
        BusyCursor busy;
        made = build();
    }
    if (!made.built)
        return;
    column->ReportCreated()->setText(QObject::tr("Report Created"));
    workbook->Reload();
}

// The folder's path without a closing "/".
std::string_view FolderKey(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    return folder;
}

// Keeps a button enabled exactly while another one is.
class EnabledMirror : public QObject {
public:
    EnabledMirror(QWidget *source, QWidget *target) : QObject(target), source_(source), target_(target) {
        source->installEventFilter(this);
        target->setEnabled(source->isEnabled());
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == source_ && event->type() == QEvent::EnabledChange)
            target_->setEnabled(source_->isEnabled());
        return false;
    }

private:
    QWidget *source_;
    QWidget *target_;
};

} // namespace

// Side buttons find their pane button through the object name in their "paneButton" property. A
// side button without a match stays unwired and keeps its own enabled state.
void TWendrakeForm::WireReportCommands() {
    // The side column's sheet commands press the workbook pane's buttons, and are enabled with them.
    for (QPushButton *side : column_->SheetCommands())
        if (auto *pane = workbook_->findChild<QPushButton *>(side->property("paneButton").toString())) {
            new EnabledMirror(pane, side);
            connect(side, &QPushButton::clicked, pane, &QPushButton::click);
        }
    connect(column_->FileDetails(), &QPushButton::clicked, this,
            [this] { Button5Click(ReportSender::FileDetails); });
    connect(column_->SessionReport(), &QPushButton::clicked, this,
            [this] { Button5Click(ReportSender::SessionReport); });
    connect(column_->FolderContents(), &QPushButton::clicked, this, [this] { SaveToExcelClick(); });
    connect(column_->RoundTo(), &QSpinBox::valueChanged, this, [this](int v) {
        // Stored before SpinEdit2Change, which reads the round-to value from the context.
        ctx_.reg.RoundTo = v;
        SpinEdit2Change();
    });
    connect(column_->DisplayColors(), &QCheckBox::toggled, this,
            [this](bool on) { ctx_.reg.DisplayColors = on; });
    // The tree is rebuilt with or without the days outside the calendar's range.
    connect(column_->FullHistory(), &QCheckBox::toggled, this, [this] { MonthCalendar1Click(); });
}

// Tab texts are collected in bar order. r is captured by reference, which works because RunReport
// calls the build before it returns.
void TWendrakeForm::Button5Click(ReportSender sender) {
    column_->ReportCreated()->clear();
    WeekReportRequest r;
    r.sender = sender;
    r.firstDay = SerialOfDate(Calendar()->SelectionStart());
    r.lastDay = SerialOfDate(Calendar()->SelectionEnd());
    r.maxDayColumns = column_->MaxDayColumns()->value();
    const QTabBar *tabs = lower_->History()->Tabs();
    for (int i = 0; i < tabs->count(); ++i)
        r.tabs.push_back(tabs->tabText(i).toStdString());
    r.fileListEmpty = explorer_->FilesModel()->rowCount() == 0;
    r.docPath = ctx_.HistoryDocPath;
    RunReport(column_, workbook_, [this, &r] { return wd::Button5Click(ctx_, r); });
}

void TWendrakeForm::SaveToExcelClick() {
    column_->ReportCreated()->clear();
    FolderReportRequest r;
    const ShellListModel *files = explorer_->FilesModel();
    r.fileListEmpty = files->rowCount() == 0;
    const std::string folder = explorer_->CurrentFolder();
    r.folderChecked = false;
    // A checked path like "/a/b/f.x" gives "/a/b/", which matches a current folder of "/a/b" or
    // "/a/b/" in any case; paths without a slash never match.
    for (const std::string &path : ctx_.CheckedFiles.Lines())
        if (const size_t slash = path.rfind('/');
            slash != std::string::npos && SameText(FolderKey(path.substr(0, slash + 1)), FolderKey(folder)))
            r.folderChecked = true;
    FolderReportInputs &in = r.inputs;
    in.folder = folder;
    in.includeUserData = column_->IncludeUserData()->isChecked();
    in.applyFilter = explorer_->Browser().applyFilter;
    in.mask = explorer_->Browser().mask;
    in.timedFilesOnly = explorer_->Browser().timedFilesOnly;
    in.today = ctx_.clock->Now();
    const QTreeView *list = explorer_->FileList();
    // The model's item index is used as the tree's row under the root; paths match exactly here,
    // case included.
    in.listRow = [this, files, list](const std::string &path) -> std::optional<FileListRow> {
        const std::vector<ShellItem> &items = files->Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].path == path)
                return FileListRow{!list->isRowHidden(static_cast<int>(i), {}),
                                   ctx_.CheckedFiles.IndexOf(path) >= 0};
        return std::nullopt;
    };
    in.userStatus = [this](const std::string &name) { return FindUserStatusInArray(ctx_, name); };
    RunReport(column_, workbook_, [this, &r] { return wd::SaveToExcelClick(ctx_, r); });
}

void TWendrakeForm::SaveTreeToExcelClick() {
    HistoryReportRequest r;
    r.firstDay = SerialOfDate(Calendar()->SelectionStart());
    r.lastDay = SerialOfDate(Calendar()->SelectionEnd());
    // In the Session section no document path is sent.
    r.docPath = ctx_.OpenSection == Section::Session ? std::string() : ctx_.HistoryDocPath;
    r.tabIndex = lower_->History()->UserTabIndex();
    r.tabText = lower_->History()->TabText(r.tabIndex).toStdString();
    // Runs without RunReport, so there is no busy cursor or "Report Created" text; a built report
    // switches the window to Reports.
    if (!wd::SaveTreeToExcelClick(ctx_, r).built)
        return;
    SpeedButton1Click(Section::Reports);
    workbook_->Reload();
}

void TWendrakeForm::SpinEdit2Change() {
    // A change made while the window is hidden rebuilds nothing.
    if (!isVisible())
        return;
    const RoundUpRebuild rebuild = wd::SpinEdit2Change(ctx_);
    if (rebuild == RoundUpRebuild::None)
        return;
    workbook_->Reload();
    if (rebuild == RoundUpRebuild::Session) {
        Button5Click(ReportSender::SessionReport);
        return;
    }
    // The task and activity reports read their files again, their lines being emptied.
    const QString caption = rebuild == RoundUpRebuild::Tasks ? tr("Task Report") : tr("Activity Report");
    // Every column button with that exact caption is clicked.
    for (QPushButton *b : column_->findChildren<QPushButton *>())
        if (b->text() == caption)
            b->click();
}

} // namespace wd
