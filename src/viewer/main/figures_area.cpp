/*
 * Builds the upper panel. It holds a summary table backed by an item model, and a grid of labels
 * for the file, folder and sub-folder totals with the two check boxes. It also holds a hidden
 * progress bar whose colour follows its value, and a fixed-width preview frame. refreshFigures
 * computes the figures, and ApplyFigures writes them into the model, the labels and, when a pie is
 * attached, the chart. ShowAccess fills the access columns only for rows that already hold a user
 * name, so it relies on ApplyFigures having run first.
 */
#include "viewer/main/figures_area.h"

#include "components/qt_color.h"
#include "viewer/main/figures_logic.h"
#include "viewer/main/figures_pie.h"
#include "viewer/main/history_logic.h"
#include "viewer/main/viewer_startup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace wd {

namespace {

// The starting row count. ClearFigures keeps whatever row count the model has at the time.
constexpr int kSummaryRows = 4;
// Nine columns. Columns 1 to 4 are filled by ApplyFigures and columns 5 to 7 by ShowAccess.
constexpr const char *kSummaryHeaders[] = {
    "", "User", "Edit Time", "Total Time", "Percent", "First Access", "Last Access", "Time", ""};

} // namespace

FiguresArea::FiguresArea(const ViewerContext &ctx, QWidget *parent) : QFrame(parent) {
    setObjectName("FileUpperPanel");
    setFrameShape(QFrame::NoFrame);
    setMinimumHeight(ctx.scaled(198));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *summary = new QFrame(this);
    summary->setObjectName("SummaryPanel");
    summary->setMinimumWidth(ctx.scaled(402));
    auto *sv = new QVBoxLayout(summary);
    sv->setContentsMargins(0, 0, 0, 0);
    users_ = new QStandardItemModel(kSummaryRows, std::size(kSummaryHeaders), this);
    QStringList headers;
    for (const char *h : kSummaryHeaders)
        headers << tr(h);
    users_->setHorizontalHeaderLabels(headers);
    grid_ = new QTableView(summary);
    grid_->setObjectName("SummaryGrid");
    grid_->setModel(users_);
    grid_->verticalHeader()->hide();
    // One line per user: a narrow column elides a date rather than breaking it over two lines.
    grid_->setWordWrap(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sv->addWidget(grid_, 1);
    auto *rows = new QGridLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(new QLabel(tr("File Total:"), summary), 0, 0);
    folderTotal_ = new QCheckBox(tr("Folder Total:"), summary);
    folderTotal_->setObjectName("FolderTotal");
    includeSubDirs_ = new QCheckBox(tr("Include Sub-Dirs"), summary);
    includeSubDirs_->setObjectName("IncludeSubDirs");
    // Enabled only while Folder Total is checked, which CheckBox2Click keeps true.
    includeSubDirs_->setEnabled(false);
    rows->addWidget(folderTotal_, 1, 0);
    rows->addWidget(includeSubDirs_, 2, 0);
    // summary_ rows 0 to 2 hold the file, folder and sub-folder figures, placed from grid column 1
    // on, beside the captions in column 0.
    for (size_t r = 0; r < summary_.size(); ++r)
        for (size_t c = 0; c < summary_[r].size(); ++c) {
            summary_[r][c] = new QLabel(summary);
            rows->addWidget(summary_[r][c], static_cast<int>(r), static_cast<int>(c) + 1);
        }
    // clicked comes only from the user and not from setChecked, so the programmatic uncheck in
    // CheckBox2Click does not trigger a second call.
    connect(folderTotal_, &QCheckBox::clicked, this, [this] { CheckBox2Click(false); });
    connect(includeSubDirs_, &QCheckBox::clicked, this, [this] { CheckBox2Click(true); });
    sv->addLayout(rows);
    progress_ = new QProgressBar(summary);
    progress_->setObjectName("ProgressBar");
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(ctx.scaled(10));
    progress_->hide();
    // Recolours the bar's highlight on each value change, using the value and the current maximum.
    connect(progress_, &QProgressBar::valueChanged, this, [this](int v) {
        const uint32_t c = ProgressBarColor(v, progress_->maximum());
        QPalette p = progress_->palette();
        p.setColor(QPalette::Highlight, ToQColor(c));
        progress_->setPalette(p);
    });
    sv->addWidget(progress_);
    row->addWidget(summary, 1);
    auto *preview = new QFrame(this);
    preview->setObjectName("PreviewPanel");
    preview->setFrameShape(QFrame::StyledPanel);
    preview->setFixedWidth(256);
    preview_ = preview;
    row->addWidget(preview_);
}

void FiguresArea::ClearFigures() {
    const int rows = users_->rowCount();
    // Dropping the rows and restoring their count removes every item, while the header and the row
    // count stay.
    users_->setRowCount(0);
    users_->setRowCount(rows);
}

void FiguresArea::ClearStrGrid() {
    ClearFigures();
    for (auto &row : summary_)
        for (QLabel *l : row)
            l->clear();
}

FiguresResult FiguresArea::refreshFigures(const ViewerContext &ctx, const FiguresInputs &in,
                                          FiguresCause cause) {
    (void)cause; // the history display and the chart options tell causes apart
    FiguresResult r = ComputeFigures(ctx, in);
    ApplyFigures(r);
    return r;
}

void FiguresArea::ApplyFigures(const FiguresResult &r) {
    ClearStrGrid();
    // Grows the grid when there are more users than rows, and never shrinks it here. Example:
    // gridRows 6 means five users, so the grid gets at least 5 rows.
    if (r.gridRows - 1 > users_->rowCount())
        users_->setRowCount(r.gridRows - 1);
    // Grid row n shows the user at index n + 1 (index 0 is the entry's placeholder).
    for (const UserRow &u : r.users) {
        int c = 1;
        for (const std::string *t : {&u.name, &u.editText, &u.totalText, &u.percentText})
            users_->setItem(u.row - 1, c++, new QStandardItem(QString::fromStdString(*t)));
    }
    const auto show = [this](int row, const std::array<std::string, 5> &texts) {
        for (size_t c = 0; c < texts.size(); ++c)
            summary_[static_cast<size_t>(row)][c]->setText(QString::fromStdString(texts[c]));
    };
    // Row 0's last two labels show captions instead of figures.
    show(0, {r.docEdit, r.docTotal, r.docPercent, "Avg. Edit", "Avg. Total"});
    // A row whose figures are absent stays empty, because ClearStrGrid has already cleared it.
    if (r.hasFolder)
        show(1, {r.folder.editText, r.folder.totalText, r.folder.percentText, r.folder.avgEditText,
                 r.folder.avgTotalText});
    if (r.hasSub)
        show(2, {r.sub.editText, r.sub.totalText, r.sub.percentText, r.sub.avgEditText, r.sub.avgTotalText});
    // The pie is optional, and the grid and labels are filled either way.
    if (pie_)
        pie_->ShowPie(r.pie, r.title0, r.title1);
}

std::string FiguresArea::ShowAccess(const std::vector<THistory> &items) {
    std::vector<AccessColumns> rows;
    for (int r = 0; r < users_->rowCount(); ++r) {
        const std::string name = users_->index(r, 1).data().toString().toStdString();
        // Blank rows are left alone, so the access columns are filled only for rows that name a
        // user.
        if (name.empty())
            continue;
        rows.push_back(UserAccess(items, name));
        // Columns 5 to 7 hold first access, last access and time.
        int c = 5;
        for (const std::string *t : {&rows.back().first, &rows.back().last, &rows.back().time})
            users_->setItem(r, c++, new QStandardItem(QString::fromStdString(*t)));
    }
    return LastAccessSuffix(rows);
}

void FiguresArea::CheckBox2Click(bool subDirs) {
    // Either box clears the folder row, since its figures are out of date until they are computed
    // again.
    for (QLabel *l : summary_[1])
        l->clear();
    includeSubDirs_->setEnabled(folderTotal_->isChecked());
    // Unchecking Folder Total also unchecks Include Sub-Dirs. setChecked does not emit clicked, so
    // this does not call back in.
    if (!folderTotal_->isChecked())
        includeSubDirs_->setChecked(false);
    // The sub-folder row is cleared only when the Sub-Dirs box itself was clicked and is now
    // unchecked.
    if (subDirs && !includeSubDirs_->isChecked())
        for (QLabel *l : summary_[2])
            l->clear();
    if (checkChanged_)
        checkChanged_(subDirs);
}

bool FiguresArea::FolderTotalChecked() const {
    return folderTotal_->isChecked();
}
bool FiguresArea::IncludeSubDirsChecked() const {
    // A box that is checked but disabled counts as off.
    return includeSubDirs_->isChecked() && includeSubDirs_->isEnabled();
}

QString FiguresArea::SummaryText(int row, int column) const {
    // at() throws std::out_of_range when row or column is outside the label grid.
    return summary_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column))->text();
}

void FiguresArea::ShowRegValues(const ViewerRegValues &r) {
    // Sets one stored width per model column, so r.Col must hold at least nine entries.
    for (int n = 0; n < users_->columnCount(); ++n)
        grid_->setColumnWidth(n, r.Col[static_cast<size_t>(n)]);
}

void FiguresArea::KeepRegValues(ViewerRegValues &r) const {
    // Saves only columns 1 to 7, so the empty first and last columns keep the widths already
    // stored.
    for (int n = 1; n < 8; ++n)
        r.Col[static_cast<size_t>(n)] = grid_->columnWidth(n);
}

} // namespace wd
