// The main window's printouts and text files: the history tree's pop-up menu (font, print, save
// to text, split) and the File menu's folder report.
#include "viewer/main/core/custom_message_box.h"
#include "viewer/main/window/wendrake_form.h"

#include "components/hour_grid.h"
#include "components/shell_list_model.h"
#include "platform/files/paths.h"
#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/history/history_output.h"
#include "viewer/main/history/history_pane.h"
#include "viewer/main/window/lower_area.h"

#include <QFont>
#include <QMenu>
#include <QTreeView>

namespace wd {

namespace {

// Name of the value under kMainFormKey that keeps the folder of the last text save.
constexpr const char *kSaveTextLocation = "SaveTextLocation";

// On a failed write the user sees an error naming the path and false is returned; the callers here
// do not use the result.
bool SaveLines(Prompter &prompter, const std::string &path, const std::vector<std::string> &lines) {
    StringList list;
    for (const std::string &l : lines)
        list.Add(l);
    if (list.SaveToFile(path))
        return true;
    prompter.ShowMessage("Save to Text", "Unable to write " + path + ".", MessageIcon::Error);
    return false;
}

// The tree as shown; an empty one is said in a message.
std::optional<TreeNode> ShownTreeOrSay(Prompter &prompter, const HistoryPane &pane, const char *empty) {
    // A missing tree is reported with the caller's text, and nullopt is passed on so the caller
    // stops.
    std::optional<TreeNode> root = pane.ShownTree();
    if (!root)
        prompter.ShowMessage(kViewerMessageCaption, empty, MessageIcon::Information);
    return root;
}

} // namespace

// Builds one menu, owned by the window, for the tree and the hour grid. Print is also added to the
// pane, so Ctrl+P works without the menu.
void TWendrakeForm::BuildHistoryMenu() {
    auto *pane = lower_->History();
    QTreeView *tree = pane->Tree();
    auto *menu = new QMenu(this);
    menu->setObjectName("HistoryMenu");
    connect(menu->addAction(tr("Font...")), &QAction::triggered, this, &TWendrakeForm::Font1Click);
    QAction *print = menu->addAction(tr("Print..."));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The shortcut works while the tree or the grid has the focus, without the menu open.
    print->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    pane->addAction(print);
    connect(print, &QAction::triggered, this, &TWendrakeForm::Print1Click);
    connect(menu->addAction(tr("Save to Text...")), &QAction::triggered, this,
            &TWendrakeForm::SaveToTextClick);
    QAction *report = menu->addAction(tr("Create History Report"));
    report->setObjectName("CreateHistoryReport");
    connect(report, &QAction::triggered, this, [this] { SaveTreeToExcelClick(); });
    menu->addSeparator();
    // splitAction_ is shared as-is, so its text and state stay the same wherever it is shown.
    menu->addAction(splitAction_);
    // The tree and the hour grid share the one menu.
    for (QAbstractScrollArea *w :
         {static_cast<QAbstractScrollArea *>(tree), static_cast<QAbstractScrollArea *>(pane->Grid())}) {
        w->setToolTip(tr("Right click for options"));
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [menu, w](const QPoint &p) { menu->popup(w->viewport()->mapToGlobal(p)); });
    }
}

// The dialog starts from the tree's font; a cancel changes nothing. Only the family, size, bold
// and italic carry over, so other font attributes return to their defaults.
void TWendrakeForm::Font1Click() {
    QTreeView *tree = lower_->History()->Tree();
    const QFont f = tree->font();
    FontChoice choice{f.family().toStdString(), f.pointSize(), f.bold(), f.italic()};
    if (!ctx_.prompter->AskFont(choice))
        return;
    QFont chosen(QString::fromStdString(choice.family), choice.pointSize);
    chosen.setBold(choice.bold);
    chosen.setItalic(choice.italic);
    tree->setFont(chosen);
}

void TWendrakeForm::Print1Click() {
    const std::optional<TreeNode> root = ShownTreeOrSay(
        *ctx_.prompter, *lower_->History(), "No data to print. Select the date range in the calendar");
    if (!root)
        return;
    // The lines are made once, from the caption and the tree as shown, and the tree's current font
    // is used to print them.
    const std::vector<std::string> lines = TreePrintLines(ViewingFileText().toStdString(), *root);
    const QFont font = lower_->History()->Tree()->font();
    PrintWithDialog(*ctx_.prompter, "History",
                    [&lines, &font](QPrinter &printer) { return PrintTreeLines(lines, font, printer); });
}

void TWendrakeForm::SaveToTextClick() {
    const std::optional<TreeNode> root =
        ShownTreeOrSay(*ctx_.prompter, *lower_->History(), "No data, select the date range in the calendar");
    if (!root)
        return;
    const std::string caption = ViewingFileText().toStdString();
    std::string start;
    if (const std::optional<RegistryKey> key = ctx_.keyStore.OpenKeyReadOnly(kMainFormKey))
        start = key->ReadString(kSaveTextLocation).value_or("");
    FileQuestion q;
    q.caption = "Save to Text";
    q.initialFolder = start;
    q.defaultExt = ".txt";
    q.filter = "*.txt|*.txt";
    q.save = true;
    // The suggested name is the viewing caption's file name with .txt, e.g. "plan.abc" becomes
    // "plan.txt".
    q.fileName = ChangeFileExt(ExtractFileName(caption), ".txt");
    const std::optional<std::string> path = ctx_.prompter->AskFileName(q);
    if (!path)
        return;
    const std::string folder = ExtractFileDir(*path);
    // The folder is written only when it differs, ignoring case and a trailing slash.
    if (!SameText(ExcludeTrailingSlash(folder), ExcludeTrailingSlash(start))) {
        // A key that cannot be written only loses the folder for next time.
        RegistryKey key = ctx_.keyStore.OpenKey(kMainFormKey);
        // The copy from before the write is passed to SaveChanges, which compares the key against
        // it.
        const RegistryKey before = key;
        key.WriteString(kSaveTextLocation, folder);
        if (!key.SaveChanges(before))
            ctx_.common.log.AppendLogLine("Unable to write " + key.Path());
    }
    SaveLines(*ctx_.prompter, *path, TreeTextLines(caption, *root));
}

// Files are matched against the list model case-insensitively, with a linear scan per path.
// forPrint picks the print or text layout, and today's short date goes into the report.
std::vector<std::string> TWendrakeForm::FileData(bool forPrint) const {
    const ShellListModel *files = explorer_->FilesModel();
    const auto listed = [files](const std::string &path) {
        for (const ShellItem &item : files->Items())
            if (SameText(item.path, path))
                return true;
        return false;
    };
    return GetFileData(ctx_.cache, explorer_->CurrentFolder(), listed,
                       forPrint ? ReportTarget::Print : ReportTarget::Text, ShortDateText(ctx_.clock->Now()));
}

void TWendrakeForm::PrintReport1Click() {
    const std::vector<std::string> lines = FileData(true);
    PrintWithDialog(*ctx_.prompter, "Folder Report",
                    [&lines](QPrinter &printer) { return PrintReportLines(lines, printer); });
}

// No start folder or file name is offered, and the chosen folder is not remembered.
void TWendrakeForm::SaveToLogMemo() {
    FileQuestion q;
    q.caption = "Save to Text";
    q.defaultExt = ".txt";
    q.filter = "*.txt|*.txt";
    q.save = true;
    const std::optional<std::string> path = ctx_.prompter->AskFileName(q);
    if (path)
        SaveLines(*ctx_.prompter, *path, FileData(false));
}

} // namespace wd
