// The thumbnail workers: the pictures they deliver equal serial extraction, and a folder left
// delivers nothing more; the file list's own model shows them on its rows.
#include "viewer/main/thumbnails/thumbnail_extract.h"
#include "viewer/main/thumbnails/thumbnail_icons.h"
#include "viewer/main/thumbnails/thumbnail_loader.h"
#include "viewer/main/thumbnails/thumbnailers.h"

#include "components/shell_list_model.h"
#include "platform/files/paths.h"
#include "support/test_support.h"
#include "viewer/picture_bytes.h"
#include "viewer/thumbnails/fake_thumbnailer.h"
#include "viewer/viewer_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace wd {
namespace {

// A R2000 drawing whose preview is a w x h DIB.
std::string Drawing(int w, int h) {
    return test::Drawing("AC1015", {{2, test::Dib(w, h, qRgb(255, 0, 0), qRgb(0, 0, 255))}});
}

std::vector<std::string> MakeFolder(const std::string &folder, int count) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder + "/d" + std::to_string(i) + ".dwg");
        // Sizes vary with i (d9 is 11 x 3), so pictures mixed up between files would not compare
        // equal.
        std::ofstream(paths.back(), std::ios::binary) << Drawing(2 + i, 1 + i % 7);
    }
    return paths;
}

TEST(ThumbnailLoader, FourWorkersDeliverTheSerialPicturesOfTheCurrentFolderOnly) {
    test::TempDir dir;
    const auto left = MakeFolder(dir.File("left"), 40);
    const auto current = MakeFolder(dir.File("current"), 24);
    ThumbnailLoader loader(4);
    std::map<std::string, QImage> got;
    QObject::connect(&loader, &ThumbnailLoader::ThumbnailReady,
                     [&](const QByteArray &path, const PackedPicture &picture) {
                         got[path.toStdString()] = UnpackPicture(picture);
                     });
    // Loading current right after left leaves left, and none of left's pictures already under way
    // may be delivered.
    loader.LoadFolder(dir.File("left"), left, 64);
    loader.LoadFolder(dir.File("current"), current, 64);
    // Waits for as many pictures as current has. WaitForDone and processEvents then drain any
    // queued signal, so a late picture of left would show up as an extra entry.
    test::SpinUntil([&] { return got.size() >= current.size(); });
    loader.WaitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), current.size()) << "nothing of the folder left arrives";
    for (const std::string &p : current) {
        ASSERT_TRUE(got.count(p)) << p;
        // Worker results equal serial extraction at the same size.
        EXPECT_EQ(got[p], ExtractCadThumbnail(p, 64, false)) << p;
    }
    // Cancel ends current. Then left is loaded and left at once, and the count must stay at 24.
    loader.Cancel();
    loader.LoadFolder(dir.File("left"), left, 64);
    loader.Cancel(); // left at once
    loader.WaitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), current.size());
}

TEST(ThumbnailLoader, PicturesOnTheListModelsOwnRows) {
    test::TempDir dir;
    const auto paths = MakeFolder(dir.File("f"), 5);
    std::vector<ShellItem> items;
    for (const std::string &p : paths)
        items.push_back({p, ExtractFileName(p), 1, {}});
    // Five drawings plus one row whose file does not exist.
    items.push_back({dir.File("f/missing.dwg"), "missing.dwg", 0, {}});
    ShellListModel files({}, {}, nullptr);
    // The icons attach to the model before any item is set.
    ThumbnailIcons icons(files);
    files.SetItems(items);
    const auto picture = [&](int row) { return files.index(row, 0).data(Qt::DecorationRole); };
    EXPECT_FALSE(picture(0).isValid()) << "no pictures while the pane is closed";
    icons.SetThumbnailSize(48);
    // Giving a size opens the pane, and every row gets the placeholder at once.
    ASSERT_TRUE(picture(0).isValid()) << "a placeholder until the picture comes";
    EXPECT_EQ(picture(0).value<QPixmap>().toImage(), icons.Placeholder().toImage());
    // A re-sort keeps what arrived; the rows follow their files.
    test::SpinUntil([&] {
        for (const std::string &p : paths)
            if (!icons.HasPicture(p))
                return false;
        return true;
    });
    // Pictures may be noted before their signals are handled; waiting and pumping events lets
    // every one reach its row.
    icons.Loader().WaitForDone();
    QCoreApplication::processEvents();
    // The descending sort reverses the rows, so each row is checked against the file its PathRole
    // names, not against its old position.
    files.sort(0, Qt::DescendingOrder);
    for (int r = 0; r < files.rowCount(); ++r) {
        const std::string path = files.index(r, 0).data(ShellListModel::PathRole).toByteArray().toStdString();
        const QImage shown = picture(r).value<QPixmap>().toImage();
        EXPECT_EQ(shown.size(), QSize(48, 48)) << path;
        if (path == dir.File("f/missing.dwg"))
            EXPECT_EQ(shown, icons.Placeholder().toImage());
        else
            EXPECT_EQ(shown, QPixmap::fromImage(ExtractCadThumbnail(path, 48, false)).toImage()) << path;
    }
    // Size 0 closes the pane, and the decoration goes away again.
    icons.SetThumbnailSize(0);
    EXPECT_FALSE(picture(0).isValid());
}

