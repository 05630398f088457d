/*
 * Builds the main window's upper area: a horizontal splitter holding the folder tree, file pane
 * and thumbnail pane, stacked above a workbook pane that stays hidden until ShowWorkbook swaps the
 * two. The constructor adds the panes in that order, so splitter widget indices 0, 1 and 2 mean
 * tree, files and thumbnails everywhere else. keptSizes_ records the splitter's sizes after
 * ShowRegValues and after a user move of any handle but the thumbnail one, and KeepRegValues
 * writes the outer two back. ApplyThumbnailRule sets whether the thumbnail list is enabled, which
 * EnableBrowsing respects, and the icon size of the list view laid over the file model.
 */
#include "viewer/main/explorer_area.h"

#include "viewer/main/figures_area.h"
#include "viewer/main/pane_widgets.h"
#include "viewer/main/thumbnail_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace wd {

ExplorerArea::ExplorerArea(const ViewerContext &ctx, std::function<void()> thumbSplitterMoved,
                           QWidget *parent)
    : QFrame(parent) {
    setObjectName("UpperArea");
    setFrameShape(QFrame::NoFrame);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("ExplorerSplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(BuildFolderTreePane());
    splitter_->addWidget(BuildFilePane(ctx));
    splitter_->addWidget(BuildThumbnailPane());
    // Only the file pane takes extra width when the splitter grows; the tree and thumbnail panes
    // keep their sizes.
    splitter_->setStretchFactor(1, 1);
    // Handle 2 sits left of the thumbnail pane, so moving it goes to the caller's hook and leaves
    // keptSizes_ as it was; moving any other handle records the new sizes.
    connect(splitter_, &QSplitter::splitterMoved, this, [this, thumbSplitterMoved](int, int index) {
        if (index == 2)
            thumbSplitterMoved();
        else
            keptSizes_ = splitter_->sizes();
    });
    stack->addWidget(splitter_);

    // The workbook pane shares the stack with the splitter, and ShowWorkbook always shows exactly
    // one of the two.
    auto *workbook = NamedPane("WorkbookPane", this);
    workbook->setFrameShape(QFrame::StyledPanel);
    workbookPane_ = workbook;
    workbookPane_->setAutoFillBackground(true);
    workbookPane_->setBackgroundRole(QPalette::Base);
    workbookPane_->hide();
    stack->addWidget(workbookPane_);
    // Needs files_ from BuildFilePane and thumbnailList_ from BuildThumbnailPane, so it must run
    // after the splitter's panes are built.
    BuildThumbnailView();
}

QWidget *ExplorerArea::BuildFolderTreePane() {
    folderTreePane_ = NamedPane("FolderTreePane", this);
    auto *tv = new QVBoxLayout(folderTreePane_);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(2);
    pathCombo_ = new QComboBox(folderTreePane_);
    pathCombo_->setObjectName("PathCombo");
    pathCombo_->setEditable(true);
    tv->addWidget(pathCombo_);
    folderTree_ = new QTreeWidget(folderTreePane_);
    folderTree_->setObjectName("FolderTree");
    folderTree_->setHeaderLabel(tr("Folders"));
    tv->addWidget(folderTree_, 1);
    return folderTreePane_;
}

QWidget *ExplorerArea::BuildFilePane(const ViewerContext &ctx) {
    filePane_ = NamedPane("FilePane", this);
    auto *fv = new QVBoxLayout(filePane_);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->setSpacing(2);
    figures_ = new FiguresArea(ctx, filePane_);
    fv->addWidget(figures_);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("Look Under"), filePane_));
    lookUnder_ = new QComboBox(filePane_);
    lookUnder_->setObjectName("LookUnder");
    lookUnder_->setMinimumWidth(ctx.scaled(90));
    filters->addWidget(lookUnder_);
    filters->addWidget(new QLabel(tr("Filter"), filePane_));
    filterEdit_ = new QLineEdit(filePane_);
    filterEdit_->setObjectName("FilterEdit");
    filterEdit_->setMaximumWidth(ctx.scaled(120));
    filters->addWidget(filterEdit_);
    hotTrack_ = new QCheckBox(tr("Hot Track"), filePane_);
    searchBar_ = new QCheckBox(tr("Search Bar"), filePane_);
    filters->addWidget(hotTrack_);
    filters->addWidget(searchBar_);
    filters->addStretch(1);
    auto *format = new QGroupBox(tr("Format"), filePane_);
    format->setToolTip(tr("Hours = Decimal hours format") + "\n" + tr("Days = dd:hh:mm:ss format"));
    auto *fh = new QHBoxLayout(format);
    fh->setContentsMargins(6, 0, 6, 0);
    formatHours_ = new QRadioButton(tr("Hours"), format);
    formatDays_ = new QRadioButton(tr("Days"), format);
    fh->addWidget(formatHours_);
    fh->addWidget(formatDays_);
    filters->addWidget(format);
    fv->addLayout(filters);

    // FocusedFilePath reads column 0 of this model as the file path, and the thumbnail icons take
    // this same model as their source.
    files_ = new QStandardItemModel(0, 4, this);
    files_->setHorizontalHeaderLabels({tr("Name"), tr("Size"), tr("Type"), tr("Date Modified")});
    fileList_ = new QTreeView(filePane_);
    fileList_->setObjectName("FileList");
    fileList_->setModel(files_);
    fileList_->setRootIsDecorated(false);
    fv->addWidget(fileList_, 1);
    return filePane_;
}

