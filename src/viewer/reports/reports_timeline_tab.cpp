// The "Timeline" tab: the month calendar with its milestones and the session chart.
#include "components/serial_date.h"
#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/sheets/report_commands.h"
#include "viewer/reports/chart_note.h"
#include "viewer/reports/reports_form.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace wd {

namespace {

// The popup memo editor of filled day cells: word wrap, Enter starts a new line.
class MemoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Header cells in row 0 or column 0 get no editor; an empty day cell gets the default one-line
    // editor, and only a cell already holding text gets the wrapping memo.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        if (index.row() < 1 || index.column() < 1)
            return nullptr;
        if (index.data().toString().isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *memo = new QPlainTextEdit(parent);
        memo->setObjectName("MemoEditLink1");
        memo->setWordWrapMode(QTextOption::WordWrap);
        memo->setTabChangesFocus(true); // Enter starts a line, so Tab is the key that keeps the text
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return memo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            memo->setPlainText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            model->setData(index, memo->toPlainText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
    // The memo is a fixed 200 by 100 pixels anchored at the cell's top-left corner, so it can
    // spill past small cells; the default editor keeps the cell's rectangle.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override {
        if (qobject_cast<QPlainTextEdit *>(editor))
            editor->setGeometry(QRect(option.rect.topLeft(), QSize(200, 100)));
        else
            editor->setGeometry(option.rect);
    }
};

// Cells keep CR LF line breaks as the cell file does; the widgets use LF.
QString ToWidgetText(const std::string &cell) {
    return QString::fromStdString(ReplaceAll("\r\n", "\n", cell));
}

// Folds every break to LF first so the LF to CR LF step never doubles one: "a\r\nb\nc" becomes
// "a\nb\nc" and then "a\r\nb\r\nc".
std::string FromWidgetText(const QString &text) {
    return ReplaceAll("\n", "\r\n", ReplaceAll("\r\n", "\n", text.toStdString()));
}

} // namespace

// Milestone controls go in the left panel and the calendar grid takes the rest of the row with
// stretch 1. The grid starts hidden, and its header row and column come from the cell data, not
// from Qt's headers.
void TReportsForm::BuildTimelineTab(QWidget *tab) {
    panel26_ = LeftPanel(tab, "Panel26");
    auto *col = static_cast<QVBoxLayout *>(panel26_->layout());
    checkBox1_ = new QCheckBox(tr("Show Labels"), panel26_);
    checkBox1_->setObjectName("CheckBox1");
    checkBox1_->setChecked(true);
    connect(checkBox1_, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    checkBox2_ = new QCheckBox(tr("Include Weekends"), panel26_);
    checkBox2_->setObjectName("CheckBox2");
    checkBox2_->setChecked(true);
    connect(checkBox2_, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    col->addWidget(checkBox1_);
    col->addWidget(checkBox2_);
    col->addWidget(new QLabel(tr("Milestone:"), panel26_));
    memo4_ = new QPlainTextEdit(panel26_);
    memo4_->setObjectName("Memo4");
    memo4_->setMinimumHeight(ctx_.scaled(40));
    col->addWidget(memo4_, 1);
    auto *add = new QPushButton(tr("Add  >>"), panel26_);
    add->setObjectName("Button5");
    connect(add, &QPushButton::clicked, this, [this] { Button5Click(); });
    col->addWidget(add);
    auto *load = new QPushButton(tr("Load Calendar Benchmarks"), panel26_);
    load->setObjectName("Button4");
    load->hide();

    grid_ = new QTableWidget(kCalendarRows, kCalendarCols, tab);
    grid_->setObjectName("AdvStringGrid1");
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setWordWrap(true);
    grid_->setItemDelegate(new MemoDelegate(grid_));
    QFont f(QStringLiteral("Tahoma"), 8);
    grid_->setFont(f);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int c) { AdvStringGrid1ClickCell(r, c); });
    // cells_ is indexed column first. Every committed edit is stored back in CR LF form and the
    // month is saved straight away.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int r, int c) {
        cells_.At(c, r) = FromWidgetText(grid_->item(r, c)->text());
        milestonesDirty_ = true;
        SaveMilestones();
    });
    // Watching the viewport's resizes lets SizeCalendarGrid spread the columns and rows over
    // whatever space the tab gives the grid.
    grid_->viewport()->installEventFilter(this);
    static_cast<QHBoxLayout *>(tab->layout())->addWidget(grid_, 1);
    grid_->hide();
}

