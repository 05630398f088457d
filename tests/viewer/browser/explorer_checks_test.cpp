// The explorer's check boxes and pictures on screen (offscreen): marks made by clicking the boxes
// of the folder tree and the file list, a check list saved, cleared and loaded back; the thumbnail
// view showing a drawing's preview through the file list's own model and selection.
#include "viewer/main/browser/explorer_area.h"

#include "components/folder_tree_model.h"
#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "viewer/main/browser/explorer_checks.h"
#include "viewer/main/thumbnails/thumbnail_extract.h"
#include "viewer/main/thumbnails/thumbnail_icons.h"
#include "viewer/picture_bytes.h"
#include "viewer/user_input.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace wd {
namespace {

const std::string kCode = "QX7";

class ExplorerChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseDrawingsOf(ctx, kCode);
        for (const char *f : {"a/a1.dwg", "a/a2.dwg", "b/b1.dwg"}) {
            std::filesystem::create_directories(std::filesystem::path(dir.File(f)).parent_path());
            ASSERT_TRUE(test::WriteDrawing(dir.File(f), "AC1018", {{"Ann", 600, 1200, {}}}, kCode));
        }
        area = std::make_unique<ExplorerArea>(
            ctx, [] {}, nullptr);
        area->resize(1100, 600);
        area->show();
    }
    QModelIndex ListRow(const std::string &path) const {
        const auto &items = area->FilesModel()->Items();
        for (size_t r = 0; r < items.size(); ++r)
            if (items[r].path == path)
                return area->FilesModel()->index(static_cast<int>(r), 0);
        return {};
    }
    QModelIndex TreeNode(const std::string &path) const {
        const QModelIndex i = area->TreeModel()->IndexOfPath(path);
        area->FolderTree()->scrollTo(i);
        return i;
    }
    // A click on the box of the item, where the view's delegate looks for it.
    static void ClickBox(QAbstractItemView *view, const QModelIndex &index) {
        test::ClickItemCheck(view, index);
    }
    static Qt::CheckState Mark(const QModelIndex &index) {
        return static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    }
    bool Checked(const std::string &path) const { return ctx.CheckedFiles.IndexOf(path) >= 0; }

    test::TempDir dir;
    FrozenClock clock{46002.5};
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    std::unique_ptr<ExplorerArea> area;
};

TEST_F(ExplorerChecksTest, MarksByClickingSurviveACheckListSavedClearedAndLoaded) {
    const std::string a = dir.File("a"), b = dir.File("b");
    const std::string a1 = dir.File("a/a1.dwg"), a2 = dir.File("a/a2.dwg"), b1 = dir.File("b/b1.dwg");
    ASSERT_TRUE(area->BrowseTo(a));
    EXPECT_EQ(Mark(ListRow(a1)), Qt::Unchecked);
    EXPECT_EQ(Mark(TreeNode(a)), Qt::Unchecked);
    EXPECT_FALSE(area->TreeModel()->flags(area->TreeModel()->IndexOfPath("/")) & Qt::ItemIsUserCheckable)
        << "the root carries no mark";

    // A file of the list: its folder in the tree turns mixed, the file counts.
    ClickBox(area->FileList(), ListRow(a1));
    EXPECT_EQ(Mark(ListRow(a1)), Qt::Checked);
    EXPECT_EQ(Mark(ListRow(a2)), Qt::Unchecked);
    EXPECT_EQ(Mark(TreeNode(a)), Qt::PartiallyChecked);
    EXPECT_EQ(Mark(TreeNode(dir.Path())), Qt::PartiallyChecked);
    EXPECT_TRUE(Checked(a1));
    EXPECT_FALSE(Checked(a2));

    // A folder of the tree: its files count although the list does not show them.
    ClickBox(area->FolderTree(), TreeNode(b));
    EXPECT_EQ(Mark(TreeNode(b)), Qt::Checked);
    EXPECT_EQ(area->CurrentFolder(), a) << "a click on a box chooses no folder";
    EXPECT_TRUE(Checked(b1));
    EXPECT_TRUE(Checked(a1)) << "the list's mark stays";
    // The second file of a: the folder is checked as a whole.
    ClickBox(area->FileList(), ListRow(a2));
    EXPECT_EQ(Mark(TreeNode(a)), Qt::Checked);
    ClickBox(area->FileList(), ListRow(a2));
    EXPECT_EQ(Mark(TreeNode(a)), Qt::PartiallyChecked);
    EXPECT_FALSE(Checked(a2));

    const std::string ckl = dir.File("marks.ckl");
    prompter.fileAnswers = {ckl};
    ASSERT_TRUE(area->Checks()->SaveCheckList());
    ASSERT_TRUE(std::filesystem::is_regular_file(ckl));

    area->Button2Click(); // "Clear Checked"
    EXPECT_EQ(Mark(ListRow(a1)), Qt::Unchecked);
    EXPECT_EQ(Mark(TreeNode(a)), Qt::Unchecked);
    EXPECT_EQ(Mark(TreeNode(b)), Qt::Unchecked);
    EXPECT_TRUE(ctx.CheckedFiles.Empty());

    prompter.fileAnswers = {ckl};
    ASSERT_TRUE(area->Checks()->LoadCheckList());
    EXPECT_EQ(Mark(ListRow(a1)), Qt::Checked);
    EXPECT_EQ(Mark(ListRow(a2)), Qt::Unchecked);
    EXPECT_EQ(Mark(TreeNode(a)), Qt::PartiallyChecked);
    EXPECT_EQ(Mark(TreeNode(b)), Qt::Checked);
    EXPECT_TRUE(Checked(a1));
    EXPECT_TRUE(Checked(b1));
    EXPECT_FALSE(Checked(a2));

    // A file that is no check list changes no mark and says so.
    test::WriteTextFile(dir.File("bad.ckl"), "not a check list\n");
    prompter.fileAnswers = {dir.File("bad.ckl")};
    EXPECT_FALSE(area->Checks()->LoadCheckList());
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().icon, MessageIcon::Error);
    EXPECT_EQ(Mark(ListRow(a1)), Qt::Checked);
    EXPECT_TRUE(Checked(b1));
}