QWidget *ExplorerArea::BuildThumbnailPane() {
    thumbnailPane_ = NamedPane("ThumbnailPane", this);
    auto *thv = new QVBoxLayout(thumbnailPane_);
    thv->setContentsMargins(0, 0, 0, 0);
    auto *list = NamedPane("ThumbnailList", thumbnailPane_);
    list->setAutoFillBackground(true);
    list->setBackgroundRole(QPalette::Base);
    list->setFrameShape(QFrame::StyledPanel);
    thumbnailList_ = list;
    thv->addWidget(thumbnailList_);
    return thumbnailPane_;
}

void ExplorerArea::ShowWorkbook(bool on) {
    splitter_->setVisible(!on);
    workbookPane_->setVisible(on);
}

void ExplorerArea::EnableBrowsing(bool on) {
    // thumbnailList_ is already a QWidget pointer; the others are cast so the initializer list has
    // a single element type.
    for (QWidget *w : {static_cast<QWidget *>(pathCombo_), thumbnailList_,
                       static_cast<QWidget *>(folderTree_), static_cast<QWidget *>(fileList_)})
        w->setEnabled(on && (w != thumbnailList_ || thumbState_.active));
    if (on)
        fileList_->setFocus();
}

// Entry 0 is blank and entry 1 is "*.*", so the monitored extensions start at index 2.
void ExplorerArea::ShowExtensions(const StringList &extensions) {
    lookUnder_->clear();
    lookUnder_->addItem("");
    lookUnder_->addItem("*.*");
    for (const std::string &ext : extensions.Lines())
        lookUnder_->addItem(QString::fromStdString(ext));
}

void ExplorerArea::SetPathDropDownLines(int lines) {
    // Zero or negative counts still show one line.
    pathCombo_->setMaxVisibleItems(std::max(1, lines));
}

std::string ExplorerArea::FocusedFilePath() const {
    const QModelIndex current = fileList_->currentIndex();
    if (!current.isValid())
        return {};
    // The current index may be in any column, so the row's column 0 is read; with no current row
    // the result is empty.
    return files_->index(current.row(), 0).data().toString().toStdString();
}

void ExplorerArea::ShowRegValues(const ViewerRegValues &r) {
    hotTrack_->setChecked(r.HotTrack);
    searchBar_->setChecked(r.SearchBar);
    filterEdit_->setText(QString::fromStdString(r.Filter));
    (r.TimeFormat == 1 ? formatDays_ : formatHours_)->setChecked(true);
    figures_->ShowRegValues(r);
    // On a window too narrow for all three the splitter squeezes the side panes for now; what is
    // kept (and stored at close unless the user drags) is the size asked for.
    keptSizes_ = {r.TreeWidth, std::max(1, splitter_->width() - r.TreeWidth - r.PreviewBar), r.PreviewBar};
    // The middle pane gets the current width minus both sides, at least 1: a width of 1000 with
    // tree 200 and preview 150 gives {200, 650, 150}.
    splitter_->setSizes(keptSizes_);
}

void ExplorerArea::KeepRegValues(ViewerRegValues &r) const {
    r.HotTrack = hotTrack_->isChecked();
    r.SearchBar = searchBar_->isChecked();
    r.Filter = filterEdit_->text().toStdString();
    r.TimeFormat = formatDays_->isChecked() ? 1 : 0;
    figures_->KeepRegValues(r);
    // Sizes of panes hidden by the open section are the last ones seen.
    if (folderTreePane_->isVisible() && keptSizes_.size() == 3) {
        // Only the outer sizes are stored; the middle one is derived again from the window width
        // in ShowRegValues.
        r.TreeWidth = keptSizes_[0];
        r.PreviewBar = keptSizes_[2];
    }
}

void ExplorerArea::ApplyThumbnailRule(const ThumbnailState &state) {
    thumbState_ = state;
    // A zero size keeps the previous thumbSize_, so a rule that only toggles activity keeps the
    // last picture size.
    if (state.size)
        thumbSize_ = state.size;
    thumbnailList_->setEnabled(state.active);
    // The list's pictures follow the same rule: none while the pane is closed.
    const int size = state.active ? thumbSize_ : 0;
    thumbIcons_->SetThumbnailSize(size);
    // Positive sizes only; each grid cell adds 16 pixels across and 40 down, so 96 gives 112 by
    // 136 cells, room for a wrapped name under the icon.
    if (size > 0) {
        thumbIconView_->setIconSize(QSize(size, size));
        thumbIconView_->setGridSize(QSize(size + 16, size + 40));
    }
}

void ExplorerArea::BuildThumbnailView() {
    // The icon model takes files_ as its source, so the thumbnails follow the rows of the file
    // list.
    thumbIcons_ = new ThumbnailIcons(this);
    thumbIcons_->setSourceModel(files_);
    auto *view = thumbIconView_ = new QListView(thumbnailList_);
    view->setObjectName("ThumbnailIcons");
    view->setViewMode(QListView::IconMode);
    view->setResizeMode(QListView::Adjust);
    view->setWordWrap(true);
    view->setSpacing(4);
    view->setModel(thumbIcons_);
    // The splitter may still close the pane to one pixel (the rule's "inactive").
    for (QWidget *w : {static_cast<QWidget *>(view), thumbnailList_, thumbnailPane_})
        w->setMinimumSize(1, 1);
    auto *layout = new QVBoxLayout(thumbnailList_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

} // namespace wd