// Builds a page with a blue accumulated-hours line carrying value labels and a red default-hours
// line, on a date axis and a 0 to 10 value axis, above a white footer label. The page is parented
// to the form and kept in chart2Page_.
void TReportsForm::BuildSessionChart() {
    auto *page = new QWidget(this);
    page->setObjectName("Chart2Page");
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *chart = new QChart;
    chart->setTitle(tr("Session History"));
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setBackgroundRoundness(0);
    series2_ = new QLineSeries(chart);
    series2_->setName(tr("Session Hours Accumulated"));
    series2_->setPen(QPen(QColor(0x00, 0x80, 0xFF), 3));
    series2_->setPointLabelsVisible(true);
    series2_->setPointLabelsFormat("@yPoint");
    series2_->setPointsVisible(true);
    series3_ = new QLineSeries(chart);
    series3_->setName(tr("Session Hours Default"));
    series3_->setPen(QPen(Qt::red, 3));
    series3_->setPointsVisible(true);
    chart->addSeries(series2_);
    chart->addSeries(series3_);
    auto *x = new QDateTimeAxis(chart);
    x->setFormat("MM/dd/yy");
    auto *y = new QValueAxis(chart);
    y->setRange(0, 10);
    y->setLabelFormat("%.1f");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QLineSeries *s : {series2_, series3_}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // The view takes ownership of the chart; chart2Model_ is a QPointer, so it reads null once the
    // chart is gone.
    chart2_ = new QChartView(chart, page);
    chart2_->setObjectName("Chart2");
    chart2_->setRenderHint(QPainter::Antialiasing);
    chart2Model_ = chart;
    sessionNote_ = new ChartNote(chart);
    // Until the first drawing the axis shows this week, not the clock's zero.
    const int today = DaySerial(ctx_.clock->Now());
    x->setRange(QDateTime(DateOfSerial(today), QTime(0, 0)), QDateTime(DateOfSerial(today + 1), QTime(0, 0)));
    x->setTickCount(2); // one label a day: more ticks on one day would repeat its date
    l->addWidget(chart2_, 1);
    footer2_ = new QLabel(page);
    footer2_->setObjectName("Chart2Footer");
    footer2_->setContentsMargins(8, 2, 8, 4);
    footer2_->setAutoFillBackground(true);
    QPalette pal = footer2_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    footer2_->setPalette(pal);
    l->addWidget(footer2_);
    chart2Page_ = page;
}

// Acts only on resizes of the grid's viewport and still passes every event to the base class, so
// nothing is swallowed.
bool TReportsForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Resize)
        SizeCalendarGrid();
    return QWidget::eventFilter(watched, event);
}

QString TReportsForm::Chart2Footer() const {
    return footer2_->text();
}

// Column 0 and row 0 keep 24 and 22 pixels; the seven day columns and six week rows share the rest
// equally. A 500 by 400 viewport gives columns of (500 - 24) / 7 = 68 and rows of (400 - 22) / 6 =
// 63; the floors keep each at least one pixel.
void TReportsForm::SizeCalendarGrid() {
    const int w = std::max(24 + 7, grid_->viewport()->width());
    const int h = std::max(22 + 6, grid_->viewport()->height());
    grid_->setColumnWidth(0, 24);
    for (int c = 1; c < kCalendarCols; ++c)
        grid_->setColumnWidth(c, (w - 24) / 7);
    grid_->setRowHeight(0, 22);
    for (int r = 1; r < kCalendarRows; ++r)
        grid_->setRowHeight(r, (h - 22) / 6);
}

// Rebuilds every item from cells_; the signal blocker keeps these setItem calls from firing
// cellChanged, which would write each cell back and save once per cell.
void TReportsForm::ShowCells() {
    const QSignalBlocker block(grid_);
    const QColor light = palette().color(QPalette::Midlight);
    for (int r = 0; r < kCalendarRows; ++r)
        for (int c = 0; c < kCalendarCols; ++c) {
            auto *item = new QTableWidgetItem(ToWidgetText(cells_.At(c, r)));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Header cells are only enabled, so they can be neither selected nor edited; empty day
            // cells are shaded so filled ones stand out in white.
            if (r == 0 || c == 0) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().color(QPalette::Button));
                if (r == 0)
                    item->setTextAlignment(Qt::AlignCenter);
            } else {
                item->setBackground(cells_.At(c, r).empty() ? light : QColor(Qt::white));
            }
            grid_->setItem(r, c, item);
        }
}

// Switches to the month of the range's first day; the last day plays no part. When SwitchMonth
// reports no change, the cells and the dirty flag stay as they are, though any problem is still
// logged.
void TReportsForm::Button4Click() {
    const auto [first, last] = Range();
    (void)last;
    const MonthKey wanted = MonthOf(first);
    const MonthSwitch s = SwitchMonth(ctx_.common.UserDataFolder, loadedMonth_, cells_, wanted);
    if (!s.problem.empty())
        Log(s.problem);
    if (!s.changed)
        return;
    loadedMonth_ = wanted;
    milestonesDirty_ = false;
    cells_ = s.cells;
    ShowCells();
}

