// The upper area of the main window: the explorer (folder tree, file pane with the figures area,
// filter controls and file list, thumbnail pane behind a splitter) or, for the sheet sections,
// the workbook pane in its place.
#pragma once

#include "viewer/main/browser_logic.h"
#include "viewer/main/figures_refresh.h"
#include "viewer/main/viewer_context.h"
#include "viewer/main/viewer_startup.h"

#include <QFrame>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListView;
class QRadioButton;
class QSplitter;
class QTreeView;

namespace wd {

class FiguresArea;
class FolderTreeModel;
class ShellListModel;

class ExplorerArea : public QFrame {
public:
    // thumbSplitterMoved is called after the user drags the splitter left of the thumbnail pane.
    ExplorerArea(ViewerContext &ctx, std::function<void()> thumbSplitterMoved, QWidget *parent);

    // A folder chosen in the tree (or by path): listed, its documents loaded once per choice, the
    // figures recomputed. Virtual tops that load nothing ("Network", a server) only open.
    void ExplorerTreeview1Click(const QModelIndex &index);
    bool BrowseTo(const std::string &folder);
    // The file list's columns follow ExtFilterText.
    void ExplorerListview1HeaderRebuild();
    // F5: the cache, the current document and the listing again.
    void Refresh();
    BrowserState &Browser() { return browser_; }
    const FolderLoader &Loader() const { return loader_; }
    std::string CurrentFolder() const { return currentFolder_; }
    // The figures of the viewed folder and focused file ("Get Custom"); then the form's hook.
    void RefreshFigures(FiguresCause cause);
    FiguresInputs CurrentFiguresInputs() const;
    // The chart's tab changed.
    void PageControl1Change(ChartTab tab);
    // Loads the folders below the viewed one that hold checked files ("Include Sub-Dirs").
    void LoadAllSubFolders();
    // Called after the figures were recomputed (the history display follows).
    void SetFiguresChanged(std::function<void()> f) { figuresChanged_ = std::move(f); }

    // The workbook pane in place of the explorer, or back.
    void ShowWorkbook(bool on);
    // The four browsing controls; the thumbnail list only while it is active.
    void EnableBrowsing(bool on);
    // "Look Under": blank, all files and each monitored extension.
    void ShowExtensions(const StringList &extensions);
    void SetPathDropDownLines(int lines);
    // Path of the file list's current row; empty when there is none.
    std::string FocusedFilePath() const;

    // Stored sizes of the splitter's panes; the form lays itself out before calling.
    void ShowRegValues(const ViewerRegValues &r);
    void KeepRegValues(ViewerRegValues &r) const;
    // The sizes the splitter had after its last accepted move (or the ones applied at start).
    const QList<int> &KeptSizes() const { return keptSizes_; }
    void KeepSizes(const QList<int> &sizes) { keptSizes_ = sizes; }
    void ApplyThumbnailRule(const ThumbnailState &state);

    QSplitter *Splitter() const { return splitter_; }
    FiguresArea *Figures() const { return figures_; }
    ShellListModel *FilesModel() const { return files_; }
    FolderTreeModel *TreeModel() const { return tree_; }
    QTreeView *FileList() const { return fileList_; }
    QTreeView *FolderTree() const { return folderTree_; }
    QListView *ThumbnailView() const { return thumbView_; }
    QWidget *FolderTreePane() const { return folderTreePane_; }
    QWidget *FilePane() const { return filePane_; }
    QWidget *ThumbnailPane() const { return thumbnailPane_; }
    QWidget *WorkbookPane() const { return workbookPane_; }
    bool ThumbnailActive() const { return thumbState_.active; }
    int ThumbnailSize() const { return thumbSize_; }

private:
    QWidget *BuildFolderTreePane();
    QWidget *BuildFilePane(const ViewerContext &ctx);
    void FocusChanged();
    QWidget *BuildThumbnailPane();

    QSplitter *splitter_ = nullptr;
    QWidget *folderTreePane_ = nullptr;
    QWidget *filePane_ = nullptr;
    QWidget *thumbnailPane_ = nullptr;
    QWidget *workbookPane_ = nullptr;
    FiguresArea *figures_ = nullptr;
    QComboBox *pathCombo_ = nullptr;
    QTreeView *folderTree_ = nullptr;
    FolderTreeModel *tree_ = nullptr;
    QComboBox *lookUnder_ = nullptr;
    QLineEdit *filterEdit_ = nullptr;
    QCheckBox *hotTrack_ = nullptr;
    QCheckBox *searchBar_ = nullptr;
    QRadioButton *formatHours_ = nullptr;
    QRadioButton *formatDays_ = nullptr;
    ShellListModel *files_ = nullptr;
    QTreeView *fileList_ = nullptr;
    QWidget *thumbnailList_ = nullptr;
    QListView *thumbView_ = nullptr;
    ViewerContext &ctx_;
    BrowserState browser_;
    FolderLoader loader_;
    std::string currentFolder_;
    std::function<void()> figuresChanged_;
    ChartTab chartTab_ = ChartTab::Document;
    std::string subFolderRoot_;
    QList<int> keptSizes_;
    ThumbnailState thumbState_;
    int thumbSize_ = 0;
};

} // namespace wd
