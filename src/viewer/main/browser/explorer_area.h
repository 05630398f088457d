// The upper area of the main window: the explorer (folder tree, file pane with the figures area,
// filter controls and file list, thumbnail pane behind a splitter) or, for the sheet sections,
// the workbook pane in its place.
#pragma once

#include "viewer/main/browser/browser_logic.h"
#include "viewer/main/core/view_state.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/figures/figures_refresh.h"

#include <QFrame>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QTimer;
class QLineEdit;
class QPushButton;
class QListView;
class QRadioButton;
class QSplitter;
class QTreeView;

namespace wd {

class ExplorerChecks;
class FiguresArea;
class FolderTreeModel;
class HotTrack;
class ShellListModel;
class ThumbnailIcons;

class ExplorerArea : public QFrame {
public:
    // thumbSplitterMoved is called after the user drags the splitter left of the thumbnail pane.
    ExplorerArea(ViewerContext &ctx, std::function<void()> thumbSplitterMoved, QWidget *parent);
    ~ExplorerArea() override;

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
    // "Format": the list's time columns and the figures in the other unit.
    void RadioGroup1Click();
    // The display settings changed (precision): the list's time columns and the figures again.
    void ShowDisplaySettings();
    // The chart's tab changed.
    void PageControl1Change(ChartTab tab);
    // Loads the folders below the viewed one that hold checked files ("Include Sub-Dirs").
    void LoadAllSubFolders();
    // "Timed Files Only": the list shows or hides drawings without time (no load).
    void CheckBox13Click(bool checked);
    // "Look Under": the chosen mask goes into the filter box.
    void ComboBox1Change(const QString &choice);
    // The filter box changed: with "Apply Filter:" on, the list follows the mask at once.
    void Edit1Change(const QString &mask);
    // "Apply Filter:": the mask, or the monitored extensions, decide what the list shows.
    void CheckBox7Click(bool checked);
    // The path combo's text (Enter or a choice): the folder is chosen as a click in the tree does.
    bool VirtualExplorerCombobox1PathChange(const QString &path);
    // Alt+T: the gesture picture walks across the file list (hops when the file is all edit).
    void WalkListImage();
    // Alt+C: the cowbells (no sound here), which silence the warning beep as Alt+T does.
    void PlayCowbells() { warningBeep_ = false; }
    QLabel *WalkImage() const { return walkImage_; }
    // Status texts of the figures ("Filtered Files", the timed checked files): panel, text.
    void SetStatusText(std::function<void(int, const QString &)> f) { statusText_ = std::move(f); }
    // "Clear Checked" / "Oops...": the check marks go, and come back once until the next change.
    void Button2Click();
    // Any check change ends the undo.
    void ChecksChanged();
    // " Explorer View ": "Most Recent" keeps the "All Files" state in memory and back.
    void RadioGroup2Click(bool mostRecent);
    // The views' state ("ListView": checked files of the list and its focused file; "TreeView":
    // checked files, open folders and the viewed folder) and its restoring.
    ViewStates TakeViewStates() const;
    void RestoreViewStates(const ViewStates &views);
    // At start: the stored view state, or (first run, or a file that does not read) the root.
    void LoadViewStateAtStart(const std::string &userDataFolder);
    // At close in "All Files" mode.
    bool SaveViewStateAtClose(const std::string &userDataFolder) const;
    // Extensions always show in this browser.
    static bool ExplorerExtShowing() { return true; }
    // The program's own warning-beep switch (no system setting changes): the hidden gestures
    // switch it off, the next focus change on again.
    bool WarningBeep() const { return warningBeep_; }
    void SetWarningBeep(bool on) { warningBeep_ = on; }
    QPushButton *ClearCheckedButton() const { return clearChecked_; }
    // How the recent documents are checked before "Most Recent" uses them (tests put their own).
    void SetRecentProbe(FileDateProbe probe) { recentProbe_ = std::move(probe); }

    // Called after the figures were recomputed (the history display follows).
    void SetFiguresChanged(std::function<void()> f) { figuresChanged_ = std::move(f); }

