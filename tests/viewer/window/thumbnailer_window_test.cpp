// The thumbnail list of the started main window with the desktop's thumbnailers: a drawing without
// a preview of its own shows what its type's thumbnailer makes, the next visit takes it from the
// thumbnail cache, a changed drawing is made again, a failing thumbnailer is noted and not run
// again while a hanging one is tried again at the next visit (the window answering meanwhile), a
// file name full of a shell's characters reaches the thumbnailer as it is, and a thumbnailer planted
// where others can write never runs.
#include "viewer/main/thumbnails/thumbnail_icons.h"
#include "viewer/main/thumbnails/thumbnailers.h"
#include "viewer/picture_bytes.h"
#include "viewer/thumbnails/fake_thumbnailer.h"
#include "viewer/window/browser_window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListView>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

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

    // The failing one is noted; the hanging one is killed at its limit, which is no fault of the
    // file: no note. Both keep the placeholder.
    thumbs->Loader().WaitForDone();
    EXPECT_FALSE(std::filesystem::exists(fake.FailEntry(hang)));
    EXPECT_TRUE(std::filesystem::exists(fake.FailEntry(fail)));
    EXPECT_FALSE(thumbs->HasPicture(hang));
    EXPECT_FALSE(thumbs->HasPicture(fail));

    // The next visit: everything from the cache or the notes, nothing run again but the one that
    // ran out of time.
    w.ChooseInTree(w.alder);
    w.ChooseInTree(cedar);
    test::SpinUntil([&] { return thumbs->HasPicture(plain) && thumbs->HasPicture(odd); });
    thumbs->Loader().WaitForDone();
    EXPECT_GT(PixelsOf(view, w.Row("aa plain.dwg"), test::kThumbnailerGreen), 40 * 40);
    for (const std::string &path : {plain, odd, fail})
        EXPECT_EQ(fake.RunsOf(path), 1) << path;
    EXPECT_EQ(fake.RunsOf(hang), 2);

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

// A data folder open to everyone (and, where the test may give it away, another user's) put first
// in XDG_DATA_DIRS, holding an entry of the genuine one's name for the same type: listing a folder
// runs the genuine thumbnailer only.
TEST(ThumbnailerWindow, AThumbnailerPlantedWhereOthersCanWriteNeverRuns) {
    test::FakeThumbnailer fake;
    const std::string planted = fake.dir.File("planted"), ran = fake.dir.File("planted-ran");
    std::filesystem::create_directories(planted + "/thumbnailers");
    const std::string program = planted + "/thumbnailer";
    test::WriteTextFile(program, "#!/bin/sh\necho \"$@\" >> '" + ran + "'\ncp '" +
                                     fake.dir.File("green.png") + "' \"$4\"\n");
    test::WriteTextFile(planted + "/thumbnailers/wendrake-test.thumbnailer",
                        "[Thumbnailer Entry]\nExec=" + program +
                            " -s %s %i %o %u\nMimeType=" + test::kFakeDrawingType + ";\n");
    for (const std::string &p : {planted, planted + "/thumbnailers", program}) {
        ASSERT_EQ(chmod(p.c_str(), 0777), 0);
        if (geteuid() == 0) { // only root can give them away
            ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
        }
    }
    const std::string dataDirs = planted + ":" + std::getenv("XDG_DATA_DIRS");
    setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1); // the fake puts the variable back

    std::string cedar, plain;
    test::BrowserWindow w(test::kUsers, [&](test::ViewerInstall &inst) {
        cedar = inst.dir.File("work/cedar");
        std::filesystem::create_directories(cedar);
        plain = cedar + "/plain.dwg";
        test::WriteTextFile(plain, "AC1009");
    });
    ThumbnailIcons *thumbs = w.area->Thumbnails();
    ASSERT_GT(w.area->ThumbnailSize(), 0) << "the thumbnail pane is open";
    w.ChooseInTree(cedar);
    test::SpinUntil([&] { return thumbs->HasPicture(plain); });
    thumbs->Loader().WaitForDone();
    EXPECT_TRUE(thumbs->HasPicture(plain));
    EXPECT_EQ(fake.RunsOf(plain), 1) << "the genuine thumbnailer made it";
    EXPECT_FALSE(std::filesystem::exists(ran)) << "the planted one ran";
}

} // namespace
} // namespace wd
