// The workbook pane's grid: sheet tabs over a table view of the active sheet, a combo editor for
// chosen cells, a search footer and printing. Row 0 and column 0 of a sheet are the view's
// headers: columns are lettered, rows numbered as formulas name them (grid row r is r - fixed + 1).
#pragma once

#include "components/workbook.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPainter;
class QPrinter;
class QTabBar;
class QTableView;

namespace wd {

class WorkbookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WorkbookModel(Workbook &wb, QObject *parent = nullptr) : QAbstractTableModel(parent), wb_(wb) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // After the workbook changed under the model.
    void Reload();
    // Called after a cell was typed (grid row and column), before the views repaint.
    std::function<void(int row, int col)> editDone;

private:
    Workbook &wb_;
};

// Pages of a printed sheet: for each page the first and last grid row (from 1) it holds.
struct PrintPage {
    int firstRow, lastRow;
};
std::vector<PrintPage> PrintPageRows(int rows, int rowHeight, int pageHeight, int headerRows);
// Column bands of a printed sheet, printed one after another across pages: each band holds the
// columns firstCol..lastCol (from 1) after the repeated columns 1..repeatCols, at least one of
// its own. widths[c] is column c's width (widths[0] unused).
struct PrintBand {
    int firstCol, lastCol;
};
std::vector<PrintBand> PrintColumnBands(const std::vector<int> &widths, int pageWidth, int repeatCols);
// Orientation and margins of the print settings (a margin beyond the allowed one is cut to it).
void ApplyPrintSettings(QPrinter &printer, const PrintSettings &settings);

// The grid's row height in pixels at its own font.
inline constexpr int kGridRowHeight = 20;

class WorkbookGrid : public QWidget {
    Q_OBJECT
public:
    WorkbookGrid(Workbook &wb, QWidget *parent = nullptr);

    // Tabs and cells after the workbook changed.
    void Reload();
    void ShowSearchFooter(bool on);
    bool SearchFooterShown() const;
    // Moves to the next (or previous) cell whose shown text contains the search text.
    bool FindNext(bool backwards);
    // The active sheet on the printer, header row repeated on every page; the number of pages.
    int PrintActive(QPrinter &printer);

    QTableView *View() const { return view_; }
    QTabBar *Tabs() const { return tabs_; }
    WorkbookModel *Model() const { return model_; }
    QLineEdit *SearchEdit() const { return searchEdit_; }

    std::function<void(int row, int col)> cellClicked;
    std::function<bool(int row, int col)> useCombo;
    QStringList comboItems;
    // Before another tab is shown (its index), while the sheet being left is still active.
    std::function<void(int index)> sheetChanging;
    std::function<void()> searchFooterClosed;

private:
    // The active sheet's column widths (the view's standard width where it has none).
    void ShowColumnWidths();
    Workbook &wb_;
    QTabBar *tabs_ = nullptr;
    QTableView *view_ = nullptr;
    WorkbookModel *model_ = nullptr;
    QWidget *footer_ = nullptr;
    QLineEdit *searchEdit_ = nullptr;
    QCheckBox *matchCase_ = nullptr;
    bool reloading_ = false;
};

} // namespace wd
