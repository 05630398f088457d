// The history pane's controls in the started window, used with the mouse and keys: the pop-up menu
// of the tree and the hour grid, "Display Full History", the section buttons, the users a drawing
// brings, and the Session Report's day values with the round-up box.
#include "viewer/main/window/wendrake_form.h"

#include "components/hour_grid.h"
#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/shell_list_model.h"
#include "platform/files/file_utils.h"
#include "platform/text/format.h"
#include "shared/day_spans.h"
#include "shared/line_cipher.h"
#include "support/drawing_fixture.h"
#include "support/other_readers.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/core/users.h"
#include "viewer/sheet_cells.h"
#include "viewer/started_viewer.h"
#include "viewer/user_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

using test::StartedViewer;

constexpr int kDay = 45400; // 4/18/2024, before the started viewer's today

QDate DateOf(int serial) {
    return DateOfSerial(serial);
}

// A started, shown window on a folder holding plan1.dwg, whose store has the given users.
// The window at 1366 x 768 once the second start-up stage has given it its stored size (fitted to
// the test's smaller screen).
void KeepSize(StartedViewer &v) {
    test::SpinUntil([&] { return v.form->DeferredStartupDone() && v.form->SizeMoveSettled(); });
    v.form->resize(1366, 768);
    test::SpinUntil([&] { return v.form->SizeMoveSettled(); });
}

struct DrawingInView {
    explicit DrawingInView(const std::vector<test::DrawingUser> &users, const std::string &usersFile = {})
        : v(usersFile, QSize(1366, 768)) {
        v.form->show();
        test::SpinUntil([&] { return v.form->SizeMoveSettled(); });
        folder = v.inst.dir.File("Project");
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(
            test::WriteDrawing(folder + "/plan1.dwg", "AC1027", users, v.ctx->common.settings.PrivacyCode));
        EXPECT_TRUE(v.form->Explorer()->BrowseTo(folder));
    }
    // Days picked on the calendar, as a drag over them tells the window (a chosen folder has its
    // first file in view already, so the pick is what redraws it).
    void PickDays(QDate first, QDate last) {
        RangeCalendar *calendar = v.form->Calendar();
        calendar->SetSelection(first, last);
        emit calendar->SelectionChanged(calendar->SelectionStart(), calendar->SelectionEnd());
        QApplication::processEvents();
    }
    // A click on the drawing's row in the file list.
    void ClickDrawing() {
        QTreeView *list = v.form->Explorer()->FileList();
        const QModelIndex row = v.form->Explorer()->FilesModel()->index(0, 0);
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        QApplication::processEvents();
    }
    void ClickSection(Section s) {
        QPushButton *b = v.form->SectionButton(s);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
    }
    HourGrid *Grid() const { return v.form->findChild<HourGrid *>("HourGrid"); }
    QTreeView *Tree() const { return v.form->findChild<QTreeView *>("HistoryTree"); }
    QString Root() const { return Tree()->model()->index(0, 0).data().toString(); }
    int DayNodes() const { return Tree()->model()->rowCount(Tree()->model()->index(0, 0)); }

    StartedViewer v;
    std::string folder;
};

