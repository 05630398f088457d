// The users and figures area above the file list: the summary grid of the selected file's users
// (a model, so the figures can sort and grow), the folder progress bar and the preview panel.
#pragma once

#include "shared/history_line.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/figures/figures_refresh.h"

#include <QFrame>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QStandardItemModel;
class QTableView;

namespace wd {

class FiguresPie;

class FiguresArea : public QFrame {
public:
    FiguresArea(const ViewerContext &ctx, QWidget *parent);

    // Empties the grid's cells; the header and the row count stay.
    void ClearFigures();
    // The summary grid below its header and the three rows of labels (ClearStrGrid).
    void ClearStrGrid();
    // Computes the figures and shows them (and the pie, when one is attached).
    FiguresResult refreshFigures(const ViewerContext &ctx, const FiguresInputs &in, FiguresCause cause);
    void ApplyFigures(const FiguresResult &r);
    // "First Access", "Last Access" and "Time" of each user row from the history's items (empty
    // for a user without spans); returns the last-access suffix of the latest day.
    std::string ShowAccess(const std::vector<THistory> &items);
    void SetPie(FiguresPie *pie) { pie_ = pie; }
    // "Folder Total:" and "Include Sub-Dirs": the second is enabled only with the first; the
    // callback gets whether "Include Sub-Dirs" was the box clicked.
    void CheckBox2Click(bool subDirs);
    void SetCheckChanged(std::function<void(bool subDirs)> f) { checkChanged_ = std::move(f); }
    bool FolderTotalChecked() const;
    bool IncludeSubDirsChecked() const;
    // Label texts of a summary row (0 file, 1 folder, 2 sub-folders), columns edit, total,
    // percent, average edit, average total.
    QString SummaryText(int row, int column) const;
    void ShowRegValues(const ViewerRegValues &r);
    // Columns too narrow for their header or cells are widened; the "User" column gives way (down
    // to what its names and the row titles under it need) while the columns are wider than the grid
    // shows, and takes its width back as the grid widens.
    void FitColumns();
    // After the grid's columns were resized: the figure labels and the progress bar line up with them.
    void StringGrid2MouseUp();
    QLabel *SummaryLabel(int row, int column) const {
        return summary_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    }
    void KeepRegValues(ViewerRegValues &r) const;
    // The width the area needs to show the grid's columns and the figures whole beside a preview
    // of its least width; changed tells when that need changes.
    int WantedWidth() const;
    void SetWantedWidthChanged(std::function<void()> changed) { wantedWidthChanged_ = std::move(changed); }
    // The preview may give way down to its least width, whatever width it has now.
    QSize minimumSizeHint() const override;

    QStandardItemModel *UsersModel() const { return users_; }
    QTableView *UsersGrid() const { return grid_; }
    QProgressBar *ProgressBar() const { return progress_; }
    QWidget *PreviewPanel() const { return preview_; }
    QLabel *PreviewImage() const { return previewImage_; }
    // The focused file's picture in the preview panel (white when it has none or is no file).
    void ShowPreview(const std::string &path, int thumbnailWidth);
    static constexpr QSize kPreviewSize{256, 188};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Widest text of each figure column with its gap.
    std::array<int, 5> LabelNeeds() const;
    // The preview takes what the summary leaves, from its least width up to its picture's.
    void FitPreview();

    QStandardItemModel *users_ = nullptr;
    QTableView *grid_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QWidget *preview_ = nullptr;
    QLabel *previewImage_ = nullptr;
    QCheckBox *folderTotal_ = nullptr;
    QCheckBox *includeSubDirs_ = nullptr;
    std::array<std::array<QLabel *, 5>, 3> summary_{};
    std::array<std::array<QString, 5>, 3> summaryTexts_{}; // whole, as the figures gave them
    std::array<QWidget *, 3> titles_{};
    QWidget *labels_ = nullptr;
    int rowHeight_ = 20;
    // The columns' widths as stored or dragged, and widened to their texts (the "User" column is
    // not widened: a long name is shown whole but not kept).
    std::array<int, 9> wanted_ = ViewerRegValues{}.Col;
    int summaryNeed_ = 0; // the summary panel's width with every column at its need
    int previewLeast_ = 0;
    int minimumSummaryWidth_ = 0;
    bool fitting_ = false; // the columns are being fitted, not dragged
    std::function<void()> wantedWidthChanged_;
    FiguresPie *pie_ = nullptr;
    std::function<void(bool)> checkChanged_;
};

} // namespace wd
