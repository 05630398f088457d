/*
 * Builds the history pane and fills its parts: a label for the viewed file, a user tab bar, and a
 * splitter holding the hour grid and a tree view over a standard item model. LayoutHourGrid and
 * ShowDays store columns_ and days_, which ShowBars and the grid's bar mapper read later, so both
 * must run before bars are shown. ShowTree copies a TreeNode into the model, and ShownTree reads
 * it back with each node's expanded state. ApplySplit and KeepRegValues move the tree's size
 * between the splitter and the stored values, choosing height or width by SplitStyle.
 */
#include "viewer/main/history/history_pane.h"

#include "components/hour_grid.h"
#include "components/qt_color.h"
#include "platform/text/format.h"
#include "viewer/main/core/pane_widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace wd {

HistoryPane::HistoryPane(const ViewerContext &ctx, QWidget *parent) : QFrame(parent) {
    setObjectName("HistoryPane");
    setFrameShape(QFrame::NoFrame);
    auto *hp = new QVBoxLayout(this);
    hp->setContentsMargins(0, 0, 0, 0);
    hp->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->addWidget(CaptionLabel(tr("Viewing File:"), this));
    viewingFile_ = new QLabel(this);
    viewingFile_->setObjectName("ViewingFile");
    header->addWidget(viewingFile_, 1);
    hp->addLayout(header);
    userTabs_ = new QTabBar(this);
    userTabs_->setObjectName("UserTabs");
    userTabs_->setDocumentMode(true);
    // The tab bar holds one tab from construction, so it is never empty before ShowTabs rebuilds
    // it.
    userTabs_->addTab(tr("All Users"));
    hp->addWidget(userTabs_);
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName("HistorySplitter");
    splitter_->setHandleWidth(3);
    hourGrid_ = new HourGrid(splitter_);
    hourGrid_->SetScale(ctx.ScreenScale);
    // The mapper runs each time the grid needs a bar's pixels and reads columns_ and barShift_ as
    // they are then, so later LayoutHourGrid and ShowBars calls change every mapping; a bar that
    // BarGeometry marks not shown yields nullopt.
    hourGrid_->SetBarMapper(
        [this](double start, double end, int width) -> std::optional<std::pair<int, int>> {
            const BarPixels b = BarGeometry(columns_, width, start, end, barShift_);
            return b.shown ? std::optional<std::pair<int, int>>({b.left, b.right}) : std::nullopt;
        });
    history_ = new QStandardItemModel(this);
    history_->setHorizontalHeaderLabels({tr("History")});
    historyTree_ = new QTreeView(splitter_);
    historyTree_->setObjectName("HistoryTree");
    historyTree_->setModel(history_);
    // Its rows are often wider than the pane, more so in a larger font: the column takes its widest
    // row and the tree scrolls sideways, so no total is cut off.
    historyTree_->header()->setStretchLastSection(false);
    historyTree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Index 0 is the grid and index 1 the tree; the stretch factors and the setSizes order in
    // ApplySplit rely on this order.
    splitter_->addWidget(hourGrid_);
    splitter_->addWidget(historyTree_);
    // The tree keeps its height (or width) and the hour grid takes what is left, so a resize never
    // moves the split, and the size stored at close is the one applied at start.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    hp->addWidget(splitter_, 1);
}

void HistoryPane::SetViewingFile(const QString &text) {
    viewingFile_->setText(text);
}

QString HistoryPane::ViewingFile() const {
    return viewingFile_->text();
}

void HistoryPane::ApplySplit(const ViewerRegValues &r, double dayStart, double dayEnd) {
    // "Horizontal" stacks grid over tree, which is Qt::Vertical orientation; any other style value
    // puts them side by side.
    const bool horizontal = r.SplitStyle == "Horizontal";
    splitter_->setOrientation(horizontal ? Qt::Vertical : Qt::Horizontal);
    const int total = horizontal ? splitter_->height() : splitter_->width();
    const int tree = horizontal ? r.SplitHeight : r.SplitWidth;
    // The grid gets what the stored tree size leaves: a splitter 500 high with SplitHeight 180
    // asks for {320, 180}, and a stored size above the total leaves the grid 1 pixel.
    splitter_->setSizes({std::max(1, total - tree), tree});
    LayoutHourGrid(dayStart, dayEnd);
}

