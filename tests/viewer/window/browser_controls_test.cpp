// The file browser's controls on the started main window, used as a user uses them: the radio
// buttons of " Explorer View ", the filter box and its check box, the keys of the file list and the
// tree, the path combo, and the File menu's "Print File List"; the status bar follows.
#include "viewer/window/browser_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include <filesystem>

namespace wd {
namespace {

using test::BrowserWindow;

using Names = std::vector<std::string>;

TEST(BrowserControls, MostRecentShowsOnlyTheRecentDrawingsAndTheirFolders) {
    BrowserWindow w;
    w.ChooseInTree(w.alder);
    EXPECT_EQ(w.Listed(), (Names{"a.dwg", "b.dwg"}));
    auto *mostRecent = w.Find<QRadioButton>("MostRecent");
    ASSERT_TRUE(mostRecent->isEnabled());
    test::ClickBox(mostRecent);
    EXPECT_EQ(w.Listed(), (Names{"a.dwg"}));
    // The tree holds the recent document's folders only.
    EXPECT_TRUE(w.area->TreeModel()->IndexOfPath(w.alder).isValid());
    EXPECT_FALSE(w.area->TreeModel()->IndexOfPath(w.birch).isValid());

    test::ClickBox(w.Find<QRadioButton>("AllFiles"));
    EXPECT_EQ(w.area->CurrentFolder(), w.alder);
    EXPECT_EQ(w.Listed(), (Names{"a.dwg", "b.dwg"}));
    EXPECT_TRUE(w.area->TreeModel()->IndexOfPath(w.birch).isValid());
}

TEST(BrowserControls, ApplyFilterAndTheFilterBoxDecideWhatTheListShows) {
    BrowserWindow w;
    w.ChooseInTree(w.alder);
    auto *apply = w.Find<QCheckBox>("ApplyFilter");
    auto *edit = w.Find<QLineEdit>("FilterEdit");
    auto *lookUnder = w.Find<QComboBox>("LookUnder");
    EXPECT_EQ(edit->text(), "*.dwg");
    // Without the box the mask does nothing.
    edit->selectAll();
    QTest::keyClicks(edit, "*.txt");
    EXPECT_EQ(w.Listed(), (Names{"a.dwg", "b.dwg"}));

    test::ClickBox(apply);
    EXPECT_EQ(w.Listed(), (Names{"notes.txt"}));
    EXPECT_GE(lookUnder->findText("*.txt"), 0); // the mask joins the choices
    // "*.*" shows every file, names without a dot too.
    edit->selectAll();
    QTest::keyClicks(edit, "*.*");
    EXPECT_EQ(w.Listed(), (Names{"a.dwg", "b.dwg", "notes.txt", "plain"}));

    // "Look Under" puts its choice into the box, which the list follows.
    lookUnder->setFocus();
    lookUnder->setCurrentIndex(lookUnder->findText("*.*"));
    QTest::keyClick(lookUnder, Qt::Key_Down); // "*.dwg", the first monitored extension
    EXPECT_EQ(edit->text(), "*.dwg");
    EXPECT_EQ(w.Listed(), (Names{"a.dwg", "b.dwg"}));

    edit->selectAll();
    QTest::keyClicks(edit, "*.txt");
    test::ClickBox(apply); // off: the monitored extensions again
    EXPECT_EQ(w.Listed(), (Names{"a.dwg", "b.dwg"}));
}

TEST(BrowserControls, TheStatusBarCountsTheListedAndTheTimedCheckedFiles) {
    BrowserWindow w;
    w.ChooseInTree(w.alder);
    EXPECT_EQ(w.viewer.form->StatusText(0), "2 Filtered Files");
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("FolderTotal"));
    EXPECT_EQ(w.viewer.form->StatusText(1), "0 Timed Files (Checked) in This Folder ");
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("IncludeSubDirs"));
    EXPECT_EQ(w.viewer.form->StatusText(1),
              "0 Timed Files (Checked) in This Folder   0 Timed Files (Checked) in All Folders");
    test::ClickBox(w.Find<QCheckBox>("TimedFilesOnly"));
    EXPECT_EQ(w.viewer.form->StatusText(0), "2 Filtered Files");
}

TEST(BrowserControls, F5ShowsWhatTheTimerAddedSince) {
    BrowserWindow w;
    w.ChooseInTree(w.alder);
    QTreeView *list = w.area->FileList();
    test::ClickRow(list, w.Row("a.dwg"));
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0), "1.00 Hrs.");
    // The timer adds 36 s to the drawing while the viewer is open (its store written anew).
    ASSERT_TRUE(std::filesystem::remove(w.alder + "/.wendrake/a.dwg.Wendrake4.dat"));
    ASSERT_TRUE(test::WriteDrawing(w.alder + "/a.dwg", "AC1027", {{"ann", 3636, 7236, {}}}, w.code));
    test::ClickRow(list, w.Row("b.dwg"));
    test::ClickRow(list, w.Row("a.dwg"));
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0), "1.00 Hrs."); // the cache still holds it
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(w.area->FocusedFilePath(), w.alder + "/a.dwg");
    EXPECT_EQ(w.area->Figures()->SummaryText(0, 0), "1.01 Hrs.");
    EXPECT_EQ(
        w.area->FilesModel()->index(w.Row("a.dwg").row(), ShellListModel::kShellColumns).data().toString(),
        "1.01 Hrs.");
}

