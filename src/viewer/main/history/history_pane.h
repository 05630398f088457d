// The history pane of the lower area: "Viewing File:", the user tabs, the hour grid and the
// history tree (a model: the document and session displays fill it with many rows). It shows one
// document's history or the sessions of all users.
#pragma once

#include "viewer/main/core/viewer_context.h"
#include "viewer/main/documents/history_logic.h"
#include "viewer/main/history/history_tree.h"

#include <QFrame>

#include <optional>

class QLabel;
class QSplitter;
class QStandardItemModel;
class QTabBar;
class QTreeView;

namespace wd {

class HourGrid;

class HistoryPane : public QFrame {
public:
    HistoryPane(const ViewerContext &ctx, QWidget *parent);

    void SetViewingFile(const QString &text);
    QString ViewingFile() const;
    // Hour grid above the tree ("Horizontal") or beside it; the tree keeps its stored size.
    void ApplySplit(const ViewerRegValues &r, double dayStart, double dayEnd);
    // Column 0 is 76 pixels, the hours share the rest; headers count from the whole hour of the
    // day's start.
    void LayoutHourGrid(double dayStart, double dayEnd);
    const HourColumns &Columns() const { return columns_; }
    // One row per day of the calendar's range (at most 400).
    void ShowDays(int firstDay, int lastDay);
    const std::vector<int> &Days() const { return days_; }
    // The user tabs, the saved index selected while it exists.
    void ShowTabs(const UserTabs &tabs, int savedIndex);
    QString TabText(int index) const;
    // Bars of the items the filter lets through; sessions sit 10 pixels further left.
    void ShowBars(const std::vector<THistory> &items, const UserFilter &filter, bool sessions);
    void ShowTree(const TreeNode &root);
    // No history to show: no root either, so the outputs of the tree say there is no data.
    void ClearTree();
    // The tree as shown, with each node's expanded state; nullopt when it is empty.
    std::optional<TreeNode> ShownTree() const;
    QTreeView *Tree() const { return historyTree_; }
    QSplitter *GridSplitter() const { return splitter_; }
    HourGrid *Grid() const { return hourGrid_; }
    QTabBar *Tabs() const { return userTabs_; }
    void KeepRegValues(ViewerRegValues &r) const;
    int UserTabIndex() const;

    QStandardItemModel *HistoryModel() const { return history_; }

private:
    QLabel *viewingFile_ = nullptr;
    QTabBar *userTabs_ = nullptr;
    QSplitter *splitter_ = nullptr;
    HourGrid *hourGrid_ = nullptr;
    HourColumns columns_;
    std::vector<int> days_;
    int barShift_ = 0;
    QStandardItemModel *history_ = nullptr;
    QTreeView *historyTree_ = nullptr;
};

} // namespace wd
