// The figures, the chart pane and the file list's time columns on the started main window, used as
// a user uses them: the pie's colours, "Format", the display settings of the key, the first start's
// day pickers, the close with the Options section open, the first file of a chosen folder and the
// chart's folder tab.
#include "platform/files/file_utils.h"
#include "viewer/main/figures/chart_pane.h"
#include "viewer/main/figures/figures_pie.h"
#include "viewer/main/window/lower_area.h"
#include "viewer/picture_bytes.h"
#include "viewer/text_fit.h"
#include "viewer/window/browser_window.h"

#include <QChart>
#include <QCheckBox>
#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <filesystem>

namespace wd {
namespace {

using test::BrowserWindow;

void ClickTab(QTabBar *tabs, int index) {
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QApplication::processEvents();
}

TEST(FiguresControls, ThePieTakesTheDefaultColourForEditAndEachUsersOwnColour) {
    BrowserWindow w;
    QTest::mouseClick(w.viewer.form->SectionButton(Section::Charts), Qt::LeftButton);
    w.ChooseInTree(w.alder);
    test::ClickRow(w.area->FileList(), w.Row("a.dwg"));
    FiguresPie *pie = w.viewer.form->Chart()->Pie();
    std::vector<PieSlice> slices = pie->Shown();
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].label, "Edit Time 50%");
    EXPECT_EQ(slices[0].color, w.viewer.ctx->reg.DefaultUserColor);
    EXPECT_EQ(slices[1].color, kSilver);

    auto *tabs = w.Find<QTabBar>("ChartTabs");
    ClickTab(tabs, ChartTabIndex(ChartTab::UsersEdit));
    test::ClickRow(w.area->FileList(), w.Row("b.dwg"));
    slices = pie->Shown();
    ASSERT_EQ(slices.size(), 1u);
    EXPECT_EQ(slices[0].label, "bob 100%");
    EXPECT_EQ(slices[0].color, 0x00FF0000u); // bob's colour in the users file
}

// "Populate" of Active History reads every recent document; back in Files, the figures, the
// history and File Details are still those of the drawing in focus, not of the last one read.
TEST(FiguresControls, ActiveHistoryLeavesTheFocusedDrawingsFiguresAndDetails) {
    BrowserWindow w;
    w.viewer.form->show();
    w.ChooseInTree(w.birch);
    test::ClickRow(w.area->FileList(), w.Row("c.dwg"));
    ASSERT_EQ(w.area->Figures()->SummaryText(0, 0), "0.02 Hrs.");
    const auto clickSection = [&w](Section s) {
        QPushButton *b = w.viewer.form->SectionButton(s);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
    };
    clickSection(Section::Reports);
    QTest::mouseClick(w.Find<QPushButton>("Button1"), Qt::LeftButton); // Populate: reads alder/a.dwg
    QApplication::processEvents();
    clickSection(Section::Files);
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0).toStdString(), "0.02 Hrs.");
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 1).toStdString(), "0.02 Hrs.");
    test::ClickBox(w.Find<QPushButton>("Button5")); // File Details
    EXPECT_EQ(CellDisplayText(w.viewer.ctx->ShadowWorkbook.Active(), 1, 1, "0.00"), "c.dwg");
}

