// The reports page inside a started viewer: tabs and the display panel, the lists, "Populate"
// and "Assign" on a drawing with a real store, the milestone calendar and the session chart.
#include "viewer/reports/reports_form.h"

#include "components/bar_chart.h"
#include "components/range_bar.h"
#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/workbook_grid.h"
#include "platform/file_utils.h"
#include "support/drawing_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/analytics_fixture.h"
#include "viewer/main/core/ok_right_dlg.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/main/window/wendrake_form.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/analytics_charts.h"
#include "viewer/reports/bubble_chart.h"
#include "viewer/reports/trend_chart.h"
#include "viewer/reports/varn_chart.h"
#include "viewer/started_viewer.h"
#include "viewer/viewer_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace wd {
namespace {

constexpr int kWed = 45420; // Wednesday 8 May 2024

struct ReportsViewer : test::StartedViewer {
    ReportsViewer()
        : StartedViewer("Ann=Active|255|8.00|40.00|\r\nBob=Active|65280|6.00|30.00|\r\n", QSize(1100, 800)) {}
    void Open(int tab, int sub = -1) {
        if (sub >= 0)
            reports->PageControl2()->setCurrentIndex(sub);
        reports->PageControl1()->setCurrentIndex(tab);
        QApplication::processEvents();
    }
    QString Shown() const {
        QWidget *w = form->Workbook()->DisplayedPage();
        return w ? w->objectName() : QString("grid");
    }
    // With WD_SCREENSHOT_DIR set, the window is kept as a picture for a person to look at.
    void Shot(const char *name) const {
        const char *dir = std::getenv("WD_SCREENSHOT_DIR");
        if (!dir)
            return;
        QDir().mkpath(dir);
        form->grab().save(QString("%1/%2.png").arg(dir, name));
    }
};

std::vector<std::string> Items(QListWidget *list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

void Check(QListWidget *list, int row, bool on) {
    list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    QApplication::processEvents();
}

TEST(ReportsPage, ListsAreFilledAtTheSecondStage) {
    ReportsViewer v;
    EXPECT_EQ(Items(v.reports->ListView1()), (std::vector<std::string>{"All Users", "Ann", "Bob"}));
    const std::vector<std::string> apps = Items(v.reports->ListView2());
    ASSERT_GE(apps.size(), 3u);
    EXPECT_EQ(apps[0], "All Applications");
    EXPECT_EQ(apps.size(), 3 + v.ctx->AppRecords.size());
    EXPECT_EQ(v.reports->UserChecks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(v.reports->Edit2()->value(), 5); // no stored threshold yet
}

TEST(ReportsPage, TabsShowTheirPagesInTheDisplayPanel) {
    ReportsViewer v;
    v.form->SpeedButton1Click(Section::Reports);
    QApplication::processEvents();
    struct Case {
        int tab, sub;
        const char *shown, *listPanel;
    } cases[] = {
        {0, -1, "grid", "Panel6"},  {1, 0, "Chart3", "Panel4"},       {1, 1, "Chart4", "Panel4"},
        {1, 2, "Chart5", "Panel4"}, {2, -1, "Chart2Page", "Panel26"}, {3, -1, "Panel8", "Panel26"},
    };
    for (const Case &c : cases) {
        v.Open(c.tab, c.sub);
        EXPECT_EQ(v.Shown().toStdString(), c.shown) << c.tab << "/" << c.sub;
        EXPECT_EQ(v.reports->UserListPanel()->objectName().toStdString(), c.listPanel) << c.tab;
        EXPECT_EQ(v.reports->CalendarGrid()->isVisible(), c.tab == 2);
    }
    // Leaving the section hides the charts: the grid is back.
    v.form->SpeedButton1Click(Section::Files);
    EXPECT_EQ(v.Shown().toStdString(), "grid");
}

TEST(ReportsPage, TrendWithoutComputationRunsTheApplicationsFirst) {
    ReportsViewer v;
    std::vector<std::string> calls;
    auto &a = v.reports->analytics;
    a.HaveAppRecords = [] { return false; };
    a.InitializeBalloonAnalytics = [&] { calls.push_back("balloon"); };
    a.InitializeTrendAnalytics = [&] { calls.push_back("trend"); };
    a.DisplayChange = [&] { calls.push_back("display"); };
    v.form->SpeedButton1Click(Section::Reports);
    {
        const QSignalBlocker b(v.reports->PageControl2());
        v.reports->PageControl2()->setCurrentIndex(1);
    }
    calls.clear();
    v.Open(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"balloon", "trend", "display"}));
    // A user check refreshes the active sub-tab once.
    calls.clear();
    Check(v.reports->ListView1(), 1, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"trend", "display"}));
    EXPECT_EQ(v.reports->UserChecks(), (std::vector<bool>{false, true, false}));
    // Unchecking the only checked user refreshes nothing.
    calls.clear();
    Check(v.reports->ListView1(), 1, false);
    EXPECT_TRUE(calls.empty());
}

