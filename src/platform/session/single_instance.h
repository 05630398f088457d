// One timer per user and display: a lock file and a local socket in the runtime folder. A second
// start hands its parameters, joined by CR LF, to the running one and ends. The socket is a plain
// Unix socket read on the Qt loop: Qt's network module, with the libraries it loads, cost the
// windowless timer more than a megabyte of resident memory for it.
#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;

namespace wd {

// Larger hand-overs are ignored whole.
constexpr qsizetype kMaxPassedParamsBytes = 4096;

// "Wendrake-<user>-<display>" with every character outside [A-Za-z0-9._-] turned into '_'.
std::string InstanceBaseName(std::string_view user, std::string_view display);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { First, Second, Failed };

    // folder: where the lock file "<baseName>.lock" and the socket "<baseName>.socket" live.
    SingleInstance(std::string folder, std::string baseName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // First: this process holds the lock and listens. Second: another one holds it and was given
    // the parameters. Failed: the lock or the socket could not be had (Error() says why).
    Role Acquire(const std::vector<std::string> &params, int handOverWaitMs = 5000);
    const std::string &Error() const { return error_; }
    std::string SocketPath() const;
    std::string LockPath() const;

    // Sends text to the instance listening at socketPath; false when nobody answers in time.
    static bool SendParams(const std::string &socketPath, const QByteArray &text, int timeoutMs);

signals:
    // Parameters of a second start, still joined by CR LF; empty hand-overs are not reported.
    void ParamsReceived(const QByteArray &text);

private:
    bool TryLock();
    bool Listen();
    void OnNewConnection();

    std::string folder_;
    std::string baseName_;
    std::string error_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    QSocketNotifier *listener_ = nullptr;
};

} // namespace wd
