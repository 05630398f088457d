// The upper area of the main window: the explorer (folder tree, file pane with the figures area,
// filter controls and file list, thumbnail pane behind a splitter) or, for the sheet sections,
// the workbook pane in its place.
#pragma once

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
class QStandardItemModel;
class QTreeView;
class QTreeWidget;

namespace wd {

class FiguresArea;
class ThumbnailIcons;

class ExplorerArea : public QFrame {
public:
    // thumbSplitterMoved is called after the user drags the splitter left of the thumbnail pane.
    ExplorerArea(const ViewerContext &ctx, std::function<void()> thumbSplitterMoved, QWidget *parent);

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
    QStandardItemModel *FilesModel() const { return files_; }
    QWidget *FolderTreePane() const { return folderTreePane_; }
    QWidget *FilePane() const { return filePane_; }
    QWidget *ThumbnailPane() const { return thumbnailPane_; }
    QWidget *WorkbookPane() const { return workbookPane_; }
    bool ThumbnailActive() const { return thumbState_.active; }
    int ThumbnailSize() const { return thumbSize_; }

private:
    QWidget *BuildFolderTreePane();
    QWidget *BuildFilePane(const ViewerContext &ctx);
    QWidget *BuildThumbnailPane();

    QSplitter *splitter_ = nullptr;
    QWidget *folderTreePane_ = nullptr;
    QWidget *filePane_ = nullptr;
    QWidget *thumbnailPane_ = nullptr;
    QWidget *workbookPane_ = nullptr;
    FiguresArea *figures_ = nullptr;
    QComboBox *pathCombo_ = nullptr;
    QTreeWidget *folderTree_ = nullptr;
    QComboBox *lookUnder_ = nullptr;
    QLineEdit *filterEdit_ = nullptr;
    QCheckBox *hotTrack_ = nullptr;
    QCheckBox *searchBar_ = nullptr;
    QRadioButton *formatHours_ = nullptr;
    QRadioButton *formatDays_ = nullptr;
    QStandardItemModel *files_ = nullptr;
    QTreeView *fileList_ = nullptr;
    QWidget *thumbnailList_ = nullptr;
    QList<int> keptSizes_;
    ThumbnailState thumbState_;
    int thumbSize_ = 0;

    // The thumbnail pane's pictures of the listed files.
    void BuildThumbnailView();
    ThumbnailIcons *thumbIcons_ = nullptr;
    QListView *thumbIconView_ = nullptr;
};

} // namespace wd
