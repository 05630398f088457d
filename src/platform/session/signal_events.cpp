/*
 * Turns SIGTERM, SIGHUP and SIGINT into a Qt signal through a pipe. Install opens a non-blocking
 * pipe, watches its read end with a socket notifier, and sets OnSignal as the handler of each
 * listed signal that is not already ignored. OnSignal writes the signal number as one byte.
 * OnReadable drains the pipe on the event loop and emits QuitRequested once per byte. The
 * destructor restores the saved handlers before closing both ends.
 */
#include "platform/session/signal_events.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace wd {

namespace {
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// A signal handler can reach nothing but a global: the write end of the pipe.
volatile sig_atomic_t gWriteFd = -1;

extern "C" void OnSignal(int signo) {
    // errno is saved and restored because the interrupted code may still read it after a failed
    // call of its own.
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signo);
    if (gWriteFd >= 0) [[maybe_unused]]
        ssize_t n = ::write(gWriteFd, &byte, 1);
    errno = saved;
}
} // namespace

SignalEvents::SignalEvents(QObject *parent) : QObject(parent) {}

SignalEvents::~SignalEvents() {
    if (readFd_ < 0)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (handled_[i])
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    // Handlers are restored, and gWriteFd is set to -1, before the write end is closed, so a late
    // signal finds no descriptor to write to.
    int w = gWriteFd;
    gWriteFd = -1;
    ::close(w);
    ::close(readFd_);
}

bool SignalEvents::Install() {
    // The write end is a process-wide global, so a second instance is refused while any instance
    // holds it.
    if (readFd_ >= 0 || gWriteFd >= 0)
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    readFd_ = fds[0];
    gWriteFd = fds[1];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalEvents::OnReadable);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction old = {};
        ::sigaction(kSignals[i], nullptr, &old);
        // A signal ignored by whoever started us (nohup, a background job) stays ignored.
        if (old.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(kSignals[i], &sa, &previous_[i]) != 0)
            return false;
        handled_[i] = true;
    }
    return true;
}

void SignalEvents::OnReadable() {
    unsigned char byte;
    while (::read(readFd_, &byte, 1) == 1)
        emit QuitRequested(byte);
}

} // namespace wd
