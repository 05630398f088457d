// The thumbnail list of the started main window with the desktop's thumbnailers: a drawing without
// a preview of its own shows what its type's thumbnailer makes, the next visit takes it from the
// thumbnail cache, a changed drawing is made again, a failing or hanging thumbnailer is noted and
// not run again (the window answering meanwhile), and a file name full of a shell's characters
// reaches the thumbnailer as it is.
#include "viewer/main/thumbnails/thumbnail_icons.h"
#include "viewer/main/thumbnails/thumbnailers.h"
#include "viewer/picture_bytes.h"
#include "viewer/thumbnails/fake_thumbnailer.h"
#include "viewer/window/browser_window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListView>

#include <sys/time.h>

#include <filesystem>
#include <fstream>

namespace wd {
namespace {

// How many pixels of the row's item in the thumbnail view are of that colour, as drawn.
int PixelsOf(QListView *view, const QModelIndex &row, QRgb colour) {
    view->selectionModel()->clearSelection(); // the highlight would tint the picture
    view->scrollTo(row);
    QApplication::processEvents();
    const QRect item = view->visualRect(row);
    const QImage shot = view->viewport()->grab().toImage();
    int n = 0;
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixel(x, y) == colour)
                ++n;
    return n;
}

TEST(ThumbnailerWindow, TheThumbnailListShowsWhatTheDesktopsThumbnailerMakesAndKeepsIt) {
    test::FakeThumbnailer fake;
    std::string cedar, plain, odd, hang, fail, own;
    test::BrowserWindow w(test::kUsers, [&](test::ViewerInstall &inst) {
        cedar = inst.dir.File("work/cedar");
        std::filesystem::create_directories(cedar);
        plain = cedar + "/aa plain.dwg";
        odd = cedar + "/-rf 'q' \"d\";touch HIT;$(touch HIT) `touch HIT`|x.dwg";
        hang = cedar + "/hang.dwg";
        fail = cedar + "/fail.dwg";
        own = cedar + "/own preview.dwg";
        for (const auto &[path, bytes] : std::map<std::string, std::string>{
                 {plain, "AC1009"}, {odd, "AC1009"}, {hang, "HANG"}, {fail, "FAIL"}})
            test::WriteTextFile(path, bytes);
        std::ofstream(own, std::ios::binary)
            << test::Drawing("AC1018", {{2, test::Dib(40, 20, qRgb(255, 0, 0), qRgb(0, 0, 255))}});
    });
    ThumbnailIcons *thumbs = w.area->Thumbnails();
    QListView *view = w.area->ThumbnailView();
    ASSERT_GT(w.area->ThumbnailSize(), 0) << "the thumbnail pane is open";

    QElapsedTimer clock;
    clock.start();
    w.ChooseInTree(cedar);
    test::SpinUntil(
        [&] { return thumbs->HasPicture(plain) && thumbs->HasPicture(odd) && thumbs->HasPicture(own); });
    // While the hanging thumbnailer still runs, the window answers.
    // The chosen folder put its first file in focus before its picture was made; the preview
    // above the list follows the picture.
    ASSERT_TRUE(w.area->FocusedFilePath() == plain || w.area->FocusedFilePath() == odd)
        << w.area->FocusedFilePath();
    const QImage preview = w.area->Figures()->PreviewImage()->pixmap().toImage();
    EXPECT_EQ(preview.pixel(preview.width() / 2, preview.height() / 2), test::kThumbnailerGreen);
    test::ClickRow(w.area->FileList(), w.Row("aa plain.dwg"));
    EXPECT_EQ(w.area->FocusedFilePath(), plain);
    EXPECT_LT(clock.elapsed(), kThumbnailerTimeLimit.count());
    EXPECT_FALSE(std::filesystem::exists(fake.FailEntry(hang))) << "not yet killed";

    EXPECT_GT(PixelsOf(view, w.Row("aa plain.dwg"), test::kThumbnailerGreen), 40 * 40) << "drawn in the list";
    EXPECT_EQ(fake.RunsOf(plain), 1);
    EXPECT_EQ(fake.RunsOf(odd), 1) << "the name arrived as it is";
    EXPECT_FALSE(std::filesystem::exists(cedar + "/HIT"));
    EXPECT_EQ(fake.RunsOf(own), 0) << "a drawing's own preview comes first";
    EXPECT_GT(PixelsOf(view, w.Row("own preview.dwg"), qRgb(0, 0, 255)), 40 * 20);

    // The hanging one is killed at its limit and noted, as the failing one is; both keep the
    // placeholder.
    test::SpinUntil([&] { return std::filesystem::exists(fake.FailEntry(hang)); });
    EXPECT_TRUE(std::filesystem::exists(fake.FailEntry(hang)));
    EXPECT_TRUE(std::filesystem::exists(fake.FailEntry(fail)));
    EXPECT_FALSE(thumbs->HasPicture(hang));
    EXPECT_FALSE(thumbs->HasPicture(fail));
    thumbs->Loader().WaitForDone();

    // The next visit: everything from the cache or the notes, nothing run again.
    w.ChooseInTree(w.alder);
    w.ChooseInTree(cedar);
    test::SpinUntil([&] { return thumbs->HasPicture(plain) && thumbs->HasPicture(odd); });
    thumbs->Loader().WaitForDone();
    EXPECT_GT(PixelsOf(view, w.Row("aa plain.dwg"), test::kThumbnailerGreen), 40 * 40);
    for (const std::string &path : {plain, odd, hang, fail})
        EXPECT_EQ(fake.RunsOf(path), 1) << path;

    // A drawing saved since is made anew.
    const struct timeval later[2] = {{time(nullptr) + 100, 0}, {time(nullptr) + 100, 0}};
    ASSERT_EQ(utimes(plain.c_str(), later), 0);
    w.ChooseInTree(w.alder);
    w.ChooseInTree(cedar);
    test::SpinUntil([&] { return thumbs->HasPicture(plain) && fake.RunsOf(plain) == 2; });
    EXPECT_EQ(fake.RunsOf(plain), 2);
    EXPECT_GT(PixelsOf(view, w.Row("aa plain.dwg"), test::kThumbnailerGreen), 40 * 40);
    thumbs->Loader().WaitForDone();
}

} // namespace
} // namespace wd
