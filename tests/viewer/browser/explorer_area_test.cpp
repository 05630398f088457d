// The explorer on screen (offscreen): choosing a folder lists its drawings, loads their stores once,
// fills the custom columns and the user rows; the tree hides the time-store folder.
#include "viewer/main/browser/explorer_area.h"

#include "components/folder_tree_model.h"
#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "viewer/main/browser/file_columns.h"
#include "viewer/main/browser/file_list_print.h"
#include "viewer/main/browser/shell_browser.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/main/figures/figures_pie.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <tuple>

namespace wd {
namespace {

const std::string kCode = "QX7";

class Explorer : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseDrawingsOf(ctx, kCode);
        ASSERT_TRUE(test::WriteDrawing(
            dir.File("Plan A.dwg"), "AC1018",
            {{"Ann", 3600, 7200, {"46000=(.3750-.4000)|"}}, {"Bob", 1800, 1800, {"46001=(.5000-.5100)|"}}},
            kCode));
        ASSERT_TRUE(test::WriteDrawing(dir.File("odd|name\xE9.dwg"), "AC1024",
                                       {{"Cy", 900, 1800, {"46001=(.6000-.6100)|"}}}, kCode));
        ASSERT_TRUE(test::WriteDrawing(dir.File("notes.txt"), "text", {}, kCode));
        area = std::make_unique<ExplorerArea>(
            ctx, [] {}, nullptr);
        area->SetFiguresChanged([this] { ++figures; });
    }
    int RowOf(const std::string &name) const {
        const auto &items = area->FilesModel()->Items();
        for (size_t r = 0; r < items.size(); ++r)
            if (items[r].name == name)
                return static_cast<int>(r);
        return -1;
    }
    QString Cell(const std::string &name, const QString &column) const {
        ShellListModel *m = area->FilesModel();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == column)
                return m->index(RowOf(name), c).data().toString();
        return "<no column>";
    }

    test::TempDir dir;
    FrozenClock clock{46002.5};
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    std::unique_ptr<ExplorerArea> area;
    int figures = 0;
};

TEST_F(Explorer, ChoosingAFolderListsLoadsAndFillsColumns) {
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    EXPECT_EQ(area->FilesModel()->rowCount(), 2); // the text file and .wendrake are not listed
    ASSERT_GE(RowOf("odd|name\xE9.dwg"), 0);
    EXPECT_EQ(ctx.cache.AllDocsArray.size(), 2u);
    EXPECT_EQ(Cell("Plan A.dwg", "Edit Time"), "1.50 Hrs.");
    EXPECT_EQ(Cell("Plan A.dwg", "Elapsed Time"), "2.50 Hrs.");
    EXPECT_EQ(Cell("Plan A.dwg", "Dwg Version"), "Release 2004..2006");
    EXPECT_EQ(Cell("odd|name\xE9.dwg", "Edit Time"), "0.25 Hrs.");
    EXPECT_EQ(Cell("odd|name\xE9.dwg", "Last User"), "Cy");
    EXPECT_EQ(figures, 1);

    // The same choice again (the list refresh firing the click) loads nothing.
    EXPECT_FALSE(area->BrowseTo(dir.Path()));
    EXPECT_EQ(area->Loader().Loads(), 1);

    // Sorting by "Edit Time" puts the shorter time first.
    ShellListModel *m = area->FilesModel();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "Edit Time")
            m->sort(c, Qt::AscendingOrder);
    }
    EXPECT_EQ(RowOf("odd|name\xE9.dwg"), 0);

    // Focusing a drawing fills the user rows.
    area->FileList()->setCurrentIndex(m->index(RowOf("Plan A.dwg"), 0));
    EXPECT_EQ(area->FocusedFilePath(), dir.File("Plan A.dwg"));
    // The thumbnail view shows the same rows and the same selection.
    EXPECT_EQ(area->ThumbnailView()->model(), m);
    EXPECT_EQ(area->ThumbnailView()->currentIndex().row(), RowOf("Plan A.dwg"));
    QStandardItemModel *users = area->Figures()->UsersModel();
    EXPECT_EQ(users->index(0, 1).data().toString(), "Ann");
    EXPECT_EQ(users->index(0, 2).data().toString(), "1.00 Hrs.");
    EXPECT_EQ(users->index(1, 1).data().toString(), "Bob");

    // A picture of the pane; WENDRAKE_SCREENSHOT names a file to keep it in for a look by hand.
    area->resize(1100, 500);
    area->show();
    const QPixmap shot = area->grab();
    EXPECT_FALSE(shot.isNull());
    if (const char *keep = std::getenv("WENDRAKE_SCREENSHOT")) {
        EXPECT_TRUE(shot.save(keep));
    }
}