// The Script Maker's "Create..." backs up the stores of the drawings it lists, reading each; the
// File Total is still the focused drawing's afterwards.
TEST(FiguresControls, TheScriptMakersBackupLeavesTheFocusedDrawingsFigures) {
    BrowserWindow w(test::kUsers, [](test::ViewerInstall &inst) {
        test::WriteTextFile(inst.config + "/Ostra/Wendrake/Main Form.key",
                            "Time Format=dword:0\nDisplay Script Maker=bool:1\n");
    });
    w.viewer.form->show();
    w.ChooseInTree(w.alder);
    for (const char *name : {"a.dwg", "b.dwg"})
        test::ClickItemCheck(w.area->FileList(), w.Row(name));
    test::ClickRow(w.area->FileList(), w.Row("a.dwg"));
    ASSERT_EQ(w.area->Figures()->SummaryText(0, 0).toStdString(), "1.00 Hrs.");
    w.viewer.prompter.fileAnswers = {w.root + "/run.scr"};
    // The list of drawings comes up as a modal dialog: its OK takes it.
    QTimer::singleShot(0, [] {
        if (auto *list = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            for (QPushButton *b : list->findChildren<QPushButton *>())
                if (b->text().remove('&') == "OK")
                    QTest::mouseClick(b, Qt::LeftButton);
    });
    QTest::mouseClick(w.Find<QPushButton>("Button18"), Qt::LeftButton); // Create...
    ASSERT_TRUE(std::filesystem::exists(w.root + "/run.scr"));
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("FolderTotal"));
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0).toStdString(), "1.00 Hrs.");
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 1).toStdString(), "2.00 Hrs.");
}

// "Include Sub-Dirs" reads every drawing below the folder; the File Total and the history stay
// the focused drawing's, not the last one read.
TEST(FiguresControls, IncludeSubDirsLeavesTheFocusedDrawingsFigures) {
    BrowserWindow w;
    const std::string sub = w.alder + "/sub";
    std::filesystem::create_directories(sub);
    ASSERT_TRUE(test::WriteDrawing(sub + "/s.dwg", "AC1027", {{"bob", 7200, 7200, {}}}, w.code));
    w.ChooseInTree(w.alder);
    test::ClickItemCheck(w.area->FolderTree(), w.area->TreeModel()->IndexOfPath(w.alder));
    test::ClickRow(w.area->FileList(), w.Row("a.dwg"));
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("FolderTotal"));
    ASSERT_EQ(w.area->Figures()->SummaryText(0, 0).toStdString(), "1.00 Hrs.");
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("IncludeSubDirs"));
    EXPECT_EQ(w.area->Figures()->SummaryText(2, 0).toStdString(), "3.50 Hrs."); // a, b and s
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0).toStdString(), "1.00 Hrs."); // a.dwg's own
    EXPECT_EQ(w.viewer.ctx->HistoryDocPath, w.alder + "/a.dwg");
}

TEST(FiguresControls, FormatChangesTheListTheFiguresAndTheChartTitleAtOnce) {
    BrowserWindow w;
    QTest::mouseClick(w.viewer.form->SectionButton(Section::Charts), Qt::LeftButton);
    w.ChooseInTree(w.alder);
    test::ClickRow(w.area->FileList(), w.Row("a.dwg"));
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0), "1.00 Hrs.");
    QRadioButton *days = nullptr;
    for (QRadioButton *r : w.viewer.form->findChildren<QRadioButton *>())
        if (r->text() == "Days")
            days = r;
    ASSERT_TRUE(days);
    test::ClickBox(days);
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0), "0 days, 01:00");
    EXPECT_EQ(
        w.area->FilesModel()->index(w.Row("a.dwg").row(), ShellListModel::kShellColumns).data().toString(),
        "0 days, 01:00");
    EXPECT_EQ(w.viewer.form->Chart()->Pie()->chart()->title(),
              "Document Elapsed Time - 0 days, 02:00<br>Document Edit Time - 0 days, 01:00");
}

