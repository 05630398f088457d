// The Files section of the whole window on a folder of drawings of three users: the list's
// columns and the figures follow the stores. WENDRAKE_SCREENSHOT names a file to keep a picture of
// the window in, for a look by hand.
#include "viewer/main/window/wendrake_form.h"

#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace wd {
namespace {

TEST(FilesSection, FolderOfThreeUsers) {
    test::ViewerInstall inst;
    FakeClock clock{EncodeDate(2024, 5, 8) + 0.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx = inst.MakeContext(clock, prompter);
    ASSERT_TRUE(InitViewerGlobals(*ctx));
    const std::string code = ctx->common.settings.PrivacyCode;
    const std::string folder = inst.dir.File("Project Alder");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(test::WriteDrawing(folder + "/Site Plan.dwg", "AC1027",
                                   {{"ann", 5400, 7200, {"45420=(.3750-.4375)|"}},
                                    {"bob", 1800, 3600, {"45421=(.5000-.5208)|"}},
                                    {"cyd", 900, 900, {"45422=(.6000-.6104)|"}}},
                                   code));
    ASSERT_TRUE(test::WriteDrawing(folder + "/Elevations.dwg", "AC1032",
                                   {{"bob", 7200, 9000, {"45419=(.4000-.4800)|"}}}, code));
    ASSERT_TRUE(test::WriteDrawing(folder + "/Details.dwg", "AC1024", {{"cyd", 600, 1200, {}}}, code));
    ASSERT_TRUE(test::WriteDrawing(folder + "/readme.txt", "notes", {}, code));

    TWendrakeForm form(*ctx);
    form.FormCreate({});
    form.resize(1400, 900);
    form.show();
    // The first resize's end step redoes the figures; the file is chosen after it, so its figures are the
    // last.
    test::SpinUntil([&] { return form.SizeMoveSettled(); });
    ExplorerArea *area = form.Explorer();
    ASSERT_TRUE(area->BrowseTo(folder));
    ShellListModel *m = area->FilesModel();
    ASSERT_EQ(m->rowCount(), 3);
    int site = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->Items()[static_cast<size_t>(r)].name == "Site Plan.dwg")
            site = r;
    ASSERT_GE(site, 0);
    area->FileList()->setCurrentIndex(m->index(site, 0));
    QApplication::processEvents();
    // Name, Size, Type, Date Modified, then the custom columns.
    EXPECT_EQ(m->index(site, 4).data().toString(), "2.25 Hrs."); // 8100 s edit
    EXPECT_EQ(m->index(site, 5).data().toString(), "3.25 Hrs."); // 11700 s elapsed
    EXPECT_EQ(m->index(site, 6).data().toString(), "69 %");
    EXPECT_EQ(m->index(site, 7).data().toString(), "Release 2013..2015");
    EXPECT_EQ(m->index(site, 8).data().toString(), "cyd"); // the newest day line
    QStandardItemModel *users = area->Figures()->UsersModel();
    EXPECT_EQ(users->index(0, 1).data().toString(), "ann");
    EXPECT_EQ(users->index(0, 2).data().toString(), "1.50 Hrs.");
    EXPECT_EQ(users->index(1, 1).data().toString(), "bob");
    EXPECT_EQ(users->index(2, 1).data().toString(), "cyd");
    EXPECT_EQ(area->Figures()->SummaryText(0, 0), "2.25 Hrs.");
    if (const char *keep = std::getenv("WENDRAKE_SCREENSHOT")) {
        EXPECT_TRUE(form.grab().save(keep));
    }
}

} // namespace
} // namespace wd
