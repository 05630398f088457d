/*
 * Keeps one running process per lock file. Acquire takes an exclusive flock on the lock file; when
 * it gets it, it binds a Unix socket beside it and accepts connections on the Qt loop. When
 * another process holds the lock, Acquire sends its parameters to that socket instead. Each
 * accepted connection gets a Receiver, which reads until the sender closes and then emits
 * ParamsReceived on the owning SingleInstance. TryLock, Listen and Acquire share error_: Acquire
 * clears it first and treats a set error_ as failure rather than contention.
 */
#include "platform/session/single_instance.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wd {

namespace {
constexpr int kReceiveTimeoutMs = 5000;

bool SocketAddress(const std::string &path, sockaddr_un &address) {
    address = {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL, so a path of exactly sizeof sun_path bytes is
    // refused, as is an empty path.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// One hand-over being read: it ends when the sender closes (reported unless too long) or after
// kReceiveTimeoutMs (dropped). A hand-over too long is read to its end and dropped whole.
class Receiver : public QObject {
public:
    // Parented to the SingleInstance, so a Receiver still open when the instance goes is deleted
    // with it and closes its descriptor.
    Receiver(int fd, SingleInstance *instance) : QObject(instance), fd_(fd), instance_(instance) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
        QTimer::singleShot(kReceiveTimeoutMs, this, [this] { End(false); });
        // Data already waiting is read at once rather than on the notifier's first activation.
        Read();
    }
    ~Receiver() override {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    void Read() {
        char chunk[4096];
        while (fd_ >= 0) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                // Once over the limit it stays over: after 4000 bytes, a 200-byte chunk gives 4200
                // > 4096, so the text is dropped and later chunks are discarded while reading goes
                // on to the end.
                tooLong_ = tooLong_ || text_.size() + n > kMaxPassedParamsBytes;
                if (tooLong_)
                    text_.clear();
                else
                    text_.append(chunk, n);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                End(n == 0);
            } else if (errno == EAGAIN) {
                return;
            }
        }
    }
    // complete is false for the timeout or a read error; if the timer fires after the close, the
    // fd_ check makes that second call do nothing.
    void End(bool complete) {
        if (fd_ < 0)
            return;
        notifier_->setEnabled(false);
        ::close(fd_);
        fd_ = -1;
        if (complete && !tooLong_ && !text_.isEmpty())
            emit instance_->ParamsReceived(text_);
        // deleteLater because End runs inside a callback of this object, from its notifier or its
        // timer.
        deleteLater();
    }

    int fd_;
    SingleInstance *instance_;
    QSocketNotifier *notifier_ = nullptr;
    QByteArray text_;
    bool tooLong_ = false;
};

} // namespace

std::string InstanceBaseName(std::string_view user, std::string_view display) {
    // Empty parts take the fallback: user "j doe" with an empty display gives
    // "Wendrake-j_doe-nodisplay".
    auto clean = [](std::string_view s, std::string_view fallback) {
        std::string out(s.empty() ? fallback : s);
        for (char &c : out) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
            if (!ok)
                c = '_';
        }
        return out;
    };
    return "Wendrake-" + clean(user, "unknown") + "-" + clean(display, "nodisplay");
}

SingleInstance::SingleInstance(std::string folder, std::string baseName, QObject *parent)
    : QObject(parent), folder_(std::move(folder)), baseName_(std::move(baseName)) {}

SingleInstance::~SingleInstance() {
    if (listenFd_ >= 0) {
        // The notifier goes before its descriptor is closed; the socket file is removed only when
        // this process bound it.
        delete listener_;
        ::close(listenFd_);
        ::unlink(SocketPath().c_str());
    }
    if (lockFd_ >= 0)
        ::close(lockFd_); // the lock file stays; removing a locked file invites races
}

std::string SingleInstance::SocketPath() const {
    return JoinPath(folder_, baseName_ + ".socket");
}
std::string SingleInstance::LockPath() const {
    return JoinPath(folder_, baseName_ + ".lock");
}

bool SingleInstance::TryLock() {
    if (lockFd_ < 0) {
        // O_NOFOLLOW refuses a symlink at the lock path; the descriptor is kept in lockFd_, so a
        // later TryLock only retries flock.
        lockFd_ = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ < 0) {
            error_ = "cannot open " + LockPath() + ": " + std::strerror(errno);
            return false;
        }
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
        return true;
    // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK, which is contention and
    // leaves error_ empty.
    if (errno != EWOULDBLOCK)
        error_ = "cannot lock " + LockPath() + ": " + std::strerror(errno);
    return false;
}

bool SingleInstance::Listen() {
    // We hold the lock, so a socket file left here belongs to a run that ended without removing it.
    const std::string path = SocketPath();
    sockaddr_un address;
    if (!SocketAddress(path, address)) {
        error_ = "cannot listen on " + path + ": the path is too long";
        return false;
    }
    ::unlink(path.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The socket is this user's alone, as the folder it lies in.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(listenFd_, SOMAXCONN) != 0) {
        error_ = "cannot listen on " + path + ": " + std::strerror(errno);
        // On failure the descriptor and any bound socket file are removed, leaving listenFd_ at -1
        // so the destructor skips them.
        if (listenFd_ >= 0) {
            ::close(listenFd_);
            listenFd_ = -1;
            ::unlink(path.c_str());
        }
        return false;
    }
    listener_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &SingleInstance::OnNewConnection);
    return true;
}

SingleInstance::Role SingleInstance::Acquire(const std::vector<std::string> &params, int handOverWaitMs) {
    error_.clear();
    if (TryLock())
        return Listen() ? Role::First : Role::Failed;
    if (!error_.empty())
        return Role::Failed;

    // Parameters {"a", "b"} are sent as "a\r\nb".
    QByteArray text = QByteArray::fromStdString(JoinLines(params, "\r\n"));
    // The running one may be starting (lock taken, not yet listening) or ending (socket gone, lock
    // about to be freed): keep trying both until the wait is over.
    QElapsedTimer waited;
    waited.start();
    while (true) {
        // Each try waits up to one second to connect and to send each chunk, so the whole loop can
        // run past handOverWaitMs.
        if (SendParams(SocketPath(), text, 1000))
            return Role::Second;
        if (TryLock())
            return Listen() ? Role::First : Role::Failed;
        if (!error_.empty())
            return Role::Failed;
        // Checked after both tries, so even a wait of zero makes one attempt at sending and one at
        // locking.
        if (waited.elapsed() > handOverWaitMs)
            break;
        QThread::msleep(50);
    }
    error_ = "another Wendrake holds " + LockPath() + " but does not answer";
    return Role::Failed;
}

bool SingleInstance::SendParams(const std::string &socketPath, const QByteArray &text, int timeoutMs) {
    sockaddr_un address;
    if (!SocketAddress(socketPath, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting and writing wait at most timeoutMs each.
    const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    bool sent = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    for (qsizetype done = 0; sent && done < text.size();) {
        const ssize_t n =
            ::send(fd, text.constData() + done, static_cast<size_t>(text.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A short send resumes from done; zero or an error other than EINTR stops.
        sent = n > 0;
        done += sent ? n : 0;
    }
    ::close(fd);
    return sent;
}

void SingleInstance::OnNewConnection() {
    for (;;) {
        // The listening socket is non-blocking, so one activation accepts every pending connection
        // until accept4 reports EAGAIN.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: all taken
        }
        new Receiver(fd, this);
    }
}

} // namespace wd
