// The "Active History" tab: "Populate", "Assign", the minute threshold and the bar chart.
#include "components/bar_chart.h"
#include "components/qt_color.h"
#include "components/workbook_grid.h"
#include "viewer/main/core/busy_cursor.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/documents/doc_loading.h"
#include "viewer/main/documents/history_logic.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/reports/active_history.h"
#include "viewer/reports/reports_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace wd {

// Puts Populate and Assign side by side above the threshold check box and minute box, and gives
// the bar chart the rest of the tab's row with stretch 1. Assign starts disabled and only
// Button1Click enables it, so it cannot run before a populate.
void TReportsForm::BuildHistoryTab(QWidget *tab) {
    panel6_ = LeftPanel(tab, "Panel6");
    auto *col = static_cast<QVBoxLayout *>(panel6_->layout());
    auto *populate = new QPushButton(tr("Populate"), panel6_);
    populate->setObjectName("Button1");
    populate->setToolTip(tr("Create temporary view"));
    connect(populate, &QPushButton::clicked, this, [this] { Button1Click(); });
    button6_ = new QPushButton(tr("Assign"), panel6_);
    button6_->setObjectName("Button6");
    button6_->setToolTip(tr("Add page to spreadsheet"));
    button6_->setEnabled(false);
    connect(button6_, &QPushButton::clicked, this, [this] { Button6Click(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(populate);
    buttons->addWidget(button6_);
    col->addLayout(buttons);
    checkBox19_ = new QCheckBox(tr("Chart Only Files With More Than"), panel6_);
    checkBox19_->setObjectName("CheckBox19");
    connect(checkBox19_, &QCheckBox::clicked, this, [this] { CheckBox19Click(); });
    col->addWidget(checkBox19_);
    auto *minutes = new QHBoxLayout;
    edit2_ = new QSpinBox(panel6_);
    edit2_->setObjectName("Edit2");
    // The threshold is at least one minute; every step of the spin box fires valueChanged and so a
    // full redraw through UpDown1Click.
    edit2_->setRange(1, 100000);
    connect(edit2_, &QSpinBox::valueChanged, this, [this] { UpDown1Click(); });
    minutes->addWidget(edit2_);
    minutes->addWidget(new QLabel(tr("Minutes"), panel6_));
    minutes->addStretch(1);
    col->addLayout(minutes);
    col->addStretch(1);
    chart1_ = new BarChart(tab);
    chart1_->setObjectName("Chart1");
    chart1_->SetTitle(tr("History"));
    chart1_->SetEmptyNote(tr("Populate charts the documents used on the calendar's days."));
    // A bar click reports the bar's index; Chart1ClickSeries reads that bar's label as a cell
    // address.
    chart1_->barClicked = [this](int bar) { Chart1ClickSeries(bar); };
    tab->layout()->addWidget(chart1_);
    static_cast<QHBoxLayout *>(tab->layout())->setStretchFactor(chart1_, 1);
}

// Runs the history pass over every recent document for the calendar range and the checked users,
// writing into the shadow workbook. Each document is loaded in turn through dayLines, which is why
// the shown document is reloaded afterwards. If Populate throws, the failure is logged and
// fileCount_ keeps its previous value, but Assign, the reload and the redraw still happen.
void TReportsForm::Button1Click() {
    const auto [first, last] = Range();
    BusyCursor busy;
    // The pass reads each recent document in turn; the document the window shows stays current,
    // or its figures, tree and File Details would be the last recent document's.
    const std::string shown = ctx_.HistoryDocPath;
    try {
        ActHistInput in;
        in.firstDay = first;
        in.lastDay = last;
        in.documents = ctx_.RecentDocsList.Lines();
        in.table = ctx_.UserTable;
        in.selection = CurrentUserSelection();
        in.dayLines = [this](const std::string &path) {
            LoadThisFile(ctx_, path);
            return DocumentHistory(ctx_.CurrentDocLines, path, ctx_.common.settings.LinePrefix,
                                   ctx_.common.settings.Latency);
        };
        fileCount_ = Populate(ctx_.ShadowWorkbook, in).files;
    } catch (const std::exception &e) {
        Log(std::string("Populate failed: ") + e.what());
    }
    if (!shown.empty())
        LoadThisFile(ctx_, shown);
    button6_->setEnabled(true);
    if (host_.workbook)
        host_.workbook->Reload();
    // The file count reaches the chart only while the threshold box is off; with it on, and on
    // every later redraw, -1 is passed.
    RedrawChart1(checkBox19_->isChecked() ? -1 : fileCount_);
}

// Draws nothing unless the active shadow sheet's name contains kActHistSheet, so threshold changes
// before a populate leave the chart as it is. Bars, title and footer all come from that sheet
// through ChartFromSheet, and the empty note switches from the before-populate hint to the
// threshold message.
void TReportsForm::RedrawChart1(int filesAfterPopulate) {
    const Workbook &wb = ctx_.ShadowWorkbook;
    if (wb.sheets.empty() || wb.Active().name.find(kActHistSheet) == std::string::npos)
        return;
    const auto [first, last] = Range();
    const ActHistChart chart = ChartFromSheet(wb.Active(), first, last, ctx_.UserTable,
                                              CurrentUserSelection(), checkBox19_->isChecked(),
                                              edit2_->value(), filesAfterPopulate, ctx_.reg.DefaultUserColor);
    std::vector<ChartBar> bars;
    for (const ActHistBar &b : chart.bars)
        bars.push_back({b.hours, ToQColor(b.color), QString::fromStdString(b.label)});
    chart1_->SetBars(std::move(bars));
    chart1_->SetEmptyNote(
        tr("No document of the selected users was used longer than the threshold on these days."));
    chart1_->SetTitle(QString::fromStdString(chart.title));
    chart1_->SetFooter(QString::fromStdString(chart.footer));
}

// Stores both the minute value and the check box state in the registry settings before redrawing;
// the check box handler shares this path.
void TReportsForm::UpDown1Click() {
    ctx_.reg.ReportMinutes = edit2_->value();
    ctx_.reg.ChartByMinutes = checkBox19_->isChecked();
    RedrawChart1(-1);
}

void TReportsForm::CheckBox19Click() {
    UpDown1Click();
}

// Selects the workbook cell named by a bar's label; an out-of-range bar, an empty workbook, a
// label that is no address or a missing pane ends it quietly.
void TReportsForm::Chart1ClickSeries(int bar) {
    if (bar < 0 || bar >= static_cast<int>(chart1_->Bars().size()) || ctx_.ShadowWorkbook.sheets.empty())
        return;
    const WbSheet &sheet = ctx_.ShadowWorkbook.Active();
    const std::optional<std::pair<int, int>> cell =
        CellOfAddress(sheet, chart1_->Bars()[static_cast<size_t>(bar)].label.toStdString());
    if (!cell || !host_.workbook)
        return;
    QTableView *view = host_.workbook->Grid()->View();
    // The sheet's row 0 and column 0 are the view's headers: sheet cell (r, c) is view cell
    // (r - 1, c - 1).
    const int row = cell->first - 1, col = cell->second - 1;
    const QModelIndex at = view->model()->index(row, col);
    if (!at.isValid())
        return;
    // Keep two rows of context on the side the selection moves to.
    const int current = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    const int context =
        row < current ? std::max(0, row - 2) : std::min(view->model()->rowCount() - 1, row + 2);
    view->scrollTo(view->model()->index(context, col));
    view->setCurrentIndex(at);
    view->viewport()->update();
}

// The pane reloads only when Assign returns true, so a failed assign leaves the grid as it was
// shown.
void TReportsForm::Button6Click() {
    const auto [first, last] = Range();
    BusyCursor busy;
    if (!Assign(ctx_.ShadowWorkbook, first, last))
        return;
    if (host_.workbook)
        host_.workbook->Reload();
}

} // namespace wd
