/*
 * Shows the active sheet of a Workbook in a Qt table view, with sheet tabs below it and a hidden
 * search footer, and prints that sheet. WorkbookModel maps view index (row, column) to grid cell
 * (row + 1, column + 1), so grid row 0 and column 0 never appear as cells. Edits go through
 * SetTypedCell and then Recalculate, followed by a whole-grid dataChanged. WorkbookGrid owns the
 * model, view, footer and tab bar: picking a tab sets wb_.active, resets the model and reapplies
 * column widths. Printing splits rows into pages with PrintPageRows and columns into bands with
 * PrintColumnBands, then paints each band down all its row pages.
 */
#include "components/workbook_grid.h"

#include "components/qt_color.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace wd {

namespace {

// The combo editor on cells the grid's owner chooses; the default editor elsewhere.
class ComboDelegate : public QStyledItemDelegate {
public:
    // Keeps the grid so that useCombo and comboItems are read afresh each time an editor opens.
    ComboDelegate(WorkbookGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        // useCombo gets grid coordinates (view row and column plus 1); while it is unset, every
        // cell gets the default editor.
        if (grid_->useCombo && grid_->useCombo(index.row() + 1, index.column() + 1)) {
            auto *combo = new QComboBox(parent);
            combo->addItems(grid_->comboItems);
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // findText gives -1 for a text not in the list, and the clamp turns that into the
            // first item, so committing such a cell writes the first item.
            combo->setCurrentIndex(std::max(0, combo->findText(index.data(Qt::EditRole).toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Commits through EditRole, so a combo choice takes the same path through
            // WorkbookModel::setData as typed text.
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    WorkbookGrid *grid_;
};

} // namespace

int WorkbookModel::rowCount(const QModelIndex &parent) const {
    // Rows() counts grid row 0, which the view does not show, hence one less; the table is flat,
    // so a valid parent has no children.
    return parent.isValid() || wb_.sheets.empty() ? 0 : std::max(0, wb_.Active().Rows() - 1);
}

int WorkbookModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() || wb_.sheets.empty() ? 0 : std::max(0, wb_.Active().Cols() - 1);
}

QVariant WorkbookModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || wb_.sheets.empty())
        return {};
    const WbSheet &s = wb_.Active();
    const int r = index.row() + 1, c = index.column() + 1;
    // A cell the sheet has no entry for yields no data in any role.
    const WbCell *cell = s.Find(r, c);
    if (!cell)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(CellDisplayText(s, r, c, wb_.floatFormat));
    case Qt::EditRole:
        return QString::fromStdString(CellEditText(s, r, c));
    case Qt::ToolTipRole:
        return cell->comment.empty() ? QVariant() : QString::fromStdString(cell->comment);
    case Qt::BackgroundRole:
        if (cell->color != kNoCellColor)
            return QBrush(ToQColor(cell->color));
        // An explicit cell colour wins; otherwise fixed rows are tinted grey, e.g. fixedRows 2
        // tints grid row 1 only.
        return r < s.fixedRows ? QBrush(QColor(0xF0, 0xF0, 0xF0)) : QVariant();
    case Qt::ForegroundRole:
        return cell->fontColor == kNoCellColor ? QVariant() : QBrush(ToQColor(cell->fontColor));
    case Qt::FontRole: {
        // An empty variant lets the view keep its own font when nothing is overridden.
        if (!cell->bold && cell->fontSize <= 0)
            return {};
        QFont f;
        f.setBold(cell->bold);
        if (cell->fontSize > 0)
            f.setPointSize(cell->fontSize);
        return f;
    }
    case Qt::TextAlignmentRole: {
        const Qt::Alignment v = Qt::AlignVCenter;
        switch (cell->align) {
        case CellAlign::Left:
            return QVariant::fromValue(v | Qt::AlignLeft);
        case CellAlign::Center:
            return QVariant::fromValue(v | Qt::AlignHCenter);
        case CellAlign::Right:
            return QVariant::fromValue(v | Qt::AlignRight);
        // With no alignment set, numbers and formulas whose computed value is a number go right
        // and everything else goes left.
        default: {
            const bool number =
                cell->kind == CellKind::Number ||
                (cell->kind == CellKind::Formula && cell->value.kind == CellValue::Kind::Number);
            return QVariant::fromValue(v | (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        }
    }
    default:
        return {};
    }
}

bool WorkbookModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole || wb_.sheets.empty())
        return false;
    WbSheet &s = wb_.Active();
    const int r = index.row() + 1, c = index.column() + 1;
    // editDone runs after the text is stored but before Recalculate, so formula values it reads
    // are still the old ones.
    SetTypedCell(s, r, c, value.toString().toStdString());
    if (editDone)
        editDone(r, c);
    Recalculate(s);
    // The whole grid is signalled because the edit can change any formula that refers to the cell.
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    return true;
}

Qt::ItemFlags WorkbookModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant WorkbookModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || wb_.sheets.empty())
        return {};
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(ColumnLetters(section + 1));
    // Grid row r = section + 1 is labelled r - fixedRows + 1; with fixedRows 2, section 0 (grid
    // row 1) is blank and section 1 is labelled 1.
    const int label = section + 1 - wb_.Active().fixedRows + 1;
    return label >= 1 ? QVariant(label) : QVariant(QString());
}

