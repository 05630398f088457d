#include "viewer/main/figures/figures_area.h"

#include "components/qt_color.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/documents/figures_logic.h"
#include "viewer/main/documents/history_logic.h"
#include "viewer/main/figures/figures_pie.h"
#include "viewer/main/figures/summary_grid.h"
#include "viewer/main/thumbnails/thumbnail_extract.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace wd {

namespace {

constexpr int kSummaryRows = 4;
constexpr const char *kSummaryHeaders[] = {
    "", "User", "Edit Time", "Total Time", "Percent", "First Access", "Last Access", "Time", ""};

// StringGrid2DrawCell: the first column shows the row's user colour inside a white frame.
class UserSwatchDelegate : public QStyledItemDelegate {
public:
    UserSwatchDelegate(const ViewerContext &ctx, QObject *parent) : QStyledItemDelegate(parent), ctx_(ctx) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const std::string name = index.siblingAtColumn(1).data().toString().toStdString();
        painter->fillRect(option.rect, Qt::white);
        painter->fillRect(option.rect.adjusted(2, 2, -2, -2),
                          ToQColor(UserSwatchColor(ctx_.UserTable, name)));
    }

private:
    const ViewerContext &ctx_;
};

} // namespace

FiguresArea::FiguresArea(const ViewerContext &ctx, QWidget *parent) : QFrame(parent) {
    setObjectName("FileUpperPanel");
    setFrameShape(QFrame::NoFrame);
    // The panel keeps its design height, so the file list below gets the rest of the pane.
    setFixedHeight(ctx.scaled(198));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *summary = new QFrame(this);
    summary->setObjectName("SummaryPanel");
    minimumSummaryWidth_ = ctx.scaled(402);
    summary->setMinimumWidth(minimumSummaryWidth_);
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
    // The colour swatch keeps its design width.
    grid_->horizontalHeader()->setMinimumSectionSize(ViewerRegValues{}.Col[0]);
    grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // One line per user: a narrow column elides a date rather than breaking it over two lines.
    grid_->setWordWrap(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sv->addWidget(grid_, 1);
    // The three rows of figures sit under the grid's columns (StringGrid2MouseUp places them).
    labels_ = new QWidget(summary);
    labels_->setObjectName("SummaryLabels");
    rowHeight_ = fontMetrics().height() + 6;
    labels_->setFixedHeight(3 * rowHeight_ + ctx.scaled(12));
    auto *fileTotal = new QLabel(tr("File Total:"), labels_);
    folderTotal_ = new QCheckBox(tr("Folder Total:"), labels_);
    folderTotal_->setObjectName("FolderTotal");
    includeSubDirs_ = new QCheckBox(tr("Include Sub-Dirs"), labels_);
    includeSubDirs_->setObjectName("IncludeSubDirs");
    includeSubDirs_->setEnabled(false);
    titles_ = {fileTotal, folderTotal_, includeSubDirs_};
    for (size_t r = 0; r < summary_.size(); ++r)
        for (size_t c = 0; c < summary_[r].size(); ++c) {
            summary_[r][c] = new QLabel(labels_);
            summary_[r][c]->setObjectName(QString("Summary%1_%2").arg(r).arg(c));
        }
    connect(folderTotal_, &QCheckBox::clicked, this, [this] { CheckBox2Click(false); });
    connect(includeSubDirs_, &QCheckBox::clicked, this, [this] { CheckBox2Click(true); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // A width the user dragged is the one kept; the fitted ones are not, and the
                // labels follow them once the fit is done.
                if (fitting_)
                    return;
                if (column > 0 && column < static_cast<int>(wanted_.size()) - 1)
                    wanted_[static_cast<size_t>(column)] = width;
                StringGrid2MouseUp();
            });
    grid_->setItemDelegateForColumn(0, new UserSwatchDelegate(ctx, grid_));
    sv->addWidget(labels_);
    labels_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    progress_ = new QProgressBar(labels_);
    progress_->setObjectName("ProgressBar");
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(ctx.scaled(10));
    progress_->hide();
    connect(progress_, &QProgressBar::valueChanged, this, [this](int v) {
        const uint32_t c = ProgressBarColor(v, progress_->maximum());
        QPalette p = progress_->palette();
        p.setColor(QPalette::Highlight, ToQColor(c));
        progress_->setPalette(p);
    });
    StringGrid2MouseUp();
    row->addWidget(summary, 1);
    auto *preview = new QFrame(this);
    preview->setObjectName("PreviewPanel");
    preview->setFrameShape(QFrame::StyledPanel);
    preview->setFixedWidth(kPreviewSize.width());
    preview_ = preview;
    auto *pv = new QVBoxLayout(preview);
    pv->setContentsMargins(0, 0, 0, 0);
    // The picture keeps its shape in a narrower panel.
    previewImage_ = new QLabel(preview);
    previewImage_->setObjectName("PreviewImage");
    previewImage_->setScaledContents(true);
    pv->addWidget(previewImage_, 0, Qt::AlignCenter);
    row->addWidget(preview_);
    // A narrow window gives the figures their room first, down to a picture of 96 x 70.
    previewLeast_ = ctx.scaled(96);
    FitPreview();
}

void FiguresArea::FitPreview() {
    // Too little room even for its least width: the preview closes (the thumbnail pane still
    // shows the picture) rather than the summary scrolling sideways.
    const int room = this->width() - summaryNeed_ - layout()->spacing();
    preview_->setVisible(room >= previewLeast_);
    const int width = std::clamp(room, previewLeast_, kPreviewSize.width());
    if (preview_->width() != width || preview_->minimumWidth() != width)
        preview_->setFixedWidth(width);
    const int frame = 2 * static_cast<QFrame *>(preview_)->frameWidth();
    previewImage_->setFixedSize(
        FitRectKeepAspect(kPreviewSize, QSize(width - frame, std::max(1, height() - frame))).size());
}

QSize FiguresArea::minimumSizeHint() const {
    return {minimumSummaryWidth_ + layout()->spacing() + previewLeast_, QFrame::minimumSizeHint().height()};
}

int FiguresArea::WantedWidth() const {
    return summaryNeed_ + layout()->spacing() + previewLeast_;
}

void FiguresArea::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    FitPreview();
}

