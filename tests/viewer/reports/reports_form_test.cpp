// The reports page inside a started viewer: tabs and the display panel, the lists, "Populate"
// and "Assign" on a drawing with a real store, the milestone calendar and the session chart.
#include "viewer/reports/reports_form.h"

#include "components/bar_chart.h"
#include "components/qt_color.h"
#include "components/range_bar.h"
#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/workbook_grid.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/ui/qt_prompter.h"
#include "support/drawing_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/fake_sql_client.h"
#include "viewer/analytics_fixture.h"
#include "viewer/main/core/ok_right_dlg.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/main/window/wendrake_form.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/analytics_charts.h"
#include "viewer/reports/bubble_chart.h"
#include "viewer/reports/teskavon_tab.h"
#include "viewer/reports/trend_chart.h"
#include "viewer/reports/varn_chart.h"
#include "viewer/started_viewer.h"
#include "viewer/user_input.h"
#include "viewer/viewer_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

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

// A drawing with Ann's time on Wednesday and Bob's the day before; false when it cannot be written.
bool WriteAnnAndBobsDrawing(const ViewerContext &ctx, const std::string &doc) {
    return ForceDirectoryPath(ExtractFileDir(doc)) &&
           test::WriteDrawing(doc, "drawing",
                              {{"Ann", 100, 200, {std::to_string(kWed) + "=(.2500-.5000)|"}},
                               {"Bob", 100, 200, {std::to_string(kWed - 1) + "=(.5000-.6250)|"}}},
                              ctx.common.settings.PrivacyCode);
}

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
    ASSERT_TRUE(WriteAnnAndBobsDrawing(*v.ctx, doc));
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

