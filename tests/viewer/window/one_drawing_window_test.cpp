// The whole window on one drawing of four users, Charts section open: the chart pane (footnote,
// thumbnail, printing, pictures), the access columns, and the history tree and folder report on
// paper and in text files. WENDRAKE_SCREENSHOT names a file
// to keep a picture of the window in, for a look by hand.
#include "viewer/main/window/wendrake_form.h"

#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/core/users.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/figures/chart_pane.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/main/figures/figures_pie.h"
#include "viewer/main/history/history_pane.h"
#include "viewer/picture_bytes.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace wd {
namespace {

// Gives an empty array when the file cannot be opened, so a missing output fails the startsWith
// and page checks instead of throwing.
QByteArray ReadAll(const std::string &path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "/Type /Page" also matches the start of every "/Type /Pages", so the tree nodes are subtracted.
// A file with one page tree and one page counts 2 − 1 = 1.
int PdfPages(const QByteArray &pdf) {
    return static_cast<int>(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
}

// Each test starts with one drawing of four users in "Project Alder", the window at 1400×900
// browsed to that folder, the Charts section open and the drawing selected.
class OneDrawingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = inst.MakeContext(clock, prompter);
        ASSERT_TRUE(InitViewerGlobals(*ctx));
        // The drawing's user data is written with the installation's own privacy code.
        const std::string code = ctx->common.settings.PrivacyCode;
        folder = inst.dir.File("Project Alder");
        std::filesystem::create_directories(folder);
        // The drawing carries a red preview picture.
        ASSERT_TRUE(test::WriteDrawing(folder + "/Site Plan.dwg",
                                       test::Drawing("AC1027", {{6, test::Png(80, 60, qRgb(220, 0, 0))}}),
                                       {{"ann", 5400, 7200, {"45420=(.3750-.4375)|"}},
                                        {"bob", 1800, 3600, {"45421=(.5000-.5208)|"}},
                                        {"cyd", 900, 900, {"45422=(.6000-.6104)|"}},
                                        {"dan", 600, 600, {}}},
                                       code));
        form = std::make_unique<TWendrakeForm>(*ctx);
        form->FormCreate({});
        form->resize(1400, 900);
        form->show();
        QApplication::processEvents();
        ExplorerArea *area = form->Explorer();
        ASSERT_TRUE(area->BrowseTo(folder));
        ShellListModel *m = area->FilesModel();
        ASSERT_EQ(m->rowCount(), 1);
        for (const char *user : {"ann", "bob", "cyd", "dan"})
            AddUser(*ctx, user); // known and active
        form->SpeedButton1Click(Section::Charts);
        area->FileList()->setCurrentIndex(m->index(0, 0));
        QApplication::processEvents();
        chart = form->Chart();
        ASSERT_NE(chart, nullptr);
    }

    test::ViewerInstall inst;
    FakeClock clock{EncodeDate(2024, 5, 8) + 0.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
    std::string folder;
    std::unique_ptr<TWendrakeForm> form;
    ChartPane *chart = nullptr;
};

// The footnote starts with an empty user line and ends with the file path. The date and
// last-access lines go between them, the date from the clock and the access line from cyd's day,
// the latest of the spans.
TEST_F(OneDrawingWindow, FootnoteFollowsTheOptions) {
    const std::string file = folder + "/Site Plan.dwg";
    EXPECT_EQ(chart->Pie()->Footnote(), (std::vector<std::string>{"", file}));
    EXPECT_EQ(chart->Pie()->Shown().size(), 2u) << "the document's edit and idle slices";
    chart->AddDate()->click();
    chart->AddLastAccessed()->click();
    EXPECT_EQ(
        chart->Pie()->Footnote(),
        (std::vector<std::string>{"", "Snapshot as of 5/8/2024", "Last Accessed by cyd on 5/10/2024", file}));
    // Typing changes the first line at once, without the figures.
    const int current = ctx->cache.CurrentDocIndex;
    // With no current entry, the typed first line still shows, so typing does not go through the
    // figures. The index is restored afterwards for the rest of the test.
    ctx->cache.CurrentDocIndex = -1;
    chart->Edit2KeyUp("Issued for tender");
    EXPECT_EQ(chart->Pie()->Footnote().front(), "Issued for tender");
    EXPECT_EQ(chart->Pie()->Footnote().size(), 4u);
    ctx->cache.CurrentDocIndex = current;
}

// Column 1 holds the user name and columns 5 to 7 the access values; rows without a name are
// skipped. ann's third value, 10:30 AM, is the end of her only span.
TEST_F(OneDrawingWindow, SummaryAccessColumnsFollowTheHistory) {
    QStandardItemModel *users = form->Explorer()->Figures()->UsersModel();
    std::map<std::string, std::vector<std::string>> access;
    for (int r = 0; r < users->rowCount(); ++r) {
        const std::string name = users->index(r, 1).data().toString().toStdString();
        if (!name.empty())
            for (int c = 5; c <= 7; ++c)
                access[name].push_back(users->index(r, c).data().toString().toStdString());
    }
    EXPECT_EQ(access["ann"], (std::vector<std::string>{"5/8/2024", "5/8/2024", "10:30 AM"}));
    EXPECT_EQ(access["cyd"][1], "5/10/2024");
    EXPECT_EQ(access["dan"], (std::vector<std::string>{"", "", ""})) << "no spans: empty, not a date";
    EXPECT_EQ(ctx->LastAccessSuffix, " on 5/10/2024");
}

TEST_F(OneDrawingWindow, ThumbnailFrameAndGradientInThePicture) {
    QImage plain = chart->ChartPicture();
    ASSERT_FALSE(plain.isNull());
    const QSize size = plain.size();
    // Sampled at the left edge, halfway down.
    EXPECT_EQ(plain.pixel(0, size.height() / 2), qRgb(255, 255, 255)) << "no frame without the thumbnail";

    chart->IncludeThumbnail()->click();
    ASSERT_EQ(chart->ThumbnailBitmap().size(), kChartThumbnailSize);
    const int current = ctx->cache.CurrentDocIndex;
    const QImage framed = chart->ChartPicture();
    EXPECT_EQ(ctx->cache.CurrentDocIndex, current) << "painting changes no current entry";
    EXPECT_EQ(framed.pixel(0, size.height() / 2), qRgb(0, 0, 0)) << "the frame";
    EXPECT_EQ(framed.pixel(size.width() - 6, size.height() / 2), qRgb(0, 0, 0));
    // The 80×60 red preview is fitted into the thumbnail area, which leaves white beside it while
    // its middle stays red.
    const QPoint at = PlanChartOverlay(framed.size(), kChartThumbnailSize).thumbnailAt;
    const QColor middle = framed.pixelColor(at + QPoint(128, 94));
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 30) << "the document's preview";
    EXPECT_EQ(framed.pixel(at + QPoint(5, 94)), qRgb(255, 255, 255)) << "white beside the fitted picture";

    chart->CheckBox8Click(true);
    chart->PegtopColorBox3Change(0x000000FF, 0x00FF0000); // red at the top, blue at the bottom
    EXPECT_TRUE(ctx->reg.GradientFill);
    EXPECT_EQ(ctx->reg.GradientTop, 0x000000FFu);
    const QImage gradient = chart->ChartPicture();
    // Sampled near the top-left corner and 12 rows above the bottom.
    const QColor top = gradient.pixelColor(3, 3), bottom = gradient.pixelColor(3, size.height() - 12);
    EXPECT_GT(top.red(), top.blue());
    EXPECT_GT(bottom.blue(), bottom.red());

    if (const char *keep = std::getenv("WENDRAKE_SCREENSHOT")) {
        EXPECT_TRUE(form->grab().save(keep));
    }
}

TEST_F(OneDrawingWindow, PrintsOnePageToPdf) {
    // The prompter has no printTo yet, so the dialog counts as cancelled and no file is written.
    chart->Button7Click(); // cancelled
    EXPECT_EQ(prompter.printDialogs, 1);
    const std::string pdf = inst.dir.File("chart.pdf");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    prompter.printTo = PrintSetup{"", pdf, 1};
    chart->Button7Click();
    const QByteArray bytes = ReadAll(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(PdfPages(bytes), 1);
    EXPECT_TRUE(bytes.contains("/Subtype /Image")) << "the chart goes as a picture";
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(OneDrawingWindow, SavesPicturesByTheChosenName) {
    // The dialog suggests the drawing's name without extension, with "label|pattern" filter pairs.
    chart->Button8Click(); // cancelled: nothing written
    ASSERT_EQ(prompter.fileQuestions.size(), 1u);
    const FileQuestion &q = prompter.fileQuestions[0];
    EXPECT_EQ(q.fileName, "Site Plan");
    EXPECT_EQ(q.filter, "JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(q.defaultExt, ".jpg");
    EXPECT_TRUE(q.save);
    EXPECT_TRUE(chart->SaveFolder().empty());

    const std::string out = inst.dir.File("out");
    std::filesystem::create_directories(out);
    // Answers are taken in order: an upper-case .JPG in out, a bitmap beside it, then a file in a
    // folder that does not exist.
    prompter.fileAnswers = {out + "/Site Plan.JPG", inst.dir.File("Site Plan.bmp"), out + "/missing/x.jpg"};
    chart->IncludeThumbnail()->click();
    chart->Button8Click();
    EXPECT_EQ(chart->SaveFolder(), out) << "a JPEG save moves the dialog's folder";
    EXPECT_TRUE(ReadAll(out + "/Site Plan.JPG").startsWith("\xFF\xD8"));
    EXPECT_EQ(chart->ThumbnailBitmap().size(), kChartThumbnailSize) << "the preview stays";
    chart->Button8Click();
    EXPECT_TRUE(ReadAll(inst.dir.File("Site Plan.bmp")).startsWith("BM"));
    EXPECT_EQ(chart->SaveFolder(), out) << "a bitmap save leaves it";
    EXPECT_TRUE(prompter.shown.empty());
    chart->Button8Click();
    ASSERT_EQ(prompter.shown.size(), 1u) << "a failed save is reported";
    EXPECT_EQ(prompter.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(chart->SaveFolder(), out);
}

TEST_F(OneDrawingWindow, HistoryTreeOnPaperAndInText) {
    QTreeView *tree = form->findChild<QTreeView *>("HistoryTree");
    form->SpeedButton1Click(Section::Files); // where the tree shows
    QApplication::processEvents();
    // The chosen font goes onto the history tree.
    prompter.fontTo = FontChoice{"DejaVu Sans", 14, true, false};
    form->Font1Click();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->font().pointSize(), 14);
    EXPECT_TRUE(tree->font().bold());

    const std::string pdf = inst.dir.File("tree.pdf");
    prompter.printTo = PrintSetup{"", pdf, 1};
    form->Print1Click();
    EXPECT_EQ(PdfPages(ReadAll(pdf)), 1);

    const std::string out = inst.dir.File("texts");
    std::filesystem::create_directories(out);
    prompter.fileAnswers = {out + "/history.txt", out + "/again.txt"};
    const QModelIndex root = tree->model()->index(0, 0);
    // Only ann's day is expanded, so hers is the only span line written to the text; bob's and
    // cyd's days give just their totals.
    tree->expand(tree->model()->index(0, 0, root)); // ann's day shows its span
    form->SaveToTextClick();
    ASSERT_EQ(prompter.fileQuestions.size(), 1u);
    EXPECT_EQ(prompter.fileQuestions[0].fileName, "Site Plan.txt");
    EXPECT_EQ(prompter.fileQuestions[0].filter, "*.txt|*.txt");
    EXPECT_EQ(prompter.fileQuestions[0].initialFolder, "");
    const std::string caption = folder + "/Site Plan.dwg";
    // bob's span .5000–.5208 of a day is 0.0208 × 86400 ≈ 1797 s, which is 00:29:57.
    EXPECT_EQ(ReadAll(out + "/history.txt").toStdString(),
              caption + "\r\n    ann  5/8/2024    Day Total Time: 01:30:00\r\n"
                        "      Begin: 09:00:00 am  -  End: 10:30:00 am - Time Elapsed: 01:30:00\r\n"
                        "    bob  5/9/2024    Day Total Time: 00:29:57\r\n"
                        "    cyd  5/10/2024    Day Total Time: 00:14:58\r\n\r\n");
    form->SaveToTextClick();
    EXPECT_EQ(prompter.fileQuestions[1].initialFolder, out) << "the folder is kept for next time";
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(OneDrawingWindow, FolderReportOnPaperAndInText) {
    const std::string pdf = inst.dir.File("report.pdf");
    prompter.printTo = PrintSetup{"", pdf, 1};
    form->PrintReport1Click();
    EXPECT_EQ(PdfPages(ReadAll(pdf)), 1);
    prompter.fileAnswers = {inst.dir.File("report.txt")};
    form->SaveToLogMemo();
    EXPECT_EQ(ReadAll(inst.dir.File("report.txt")).toStdString(),
              "Report Generated 5/8/2024\r\n" + folder +
                  ",Edit Time Hours,Total Time Hours,Percentage\r\nFolder Total,2.417,3.417,71%\r\n\r\n"
                  "Site Plan.dwg,2.417,3.417,71%\r\n");
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(OneDrawingWindow, PickersRebuildTheHourColumns) {
    form->SpeedButton1Click(Section::Files);
    QApplication::processEvents();
    auto *start = form->findChild<QTimeEdit *>("DayStart");
    auto *end = form->findChild<QTimeEdit *>("DayEnd");
    ASSERT_TRUE(start && end);
    struct Case {
        QTime start, end;
        int columns;
        const char *first;
    };
    // 8:00 to 17:00 counts the hours 8 through 17, giving 10 columns. 22:00 to 6:00 wraps through
    // midnight, giving 22, 23 and 0 to 6. Equal times give 25 columns, and 8:30 still heads its
    // first column at 8:00 AM.
    const Case cases[] = {{QTime(8, 0), QTime(17, 0), 10, "8:00 AM"},
                          {QTime(22, 0), QTime(6, 0), 9, "10:00 PM"}, // through midnight
                          {QTime(8, 30), QTime(8, 30), 25, "8:00 AM"}};
    auto *pane = static_cast<HistoryPane *>(form->HistoryPane());
    ASSERT_NE(pane, nullptr);
    for (const Case &c : cases) {
        start->setTime(c.start);
        end->setTime(c.end);
        EXPECT_EQ(pane->Columns().columns, c.columns) << c.first;
        EXPECT_EQ(HourHeaderText(pane->Columns(), 1), c.first);
        // DayStart is stored as a fraction of a day; 8:00 gives 0.3333.
        EXPECT_DOUBLE_EQ(ctx->reg.DayStart, c.start.msecsSinceStartOfDay() / 86400000.0);
    }
}

} // namespace
} // namespace wd