// A click on a column's header in the window orders the rows as the column compares them (equal
// values by name), a second click the other way; the focused file stays focused.
TEST_F(Explorer, HeaderClicksSortTheRowsByEachColumn) {
    const std::vector<std::pair<std::string, std::vector<test::DrawingUser>>> more = {
        {"b.dwg", {{"Ann", 900, 1800, {"46003=(.1000-.2000)|"}}}}, // Edit Time as "odd|name"
        {"C.dwg", {}},
        {"d.dwg", {{"Dee", 7200, 9000, {"46002=(.1000-.2000)|"}}, {"ann", 60, 60, {"46004=(.1-.2)|"}}}},
    };
    for (const auto &[name, users] : more)
        ASSERT_TRUE(test::WriteDrawing(dir.File(name), "AC1015", users, kCode));
    area->resize(2400, 500); // every column in view
    area->show();
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    ShellListModel *m = area->FilesModel();
    ASSERT_EQ(m->rowCount(), 5);
    QTreeView *list = area->FileList();
    list->setCurrentIndex(m->index(RowOf("d.dwg"), 0));
    auto names = [&] {
        std::vector<std::string> order;
        for (const ShellItem &item : m->Items())
            order.push_back(item.name);
        return order;
    };
    const std::vector<CustomColumn> columns = ExplorerListview1HeaderRebuild(ctx.ExtFilterText);
    QHeaderView *header = list->header();
    for (int c = ShellListModel::kShellColumns; c < m->columnCount(); ++c) {
        const ColumnRole role = columns.at(static_cast<size_t>(c - ShellListModel::kShellColumns)).role;
        std::vector<ShellItem> items = m->Items();
        std::stable_sort(items.begin(), items.end(), [&](const ShellItem &a, const ShellItem &b) {
            return ExplorerListview1CustomColumnCompare(ctx.cache, role, a.path, a.name, b.path, b.name) < 0;
        });
        std::vector<std::string> ascending;
        for (const ShellItem &item : items)
            ascending.push_back(item.name);
        const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
        const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        ASSERT_LT(header->sectionViewportPosition(c), header->width()) << title.toStdString();
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        const std::vector<std::string> first = names();
        QTest::qWait(QApplication::doubleClickInterval() + 50); // two clicks, no double click
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        const std::vector<std::string> second = names();
        // The first click may sort either way (the header keeps its last order for a new column).
        EXPECT_TRUE((first == ascending && second == descending) ||
                    (first == descending && second == ascending))
            << title.toStdString();
        EXPECT_EQ(area->FocusedFilePath(), dir.File("d.dwg")) << title.toStdString();
    }
    // Equal "Edit Time" goes by name: "b.dwg" before "odd|name".
    const std::vector<std::string> byEdit = {"C.dwg", "b.dwg", "odd|name\xE9.dwg", "Plan A.dwg", "d.dwg"};
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "Edit Time")
            list->sortByColumn(c, Qt::AscendingOrder);
    EXPECT_EQ(names(), byEdit);
}