TEST(ReportsPage, PopulateChartsAndAssignsAStoredDrawing) {
    ReportsViewer v;
    const std::string doc = v.inst.common + "/plans/a.dwg";
    ASSERT_TRUE(ForceDirectoryPath(v.inst.common + "/plans"));
    ASSERT_TRUE(test::WriteDrawing(doc, "drawing",
                                   {{"Ann", 100, 200, {std::to_string(kWed) + "=(.2500-.5000)|"}},
                                    {"Bob", 100, 200, {std::to_string(kWed - 1) + "=(.5000-.6250)|"}}},
                                   v.ctx->common.settings.PrivacyCode));
    v.ctx->RecentDocsList.Add(doc);
    v.form->SpeedButton1Click(Section::Reports);
    v.Open(0);
    EXPECT_FALSE(v.reports->AssignButton()->isEnabled());
    v.reports->Button1Click();
    QApplication::processEvents();
    const Workbook &wb = v.ctx->ShadowWorkbook;
    EXPECT_EQ(wb.Active().name, "Act_Hist");
    EXPECT_TRUE(v.reports->AssignButton()->isEnabled());
    const std::vector<ChartBar> &bars = v.reports->Chart1()->Bars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[0].value + bars[1].value, 9.0, 1e-6);
    EXPECT_EQ(v.reports->Chart1()->Footer().toStdString(), "Total Hours: 9.00");
    v.Shot("active_history");
    // A click on a bar selects the cell its label names, the bar's total in column E.
    BarChart *chart = v.reports->Chart1();
    for (int bar : {1, 0}) {
        QPoint on;
        for (int x = 0; x < chart->width() && on.isNull(); x += 2)
            for (int y = chart->height() - 1; y > 0 && on.isNull(); y -= 2)
                if (chart->BarAt({x, y}) == bar)
                    on = {x, y};
        ASSERT_FALSE(on.isNull()) << "no pixel of bar " << bar << " in a " << chart->width() << "x"
                                  << chart->height() << " chart";
        QTest::mouseClick(chart, Qt::LeftButton, {}, on);
        QTableView *grid = v.form->Workbook()->Grid()->View();
        const QModelIndex at = grid->currentIndex();
        ASSERT_TRUE(at.isValid());
        const QString address =
            grid->model()->headerData(at.column(), Qt::Horizontal, Qt::DisplayRole).toString() +
            grid->model()->headerData(at.row(), Qt::Vertical, Qt::DisplayRole).toString();
        EXPECT_EQ(address, bars[bar].label) << bar;
    }
    // The threshold redraws from the sheet: 3 hours pass 120 minutes, 6 pass too; 200 leaves one.
    v.reports->CheckBox19()->setChecked(true);
    v.reports->Edit2()->setValue(200);
    v.reports->CheckBox19Click();
    EXPECT_EQ(v.reports->Chart1()->Bars().size(), 1u);
    EXPECT_EQ(v.reports->Chart1()->Title().toStdString(),
              "Active History 5/5/2024 to 5/11/2024\r1 Files greater than 200 minutes");
    v.reports->Button6Click();
    EXPECT_EQ(wb.Active().name, "Hist_5-5-2024_to_5-11-2024");

    // The chart prints: our painter draws it on a PDF page.
    const QString pdf = QString::fromStdString(v.inst.dir.Path() + "/chart.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter p(&writer);
        v.reports->Chart1()->Render(p, QRect(0, 0, writer.width(), writer.width() / 2));
    }
    const std::string bytes = test::ReadTextFile(pdf.toStdString());
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_GT(bytes.size(), 1000u);
}

