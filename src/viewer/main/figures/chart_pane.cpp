/*
 * Shows the pie chart under a tab bar, with a tool column for printing, saving, gradient colours,
 * footnote options and a note. FiguresRefreshed is the main entry: after the figures are computed
 * it sets which folder tabs show, the header, the thumbnail and the footnote lines. The pie calls
 * Chart1AfterDraw after each paint to draw the frame and thumbnail and to reserve a right margin
 * for it. Gradient settings live in ctx_.reg, and CheckBox8Click and PegtopColorBox3Change keep
 * the checkbox, swatches and pie in step with them; the footnote checkboxes rerun the figures
 * through hooks_.runFigures.
 */
#include "viewer/main/figures/chart_pane.h"

#include "components/chart_export.h"
#include "components/qt_color.h"
#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/ui/print_setup.h"
#include "viewer/main/figures/figures_pie.h"
#include "viewer/main/thumbnails/thumbnail_extract.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace wd {

namespace {

constexpr const char *kChartCaption = "Chart";

// A solid 28 by 14 pixmap of the colour becomes the button's icon.
void PaintSwatch(QPushButton *button, uint32_t color) {
    QPixmap swatch(28, 14);
    swatch.fill(ToQColor(color));
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

} // namespace

bool PrintChartPicture(const QImage &chart, QPrinter &printer) {
    // The printable area in printer pixels at the printer's current resolution, moved to the
    // origin; ChartPrintRect fits the picture into it.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const QRect target = ChartPrintRect(chart.size(), page);
    // An empty target fails before the painter begins on the printer.
    if (target.isEmpty())
        return false;
    QPainter p;
    if (!p.begin(&printer))
        return false;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, chart);
    // Returns end()'s result, so a failing print is reported to the caller.
    return p.end();
}