// A double click on a column's header sorts as one click does (its second press is the double
// click, as on the desktop's own lists): the rows and the sort indicator end as one click leaves
// them, and the rows stand in the indicator's order; rows of equal value stand by name.
TEST_F(Explorer, HeaderDoubleClickSortsAsOneClick) {
    ASSERT_TRUE(test::WriteDrawing(dir.File("b.dwg"), "AC1015",
                                   {{"Ann", 900, 1800, {"46003=(.1000-.2000)|"}}}, kCode));
    ASSERT_TRUE(test::WriteDrawing(dir.File("C.dwg"), "AC1015", {}, kCode));
    area->resize(2400, 500); // every column in view
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    ShellListModel *m = area->FilesModel();
    ASSERT_EQ(m->rowCount(), 4);
    QTreeView *list = area->FileList();
    QHeaderView *header = list->header();
    QWindow *window = area->windowHandle();
    ASSERT_NE(window, nullptr);
    auto names = [&] {
        std::vector<std::string> order;
        for (const ShellItem &item : m->Items())
            order.push_back(item.name);
        return order;
    };
    using State = std::tuple<std::vector<std::string>, int, Qt::SortOrder>;
    auto state = [&] { return State{names(), header->sortIndicatorSection(), header->sortIndicatorOrder()}; };
    std::vector<std::string> byName = names();
    std::sort(byName.begin(), byName.end(),
              [](const std::string &a, const std::string &b) { return CompareTextThenBytes(a, b) < 0; });
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        ASSERT_LT(header->sectionViewportPosition(c), header->width()) << title.toStdString();
        const QPoint at = header->viewport()->mapTo(
            area.get(),
            QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
        for (Qt::SortOrder from : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            list->sortByColumn(c == 0 ? 1 : 0, from);
            list->sortByColumn(c, from);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            const State once = state();
            list->sortByColumn(c == 0 ? 1 : 0, from);
            list->sortByColumn(c, from);
            QTest::mouseDClick(window, Qt::LeftButton, {}, at);
            EXPECT_EQ(state(), once) << title.toStdString();
            // Sorting again by what the indicator shows moves no row.
            const std::vector<std::string> shown = names();
            m->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
            EXPECT_EQ(names(), shown) << title.toStdString();
            // Every row is of one type: they stand by name, not by their bytes.
            if (title == "Type") {
                const bool up = header->sortIndicatorOrder() == Qt::AscendingOrder;
                EXPECT_EQ(shown, up ? byName : std::vector<std::string>(byName.rbegin(), byName.rend()));
            }
        }
    }
}

// An area shown as a window of its own is destroyed whole, also right after its rows were sorted
// (their layout still to come): hiding it lays the list out, which asks the rows' cells, and
// nothing that calls may reach a part of the area already gone. The sanitizers' build reports
// such a use.
TEST_F(Explorer, AShownAreaOfItsOwnIsDestroyedWhole) {
    area->resize(2400, 500); // the custom columns' cells in view
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    QPointer<QTreeView> list = area->FileList();
    list->sortByColumn(ShellListModel::kShellColumns, Qt::DescendingOrder);
    area.reset();
    EXPECT_TRUE(list.isNull());
}

TEST_F(Explorer, PrintsTheListToPdfThroughThePrintDialog) {
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    const std::string pdf = dir.File("list.pdf");
    // Cancelled: nothing printed.
    EXPECT_FALSE(PrintFileList1Click(prompter, *area->FilesModel(), "Files"));
    EXPECT_EQ(prompter.printDialogs, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    prompter.printTo = PrintSetup{"", pdf, 1};
    EXPECT_TRUE(PrintFileList1Click(prompter, *area->FilesModel(), "Files"));
    const std::string bytes = test::ReadTextFile(pdf);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("/Type /Page"), std::string::npos);
    // A file that cannot be written is reported, not taken for a print.
    prompter.printTo = PrintSetup{"", dir.File("no/such/folder/list.pdf"), 1};
    EXPECT_FALSE(PrintFileList1Click(prompter, *area->FilesModel(), "Files"));
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().icon, MessageIcon::Error);
}