TEST(FiguresControls, TheListFollowsTheDisplayPrecisionTheUsersStatusAndTheColumnOrder) {
    BrowserWindow w("ann=Active|$0000FF00|8.00|40.00|\r\nbob=Inactive|$00FF0000|8.00|40.00|\r\n",
                    [](test::ViewerInstall &inst) {
                        test::WriteTextFile(inst.config + "/Ostra/Wendrake/Main Form.key",
                                            "Time Format=dword:1\nDisplay Precision=dword:3\n");
                    });
    w.ChooseInTree(w.alder);
    test::ClickRow(w.area->FileList(), w.Row("a.dwg"));
    const int row = w.Row("a.dwg").row();
    const auto cell = [&](int r, int custom) {
        return w.area->FilesModel()->index(r, ShellListModel::kShellColumns + custom).data().toString();
    };
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0), "0 days, 01:00:00");
    EXPECT_EQ(cell(row, 0), "0 days, 01:00:00");
    EXPECT_EQ(cell(row, 1), "0 days, 02:00:00");
    EXPECT_EQ(cell(row, 4), "ann");
    EXPECT_EQ(cell(w.Row("b.dwg").row(), 4), "Non Active User");
    QHeaderView *header = w.area->FileList()->header();
    EXPECT_EQ(header->visualIndex(0), 0); // Name
    for (int custom : {0, 1, 2})
        EXPECT_EQ(header->visualIndex(ShellListModel::kShellColumns + custom), custom + 1);
    EXPECT_EQ(header->visualIndex(ShellListModel::kShellColumns + 4), 4); // "Last User"
    // Sorted by name, whatever order the folder gives.
    EXPECT_EQ(w.area->FilesModel()->Items()[0].name, "a.dwg");
}

TEST(FiguresControls, TheFirstStartsDayPickersShowEightToFive) {
    BrowserWindow w;
    auto *start = w.Find<QTimeEdit>("DayStart");
    auto *end = w.Find<QTimeEdit>("DayEnd");
    EXPECT_EQ(start->time(), QTime(8, 0));
    EXPECT_EQ(end->time(), QTime(17, 0));
    w.viewer.form->close();
    const std::string key = ReadFileBytes(w.viewer.KeyFile(), 1 << 20).value_or("");
    EXPECT_NE(key.find("DayEnd=binary:"), std::string::npos) << key;
    EXPECT_EQ(w.viewer.ctx->reg.DayEnd, 17.0 / 24.0);
}

TEST(FiguresControls, ClosingWithTheOptionsSectionOpenKeepsTheHistorysHeight) {
    BrowserWindow w;
    auto *split = w.Find<QSplitter>("MainSplitter");
    const int history = split->sizes().value(1);
    QTest::mouseClick(w.viewer.form->SectionButton(Section::Options), Qt::LeftButton);
    // With the desktop's fonts the page stretches the lower pane to what it needs.
    split->setSizes({split->sizes().value(0) - 237, history + 237});
    test::SpinUntil([&] { return w.viewer.form->SizeMoveSettled(); });
    ASSERT_GT(split->sizes().value(1), history);
    w.viewer.form->close();
    EXPECT_EQ(w.viewer.ctx->reg.History, history);
    const std::string key = ReadFileBytes(w.viewer.KeyFile(), 1 << 20).value_or("");
    EXPECT_NE(key.find("History=dword:" + std::to_string(history) + "\n"), std::string::npos) << key;
}

TEST(FiguresControls, AChosenFolderShowsItsFirstFile) {
    BrowserWindow w;
    w.ChooseInTree(w.alder);
    EXPECT_EQ(w.area->FocusedFilePath(), w.alder + "/a.dwg");
    EXPECT_EQ(w.viewer.form->ViewingFileText().toStdString(), w.alder + "/a.dwg");
    EXPECT_EQ(w.area->Figures()->UsersModel()->index(0, 1).data().toString(), "ann");
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0), "1.00 Hrs.");
}

TEST(FiguresControls, TheFocusedFilesPictureShowsAboveTheList) {
    BrowserWindow w;
    const std::string drawing = w.alder + "/p.dwg";
    ASSERT_TRUE(test::WriteDrawing(
        drawing, test::Drawing("AC1018", {{2, test::Dib(40, 20, qRgb(255, 0, 0), qRgb(0, 0, 255))}}),
        {{"ann", 60, 60, {}}}, w.code));
    w.ChooseInTree(w.alder);
    test::ClickRow(w.area->FileList(), w.Row("p.dwg"));
    const QPixmap shown = w.area->Figures()->PreviewImage()->pixmap();
    ASSERT_EQ(shown.size(), QSize(256, 188));
    const QImage image = shown.toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_GT(blue, 256 * 100 / 2);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)); // fitted: 256 x 128 in the middle
    test::ClickRow(w.area->FileList(), w.Row("a.dwg"));   // no picture of its own: white
    EXPECT_EQ(w.area->Figures()->PreviewImage()->pixmap().toImage().pixelColor(128, 94), QColor(Qt::white));
}

