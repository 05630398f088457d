// Change notification for folders: which file in a watched folder was written and closed or moved
// in (programs replace their lists by rename), or, for a watch of opens, which file was opened.
// InotifyFolderWatch reads inotify on the Qt loop; tests use a fake.
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <string>

class QSocketNotifier;

namespace wd {

class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // True when the folder is watched (already or from now on).
    virtual bool Watch(const std::string &folder) = 0;
    virtual bool Watching(const std::string &folder) const = 0;
    // Reports at once what happened before this call and is not reported yet.
    virtual void Drain() {}
    // A file of a watched folder changed: the folder as given to Watch, and the file's name.
    std::function<void(const std::string &folder, const std::string &name)> changed;
    // A file of a watched folder was opened (a watch of opens only).
    std::function<void(const std::string &folder, const std::string &name)> opened;
};

class InotifyFolderWatch final : public QObject, public FolderWatch {
public:
    enum class Events { Changes, Opens };
    explicit InotifyFolderWatch(QObject *parent = nullptr, Events events = Events::Changes);
    ~InotifyFolderWatch() override;
    bool Watch(const std::string &folder) override;
    bool Watching(const std::string &folder) const override;
    void Drain() override { OnReadable(); }

private:
    void OnReadable();
    int fd_ = -1;
    uint32_t mask_;
    QSocketNotifier *notifier_ = nullptr;
    std::map<int, std::string> folders_; // watch descriptor -> folder
};

} // namespace wd