TEST(ReportsPage, TimelineMilestonesAndSessionChart) {
    ReportsViewer v;
    v.ctx->SessionLines.Add("Ann" + std::to_string(kWed) + "=(.2500-.5000)|");
    v.ctx->SessionLines.Add("Bob" + std::to_string(kWed) + "=(.5000-.6250)|");
    v.form->SpeedButton1Click(Section::Reports);
    v.Open(2);
    ASSERT_TRUE(v.reports->LoadedMonth());
    EXPECT_EQ(v.reports->LoadedMonth()->month, 5);
    EXPECT_EQ(v.reports->Cells().At(4, 2), "8"); // Wednesday 8 May, second row
    EXPECT_EQ(
        v.reports->Chart2Footer().toStdString(),
        "Weekly Hours Default: 14.00 Weekly Hours Spent: 9.00 Percent: 64%\nShowing results for all users");
    v.Shot("timeline");
    // "Add  >>" puts the memo into the selected cell and writes the month at once.
    v.reports->CalendarGrid()->setCurrentCell(2, 4);
    v.reports->Memo4()->setPlainText("8\nDesign review");
    v.reports->Button5Click();
    EXPECT_EQ(v.reports->Cells().At(4, 2), "8\r\nDesign review\r\n");
    const std::string file = v.ctx->common.UserDataFolder + "/BenchMarks/2024_5_BenchMarks.tbl";
    EXPECT_NE(test::ReadTextFile(file).find("4,2,8\\nDesign review\\n\r\n"), std::string::npos);
    // A cell click shows the cell in the memo.
    v.reports->AdvStringGrid1ClickCell(2, 4);
    EXPECT_EQ(v.reports->Memo4()->toPlainText().toStdString(), "8\nDesign review\n");
    // Only Bob: his hours against his day.
    Check(v.reports->ListView1(), 2, true);
    EXPECT_EQ(v.reports->Chart2Footer().toStdString(), "Weekly Hours Default: 6.00 Weekly Hours Spent: 3.00 "
                                                       "Percent: 50%\nShowing results for user(s): Bob,");
    // Leaving weekends out keeps Saturday's hours but drops its default day.
    v.reports->IncludeWeekends()->setChecked(false);
    v.reports->CheckBox2Click();
    EXPECT_EQ(v.reports->LastSessionChart().points.size(), 1u);
}

TEST(ReportsPage, ASessionChartWithoutSessionsSaysSo) {
    ReportsViewer v;
    v.prompter.answers = {MessageAnswer::No, MessageAnswer::No}; // no sample sessions
    v.form->SpeedButton1Click(Section::Reports);
    v.Open(2);
    auto *chartView = v.form->findChild<QChartView *>("Chart2");
    ASSERT_TRUE(chartView);
    QStringList texts;
    for (QGraphicsItem *item : chartView->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item); text && text->isVisible())
            texts << text->text();
    EXPECT_TRUE(texts.contains("No Session data in calendar range.")) << texts.join("|").toStdString();
    // The date axis shows the calendar's days, not the clock's zero.
    auto *axis = static_cast<QDateTimeAxis *>(chartView->chart()->axes(Qt::Horizontal).value(0));
    EXPECT_EQ(axis->min().date().year(), 2024);
    v.Shot("timeline-empty");
}

TEST(ReportsPage, MilestonesAreWrittenAtClose) {
    ReportsViewer v;
    v.form->SpeedButton1Click(Section::Reports);
    v.Open(2);
    v.reports->CalendarGrid()->item(3, 2)->setText("13\nLaunch");
    const std::string file = v.ctx->common.UserDataFolder + "/BenchMarks/2024_5_BenchMarks.tbl";
    EXPECT_NE(test::ReadTextFile(file).find("2,3,13\\nLaunch"), std::string::npos); // a cell edit
    std::remove(file.c_str());
    v.form->FormClose();
    EXPECT_NE(test::ReadTextFile(file).find("2,3,13\\nLaunch"), std::string::npos);
}

TEST(ReportsPage, RangeBarsFireOnlyForTheUser) {
    ReportsViewer v;
    int fired = 0;
    v.reports->analytics.DisplayChange = [&] { ++fired; };
    v.reports->analytics.TrendRows = [] { return 12; };
    v.reports->RangeBar2()->SetRange({3, 8, 11});
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(v.reports->RangeBar2()->LabelText().toStdString(), "Position: 3 - 8");
    v.reports->PageControl2()->setCurrentIndex(1);
    fired = 0;
    v.reports->Button9Click();
    EXPECT_EQ(fired, 1); // the redraw after "Reset", not the bar
    EXPECT_EQ(v.reports->RangeBar2()->Range().lower, 0);
    EXPECT_EQ(v.reports->RangeBar2()->Range().upper, 11);
    const RangePositions clamped = ClampRange({9, 4, 5});
    EXPECT_EQ(clamped.lower, 4);
    EXPECT_EQ(clamped.upper, 4);
}

