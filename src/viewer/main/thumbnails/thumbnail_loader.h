// The thumbnail list's workers: each file's picture is extracted on a thread pool and handed to
// the main thread; pictures of a folder the user has left are dropped. The workers touch nothing
// but their own file and picture.
#pragma once

#include "viewer/main/thumbnails/packed_picture.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace wd {

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailLoader(int threads = 4, QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    // Starts on the folder's files at size x size; what is still coming for another folder is
    // dropped. Each picture: the thumbnail cache first, then the file's own, then what the
    // desktop's thumbnailer of its type makes (cached for the next time).
    void LoadFolder(const std::string &folder, const std::vector<std::string> &paths, int size);
    // The user left the folder: nothing more of it is delivered.
    void Cancel();
    // For tests and shut-down: waits until the workers are idle (queued results still arrive).
    void WaitForDone() { pool_.waitForDone(); }
    const std::string &Folder() const { return folder_; }

signals:
    // On the main thread; path holds the file's bytes; a null picture when the file has none.
    void ThumbnailReady(const QByteArray &path, const PackedPicture &picture);

private:
    QThreadPool pool_;
    std::shared_ptr<std::atomic<uint64_t>> generation_ = std::make_shared<std::atomic<uint64_t>>(0);
    std::string folder_;
};

} // namespace wd