void WorkbookModel::Reload() {
    beginResetModel();
    endResetModel();
}

// Rows are 1-based grid rows, and pages cover only those after the header rows. Example: rows 50,
// rowHeight 20, pageHeight 500, headerRows 2 gives perPage 25 - 2 = 23 and pages {3,25}, {26,48},
// {49,50}.
std::vector<PrintPage> PrintPageRows(int rows, int rowHeight, int pageHeight, int headerRows) {
    std::vector<PrintPage> pages;
    if (rows <= 0 || rowHeight <= 0)
        return pages;
    headerRows = std::clamp(headerRows, 0, rows);
    // Every page repeats the header rows; at least one body row per page.
    const int perPage = std::max(1, pageHeight / rowHeight - headerRows);
    for (int first = headerRows + 1; first <= rows; first += perPage)
        pages.push_back({first, std::min(rows, first + perPage - 1)});
    // Reached when every row is a header row, since the loop then never runs.
    if (pages.empty())
        pages.push_back({1, rows});
    return pages;
}

namespace {
// The label column (user, file or day names) starts every printed page.
constexpr int kRepeatedPrintColumns = 1;
} // namespace

// widths is indexed by column with index 0 unused. Example: widths {0,100,200,200,200}, pageWidth
// 500, repeatCols 1 gives repeated 100, then band {2,3} (100+200+200 = 500 fits) and band {4,4}. A
// band always takes its first column, so a column wider than the page gets a band of its own.
std::vector<PrintBand> PrintColumnBands(const std::vector<int> &widths, int pageWidth, int repeatCols) {
    const int cols = static_cast<int>(widths.size()) - 1;
    std::vector<PrintBand> bands;
    if (cols <= 0)
        return bands;
    repeatCols = std::clamp(repeatCols, 0, cols);
    int repeated = 0;
    for (int c = 1; c <= repeatCols; ++c)
        repeated += widths[static_cast<size_t>(c)];
    // Repeated columns wider than the page would leave no room: they are then printed once.
    if (repeated >= pageWidth)
        repeatCols = repeated = 0;
    for (int first = repeatCols + 1; first <= cols;) {
        int last = first, x = repeated + widths[static_cast<size_t>(first)];
        while (last < cols && x + widths[static_cast<size_t>(last + 1)] <= pageWidth)
            x += widths[static_cast<size_t>(++last)];
        bands.push_back({first, last});
        first = last + 1;
    }
    // When every column is repeated, the loop gives nothing, and this empty band {cols+1, cols}
    // still lets a page print the repeated columns.
    if (bands.empty())
        bands.push_back({cols + 1, cols});
    return bands;
}