ChartPane::ChartPane(ViewerContext &ctx, ChartPaneHooks hooks, QWidget *parent)
    : QWidget(parent), ctx_(ctx), hooks_(std::move(hooks)) {
    setObjectName("ChartArea");
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("ChartTabs");
    // Tabs are added in kChartTabNames order, matching kChartTabOrder index for index, which
    // ActiveTab and ChartTabIndex rely on.
    for (const char *name : kChartTabNames)
        tabs_->addTab(tr(name));
    tabs_->setCurrentIndex(ChartTabIndex(ChartTab::Document));
    v->addWidget(tabs_);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    pie_ = new FiguresPie(this);
    // The overlay is drawn after every paint of the pie.
    pie_->SetAfterDraw([this](QPainter &p, QSize size) { Chart1AfterDraw(p, size); });
    row->addWidget(pie_, 1);

    auto *tools = new QWidget(this);
    tools->setObjectName("ChartTools");
    auto *tv = new QVBoxLayout(tools);
    auto *print = new QPushButton(tr("Print..."), tools);
    print->setObjectName("ChartPrint");
    auto *save = new QPushButton(tr("Save..."), tools);
    save->setObjectName("ChartSave");
    gradient_ = new QCheckBox(tr("Gradient Fill"), tools);
    gradient_->setObjectName("GradientFill");
    topColor_ = new QPushButton(tr("Top Gradient"), tools);
    topColor_->setObjectName("TopGradient");
    bottomColor_ = new QPushButton(tr("Bottom Gridient"), tools);
    bottomColor_->setObjectName("BottomGradient");
    addDate_ = new QCheckBox(tr("Add Today's Date"), tools);
    addDate_->setObjectName("AddTodaysDate");
    addLastAccessed_ = new QCheckBox(tr("Add Last Accessed"), tools);
    addLastAccessed_->setObjectName("AddLastAccessed");
    includeThumbnail_ = new QCheckBox(tr("Include Thumbnail"), tools);
    includeThumbnail_->setObjectName("IncludeThumbnail");
    note_ = new QLineEdit(tools);
    note_->setObjectName("AddNote");
    for (QWidget *w : {static_cast<QWidget *>(print), static_cast<QWidget *>(save),
                       static_cast<QWidget *>(gradient_), static_cast<QWidget *>(topColor_),
                       static_cast<QWidget *>(bottomColor_), static_cast<QWidget *>(addDate_),
                       static_cast<QWidget *>(addLastAccessed_), static_cast<QWidget *>(includeThumbnail_)})
        tv->addWidget(w);
    tv->addWidget(new QLabel(tr("Add Note"), tools));
    tv->addWidget(note_);
    tv->addStretch(1);
    row->addWidget(tools);
    v->addLayout(row, 1);

    // The pie gets the stored gradient before any colour is picked.
    gradient_->setChecked(ctx_.reg.GradientFill);
    pie_->SetGradient(ctx_.reg.GradientFill, ctx_.reg.GradientTop, ctx_.reg.GradientBottom);
    ShowGradientColors();

    connect(tabs_, &QTabBar::currentChanged, this, [this](int) {
        if (hooks_.tabChanged)
            hooks_.tabChanged(ActiveTab());
    });
    connect(print, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(save, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(gradient_, &QCheckBox::clicked, this, [this](bool on) { CheckBox8Click(on); });
    // A cancelled dialog gives an invalid colour and changes nothing; otherwise only the chosen
    // end is replaced and the other keeps its stored value.
    const auto pick = [this](bool top) {
        const uint32_t old = top ? ctx_.reg.GradientTop : ctx_.reg.GradientBottom;
        const QColor c = QColorDialog::getColor(ToQColor(old), this);
        if (!c.isValid())
            return;
        PegtopColorBox3Change(top ? FromQColor(c) : ctx_.reg.GradientTop,
                              top ? ctx_.reg.GradientBottom : FromQColor(c));
    };
    connect(topColor_, &QPushButton::clicked, this, [pick] { pick(true); });
    connect(bottomColor_, &QPushButton::clicked, this, [pick] { pick(false); });
    connect(addDate_, &QCheckBox::clicked, this, [this] { CheckBox14Click(); });
    connect(addLastAccessed_, &QCheckBox::clicked, this, [this] { CheckBox14Click(); });
    connect(includeThumbnail_, &QCheckBox::clicked, this, [this] { CheckBox9Click(); });
    connect(note_, &QLineEdit::textEdited, this, [this](const QString &t) { Edit2KeyUp(t); });
}

ChartTab ChartPane::ActiveTab() const {
    const int i = tabs_->currentIndex();
    // An index outside the order, such as -1 with no current tab, reads as Document.
    return i >= 0 && i < static_cast<int>(kChartTabOrder.size()) ? kChartTabOrder[static_cast<size_t>(i)]
                                                                 : ChartTab::Document;
}

void ChartPane::SelectTab(ChartTab tab) {
    tabs_->setCurrentIndex(ChartTabIndex(tab));
}

void ChartPane::ShowFolderTabs(bool folder, bool subDirs) {
    tabs_->setTabVisible(ChartTabIndex(ChartTab::Folder), folder);
    tabs_->setTabVisible(ChartTabIndex(ChartTab::FolderAndSubDirs), subDirs);
}

void ChartPane::FiguresRefreshed(const FiguresInputs &in) {
    // The folder tabs' visibility follows the figures' folderTotal and includeSubDirs flags.
    ShowFolderTabs(in.folderTotal, in.includeSubDirs);
    const QString viewing = hooks_.viewingFile ? hooks_.viewingFile() : QString();
    QString header = viewing;
    const ChartTab tab = ActiveTab();
    const bool folderTab = tab == ChartTab::Folder || tab == ChartTab::FolderAndSubDirs;
    // The folder header replaces the viewed file only when the pie has something to show on a
    // folder tab.
    const bool pieShown = !pie_->Shown().empty();
    if (folderTab && pieShown)
        header = "Viewing Folder: " + QString::fromStdString(in.folder);
    if (hooks_.setHeader)
        hooks_.setHeader(header);

    // Reloaded on each refresh of a non-folder tab while Include Thumbnail is checked; folder tabs
    // keep the previous thumbnail.
    if (includeThumbnail_->isChecked() && !folderTab)
        LoadThumbnail(viewing.toStdString());

    ChartFootnoteInputs f;
    f.tab = tab;
    f.note = note_->text().toStdString();
    f.addDate = addDate_->isChecked();
    f.today = ShortDateText(ctx_.clock->Now());
    f.addLastAccessed = addLastAccessed_->isChecked();
    const int doc = ctx_.cache.CurrentDocIndex;
    // Without a valid current entry the user and suffix both stay empty.
    if (doc >= 0 && doc < static_cast<int>(ctx_.cache.AllDocsArray.size())) {
        f.lastAccessUser = ctx_.cache.AllDocsArray[static_cast<size_t>(doc)].LastUser;
        f.lastAccessSuffix = ctx_.LastAccessSuffix;
    }
    // The file line gives way to the thumbnail and is shortened in its middle to the chart's width.
    int room = pie_->width();
    if (includeThumbnail_->isChecked())
        room -= thumbnail_.width();
    QFont font("Arial");
    font.setPointSize(8);
    // A 600-pixel pie with a 256-pixel thumbnail leaves 344, so the path is elided in its middle
    // to 328 pixels of 8-point Arial; the width never goes below zero.
    f.fileLine =
        QFontMetrics(font).elidedText(viewing, Qt::ElideMiddle, std::max(room - 16, 0)).toStdString();
    // folderShown tracks whether the pie has slices, the same test that picked the header.
    f.folderShown = pieShown;
    f.folder = in.folder;
    f.applyFilter = in.filter.applyFilter;
    f.mask = in.filter.mask;
    pie_->SetFootnote(ChartFootnote(f));
}

void ChartPane::LoadThumbnail(const std::string &path) {
    // The chart asks the file's own picture first, then the thumbnail cache.
    QImage preview = ExtractCadThumbnail(path, kChartThumbnailSize.width(), false);
    if (preview.isNull())
        preview = ExtractCadThumbnail(path, kChartThumbnailSize.width(), true);
    // thumbnail_ is replaced by ReCreateTestBitmap's image of kChartThumbnailSize even when no
    // preview was found.
    thumbnail_ = ReCreateTestBitmap(kChartThumbnailSize.width(), kChartThumbnailSize.height());
    if (preview.isNull())
        return;
    QPainter p(&thumbnail_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The preview is scaled into the thumbnail box keeping its aspect ratio.
    p.drawImage(FitRectKeepAspect(preview.size(), kChartThumbnailSize), preview);
}

QImage ChartPane::ChartPicture() {
    return pie_->RenderPicture();
}

void ChartPane::Button7Click() {
    PrintSetup setup;
    // A cancelled print setup prints nothing.
    if (!ctx_.prompter->AskPrintSetup(setup))
        return;
    const QImage chart = ChartPicture();
    // 600 dots per inch: the page's coordinates are those the printout was laid out in.
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer, setup, QString::fromLatin1(kChartCaption));
    // Set after ApplyPrintSetup, so this resolution is the one the printer keeps.
    printer.setResolution(600);
    if (!PrintChartPicture(chart, printer))
        ctx_.prompter->ShowMessage(kChartCaption, "The chart could not be printed.", MessageIcon::Error);
}

void ChartPane::Button8Click() {
    FileQuestion q;
    q.caption = "Save Chart";
    q.initialFolder = saveFolder_;
    q.defaultExt = ".jpg";
    q.filter = kChartPictureFilter;
    // The name comes from the header hook, so a header ending in plan.dwg proposes "plan".
    q.fileName = ChartSaveProposal((hooks_.header ? hooks_.header() : QString()).toStdString());
    q.save = true;
    const std::optional<std::string> name = ctx_.prompter->AskFileName(q);
    if (!name)
        return;
    const QString fileName = QString::fromStdString(*name);
    QString error;
    if (!SaveChartPicture(ChartPicture(), fileName, &error)) {
        ctx_.prompter->ShowMessage(kChartCaption, error.toStdString(), MessageIcon::Error);
        return;
    }
    // Only a .jpg save moves saveFolder_; a bitmap save leaves the next dialog in the previous
    // folder.
    if (fileName.endsWith(".jpg", Qt::CaseInsensitive))
        saveFolder_ = ExtractFileDir(*name);
}

void ChartPane::CheckBox8Click(bool gradient) {
    // Keeps the box in step when the method is called other than by a click.
    gradient_->setChecked(gradient);
    ctx_.reg.GradientFill = gradient;
    pie_->SetGradient(gradient, ctx_.reg.GradientTop, ctx_.reg.GradientBottom);
}

void ChartPane::PegtopColorBox3Change(uint32_t top, uint32_t bottom) {
    ctx_.reg.GradientTop = top;
    ctx_.reg.GradientBottom = bottom;
    ShowGradientColors();
    // Uses the box's state, which after CheckBox8Click equals ctx_.reg.GradientFill.
    pie_->SetGradient(gradient_->isChecked(), top, bottom);
}

void ChartPane::ShowGradientColors() {
    PaintSwatch(topColor_, ctx_.reg.GradientTop);
    PaintSwatch(bottomColor_, ctx_.reg.GradientBottom);
}

void ChartPane::CheckBox14Click() {
    // The date and last-access lines are built in FiguresRefreshed, so the figures are rerun
    // before the repaint.
    if (hooks_.runFigures)
        hooks_.runFigures();
    pie_->viewport()->update();
}

void ChartPane::CheckBox9Click() {
    // Unchecking clears the margin reserved by Chart1AfterDraw, which returns early while the
    // thumbnail is off and would never reset it.
    if (!includeThumbnail_->isChecked())
        pie_->SetRightMargin(0);
    if (hooks_.runFigures)
        hooks_.runFigures();
}

void ChartPane::Edit2KeyUp(const QString &text) {
    // Only the first line, the note, is replaced and the rest kept, without rerunning the figures;
    // an empty footnote gets a line first.
    std::vector<std::string> lines = pie_->Footnote();
    if (lines.empty())
        lines.emplace_back();
    lines[0] = text.toStdString();
    pie_->SetFootnote(std::move(lines));
}

void ChartPane::Chart1AfterDraw(QPainter &p, QSize size) {
    // Without a chartsOpen hook the pane's own visibility decides.
    const bool chartsOpen = hooks_.chartsOpen ? hooks_.chartsOpen() : isVisible();
    if (!ThumbnailOverChart(window()->isVisible(), chartsOpen, includeThumbnail_->isChecked(), ActiveTab()))
        return;
    const ChartOverlay o = PlanChartOverlay(size, thumbnail_.size());
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.drawPolyline(o.frame.data(), static_cast<int>(o.frame.size()));
    // Only looks the entry up: painting never changes the current entry.
    const std::string viewing = hooks_.viewingFile ? hooks_.viewingFile().toStdString() : std::string();
    // The frame is drawn whenever the overlay applies; the thumbnail and its margin only when a
    // thumbnail exists and the viewed file is a known entry.
    if (!thumbnail_.isNull() && FindDocIndex(ctx_.cache, viewing) >= 0) {
        pie_->SetRightMargin(o.rightMarginPercent, o.rightMarginAtLeast);
        p.drawImage(o.thumbnailAt, thumbnail_);
    }
    p.restore();
}

} // namespace wd
