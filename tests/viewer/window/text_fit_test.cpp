// Every section of the started main window, at 1366 x 768, at 1024 x 768 (each also with the
// Script Maker shown) and at the first-run size, with a folder of drawings chosen and in both time
// formats: no text may be wider than its box, and every pane stays usable (the folder tree shows
// its folders' names, the thumbnail pane its pictures, the summary grid every column, the options
// page no sideways scroll). The options and reports pages are seen on every tab and sub-tab.
// WENDRAKE_SHOT_DIR names a folder to keep a picture of each section in, for a look by hand.
#include "components/folder_tree_model.h"
#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/main/window/help_window.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/reports_form.h"
#include "viewer/started_viewer.h"
#include "viewer/text_fit.h"
#include "viewer/user_input.h"

#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace wd {
namespace {

// Texts that do not fit yet, by where they are; each goes once it fits.
const std::set<std::string> kKnownMisfits = {};

// Panes not yet usable at a size, by section and the first word of the fault.
const std::set<std::pair<Section, std::string>> kKnownUnusable = {};

struct SizeCase {
    const char *name;
    QSize size; // empty: the size the window takes on its first start
    bool scriptMaker = false;
};

// What keeps a pane of the open section from being used: the folder tree's top folders without
// their whole names, a thumbnail pane too narrow for the thumbnail rule (65 pixels) or pictures
// narrower than it gives, summary columns cut by the grid's edge, a sideways scroll on a tab of the
// options page.
std::vector<std::string> UnusablePanes(TWendrakeForm &form, QSize screen) {
    std::vector<std::string> out;
    // The panes are held to a 1024 x 768 screen and wider ones.
    if (form.width() < 1024)
        return out;
    if (screen.isValid() && form.width() > screen.width())
        out.push_back("window " + std::to_string(form.width()) + " wide");
    ExplorerArea *area = form.Explorer();
    if (area->FolderTree()->isVisible()) {
        QTreeView *tree = area->FolderTree();
        for (int r = 0; r < tree->model()->rowCount(); ++r) {
            const QModelIndex top = tree->model()->index(r, 0);
            const int end = tree->visualRect(top).x() + tree->sizeHintForIndex(top).width();
            if (end > tree->viewport()->width())
                out.push_back("folder tree: \"" + top.data().toString().toStdString() + "\" needs " +
                              std::to_string(end) + ", has " + std::to_string(tree->viewport()->width()));
        }
    }
    if (QWidget *pane = area->ThumbnailPane(); pane->isVisible()) {
        const int size = area->ThumbnailView()->iconSize().width();
        const int least = pane->width() - static_cast<int>(40 * form.Context().ScreenScale) - 8;
        if (pane->width() < 65 || size < least)
            out.push_back("thumbnail pane " + std::to_string(pane->width()) + " wide, pictures " +
                          std::to_string(size));
    }
    if (QTableView *grid = area->Figures()->UsersGrid(); grid->isVisible()) {
        QHeaderView *header = grid->horizontalHeader();
        for (int c = 1; c < header->count(); ++c)
            if (header->sectionSize(c) > 0 &&
                header->sectionViewportPosition(c) + header->sectionSize(c) > grid->viewport()->width())
                out.push_back("summary grid: \"" +
                              grid->model()->headerData(c, Qt::Horizontal).toString().toStdString() +
                              "\" past the grid's edge");
    }
    for (QScrollArea *scroll : form.findChildren<QScrollArea *>())
        if (scroll->isVisible() && scroll->widget() && scroll->widget()->inherits("wd::SettingsTab") &&
            scroll->horizontalScrollBar()->maximum() > 0)
            out.push_back("options page: the Settings tab scrolls sideways by " +
                          std::to_string(scroll->horizontalScrollBar()->maximum()));
    return out;
}

class TextFit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextFit, EverySectionsTextsFitTheirBoxes) {
    std::string folder;
    test::StartedViewer viewer(
        "ann=Active|$0000FF00|8.00|40.00|\r\nbob=Active|$00FF0000|8.00|40.00|\r\n", {},
        [&](test::ViewerInstall &inst, ViewerContext &ctx) {
            if (GetParam().scriptMaker)
                test::WriteTextFile(inst.config + "/Ostra/Wendrake/Main Form.key",
                                    "Display Script Maker=bool:1\n");
            folder = inst.dir.File("Project Alder");
            std::filesystem::create_directories(folder);
            const std::string code = ctx.common.settings.PrivacyCode;
            EXPECT_TRUE(test::WriteDrawing(folder + "/Site Plan.dwg", "AC1027",
                                           {{"ann", 95400, 107200, {"45420=(.3750-.4375)|"}},
                                            {"bob", 1800, 3600, {"45421=(.5000-.5208)|"}}},
                                           code));
            EXPECT_TRUE(test::WriteDrawing(folder + "/Elevations.dwg", "AC1032",
                                           {{"bob", 7200, 9000, {"45419=(.4000-.4800)|"}}}, code));
        });
    TWendrakeForm &form = *viewer.form;
    // After the second start-up stage, which gives the window its stored size once more, fitted to
    // the screen.
    test::SpinUntil([&] { return form.DeferredStartupDone() && form.SizeMoveSettled(); });
    if (GetParam().size.isValid())
        form.resize(GetParam().size);
    test::SpinUntil([&] { return form.SizeMoveSettled(); });
    ASSERT_EQ(form.width(),
              GetParam().size.isValid() ? GetParam().size.width() : form.Context().reg.FormWidth);
    // The test's screen (800 pixels wide) is narrower than the least one the window is laid out for:
    // the first-run window is seen as a 1024 x 768 screen shows it.
    if (!GetParam().size.isValid() && form.width() < 1024) {
        form.resize(1024, form.height());
        test::SpinUntil([&] { return form.SizeMoveSettled(); });
    }
    if (GetParam().scriptMaker) {
        ASSERT_TRUE(form.findChild<QWidget *>("ScriptMaker")->isVisible());
    }
    const char *shots = std::getenv("WENDRAKE_SHOT_DIR");
    int shot = 0;
    ExplorerArea *area = form.Explorer();
    ASSERT_TRUE(area->BrowseTo(folder));
    area->FileList()->setCurrentIndex(area->FilesModel()->index(0, 0));
    std::vector<std::string> found;
    for (const char *format : {"Hours", "Days"}) {
        for (QRadioButton *r : form.findChildren<QRadioButton *>())
            if (r->text() == format)
                test::ClickBox(r);
        for (Section s : {Section::Files, Section::Charts, Section::Session, Section::Reports,
                          Section::Options, Section::Files}) {
            QTest::mouseClick(form.SectionButton(s), Qt::LeftButton);
            // On a screen of that size the window is made that wide again when a section left it wider.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (GetParam().size.isValid() && form.width() != GetParam().size.width())
                form.resize(GetParam().size);
            // A section that needs more than the window has widens it.
            test::SpinUntil(
                [&] { return form.SizeMoveSettled() && form.width() >= form.minimumSizeHint().width(); });
            QApplication::processEvents();
            auto collect = [&](const std::string &where) {
                for (const test::TextMisfit &m : test::TextMisfits(&form)) {
                    if (kKnownMisfits.count(m.where))
                        continue;
                    found.push_back(std::string(format) + " section " + std::to_string(static_cast<int>(s)) +
                                    where + ": " + m.where + " \"" + m.text + "\" needs " +
                                    std::to_string(m.need) + ", has " + std::to_string(m.have));
                }
                for (const std::string &u : UnusablePanes(form, GetParam().size))
                    if (!kKnownUnusable.count({s, u.substr(0, u.find(' '))}))
                        found.push_back(std::string(format) + " section " +
                                        std::to_string(static_cast<int>(s)) + where + ": " + u);
                if (shots) {
                    std::string name = std::string(GetParam().name) + "-" + format + "-" +
                                       std::to_string(static_cast<int>(s)) + where + "-" +
                                       std::to_string(shot++) + ".png";
                    std::replace(name.begin(), name.end(), ' ', '_');
                    form.grab().save(QString::fromStdString(std::string(shots) + "/" + name));
                }
            };
            collect("");
            std::vector<std::pair<QTabWidget *, QString>> pages;
            if (s == Section::Options)
                for (const char *tab : {"File Types", "Applications", "Settings", "All Users"})
                    pages.push_back({viewer.options->findChild<QTabWidget *>("PageControl1"), tab});
            if (s == Section::Reports) {
                QTabWidget *top = viewer.reports->PageControl1(), *sub = viewer.reports->PageControl2();
                pages = {{top, "Analytics"}, {sub, "Trend"},    {sub, "Varn Trend"},    {sub, "Applications"},
                         {top, "Timeline"},  {top, "Teskavon"}, {top, "Active History"}};
            }
            for (const auto &[tabs, tab] : pages) {
                EXPECT_TRUE(test::ClickTab(tabs, tab)) << tab.toStdString();
                test::SpinUntil([&] { return form.SizeMoveSettled(); });
                collect(" tab " + tab.toStdString());
            }
        }
    }
    // The help window that F1 opens over the window.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F1);
    ASSERT_NE(form.Help(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Help()));
    for (const test::TextMisfit &m : test::TextMisfits(form.Help()))
        found.push_back("help window: " + m.where + " \"" + m.text + "\" needs " + std::to_string(m.need) +
                        ", has " + std::to_string(m.have));
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const std::string &f : found)
        ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextFit,
                         ::testing::Values(SizeCase{"Screen1366x768", QSize(1366, 740)},
                                           SizeCase{"Screen1366x768ScriptMaker", QSize(1366, 740), true},
                                           SizeCase{"Screen1024x768", QSize(1024, 740)},
                                           SizeCase{"Screen1024x768ScriptMaker", QSize(1024, 740), true},
                                           SizeCase{"FirstRun", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace wd