// The reports page by hand: every tab, list, box, button and edit of the page clicked or typed
// into in the started window, and what the page then shows.
namespace wd {
namespace {

// The reports section opened with a click on its side button.
template <typename Base> struct ByHand : Base {
    ByHand() {
        this->form->show();
        this->form->activateWindow(); // editors close when their window is not the active one
        EXPECT_TRUE(QTest::qWaitForWindowActive(this->form.get()));
        QTest::mouseClick(this->form->SectionButton(Section::Reports), Qt::LeftButton);
        QApplication::processEvents();
    }
    template <typename T> T *Find(const char *name) {
        T *w = this->reports->template findChild<T *>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    void Tab(const char *top, const char *sub = nullptr) {
        EXPECT_TRUE(test::ClickTab(this->reports->PageControl1(), top)) << top;
        if (sub) {
            EXPECT_TRUE(test::ClickTab(this->reports->PageControl2(), sub)) << sub;
        }
    }
    QAbstractButton *Button(QButtonGroup *group, const QString &text) {
        for (QAbstractButton *b : group->buttons())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
};

TEST(ReportsByHand, TabsAndSubTabsShowTheirPages) {
    ByHand<AnalyticsViewer> v;
    struct Case {
        const char *tab, *sub, *shown;
    } cases[] = {
        {"Analytics", "Trend", "Chart4"},        {"Analytics", "Varn Trend", "Chart5"},
        {"Analytics", "Applications", "Chart3"}, {"Timeline", nullptr, "Chart2Page"},
        {"Teskavon", nullptr, "Panel8"},         {"Active History", nullptr, "grid"},
    };
    for (const Case &c : cases) {
        v.Tab(c.tab, c.sub);
        EXPECT_EQ(v.Shown().toStdString(), c.shown) << c.tab << "/" << (c.sub ? c.sub : "");
    }
}

TEST(ReportsByHand, ListChecksFollowTheirRulesAndRedraw) {
    ByHand<AnalyticsViewer> v;
    v.Tab("Analytics", "Applications");
    QListWidget *users = v.reports->ListView1(), *apps = v.reports->ListView2();
    ASSERT_EQ(v.reports->Chart3()->Model().Bubbles.size(), 2);
    test::ClickListCheck(users, 2); // Bob: "All Users" goes, and Bob has no excel.exe
    EXPECT_EQ(v.reports->UserChecks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(v.reports->Chart3()->Model().Bubbles.size(), 1);
    test::ClickListCheck(users, 0);
    EXPECT_EQ(v.reports->UserChecks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(v.reports->Chart3()->Model().Bubbles.size(), 2);
    test::ClickListCheck(users, 0); // the only check taken away: the chart stays
    EXPECT_EQ(v.reports->Chart3()->Model().Bubbles.size(), 2);
    test::ClickListCheck(users, 0);

    struct Case {
        int click;
        std::vector<bool> checks; // All, Production, Non-Production, acad.exe, excel.exe
        int bubbles;
    } cases[] = {
        {3, {false, false, false, true, false}, 1}, {4, {false, false, false, true, true}, 2},
        {1, {false, true, false, false, false}, 2}, {4, {false, false, false, false, true}, 1},
        {2, {false, false, true, false, false}, 0}, {0, {true, false, false, false, false}, 2},
    };
    for (const Case &c : cases) {
        test::ClickListCheck(apps, c.click);
        EXPECT_EQ(v.reports->AppChecks(), c.checks) << "after " << c.click;
        EXPECT_EQ(v.reports->Chart3()->Model().Bubbles.size(), c.bubbles) << "after " << c.click;
        // An empty chart says so in its plot area.
        EXPECT_EQ(v.reports->Chart3()->EmptyNote().isEmpty(), c.bubbles > 0) << "after " << c.click;
    }
}

// Programs of under a minute each reach a minimum time of 0: the empty chart says what it lacks.
TEST(ReportsByHand, BubblesOfUnderAMinuteSayWhy) {
    ByHand<ReportsViewer> v;
    v.ctx->AppRecords = {{"acad.exe", "", true}};
    const std::string key = AnalyticsWeekKey(v.clock.Now());
    v.ctx->AppAnalyticsLines.Add(test::AppLine("Ann", key,
                                               test::Item("acad.exe", 300, 600) + "notepad.exe(100,200)" +
                                                   "paint.exe(300,500)")); // 540 counts make a minute
    v.reports->FillLists();
    v.Tab("Analytics", "Applications");
    QListWidget *apps = v.reports->ListView2();
    ASSERT_EQ(apps->item(2)->text(), "Non-Production Applications");
    test::ClickListCheck(apps, 2);
    QSlider *minimum = v.reports->PegtopTrackBar1();
    minimum->setFocus();
    QTest::keyClick(minimum, Qt::Key_Home);
    ASSERT_EQ(minimum->value(), 0);
    EXPECT_TRUE(v.reports->Chart3()->Model().Bubbles.isEmpty());
    EXPECT_EQ(v.reports->Chart3()->EmptyNote().toStdString(),
              "Each program of the selected users ran less than a minute in this period.");
    // A minimum no program reaches is said as before.
    QTest::keyClick(minimum, Qt::Key_Right);
    EXPECT_EQ(v.reports->Chart3()->EmptyNote().toStdString(),
              "No program of the selected users reaches the minimum time in this period.");
}

// Analytics files that are there but do not read: each chart says which file and why, not that
// no program or week was used.
struct UnreadableAnalyticsViewer : test::StartedViewer {
    UnreadableAnalyticsViewer()
        : StartedViewer("Ann=Active|255|8.00|40.00|\r\n", QSize(1100, 800),
                        [](test::ViewerInstall &, ViewerContext &ctx) {
                            for (const std::string &path : {AppAnalyticsPath(ctx.SetupCommonFileLocation),
                                                            VarnAnalyticsPath(ctx.SetupCommonFileLocation)})
                                std::filesystem::create_directories(path); // a folder in its place
                        }) {}
};

TEST(ReportsByHand, UnreadableAnalyticsFilesAreSaidInTheirCharts) {
    ByHand<UnreadableAnalyticsViewer> v;
    const std::string common = v.ctx->SetupCommonFileLocation;
    v.Tab("Analytics", "Applications");
    EXPECT_EQ(v.reports->Chart3()->EmptyNote().toStdString(),
              AppAnalyticsPath(common) + " cannot be read: Is a directory.");
    v.Tab("Analytics", "Trend");
    EXPECT_EQ(v.reports->Chart4()->EmptyNote().toStdString(),
              AppAnalyticsPath(common) + " cannot be read: Is a directory.");
    v.Tab("Analytics", "Varn Trend");
    EXPECT_EQ(v.reports->Chart5()->EmptyNote().toStdString(),
              VarnAnalyticsPath(common) + " cannot be read: Is a directory.");
}

TEST(ReportsByHand, PeriodAndMinimumTimeRedrawTheBubbles) {
    ByHand<AnalyticsViewer> v;
    v.Tab("Analytics", "Applications");
    QAbstractButton *ytd = v.Button(v.reports->PegtopRadioGroup1(), "YTD");
    ASSERT_TRUE(ytd);
    test::ClickBox(ytd);
    EXPECT_TRUE(v.reports->Chart3()->Model().Title.join(" ").contains("YTD"));
    QSlider *minimum = v.reports->PegtopTrackBar1();
    ASSERT_TRUE(minimum->isVisible());
    minimum->setFocus();
    QTest::keyClick(minimum, Qt::Key_End); // 600 minutes: excel.exe's 300 are not enough
    EXPECT_EQ(minimum->value(), 600);
    EXPECT_EQ(v.reports->Chart3()->Model().Bubbles.size(), 1);
    QTest::keyClick(minimum, Qt::Key_Home);
    EXPECT_EQ(v.reports->Chart3()->Model().Bubbles.size(), 2);
    QTest::keyClick(minimum, Qt::Key_Right); // steps of 5 minutes, shown beside the bar
    EXPECT_EQ(minimum->value(), 5);
    EXPECT_EQ(v.template Find<QLabel>("PegtopTrackBar1Value")->text(), "5");
    test::ClickBox(v.Button(v.reports->PegtopRadioGroup1(), "Calendar"));
    EXPECT_FALSE(v.reports->Chart3()->Model().Title.join(" ").contains("YTD"));
}

TEST(ReportsByHand, ActiveHistoryPopulateThresholdZoomAndAssign) {
    ByHand<ReportsViewer> v;
    const std::string doc = v.inst.common + "/plans/a.dwg";
    ASSERT_TRUE(WriteAnnAndBobsDrawing(*v.ctx, doc));
    v.ctx->RecentDocsList.Add(doc);
    v.Tab("Active History");
    auto *assign = v.Find<QPushButton>("Button6");
    EXPECT_FALSE(assign->isEnabled());
    EXPECT_EQ(assign->toolTip(), "Add page to spreadsheet");
    EXPECT_EQ(v.Find<QPushButton>("Button1")->toolTip(), "Create temporary view");
    EXPECT_EQ(v.reports->Chart1()->EmptyNote(), "Populate charts the documents used on the calendar's days.");
    QTest::mouseClick(v.Find<QPushButton>("Button1"), Qt::LeftButton);
    ASSERT_EQ(v.reports->Chart1()->Bars().size(), 2u);
    EXPECT_TRUE(assign->isEnabled());
    // The threshold: checked, then 200 typed: only the 6-hour bar passes.
    test::ClickBox(v.reports->CheckBox19());
    EXPECT_TRUE(v.reports->Chart1()->Title().endsWith("2 Files greater than 5 minutes"))
        << v.reports->Chart1()->Title().toStdString();
    QSpinBox *minutes = v.reports->Edit2();
    minutes->setFocus();
    minutes->selectAll();
    QTest::keyClicks(minutes, "200");
    EXPECT_EQ(v.reports->Chart1()->Bars().size(), 1u);
    EXPECT_TRUE(v.reports->Chart1()->EmptyNote().isEmpty());
    QTest::keyClicks(minutes, "0"); // 2000 minutes: no bar, and the chart says why
    EXPECT_TRUE(v.reports->Chart1()->Bars().empty());
    EXPECT_TRUE(v.reports->Chart1()->EmptyNote().startsWith("No document of the selected users"));
    minutes->selectAll();
    QTest::keyClicks(minutes, "200");
    QTest::keyClick(minutes, Qt::Key_Up);
    EXPECT_TRUE(v.reports->Chart1()->Title().endsWith("1 Files greater than 201 minutes"))
        << v.reports->Chart1()->Title().toStdString();
    test::ClickBox(v.reports->CheckBox19());
    EXPECT_EQ(v.reports->Chart1()->Bars().size(), 2u);
    // Its hint names the mouse's work: a drag to the right zooms in, one to the left undoes it.
    BarChart *chart = v.reports->Chart1();
    EXPECT_TRUE(chart->toolTip().startsWith("Zoom In: Left Button Click/Drag Left to Right"));
    const int y = chart->height() / 2;
    QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(chart->width() / 4, y));
    QTest::mouseMove(chart, QPoint(chart->width() / 2, y));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, y));
    EXPECT_GT(chart->ViewCount(), 0.0);
    QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, y));
    QTest::mouseMove(chart, QPoint(chart->width() / 4, y));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(chart->width() / 4, y));
    EXPECT_EQ(chart->ViewCount(), 0.0);
    QTest::mouseClick(assign, Qt::LeftButton);
    EXPECT_EQ(v.ctx->ShadowWorkbook.Active().name, "Hist_5-5-2024_to_5-11-2024");
}