// The menu a right click on the widget's viewport opens (the event the platform sends).
QMenu *RightClick(QAbstractScrollArea *w) {
    const QPoint at = w->viewport()->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w->viewport(), &e);
    QApplication::processEvents();
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QStringList ItemTexts(const QMenu *menu) {
    QStringList texts;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

void ClickItem(QMenu *menu, const QString &text) {
    for (QAction *a : menu->actions())
        if (a->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            QApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no item " << text.toStdString();
}

// The item reached with the arrow keys and taken with Return, as a user does without the mouse.
void KeyItem(QMenu *menu, const QString &text) {
    for (int i = 0; i < menu->actions().size() + 1; ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() && menu->activeAction()->text() == text) {
            QTest::keyClick(menu, Qt::Key_Return);
            QApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << "no item " << text.toStdString();
}

const std::string kAnnActive = "ann=Active|clRed|8.00|40.00|\n";

TEST(HistoryControls, TreeAndHourGridShareTheMenuWithTheHistoryReport) {
    DrawingInView d({{"ann", 3600, 3600, {std::to_string(kDay) + "=(.3750-.4167)|"}}}, kAnnActive);
    d.PickDays(DateOf(kDay), DateOf(kDay + 2));
    d.ClickDrawing();
    const QStringList items = {"Font...", "Print...", "Save to Text...", "Create History Report",
                               "Split Vertically"};
    for (QAbstractScrollArea *w :
         {static_cast<QAbstractScrollArea *>(d.Tree()), static_cast<QAbstractScrollArea *>(d.Grid())}) {
        QMenu *menu = RightClick(w);
        ASSERT_NE(menu, nullptr) << w->objectName().toStdString();
        EXPECT_EQ(ItemTexts(menu), items) << w->objectName().toStdString();
        QTest::keyClick(menu, Qt::Key_Escape);
        QApplication::processEvents();
    }
    ClickItem(RightClick(d.Grid()), "Create History Report");
    EXPECT_EQ(d.v.ctx->ShadowWorkbook.Active().name, "plan1.dwg_History");
    EXPECT_EQ(d.v.ctx->OpenSection, Section::Reports);
}

// The history report's day column reads as a clock does: 95 s of a day are "00:01".
TEST(HistoryControls, HistoryReportDayColumnIsTheDaysClockTime) {
    DrawingInView d({{"ann", 95, 95, {std::to_string(kDay) + "=(.3750-.3761)|"}}}, kAnnActive);
    d.PickDays(DateOf(kDay), DateOf(kDay + 2));
    d.ClickDrawing();
    ClickItem(RightClick(d.Tree()), "Create History Report");
    const WbSheet &sheet = d.v.ctx->ShadowWorkbook.Active();
    ASSERT_EQ(sheet.name, "plan1.dwg_History");
    EXPECT_EQ(CellDisplayText(sheet, 3, 2, "0.00"), "ann");
    EXPECT_EQ(CellDisplayText(sheet, 3, 4, "0.00"), "00:01");
}

// The tree's lines as "Save to Text..." writes them: the caption, then every node below an
// expanded one, day nodes indented four spaces and leaves so that "Begin" starts in column 7.
std::vector<std::string> ExpectedTextLines(const QTreeView *tree, const QString &caption) {
    std::vector<std::string> lines = {caption.toStdString()};
    const QAbstractItemModel *m = tree->model();
    const QModelIndex root = m->index(0, 0);
    if (tree->isExpanded(root))
        for (int r = 0; r < m->rowCount(root); ++r) {
            const QModelIndex day = m->index(r, 0, root);
            lines.push_back("    " + day.data().toString().toStdString());
            if (tree->isExpanded(day))
                for (int l = 0; l < m->rowCount(day); ++l) {
                    const std::string leaf = m->index(l, 0, day).data().toString().toStdString();
                    lines.push_back((leaf[0] == ' ' ? "     " : "      ") + leaf);
                }
        }
    lines.push_back("");
    return lines;
}

TEST(HistoryControls, FontFromTheMenuOfTreeAndGridChangesTheTreeAndStays) {
    DrawingInView d({{"ann", 3600, 3600, {std::to_string(kDay) + "=(.3750-.4167)|"}}}, kAnnActive);
    d.PickDays(DateOf(kDay), DateOf(kDay + 2));
    d.ClickDrawing();
    const struct {
        const char *from;
        FontChoice font;
    } cases[] = {{"tree", {"DejaVu Serif", 13, true, false}},
                 {"grid", {"DejaVu Sans Mono", 11, false, true}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        d.v.prompter.fontTo = c.font;
        const int before = d.v.prompter.fontDialogs;
        QAbstractScrollArea *w = std::string(c.from) == "tree" ? static_cast<QAbstractScrollArea *>(d.Tree())
                                                               : static_cast<QAbstractScrollArea *>(d.Grid());
        QMenu *menu = RightClick(w);
        ASSERT_NE(menu, nullptr);
        ClickItem(menu, "Font...");
        EXPECT_EQ(d.v.prompter.fontDialogs, before + 1);
        const auto same = [&c](const QFont &f) {
            return f.family().toStdString() == c.font.family && f.pointSize() == c.font.pointSize &&
                   f.bold() == c.font.bold && f.italic() == c.font.italic;
        };
        EXPECT_TRUE(same(d.Tree()->font())) << d.Tree()->font().toString().toStdString();
        // The tree is built again by a new range, another section and the way back.
        d.PickDays(DateOf(kDay), DateOf(kDay + 1));
        d.ClickSection(Section::Session);
        d.ClickSection(Section::Files);
        d.ClickDrawing();
        EXPECT_TRUE(same(d.Tree()->font())) << d.Tree()->font().toString().toStdString();
        EXPECT_TRUE(same(d.Tree()->viewport()->font()))
            << d.Tree()->viewport()->font().toString().toStdString();
    }
    // The printout is in the chosen font too.
    const std::string pdf = d.v.inst.dir.File("tree.pdf");
    d.v.prompter.printTo = PrintSetup{"", pdf, 1};
    d.v.prompter.fontTo = FontChoice{"DejaVu Serif", 12, true, false};
    ClickItem(RightClick(d.Tree()), "Font...");
    ClickItem(RightClick(d.Grid()), "Print...");
    const std::string printed = test::ReadTextFile(pdf);
    EXPECT_NE(printed.find("DejaVuSerif-Bold"), std::string::npos);
    // Every row can be read whole: the column is as wide as its widest row, and the tree scrolls
    // sideways to it.
    QTreeView *tree = d.Tree();
    tree->expandAll();
    QApplication::processEvents();
    const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    std::vector<QModelIndex> rows = {tree->model()->index(0, 0)};
    for (size_t i = 0; i < rows.size(); ++i)
        for (int r = 0; r < tree->model()->rowCount(rows[i]); ++r)
            rows.push_back(tree->model()->index(r, 0, rows[i]));
    ASSERT_GT(rows.size(), 2u);
    for (const QModelIndex &i : rows) {
        const QString text = i.data().toString();
        EXPECT_GE(tree->visualRect(i).width(), tree->fontMetrics().horizontalAdvance(text) + margin)
            << text.toStdString();
    }
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    // Cancelled, the font stays as it was.
    d.v.prompter.fontTo.reset();
    const QFont kept = d.Tree()->font();
    ClickItem(RightClick(d.Tree()), "Font...");
    EXPECT_EQ(d.Tree()->font(), kept);
}

// "Print..." in a large font: the lines longer than a column wrap inside it, so every word of the
// caption, the root, the days and the spans is on the page (pdftotext reads only what lies on one).
TEST(HistoryControls, PrintWrapsLongLinesOnThePage) {
    WD_REQUIRE_PROGRAM("pdftotext");
    DrawingInView d({{"ann", 5400, 5400, {std::to_string(kDay) + "=(.3750-.4167)|(.5625-.5833)|"}}},
                    kAnnActive);
    d.PickDays(DateOf(kDay), DateOf(kDay + 2));
    d.ClickDrawing();
    d.Tree()->expandAll();
    d.v.prompter.fontTo = FontChoice{"DejaVu Sans", 22, false, false};
    ClickItem(RightClick(d.Tree()), "Font...");
    const std::string pdf = d.v.inst.dir.File("tree.pdf");
    d.v.prompter.printTo = PrintSetup{"", pdf, 1};
    ClickItem(RightClick(d.Tree()), "Print...");
    std::string error;
    const std::string printed = test::PdfText(pdf, error);
    ASSERT_EQ(error, "");
    std::vector<std::string> lines = {d.v.form->ViewingFileText().toStdString()};
    const QAbstractItemModel *m = d.Tree()->model();
    std::vector<QModelIndex> nodes = {m->index(0, 0)};
    for (size_t i = 0; i < nodes.size(); ++i) {
        lines.push_back(nodes[i].data().toString().toStdString());
        for (int r = 0; r < m->rowCount(nodes[i]); ++r)
            nodes.push_back(m->index(r, 0, nodes[i]));
    }
    ASSERT_EQ(lines.size(), 5u); // caption, root, day, two spans
    int words = 0;
    for (const std::string &line : lines)
        for (size_t at = 0; at < line.size();) {
            const size_t end = std::min(line.find(' ', at), line.size());
            const std::string word = line.substr(at, end - at);
            at = end + 1;
            // A word longer than a column (the drawing's path) is cut where the column ends.
            if (word.empty() || word.size() > 12)
                continue;
            ++words;
            EXPECT_NE(printed.find(word), std::string::npos) << word << " of \"" << line << "\"";
        }
    EXPECT_GT(words, 30);
}

TEST(HistoryControls, SaveToTextFromTheMenuWritesTheTreesLines) {
    DrawingInView d({{"ann", 5400, 5400, {std::to_string(kDay) + "=(.3750-.4167)|(.5625-.5833)|"}}},
                    kAnnActive);
    d.PickDays(DateOf(kDay), DateOf(kDay + 2));
    d.ClickDrawing();
    QTreeView *tree = d.Tree();
    // Root and day opened as a user opens them, so the file holds the leaves too.
    tree->collapseAll();
    tree->expand(tree->model()->index(0, 0));
    tree->expand(tree->model()->index(0, 0, tree->model()->index(0, 0)));
    const std::string out = d.v.inst.dir.File("out");
    std::filesystem::create_directories(out);
    for (const char *from : {"tree", "grid"}) {
        SCOPED_TRACE(from);
        const std::string path = out + "/" + from + ".txt";
        d.v.prompter.fileAnswers = {path};
        // From the tree with the mouse, from the grid with the keys.
        if (std::string(from) == "tree")
            ClickItem(RightClick(d.Tree()), "Save to Text...");
        else
            KeyItem(RightClick(d.Grid()), "Save to Text...");
        ASSERT_FALSE(d.v.prompter.fileQuestions.empty());
        EXPECT_EQ(d.v.prompter.fileQuestions.back().fileName, "plan1.txt");
        const std::vector<std::string> want = ExpectedTextLines(tree, d.v.form->ViewingFileText());
        ASSERT_EQ(want.size(), 5u); // caption, day, two leaves, the final empty line
        std::string text = test::ReadTextFile(path);
        std::vector<std::string> got;
        for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
            got.push_back(text.substr(at, nl - at));
        for (std::string &l : got)
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
        EXPECT_EQ(got, want) << text;
        EXPECT_EQ(got[2].find("Begin"), 6u);
        EXPECT_EQ(got[3].find("Begin"), 6u);
    }
    // The folder is offered again next time.
    d.v.prompter.fileAnswers = {};
    ClickItem(RightClick(d.Tree()), "Save to Text...");
    EXPECT_EQ(d.v.prompter.fileQuestions.back().initialFolder, out);
}

TEST(HistoryControls, SplitFromTheMenuTurnsThePaneAndIsKept) {
    DrawingInView d({{"ann", 3600, 3600, {std::to_string(kDay) + "=(.3750-.4167)|"}}}, kAnnActive);
    KeepSize(d.v);
    d.PickDays(DateOf(kDay), DateOf(kDay + 2));
    d.ClickDrawing();
    ASSERT_GT(d.Tree()->y(), d.Grid()->y());
    ClickItem(RightClick(d.Tree()), "Split Vertically");
    EXPECT_EQ(d.v.ctx->reg.SplitStyle, "Vertical");
    // The tree stands right of the grid, as wide as stored, and the grid's hours fill the rest.
    EXPECT_GT(d.Tree()->x(), d.Grid()->x() + d.Grid()->width() - 1);
    EXPECT_EQ(d.Tree()->y(), d.Grid()->y());
    EXPECT_EQ(d.Tree()->width(), d.v.ctx->reg.SplitWidth);
    EXPECT_EQ(ItemTexts(RightClick(d.Grid())).back(), "Split Horizontally");
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // Bars are drawn again for the new column width.
    ASSERT_EQ(d.Grid()->Bars().size(), 1u);
    // Kept through a section change and in the key at close.
    d.ClickSection(Section::Session);
    d.ClickSection(Section::Files);
    EXPECT_GT(d.Tree()->x(), d.Grid()->x());
    ClickItem(RightClick(d.Grid()), "Split Horizontally");
    EXPECT_EQ(d.v.ctx->reg.SplitStyle, "Horizontal");
    EXPECT_GT(d.Tree()->y(), d.Grid()->y());
    // A size the user dragged the tree to is kept through a turn and back.
    QSplitter *split = d.v.form->findChild<QSplitter *>("HistorySplitter");
    ASSERT_NE(split, nullptr);
    const int heightBefore = d.Tree()->height();
    test::DragSplitterHandle(split, 1, -40);
    const int dragged = d.Tree()->height();
    ASSERT_NEAR(dragged, heightBefore + 40, 2);
    ClickItem(RightClick(d.Grid()), "Split Vertically");
    ClickItem(RightClick(d.Grid()), "Split Horizontally");
    EXPECT_EQ(d.Tree()->height(), dragged);
    ClickItem(RightClick(d.Grid()), "Split Vertically");
    d.v.form->close();
    const std::string key = test::ReadTextFile(d.v.KeyFile());
    EXPECT_NE(key.find("Split=string:Vertical"), std::string::npos) << key;
    // The next start lays the pane out so.
    StartedViewer next({}, QSize(1366, 768), [&key](test::ViewerInstall &inst, ViewerContext &) {
        test::WriteTextFile(inst.config + "/Ostra/Wendrake/Main Form.key", key);
    });
    next.form->show();
    test::SpinUntil([&] { return next.form->SizeMoveSettled(); });
    KeepSize(next);
    auto *tree = next.form->findChild<QTreeView *>("HistoryTree");
    auto *grid = next.form->findChild<HourGrid *>("HourGrid");
    EXPECT_GT(tree->x(), grid->x() + grid->width() - 1);
    EXPECT_EQ(tree->width(), next.ctx->reg.SplitWidth);
    ClickItem(RightClick(tree), "Split Horizontally");
    EXPECT_GT(tree->y(), grid->y());
    EXPECT_EQ(tree->height(), next.ctx->reg.SplitHeight);
}

// With no history to show the tree is empty, and the menu's outputs say so instead of writing a
// caption alone: at start with no file, and on the Session section without records (sample data
// declined).
TEST(HistoryControls, WithoutHistoryTheMenuSaysThereIsNoData) {
    StartedViewer v({}, QSize(1366, 768));
    v.form->show();
    test::SpinUntil([&] { return v.form->SizeMoveSettled(); });
    v.form->Calendar()->SetSelection(DateOf(kDay), DateOf(kDay + 3));
    auto *tree = v.form->findChild<QTreeView *>("HistoryTree");
    auto *grid = v.form->findChild<HourGrid *>("HourGrid");
    const std::string out = v.inst.dir.File("out.txt");
    const auto tryOutputs = [&](const char *where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(tree->model()->rowCount(), 0) << tree->model()->index(0, 0).data().toString().toStdString();
        const struct {
            QAbstractScrollArea *on;
            const char *item, *message;
        } cases[] = {{tree, "Save to Text...", "No data, select the date range in the calendar"},
                     {grid, "Print...", "No data to print. Select the date range in the calendar"}};
        for (const auto &c : cases) {
            v.prompter.shown.clear();
            v.prompter.fileAnswers = {out};
            v.prompter.printTo = PrintSetup{"", v.inst.dir.File("out.pdf"), 1};
            const size_t questions = v.prompter.fileQuestions.size();
            const int dialogs = v.prompter.printDialogs;
            ClickItem(RightClick(c.on), c.item);
            ASSERT_EQ(v.prompter.shown.size(), 1u) << c.item;
            EXPECT_EQ(v.prompter.shown[0].caption, "Wendrake Viewer Message.");
            EXPECT_EQ(v.prompter.shown[0].text, c.message);
            EXPECT_EQ(v.prompter.fileQuestions.size(), questions);
            EXPECT_EQ(v.prompter.printDialogs, dialogs);
        }
        EXPECT_FALSE(std::filesystem::exists(out));
    };
    tryOutputs("Files, no file");
    v.prompter.answers = {MessageAnswer::No};
    QPushButton *session = v.form->SectionButton(Section::Session);
    QTest::mouseClick(session, Qt::LeftButton, {}, session->rect().center());
    QApplication::processEvents();
    tryOutputs("Session, no records");
}

TEST(HistoryControls, CtrlPPrintsTheTreeFromTheKeyboard) {
    DrawingInView d({{"ann", 3600, 3600, {std::to_string(kDay) + "=(.3750-.4167)|"}}}, kAnnActive);
    d.PickDays(DateOf(kDay), DateOf(kDay));
    d.ClickDrawing();
    d.v.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.v.form.get()));
    for (QWidget *w : {static_cast<QWidget *>(d.Tree()), static_cast<QWidget *>(d.Grid())}) {
        const int before = d.v.prompter.printDialogs;
        w->setFocus();
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(d.v.prompter.printDialogs, before + 1) << w->objectName().toStdString();
    }
}

TEST(HistoryControls, DisplayFullHistoryShowsDaysOutsideTheRange) {
    DrawingInView d(
        {{"ann",
          7200,
          7200,
          {std::to_string(kDay) + "=(.3750-.4167)|", std::to_string(kDay + 9) + "=(.5000-.5417)|"}}},
        kAnnActive);
    d.PickDays(DateOf(kDay), DateOf(kDay));
    d.ClickDrawing();
    const std::string first = ShortDateText(kDay), last = ShortDateText(kDay + 9);
    EXPECT_NE(d.Root().toStdString().find("From: " + first + " To: " + first), std::string::npos)
        << d.Root().toStdString();
    EXPECT_EQ(d.DayNodes(), 1);
    auto *box = d.v.form->findChild<QCheckBox *>("CheckBox12");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Display Full History");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(box->isChecked());
    EXPECT_NE(d.Root().toStdString().find("From: " + first + " To: " + last), std::string::npos)
        << d.Root().toStdString();
    EXPECT_EQ(d.DayNodes(), 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(d.DayNodes(), 1);
}

TEST(HistoryControls, BackFromSessionTheFilesSectionShowsTheFocusedDrawing) {
    DrawingInView d({{"ann", 3600, 3600, {std::to_string(kDay) + "=(.3750-.4167)|"}}}, kAnnActive);
    test::WriteTextFile(d.v.inst.common + "/Sessions.dat",
                        EncipherLine("Zed" + std::to_string(kDay) + "=(.5000-.5417)|(.6000-.6500)|",
                                     "0000000001", d.v.ctx->common.settings.PrivacyCode) +
                            "\r\n");
    d.PickDays(DateOf(kDay), DateOf(kDay + 1));
    d.ClickDrawing();
    ASSERT_EQ(d.Grid()->Bars().size(), 1u);
    d.ClickSection(Section::Session);
    EXPECT_EQ(d.v.form->ViewingFileText(), "Sessions.dat");
    EXPECT_EQ(d.Grid()->Bars().size(), 2u);
    d.ClickSection(Section::Files);
    EXPECT_TRUE(d.v.form->ViewingFileText().endsWith("plan1.dwg"))
        << d.v.form->ViewingFileText().toStdString();
    ASSERT_EQ(d.Grid()->Bars().size(), 1u);
    EXPECT_EQ(d.Grid()->Bars()[0].color, QColor(Qt::red));
    EXPECT_TRUE(d.Root().startsWith("ann  From: ")) << d.Root().toStdString();
}

TEST(HistoryControls, UsersFoundOnlyInTheDrawingGetBarsAndTree) {
    // The users file knows the logon name; the store holds the full names.
    DrawingInView d({{"Ann Smith", 3600, 3600, {std::to_string(kDay) + "=(.3750-.4167)|"}},
                     {"Bob Jones", 1800, 1800, {std::to_string(kDay + 1) + "=(.5000-.5208)|"}}},
                    "ann=Active|clRed|8.00|40.00|\n");
    d.PickDays(DateOf(kDay), DateOf(kDay + 1));
    d.ClickDrawing();
    EXPECT_EQ(FindUserStatusInArray(*d.v.ctx, "Ann Smith"), "Active");
    EXPECT_TRUE(FindUserInArray(*d.v.ctx, "Bob Jones"));
    EXPECT_EQ(d.Grid()->Bars().size(), 2u);
    EXPECT_EQ(d.DayNodes(), 2);
    auto *tabs = d.v.form->findChild<QTabBar *>("UserTabs");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(1), "Ann Smith");
}

TEST(HistoryControls, SampleUsersTakeTheirOwnColour) {
    StartedViewer v({}, QSize(1366, 768));
    v.form->show();
    double r = 0;
    v.form->SetSampleRandom([&r] { return r = r >= 0.9 ? 0 : r + 0.3; });
    v.form->Calendar()->SetSelection(DateOf(kDay), DateOf(kDay + 3));
    v.prompter.answers = {MessageAnswer::Yes};
    QPushButton *session = v.form->SectionButton(Section::Session);
    QTest::mouseClick(session, Qt::LeftButton, {}, session->rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(FindUserInArray(*v.ctx, "Sample User1"));
    EXPECT_EQ(v.ctx->UserTable[static_cast<size_t>(v.ctx->SelectedUserIndex)].Color, 0x00C48861u);
    auto *tabs = v.form->findChild<QTabBar *>("UserTabs");
    int sampleTab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Sample User2")
            sampleTab = i;
    ASSERT_GE(sampleTab, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(sampleTab).center());
    QApplication::processEvents();
    auto *grid = v.form->findChild<HourGrid *>("HourGrid");
    ASSERT_FALSE(grid->Bars().empty());
    // $C48861 is blue 0xC4, green 0x88, red 0x61.
    EXPECT_EQ(grid->Bars()[0].color, QColor(0x61, 0x88, 0xC4));
}

TEST(HistoryControls, SessionReportDayValuesAreTheStoredSpansAndRoundUpSnaps) {
    StartedViewer v({}, QSize(1366, 768));
    v.form->show();
    v.ctx->reg.DisplayPrecision = 3;
    const std::string code = v.ctx->common.settings.PrivacyCode;
    // Ann: 26 s on the first day, 9:00-10:00 on the second; Bob gives the sheet its user tabs.
    std::string lines;
    int salt = 0;
    for (const std::string &l : {"Ann" + std::to_string(kDay) + "=(.5000-.5003)|",
                                 "Ann" + std::to_string(kDay + 1) + "=(.3750-.4167)|",
                                 "Bob" + std::to_string(kDay) + "=(.5000-.6000)|"})
        lines += EncipherLine(l, std::to_string(1000000000 + ++salt), code) + "\r\n";
    test::WriteTextFile(v.inst.common + "/Sessions.dat", lines);
    v.form->Calendar()->SetSelection(DateOf(kDay), DateOf(kDay + 6));
    QPushButton *session = v.form->SectionButton(Section::Session);
    QTest::mouseClick(session, Qt::LeftButton, {}, session->rect().center());
    QApplication::processEvents();
    const auto sheet = [&v] { return v.ctx->ShadowWorkbook.Active(); };
    ASSERT_EQ(test::Text(sheet(), 5, 1), "Ann");
    EXPECT_NEAR(test::Num(sheet(), 5, 5), .0003 * 24, 1e-9);
    EXPECT_NEAR(test::Num(sheet(), 5, 6), .0417 * 24, 1e-9);
    auto *roundTo = v.form->findChild<QSpinBox *>("RoundTo");
    ASSERT_NE(roundTo, nullptr);
    roundTo->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(roundTo, Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(roundTo->value(), 15);
    EXPECT_NEAR(test::Num(sheet(), 5, 5), .25, 1e-9);
    EXPECT_NEAR(test::Num(sheet(), 5, 6), 1.0, 1e-9);
}

// A Sessions.dat that is there but does not read is said by its name and why, on opening the
// Session section, not taken for a range without sessions.
TEST(HistoryControls, AnUnreadableSessionsFileIsSaidNotTakenForNoSessions) {
    StartedViewer v({}, QSize(1366, 768));
    v.form->show();
    const std::string sessions = v.inst.common + "/Session Log/Sessions.dat";
    std::filesystem::create_directories(sessions); // a folder in its place: it cannot be read
    QPushButton *session = v.form->SectionButton(Section::Session);
    QTest::mouseClick(session, Qt::LeftButton, {}, session->rect().center());
    QApplication::processEvents();
    ASSERT_FALSE(v.prompter.shown.empty());
    EXPECT_EQ(v.prompter.shown.back().text, sessions + " cannot be read: Is a directory.");
    for (const auto &box : v.prompter.shown)
        EXPECT_EQ(box.text.find("sample data"), std::string::npos) << "no samples for records that exist";

    // Once it reads again, the report is made.
    std::filesystem::remove(sessions);
    test::WriteTextFile(sessions, EncipherLine("Ann" + std::to_string(kDay) + "=(.5000-.6000)|", "1000000001",
                                               v.ctx->common.settings.PrivacyCode) +
                                      "\r\n");
    v.form->Calendar()->SetSelection(DateOf(kDay), DateOf(kDay + 6));
    QPushButton *files = v.form->SectionButton(Section::Files);
    QTest::mouseClick(files, Qt::LeftButton, {}, files->rect().center());
    QTest::mouseClick(session, Qt::LeftButton, {}, session->rect().center());
    QApplication::processEvents();
    EXPECT_TRUE(v.ctx->SessionReportMade);
    EXPECT_TRUE(v.ctx->SessionLinesUnreadable.empty());
}

// Work from 23:30 to 00:30: the timer splits it at midnight, and the new day's span starts at
// ".0000". A click on the drawing shows both days in the tree, the summary's last access and the
// File Details report.
TEST(HistoryControls, WorkAcrossMidnightShowsTheTimeAfterMidnight) {
    DrawingInView d(
        {{"ann",
          3600,
          3600,
          {std::to_string(kDay) + "=(.9792-.9999)|", std::to_string(kDay + 1) + "=(.0000-.0208)|"}}},
        kAnnActive);
    d.PickDays(DateOf(kDay), DateOf(kDay + 6));
    d.ClickDrawing();
    ASSERT_EQ(d.DayNodes(), 2) << d.Root().toStdString();
    const QModelIndex after = d.Tree()->model()->index(1, 0, d.Tree()->model()->index(0, 0));
    EXPECT_TRUE(after.data().toString().contains("4/19/2024    Day Total Time: 00:29:57"))
        << after.data().toString().toStdString();
    auto *grid = d.v.form->findChild<QTableView *>("SummaryGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->index(0, 6).data().toString(), "4/19/2024");
    EXPECT_EQ(grid->model()->index(0, 7).data().toString(), "12:29 AM");

    QPushButton *details = d.v.form->findChild<QPushButton *>("Button5");
    ASSERT_NE(details, nullptr);
    QTest::mouseClick(details, Qt::LeftButton, {}, details->rect().center());
    QApplication::processEvents();
    const WbSheet &sheet = d.v.ctx->ShadowWorkbook.Active();
    ASSERT_EQ(test::Text(sheet, 4, 1), "ann");
    EXPECT_NEAR(test::Num(sheet, 4, 5), .0207 * 24, 1e-9);
    EXPECT_NEAR(test::Num(sheet, 4, 6), .0208 * 24, 1e-9);
}

// One user on two displays: each timer writes its own session spans into the user's day line.
// The Session Report, the tree's day and the history report count each second of the day once.
TEST(HistoryControls, SessionsOfOneUserOnTwoDisplaysCountEachSecondOnce) {
    StartedViewer v({}, QSize(1366, 768));
    v.form->show();
    const DateTime day = EncodeDate(2024, 4, 18);
    ASSERT_EQ(static_cast<int>(day), kDay);
    // Display 1 from 6:00 to 12:00; display 2 from 9:00 to 10:30 and from 12:00 to 15:00: the
    // user was at work from 6:00 to 15:00, 9 hours (the spans add up to 10.5).
    const auto record = [day](int h1, int m1, int h2, int m2) {
        return SessionRecordText("Ann", day + EncodeTime(h2, m2, 0, 0), day + EncodeTime(h1, m1, 0, 0),
                                 day + EncodeTime(h2, m2, 0, 0));
    };
    std::string ann = record(6, 0, 12, 0);
    for (const std::string &r : {record(9, 0, 10, 30), record(12, 0, 15, 0)})
        ann = MergeSessionSpan(ann, r).value_or(ann);
    ASSERT_EQ(ann, "Ann" + std::to_string(kDay) + "=(.2500-.5000)|(.3750-.4375)|(.5000-.6250)|");
    const std::string code = v.ctx->common.settings.PrivacyCode;
    test::WriteTextFile(
        v.inst.common + "/Sessions.dat",
        EncipherLine(ann, "1000000001", code) + "\r\n" +
            EncipherLine("Bob" + std::to_string(kDay) + "=(.5000-.6000)|", "1000000002", code) + "\r\n");
    v.form->Calendar()->SetSelection(DateOf(kDay), DateOf(kDay + 6));
    QPushButton *session = v.form->SectionButton(Section::Session);
    QTest::mouseClick(session, Qt::LeftButton, {}, session->rect().center());
    QApplication::processEvents();

    const WbSheet &report = v.ctx->ShadowWorkbook.Active();
    ASSERT_EQ(test::Text(report, 5, 1), "Ann");
    EXPECT_NEAR(test::Num(report, 5, 5), 9.0, 1e-9);
    EXPECT_NEAR(test::Num(report, 4, 5), 9.0 + 2.4, 1e-9); // All Users: Ann and Bob
    auto *tree = v.form->findChild<QTreeView *>("HistoryTree");
    const QAbstractItemModel *m = tree->model();
    const QModelIndex root = m->index(0, 0);
    QStringList days;
    for (int r = 0; r < m->rowCount(root); ++r)
        days << m->index(r, 0, root).data().toString();
    EXPECT_TRUE(days.filter("Ann").filter("Day Total Time: 09:00:00").size() == 1)
        << days.join(" / ").toStdString();

    ClickItem(RightClick(tree), "Create History Report");
    const WbSheet &history = v.ctx->ShadowWorkbook.Active();
    ASSERT_EQ(history.name, "Session_History");
    ASSERT_EQ(test::Text(history, 3, 2), "Ann");
    EXPECT_NEAR(test::Num(history, 3, 3), 9.0, 1e-9);
    EXPECT_EQ(CellDisplayText(history, 3, 4, "0.00"), "09:00");
}

} // namespace
} // namespace wd
