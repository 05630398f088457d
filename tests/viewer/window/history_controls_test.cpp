// The history pane's controls in the started window, used with the mouse and keys: the pop-up menu
// of the tree and the hour grid, "Display Full History", the section buttons, the users a drawing
// brings, and the Session Report's day values with the round-up box.
#include "viewer/main/window/wendrake_form.h"

#include "components/hour_grid.h"
#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/shell_list_model.h"
#include "platform/file_utils.h"
#include "platform/format.h"
#include "shared/line_cipher.h"
#include "support/drawing_fixture.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/core/users.h"
#include "viewer/sheet_cells.h"
#include "viewer/started_viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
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

} // namespace
} // namespace wd