// Minutes of work give a value axis of hundredths of an hour: each mark has its own text.
TEST(ReportsByHand, ActiveHistoryValueMarksAreDistinct) {
    ByHand<ReportsViewer> v;
    struct Case {
        const char *ann, *bob; // spans of a day
    } cases[] = {
        {"(.2500-.2502)", "(.5000-.5003)"}, // 17 and 26 seconds
        {"(.2500-.2507)", "(.5000-.5010)"}, // 1 and 1.4 minutes
        {"(.2500-.2600)", "(.5000-.5200)"}, // 14 and 29 minutes
        {"(.2500-.5000)", "(.5000-.6250)"}, // 6 and 3 hours
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ann);
        const std::string doc = v.inst.common + "/plans/" + std::to_string(++n) + ".dwg";
        ASSERT_TRUE(ForceDirectoryPath(ExtractFileDir(doc)));
        ASSERT_TRUE(test::WriteDrawing(doc, "drawing",
                                       {{"Ann", 100, 200, {std::to_string(kWed) + "=" + c.ann + "|"}},
                                        {"Bob", 100, 200, {std::to_string(kWed - 1) + "=" + c.bob + "|"}}},
                                       v.ctx->common.settings.PrivacyCode));
        v.ctx->RecentDocsList.Clear();
        v.ctx->RecentDocsList.Add(doc);
        v.Tab("Active History");
        QTest::mouseClick(v.Find<QPushButton>("Button1"), Qt::LeftButton);
        ASSERT_FALSE(v.reports->Chart1()->Bars().empty());
        QStringList marks = v.reports->Chart1()->ValueLabels();
        ASSERT_EQ(marks.size(), 6);
        EXPECT_EQ(marks.removeDuplicates(), 0) << marks.join(", ").toStdString();
        // The highest mark is above the highest bar.
        double highest = 0;
        for (const ChartBar &b : v.reports->Chart1()->Bars())
            highest = std::max(highest, b.value);
        EXPECT_GE(marks.last().toDouble(), highest);
    }
}