// Without a file in focus (a folder without drawings, a filter that hides the focused one) the
// preview is white again instead of keeping the last drawing's picture.
TEST(FiguresControls, ThePreviewGoesWhiteWhenNoFileIsInFocus) {
    BrowserWindow w;
    ASSERT_TRUE(test::WriteDrawing(
        w.alder + "/p.dwg",
        test::Drawing("AC1018", {{2, test::Dib(40, 20, qRgb(0, 0, 255), qRgb(0, 0, 255))}}),
        {{"ann", 60, 60, {}}}, w.code));
    std::filesystem::create_directories(w.root + "/empty");
    const auto blue = [&] {
        const QImage image = w.area->Figures()->PreviewImage()->pixmap().toImage();
        return !image.isNull() && image.pixelColor(128, 94) == QColor(0, 0, 255);
    };
    struct Case {
        const char *what;
        std::function<void()> leave; // takes the focus off the drawing
    } cases[] = {{"a folder without drawings", [&] { w.ChooseInTree(w.root + "/empty"); }},
                 {"a filter that hides the drawing", [&] {
                      auto *edit = w.Find<QLineEdit>("FilterEdit");
                      edit->selectAll();
                      QTest::keyClicks(edit, "*.txt");
                      test::ClickBox(w.Find<QCheckBox>("ApplyFilter"));
                  }}};
    for (const Case &c : cases) {
        w.ChooseInTree(w.alder);
        test::ClickRow(w.area->FileList(), w.Row("p.dwg"));
        ASSERT_TRUE(blue()) << c.what;
        c.leave();
        ASSERT_TRUE(w.area->FocusedFilePath().empty()) << c.what;
        EXPECT_FALSE(blue()) << c.what;
        EXPECT_EQ(w.area->Figures()->PreviewImage()->pixmap().toImage().pixelColor(128, 94),
                  QColor(Qt::white))
            << c.what;
    }
}

// The chart's two title lines stand one above the other, as the chart draws them.
TEST(FiguresControls, TheChartsTitleDrawsItsTwoLinesOneAboveTheOther) {
    BrowserWindow w;
    QTest::mouseClick(w.viewer.form->SectionButton(Section::Charts), Qt::LeftButton);
    w.ChooseInTree(w.alder);
    test::ClickRow(w.area->FileList(), w.Row("a.dwg"));
    FiguresPie *pie = w.viewer.form->Chart()->Pie();
    pie->viewport()->repaint();
    QApplication::processEvents();
    QGraphicsTextItem *title = nullptr;
    for (QGraphicsItem *item : pie->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            text && text->toPlainText().contains("Document Elapsed Time"))
            title = text;
    ASSERT_TRUE(title);
    const QStringList lines = title->toPlainText().replace(QChar::LineSeparator, '\n').split('\n');
    EXPECT_EQ(lines, (QStringList{"Document Elapsed Time - 2.00 Hrs.", "Document Edit Time - 1.00 Hrs."}));
    EXPECT_GE(title->boundingRect().height(), 2 * QFontMetricsF(pie->chart()->titleFont()).lineSpacing());
}

