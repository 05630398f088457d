/*
 * Builds the browser's upper area: a folder tree with a path combo, a file pane with filter
 * controls, figures and a detail list, and a thumbnail view sharing the list's model and
 * selection, all in one horizontal splitter, plus a hidden workbook pane. Choosing a folder by
 * click, keyboard or path goes through BrowseTo, which loads the folder's documents through
 * FolderLoader, lists its files, sorts and sizes the columns and focuses the first row; the focus
 * change loads that file and refreshes the figures. Filter and mode changes update BrowserState
 * and ExtFilterText, then relist and refresh. Check marks go through ExplorerChecks, and view
 * states are taken and restored for the "Oops..." undo, the "Most Recent" switch and the files at
 * start and close. The splitter sizes asked for are kept apart from those shown, and
 * FitPanesToWidth squeezes the side panes into a narrow window.
 */
#include "viewer/main/browser/explorer_area.h"

#include "components/folder_tree_model.h"
#include "components/shell_list_model.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/session/working_set.h"
#include "platform/text/text.h"
#include "viewer/main/browser/explorer_checks.h"
#include "viewer/main/browser/file_columns.h"
#include "viewer/main/browser/hot_track.h"
#include "viewer/main/browser/shell_browser.h"
#include "viewer/main/core/pane_widgets.h"
#include "viewer/main/core/users.h"
#include "viewer/main/documents/doc_loading.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/main/thumbnails/thumbnail_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wd {

namespace {

// The detail list shows no pictures: they are the thumbnail view's (one model serves both).
class NoPictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base option is built first, then the icon and its space are removed, so column 0 shows
    // text only while the thumbnail view still takes pictures from the same model.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasDecoration;
        option->icon = QIcon();
        option->decorationSize = QSize();
    }
};

} // namespace

ExplorerArea::ExplorerArea(ViewerContext &ctx, std::function<void()> thumbSplitterMoved, QWidget *parent)
    : QFrame(parent), ctx_(ctx) {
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
    splitter_->setStretchFactor(1, 1);
    // Handle 2 sits before the thumbnail pane, so dragging it goes to the thumbnail rule; any
    // other handle's drag becomes the kept sizes. Either drag sets paneDragged_, which makes
    // FitPanesToWidth keep a narrower file pane.
    connect(splitter_, &QSplitter::splitterMoved, this, [this, thumbSplitterMoved](int, int index) {
        paneDragged_ = true;
        if (index == 2)
            thumbSplitterMoved();
        else
            keptSizes_ = splitter_->sizes();
    });
    stack->addWidget(splitter_);

    // Built after both panes, since it takes the tree and file models by reference; any mark
    // change clears the undo and refreshes the figures.
    checks_ = new ExplorerChecks(
        ctx_, browser_, *tree_, *files_, [this] { return currentFolder_; },
        [this] {
            ChecksChanged();
            RefreshFigures(FiguresCause::CheckChange);
        },
        this);
    connect(folderTree_, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (const TreeEntry *e = tree_->EntryAt(i))
            checks_->Expanded(e->path);
    });

    auto *workbook = NamedPane("WorkbookPane", this);
    workbook->setFrameShape(QFrame::StyledPanel);
    workbookPane_ = workbook;
    workbookPane_->setAutoFillBackground(true);
    workbookPane_->setBackgroundRole(QPalette::Base);
    workbookPane_->hide();
    stack->addWidget(workbookPane_);
}

ExplorerArea::~ExplorerArea() {
    // Hidden while whole: hiding lays the lists out, which asks the rows' cells of the area. A
    // shown area that is a window of its own would otherwise be hidden by QWidget's part, after
    // the area's own part is gone.
    hide();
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
    tree_ = new FolderTreeModel(
        [this](const TreeEntry &parent) {
            // Read at each opening: mounts come and go while the window is open.
            const std::optional<std::string> mounts = ReadFileBytes("/proc/self/mountinfo", 1u << 20);
            return ListTreeChildren(ctx_, browser_, parent, mounts.value_or(""));
        },
        this);
    tree_->SetTops(BrowserTops());
    folderTree_ = new QTreeView(folderTreePane_);
    folderTree_->setObjectName("FolderTree");
    folderTree_->setHeaderHidden(true);
    folderTree_->setModel(tree_);
    // Deep folders scroll sideways instead of being cut to nothing.
    folderTree_->header()->setStretchLastSection(false);
    folderTree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The splitter may squeeze the pane on a small window, never until the tree is unreadable.
    folderTreePane_->setMinimumWidth(ctx_.scaled(120));
    // checks_ is tested because the view exists before ExplorerChecks is built at the end of the
    // constructor.
    connect(folderTree_, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        // A click on a node's check box marks it; it chooses no folder.
        if (const TreeEntry *e = tree_->EntryAt(i); e && checks_ && checks_->WasBoxClick(e->path))
            return;
        ExplorerTreeview1Click(i);
    });
    folderTree_->installEventFilter(this);
    connect(pathCombo_, &QComboBox::textActivated, this,
            [this](const QString &path) { VirtualExplorerCombobox1PathChange(path); });
    tv->addWidget(folderTree_, 1);
    return folderTreePane_;
}