TEST(ReportsByHand, TimelineLabelsWeekendsAndMilestones) {
    ByHand<ReportsViewer> v;
    v.ctx->SessionLines.Add("Ann" + std::to_string(kWed) + "=(.2500-.5000)|");
    v.ctx->SessionLines.Add("Bob" + std::to_string(kWed + 3) + "=(.5000-.6250)|"); // Saturday
    v.Tab("Timeline");
    auto *series = qobject_cast<QLineSeries *>(v.reports->Chart2()->chart()->series().value(0));
    ASSERT_TRUE(series);
    EXPECT_TRUE(series->pointLabelsVisible());
    test::ClickBox(v.Find<QCheckBox>("CheckBox1")); // "Show Labels"
    EXPECT_FALSE(series->pointLabelsVisible());
    EXPECT_NE(v.reports->Chart2Footer().toStdString().find("Weekly Hours Default: 28.00"), std::string::npos)
        << v.reports->Chart2Footer().toStdString();
    test::ClickBox(v.reports->IncludeWeekends());
    EXPECT_NE(v.reports->Chart2Footer().toStdString().find("Weekly Hours Spent: 9.00"), std::string::npos)
        << v.reports->Chart2Footer().toStdString();
    EXPECT_NE(v.reports->Chart2Footer().toStdString().find("Weekly Hours Default: 14.00"), std::string::npos)
        << "Saturday adds no default day: " << v.reports->Chart2Footer().toStdString();

    // A click on Wednesday 8 May shows its cell; a milestone typed and added goes into it.
    QTableWidget *grid = v.reports->CalendarGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 4)).center());
    QPlainTextEdit *memo = v.reports->Memo4();
    EXPECT_EQ(memo->toPlainText().toStdString(), "8");
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "Design review");
    QTest::mouseClick(v.Find<QPushButton>("Button5"), Qt::LeftButton);
    EXPECT_EQ(v.reports->Cells().At(4, 2), "8\r\nDesign review\r\n");
    const std::string file = v.ctx->common.UserDataFolder + "/BenchMarks/2024_5_BenchMarks.tbl";
    EXPECT_NE(test::ReadTextFile(file).find("4,2,8\\nDesign review\\n"), std::string::npos);
    // F2 on a filled day opens the memo editor; Enter starts a line, Tab keeps it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 6)).center());
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = grid->findChild<QPlainTextEdit *>("MemoEditLink1");
    ASSERT_TRUE(editor && editor->isVisible());
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "Handover");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid->item(2, 6)->text().toStdString(), "10\nHandover");
    EXPECT_NE(test::ReadTextFile(file).find("6,2,10\\nHandover"), std::string::npos);
}

