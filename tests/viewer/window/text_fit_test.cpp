// Every section of the started main window, at 1366 x 768 and at the first-run size, with a
// folder of drawings chosen and in both time formats: no text may be wider than its box. The
// options and reports pages are seen on every tab and sub-tab.
#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/window/help_window.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/reports_form.h"
#include "viewer/started_viewer.h"
#include "viewer/text_fit.h"
#include "viewer/user_input.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <set>

namespace wd {
namespace {

// Texts that do not fit yet, by where they are; each goes once it fits.
const std::set<std::string> kKnownMisfits = {};

struct SizeCase {
    const char *name;
    QSize size; // empty: the size the window takes on its first start
};

class TextFit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextFit, EverySectionsTextsFitTheirBoxes) {
    std::string folder;
    test::StartedViewer viewer(
        "ann=Active|$0000FF00|8.00|40.00|\r\nbob=Active|$00FF0000|8.00|40.00|\r\n", {},
        [&](test::ViewerInstall &inst, ViewerContext &ctx) {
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
            test::SpinUntil([&] { return form.SizeMoveSettled(); });
            QApplication::processEvents();
            auto collect = [&](const std::string &where) {
                for (const test::TextMisfit &m : test::TextMisfits(&form)) {
                    if (kKnownMisfits.count(m.where))
                        continue;
                    found.push_back(std::string(format) + " section " + std::to_string(static_cast<int>(s)) +
                                    where + ": " + m.where + " \"" + m.text + "\" needs " +
                                    std::to_string(m.need) + ", has " + std::to_string(m.have));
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
                                           SizeCase{"FirstRun", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace wd