TEST(ReportsPage, ChartToolsPrintAndSaveTheActiveChart) {
    ReportsViewer v;
    // A stand-in chart in the trend slot, twice as wide as high.
    auto *chart = new QLabel("trend", v.reports->ChartSlot(4));
    chart->setStyleSheet("background: #3366cc; color: white");
    v.reports->ChartSlot(4)->layout()->addWidget(chart);
    v.reports->ChartSlot(4)->resize(400, 200);
    v.reports->PageControl2()->setCurrentIndex(1);
    const std::string pdf = v.inst.dir.Path() + "/trend.pdf";
    v.prompter.printTo = PrintSetup{"", pdf, 1};
    v.reports->Button12Click();
    EXPECT_EQ(test::ReadTextFile(pdf).substr(0, 5), "%PDF-");
    struct Case {
        const char *name;
        std::string magic;
    } cases[] = {{"chart.JPG", "\xFF\xD8"}, {"chart.bmp", "BM"}, {"chart.png", "BM"}, {"chart", "BM"}};
    for (const Case &c : cases) {
        const std::string path = v.inst.dir.Path() + "/" + c.name;
        v.prompter.fileAnswers.push_back(path);
        v.reports->Button11Click();
        const std::string bytes = test::ReadTextFile(path);
        EXPECT_EQ(bytes.substr(0, 2), c.magic) << c.name;
        if (c.magic == "\xFF\xD8") {
            EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos); // baseline
        }
    }
    // On "Applications" the tools have no chart: no dialog.
    v.reports->PageControl2()->setCurrentIndex(0);
    const int dialogs = v.prompter.printDialogs;
    v.reports->Button12Click();
    EXPECT_EQ(v.prompter.printDialogs, dialogs);
}

TEST(ReportsPage, ScreenshotsOfEveryTab) {
    ReportsViewer v;
    v.form->show();
    v.form->SpeedButton1Click(Section::Reports);
    const char *names[] = {"tab_active_history", "tab_analytics", "tab_timeline", "tab_teskavon"};
    for (int t = 0; t < 4; ++t) {
        v.Open(t);
        v.Shot(names[t]);
        EXPECT_TRUE(v.reports->PageControl1()->currentWidget()->isVisible());
    }
}

} // namespace
} // namespace wd

