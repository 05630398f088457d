// The check boxes of the folder tree and the file list. Both models show the marks of one check
// engine; a click on a box goes to the engine and then to the window's check handlers, and the
// widgets only show the result.
#pragma once

#include "viewer/main/browser/browser_logic.h"
#include "viewer/main/browser/check_sync.h"
#include "viewer/main/core/viewer_context.h"

#include <QObject>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wd {

class FolderTreeModel;
class ShellListModel;

class ExplorerChecks : public QObject {
public:
    // listedFolder gives the folder the list shows; changed runs after every mark a user makes.
    ExplorerChecks(ViewerContext &ctx, const BrowserState &browser, FolderTreeModel &tree,
                   ShellListModel &files, std::function<std::string()> listedFolder,
                   std::function<void()> changed, QObject *parent);

    // A folder node was opened: its children take its mark.
    void Expanded(const std::string &folder);
    // Marks from checked paths (view states, the undo of "Clear Checked"); empty lists clear all.
    void SetMarks(const std::vector<std::string> &treeChecked, const std::vector<std::string> &listChecked);
    // File > "Save Check List..." and "Load Check List..." through the dialog interface.
    bool SaveCheckList();
    bool LoadCheckList(const std::function<void(const std::string &)> &status = {});

    const TVirtualCheckboxesSynchronizer &Sync() const { return sync_; }
    // The checked files in folder and below, also those of checked folders never opened.
    std::vector<std::string> CheckedFilesBelow(const std::string &folder);
    // Whether the tree click now arriving was a click on the box of folder (a mark, not a choice
    // of folder).
    bool WasBoxClick(const std::string &folder) const { return !boxClick_.empty() && boxClick_ == folder; }

private:
    // The list's new rows take their marks; those shown checked count as checked files.
    void ListShowsNewRows();
    void TreeClicked(const std::string &path, CheckState state);
    void ListClicked(const std::string &path, CheckState state);
    // The models show the engine's marks again.
    void Show();

    ViewerContext &ctx_;
    const BrowserState &browser_;
    FolderTreeModel &tree_;
    ShellListModel &files_;
    std::function<std::string()> listedFolder_;
    std::function<void()> changed_;
    TVirtualCheckboxesSynchronizer sync_;
    std::unordered_map<std::string, size_t> listIndex_; // the engine's list items by path
    std::string boxClick_; // the folder whose box was clicked, until the event loop runs again
};

} // namespace wd