QWidget *ExplorerArea::BuildFilePane(const ViewerContext &ctx) {
    filePane_ = NamedPane("FilePane", this);
    auto *fv = new QVBoxLayout(filePane_);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->setSpacing(2);
    figures_ = new FiguresArea(ctx, filePane_);
    figures_->SetWantedWidthChanged([this] { FitPanesToWidth(); });
    fv->addWidget(figures_);
    figures_->SetCheckChanged([this](bool subDirs) {
        if (subDirs) {
            subFolderRoot_ = figures_->IncludeSubDirsChecked() ? currentFolder_ : std::string();
            if (!subFolderRoot_.empty())
                LoadAllSubFolders();
        }
        RefreshFigures(FiguresCause::CheckChange);
    });

    // Two rows of filter controls beside "Format", so a narrow window still shows them whole.
    auto *filters = new QGridLayout;
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setVerticalSpacing(2);
    filters->addWidget(new QLabel(tr("Look Under"), filePane_), 0, 0);
    lookUnder_ = new QComboBox(filePane_);
    lookUnder_->setObjectName("LookUnder");
    lookUnder_->setMinimumWidth(ctx.scaled(90));
    filters->addWidget(lookUnder_, 0, 1);
    applyFilter_ = new QCheckBox(tr("Apply Filter:"), filePane_);
    applyFilter_->setObjectName("ApplyFilter");
    filters->addWidget(applyFilter_, 0, 2);
    filterEdit_ = new QLineEdit(filePane_);
    filterEdit_->setObjectName("FilterEdit");
    filterEdit_->setMaximumWidth(ctx.scaled(120));
    filters->addWidget(filterEdit_, 0, 3);
    connect(lookUnder_, &QComboBox::textActivated, this,
            [this](const QString &text) { ComboBox1Change(text); });
    connect(filterEdit_, &QLineEdit::textChanged, this, [this](const QString &text) { Edit1Change(text); });
    connect(applyFilter_, &QCheckBox::clicked, this, [this](bool on) { CheckBox7Click(on); });
    hotTrack_ = new QCheckBox(tr("Hot Track"), filePane_);
    timedOnly_ = new QCheckBox(tr("Timed Files Only"), filePane_);
    timedOnly_->setObjectName("TimedFilesOnly");
    connect(timedOnly_, &QCheckBox::clicked, this, [this](bool on) { CheckBox13Click(on); });
    filters->addWidget(timedOnly_, 1, 0, 1, 2);
    clearChecked_ = new QPushButton(tr("Clear Checked"), filePane_);
    clearChecked_->setObjectName("ClearChecked");
    connect(clearChecked_, &QPushButton::clicked, this, [this] { Button2Click(); });
    filters->addWidget(clearChecked_, 1, 2);
    filters->addWidget(hotTrack_, 1, 3);
    filters->setColumnStretch(4, 1);
    auto *format = new QGroupBox(tr("Format"), filePane_);
    format->setToolTip(tr("Hours = Decimal hours format") + "\n" + tr("Days = dd:hh:mm:ss format"));
    auto *fh = new QHBoxLayout(format);
    fh->setContentsMargins(6, 0, 6, 0);
    formatHours_ = new QRadioButton(tr("Hours"), format);
    formatDays_ = new QRadioButton(tr("Days"), format);
    fh->addWidget(formatHours_);
    fh->addWidget(formatDays_);
    filters->addWidget(format, 0, 5, 2, 1);
    fv->addLayout(filters);

    files_ = new ShellListModel(
        [this](const ShellItem &item, int custom) {
            // The custom columns are rebuilt from ExtFilterText on each cell, so a cell asked for
            // a column the current filter no longer has gets an empty text.
            const std::vector<CustomColumn> cols = wd::ExplorerListview1HeaderRebuild(ctx_.ExtFilterText);
            if (custom >= static_cast<int>(cols.size()))
                return QString();
            CellSettings s;
            // Format 1 is the "Days" form, 0 "Hours"; a user without a status counts as active.
            s.format = formatDays_->isChecked() ? 1 : 0;
            s.precision = ctx_.reg.DisplayPrecision;
            s.isActiveUser = [this](const std::string &name) {
                const std::string status = FindUserStatusInArray(ctx_, name);
                return status.empty() || status == "Active";
            };
            return QString::fromStdString(ExplorerListview1GetVETText(
                ctx_.cache, item.path, cols[static_cast<size_t>(custom)].role, s));
        },
        [this](const ShellItem &item, int custom) {
            // Sort keys follow the same columns as the texts; a column beyond them sorts with an
            // empty key.
            const std::vector<CustomColumn> cols = wd::ExplorerListview1HeaderRebuild(ctx_.ExtFilterText);
            if (custom >= static_cast<int>(cols.size()))
                return SortKey{};
            return ExplorerListview1CustomColumnKey(ctx_.cache, cols[static_cast<size_t>(custom)].role,
                                                    item.path);
        },
        this);
    fileList_ = new QTreeView(filePane_);
    fileList_->setObjectName("FileList");
    fileList_->setModel(files_);
    fileList_->setRootIsDecorated(false);
    // One line per row: the height is asked of one row, not of every cell of a large folder (which
    // unpacked every row's thumbnail on each layout).
    fileList_->setUniformRowHeights(true);
    fileList_->setSortingEnabled(true);
    // A new folder lists by name, as the desktop's file managers list it.
    fileList_->sortByColumn(0, Qt::AscendingOrder);
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList_->setItemDelegateForColumn(0, new NoPictureDelegate(fileList_));
    connect(fileList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FocusChanged(); });
    connect(formatHours_, &QRadioButton::toggled, this, [this] { RadioGroup1Click(); });
    connect(fileList_->header(), &QHeaderView::sectionClicked, this,
            [this] { ExplorerListview1HeaderMouseUp(); });
    // Tracks the "Hot Track" box and the context's flag on the file list; the arrow-key handler
    // below moves the pointer so it follows the keyboard.
    hotTracking_ = new HotTrack(fileList_, hotTrack_, ctx_.HotTrackActive, this);
    fileList_->installEventFilter(this);
    // The walking picture starts at (14, 28) inside the list, hidden; Alt+T sends it across.
    walkImage_ = new QLabel(fileList_);
    walkImage_->setObjectName("WalkImage");
    walkImage_->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(24, 24));
    walkImage_->adjustSize();
    walkImage_->move(14, 28);
    walkImage_->hide();
    walkTimer_ = new QTimer(this);
    connect(walkTimer_, &QTimer::timeout, this, [this] { WalkStep(); });
    fv->addWidget(fileList_, 1);
    // The columns exist before any folder is chosen, so the header has its titles from the start.
    ExplorerListview1HeaderRebuild();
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
    auto *lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    // The thumbnail view shows the file list's own rows and selection.
    thumbView_ = new QListView(list);
    thumbView_->setObjectName("ThumbnailView");
    thumbView_->setViewMode(QListView::IconMode);
    thumbView_->setResizeMode(QListView::Adjust);
    thumbView_->setMovement(QListView::Static);
    thumbView_->setUniformItemSizes(true);
    thumbView_->setWordWrap(true);
    // Pictures come through the list's own model; their loader lives as long as the model.
    thumbs_ = new ThumbnailIcons(*files_, files_);
    // A picture a thumbnailer made after the file was chosen reaches the preview too.
    connect(&thumbs_->Loader(), &ThumbnailLoader::ThumbnailReady, this,
            [this](const QByteArray &path, const PackedPicture &picture) {
                if (!picture.IsNull() && path.toStdString() == FocusedFilePath() &&
                    (ctx_.OpenSection == Section::Files || ctx_.OpenSection == Section::Charts))
                    figures_->ShowPreview(path.toStdString(), thumbSize_);
            });
    thumbView_->setModel(files_);
    // Sharing the selection model makes the thumbnail view's current item the list's, so
    // FocusChanged serves both.
    thumbView_->setSelectionModel(fileList_->selectionModel());
    lv->addWidget(thumbView_);
    thumbView_->installEventFilter(this);
    // The splitter may still close the pane to one pixel (the thumbnail rule's "inactive").
    for (QWidget *w : {static_cast<QWidget *>(thumbView_), thumbnailList_, thumbnailPane_})
        w->setMinimumSize(1, 1);
    thv->addWidget(thumbnailList_);
    return thumbnailPane_;
}