// Ann on two displays on Wednesday, 6:00 to 15:00 (her two timers' spans add up to 12 hours), Bob
// from 12:00 to 15:00 beside her: the team spent 12 hours, each user's second counted once.
TEST(ReportsByHand, TimelineCountsAUsersOverlappingSessionsOnce) {
    ByHand<ReportsViewer> v;
    v.ctx->SessionLines.Add("Ann" + std::to_string(kWed) + "=(.2500-.5000)|(.3750-.6250)|");
    v.ctx->SessionLines.Add("Bob" + std::to_string(kWed) + "=(.5000-.6250)|");
    v.Tab("Timeline");
    EXPECT_NE(v.reports->Chart2Footer().toStdString().find("Weekly Hours Spent: 12.00"), std::string::npos)
        << v.reports->Chart2Footer().toStdString();
}

TEST(ReportsByHand, ChartToolsWorkOnTheActiveChart) {
    ByHand<AnalyticsViewer> v;
    v.Tab("Analytics", "Trend");
    TrendChartView *trend = v.reports->Chart4();
    test::ClickBox(v.Button(v.reports->RadioGroup1(), "Production Applications"));
    EXPECT_TRUE(trend->TitleText().startsWith("Weekly Engagement Trend (Production Applications)"))
        << trend->TitleText().toStdString();
    // The note becomes the footer's first line as it is typed.
    auto *note = v.Find<QLineEdit>("Edit1");
    note->setFocus();
    QTest::keyClicks(note, "Site visit");
    ASSERT_FALSE(trend->FooterLines().isEmpty());
    EXPECT_EQ(trend->FooterLines().first(), "Site visit");
    // Grid lines of both charts follow the two boxes.
    auto axisGrid = [](AnalyticsChartView *chart, Qt::Orientation o) {
        return chart->chart()->axes(o).value(0)->isGridLineVisible();
    };
    test::ClickBox(v.Find<QCheckBox>("CheckBox3"));
    test::ClickBox(v.Find<QCheckBox>("CheckBox4"));
    for (AnalyticsChartView *chart :
         {static_cast<AnalyticsChartView *>(trend), static_cast<AnalyticsChartView *>(v.reports->Chart5())}) {
        EXPECT_FALSE(axisGrid(chart, Qt::Vertical));
        EXPECT_FALSE(axisGrid(chart, Qt::Horizontal));
    }
    test::ClickBox(v.Find<QCheckBox>("CheckBox3"));
    EXPECT_TRUE(axisGrid(trend, Qt::Vertical));
    EXPECT_FALSE(axisGrid(trend, Qt::Horizontal));
    // The week window dragged narrower draws fewer weeks; "Reset" brings them all back.
    RangeBar *bar = v.reports->RangeBar2();
    const int weeks = trend->Line(0)->count();
    ASSERT_EQ(weeks, 5);
    const int y = bar->height() / 2;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - 2, y));
    QTest::mouseMove(bar, QPoint(bar->width() / 3, y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 3, y));
    EXPECT_LT(trend->Line(0)->count(), weeks);
    QTest::mouseClick(v.Find<QPushButton>("Button9"), Qt::LeftButton);
    EXPECT_EQ(trend->Line(0)->count(), weeks);
    // "Save..." and "Print..." take the shown chart.
    const std::string jpg = v.inst.dir.Path() + "/trend.JPG", pdf = v.inst.dir.Path() + "/trend.pdf";
    v.prompter.fileAnswers.push_back(jpg);
    QTest::mouseClick(v.Find<QPushButton>("Button11"), Qt::LeftButton);
    EXPECT_EQ(test::ReadTextFile(jpg).substr(0, 2), "\xFF\xD8");
    v.prompter.printTo = PrintSetup{"", pdf, 1};
    QTest::mouseClick(v.Find<QPushButton>("Button12"), Qt::LeftButton);
    EXPECT_EQ(test::ReadTextFile(pdf).substr(0, 5), "%PDF-");
    // The score's week window and "Reset" on "Varn Trend".
    v.Tab("Analytics", "Varn Trend");
    VarnChartView *varn = v.reports->Chart5();
    RangeBar *bar1 = v.form->findChild<RangeBar *>("PegtopRangeBar1");
    ASSERT_TRUE(bar1);
    const int points = varn->Line(0)->count();
    QTest::mousePress(bar1, Qt::LeftButton, {}, QPoint(2, y));
    QTest::mouseMove(bar1, QPoint(bar1->width() / 2, y));
    QTest::mouseRelease(bar1, Qt::LeftButton, {}, QPoint(bar1->width() / 2, y));
    EXPECT_LT(varn->Line(0)->count(), points);
    QTest::mouseClick(v.Find<QPushButton>("Button9"), Qt::LeftButton);
    EXPECT_EQ(varn->Line(0)->count(), points);
}

