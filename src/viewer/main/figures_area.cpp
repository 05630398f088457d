#include "viewer/main/figures_area.h"

#include "viewer/main/figures_logic.h"
#include "viewer/main/viewer_startup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace wd {

namespace {

constexpr int kSummaryRows = 4;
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
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sv->addWidget(grid_, 1);
    progress_ = new QProgressBar(summary);
    progress_->setObjectName("ProgressBar");
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(ctx.scaled(10));
    progress_->hide();
    connect(progress_, &QProgressBar::valueChanged, this, [this](int v) {
        const uint32_t c = ProgressBarColor(v, progress_->maximum());
        QPalette p = progress_->palette();
        p.setColor(QPalette::Highlight, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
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
    users_->setRowCount(0);
    users_->setRowCount(rows);
}

void FiguresArea::RefreshFigures(const ViewerContext &ctx, int format) {
    ClearFigures();
    const int doc = ctx.cache.CurrentDocIndex;
    if (doc < 0 || doc >= static_cast<int>(ctx.cache.AllDocsArray.size()))
        return;
    // Users and their colours come later; meanwhile every user is active.
    const std::vector<UserRow> rows = UserRows(
        ctx.cache.AllDocsArray[static_cast<size_t>(doc)], [](const std::string &) { return true; }, format,
        2);
    if (static_cast<int>(rows.size()) > users_->rowCount())
        users_->setRowCount(static_cast<int>(rows.size()));
    int r = 0;
    for (const UserRow &u : rows) {
        int c = 1;
        for (const std::string *t : {&u.name, &u.editText, &u.totalText, &u.percentText})
            users_->setItem(r, c++, new QStandardItem(QString::fromStdString(*t)));
        ++r;
    }
}

void FiguresArea::ShowRegValues(const ViewerRegValues &r) {
    for (int n = 0; n < users_->columnCount(); ++n)
        grid_->setColumnWidth(n, r.Col[static_cast<size_t>(n)]);
}

void FiguresArea::KeepRegValues(ViewerRegValues &r) const {
    for (int n = 1; n < 8; ++n)
        r.Col[static_cast<size_t>(n)] = grid_->columnWidth(n);
}

} // namespace wd