void ExplorerArea::ShowWorkbook(bool on) {
    splitter_->setVisible(!on);
    workbookPane_->setVisible(on);
}

void ExplorerArea::EnableBrowsing(bool on) {
    // The thumbnail list is enabled only while the thumbnail rule is active as well.
    for (QWidget *w : {static_cast<QWidget *>(pathCombo_), thumbnailList_,
                       static_cast<QWidget *>(folderTree_), static_cast<QWidget *>(fileList_)})
        w->setEnabled(on && (w != thumbnailList_ || thumbState_.active));
    if (on)
        fileList_->setFocus();
}

// The first two choices are an empty mask and "*.*", ahead of the given extensions.
void ExplorerArea::ShowExtensions(const StringList &extensions) {
    lookUnder_->clear();
    lookUnder_->addItem("");
    lookUnder_->addItem("*.*");
    for (const std::string &ext : extensions.Lines())
        lookUnder_->addItem(QString::fromStdString(ext));
}

void ExplorerArea::SetPathDropDownLines(int lines) {
    pathCombo_->setMaxVisibleItems(std::max(1, lines));
}

std::string ExplorerArea::FocusedFilePath() const {
    const QModelIndex current = fileList_->currentIndex();
    if (!current.isValid())
        return {};
    // The path is read from column 0 whichever column holds the current index.
    return current.siblingAtColumn(0).data(ShellListModel::PathRole).toByteArray().toStdString();
}

void ExplorerArea::ExplorerListview1HeaderRebuild() {
    QStringList titles;
    const std::vector<CustomColumn> columns = wd::ExplorerListview1HeaderRebuild(ctx_.ExtFilterText);
    for (const CustomColumn &c : columns)
        titles << tr(c.title);
    files_->SetCustomColumns(titles);
    ShowColumnOrder();
}

void ExplorerArea::ShowColumnOrder() {
    // "Edit Time", "Elapsed Time", "Percent" and "Last User" stand right after the name; a reset of
    // the list's model gives the header its plain order back.
    QHeaderView *header = fileList_->header();
    const std::vector<CustomColumn> columns = wd::ExplorerListview1HeaderRebuild(ctx_.ExtFilterText);
    for (size_t i = 0; i < columns.size(); ++i) {
        // Custom columns follow the model's shell columns; only those with a position above 0 are
        // moved, and only when not already there.
        const int logical = ShellListModel::kShellColumns + static_cast<int>(i);
        if (columns[i].position > 0 && logical < header->count() &&
            header->visualIndex(logical) != columns[i].position)
            header->moveSection(header->visualIndex(logical), columns[i].position);
    }
}

