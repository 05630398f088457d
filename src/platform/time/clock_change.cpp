#include "platform/time/clock_change.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace wd {

namespace {
constexpr time_t kArmAheadSeconds = time_t{100} * 365 * 86400;
}

ClockChangeWatcher::ClockChangeWatcher(QObject *parent) : QObject(parent) {}

ClockChangeWatcher::~ClockChangeWatcher() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ClockChangeWatcher::Start() {
    if (fd_ >= 0)
        return true;
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return false;
    if (!Arm()) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClockChangeWatcher::OnReadable);
    return true;
}

bool ClockChangeWatcher::Arm() {
    // An absolute expiry far ahead of the present clock (a fixed date would lie in the past one
    // day and fire at once, again and again): it never fires, but setting the clock cancels it.
    timespec now = {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    itimerspec spec = {};
    spec.it_value.tv_sec = now.tv_sec + kArmAheadSeconds;
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void ClockChangeWatcher::OnReadable() {
    uint64_t expirations = 0;
    ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        Arm();
        emit ClockChanged();
    } else if (n == sizeof expirations) {
        Arm();
    }
}

} // namespace wd
