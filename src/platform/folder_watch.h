// Change notification for folders: which file in a watched folder was written and closed or moved
// in (programs replace their lists by rename). InotifyFolderWatch reads inotify on the Qt loop;
// tests use a fake.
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
    // A file of a watched folder changed: the folder as given to Watch, and the file's name.
    std::function<void(const std::string &folder, const std::string &name)> changed;
};

class InotifyFolderWatch final : public QObject, public FolderWatch {
public:
    explicit InotifyFolderWatch(QObject *parent = nullptr);
    ~InotifyFolderWatch() override;
    bool Watch(const std::string &folder) override;
    bool Watching(const std::string &folder) const override;

private:
    void OnReadable();
    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    std::map<int, std::string> folders_; // watch descriptor -> folder
};

} // namespace wd