void ExplorerArea::ExplorerTreeview1Click(const QModelIndex &index) {
    const TreeEntry *e = tree_->EntryAt(index);
    // A top that only opens is expanded instead of loaded.
    if (!e || !ClickLoadsFolder(static_cast<VirtualTop>(e->kind))) {
        if (index.isValid())
            folderTree_->expand(index);
        return;
    }
    // NewChoice lets a second click on the current folder read it again.
    loader_.NewChoice();
    BrowseTo(e->path);
}

bool ExplorerArea::BrowseTo(const std::string &folder) {
    std::vector<ShellItem> items = ListFolderFiles(ctx_, browser_, folder);
    std::vector<FolderFile> files;
    files.reserve(items.size());
    for (const ShellItem &i : items)
        files.push_back({i.path, false, true});
    // A skipped load (a load already running or the same folder again) changes nothing shown and
    // returns false.
    if (!loader_.loadFolder(ctx_, folder, files))
        return false;
    currentFolder_ = folder;
    pathCombo_->setEditText(QFile::decodeName(QByteArray::fromStdString(folder)));
    // The tree follows: the folder's node selected and in view, its parents opened.
    const QModelIndex node = tree_->IndexOfPath(folder);
    if (node.isValid() && folderTree_->currentIndex() != node) {
        folderTree_->setCurrentIndex(node);
        folderTree_->scrollTo(node);
    }
    ExplorerListview1HeaderRebuild();
    files_->SetItems(std::move(items));
    TrimWorkingSet(); // what the listing before left (its pictures) goes back to the system
    ShowColumnOrder();
    // The new items are sorted by the header's sort column and order, so the user's sort survives
    // a change of folder.
    KeepSort();
    FitColumns();
    // The folder's first file is the one shown (its figures, history and "Viewing File:").
    if (files_->rowCount() > 0) {
        fileList_->setCurrentIndex(files_->index(0, 0));
        return true;
    }
    ShowFocusedPreview();
    RefreshFigures(FiguresCause::FolderLoad);
    return true;
}

// Switching between "Hours" and "Days" re-renders the custom cells and may widen their columns;
// figures are refreshed only while the area is shown.
void ExplorerArea::RadioGroup1Click() {
    files_->RefreshCustom();
    FitColumns();
    if (isVisible())
        RefreshFigures(FiguresCause::Refresh);
}

void ExplorerArea::ShowDisplaySettings() {
    files_->RefreshCustom();
    FitColumns();
    RefreshFigures(FiguresCause::Refresh);
}

void ExplorerArea::FitColumns() {
    // Columns only widen to what their header and the rows in view need; the user's widths stay.
    QHeaderView *header = fileList_->header();
    const QFontMetrics fm = fileList_->fontMetrics();
    // E.g. a focus frame margin of 2 gives 2 * (2 + 1) + 4 = 10 pixels of margin per cell.
    const int margin =
        2 * (fileList_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fileList_) + 1) + 4;
    const int rows = std::min(files_->rowCount(), 500); // a large folder is measured by its first rows
    // Column 0, the name, is left alone; other columns only grow, to the widest of the header hint
    // and the first 500 rows' texts.
    for (int c = 1; c < files_->columnCount(); ++c) {
        int need = header->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r)
            need = std::max(need, fm.horizontalAdvance(files_->index(r, c).data().toString()) + margin);
        if (need > fileList_->columnWidth(c))
            fileList_->setColumnWidth(c, need);
    }
}

void ExplorerArea::KeepSort() {
    // A header with no sort column (-1) or an out-of-range one leaves the order as listed.
    const int sorted = fileList_->header()->sortIndicatorSection();
    if (sorted >= 0 && sorted < files_->columnCount())
        files_->sort(sorted, fileList_->header()->sortIndicatorOrder());
}

void ExplorerArea::SelectFile(const std::string &path) {
    const auto &items = files_->Items();
    for (size_t r = 0; r < items.size(); ++r)
        if (items[r].path == path) {
            fileList_->setCurrentIndex(files_->index(static_cast<int>(r), 0));
            return;
        }
}

void ExplorerArea::RelistFiles() {
    if (currentFolder_.empty())
        return;
    // The focused path is taken before the items are replaced, so the same file is focused again
    // if it is still listed.
    const std::string focused = FocusedFilePath();
    ExplorerListview1HeaderRebuild();
    files_->SetItems(ListFolderFiles(ctx_, browser_, currentFolder_));
    TrimWorkingSet();
    ShowColumnOrder();
    KeepSort();
    FitColumns();
    SelectFile(focused);
    // The focused file may be filtered out.
    if (FocusedFilePath().empty())
        ShowFocusedPreview();
}

void ExplorerArea::Refresh() {
    const std::string focused = FocusedFilePath();
    // RefreshCache also clears the loader's last folder, so BrowseTo reads the current folder
    // again instead of skipping it.
    RefreshCache(ctx_, loader_);
    if (currentFolder_.empty() || !BrowseTo(currentFolder_))
        return;
    // The user keeps the file in view, now with what the stores hold.
    SelectFile(focused);
}

