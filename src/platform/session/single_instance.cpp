#include "platform/session/single_instance.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace wd {

namespace {
constexpr int kReceiveTimeoutMs = 5000;
}

std::string InstanceBaseName(std::string_view user, std::string_view display) {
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
    if (server_)
        server_->close(); // removes the socket file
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
        lockFd_ = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ < 0) {
            error_ = "cannot open " + LockPath() + ": " + std::strerror(errno);
            return false;
        }
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK)
        error_ = "cannot lock " + LockPath() + ": " + std::strerror(errno);
    return false;
}

bool SingleInstance::Listen() {
    // We hold the lock, so a socket file left here belongs to a run that ended without removing it.
    QString path = QString::fromStdString(SocketPath());
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        error_ = "cannot listen on " + SocketPath() + ": " + server_->errorString().toStdString();
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

SingleInstance::Role SingleInstance::Acquire(const std::vector<std::string> &params, int handOverWaitMs) {
    error_.clear();
    if (TryLock())
        return Listen() ? Role::First : Role::Failed;
    if (!error_.empty())
        return Role::Failed;

    QByteArray text = QByteArray::fromStdString(JoinLines(params, "\r\n"));
    // The running one may be starting (lock taken, not yet listening) or ending (socket gone, lock
    // about to be freed): keep trying both until the wait is over.
    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (SendParams(SocketPath(), text, 1000))
            return Role::Second;
        if (TryLock())
            return Listen() ? Role::First : Role::Failed;
        if (!error_.empty())
            return Role::Failed;
        if (waited.elapsed() > handOverWaitMs)
            break;
        QThread::msleep(50);
    }
    error_ = "another Wendrake holds " + LockPath() + " but does not answer";
    return Role::Failed;
}

bool SingleInstance::SendParams(const std::string &socketPath, const QByteArray &text, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    qsizetype done = 0;
    while (done < text.size()) {
        qint64 n = socket.write(text.constData() + done, text.size() - done);
        if (n < 0)
            return false;
        done += n;
        if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0)
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        auto tooLong = std::make_shared<bool>(false);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, buffer, tooLong] { Receive(socket, buffer, tooLong); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer, tooLong] {
            Receive(socket, buffer, tooLong);
            if (!*tooLong && !buffer->isEmpty())
                emit ParamsReceived(*buffer);
            socket->deleteLater();
        });
        // A peer that never ends its message is cut off; what it sent is dropped.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket, tooLong] {
            *tooLong = true;
            socket->abort();
        });
        Receive(socket, buffer, tooLong);
    }
}

void SingleInstance::Receive(QLocalSocket *socket, const std::shared_ptr<QByteArray> &buffer,
                             const std::shared_ptr<bool> &tooLong) {
    QByteArray chunk = socket->readAll();
    if (*tooLong)
        return;
    if (buffer->size() + chunk.size() > kMaxPassedParamsBytes) {
        *tooLong = true;
        buffer->clear();
        return;
    }
    buffer->append(chunk);
}

} // namespace wd
