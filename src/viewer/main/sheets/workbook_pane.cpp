/*
 * Builds the workbook pane: a wrapping row of commands above a stacked display whose first page is
 * a WorkbookGrid over the context's ShadowWorkbook, with other pages able to take the grid's
 * place. The command handlers change ShadowWorkbook through the pane's logic functions and then
 * reload the grid so the view follows the workbook. "Find and Replace..." is enabled only while
 * the active sheet's name gives a log sheet kind, and this is decided again after an open, a sheet
 * change and Reload. The colour track bar shades the active sheet through trackBarState_ and
 * returns to its rest position when it loses focus. Search bar and look settings come in through
 * ShowRegValues and go out through KeepRegValues and the "Appearance..." handler.
 */
#include "viewer/main/sheets/workbook_pane.h"

#include "components/workbook_grid.h"
#include "components/wrapping_row.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "viewer/main/core/busy_cursor.h"
#include "viewer/main/core/look_presets.h"
#include "viewer/main/sheets/log_replace.h"
#include "viewer/main/sheets/log_replace_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wd {

namespace {

// The slider's starting value within its range of 1 to 255; it is set back here whenever the
// slider loses focus.
constexpr int kTrackBarRest = 127;

// The dialogs start here; a Documents folder the user does not have would be offered as a file name.
std::string DocumentsFolder() {
    // An empty answer or a path that is not a directory falls back to the home folder.
    const std::string docs = XdgUserDir("DOCUMENTS");
    return docs.empty() || !IsDirectory(docs) ? HomeFolder() : docs;
}

} // namespace

WorkbookPane::WorkbookPane(ViewerContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("WorkbookPaneContent");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The commands go on in a second row in a narrow pane (a 1024-pixel screen).
    auto *commands = new WrappingRow;
    commands->SetLastAtRight(true);
    // Creates a named button, connects its click to the handler and adds it to the command row; it
    // returns the button so Clear and Delete can be kept.
    auto button = [&](const QString &caption, const char *name, void (WorkbookPane::*handler)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        commands->addWidget(b);
        return b;
    };
    button(tr("Open Spreadsheet..."), "Button3", &WorkbookPane::Button3Click);
    button(tr("Save Spreadsheet..."), "Button4", &WorkbookPane::Button4Click);
    button(tr("Print Spreadsheet..."), "Button9", &WorkbookPane::Button9Click);
    clear_ = button(tr("Clear"), "Button10", &WorkbookPane::Button10Click);
    delete_ = button(tr("Delete"), "Button13", &WorkbookPane::Button13Click);
    delete_->setToolTip(tr("Delete Current Sheet"));
    button(tr("Appearance..."), "Button11", &WorkbookPane::Button11Click);
    // Starts disabled and is enabled only once the active sheet is a log sheet.
    findReplace_ = new QPushButton(tr("Find and Replace..."), this);
    findReplace_->setObjectName("Button23");
    findReplace_->setToolTip(tr("Also Replaces the Stored Value"));
    findReplace_->setEnabled(false);
    connect(findReplace_, &QPushButton::clicked, this, [this] { Button23Click(); });
    commands->addWidget(findReplace_);
    searchBar_ = new QCheckBox(tr("Search Bar"), this);
    searchBar_->setObjectName("CheckBox1");
    connect(searchBar_, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    commands->addWidget(searchBar_);
    auto *shade = new QWidget(this);
    auto *shadeRow = new QHBoxLayout(shade);
    shadeRow->setContentsMargins(0, 0, 0, 0);
    shadeRow->addWidget(new QLabel(tr("Darker"), shade));
    trackBar_ = new QSlider(Qt::Horizontal, shade);
    trackBar_->setObjectName("PegtopColorTrackBar1");
    trackBar_->setRange(1, 255);
    trackBar_->setValue(kTrackBarRest);
    trackBar_->setFixedWidth(ctx_.scaled(140));
    connect(trackBar_, &QSlider::valueChanged, this, [this](int p) { PegtopColorTrackBar1Change(p); });
    // focusChanged reports every focus move in the application; the pane reacts only when the
    // track bar is the widget losing focus, and the destructor removes this connection.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        if (old == trackBar_)
            PegtopColorTrackBar1Exit();
    });
    shadeRow->addWidget(trackBar_);
    shadeRow->addWidget(new QLabel(tr("Lighter"), shade));
    commands->addWidget(shade);
    layout->addLayout(commands);

    display_ = new QStackedWidget(this);
    grid_ = new WorkbookGrid(ctx_.ShadowWorkbook, display_);
    for (const char *word : kComboWords)
        grid_->comboItems << word;
    // The grid asks the pane, cell by cell, whether to edit with the combo holding kComboWords,
    // and reports clicks, finished edits, sheet changes and a closed search footer to the handlers
    // below.
    grid_->useCombo = [this](int r, int c) { return AdvWorkBookGrid1GetEditorType(r, c); };
    grid_->cellClicked = [this](int r, int c) { AdvWorkBookGrid1ClickCell(r, c); };
    grid_->Model()->editDone = [this](int r, int c) { AdvWorkBookGrid1EditCellDone(r, c); };
    grid_->sheetChanging = [this](int index) { AdvGridWorkbook1SheetChange(index); };
    grid_->searchFooterClosed = [this] { AdvWorkBookGrid1SearchFooterClose(); };
    display_->addWidget(grid_);
    layout->addWidget(display_, 1);
    // The default print dialog lets the user choose a page range; it gives true only when
    // accepted.
    askPrint = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted;
    };
    // Clear stays disabled until a spreadsheet is opened or Reload finds more than the placeholder
    // sheet.
    clear_->setEnabled(false);
}