bool ExplorerArea::eventFilter(QObject *watched, QEvent *event) {
    // A handled key is consumed; an unhandled one falls through to the list's own keys.
    if (watched == fileList_ && event->type() == QEvent::KeyPress)
        return ExplorerListview1KeyDown(static_cast<QKeyEvent *>(event));
    // Only the final release of a key counts, so holding an arrow key down does not load every
    // folder passed.
    if (watched == folderTree_ && event->type() == QEvent::KeyRelease &&
        !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        ExplorerTreeview1KeyUp();
    if (watched == thumbView_ && event->type() == QEvent::Resize)
        FitThumbnailsToView();
    return QFrame::eventFilter(watched, event);
}

bool ExplorerArea::ExplorerListview1KeyDown(QKeyEvent *key) {
    // Alt+T and Alt+C act even with no row focused.
    if (key->modifiers() & Qt::AltModifier) {
        if (key->key() == Qt::Key_T) {
            WalkListImage();
            return true;
        }
        if (key->key() == Qt::Key_C) {
            PlayCowbells();
            return true;
        }
    }
    const QModelIndex focused = fileList_->currentIndex();
    if (!focused.isValid())
        return false;
    switch (key->key()) {
    case Qt::Key_F5:
        Refresh();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The pointer goes onto the row the key moves to, so hot tracking follows the keyboard.
        const QRect row = fileList_->visualRect(focused);
        // E.g. a row spanning y 40 to 57 puts the pointer at y 35 for Up and y 59 for Down, 50
        // pixels from the left of the viewport; returning false lets the view still move its
        // focus.
        const int y = key->key() == Qt::Key_Up ? row.top() - 5 : row.bottom() + 2;
        QCursor::setPos(fileList_->viewport()->mapToGlobal(QPoint(50, y)));
        return false;
    }
    default:
        return false;
    }
}

void ExplorerArea::ExplorerTreeview1KeyUp() {
    const QModelIndex current = folderTree_->currentIndex();
    const TreeEntry *e = tree_->EntryAt(current);
    // A folder reached with the keyboard is chosen as a click chooses it; the tops only open.
    if (e && ClickLoadsFolder(static_cast<VirtualTop>(e->kind)) && !e->path.empty() &&
        !SameText(ExcludeTrailingSlash(e->path), ExcludeTrailingSlash(currentFolder_))) {
        ExplorerTreeview1Click(current);
        return;
    }
    figures_->ClearStrGrid();
    RefreshFigures(FiguresCause::Refresh);
}

bool ExplorerArea::VirtualExplorerCombobox1PathChange(const QString &path) {
    const QString clean = QDir::cleanPath(path.trimmed());
    // Only an absolute path to an existing folder is browsed; anything else is refused and nothing
    // changes.
    if (clean.isEmpty() || !QDir::isAbsolutePath(clean) || !QFileInfo(clean).isDir())
        return false;
    loader_.NewChoice();
    // The cleaned path is turned into the file system's byte form, the form the browser's other
    // paths use.
    return BrowseTo(QFile::encodeName(clean).toStdString());
}

void ExplorerArea::ComboBox1Change(const QString &choice) {
    // The choice goes into the edit, whose textChanged signal runs Edit1Change.
    filterEdit_->setText(choice);
}

void ExplorerArea::Edit1Change(const QString &mask) {
    // The mask is kept even with the filter off, so turning "Apply Filter:" on uses it.
    browser_.mask = mask.toStdString();
    if (!browser_.applyFilter)
        return;
    wd::Edit1Change(ctx_, browser_);
    RelistFiles();
    RefreshFigures(FiguresCause::FilterChange);
}