TEST(BrowserControls, UpAndDownPutThePointerOnTheNextRow) {
    BrowserWindow w;
    w.ChooseInTree(w.alder);
    QTreeView *list = w.area->FileList();
    test::ClickRow(list, w.Row("a.dwg"));
    const QModelIndex first = list->currentIndex();
    const QRect row = list->visualRect(first);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->viewport()->mapFromGlobal(QCursor::pos()), QPoint(50, row.bottom() + 2));
    const QRect second = list->visualRect(list->currentIndex());
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->viewport()->mapFromGlobal(QCursor::pos()), QPoint(50, second.top() - 5));
    EXPECT_EQ(list->currentIndex().row(), first.row());
}

TEST(BrowserControls, AltTWalksThePictureAndAltCSilencesTheBeep) {
    BrowserWindow w;
    w.ChooseInTree(w.alder);
    QTreeView *list = w.area->FileList();
    test::ClickRow(list, w.Row("a.dwg"));
    EXPECT_TRUE(w.area->WarningBeep());
    QLabel *walker = w.area->WalkImage();
    const QPoint start = walker->pos();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(walker->isVisible());
    EXPECT_FALSE(w.area->WarningBeep());
    int furthest = start.x();
    test::SpinUntil([&] {
        furthest = std::max(furthest, walker->x());
        return !walker->isVisible();
    });
    EXPECT_FALSE(walker->isVisible());
    EXPECT_GE(furthest, start.x() + list->width() - 20);
    EXPECT_EQ(walker->pos(), start);

    test::ClickRow(list, w.Row("b.dwg")); // a focus change switches the beep on again
    EXPECT_TRUE(w.area->WarningBeep());
    QTest::keyClick(list, Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(w.area->WarningBeep());
}

TEST(BrowserControls, APathTypedIntoTheComboAndTheTreesKeysChooseTheFolder) {
    BrowserWindow w;
    auto *combo = w.Find<QComboBox>("PathCombo");
    QLineEdit *line = combo->lineEdit();
    line->selectAll();
    QTest::keyClicks(line, QString::fromStdString(w.birch));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(w.area->CurrentFolder(), w.birch);
    EXPECT_EQ(w.Listed(), (Names{"c.dwg"}));
    EXPECT_EQ(w.area->FolderTree()->currentIndex(), w.area->TreeModel()->IndexOfPath(w.birch));

    // Up from "birch" is "alder": the keyboard chooses it as a click does.
    QTreeView *tree = w.area->FolderTree();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(w.area->CurrentFolder(), w.alder);
    EXPECT_EQ(w.Listed(), (Names{"a.dwg", "b.dwg"}));
}

Qt::CheckState Mark(const QModelIndex &index) {
    return static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
}

// A folder ticked in the tree checks every file below it, also in folders opened only later: they
// count in "Folder Total:" and "Include Sub-Dirs" as files ticked by hand do; a sub-folder unticked
// again does not count.
TEST(BrowserControls, FilesCheckedThroughATickedFolderCountInTheTotals) {
    BrowserWindow w;
    const std::string gamma = w.root + "/gamma";
    std::filesystem::create_directories(gamma + "/deep/deeper");
    std::filesystem::create_directories(gamma + "/off");
    const struct {
        const char *file, *user;
        int edit;
    } drawings[] = {{"/g.dwg", "ann", 600},
                    {"/deep/d.dwg", "bob", 1200},
                    {"/deep/deeper/x.dwg", "ann", 1800},
                    {"/off/o.dwg", "bob", 3600}};
    for (const auto &d : drawings)
        ASSERT_TRUE(test::WriteDrawing(gamma + d.file, "AC1027", {{d.user, d.edit, 2 * d.edit, {}}}, w.code));
    QTreeView *tree = w.area->FolderTree();
    test::ClickItemCheck(tree, w.area->TreeModel()->IndexOfPath(gamma));
    test::ClickItemCheck(tree, w.area->TreeModel()->IndexOfPath(gamma + "/off"));
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("FolderTotal"));

    w.ChooseInTree(gamma + "/deep/deeper");
    EXPECT_EQ(Mark(w.Row("x.dwg")), Qt::Checked);
    EXPECT_EQ(w.area->Figures()->SummaryText(1, 0), "0.50 Hrs.");
    EXPECT_EQ(w.viewer.form->StatusText(1), "1 Timed Files (Checked) in This Folder ");

    w.ChooseInTree(gamma);
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("IncludeSubDirs"));
    EXPECT_EQ(w.viewer.form->StatusText(1),
              "1 Timed Files (Checked) in This Folder   3 Timed Files (Checked) in All Folders");
    EXPECT_EQ(w.area->Figures()->SummaryText(2, 0), "1.00 Hrs."); // 600 + 1200 + 1800 s
}