// The view takes all spare height, with the search footer (hidden at first) and then the sheet
// tabs below it.
WorkbookGrid::WorkbookGrid(Workbook &wb, QWidget *parent) : QWidget(parent), wb_(wb) {
    setObjectName("WorkbookGrid");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    model_ = new WorkbookModel(wb_, this);
    view_ = new QTableView(this);
    view_->setObjectName("AdvSpreadGrid1");
    view_->setModel(model_);
    view_->setItemDelegate(new ComboDelegate(this));
    view_->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    layout->addWidget(view_, 1);

    footer_ = new QWidget(this);
    footer_->setObjectName("SearchFooter");
    auto *fl = new QHBoxLayout(footer_);
    fl->setContentsMargins(2, 2, 2, 2);
    auto *close = new QToolButton(footer_);
    close->setText("x");
    searchEdit_ = new QLineEdit(footer_);
    searchEdit_->setObjectName("SearchEdit");
    auto *next = new QPushButton(tr("Find Next"), footer_);
    auto *prev = new QPushButton(tr("Find Previous"), footer_);
    matchCase_ = new QCheckBox(tr("Match Case"), footer_);
    fl->addWidget(close);
    fl->addWidget(searchEdit_);
    fl->addWidget(next);
    fl->addWidget(prev);
    fl->addWidget(matchCase_);
    fl->addStretch(1);
    layout->addWidget(footer_);
    footer_->hide();
    connect(next, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(prev, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
    connect(close, &QToolButton::clicked, this, [this] {
        footer_->hide();
        if (searchFooterClosed)
            searchFooterClosed();
    });

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("AdvGridWorkbook1");
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    layout->addWidget(tabs_);
    // sheetChanging runs before wb_.active changes, so the callback still sees the sheet being
    // left.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (reloading_ || index < 0 || index >= static_cast<int>(wb_.sheets.size()))
            return;
        if (sheetChanging)
            sheetChanging(index);
        wb_.active = index;
        model_->Reload();
        ShowColumnWidths();
    });
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (cellClicked)
            cellClicked(index.row() + 1, index.column() + 1);
    });
    Reload();
}

// Tabs are rebuilt with their signals blocked and reloading_ set, so removing and adding tabs
// never switches the active sheet.
void WorkbookGrid::Reload() {
    reloading_ = true;
    {
        const QSignalBlocker block(tabs_);
        while (tabs_->count() > 0)
            tabs_->removeTab(0);
        for (const WbSheet &s : wb_.sheets)
            tabs_->addTab(QString::fromStdString(s.name));
        tabs_->setCurrentIndex(wb_.active);
    }
    reloading_ = false;
    model_->Reload();
    ShowColumnWidths();
}

void WorkbookGrid::ShowColumnWidths() {
    if (wb_.sheets.empty())
        return;
    // Every column, so no width of the sheet shown before stays on another sheet's texts.
    const WbSheet &s = wb_.Active();
    const int standard = view_->horizontalHeader()->defaultSectionSize();
    // colWidths are in characters: pixels = chars × width of '0' + 8, e.g. 10 × 7 + 8 = 78; grid
    // column c is view column c - 1.
    for (int c = 1; c < s.Cols(); ++c)
        view_->setColumnWidth(c - 1, c < static_cast<int>(s.colWidths.size()) && s.colWidths[c] > 0
                                         ? s.colWidths[c] * view_->fontMetrics().horizontalAdvance('0') + 8
                                         : standard);
}

void WorkbookGrid::ShowSearchFooter(bool on) {
    footer_->setVisible(on);
}

bool WorkbookGrid::SearchFooterShown() const {
    // isHidden tests the footer's own flag, so the answer holds even while the grid itself is off
    // screen.
    return !footer_->isHidden();
}

// Walks cells in row-major order by their display text, starting just after the current cell and
// wrapping, so the current cell is tested last.
bool WorkbookGrid::FindNext(bool backwards) {
    const QString needle = searchEdit_->text();
    const int rows = model_->rowCount(), cols = model_->columnCount();
    if (needle.isEmpty() || rows == 0 || cols == 0)
        return false;
    const Qt::CaseSensitivity cs = matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QModelIndex cur = view_->currentIndex();
    const int total = rows * cols;
    // With no current cell, -1 makes a forward search start at 0 and total makes a backward one
    // start at the last cell.
    int at = cur.isValid() ? cur.row() * cols + cur.column() : (backwards ? total : -1);
    for (int step = 0; step < total; ++step) {
        // The double modulo keeps the index in 0..total-1 going either way; e.g. total 12 and at
        // 11 forward gives 0, and at 0 backward gives 11.
        at = ((backwards ? at - 1 : at + 1) % total + total) % total;
        const QModelIndex idx = model_->index(at / cols, at % cols);
        if (idx.data(Qt::DisplayRole).toString().contains(needle, cs)) {
            view_->setCurrentIndex(idx);
            view_->scrollTo(idx);
            return true;
        }
    }
    return false;
}