WorkbookPane::~WorkbookPane() {
    // The children deleted after this moves the focus; the pane must no longer hear of it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void WorkbookPane::AddDisplayPage(QWidget *page) {
    if (page && display_->indexOf(page) < 0)
        display_->addWidget(page);
}

void WorkbookPane::ShowDisplayPage(QWidget *page) {
    // A null page or a page that was never added shows the grid instead.
    display_->setCurrentWidget(page && display_->indexOf(page) >= 0 ? page : grid_);
}

QWidget *WorkbookPane::DisplayedPage() const {
    QWidget *w = display_->currentWidget();
    // nullptr stands for the grid, the same convention that ShowDisplayPage accepts.
    return w == grid_ ? nullptr : w;
}

void WorkbookPane::ShowFailure(const PaneFileResult &r) {
    ctx_.prompter->ShowMessage(r.caption, r.message, MessageIcon::Error);
}

void WorkbookPane::Button3Click() {
    const std::optional<std::string> path =
        ctx_.prompter->AskFileName({"Open Spreadsheet", DocumentsFolder(), ".xls",
                                    "Excel Files (*.xls)|*.xls|Xml Files (*.xml)|*.xml", false});
    if (!path)
        return;
    PaneFileResult r;
    {
        BusyCursor busy;
        // The busy cursor lives only for the file work, so it is gone before any error message
        // appears.
        r = OpenPaneFile(ctx_.ShadowWorkbook, *path);
    }
    // The grid is reloaded before the result is checked, so it shows the workbook as it stands
    // whichever way the open went.
    grid_->Reload();
    if (!r.ok) {
        ShowFailure(r);
        return;
    }
    clear_->setEnabled(true);
    findReplace_->setEnabled(LogSheetKindOf(ctx_.ShadowWorkbook.Active().name).has_value());
}