// A folder made while the viewer runs, opened through the path box: the tree shows it selected,
// and its marks stay in the list and in the totals across a "Most Recent" visit.
TEST(BrowserControls, AFolderMadeWhileTheViewerRunsOpensThroughThePathBox) {
    BrowserWindow w;
    w.ChooseInTree(w.alder); // the tree has listed the folder that gets a new one
    const std::string cedar = w.root + "/cedar";
    std::filesystem::create_directories(cedar);
    ASSERT_TRUE(test::WriteDrawing(cedar + "/e.dwg", "AC1027", {{"ann", 900, 1800, {}}}, w.code));
    ASSERT_TRUE(test::WriteDrawing(cedar + "/f.dwg", "AC1027", {{"bob", 300, 300, {}}}, w.code));
    QLineEdit *line = w.Find<QComboBox>("PathCombo")->lineEdit();
    line->selectAll();
    QTest::keyClicks(line, QString::fromStdString(cedar));
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_EQ(w.area->CurrentFolder(), cedar);
    const QModelIndex node = w.area->TreeModel()->IndexOfPath(cedar);
    ASSERT_TRUE(node.isValid()) << "the new folder is in the tree";
    EXPECT_EQ(w.area->FolderTree()->currentIndex(), node);
    EXPECT_TRUE(w.area->FolderTree()->visualRect(node).isValid()) << "shown, its parents open";

    test::ClickItemCheck(w.area->FileList(), w.Row("e.dwg"));
    test::ClickBox(w.area->Figures()->findChild<QCheckBox *>("FolderTotal"));
    ASSERT_EQ(w.area->Figures()->SummaryText(1, 0), "0.25 Hrs.");
    EXPECT_EQ(Mark(node), Qt::PartiallyChecked);

    test::ClickBox(w.Find<QRadioButton>("MostRecent"));
    test::ClickBox(w.Find<QRadioButton>("AllFiles"));
    ASSERT_EQ(w.area->CurrentFolder(), cedar);
    EXPECT_EQ(Mark(w.Row("e.dwg")), Qt::Checked);
    EXPECT_EQ(Mark(w.Row("f.dwg")), Qt::Unchecked);
    EXPECT_EQ(Mark(w.area->TreeModel()->IndexOfPath(cedar)), Qt::PartiallyChecked);
    EXPECT_EQ(w.area->Figures()->SummaryText(1, 0), "0.25 Hrs.");
    EXPECT_EQ(w.viewer.form->StatusText(1), "1 Timed Files (Checked) in This Folder ");
}

TEST(BrowserControls, PrintFileListFromTheFileMenu) {
    BrowserWindow w;
    w.ChooseInTree(w.alder);
    const std::string pdf = w.viewer.inst.dir.File("list.pdf");
    w.viewer.prompter.printTo = PrintSetup{"", pdf, 1};
    ASSERT_TRUE(test::ClickMenuItem(*w.viewer.form, "File", "Print File List"));
    EXPECT_EQ(w.viewer.prompter.printDialogs, 1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);
}

} // namespace
} // namespace wd

namespace wd {
namespace {

TEST(BrowserControls, TheThumbnailPaneTakesItsWidthBackWhenTheWindowGrows) {
    test::BrowserWindow w;
    w.ChooseInTree(w.alder);
    // A narrow window squeezes the side panes; a wide one gives them their widths back.
    w.viewer.form->resize(1010, 710);
    test::SpinUntil([&] { return w.viewer.form->SizeMoveSettled(); });
    w.viewer.form->resize(1366, 740);
    test::SpinUntil([&] { return w.viewer.form->SizeMoveSettled(); });
    EXPECT_EQ(w.area->ThumbnailPane()->width(), w.viewer.ctx->reg.PreviewBar);
    EXPECT_EQ(w.area->FolderTreePane()->width(), w.viewer.ctx->reg.TreeWidth);
    QListView *thumbs = w.area->ThumbnailView();
    ASSERT_TRUE(thumbs->isVisible());
    ASSERT_GT(w.area->ThumbnailSize(), 0);
    QApplication::processEvents();
    for (int r = 0; r < w.area->FilesModel()->rowCount(); ++r) {
        const QRect item = thumbs->visualRect(w.area->FilesModel()->index(r, 0));
        EXPECT_LE(item.right(), thumbs->viewport()->width()) << r;
        EXPECT_GE(item.left(), 0) << r;
    }
}

} // namespace
} // namespace wd