void ApplyPrintSettings(QPrinter &printer, const PrintSettings &settings) {
    printer.setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The margin is limited to 0..kMaxPrintMarginMm and used on all four sides.
    const double margin = std::clamp(settings.marginMm, 0, kMaxPrintMarginMm);
    printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
}

// Returns the number of pages printed, or 0 when there is no sheet or the painter cannot start.
int WorkbookGrid::PrintActive(QPrinter &printer) {
    if (wb_.sheets.empty())
        return 0;
    const WbSheet &s = wb_.Active();
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    QFont font("DejaVu Sans", 8);
    p.setFont(font);
    const int rowHeight = p.fontMetrics().height() + 6;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // At least one row and column, so an empty sheet still prints a cell.
    const int rows = std::max(s.LastUsedRow(), 1), cols = std::max(s.LastUsedCol(), 1);
    const int charWidth = p.fontMetrics().horizontalAdvance('0');
    std::vector<int> widths(cols + 1, 0);
    for (int c = 1; c <= cols; ++c) {
        int chars = 6;
        for (int r = 1; r <= rows; ++r)
            chars = std::max(chars, static_cast<int>(CellDisplayText(s, r, c, wb_.floatFormat).size()) + 1);
        // Each column gets its longest display text plus 1 character, at least 6 and at most 40,
        // e.g. a 12-character text gives 13 × '0' width.
        widths[c] = std::min(chars, 40) * charWidth;
    }
    // Grid row 0 is not printed, so the header rows are grid rows 1..fixedRows-1, drawn again at
    // the top of every page.
    const std::vector<PrintPage> pages = PrintPageRows(rows, rowHeight, page.height(), s.fixedRows - 1);
    // Columns beyond the page go on further pages, each repeating the label column A.
    const std::vector<PrintBand> bands = PrintColumnBands(widths, page.width(), kRepeatedPrintColumns);
    auto drawRow = [&](int r, int y, const PrintBand &band) {
        std::vector<int> shown;
        // The repeated label column is put before any band that starts after it; a band starting
        // at column 1 repeats nothing.
        for (int c = 1; c < band.firstCol && c <= kRepeatedPrintColumns; ++c)
            shown.push_back(c);
        for (int c = band.firstCol; c <= band.lastCol; ++c)
            shown.push_back(c);
        int x = 0;
        for (int c : shown) {
            const QRect cellRect(x, y, widths[c], rowHeight);
            const WbCell &cell = *s.Find(r, c);
            if (cell.color != kNoCellColor)
                p.fillRect(cellRect, ToQColor(cell.color));
            if (wb_.print.gridLines)
                p.drawRect(cellRect);
            QFont f = font;
            f.setBold(cell.bold);
            p.setFont(f);
            // Unlike the view, printing right-aligns every formula, whatever kind of value it has.
            const bool number = cell.kind == CellKind::Number || cell.kind == CellKind::Formula;
            p.drawText(cellRect.adjusted(3, 0, -3, 0),
                       Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft),
                       QString::fromStdString(CellDisplayText(s, r, c, wb_.floatFormat)));
            x += widths[c];
        }
    };
    // Down, then over: every row page of a band before the next band.
    bool first = true;
    for (const PrintBand &band : bands)
        for (const PrintPage &pg : pages) {
            // Beginning the painter opened the first page, so only later pages need newPage.
            if (!first)
                printer.newPage();
            first = false;
            int y = 0;
            for (int r = 1; r < s.fixedRows && r <= rows; ++r, y += rowHeight)
                drawRow(r, y, band);
            for (int r = pg.firstRow; r <= pg.lastRow; ++r, y += rowHeight)
                drawRow(r, y, band);
        }
    p.end();
    // One page for each pair of row page and column band.
    return static_cast<int>(pages.size() * bands.size());
}

} // namespace wd