void FiguresArea::ShowPreview(const std::string &path, int thumbnailWidth) {
    // White over 256 x 188, then the file's own picture (or the thumbnail cache's) fitted inside.
    QImage picture(kPreviewSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (!path.empty() && QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isFile()) {
        const int tw = thumbnailWidth > 0 ? thumbnailWidth : kPreviewSize.width();
        QImage preview = ExtractCadThumbnail(path, tw, false);
        if (preview.isNull())
            preview = ExtractCadThumbnail(path, tw, true);
        if (!preview.isNull()) {
            QPainter p(&picture);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(FitRectKeepAspect(preview.size(), kPreviewSize), preview);
        }
    }
    previewImage_->setPixmap(QPixmap::fromImage(picture));
}

void FiguresArea::ClearFigures() {
    const int rows = users_->rowCount();
    users_->setRowCount(0);
    users_->setRowCount(rows);
}

void FiguresArea::ClearStrGrid() {
    ClearFigures();
    for (auto &row : summaryTexts_)
        for (QString &t : row)
            t.clear();
    StringGrid2MouseUp();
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
            summaryTexts_[static_cast<size_t>(row)][c] = QString::fromStdString(texts[c]);
    };
    show(0, {r.docEdit, r.docTotal, r.docPercent, "Avg. Edit", "Avg. Total"});
    if (r.hasFolder)
        show(1, {r.folder.editText, r.folder.totalText, r.folder.percentText, r.folder.avgEditText,
                 r.folder.avgTotalText});
    if (r.hasSub)
        show(2, {r.sub.editText, r.sub.totalText, r.sub.percentText, r.sub.avgEditText, r.sub.avgTotalText});
    if (pie_)
        pie_->ShowPie(r.pie, r.title0, r.title1);
    FitColumns();
}