// A week alone in the score's window, of a user without production programs: its points are
// markers, and those on 0 show whole (the plot's edge cut them in half).
struct ZeroWeekViewer : ReportsViewer {
    ZeroWeekViewer() {
        const std::string key = AnalyticsWeekKey(clock.Now());
        ctx->VarnAnalyticsLines.Add(test::UsageLine(key, "Ann", 30, 0, 600, 1500, 3600, 0, 1000));
        reports->FillLists();
    }
};

TEST(ReportsByHand, ASingleWeeksMarkersOnZeroShowWhole) {
    ByHand<ZeroWeekViewer> v;
    v.Tab("Analytics", "Varn Trend");
    VarnChartView *varn = v.reports->Chart5();
    ASSERT_EQ(varn->Line(4)->count(), 1);
    ASSERT_EQ(varn->Line(4)->at(0).y(), 0.0);
    ASSERT_TRUE(varn->Line(4)->pointsVisible());
    QApplication::processEvents();
    // The rows of the plot that hold the production share's colour (its marker lies over the
    // other one on 0; the legend's box of that colour lies outside).
    const QImage shot = varn->grab().toImage();
    const QColor colour = ToQColor(12615680);
    const QRect plot = varn->mapFromScene(varn->chart()->mapToScene(varn->chart()->plotArea()))
                           .boundingRect()
                           .adjusted(-12, -12, 12, 12)
                           .intersected(shot.rect());
    int first = -1, last = -1;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (shot.pixelColor(x, y) == colour) {
                first = first < 0 ? y : first;
                last = y;
            }
    ASSERT_GE(first, 0) << "the marker is drawn";
    EXPECT_GE(last - first + 1, varn->Line(4)->markerSize() - 2) << "rows " << first << " to " << last;
    // The axis still marks 0 and nothing below it.
    auto *axis = static_cast<QValueAxis *>(varn->chart()->axes(Qt::Vertical).value(0));
    EXPECT_LT(axis->min(), 0);
    EXPECT_EQ(axis->tickAnchor(), 0);
    v.Shot("varn-single-week-zero");
}