TEST_F(Explorer, FolderTotalsAndThePieFollowTheStores) {
    FiguresPie pie(nullptr);
    area->Figures()->SetPie(&pie);
    std::filesystem::create_directories(dir.File("sub/deeper"));
    std::filesystem::create_directories(dir.File("sub2")); // a sibling whose name starts alike
    ASSERT_TRUE(test::WriteDrawing(dir.File("sub/deeper/s.dwg"), "AC1032", {{"Dee", 1200, 2400, {}}}, kCode));
    ASSERT_TRUE(test::WriteDrawing(dir.File("sub2/t.dwg"), "AC1032", {{"Eve", 3600, 3600, {}}}, kCode));
    ASSERT_TRUE(area->BrowseTo(dir.File("sub")));
    for (const char *f : {"Plan A.dwg", "sub/deeper/s.dwg", "sub2/t.dwg"})
        ctx.CheckedFiles.Add(dir.File(f));
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    FiguresArea *f = area->Figures();
    f->findChild<QCheckBox *>("FolderTotal")->click();
    EXPECT_TRUE(f->FolderTotalChecked());
    // Only the checked file directly in the folder counts.
    EXPECT_EQ(f->SummaryText(1, 0), "1.50 Hrs.");
    EXPECT_EQ(f->SummaryText(1, 1), "2.50 Hrs.");
    EXPECT_EQ(f->SummaryText(1, 2), "60 %");
    f->findChild<QCheckBox *>("IncludeSubDirs")->click();
    // The walk loaded the drawings below: 5400 + 1200 + 3600 seconds.
    EXPECT_EQ(f->SummaryText(2, 0), "2.83 Hrs.");
    EXPECT_EQ(f->SummaryText(2, 1), "4.17 Hrs.");
    // Below "sub" by whole path components: "sub2" is not taken.
    area->Figures()->findChild<QCheckBox *>("IncludeSubDirs")->click();
    ASSERT_TRUE(area->BrowseTo(dir.File("sub")));
    area->Figures()->findChild<QCheckBox *>("IncludeSubDirs")->click();
    EXPECT_EQ(f->SummaryText(1, 0), "");
    EXPECT_EQ(f->SummaryText(2, 0), "0.33 Hrs.");
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    area->FileList()->setCurrentIndex(area->FilesModel()->index(RowOf("Plan A.dwg"), 0));
    area->PageControl1Change(ChartTab::Document);
    std::vector<PieSlice> shown = pie.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].label, "Edit Time 60%");
    EXPECT_EQ(shown[1].label, "Idle Time 40%");
    area->PageControl1Change(ChartTab::UsersEdit);
    shown = pie.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].label, "Ann 67%");
    EXPECT_EQ(shown[1].label, "Bob 33%");
    area->Figures()->SetPie(nullptr);
}

TEST_F(Explorer, ClearCheckedUndoTimedOnlyAndViewSwitch) {
    ASSERT_TRUE(test::WriteDrawing(dir.File("untimed.dwg"), "AC1032", {}, kCode));
    ASSERT_TRUE(area->BrowseTo(dir.Path()));
    EXPECT_EQ(area->FilesModel()->rowCount(), 3);
    area->CheckBox13Click(true); // the drawing without time goes, the loaded ones stay
    EXPECT_EQ(area->FilesModel()->rowCount(), 2);
    EXPECT_LT(RowOf("untimed.dwg"), 0);
    area->CheckBox13Click(false);
    EXPECT_EQ(area->FilesModel()->rowCount(), 3);

    // In the order the sorted list keeps.
    const std::vector<std::string> checked{dir.File("odd|name\xE9.dwg"), dir.File("Plan A.dwg")};
    for (const std::string &f : checked)
        ctx.CheckedFiles.Add(f);
    area->Button2Click();
    EXPECT_TRUE(ctx.CheckedFiles.Empty());
    EXPECT_EQ(area->ClearCheckedButton()->text(), "Oops...");
    area->Button2Click(); // undo
    EXPECT_EQ(area->ClearCheckedButton()->text(), "Clear Checked");
    EXPECT_EQ(ctx.CheckedFiles.Lines(), checked);
    area->Button2Click();
    area->ChecksChanged(); // a new check ends the undo
    EXPECT_EQ(area->ClearCheckedButton()->text(), "Clear Checked");
    EXPECT_TRUE(ctx.CheckedFiles.Empty());

    // "Most Recent" and back: the "All Files" folder and marks come back from memory.
    for (const std::string &f : checked)
        ctx.CheckedFiles.Add(f);
    area->RadioGroup2Click(true);
    EXPECT_TRUE(area->Browser().mostRecent);
    ctx.CheckedFiles.Clear();
    area->RadioGroup2Click(false);
    EXPECT_FALSE(area->Browser().mostRecent);
    EXPECT_EQ(area->CurrentFolder(), dir.Path());
    EXPECT_EQ(ctx.CheckedFiles.Lines(), checked);

    // Stored at close, read at the next start; a first run shows the root.
    test::TempDir data;
    ASSERT_TRUE(area->SaveViewStateAtClose(data.Path()));
    ViewerContext next{clock, prompter};
    next.ExtRecords = ctx.ExtRecords;
    next.ExtFilterText = ctx.ExtFilterText;
    next.common.ExtensionList.Add("*.dwg");
    ExplorerArea again(
        next, [] {}, nullptr);
    again.LoadViewStateAtStart(data.Path());
    EXPECT_EQ(again.CurrentFolder(), dir.Path());
    EXPECT_EQ(next.CheckedFiles.Lines(), checked);
    ExplorerArea first(
        next, [] {}, nullptr);
    first.LoadViewStateAtStart(data.File("none"));
    ASSERT_NE(first.TreeModel()->EntryAt(first.FolderTree()->currentIndex()), nullptr);
    EXPECT_EQ(first.TreeModel()->EntryAt(first.FolderTree()->currentIndex())->path, "/");
}

