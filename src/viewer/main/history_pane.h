// The history pane of the lower area: "Viewing File:", the user tabs, the hour grid and the
// history tree (a model: the document and session displays fill it with many rows). It shows one
// document's history or the sessions of all users.
#pragma once

#include "viewer/main/viewer_context.h"

#include <QFrame>

class QLabel;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTableWidget;
class QTreeView;

namespace wd {

class HistoryPane : public QFrame {
public:
    HistoryPane(const ViewerContext &ctx, QWidget *parent);

    void SetViewingFile(const QString &text);
    QString ViewingFile() const;
    // Hour grid above the tree ("Horizontal") or beside it; the tree keeps its stored size.
    void ApplySplit(const ViewerRegValues &r, int dayStartHour);
    // Column 0 is 76 pixels, the hours share the rest; headers count from the day's start.
    void LayoutHourGrid(int dayStartHour);
    void KeepRegValues(ViewerRegValues &r) const;
    int UserTabIndex() const;

    QStandardItemModel *HistoryModel() const { return history_; }

private:
    QLabel *viewingFile_ = nullptr;
    QTabWidget *userTabs_ = nullptr;
    QSplitter *splitter_ = nullptr;
    QTableWidget *hourGrid_ = nullptr;
    QStandardItemModel *history_ = nullptr;
    QTreeView *historyTree_ = nullptr;
};

} // namespace wd
