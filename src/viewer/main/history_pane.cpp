/*
 * Builds the history pane with a label for the viewed file, a tab widget for users, and a splitter
 * holding a 2-row by 11-column table as the hour grid and a tree view over a standard item model.
 * LayoutHourGrid sizes the table's columns from its viewport width and labels them from the day's
 * start hour; ApplySplit and KeepRegValues move the tree's stored size in and out of the splitter.
 */
#include "viewer/main/history_pane.h"

#include "viewer/main/pane_widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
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
    userTabs_ = new QTabWidget(this);
    userTabs_->setObjectName("UserTabs");
    userTabs_->setDocumentMode(true);
    hp->addWidget(userTabs_);
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName("HistorySplitter");
    splitter_->setHandleWidth(3);
    // Column 0 holds the user and the other ten hold one hour each.
    hourGrid_ = new QTableWidget(2, 11, splitter_);
    hourGrid_->setObjectName("HourGrid");
    hourGrid_->verticalHeader()->hide();
    // Rows are 14 pixels scaled by the context, both as default and as minimum.
    hourGrid_->verticalHeader()->setMinimumSectionSize(ctx.scaled(14));
    hourGrid_->verticalHeader()->setDefaultSectionSize(ctx.scaled(14));
    hourGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_ = new QStandardItemModel(this);
    history_->setHorizontalHeaderLabels({tr("History")});
    historyTree_ = new QTreeView(splitter_);
    historyTree_->setObjectName("HistoryTree");
    historyTree_->setModel(history_);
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

void HistoryPane::ApplySplit(const ViewerRegValues &r, int dayStartHour) {
    const bool horizontal = r.SplitStyle == "Horizontal";
    splitter_->setOrientation(horizontal ? Qt::Vertical : Qt::Horizontal);
    const int total = horizontal ? splitter_->height() : splitter_->width();
    const int tree = horizontal ? r.SplitHeight : r.SplitWidth;
    // A stored size at or above the total leaves the grid 1 pixel.
    splitter_->setSizes({std::max(1, total - tree), tree});
    LayoutHourGrid(dayStartHour);
}

void HistoryPane::LayoutHourGrid(int dayStartHour) {
    const int columns = hourGrid_->columnCount();
    hourGrid_->setColumnWidth(0, 76);
    // A viewport 876 wide gives (876 - 76) / 10 = 80 per hour column; a viewport narrower than 76
    // gives w of 0 or less, raised to 1 below.
    const int w = columns > 1 ? (hourGrid_->viewport()->width() - 76) / (columns - 1) : 0;
    for (int i = 1; i < columns; ++i)
        hourGrid_->setColumnWidth(i, std::max(1, w));
    QStringList labels{tr("User")};
    for (int i = 1; i < columns; ++i)
        labels << QString::number((dayStartHour + i - 1) % 24) + ":00";
    hourGrid_->setHorizontalHeaderLabels(labels);
}

void HistoryPane::KeepRegValues(ViewerRegValues &r) const {
    // While the splitter is hidden the stored sizes are left unchanged.
    if (!splitter_->isVisible())
        return;
    // Which size is stored follows SplitStyle, the same choice ApplySplit reads back.
    if (r.SplitStyle == "Horizontal")
        r.SplitHeight = historyTree_->height();
    else
        r.SplitWidth = historyTree_->width();
}

int HistoryPane::UserTabIndex() const {
    return userTabs_->currentIndex();
}

} // namespace wd