// "Upload Data" clicked again and again: the log shows its newest line each time, also once long
// lines bring a scroll bar; with the e-mail box emptied by keys it goes on with the last look-up's
// answer.
TEST(ReportsByHand, TeskavonLogShowsItsNewestLine) {
    ByHand<ReportsViewer> v;
    v.ctx->openUrl = [](const std::string &) { return true; };
    v.form->resize(1024, 768);
    v.Tab("Teskavon");
    TTeskavonTab *tab = v.reports->findChild<TTeskavonTab *>();
    ASSERT_TRUE(tab);
    auto server = std::make_shared<FakeSqlServer>();
    server->handler = [](const std::string &, const std::vector<SqlValue> &) { // no member of that name
        SqlResult r;
        r.ok = true;
        return r;
    };
    tab->SetClientFactory(FakeSqlFactory(server));
    test::WriteTextFile(tab->SettingsPath(),
                        "[AnalyticsService]\r\nHost=127.0.0.1\r\nUser=u\r\nPassword=p\r\nDatabase=d\r\n");
    ::chmod(tab->SettingsPath().c_str(), 0600);
    tab->Edit3->setFocus();
    tab->Edit3->selectAll();
    QTest::keyClicks(tab->Edit3, "ann");
    tab->Edit4->setFocus();
    tab->Edit4->selectAll();
    QTest::keyClicks(tab->Edit4, "a@x");
    auto newestShown = [&] {
        QTextCursor end(tab->Memo->document());
        end.movePosition(QTextCursor::End);
        const QRect line = tab->Memo->cursorRect(end);
        return tab->Memo->viewport()->rect().contains(line.center());
    };
    // Not a member, does not join and does not confirm: the long line of the names comes first.
    auto upload = [&] {
        v.prompter.answers = {MessageAnswer::No, MessageAnswer::Ok};
        v.prompter.checks = {false};
        QTest::mouseClick(tab->Button3, Qt::LeftButton);
        for (int n = 0; n < 500 && tab->Busy(); ++n)
            QTest::qWait(5);
        QApplication::processEvents();
    };
    int rounds = 0;
    for (; rounds < 20 && tab->Memo->verticalScrollBar()->maximum() == 0; ++rounds) {
        upload();
        ASSERT_FALSE(tab->LogLines().empty());
        EXPECT_EQ(tab->LogLines().back(), "No Data Uploaded.");
        EXPECT_TRUE(newestShown()) << "round " << rounds;
    }
    ASSERT_GT(tab->Memo->verticalScrollBar()->maximum(), 0) << "the log never filled its box";
    upload();
    EXPECT_TRUE(newestShown());
    const size_t lookUps = server->CallsStarting("SELECT id, username").size();

    EXPECT_GT(tab->Memo->horizontalScrollBar()->maximum(), 0) << "the names' line is wider than the box";

    // The e-mail box emptied: the warning, then the last look-up's answer (no member).
    tab->Edit4->setFocus();
    tab->Edit4->selectAll();
    QTest::keyClick(tab->Edit4, Qt::Key_Delete);
    ASSERT_TRUE(tab->Edit4->text().isEmpty());
    v.prompter.shown.clear();
    upload();
    std::vector<std::string> boxes;
    for (const auto &b : v.prompter.shown)
        boxes.push_back(b.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter your email",
                                               "It appears you are not a member, would you like to join?",
                                               "Check the Box to confirm the Username and Email."}));
    EXPECT_EQ(server->CallsStarting("SELECT id, username").size(), lookUps);
    EXPECT_EQ(tab->LogLines().back(), "No Data Uploaded.");
    EXPECT_TRUE(newestShown());
}