void WorkbookPane::Button4Click() {
    const std::optional<std::string> path =
        ctx_.prompter->AskFileName({"Save Spreadsheet", DocumentsFolder(), ".xls",
                                    "Excel Files (*.xls)|*.xls|Html Files (*.html)|*.html|Rich Text Format "
                                    "(*.rtf)|*.rtf|Xml Files (*.xml)|*.xml",
                                    true});
    if (!path)
        return;
    PaneFileResult r;
    {
        BusyCursor busy;
        // The save format, the display precision and whether formulas are saved come from the
        // context's settings.
        r = SavePaneFile(ctx_.ShadowWorkbook, *path,
                         {ctx_.reg.ExcelFormatName, ctx_.reg.DisplayPrecision, ctx_.SaveFormulas});
    }
    grid_->Reload();
    if (!r.ok)
        ShowFailure(r);
}

void WorkbookPane::Button9Click() {
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSettings(printer, ctx_.ShadowWorkbook.print); // the dialog starts from them
    // With no print asker, or when the user cancels, nothing is printed.
    if (!askPrint || !askPrint(printer))
        return;
    grid_->PrintActive(printer);
}

void WorkbookPane::Button10Click() {
    ClearPane(ctx_.ShadowWorkbook);
    grid_->Reload();
    // Clear stays disabled until the next open or a Reload that finds sheets again.
    clear_->setEnabled(false);
}

void WorkbookPane::Button13Click() {
    // The sheet shown next decides "Find and Replace..." as a tab click would.
    if (DeleteActiveSheet(ctx_.ShadowWorkbook))
        Reload();
}

void WorkbookPane::Button11Click() {
    // The look presets are read from the "Styles" folder next to the program.
    const std::string folder = JoinPath(ProgramFolder(), "Styles");
    const std::vector<std::string> names = LookPresetNames(folder);
    const std::optional<std::string> chosen = ctx_.prompter->AskChoice("Grid gallery", "Look preset", names);
    if (!chosen)
        return;
    const std::optional<LookPreset> preset = ReadLookPreset(folder, *chosen);
    if (!preset)
        return;
    ApplyLookPreset(*preset, *grid_->View());
    // The choice is stored with the preset extension, which is the form ShowRegValues strips to
    // find the preset again.
    ctx_.reg.VisualStyleFile = *chosen + kLookPresetExtension;
    // Column widths follow the font's digits.
    grid_->Reload();
}

void WorkbookPane::CheckBox1Click() {
    ctx_.reg.SearchBar = searchBar_->isChecked();
    grid_->ShowSearchFooter(searchBar_->isChecked());
}

void WorkbookPane::AdvWorkBookGrid1SearchFooterClose() {
    // The box's signals are blocked while it is unchecked to match the closed footer, and the
    // setting is stored as off.
    const QSignalBlocker block(searchBar_);
    searchBar_->setChecked(false);
    ctx_.reg.SearchBar = false;
}

void WorkbookPane::AdvWorkBookGrid1ClickCell(int row, int col) {
    (void)col;
    TrackBarCellClicked(trackBarState_, ctx_.ShadowWorkbook.Active(), row);
}

void WorkbookPane::AdvWorkBookGrid1EditCellDone(int row, int col) {
    CellEditDone(ctx_.ShadowWorkbook.Active(), row, col);
}

bool WorkbookPane::AdvWorkBookGrid1GetEditorType(int row, int col) const {
    return UsesComboEditor(ctx_.ShadowWorkbook.Active(), row, col);
}

void WorkbookPane::AdvGridWorkbook1SheetChange(int index) {
    Workbook &wb = ctx_.ShadowWorkbook;
    // at() throws when index is outside the sheet list; the new sheet's name decides whether "Find
    // and Replace..." is available.
    const std::string &name = wb.sheets.at(index).name;
    findReplace_->setEnabled(LogSheetKindOf(name).has_value());
    Recalculate(wb.Active());
}

void WorkbookPane::PegtopColorTrackBar1Change(int position) {
    TrackBarMoved(trackBarState_, ctx_.ShadowWorkbook.Active(), position);
    // The viewport is repainted so the new shading shows at once.
    grid_->View()->viewport()->update();
}