void ExplorerArea::CheckBox7Click(bool checked) {
    browser_.applyFilter = checked;
    applyFilter_->setChecked(checked);
    // The mask is read from the edit here too, so the filter always starts from the text shown.
    browser_.mask = filterEdit_->text().toStdString();
    wd::CheckBox7Click(ctx_, browser_);
    // An applied mask not yet among the "Look Under" choices, compared exactly and
    // case-sensitively, is added.
    if (checked && lookUnder_->findText(filterEdit_->text(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        lookUnder_->addItem(filterEdit_->text());
    RelistFiles();
    RefreshFigures(FiguresCause::FilterChange);
}

void ExplorerArea::WalkListImage() {
    warningBeep_ = false;
    // A walk already running is not restarted.
    if (walkTimer_->isActive())
        return;
    walkStep_ = 0;
    // E.g. a list 400 pixels wide gives 400 / 20 + 1 = 21 steps of 20 pixels each.
    walkSteps_ = fileList_->width() / 20 + 1;
    walkTop_ = walkImage_->y();
    walkImage_->raise();
    walkImage_->show();
    // A file that is all edit time makes the picture hop.
    walkTimer_->start(figures_->SummaryText(0, 2) == "100 %" ? 50 : 100);
}

void ExplorerArea::WalkStep() {
    if (walkStep_ >= walkSteps_) {
        walkTimer_->stop();
        walkImage_->hide();
        // At the end the picture goes back to x 14 and the height it started from.
        walkImage_->move(14, walkTop_);
        return;
    }
    int dy = 0;
    if (walkTimer_->interval() == 50)
        dy = static_cast<int>(std::ceil(walkStep_ / 4.0)) % 2 == 1 ? -8 : 8;
    walkImage_->move(walkImage_->x() + 20, walkImage_->y() + dy);
    ++walkStep_;
}

void ExplorerArea::FocusChanged() {
    const std::string path = FocusedFilePath();
    // An empty path (no row focused) loads no file, but the preview and figures are still
    // refreshed.
    if (!path.empty())
        LoadThisFile(ctx_, path);
    ShowFocusedPreview();
    warningBeep_ = true;
    RefreshFigures(FiguresCause::FocusChange);
}

void ExplorerArea::ShowFocusedPreview() {
    // Without a file in focus the preview is white: no drawing's picture stays behind.
    if (ctx_.OpenSection == Section::Files || ctx_.OpenSection == Section::Charts)
        figures_->ShowPreview(FocusedFilePath(), thumbSize_);
}

FiguresInputs ExplorerArea::CurrentFiguresInputs() const {
    FiguresInputs in;
    in.folder = ExcludeTrailingSlash(currentFolder_);
    in.folderTotal = figures_->FolderTotalChecked();
    in.includeSubDirs = figures_->IncludeSubDirsChecked();
    in.subFolderRoot = subFolderRoot_;
    // Pointers to the context's lists, not copies, so the figures read them as they stand when
    // computed.
    in.filter.checkedFiles = &ctx_.CheckedFiles;
    in.filter.recentDocs = &ctx_.RecentDocsList;
    in.filter.mostRecent = browser_.mostRecent;
    in.filter.applyFilter = browser_.applyFilter;
    in.filter.mask = browser_.mask;
    in.filter.extFilterText = ctx_.ExtFilterText;
    in.format = formatDays_->isChecked() ? 1 : 0;
    in.precision = ctx_.reg.DisplayPrecision;
    in.tab = chartTab_;
    // The Edit slice takes "Default Color", each user's slice the user's colour.
    in.defaultColor = ctx_.reg.DefaultUserColor;
    in.userColor = [this](const std::string &name) {
        // The last user of that name in the table gives the colour; a name not in the table takes
        // the default.
        uint32_t color = ctx_.reg.DefaultUserColor;
        for (const TUsers &u : ctx_.UserTable)
            if (u.Name == name)
                color = u.Color;
        return color;
    };
    return in;
}

void ExplorerArea::RefreshFigures(FiguresCause cause) {
    ShowFigureStatus(figures_->refreshFigures(ctx_, CurrentFiguresInputs(), cause));
    if (figuresChanged_)
        figuresChanged_();
}

void ExplorerArea::ShowFigureStatus(const FiguresResult &r) {
    // Without a chosen folder there is nothing to count.
    if (!statusText_ || currentFolder_.empty())
        return;
    // Slot 0 takes the number of listed rows; slot 1 is set only when the result has a folder.
    statusText_(0, tr("%1 Filtered Files").arg(files_->rowCount()));
    if (!r.hasFolder)
        return;
    QString timed = tr("%1 Timed Files (Checked) in This Folder ").arg(r.folder.count);
    if (r.hasSub) {
        timed += tr("  %1 Timed Files (Checked) in All Folders").arg(r.sub.count);
        if (browser_.applyFilter)
            timed += tr("  (filter = %1)").arg(QString::fromStdString(browser_.mask));
    }
    statusText_(1, timed);
}

void ExplorerArea::PageControl1Change(ChartTab tab) {
    chartTab_ = tab;
    RefreshFigures(FiguresCause::TabChange);
}

void ExplorerArea::LoadAllSubFolders() {
    if (currentFolder_.empty())
        return;
    const std::string root = currentFolder_;
    // Files checked through a checked folder below the root count as well, opened or not.
    for (const std::string &file : checks_->CheckedFilesBelow(ExcludeTrailingSlash(root)))
        ctx_.CheckedFiles.Add(file);
    // The folders of checked files below the root by whole path components, each once, not the root.
    std::vector<std::string> folders;
    for (const std::string &file : ctx_.CheckedFiles.Lines()) {
        const std::string folder = ExtractFileDir(file);
        // Only folders below the root, and not the root itself, are gathered; sorting then
        // removing neighbours keeps each folder once.
        if (IsPathBelow(folder, root) && !SameText(ExcludeTrailingSlash(folder), ExcludeTrailingSlash(root)))
            folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    figures_->ProgressBar()->setRange(0, static_cast<int>(folders.size()));
    figures_->ProgressBar()->show();
    int done = 0;
    for (const std::string &folder : folders) {
        std::vector<FolderFile> files;
        for (const ShellItem &i : ListFolderFiles(ctx_, browser_, folder))
            files.push_back({i.path, ctx_.CheckedFiles.IndexOf(i.path) >= 0, true});
        LoadFolderDocuments(ctx_, files);
        figures_->ProgressBar()->setValue(++done);
    }
    figures_->ProgressBar()->hide();
    // The loads made the last drawing below current; the focused drawing is current again.
    if (const std::string focused = FocusedFilePath(); !focused.empty())
        LoadThisFile(ctx_, focused);
}

void ExplorerArea::ShowRegValues(const ViewerRegValues &r) {
    hotTrack_->setChecked(r.HotTrack);
    filterEdit_->setText(QString::fromStdString(r.Filter));
    (r.TimeFormat == 1 ? formatDays_ : formatHours_)->setChecked(true);
    figures_->ShowRegValues(r);
    // On a window too narrow for all three the side panes give way for now; what is kept (and
    // stored at close unless the user drags) is the size asked for.
    keptSizes_ = {r.TreeWidth, std::max(1, splitter_->width() - r.TreeWidth - r.PreviewBar), r.PreviewBar};
    splitter_->setSizes(keptSizes_);
    FitPanesToWidth();
}

void ExplorerArea::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    FitPanesToWidth();
}

int ExplorerArea::TreeFloor() const {
    // The top folders' names whole, beside a vertical scroll bar.
    int widest = ctx_.scaled(120);
    for (int r = 0; r < tree_->rowCount(); ++r) {
        const QModelIndex top = tree_->index(r, 0);
        widest = std::max(widest, folderTree_->indentation() + folderTree_->sizeHintForIndex(top).width());
    }
    return widest + 2 * folderTree_->frameWidth() +
           folderTree_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, folderTree_);
}

void ExplorerArea::FitPanesToWidth() {
    if (keptSizes_.size() != 3 || !splitter_->isVisible())
        return;
    // Two handles sit between three panes, and their width is not room for the panes.
    const int room = splitter_->width() - 2 * splitter_->handleWidth();
    // Below 65 pixels the thumbnail rule gives no pictures.
    const int thumbFloor = ctx_.scaled(96);
    // A file pane the user dragged narrower keeps that width.
    const int fileNeed =
        paneDragged_ ? std::min(figures_->WantedWidth(), keptSizes_[1]) : figures_->WantedWidth();
    // The side panes are squeezed from the kept sizes, not the shown ones, so a wider window gives
    // the asked sizes back.
    const std::array<int, 3> sizes = SqueezeSidePanes({keptSizes_[0], keptSizes_[1], keptSizes_[2]}, room,
                                                      TreeFloor(), thumbFloor, fileNeed);
    const QList<int> now = splitter_->sizes();
    // The splitter is set only when a side pane's width differs from what is shown.
    if (now.value(0) != sizes[0] || now.value(2) != sizes[2])
        splitter_->setSizes({sizes[0], sizes[1], sizes[2]});
}

void ExplorerArea::KeepRegValues(ViewerRegValues &r) const {
    r.HotTrack = hotTrack_->isChecked();
    r.Filter = filterEdit_->text().toStdString();
    r.TimeFormat = formatDays_->isChecked() ? 1 : 0;
    figures_->KeepRegValues(r);
    // Sizes of panes hidden by the open section are the last ones seen.
    if (folderTreePane_->isVisible() && keptSizes_.size() == 3) {
        r.TreeWidth = keptSizes_[0];
        r.PreviewBar = keptSizes_[2];
    }
}

void ExplorerArea::ApplyThumbnailRule(const ThumbnailState &state) {
    thumbState_ = state;
    // A size of 0 keeps the last thumbnail size, so a rule that only deactivates the pane does not
    // lose it.
    if (state.size)
        thumbSize_ = state.size;
    thumbnailList_->setEnabled(state.active);
    FitThumbnailsToView();
}

int ExplorerArea::ThumbnailRoom() const {
    // The rule leaves 40 pixels of the pane for the list's chrome; here the check box beside each
    // picture with the item's margins (the style's), the frames and a vertical scroll bar take
    // more.
    QStyleOptionViewItem item;
    item.initFrom(thumbView_);
    item.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    item.decorationPosition = QStyleOptionViewItem::Top;
    item.decorationSize = QSize(64, 64);
    QStyle *style = thumbView_->style();
    // The item's size with a 64-pixel picture, less the 64, is what the style puts around each
    // picture.
    const int around =
        style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), thumbView_).width() - 64;
    return thumbView_->width() - 2 * thumbView_->frameWidth() -
           style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, thumbView_) - around;
}