    // The workbook pane in place of the explorer, or back.
    void ShowWorkbook(bool on);
    // The four browsing controls; the thumbnail list only while it is active.
    void EnableBrowsing(bool on);
    // "Look Under": blank, all files and each monitored extension.
    void ShowExtensions(const StringList &extensions);
    void SetPathDropDownLines(int lines);
    // After a click on the list's header has sorted it: the focused file stays selected and in
    // the middle of the view.
    void ExplorerListview1HeaderMouseUp();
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
    ExplorerChecks *Checks() const { return checks_; }
    ThumbnailIcons *Thumbnails() const { return thumbs_; }
    HotTrack *HotTracking() const { return hotTracking_; }
    QTreeView *FileList() const { return fileList_; }
    QTreeView *FolderTree() const { return folderTree_; }
    QListView *ThumbnailView() const { return thumbView_; }
    QWidget *FolderTreePane() const { return folderTreePane_; }
    QWidget *FilePane() const { return filePane_; }
    QWidget *ThumbnailPane() const { return thumbnailPane_; }
    QWidget *WorkbookPane() const { return workbookPane_; }
    bool ThumbnailActive() const { return thumbState_.active; }
    int ThumbnailSize() const { return thumbSize_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A window too narrow for the kept widths: the folder tree and the thumbnail pane give way to
    // the file pane, down to what shows the tree's top folders' names and pictures of the
    // thumbnail rule; a wider window gives the kept widths back.
    void FitPanesToWidth();
    int TreeFloor() const;
    QWidget *BuildFolderTreePane();
    QWidget *BuildFilePane(const ViewerContext &ctx);
    void FocusChanged();
    // The preview above the list shows the focused file's picture (white without one).
    void ShowFocusedPreview();
    QWidget *BuildThumbnailPane();
    // The widest picture the thumbnail view shows whole, and the pictures' size fitted to it.
    int ThumbnailRoom() const;
    void FitThumbnailsToView();
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool ExplorerListview1KeyDown(QKeyEvent *key);
    void ExplorerTreeview1KeyUp();
    // The list again with the browser's switches, the sort and the focused file kept.
    void RelistFiles();
    void KeepSort();
    void ShowColumnOrder();
    void FitColumns();
    void SelectFile(const std::string &path);
    void ShowFigureStatus(const FiguresResult &r);
    void WalkStep();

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
    QCheckBox *applyFilter_ = nullptr;
    QRadioButton *formatHours_ = nullptr;
    QRadioButton *formatDays_ = nullptr;
    ShellListModel *files_ = nullptr;
    QTreeView *fileList_ = nullptr;
    HotTrack *hotTracking_ = nullptr;
    QWidget *thumbnailList_ = nullptr;
    QListView *thumbView_ = nullptr;
    ThumbnailIcons *thumbs_ = nullptr;
    ExplorerChecks *checks_ = nullptr;
    ViewerContext &ctx_;
    BrowserState browser_;
    FolderLoader loader_;
    std::string currentFolder_;
    std::function<void()> figuresChanged_;
    ChartTab chartTab_ = ChartTab::Document;
    std::string subFolderRoot_;
    QPushButton *clearChecked_ = nullptr;
    QCheckBox *timedOnly_ = nullptr;
    ViewStates oops_;     // the undo of "Clear Checked"
    ViewStates allFiles_; // the "All Files" state while "Most Recent" is shown
    std::string allFilesTreePath_;
    bool warningBeep_ = true;
    FileDateProbe recentProbe_ = RegularFileDate;
    QList<int> keptSizes_;
    bool paneDragged_ = false; // the user has dragged a splitter handle since the start
    ThumbnailState thumbState_;
    int thumbSize_ = 0;
    std::function<void(int, const QString &)> statusText_;
    QLabel *walkImage_ = nullptr;
    QTimer *walkTimer_ = nullptr;
    int walkStep_ = 0, walkSteps_ = 0, walkTop_ = 0;
};

} // namespace wd