void WorkbookPane::PegtopColorTrackBar1Exit() {
    const QSignalBlocker block(trackBar_);
    // Blocking the slider's signals keeps the reset from running PegtopColorTrackBar1Change with
    // the rest value.
    trackBar_->setValue(kTrackBarRest);
}

void WorkbookPane::Button23Click() {
    // The dialog is created on first use and kept for later ones; show() leaves it modeless.
    if (!replaceDialog_) {
        replaceDialog_ = new LogReplaceDialog(this);
        replaceDialog_->onReplace = [this] { return ReplaceDialog1Replace(); };
    }
    const QModelIndex current = grid_->View()->currentIndex();
    // The view counts rows and columns from 0 and the sheet from 1, hence the +1; with no current
    // cell the find text is empty.
    replaceDialog_->SetFindText(current.isValid()
                                    ? CellDisplayText(ctx_.ShadowWorkbook.Active(), current.row() + 1,
                                                      current.column() + 1, ctx_.ShadowWorkbook.floatFormat)
                                    : std::string());
    replaceDialog_->show();
}

bool WorkbookPane::ReplaceDialog1Replace() {
    LogReplace r;
    r.findText = replaceDialog_->FindText();
    r.replaceText = replaceDialog_->ReplaceText();
    // The column of the current cell, counted from 1; with no current cell this gives 0.
    r.column = grid_->View()->currentIndex().column() + 1;
    r.selectedDatesOnly = replaceDialog_->SelectedDatesOnly()->isChecked();
    // The date range is filled only when the calendar callback is set; otherwise the request keeps
    // its own defaults.
    if (calendarRange)
        std::tie(r.date, r.endDate) = calendarRange();
    LogReplaceResult result;
    {
        BusyCursor busy;
        result = wd::ReplaceDialog1Replace(ctx_, ctx_.common.Salts, r);
    }
    // A reload resets the current cell, which a refused text must keep for the next try.
    if (result.cellsChanged > 0)
        grid_->Reload();
    // Only a refusal returns false, which keeps the dialog open for another try.
    return result.outcome != LogReplaceOutcome::Refused;
}

void WorkbookPane::ShowSheetButtons(bool on) {
    clear_->setVisible(on);
    delete_->setVisible(on);
}

void WorkbookPane::Reload() {
    grid_->Reload();
    // Clear is enabled with more than one sheet or when there is no placeholder sheet; a workbook
    // holding only its placeholder sheet leaves it disabled.
    clear_->setEnabled(ctx_.ShadowWorkbook.sheets.size() > 1 || ctx_.ShadowWorkbook.placeholder < 0);
    findReplace_->setEnabled(LogSheetKindOf(ctx_.ShadowWorkbook.Active().name).has_value());
}

void WorkbookPane::ShowRegValues(const ViewerRegValues &r) {
    const QSignalBlocker block(searchBar_);
    searchBar_->setChecked(r.SearchBar);
    grid_->ShowSearchFooter(r.SearchBar);
    // The display precision decides the number format the grid shows.
    ctx_.ShadowWorkbook.floatFormat = NumberFormatForPrecision(r.DisplayPrecision);
    // The stored look, by its file name without folder.
    const std::string file = ExtractFileName(r.VisualStyleFile);
    // Only a stored name ending in the preset extension is looked up, by the name with that
    // extension removed.
    if (EndsWithText(file, kLookPresetExtension))
        if (const std::optional<LookPreset> preset =
                ReadLookPreset(JoinPath(ProgramFolder(), "Styles"),
                               file.substr(0, file.size() - std::string_view(kLookPresetExtension).size())))
            ApplyLookPreset(*preset, *grid_->View());
}

void WorkbookPane::KeepRegValues(ViewerRegValues &r) const {
    // Only the search bar setting is written back here; the look file is stored by "Appearance..."
    // when it is chosen.
    r.SearchBar = searchBar_->isChecked();
}

} // namespace wd