void ExplorerArea::FitThumbnailsToView() {
    // The rule's size, no wider than the view shows once it is laid out; no extraction while the
    // pane is closed.
    int size = thumbState_.active ? thumbSize_ : 0;
    if (size > 0 && thumbView_->isVisible())
        size = std::clamp(ThumbnailRoom(), 16, size);
    thumbs_->SetThumbnailSize(size);
    if (size > 0)
        thumbView_->setIconSize(QSize(size, size));
}

void ExplorerArea::ExplorerListview1HeaderMouseUp() {
    const QModelIndex current = fileList_->currentIndex();
    if (!current.isValid())
        return;
    // After a header click re-sorts the list, the current row is selected again and scrolled to
    // the middle, so the user's file stays in view.
    fileList_->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fileList_->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void ExplorerArea::CheckBox13Click(bool checked) {
    browser_.timedFilesOnly = checked;
    timedOnly_->setChecked(checked);
    // Without a chosen folder only the switch is kept; the next listing applies it.
    if (currentFolder_.empty())
        return;
    RelistFiles();
    RefreshFigures(FiguresCause::FilterChange);
}

ViewStates ExplorerArea::TakeViewStates() const {
    ViewStates v;
    ViewState &list = v["ListView"];
    ViewState &tree = v["TreeView"];
    // The tree state keeps every checked file; the list state keeps only those directly in the
    // current folder, compared case-insensitively.
    for (const std::string &file : ctx_.CheckedFiles.Lines()) {
        tree.checked.push_back(file);
        if (!currentFolder_.empty() && SameText(ExtractFileDir(file), ExcludeTrailingSlash(currentFolder_)))
            list.checked.push_back(file);
    }
    list.selected = FocusedFilePath();
    tree.selected = currentFolder_;
    // Open folders, depth first from the tops.
    std::vector<QModelIndex> open{QModelIndex()};
    while (!open.empty()) {
        const QModelIndex at = open.back();
        open.pop_back();
        for (int r = 0; r < tree_->rowCount(at); ++r) {
            const QModelIndex child = tree_->index(r, 0, at);
            if (!folderTree_->isExpanded(child))
                continue;
            if (const TreeEntry *e = tree_->EntryAt(child); e && !e->path.empty())
                tree.expanded.push_back(e->path);
            open.push_back(child);
        }
    }
    return v;
}

void ExplorerArea::RestoreViewStates(const ViewStates &views) {
    const auto tree = views.find("TreeView");
    const auto list = views.find("ListView");
    // The marks are reset before CheckedFiles is refilled from the tree state, so the stored marks
    // and CheckedFiles agree.
    ctx_.CheckedFiles.Clear();
    checks_->SetMarks(tree != views.end() ? tree->second.checked : std::vector<std::string>{},
                      list != views.end() ? list->second.checked : std::vector<std::string>{});
    if (tree != views.end()) {
        for (const std::string &file : tree->second.checked)
            ctx_.CheckedFiles.Add(file);
        for (const std::string &folder : tree->second.expanded)
            if (const QModelIndex i = tree_->IndexOfPath(folder); i.isValid())
                folderTree_->expand(i);
        // NewChoice first, so the folder is loaded even when it is the one already current.
        if (!tree->second.selected.empty()) {
            loader_.NewChoice();
            BrowseTo(tree->second.selected);
        }
    }
    // The listed file is looked for after BrowseTo listed the folder; otherwise the first row
    // BrowseTo focused stays.
    if (list != views.end() && !list->second.selected.empty()) {
        const auto &items = files_->Items();
        for (size_t r = 0; r < items.size(); ++r)
            if (items[r].path == list->second.selected)
                fileList_->setCurrentIndex(files_->index(static_cast<int>(r), 0));
    }
    RefreshFigures(FiguresCause::CheckChange);
}

void ExplorerArea::Button2Click() {
    // The caption tells the state: "Clear Checked" saves the view states into oops_ and clears,
    // "Oops..." restores them once and returns to "Clear Checked".
    if (clearChecked_->text() == tr("Clear Checked")) {
        oops_ = TakeViewStates();
        ctx_.CheckedFiles.Clear();
        checks_->SetMarks({}, {});
        clearChecked_->setText(tr("Oops..."));
        RefreshFigures(FiguresCause::CheckChange);
        return;
    }
    ViewStates back;
    // Swapping empties oops_, so a second undo has nothing to restore.
    back.swap(oops_);
    clearChecked_->setText(tr("Clear Checked"));
    RestoreViewStates(back);
}

void ExplorerArea::ChecksChanged() {
    // Any new mark makes the saved undo state meaningless, so it is dropped.
    oops_.clear();
    clearChecked_->setText(tr("Clear Checked"));
}

void ExplorerArea::RadioGroup2Click(bool mostRecent) {
    if (mostRecent == browser_.mostRecent)
        return;
    // The all-files view's folder and states are saved before the switch, so switching back
    // returns to them.
    if (mostRecent) {
        allFilesTreePath_ = currentFolder_;
        allFiles_ = TakeViewStates();
        // Entries may have gone (or sit on a dead mount) since the start: the same bounded check.
        RecheckRecentDocs(ctx_, recentProbe_);
    }
    browser_.mostRecent = mostRecent;
    tree_->SetTops(BrowserTops()); // the tree's filter changed: list again as opened
    if (!mostRecent) {
        ViewStates back;
        back.swap(allFiles_);
        // The saved folder is written as the tree's selection, so RestoreViewStates browses to it.
        if (back.count("TreeView"))
            back["TreeView"].selected = allFilesTreePath_;
        RestoreViewStates(back);
    } else if (!currentFolder_.empty()) {
        RelistFiles();
        RefreshFigures(FiguresCause::FilterChange);
    }
}

void ExplorerArea::LoadViewStateAtStart(const std::string &userDataFolder) {
    ViewStates list, tree;
    // Both files must read; their maps are merged into one state set.
    if (LoadViewStates(JoinPath(userDataFolder, "ListView.dat"), list) &&
        LoadViewStates(JoinPath(userDataFolder, "TreeView.dat"), tree)) {
        list.merge(tree);
        RestoreViewStates(list);
        return;
    }
    // First run (or a state that does not read): the tree shows the root.
    const QModelIndex root = tree_->IndexOfPath("/");
    if (root.isValid()) {
        folderTree_->setCurrentIndex(root);
        folderTree_->expand(root);
    }
}

bool ExplorerArea::SaveViewStateAtClose(const std::string &userDataFolder) const {
    // In "Most Recent" mode nothing is written, and the files from the last all-files session
    // stay; true is returned as if saved.
    if (browser_.mostRecent)
        return true;
    ViewStates all = TakeViewStates();
    ViewStates list, tree;
    list["ListView"] = all["ListView"];
    tree["TreeView"] = all["TreeView"];
    return SaveViewStates(JoinPath(userDataFolder, "ListView.dat"), list) &&
           SaveViewStates(JoinPath(userDataFolder, "TreeView.dat"), tree);
}

} // namespace wd
