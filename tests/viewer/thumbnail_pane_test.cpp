// The thumbnail pane of the explorer area shows the listed files' pictures and follows the
// thumbnail rule. With WENDRAKE_SCREENSHOT set, the area is saved there as a picture.
#include "viewer/main/explorer_area.h"

#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "viewer/picture_bytes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QSplitter>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace wd {
namespace {

// Each drawing carries only a 64 x 48 DIB preview, drawn by test::Dib in the two colours given.
std::string Drawing(QRgb left, QRgb rest) {
    return test::Drawing("AC1018", {{2, test::Dib(64, 48, left, rest)}});
}

TEST(ThumbnailPane, ShowsTheListedDrawingsPictures) {
    test::TempDir dir;
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 160, 30), qRgb(30, 30, 200), qRgb(200, 160, 30)};
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(dir.File("Plan " + std::to_string(i + 1) + ".dwg"));
        std::ofstream(paths.back(), std::ios::binary) << Drawing(qRgb(0, 0, 0), colours[i]);
    }
    paths.push_back(dir.File("R12 plan.dwg"));
    // Only its version bytes and some text, so this row has no picture to show.
    std::ofstream(paths.back(), std::ios::binary) << "AC1009 carries no preview";

    FrozenClock clock{46000};
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    ExplorerArea area(
        ctx, [] {}, nullptr);
    area.resize(1200, 600);
    area.show();
    area.Splitter()->setSizes({200, 600, 400});
    // The rule is applied before any row exists, so the pictures of rows appended afterwards must
    // still load.
    area.ApplyThumbnailRule({true, 160});
    for (const std::string &p : paths)
        area.FilesModel()->appendRow(new QStandardItem(QString::fromStdString(p)));
    // The pane's list view is found by its object name, and the icons are read from its own model.
    auto *view = area.findChild<QListView *>("ThumbnailIcons");
    ASSERT_TRUE(view);
    auto icon = [&](int row) {
        return view->model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
    };
    QElapsedTimer t;
    t.start();
    // Pictures arrive asynchronously, so events are pumped in slices of at most 20 ms until the
    // first and the fourth drawing have a pixmap, giving up after 10 s.
    while (t.elapsed() < 10000 && (icon(0).isNull() || icon(3).isNull()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int r = 0; r < 4; ++r) {
        const QImage image = icon(r).toImage();
        ASSERT_EQ(image.size(), QSize(160, 160)) << r;
        // The 64 x 48 preview fits the 160 box as 160 x 120 from y = 20, so the box's middle (80,
        // 80) falls on the DIB's (32, 24), which shows the rest colour.
        EXPECT_EQ(image.pixel(80, 80), colours[r]) << r;
    }
    EXPECT_TRUE(icon(4).isNull()) << "an R12 drawing has no picture";
    // The row shows the file name, although the full path was appended to the files model.
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "Plan 1.dwg");
    QApplication::processEvents();
    if (const char *shot = std::getenv("WENDRAKE_SCREENSHOT")) {
        EXPECT_TRUE(area.grab().save(shot));
    }
    // Closing the pane stops the pictures; the rows keep the ones they have.
    area.ApplyThumbnailRule({false, 0});
    // All five rows, the R12 one included, remain after the pane is closed.
    EXPECT_EQ(view->model()->rowCount(), 5);
}

} // namespace
} // namespace wd
