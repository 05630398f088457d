// The thumbnail workers: the pictures they deliver equal serial extraction, and a folder left
// delivers nothing more; the icon proxy shows them on the list's rows.
#include "viewer/main/thumbnail_extract.h"
#include "viewer/main/thumbnail_icons.h"
#include "viewer/main/thumbnail_loader.h"

#include "support/test_support.h"
#include "viewer/picture_bytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace wd {
namespace {

// A R2000 drawing whose preview is a w x h DIB.
std::string Drawing(int w, int h) {
    return test::Drawing("AC1015", {{2, test::Dib(w, h, qRgb(255, 0, 0), qRgb(0, 0, 255))}});
}

// Writes count drawings d0.dwg, d1.dwg and so on, their preview width 2+i and height 1+i%7, so
// each file's picture differs and a mix-up between files would show in the comparison.
std::vector<std::string> MakeFolder(const std::string &folder, int count) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder + "/d" + std::to_string(i) + ".dwg");
        std::ofstream(paths.back(), std::ios::binary) << Drawing(2 + i, 1 + i % 7);
    }
    return paths;
}

// Pumps the event loop in 20 ms slices until done() holds or 10 seconds pass; a timeout does not
// fail here but leaves that to the assertions that follow.
template <typename Done> void SpinUntil(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(ThumbnailLoader, FourWorkersDeliverTheSerialPicturesOfTheCurrentFolderOnly) {
    test::TempDir dir;
    const auto left = MakeFolder(dir.File("left"), 40);
    const auto current = MakeFolder(dir.File("current"), 24);
    ThumbnailLoader loader(4);
    std::map<std::string, QImage> got;
    QObject::connect(&loader, &ThumbnailLoader::ThumbnailReady,
                     [&](const QString &path, const QImage &image) { got[path.toStdString()] = image; });
    // The second LoadFolder comes at once after the first, so only current's 24 pictures may
    // arrive and nothing from the left folder.
    loader.LoadFolder(dir.File("left"), left, 64);
    loader.LoadFolder(dir.File("current"), current, 64);
    SpinUntil([&] { return got.size() >= current.size(); });
    // Waiting for the workers and then processing events drains any queued signal, so a late
    // picture from the left folder would be counted before the size check.
    loader.WaitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), current.size()) << "nothing of the folder left arrives";
    for (const std::string &p : current) {
        ASSERT_TRUE(got.count(p)) << p;
        // Each delivered image must equal the serial extraction of the same file at the same size.
        EXPECT_EQ(got[p], ExtractCadThumbnail(p, 64, false)) << p;
    }
    // Loading the left folder and cancelling at once must deliver nothing more.
    loader.Cancel();
    loader.LoadFolder(dir.File("left"), left, 64);
    loader.Cancel(); // left at once
    loader.WaitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), current.size());
}

TEST(ThumbnailLoader, IconsOnTheListsRows) {
    test::TempDir dir;
    const auto paths = MakeFolder(dir.File("f"), 5);
    QStandardItemModel files;
    for (const std::string &p : paths)
        files.appendRow(new QStandardItem(QString::fromStdString(p)));
    // A path with no file: its row gets no picture and shows only the file name.
    files.appendRow(new QStandardItem(QString::fromStdString(dir.File("f/missing.dwg"))));
    ThumbnailIcons icons;
    icons.SetThumbnailSize(48);
    icons.setSourceModel(&files);
    SpinUntil([&] {
        for (const std::string &p : paths)
            if (!icons.HasPicture(QString::fromStdString(p)))
                return false;
        return true;
    });
    icons.Loader().WaitForDone();
    QCoreApplication::processEvents();
    // Every existing drawing gets a 48x48 icon, the size set on the proxy.
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(icons.index(r, 0).data(Qt::DecorationRole).value<QPixmap>().size(), QSize(48, 48)) << r;
    EXPECT_FALSE(icons.index(5, 0).data(Qt::DecorationRole).isValid());
    // The display text is the file name alone, not the full path the row holds.
    EXPECT_EQ(icons.index(5, 0).data().toString(), "missing.dwg");
}

} // namespace
} // namespace wd