// "Include Thumbnail" draws the drawing's picture in the chart's bottom-right corner; the pie's
// legend stays readable beside it, on a 1366 x 768 screen and at the first-run size.
TEST(FiguresControls, TheChartsThumbnailLeavesTheLegendUncovered) {
    for (const QSize size : {QSize(1366, 740), QSize()}) {
        BrowserWindow w(test::kUsers, {}, size);
        ASSERT_TRUE(test::WriteDrawing(
            w.alder + "/p.dwg",
            test::Drawing("AC1018", {{2, test::Dib(40, 20, qRgb(255, 0, 0), qRgb(0, 0, 255))}}),
            {{"ann", 3600, 7200, {}}, {"bob", 600, 900, {}}}, w.code));
        QTest::mouseClick(w.viewer.form->SectionButton(Section::Charts), Qt::LeftButton);
        w.ChooseInTree(w.alder);
        test::ClickRow(w.area->FileList(), w.Row("p.dwg"));
        ChartPane *chart = w.viewer.form->Chart();
        test::ClickBox(chart->IncludeThumbnail());
        FiguresPie *pie = chart->Pie();
        // The first paint lays out the room for the thumbnail, the next one shows it.
        for (int paint = 0; paint < 3; ++paint) {
            pie->viewport()->repaint();
            QApplication::processEvents();
        }
        const QRect legend = pie->mapFromScene(pie->chart()->legend()->geometry()).boundingRect();
        const QRect thumbnail(PlanChartOverlay(pie->viewport()->size(), kChartThumbnailSize).thumbnailAt,
                              kChartThumbnailSize);
        EXPECT_GT(legend.width(), 20) << size.width();
        EXPECT_FALSE(legend.intersects(thumbnail))
            << "window " << w.viewer.form->width() << " wide: the legend " << legend.x() << "," << legend.y()
            << " " << legend.width() << "x" << legend.height() << " under the thumbnail at " << thumbnail.x()
            << "," << thumbnail.y();
    }
}

// With the file pane made as narrow as the splitter lets it, the figures under the summary grid
// ("Avg. Edit", "Avg. Total" and the folder's averages) stay inside their panel and readable: whole,
// or shortened with the whole text in their tool tip.
TEST(FiguresControls, TheFiguresStayInsideANarrowFilePane) {
    for (const char *format : {"Hours", "Days"}) {
        BrowserWindow w;
        w.ChooseInTree(w.alder);
        test::ClickRow(w.area->FileList(), w.Row("a.dwg"));
        // The folder's figures count the checked files.
        for (const char *name : {"a.dwg", "b.dwg"}) {
            const QRect row = w.area->FileList()->visualRect(w.Row(name));
            QTest::mouseClick(w.area->FileList()->viewport(), Qt::LeftButton, {},
                              QPoint(row.left() + 10, row.center().y()));
        }
        test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("FolderTotal"));
        for (QRadioButton *r : w.viewer.form->findChildren<QRadioButton *>())
            if (r->text() == format)
                test::ClickBox(r);
        QWidget *pane = w.area->Splitter()->widget(1);
        const int before = pane->width();
        test::DragSplitterHandle(w.area->Splitter(), 1, 900);
        ASSERT_LT(pane->width(), before) << "the drag narrowed the file pane";
        ASSERT_LE(pane->width(), pane->minimumSizeHint().width() + 1) << "down to its least width";
        FiguresArea *figures = w.area->Figures();
        ASSERT_EQ(figures->SummaryText(0, 3), "Avg. Edit");
        ASSERT_FALSE(figures->SummaryText(1, 3).isEmpty()) << "the folder's average edit time";
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < 5; ++c) {
                QLabel *label = figures->SummaryLabel(row, c);
                const QString whole = figures->SummaryText(row, c);
                const int end = label->x() + label->fontMetrics().horizontalAdvance(label->text());
                EXPECT_LE(end, label->parentWidget()->width())
                    << format << " " << row << "," << c << " \"" << label->text().toStdString()
                    << "\" past the edge";
                EXPECT_EQ(label->text().isEmpty(), whole.isEmpty()) << format << " " << row << "," << c;
                EXPECT_TRUE(label->text() == whole || label->toolTip() == whole)
                    << format << " " << row << "," << c << " shows \"" << label->text().toStdString() << "\"";
            }
        for (const test::TextMisfit &m : test::TextMisfits(figures))
            ADD_FAILURE() << format << ": " << m.where << " \"" << m.text << "\" needs " << m.need << ", has "
                          << m.have;
    }
}