TEST_F(ExplorerChecksTest, AFolderOpenedLaterGivesItsChildrenItsMark) {
    std::filesystem::create_directories(dir.File("b/deep/er"));
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    ClickBox(area->FolderTree(), TreeNode(dir.File("b")));
    ASSERT_EQ(Mark(TreeNode(dir.File("b"))), Qt::Checked) << "the click reached the folder's box";
    // The sub-folder's node is created (and marked) when it is opened.
    EXPECT_EQ(Mark(TreeNode(dir.File("b/deep/er"))), Qt::Checked);
}

TEST_F(ExplorerChecksTest, TheThumbnailViewShowsADrawingsPreviewOnTheListsOwnRows) {
    const std::string drawing = dir.File("with preview.dwg");
    std::ofstream(drawing, std::ios::binary)
        << test::Drawing("AC1018", {{2, test::Dib(40, 20, qRgb(255, 0, 0), qRgb(0, 0, 255))}});
    const std::string plain = dir.File("a/a1.dwg"); // no preview: the placeholder stays
    ThumbnailState pane;
    pane.active = true;
    pane.size = 96;
    area->ApplyThumbnailRule(pane);
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    ASSERT_TRUE(area->BrowseTo(dir.File("a")));
    EXPECT_EQ(area->ThumbnailView()->model(), area->FilesModel());
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    const QModelIndex row = ListRow(drawing);
    ASSERT_TRUE(row.isValid());
    test::SpinUntil([&] { return area->Thumbnails()->HasPicture(drawing); });
    area->Thumbnails()->Loader().WaitForDone();
    QApplication::processEvents();
    const QImage expected = ExtractCadThumbnail(drawing, 96, false);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(row.data(Qt::DecorationRole).value<QPixmap>().toImage(),
              QPixmap::fromImage(expected).toImage());

    // On screen: the blue of the preview is painted inside the row's item.
    QListView *view = area->ThumbnailView();
    // A chosen folder selects its first file; the selection's highlight would tint the picture.
    view->selectionModel()->clearSelection();
    view->scrollTo(row);
    QApplication::processEvents();
    const QRect item = view->visualRect(row);
    const QImage shot = view->viewport()->grab().toImage();
    int blue = 0;
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y) == QColor(0, 0, 255))
                ++blue;
    EXPECT_GT(blue, 96 * 40 / 2) << "the preview is drawn";
    if (const char *keep = std::getenv("WENDRAKE_SCREENSHOT")) {
        EXPECT_TRUE(area->grab().save(keep));
    }

    // The detail list keeps its rows one line high: the pictures are the thumbnail view's.
    EXPECT_LT(area->FileList()->visualRect(row).height(), 40);

    // One selection: a row chosen in the thumbnail view is the file list's current row.
    area->ThumbnailView()->setCurrentIndex(row);
    EXPECT_EQ(area->FileList()->currentIndex().row(), row.row());
    EXPECT_EQ(area->FocusedFilePath(), drawing);

    // Closing the pane stops the pictures.
    area->ApplyThumbnailRule(ThumbnailState{});
    EXPECT_FALSE(row.data(Qt::DecorationRole).isValid());
    (void)plain;
}

TEST_F(ExplorerChecksTest, SortingByTheHeaderKeepsTheFocusedFileSelectedInView) {
    for (int i = 0; i < 60; ++i)
        test::WriteTextFile(dir.File("many/p" + std::to_string(100 + i) + ".dwg"), "AC1018");
    ASSERT_TRUE(area->BrowseTo(dir.File("many")));
    QTreeView *list = area->FileList();
    const std::string focused = dir.File("many/p105.dwg");
    list->setCurrentIndex(ListRow(focused));
    list->clearSelection();
    list->scrollToTop();
    // Name, descending: the file moves far down.
    QHeaderView *header = list->header();
    const QPoint nameSection(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameSection);
    if (header->sortIndicatorOrder() == Qt::AscendingOrder)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameSection);
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QApplication::processEvents();
    const QModelIndex current = list->currentIndex();
    EXPECT_EQ(current.data(ShellListModel::PathRole).toByteArray().toStdString(), focused);
    EXPECT_TRUE(list->selectionModel()->isSelected(current));
    const QRect shown = list->visualRect(current);
    EXPECT_TRUE(list->viewport()->rect().contains(shown.center())) << "scrolled into view";
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace wd
