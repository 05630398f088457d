// The pictures of the help topics, taken from the started main window at 1366 x 740 (a 1366 x 768
// screen less its panel) with a folder of drawings chosen. Run by tools/help_pictures.sh, which
// names the folder in WENDRAKE_HELP_PICTURES; without it the case is skipped. Each picture is
// scaled to the width a topic shows and kept with 256 colours, so the Help folder stays small.
#include "components/shell_list_model.h"
#include "platform/files/paths.h"
#include "platform/ui/qt_prompter.h"
#include "support/drawing_fixture.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/started_viewer.h"
#include "viewer/user_input.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <fstream>

namespace wd {
namespace {

constexpr int kPictureWidth = 720;

// Scaled to at most width pixels and reduced to 256 colours (a PNG with a palette).
bool SavePicture(const QPixmap &shot, const std::string &file, int width = kPictureWidth) {
    QImage image = shot.toImage();
    if (image.width() > width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    return image.save(QString::fromStdString(file), "PNG", 9);
}

// The texts of the visible controls in root, one a line, for whoever writes the topic.
void ListControls(QWidget *root, std::ofstream &out) {
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        if (text.isEmpty() && w->objectName().isEmpty())
            continue;
        out << "  " << w->metaObject()->className() << " " << w->objectName().toStdString() << " \""
            << text.toStdString() << "\"\n";
    }
}

TEST(HelpPictures, EverySectionOfTheStartedWindow) {
    const char *env = std::getenv("WENDRAKE_HELP_PICTURES");
    if (!env)
        GTEST_SKIP() << "WENDRAKE_HELP_PICTURES not set";
    const std::string dir = env;
    std::string folder;
    test::StartedViewer viewer(
        "ann=Active|$000080FF|8.00|40.00|\r\nbob=Active|$00C08000|8.00|40.00|\r\n", {},
        [&](test::ViewerInstall &, ViewerContext &ctx) {
            // In the home folder, which the folder tree shows by its own name.
            folder = JoinPath(HomeFolder(), "Projects/Alder House");
            std::filesystem::create_directories(folder);
            const std::string code = ctx.common.settings.PrivacyCode;
            EXPECT_TRUE(test::WriteDrawing(
                folder + "/Site Plan.dwg", "AC1027",
                {{"ann", 25400, 31200, {"45418=(.3750-.4375)|(.5400-.6200)|", "45420=(.3750-.4375)|"}},
                 {"bob", 9800, 12600, {"45419=(.5000-.5808)|", "45420=(.5500-.6208)|"}}},
                code));
            EXPECT_TRUE(test::WriteDrawing(folder + "/Elevations.dwg", "AC1032",
                                           {{"bob", 7200, 9000, {"45419=(.4000-.4800)|"}}}, code));
            EXPECT_TRUE(test::WriteDrawing(folder + "/Details.dwg", "AC1032",
                                           {{"ann", 3600, 4100, {"45420=(.6400-.6800)|"}}}, code));
        });
    TWendrakeForm &form = *viewer.form;
    form.show();
    test::SpinUntil([&] { return form.DeferredStartupDone() && form.SizeMoveSettled(); });
    form.resize(1366, 740);
    test::SpinUntil([&] { return form.SizeMoveSettled(); });
    ExplorerArea *area = form.Explorer();
    ASSERT_TRUE(area->BrowseTo(folder));
    // "Site Plan.dwg", the drawing both users worked on.
    area->FileList()->setCurrentIndex(area->FilesModel()->index(2, 0));
    QApplication::processEvents();
    std::ofstream controls(dir + "/controls.txt");
    auto shoot = [&](QWidget *what, const std::string &name, int width = kPictureWidth) {
        test::SpinUntil([&] { return form.SizeMoveSettled(); });
        QApplication::processEvents();
        controls << name << "\n";
        ListControls(what, controls);
        EXPECT_TRUE(SavePicture(what->grab(), dir + "/" + name, width)) << name;
    };
    auto open = [&](Section s) {
        QTest::mouseClick(form.SectionButton(s), Qt::LeftButton);
        test::SpinUntil([&] { return form.SizeMoveSettled(); });
    };

    shoot(&form, "Introduction.png");
    shoot(form.Explorer(), "Navigation01.png");
    shoot(form.LowerHost()->parentWidget(), "Navigation01b.png");

    for (const char *l : {"ann45418=(.3500-.4800)|(.5400-.7000)|", "bob45419=(.3400-.5000)|",
                          "ann45420=(.3750-.4583)|(.6000-.7500)|", "bob45420=(.5400-.6800)|"})
        viewer.ctx->SessionLines.Add(l);
    open(Section::Session);
    shoot(&form, "Navigation02.png");
    open(Section::Reports);
    shoot(&form, "Navigation03.png");
    open(Section::Options);
    auto *tabs = viewer.options->findChild<QTabWidget *>("PageControl1");
    const char *pages[] = {"All Users", "File Types", "Applications", "Settings"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(test::ClickTab(tabs, pages[i]));
        shoot(viewer.options.get(), "Options0" + std::to_string(i + 1) + ".png");
    }

    // The question at close with options not applied: the real box, answered No once taken.
    QtPrompter boxes;
    viewer.ctx->prompter = &boxes;
    viewer.ctx->SettingsChanged = true;
    QTimer::singleShot(300, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shoot(box, "Options05.png", box->width());
        box->button(QMessageBox::No)->click();
    });
    form.close();
}

} // namespace
} // namespace wd
