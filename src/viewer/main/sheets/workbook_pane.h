// The workbook pane: the sheet grid with its commands ("Open Spreadsheet...", "Save
// Spreadsheet...", "Print Spreadsheet...", "Clear", "Delete", "Appearance...", "Search Bar",
// the colour track bar). Its workbook is the context's `ShadowWorkbook`.
#pragma once

#include "viewer/main/core/viewer_context.h"
#include "viewer/main/sheets/workbook_pane_logic.h"

#include <QWidget>

#include <functional>
#include <utility>

class QCheckBox;
class QLabel;
class QPrinter;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace wd {

class WorkbookGrid;
class LogReplaceDialog;

class WorkbookPane : public QWidget {
public:
    WorkbookPane(ViewerContext &ctx, QWidget *parent);

    void Button3Click();  // "Open Spreadsheet..."
    void Button4Click();  // "Save Spreadsheet..."
    void Button9Click();  // "Print Spreadsheet..."
    void Button10Click(); // "Clear"
    void Button13Click(); // "Delete"
    void Button11Click(); // "Appearance..."
    void CheckBox1Click();
    void AdvWorkBookGrid1SearchFooterClose();
    void AdvWorkBookGrid1ClickCell(int row, int col);
    void AdvWorkBookGrid1EditCellDone(int row, int col);
    bool AdvWorkBookGrid1GetEditorType(int row, int col) const; // true: the combo editor
    void AdvGridWorkbook1SheetChange(int index);
    void PegtopColorTrackBar1Change(int position);
    void PegtopColorTrackBar1Exit();
    void Button23Click();         // "Find and Replace..."
    bool ReplaceDialog1Replace(); // false: the dialog stays open

    // "Delete" and "Clear" belong to the reports section.
    void ShowSheetButtons(bool on);
    // After report builders changed the workbook.
    void Reload();
    void ShowRegValues(const ViewerRegValues &r);
    void KeepRegValues(ViewerRegValues &r) const;

    // Pages that take turns with the grid (the reports page's charts); nullptr shows the grid.
    void AddDisplayPage(QWidget *page);
    void ShowDisplayPage(QWidget *page);
    QWidget *DisplayedPage() const;

    // The print dialog; replaced by tests. True when the user confirmed.
    std::function<bool(QPrinter &)> askPrint;
    // The calendar's first and last day, for "Selected Dates Only".
    std::function<std::pair<DateTime, DateTime>()> calendarRange;

    WorkbookGrid *Grid() const { return grid_; }
    QCheckBox *SearchBarBox() const { return searchBar_; }
    QSlider *TrackBar() const { return trackBar_; }
    QPushButton *ClearButton() const { return clear_; }
    QPushButton *FindReplaceButton() const { return findReplace_; }
    LogReplaceDialog *ReplaceDialog() const { return replaceDialog_; }

private:
    void ShowFailure(const PaneFileResult &r);

    ViewerContext &ctx_;
    WorkbookGrid *grid_ = nullptr;
    QStackedWidget *display_ = nullptr;
    QCheckBox *searchBar_ = nullptr;
    QSlider *trackBar_ = nullptr;
    QLabel *trackLabel_ = nullptr;
    QPushButton *clear_ = nullptr;
    QPushButton *delete_ = nullptr;
    QPushButton *findReplace_ = nullptr;
    LogReplaceDialog *replaceDialog_ = nullptr;
    TrackBarState trackBarState_;
};

} // namespace wd
