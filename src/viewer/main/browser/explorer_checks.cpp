/*
 * Connects the check boxes of the folder tree and the file list to one
 * TVirtualCheckboxesSynchronizer, whose callback lists a folder's children as the browser shows
 * them: its subfolders first, then its listed files. Both models read their marks from the engine,
 * falling back to the stored marks for paths it holds no item for. A user click goes to
 * TreeClicked or ListClicked, which update the engine, run the window's check handler, redraw both
 * models and then call changed_. listIndex_ maps list paths to engine items and is rebuilt on
 * every reset of the list model, so list clicks only reach rows indexed since the last reset.
 */
#include "viewer/main/browser/explorer_checks.h"

#include "components/folder_tree_model.h"
#include "components/shell_list_model.h"
#include "platform/files/paths.h"
#include "viewer/main/browser/check_marks.h"
#include "viewer/main/browser/shell_browser.h"

#include <QTimer>

namespace wd {

namespace {

// Only Checked and Mixed have their own Qt state; any other value shows as an empty box.
Qt::CheckState ToQt(CheckState s) {
    switch (s) {
    case CheckState::Checked:
        return Qt::Checked;
    case CheckState::Mixed:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

// A click never asks for mixed: the box toggles between checked and unchecked.
CheckState FromQt(Qt::CheckState s) {
    return s == Qt::Checked ? CheckState::Checked : CheckState::Unchecked;
}

} // namespace

ExplorerChecks::ExplorerChecks(ViewerContext &ctx, const BrowserState &browser, FolderTreeModel &tree,
                               ShellListModel &files, std::function<std::string()> listedFolder,
                               std::function<void()> changed, QObject *parent)
    : QObject(parent), ctx_(ctx), browser_(browser), tree_(tree), files_(files),
      listedFolder_(std::move(listedFolder)), changed_(std::move(changed)),
      sync_("/", [this](const std::string &folder) {
          // What the browser shows of the folder: its folders and its listed files.
          std::vector<CheckItem> items;
          // ListTreeChildren only needs the entry's path here; folder items are built with both
          // flags true and file items with both false.
          TreeEntry entry;
          entry.path = folder;
          for (const TreeEntry &f : ListTreeChildren(ctx_, browser_, entry, ""))
              items.push_back({ExtractFileName(f.path), true, true});
          for (const ShellItem &f : ListFolderFiles(ctx_, browser_, folder))
              items.push_back({f.name, false, false});
          return items;
      }) {
    tree_.SetChecks(
        [this](const TreeEntry &e) -> std::optional<Qt::CheckState> {
            // Virtual nodes and the root carry no mark.
            if (e.path.empty() || e.path == "/")
                return std::nullopt;
            // Only an index above zero counts as a node; any other result reads the mark kept in
            // treeStorage for that path.
            const int n = sync_.FindNode(e.path);
            return ToQt(n > 0 ? sync_.Node(n).state : sync_.treeStorage.Get(e.path));
        },
        [this](const TreeEntry &e, Qt::CheckState s) { TreeClicked(e.path, FromQt(s)); });
    files_.SetChecks(
        [this](const ShellItem &item) {
            // A row missing from listIndex_ shows the mark kept in listStorage rather than an
            // engine item's state.
            const auto it = listIndex_.find(item.path);
            return ToQt(it != listIndex_.end() ? sync_.ListItems()[it->second].state
                                               : sync_.listStorage.Get(item.path));
        },
        [this](const ShellItem &item, Qt::CheckState s) { ListClicked(item.path, FromQt(s)); });
    // Every reset of the list model gives the engine the new rows and rebuilds the path index.
    connect(&files_, &QAbstractItemModel::modelReset, this, &ExplorerChecks::ListShowsNewRows);
}

void ExplorerChecks::ListShowsNewRows() {
    std::vector<std::string> paths;
    paths.reserve(files_.Items().size());
    for (const ShellItem &item : files_.Items())
        paths.push_back(item.path);
    // The engine takes the listed folder and the row paths; the index is then rebuilt from the
    // engine's own item order, not the model's.
    sync_.ListRootChange(listedFolder_(), paths);
    listIndex_.clear();
    for (size_t i = 0; i < sync_.ListItems().size(); ++i) {
        listIndex_.emplace(sync_.ListItems()[i].path, i);
        // A file checked through its folder is a checked file as one ticked by hand is.
        if (sync_.ListItems()[i].state == CheckState::Checked)
            ctx_.CheckedFiles.Add(sync_.ListItems()[i].path);
    }
    // The tree redraws its marks once the engine has taken the new list.
    tree_.RefreshChecks();
}

std::vector<std::string> ExplorerChecks::CheckedFilesBelow(const std::string &folder) {
    std::vector<std::string> files = sync_.CheckedFilesBelow(folder);
    // The tree redraws its marks after the engine has walked the folders below.
    tree_.RefreshChecks();
    return files;
}

void ExplorerChecks::Show() {
    tree_.RefreshChecks();
    files_.RefreshChecks();
}

void ExplorerChecks::TreeClicked(const std::string &path, CheckState state) {
    // EnsureNode may create the node; a result of zero or less leaves every mark as it was.
    const int n = sync_.EnsureNode(path);
    if (n <= 0)
        return;
    sync_.TreeChecked(n, state);
    // The view reports the same mouse click as a click on the node right after this.
    boxClick_ = path;
    // The zero-delay timer clears the path on the next pass of the event loop, so WasBoxClick is
    // only true for the click the view reports in the same pass.
    QTimer::singleShot(0, this, [this] { boxClick_.clear(); });
    ExplorerTreeview1Checked(ctx_, sync_, browser_.mostRecent);
    Show();
    if (changed_)
        changed_();
}

void ExplorerChecks::ListClicked(const std::string &path, CheckState state) {
    // A path that is not in the index is ignored, so the click changes no mark and changed_ does
    // not run.
    const auto it = listIndex_.find(path);
    if (it == listIndex_.end())
        return;
    sync_.ListChecked(it->second, state);
    ExplorerListview1Checked(ctx_, sync_);
    Show();
    if (changed_)
        changed_();
}

void ExplorerChecks::Expanded(const std::string &folder) {
    // The root and virtual nodes carry no mark, so opening them changes nothing.
    if (folder.empty() || folder == "/")
        return;
    sync_.TreeExpanded(sync_.EnsureNode(folder));
    tree_.RefreshChecks();
}

void ExplorerChecks::SetMarks(const std::vector<std::string> &treeChecked,
                              const std::vector<std::string> &listChecked) {
    // A false result from CheckMarksOf empties that whole map, not just the bad path, so every
    // mark of that view is cleared.
    std::map<std::string, CheckState> tree, list;
    // Paths that are not absolute mark nothing.
    if (!CheckMarksOf(treeChecked, tree))
        tree.clear();
    if (!CheckMarksOf(listChecked, list))
        list.clear();
    sync_.RestoreMarks(std::move(tree), std::move(list));
    Show();
}

bool ExplorerChecks::SaveCheckList() {
    // Saving changes no mark, so nothing is redrawn and changed_ does not run.
    return SaveCheckList1Click(ctx_, sync_);
}

bool ExplorerChecks::LoadCheckList(const std::function<void(const std::string &)> &status) {
    // When loading fails, the models are not redrawn and changed_ does not run.
    if (!LoadCheckList1Click(ctx_, sync_, status))
        return false;
    Show();
    if (changed_)
        changed_();
    return true;
}

} // namespace wd