// "Save..." of the trend chart opens the file dialog with no file name, in a folder that is there,
// also for a user without a Documents folder (whose name the dialog would otherwise offer).
TEST(ReportsByHand, ChartSaveDialogOffersNoFileName) {
    ByHand<AnalyticsViewer> v;
    ASSERT_FALSE(IsDirectory(XdgUserDir("DOCUMENTS")));
    QtPrompter dialogs;
    v.ctx->prompter = &dialogs;
    v.Tab("Analytics", "Trend");
    QString name = "not seen", folder;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        name = edit ? edit->text() : "no name box";
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    poll.start(50);
    QTest::mouseClick(v.Find<QPushButton>("Button11"), Qt::LeftButton);
    EXPECT_EQ(name.toStdString(), "");
    EXPECT_TRUE(IsDirectory(folder.toStdString())) << folder.toStdString();
}

TEST(ReportsByHand, TeskavonButtonsAndBoxes) {
    ByHand<ReportsViewer> v;
    std::vector<std::string> urls;
    v.ctx->openUrl = [&](const std::string &url) {
        urls.push_back(url);
        return true;
    };
    v.Tab("Teskavon");
    TTeskavonTab *tab = v.reports->findChild<TTeskavonTab *>();
    ASSERT_TRUE(tab);
    // The service's boxes start at the tab's left edge: no empty panel before them.
    EXPECT_LT(tab->Edit3->mapTo(v.reports->PageControl1()->currentWidget(), QPoint()).x(), 40);
    test::WriteTextFile(tab->SettingsPath(),
                        "[AnalyticsService]\r\nHost=127.0.0.1\r\nUser=u\r\nPassword=p\r\nDatabase=d\r\n"
                        "WebHost=teskavon.example\r\n");
    ::chmod(tab->SettingsPath().c_str(), 0600);
    QTest::mouseClick(tab->Button2, Qt::LeftButton);
    EXPECT_EQ(urls, std::vector<std::string>{"https://teskavon.example/yuxo"});
    // The boxes keep what is typed as the users file's owner.
    tab->Edit3->clear();
    tab->Edit3->setFocus();
    QTest::keyClicks(tab->Edit3, "o'hara;--");
    EXPECT_EQ(v.ctx->OwnerName, "o'hara;--");
    tab->Edit4->clear();
    QTest::mouseClick(tab->Button3, Qt::LeftButton);
    if (tab->Button3->isEnabled()) { // the client library is there
        for (int n = 0; n < 500 && tab->Busy(); ++n)
            QTest::qWait(5);
        // The warning, then (no look-up yet) the question whether to join.
        ASSERT_GE(v.prompter.shown.size(), 2u);
        EXPECT_EQ(v.prompter.shown[v.prompter.shown.size() - 2].text, "Please enter your email");
        EXPECT_EQ(v.prompter.shown.back().text, "It appears you are not a member, would you like to join?");
    }
}

} // namespace
} // namespace wd