std::string FiguresArea::ShowAccess(const std::vector<THistory> &items) {
    std::vector<AccessColumns> rows;
    for (int r = 0; r < users_->rowCount(); ++r) {
        const std::string name = users_->index(r, 1).data().toString().toStdString();
        if (name.empty())
            continue;
        rows.push_back(UserAccess(items, name));
        int c = 5;
        for (const std::string *t : {&rows.back().first, &rows.back().last, &rows.back().time})
            users_->setItem(r, c++, new QStandardItem(QString::fromStdString(*t)));
    }
    FitColumns();
    return LastAccessSuffix(rows);
}

void FiguresArea::CheckBox2Click(bool subDirs) {
    for (QString &t : summaryTexts_[1])
        t.clear();
    includeSubDirs_->setEnabled(folderTotal_->isChecked());
    if (!folderTotal_->isChecked())
        includeSubDirs_->setChecked(false);
    if (subDirs && !includeSubDirs_->isChecked())
        for (QString &t : summaryTexts_[2])
            t.clear();
    StringGrid2MouseUp();
    if (checkChanged_)
        checkChanged_(subDirs);
}

bool FiguresArea::FolderTotalChecked() const {
    return folderTotal_->isChecked();
}
bool FiguresArea::IncludeSubDirsChecked() const {
    return includeSubDirs_->isChecked() && includeSubDirs_->isEnabled();
}

QString FiguresArea::SummaryText(int row, int column) const {
    return summaryTexts_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
}

void FiguresArea::ShowRegValues(const ViewerRegValues &r) {
    {
        const QScopedValueRollback fitting(fitting_, true);
        for (int n = 0; n < users_->columnCount(); ++n)
            grid_->setColumnWidth(n, r.Col[static_cast<size_t>(n)]);
    }
    wanted_ = r.Col;
    FitColumns();
}

std::array<int, 5> FiguresArea::LabelNeeds() const {
    const QFontMetrics fm = labels_->fontMetrics();
    std::array<int, 5> needs{};
    for (const auto &texts : summaryTexts_)
        for (size_t c = 0; c < needs.size(); ++c)
            needs[c] = std::max(needs[c], fm.horizontalAdvance(texts[c]) + 8);
    return needs;
}

void FiguresArea::FitColumns() {
    // A column is widened to what its header and cells need, never narrowed below the user's width
    // while the grid has room; the hidden last column and the colour swatch keep theirs.
    const int margin = 2 * grid_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid_) + 4;
    const std::array<int, 5> labelNeeds = LabelNeeds();
    const auto need = [&](int n) {
        int widest = grid_->fontMetrics().horizontalAdvance(users_->headerData(n, Qt::Horizontal).toString());
        for (int row = 0; row < users_->rowCount(); ++row)
            widest = std::max(
                widest, grid_->fontMetrics().horizontalAdvance(users_->index(row, n).data().toString()));
        // The figure labels under the columns from "Edit Time" on start 8 pixels into theirs and
        // keep 8 before the next.
        if (n >= 2 && n - 2 < 5)
            return std::max(widest + margin, labelNeeds[static_cast<size_t>(n - 2)] + 8);
        return widest + margin;
    };
    const QScopedValueRollback fitting(fitting_, true);
    const size_t columns = wanted_.size();
    std::vector<int> wanted(wanted_.begin(), wanted_.end());
    for (size_t n : {size_t{0}, columns - 1})
        wanted[n] = grid_->columnWidth(static_cast<int>(n));
    std::vector<int> needs = wanted;
    for (size_t n = 2; n + 1 < columns; ++n) {
        wanted_[n] = std::max(wanted_[n], need(static_cast<int>(n)));
        wanted[n] = wanted_[n];
        needs[n] = need(static_cast<int>(n));
    }
    // The "User" column gives way first when the columns are wider than the grid shows, but no
    // further than its names and the row titles left of the figures ("Include Sub-Dirs") need; then
    // the others, from the right, down to their texts.
    const int titlesFrom = SummaryLabelLefts({wanted[0], 0, 0, 0, 0, 0})[0] - grid_->frameWidth();
    int titlesNeed =
        grid_->fontMetrics().horizontalAdvance(users_->headerData(1, Qt::Horizontal).toString()) + margin;
    for (QWidget *title : titles_)
        titlesNeed = std::max(titlesNeed, title->sizeHint().width() - titlesFrom);
    needs[1] = std::max(need(1), titlesNeed);
    const std::vector<int> shown =
        GiveWayInOrder(wanted, needs, {1, 7, 6, 5, 4, 3, 2}, grid_->viewport()->width());
    for (size_t n = 1; n + 1 < columns; ++n)
        if (shown[n] != grid_->columnWidth(static_cast<int>(n)))
            grid_->setColumnWidth(static_cast<int>(n), shown[n]);
    // What the summary needs to show every column and figure without scrolling sideways.
    // The columns at the widths they keep (they only widen, so the panes do not jump from file to
    // file); a name longer than the user's width is shown whole but scrolls.
    const int userNeed = std::min(needs[1], std::max(titlesNeed, wanted_[1]));
    int gridNeed = 2 * grid_->frameWidth() - wanted[1] + userNeed;
    for (int w : wanted)
        gridNeed += w;
    if (grid_->verticalScrollBar()->isVisible())
        gridNeed += grid_->verticalScrollBar()->width();
    int labelsNeed = SummaryLabelLefts({needs[0], userNeed, 0, 0, 0, 0})[0] + 2 * grid_->frameWidth();
    for (int w : labelNeeds)
        labelsNeed += w;
    const int summaryNeed = std::max({gridNeed, labelsNeed, minimumSummaryWidth_});
    if (summaryNeed != summaryNeed_) {
        summaryNeed_ = summaryNeed;
        FitPreview();
        if (wantedWidthChanged_)
            wantedWidthChanged_();
    }
    StringGrid2MouseUp();
}

