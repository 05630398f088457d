// The users and figures area above the file list: the summary grid of the selected file's users
// (a model, so the figures can sort and grow), the folder progress bar and the preview panel.
#pragma once

#include "viewer/main/viewer_context.h"

#include <QFrame>

class QProgressBar;
class QStandardItemModel;
class QTableView;

namespace wd {

class FiguresArea : public QFrame {
public:
    FiguresArea(const ViewerContext &ctx, QWidget *parent);

    // Empties the grid's cells; the header and the row count stay.
    void ClearFigures();
    // The focused document's user rows (name, edit, total, percent) in the summary grid.
    void RefreshFigures(const ViewerContext &ctx, int format);
    void ShowRegValues(const ViewerRegValues &r);
    void KeepRegValues(ViewerRegValues &r) const;

    QStandardItemModel *UsersModel() const { return users_; }
    QTableView *UsersGrid() const { return grid_; }
    QProgressBar *ProgressBar() const { return progress_; }
    QWidget *PreviewPanel() const { return preview_; }

private:
    QStandardItemModel *users_ = nullptr;
    QTableView *grid_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QWidget *preview_ = nullptr;
};

} // namespace wd