TEST_F(Explorer, MostRecentChecksTheRecentDocumentsWithinTheBound) {
    const std::string kept = dir.File("Plan A.dwg"), dead = "/zz/dead/x.dwg", gone = dir.File("gone.dwg");
    for (const std::string &p : {kept, dead, gone})
        ctx.RecentDocsList.Add(p);
    ctx.common.settings.DaysInRecent = 30;
    // A stat on a dead mount never answers in time (it is asked last: lines after it would count
    // as missing too).
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    area->SetRecentProbe([released](const std::string &path) -> std::optional<DateTime> {
        if (path == "/zz/dead/x.dwg")
            released.wait_for(std::chrono::seconds(10));
        return RegularFileDate(path);
    });
    const auto start = std::chrono::steady_clock::now();
    area->RadioGroup2Click(true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kRecentDocsCheckBound + std::chrono::seconds(2));
    release->set_value();
    EXPECT_GE(ctx.RecentDocsList.IndexOf(kept), 0);
    EXPECT_LT(ctx.RecentDocsList.IndexOf(gone), 0);
    EXPECT_LT(ctx.RecentDocsList.IndexOf(dead), 0);
}

TEST_F(Explorer, TreeHidesTheStoreFolderAndListsLazily) {
    std::filesystem::create_directory(dir.File(".git"));
    int listed = 0;
    FolderTreeModel model(
        [&](const TreeEntry &parent) {
            ++listed;
            return ListTreeChildren(ctx, area->Browser(), parent, "");
        },
        nullptr);
    model.SetTops({{dir.Path(), "top", 0, false}});
    EXPECT_EQ(listed, 0);
    const QModelIndex top = model.index(0, 0);
    EXPECT_TRUE(model.hasChildren(top));
    model.fetchMore(top);
    EXPECT_EQ(listed, 1);
    ASSERT_EQ(model.rowCount(top), 1);
    EXPECT_EQ(model.index(0, 0, top).data().toString(), ".git"); // .wendrake never shows
}

TEST(NetworkMountsTest, ServersAndSharesFromMountinfo) {
    const std::string info = "36 35 98:0 / /mnt/x rw - ext4 /dev/sda1 rw\n"
                             "40 35 0:50 / /mnt/proj\\040a rw,relatime shared:9 - cifs //fs1/proj rw\n"
                             "41 35 0:51 / /mnt/home rw - nfs4 fs2:/export/home rw\n"
                             "42 35 0:52 / /mnt/b rw - smb3 //fs1/b rw\n"
                             "bad line\n";
    const std::vector<NetworkMount> m = NetworkMounts(info);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].server, "fs1");
    EXPECT_EQ(m[0].share, "proj");
    EXPECT_EQ(m[0].mountPoint, "/mnt/proj a");
    EXPECT_EQ(m[1].server, "fs2");
    EXPECT_EQ(m[1].share, "/export/home");
    EXPECT_EQ(m[2].server, "fs1");
}

} // namespace
} // namespace wd