// At 1366 x 768 the days figures under the grid show whole ("1 days, 04:31", with seconds at
// precision 3), as the grid's own cells do, and "Last Access" stays in view, also while the Script
// Maker makes the side column wider.
TEST(FiguresControls, DaysFiguresShowWholeUnderTheGridOnA1366x768Screen) {
    struct Case {
        int precision;
        bool scriptMaker;
    } cases[] = {{2, false}, {3, false}, {2, true}, {3, true}};
    for (const Case &c : cases) {
        const std::string what =
            "precision " + std::to_string(c.precision) + (c.scriptMaker ? ", Script Maker shown" : "");
        BrowserWindow w(
            test::kUsers,
            [&](test::ViewerInstall &inst) {
                test::WriteTextFile(
                    inst.config + "/Ostra/Wendrake/Main Form.key",
                    "Time Format=dword:1\nDisplay Precision=dword:" + std::to_string(c.precision) +
                        "\nDisplay Script Maker=bool:" + (c.scriptMaker ? "1" : "0") + "\n");
            },
            QSize(1366, 740));
        ASSERT_EQ(w.viewer.form->findChild<QWidget *>("ScriptMaker")->isVisible(), c.scriptMaker) << what;
        ASSERT_TRUE(test::WriteDrawing(
            w.alder + "/long.dwg", "AC1027",
            {{"ann", 102060, 175623, {"45420=(.3750-.4375)|"}}, {"bob", 600, 900, {"45654=(.9000-.9375)|"}}},
            w.code));
        w.ChooseInTree(w.alder);
        for (const char *name : {"a.dwg", "long.dwg"})
            test::ClickItemCheck(w.area->FileList(), w.Row(name));
        test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("FolderTotal"));
        test::ClickRow(w.area->FileList(), w.Row("long.dwg"));
        FiguresArea *figures = w.area->Figures();
        ASSERT_EQ(figures->SummaryText(0, 0), c.precision == 2 ? "1 days, 04:31" : "1 days, 04:31:00")
            << what;
        ASSERT_FALSE(figures->SummaryText(1, 4).isEmpty()) << what << ": the folder's average total";
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 5; ++col)
                EXPECT_EQ(figures->SummaryLabel(row, col)->text(), figures->SummaryText(row, col))
                    << what << ": row " << row << ", column " << col;
        QTableView *grid = figures->UsersGrid();
        QHeaderView *header = grid->horizontalHeader();
        EXPECT_LE(header->sectionViewportPosition(6) + header->sectionSize(6), grid->viewport()->width())
            << what << ": \"Last Access\" cut by the grid's edge";
        for (const test::TextMisfit &m : test::TextMisfits(figures))
            ADD_FAILURE() << what << ": " << m.where << " \"" << m.text << "\" needs " << m.need << ", has "
                          << m.have;
    }
}

// "First Access" and "Last Access" hold any date of their format from the start: a drawing last
// opened on 12/28 after one of 5/8 shows its date whole, and the columns do not jump.
TEST(FiguresControls, TheAccessColumnsHoldAnyDateWithoutJumping) {
    BrowserWindow w;
    ASSERT_TRUE(test::WriteDrawing(w.alder + "/may.dwg", "AC1027",
                                   {{"ann", 600, 900, {"45420=(.3750-.4375)|"}}}, w.code));
    ASSERT_TRUE(test::WriteDrawing(w.alder + "/december.dwg", "AC1027",
                                   {{"ann", 600, 900, {"45654=(.9000-.9375)|"}}}, w.code));
    test::ClickBox(w.viewer.form->findChild<QCheckBox *>("CheckBox12")); // "Display Full History"
    w.ChooseInTree(w.alder);
    QTableView *grid = w.area->Figures()->UsersGrid();
    test::ClickRow(w.area->FileList(), w.Row("may.dwg"));
    ASSERT_EQ(grid->model()->index(0, 6).data().toString(), "5/8/2024");
    const std::array<int, 3> before{grid->columnWidth(5), grid->columnWidth(6), grid->columnWidth(7)};
    test::ClickRow(w.area->FileList(), w.Row("december.dwg"));
    ASSERT_EQ(grid->model()->index(0, 6).data().toString(), "12/28/2024");
    EXPECT_EQ((std::array<int, 3>{grid->columnWidth(5), grid->columnWidth(6), grid->columnWidth(7)}), before);
    for (const test::TextMisfit &m : test::TextMisfits(grid))
        ADD_FAILURE() << m.where << " \"" << m.text << "\" needs " << m.need << ", has " << m.have;
}

