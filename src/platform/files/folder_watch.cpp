/*
 * Reports file events in watched folders through the changed and opened callbacks, on the Qt loop.
 * The constructor opens one non-blocking inotify descriptor whose readability wakes OnReadable.
 * Watch adds each folder with the mask chosen at construction and records its watch descriptor in
 * folders_, which OnReadable uses to name the folder of each event. An overflow or a folder gone
 * drops entries from folders_, so Watching turns false and a later Watch adds the folder anew.
 */
#include "platform/files/folder_watch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace wd {

namespace {
// Written and closed, or moved in; the folder itself gone or moved ends its watch.
constexpr uint32_t kEnds = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | kEnds;
constexpr uint32_t kOpens = IN_OPEN | kEnds;
} // namespace

InotifyFolderWatch::InotifyFolderWatch(QObject *parent, Events events)
    : QObject(parent), mask_(events == Events::Opens ? kOpens : kChanges) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // When inotify cannot be opened, fd_ stays negative and every Watch returns false.
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

InotifyFolderWatch::~InotifyFolderWatch() {
    if (fd_ >= 0)
        close(fd_);
}

bool InotifyFolderWatch::Watching(const std::string &folder) const {
    for (const auto &[wd, f] : folders_)
        if (f == folder)
            return true;
    return false;
}

bool InotifyFolderWatch::Watch(const std::string &folder) {
    if (fd_ < 0 || folder.empty())
        return false;
    if (Watching(folder))
        return true;
    const int w = inotify_add_watch(fd_, folder.c_str(), mask_);
    if (w < 0)
        return false;
    folders_[w] = folder;
    return true;
}

void InotifyFolderWatch::OnReadable() {
    // Room for at least 16 events with the longest name, so one read takes many events.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    if (fd_ < 0)
        return;
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            return; // EAGAIN: all read
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            // The position moves on before any check, so each continue below goes to the next
            // event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                // Events were lost: every watch is set again at the next check.
                for (const auto &[w, f] : folders_)
                    inotify_rm_watch(fd_, w);
                folders_.clear();
                continue;
            }
            auto it = folders_.find(e->wd);
            if (it == folders_.end())
                continue;
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // IN_IGNORED comes after the kernel has dropped the watch itself; a folder deleted
                // or moved has its watch removed here, and its later IN_IGNORED finds no entry.
                if (!(e->mask & IN_IGNORED))
                    inotify_rm_watch(fd_, e->wd);
                folders_.erase(it);
                continue;
            }
            // No name: the event is on the folder itself, not on a file in it.
            if (e->len == 0)
                continue;
            if (e->mask & IN_OPEN) {
                if (!(e->mask & IN_ISDIR) && opened)
                    opened(it->second, std::string(e->name));
            } else if (changed) {
                changed(it->second, std::string(e->name));
            }
        }
    }
}

} // namespace wd
