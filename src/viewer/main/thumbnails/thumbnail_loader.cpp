#include "viewer/main/thumbnails/thumbnail_loader.h"

#include "viewer/main/thumbnails/thumbnail_extract.h"
#include "viewer/main/thumbnails/thumbnailers.h"

#include <QMetaObject>
#include <QPointer>

#include <mutex>

namespace wd {

namespace {

// The desktop's thumbnailers, read by the first worker of a listing that needs one: most pictures
// come from the cache or the file itself, and a folder's listing on the main thread reads nothing.
// Once per listing: a thumbnailer installed meanwhile counts from the next folder on.
class ListingThumbnailers {
public:
    const Thumbnailers &Get() {
        std::call_once(read_, [this] { table_ = DesktopThumbnailers(); });
        return table_;
    }

private:
    std::once_flag read_;
    Thumbnailers table_;
};

} // namespace

ThumbnailLoader::ThumbnailLoader(int threads, QObject *parent) : QObject(parent) {
    pool_.setMaxThreadCount(std::max(1, threads));
}

ThumbnailLoader::~ThumbnailLoader() {
    Cancel();
    pool_.waitForDone();
}

void ThumbnailLoader::Cancel() {
    ++*generation_;
    pool_.clear();
    folder_.clear();
}

void ThumbnailLoader::LoadFolder(const std::string &folder, const std::vector<std::string> &paths, int size) {
    Cancel();
    folder_ = folder;
    const uint64_t mine = *generation_;
    auto thumbnailers = std::make_shared<ListingThumbnailers>();
    for (const std::string &path : paths) {
        pool_.start([this, generation = generation_, mine, path, size, thumbnailers] {
            if (*generation != mine)
                return;
            QImage image = ExtractCadThumbnail(path, size, true);
            if (image.isNull())
                image = ExtractCadThumbnail(path, size, false);
            // A thumbnailer of a folder left is killed at once.
            if (image.isNull())
                image = FitIntoSquare(
                    MakeDesktopThumbnail(path, thumbnailers->Get(), [&] { return *generation != mine; }),
                    size);
            // Packed here, so that pictures waiting for the main thread stay small. Queued to the
            // main thread; the loader waits for its workers before it goes, and the check there
            // drops pictures of a folder left meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, generation, mine, path, picture = PackPicture(image)] {
                    if (*generation == mine)
                        emit ThumbnailReady(QByteArray::fromStdString(path), picture);
                },
                Qt::QueuedConnection);
        });
    }
}

} // namespace wd