// The summary grid at 1366 x 768 and at the first-run sizes: with short names the "User" column
// gives way, so that "Last Access" shows whole without scrolling sideways, or when even that is too
// little, as far as the row title under the column ("Include Sub-Dirs") lets it; a wider window or
// file pane gives the column its width back; a long name stays whole and the grid scrolls. What is
// stored at the close is the user's width: the design's, or the one dragged on the header.
TEST(FiguresControls, TheSummaryGridsColumnsFitThePaneAndTheUserColumnGivesWay) {
    struct Case {
        const char *what;
        QSize size;           // empty: the first-run size on the test's screen
        bool lastAccessWhole; // false: whole, or the "User" column as narrow as its texts let it be
        int drag;             // pixels the "User" column's border is dragged by before the close
    } cases[] = {{"1366 x 768", QSize(1366, 740), true, 0},
                 {"first run on 1366 x 768", QSize(1346, 748), false, 0},
                 {"first run", QSize(), false, 0},
                 {"dragged", QSize(1366, 740), true, 25}};
    for (const Case &c : cases) {
        BrowserWindow w(test::kUsers, {}, c.size);
        ASSERT_TRUE(test::WriteDrawing(
            w.alder + "/two.dwg", "AC1027",
            {{"ann", 3600, 7200, {"45420=(.3750-.4375)|"}}, {"bob", 600, 900, {"45654=(.9000-.9375)|"}}},
            w.code));
        const std::string longName = "Bartholomew Featherstonehaugh-Cholmondeley";
        ASSERT_TRUE(test::WriteDrawing(w.alder + "/long.dwg", "AC1027", {{longName, 600, 900, {}}}, w.code));
        test::ClickBox(w.viewer.form->findChild<QCheckBox *>("CheckBox12")); // "Display Full History"
        w.ChooseInTree(w.alder);
        test::ClickRow(w.area->FileList(), w.Row("two.dwg"));
        QTableView *grid = w.area->Figures()->UsersGrid();
        QHeaderView *header = grid->horizontalHeader();
        const auto rightEdge = [&](int column) {
            return header->sectionViewportPosition(column) + header->sectionSize(column);
        };
        const auto misfits = [&](const std::string &when) {
            for (const test::TextMisfit &m : test::TextMisfits(w.area->Figures()))
                ADD_FAILURE() << c.what << ", " << when << ": " << m.where << " \"" << m.text << "\" needs "
                              << m.need << ", has " << m.have;
        };
        ASSERT_EQ(grid->model()->index(1, 6).data().toString(), "12/28/2024") << c.what;
        EXPECT_LT(grid->columnWidth(1), 120) << c.what << ": the \"User\" column gave way";
        if (c.lastAccessWhole || rightEdge(6) <= grid->viewport()->width()) {
            EXPECT_LE(rightEdge(6), grid->viewport()->width())
                << c.what << ": \"Last Access\" cut by the grid's edge";
        } else {
            auto *title = w.area->Figures()->findChild<QCheckBox *>("IncludeSubDirs");
            EXPECT_EQ(title->width(), title->sizeHint().width()) << c.what << ": the column could give more";
        }
        misfits("short names");

        // A wider window: the column takes its width back.
        const QSize size = w.viewer.form->size();
        w.viewer.form->resize(1700, size.height());
        test::SpinUntil([&] { return w.viewer.form->SizeMoveSettled(); });
        QApplication::processEvents();
        EXPECT_EQ(grid->columnWidth(1), 120) << c.what << ": window " << w.viewer.form->width() << " wide";
        // The file pane narrowed and widened again with the splitter.
        test::DragSplitterHandle(w.area->Splitter(), 1, 300);
        EXPECT_LT(grid->columnWidth(1), 120) << c.what << ": a narrower file pane";
        test::DragSplitterHandle(w.area->Splitter(), 1, -300);
        EXPECT_EQ(grid->columnWidth(1), 120) << c.what << ": the file pane as wide as before";
        w.viewer.form->resize(size);
        test::SpinUntil([&] { return w.viewer.form->SizeMoveSettled(); });
        QApplication::processEvents();
        EXPECT_LT(grid->columnWidth(1), 120) << c.what << ": narrower again";

        // A long name: whole, and the grid scrolls sideways.
        test::ClickRow(w.area->FileList(), w.Row("long.dwg"));
        ASSERT_EQ(grid->model()->index(0, 1).data().toString().toStdString(), longName);
        EXPECT_GE(grid->columnWidth(1),
                  grid->fontMetrics().horizontalAdvance(QString::fromStdString(longName)))
            << c.what;
        EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0) << c.what;
        misfits("a long name");

        test::ClickRow(w.area->FileList(), w.Row("two.dwg"));
        int stored = 120;
        if (c.drag) {
            // The border between "User" and "Edit Time", dragged with the mouse.
            const int y = header->height() / 2;
            const QPoint from(rightEdge(1) - 1, y), to(rightEdge(1) - 1 + c.drag, y);
            stored = grid->columnWidth(1) + c.drag;
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
            QMouseEvent move(QEvent::MouseMove, QPointF(to), header->viewport()->mapToGlobal(QPointF(to)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &move);
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
            ASSERT_EQ(grid->columnWidth(1), stored) << "the drag widened the column";
        }
        w.viewer.form->close();
        const std::string key = ReadFileBytes(w.viewer.KeyFile(), 1 << 20).value_or("");
        EXPECT_NE(key.find("Col1=dword:" + std::to_string(stored) + "\n"), std::string::npos)
            << c.what << key;
    }
}