// Without a loaded month there is nowhere to write, so it returns false; a failed write is logged
// and leaves milestonesDirty_ set.
bool TReportsForm::SaveMilestones() {
    if (!loadedMonth_)
        return false;
    if (!SaveMonth(ctx_.common.UserDataFolder, *loadedMonth_, cells_)) {
        Log("Unable to write " + BenchmarkPath(ctx_.common.UserDataFolder, *loadedMonth_));
        return false;
    }
    milestonesDirty_ = false;
    return true;
}

// Only a day cell takes the memo's text, split on LF and joined by MilestoneText. ShowCells
// replaces every item, so the current cell is set again before saving. The month switch at the end
// runs whether or not a cell took text.
void TReportsForm::Button5Click() {
    const int r = grid_->currentRow(), c = grid_->currentColumn();
    if (r >= 1 && c >= 1 && r < kCalendarRows && c < kCalendarCols) {
        std::vector<std::string> lines;
        for (const QString &line : memo4_->toPlainText().split('\n'))
            lines.push_back(line.toStdString());
        cells_.At(c, r) = MilestoneText(lines);
        milestonesDirty_ = true;
        ShowCells();
        grid_->setCurrentCell(r, c);
        SaveMilestones();
    }
    Button4Click();
}

// The memo is cleared first, so a click outside the grid's bounds leaves it empty; header cells
// copy their text like day cells.
void TReportsForm::AdvStringGrid1ClickCell(int row, int col) {
    memo4_->clear();
    if (row >= 0 && col >= 0 && row < kCalendarRows && col < kCalendarCols)
        memo4_->setPlainText(ToWidgetText(cells_.At(col, row)));
}

void TReportsForm::CheckBox1Click() {
    series2_->setPointLabelsVisible(checkBox1_->isChecked());
}

// Prefers the host's calendar click handler; DrawSessionChart runs directly only when the host
// gave none.
void TReportsForm::CheckBox2Click() {
    if (host_.calendarClick)
        host_.calendarClick();
    else
        DrawSessionChart();
}

void TReportsForm::DrawSessionChart() {
    const auto [first, last] = Range();
    const UserSelection selection = CurrentUserSelection();
    // The main window's session pass leaves the days in ReportSessionDays.
    WeekReportRequest request;
    request.sender = ReportSender::ReportsPage;
    request.firstDay = first;
    request.lastDay = last;
    request.selection = selection;
    // Qualified with wd:: because an unqualified call here would find this class's own
    // Button5Click instead.
    wd::Button5Click(ctx_, request);
    sessionChart_ =
        ComputeSessionChart(ctx_.ReportSessionDays, ctx_.UserTable, selection, checkBox2_->isChecked());
    QList<QPointF> spent, standard;
    for (const SessionPoint &p : sessionChart_.points) {
        // Each point sits at noon of its day, midway between midnight ticks; hours are rounded so
        // 2.346 plots as 2.35.
        const double ms =
            static_cast<double>(QDateTime(DateOfSerial(p.day), QTime(12, 0)).toMSecsSinceEpoch());
        // The point labels show what the footer shows: hundredths of an hour.
        spent.append({ms, std::round(p.hours * 100) / 100});
        standard.append({ms, p.dayDefault});
    }
    series2_->replace(spent);
    series3_->replace(standard);
    auto *x = static_cast<QDateTimeAxis *>(chart2Model_->axes(Qt::Horizontal).value(0));
    auto *y = static_cast<QValueAxis *>(chart2Model_->axes(Qt::Vertical).value(0));
    const QDateTime from(DateOfSerial(first), QTime(0, 0)), to(DateOfSerial(last + 1), QTime(0, 0));
    x->setRange(from, to);
    // The axis runs from midnight of the first day to midnight after the last. A seven-day range
    // gives 6 + 2 = 8 ticks, one per midnight; ranges of more than 14 days are capped at 15 ticks.
    x->setTickCount(std::clamp(last - first + 2, 2, 15));
    y->setRange(0, sessionChart_.axisMax);
    // An empty point list puts the no-data note on the chart; any drawn points clear it.
    sessionNote_->SetText(sessionChart_.points.empty() ? QString(kNoSessionData) : QString());
    footer2_->setText(ToWidgetText(ReplaceAll("\r", "\n", sessionChart_.footer)));
}

} // namespace wd