namespace wd {
namespace {

// Five weeks up to the current one: Ann on acad.exe and excel.exe, Bob on acad.exe, a removed
// user on excel.exe.
struct AnalyticsViewer : ReportsViewer {
    AnalyticsViewer() {
        ctx->AppRecords = {{"acad.exe", "", true}, {"excel.exe", "", false}};
        ctx->UserTable.push_back({"Cy", "Removed"});
        for (int w = 0; w < 5; ++w) {
            const std::string key = AnalyticsWeekKey(clock.Now() - 7 * (4 - w));
            ctx->AppAnalyticsLines.Add(test::AppLine(
                "Ann", key, test::Item("acad.exe", 300 + 10 * w, 600) + test::Item("excel.exe", 30, 60)));
            ctx->AppAnalyticsLines.Add(test::AppLine("Bob", key, test::Item("acad.exe", 200, 500)));
            ctx->AppAnalyticsLines.Add(test::AppLine("Cy", key, test::Item("excel.exe", 900, 900)));
            ctx->VarnAnalyticsLines.Add(test::UsageLine(key, "Ann", 30 + w, 300, 600, 1500, 3600, 500, 1000));
            ctx->VarnAnalyticsLines.Add(test::UsageLine(key, "Bob", 36, 350, 600, 1700, 3600, 600, 1000));
        }
        reports->FillLists();
        form->SpeedButton1Click(Section::Reports);
    }
    QStringList BubbleLabels() const {
        QStringList labels;
        for (const Bubble &b : reports->Chart3()->Model().Bubbles)
            labels << b.Label.section('\r', 0, 0);
        return labels;
    }
};

TEST(ReportsPage, AnalyticsSubTabsDrawWithThePagesChecks) {
    AnalyticsViewer v;
    v.Open(1, 0);
    EXPECT_EQ(v.Shown().toStdString(), "Chart3");
    // The calendar's day is the current week: both users' programs, not the removed user's time.
    const BubbleChartModel &bubbles = v.reports->Chart3()->Model();
    ASSERT_EQ(bubbles.Bubbles.size(), 2);
    EXPECT_TRUE(bubbles.Title.join(" ").contains(
        "Week " + QString::number(ParseAnalyticsWeekKey(AnalyticsWeekKey(v.clock.Now()))->Week)))
        << bubbles.Title.join("|").toStdString();
    // Bob alone has no excel.exe.
    Check(v.reports->ListView1(), 2, true);
    EXPECT_EQ(v.reports->UserChecks(), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(v.reports->Chart3()->Model().Bubbles.size(), 1);
    // Year to date takes all five weeks; the minimum time drops the short programs.
    Check(v.reports->ListView1(), 0, true);
    v.reports->PegtopRadioGroup1()->button(1)->click();
    EXPECT_TRUE(v.reports->Chart3()->Model().Title.join(" ").contains("YTD"));
    v.reports->PegtopTrackBar1()->setValue(400); // excel.exe has 300 minutes in the five weeks
    EXPECT_EQ(v.reports->Chart3()->Model().Bubbles.size(), 1);
    v.reports->PegtopTrackBar1()->setValue(15);

    v.Open(1, 1);
    EXPECT_EQ(v.Shown().toStdString(), "Chart4");
    TrendChartView *trend = v.reports->Chart4();
    EXPECT_TRUE(trend->TitleText().startsWith("Weekly Engagement Trend (All Applications)"))
        << trend->TitleText().toStdString();
    ASSERT_GT(trend->LineCount(), 0);
    EXPECT_EQ(trend->Line(0)->count(), 5); // one point per week
    EXPECT_EQ(v.reports->RangeBar2()->Range().upper, v.reports->RangeBar2()->Range().maximum);
    v.reports->RadioGroup1()->button(1)->click();
    EXPECT_TRUE(trend->TitleText().startsWith("Weekly Engagement Trend (Production Applications)"));
    // A narrower window draws fewer weeks.
    v.reports->RangeBar2()->SetRange({1, 2, v.reports->RangeBar2()->Range().maximum});
    v.reports->analytics.DisplayChange();
    EXPECT_EQ(trend->Line(0)->count(), 2);

    v.Open(1, 2);
    EXPECT_EQ(v.Shown().toStdString(), "Chart5");
    VarnChartView *varn = v.reports->Chart5();
    ASSERT_GT(varn->LineCount(), 0);
    EXPECT_EQ(varn->Line(0)->count(), 5);
    EXPECT_FALSE(v.reports->ListView2()->isEnabled());
    v.Shot("analytics_varn");
}

TEST(ReportsPage, ACalendarClickRedrawsTheBubblesOfItsWeeks) {
    AnalyticsViewer v;
    v.Open(1, 0);
    const QDate today = DateOfSerial(DaySerial(v.clock.Now()));
    // Three weeks back to the current one: Ann's excel.exe and both users' acad.exe, over more hours.
    const double oneWeek = v.reports->Chart3()->Model().Bubbles[0].X;
    v.form->Calendar()->SetSelection(today.addDays(-14), today);
    v.reports->CalendarClick(); // as the main window's calendar click does
    const BubbleChartModel &m = v.reports->Chart3()->Model();
    ASSERT_EQ(m.Bubbles.size(), 2);
    EXPECT_TRUE(m.Title.join(" ").contains(" to Week ")) << m.Title.join("|").toStdString();
    EXPECT_GT(m.Bubbles[0].X, 2.5 * oneWeek);
}

TEST(ReportsPage, ShowingAnalyticsWithTrendActiveRunsTheTrend) {
    AnalyticsViewer v;
    v.Open(1, 0); // the applications rows are there
    ASSERT_EQ(v.reports->Charts()->ThisAppRecords().size(), 2);
    v.Open(0);
    {
        const QSignalBlocker b(v.reports->PageControl2());
        v.reports->PageControl2()->setCurrentIndex(1);
    }
    v.Open(1);
    // The trend's rows are weeks, not the applications of the bubbles.
    EXPECT_EQ(v.reports->Charts()->ThisAppRecords().size(), 5);
    EXPECT_EQ(v.reports->Chart4()->Line(0)->count(), 5);
}

} // namespace
} // namespace wd