// A large folder's pictures are kept packed, with only the ones last painted unpacked, and they go
// with the listing.
TEST(ThumbnailLoader, AListingsPicturesTakeAFractionOfTheirPixelsAndGoWithIt) {
    test::TempDir dir;
    const auto many = MakeFolder(dir.File("many"), 400);
    const auto four = MakeFolder(dir.File("four"), 4);
    ShellListModel files({}, {}, nullptr);
    ThumbnailIcons icons(files);
    constexpr int size = 128;
    icons.SetThumbnailSize(size);
    // Sets a listing, then waits until every file of it has a picture and all signals are handled.
    const auto list = [&](const std::vector<std::string> &paths) {
        std::vector<ShellItem> items;
        for (const std::string &p : paths)
            items.push_back({p, ExtractFileName(p), 1, {}});
        files.SetItems(items);
        test::SpinUntil([&] {
            return std::all_of(paths.begin(), paths.end(),
                               [&](const std::string &p) { return icons.HasPicture(p); });
        });
        icons.Loader().WaitForDone();
        QCoreApplication::processEvents();
    };
    // One unpacked 128 x 128 picture at 4 bytes a pixel takes 65536 bytes.
    const qsizetype pixels = size * size * 4;

    list(many);
    // Every row painted, as scrolling through the whole list paints them; each shows its picture.
    for (int r = 0; r < files.rowCount(); ++r) {
        // Every row's decoration is fetched, as painting would do, though only every 50th is
        // compared.
        const QImage shown = files.index(r, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        if (r % 50 == 0) {
            EXPECT_EQ(shown, QPixmap::fromImage(ExtractCadThumbnail(many[r], size, false)).toImage()) << r;
        }
    }
    // The bound is 400 x 65536 / 4 = 6553600: even after all rows were painted, less than a
    // quarter of the unpacked size is held.
    EXPECT_LT(icons.HeldBytes(), qsizetype(many.size()) * pixels / 4);

    list(four);
    EXPECT_GT(icons.HeldBytes(), 0);
    // The new listing drops the 400 pictures, and its four hold at most 4 x 65536 = 262144 bytes.
    EXPECT_LE(icons.HeldBytes(), 4 * pixels);
}

TEST(ThumbnailLoader, AFolderLeftEndsItsThumbnailersAtOnceWithoutNotingThem) {
    // hang.dwg holds only "HANG", so the fake thumbnailer script loops forever on it.
    test::FakeThumbnailer fake;
    std::filesystem::create_directories(fake.dir.File("f"));
    const std::string hang = fake.dir.File("f/hang.dwg");
    test::WriteTextFile(hang, "HANG");
    QElapsedTimer clock;
    clock.start();
    {
        ThumbnailLoader loader(4);
        loader.LoadFolder(fake.dir.File("f"), {hang}, 64);
        // The script notes its run before it starts to hang.
        test::SpinUntil([&] { return fake.RunsOf(hang) == 1; });
        ASSERT_EQ(fake.RunsOf(hang), 1);
        loader.Cancel();
        loader.WaitForDone();
        // The clock started before loading, so the whole wait counts against the thumbnailer time
        // limit.
        EXPECT_LT(clock.elapsed(), kThumbnailerTimeLimit.count()) << "killed when the folder was left";
        // Closing the window waits for no thumbnailer either.
        loader.LoadFolder(fake.dir.File("f"), {hang}, 64);
        test::SpinUntil([&] { return fake.RunsOf(hang) == 2; });
    }
    // The loader's destructor ran at the closing brace while a second run hung, and it still
    // returned within the limit.
    EXPECT_LT(clock.elapsed(), kThumbnailerTimeLimit.count());
    // A killed run leaves no fail entry in the cache, so the file is tried again on a later visit.
    EXPECT_FALSE(std::filesystem::exists(fake.FailEntry(hang))) << "tried again next time";
}

} // namespace
} // namespace wd