void FiguresArea::StringGrid2MouseUp() {
    std::array<int, 6> widths{};
    for (size_t c = 0; c < widths.size(); ++c)
        widths[c] = grid_->columnWidth(static_cast<int>(c));
    const std::array<int, 5> left = SummaryLabelLefts(widths);
    const int frame = grid_->frameWidth();
    // A narrow pane pulls the figures at the right in under other columns; what still does not fit
    // is elided, its whole text in the tool tip.
    const QFontMetrics fm = labels_->fontMetrics();
    const std::array<int, 5> needs = LabelNeeds();
    const std::array<LabelBox, 5> boxes =
        FitSummaryLabels(left, grid_->columnWidth(6), needs, labels_->width() - frame);
    for (size_t r = 0; r < summary_.size(); ++r) {
        const int y = static_cast<int>(r) * rowHeight_;
        titles_[r]->setGeometry(frame, y, std::max(1, left[0] - frame), rowHeight_);
        for (size_t c = 0; c < summary_[r].size(); ++c) {
            QLabel *label = summary_[r][c];
            const QString &text = summaryTexts_[r][c];
            label->setGeometry(frame + boxes[c].left, y, boxes[c].width, rowHeight_);
            // A gap before the next column's text.
            const int room = boxes[c].width - (c + 1 < summary_[r].size() ? 8 : 0);
            const QString shown =
                fm.horizontalAdvance(text) <= room ? text : fm.elidedText(text, Qt::ElideRight, room);
            label->setText(shown);
            label->setToolTip(shown == text ? QString() : text);
        }
    }
    // The bar starts under the first figure column and ends with the last.
    progress_->setGeometry(frame + left[0], 3 * rowHeight_ + 1,
                           std::max(1, left[4] + grid_->columnWidth(6) - left[0]),
                           progress_->maximumHeight());
}

bool FiguresArea::eventFilter(QObject *watched, QEvent *event) {
    if (watched == labels_ && event->type() == QEvent::Resize)
        StringGrid2MouseUp();
    // A wider or narrower pane: the "User" column gives way or takes its width back.
    if (watched == grid_->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QFrame::eventFilter(watched, event);
}

void FiguresArea::KeepRegValues(ViewerRegValues &r) const {
    // Columns narrowed to fit the pane are kept at the widths the user gave them.
    for (size_t n = 1; n < 8; ++n)
        r.Col[n] = wanted_[n];
}

} // namespace wd