void HistoryPane::LayoutHourGrid(double dayStart, double dayEnd) {
    columns_ = HourGridColumns(dayStart, dayEnd);
    QStringList labels;
    // Only the hour columns from 1 up get header text; with 11 columns that is ten labels.
    for (int c = 1; c < columns_.columns; ++c)
        labels << QString::fromStdString(HourHeaderText(columns_, c));
    hourGrid_->SetHeaders(labels);
}

void HistoryPane::ShowDays(int firstDay, int lastDay) {
    // days_ is kept because HistoryBars maps each item's day to a grid row through it.
    days_ = CalendarDays(firstDay, lastDay);
    QStringList rows;
    for (int d : days_)
        rows << QString::fromStdString(ShortDateText(d));
    hourGrid_->SetRows(rows);
}

void HistoryPane::ShowTabs(const UserTabs &tabs, int savedIndex) {
    // Removing and adding tabs would emit a current-change for each step; the blocker silences
    // them until the scope ends, including the final setCurrentIndex.
    const QSignalBlocker block(userTabs_);
    while (userTabs_->count() > 0)
        userTabs_->removeTab(0);
    for (const std::string &t : tabs.tabs)
        userTabs_->addTab(QString::fromStdString(t));
    userTabs_->setCurrentIndex(SelectedTab(savedIndex, userTabs_->count()));
}

QString HistoryPane::TabText(int index) const {
    return userTabs_->tabText(index);
}

void HistoryPane::ShowBars(const std::vector<THistory> &items, const UserFilter &filter, bool sessions) {
    // barShift_ must be set before SetBars, since the mapper reads it when the new bars are
    // placed.
    barShift_ = sessions ? 10 : 0;
    std::vector<HourGrid::Bar> bars;
    for (const BarSpan &b : HistoryBars(items, columns_, days_, filter))
        bars.push_back({b.row, b.start, b.end, ToQColor(b.color)});
    hourGrid_->SetBars(std::move(bars));
}

namespace {
// Each child's whole subtree is built before the child is appended to its parent.
void AddTreeRows(QStandardItem *parent, const TreeNode &node) {
    for (const TreeNode &c : node.children) {
        auto *item = new QStandardItem(QString::fromStdString(c.text));
        item->setEditable(false);
        AddTreeRows(item, c);
        parent->appendRow(item);
    }
}
} // namespace

void HistoryPane::ClearTree() {
    // clear() also drops the header labels, so they are set again.
    history_->clear();
    history_->setHorizontalHeaderLabels({tr("History")});
}

void HistoryPane::ShowTree(const TreeNode &root) {
    ClearTree();
    // Only the root's expanded flag is applied here; deeper nodes start collapsed whatever their
    // flag says.
    auto *top = new QStandardItem(QString::fromStdString(root.text));
    top->setEditable(false);
    AddTreeRows(top, root);
    history_->appendRow(top);
    if (root.expanded)
        historyTree_->expand(history_->indexFromItem(top));
}

namespace {
// Reads the display text of column 0 and recurses the same way AddTreeRows built the rows.
TreeNode NodeOf(const QStandardItemModel &model, const QTreeView &view, const QModelIndex &index) {
    TreeNode n{model.data(index).toString().toStdString(), view.isExpanded(index), {}};
    for (int r = 0; r < model.rowCount(index); ++r)
        n.children.push_back(NodeOf(model, view, model.index(r, 0, index)));
    return n;
}
} // namespace

std::optional<TreeNode> HistoryPane::ShownTree() const {
    // Only the first top-level row is read, the single root that ShowTree adds.
    if (history_->rowCount() == 0)
        return std::nullopt;
    return NodeOf(*history_, *historyTree_, history_->index(0, 0));
}

void HistoryPane::KeepRegValues(ViewerRegValues &r) const {
    // While the splitter is hidden the stored sizes are left unchanged.
    if (!splitter_->isVisible())
        return;
    if (r.SplitStyle == "Horizontal")
        r.SplitHeight = historyTree_->height();
    else
        r.SplitWidth = historyTree_->width();
}

int HistoryPane::UserTabIndex() const {
    return userTabs_->currentIndex();
}

} // namespace wd