TEST(FiguresControls, TheFolderTabShowsAsSoonAsFolderTotalIsTicked) {
    BrowserWindow w;
    QTest::mouseClick(w.viewer.form->SectionButton(Section::Charts), Qt::LeftButton);
    w.ChooseInTree(w.alder);
    auto *tabs = w.Find<QTabBar>("ChartTabs");
    EXPECT_FALSE(tabs->isTabVisible(ChartTabIndex(ChartTab::Folder)));
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("FolderTotal"));
    EXPECT_TRUE(tabs->isTabVisible(ChartTabIndex(ChartTab::Folder)));
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("IncludeSubDirs"));
    EXPECT_TRUE(tabs->isTabVisible(ChartTabIndex(ChartTab::FolderAndSubDirs)));
}

} // namespace
} // namespace wd

namespace wd {
namespace {

TEST(InformationControls, AboutTellsTheProgramsVersion) {
    test::BrowserWindow w;
    ASSERT_TRUE(test::ClickMenuItem(*w.viewer.form, "Information", "About..."));
    ASSERT_EQ(w.viewer.prompter.shown.size(), 1u);
    EXPECT_EQ(w.viewer.prompter.shown[0].text.rfind(std::string("WendrakeView ") + WENDRAKE_VERSION, 0), 0u)
        << w.viewer.prompter.shown[0].text;
    EXPECT_NE(std::string(WENDRAKE_VERSION), "");
}

} // namespace
} // namespace wd
