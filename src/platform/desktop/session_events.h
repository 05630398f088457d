// Session and power events of the desktop: the end of the session, suspend and resume, and the
// lock and unlock of this user's own session. The logind version listens on the system bus
// (DBUS_SYSTEM_BUS_ADDRESS points it at another bus).
#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <string>

namespace wd {

class SessionEvents {
public:
    struct Handlers {
        // start true: the machine is about to shut down or sleep; false: it was cancelled or woke up.
        std::function<void(bool start)> prepareForShutdown;
        std::function<void(bool start)> prepareForSleep;
        std::function<void()> lock;
        std::function<void()> unlock;
    };

    virtual ~SessionEvents() = default;
    // Starts delivering events. False when the service is not there: no events will come.
    virtual bool Start(Handlers handlers) = 0;
    // Why Start failed, or what it found (for the diagnostic log).
    virtual std::string Description() const = 0;
};

// systemd-logind. A delay inhibitor for shut-down and sleep is held while running and released
// only after the handler of PrepareForShutdown(true) or PrepareForSleep(true) has returned, so
// the save finishes first; it is taken again on cancel and resume.
class LogindSessionEvents final : public QObject, public SessionEvents {
    Q_OBJECT
public:
    explicit LogindSessionEvents(QObject *parent = nullptr);
    bool Start(Handlers handlers) override;
    std::string Description() const override { return description_; }
    bool InhibitorHeld() const { return inhibitor_.isValid(); }

private slots:
    void OnPrepareForShutdown(bool start);
    void OnPrepareForSleep(bool start);
    void OnLock();
    void OnUnlock();
    void OnSessionProperties(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated);

private:
    std::string FindOwnSession();
    void TakeInhibitor();
    void ReleaseInhibitor() { inhibitor_ = QDBusUnixFileDescriptor(); }

    void SetLocked(bool locked);

    Handlers handlers_;
    std::string description_;
    QString sessionPath_;
    // Lockers that do not go through logind's Lock (GNOME's and Plasma's own lock, for one) set
    // the session's LockedHint instead; one lock or unlock is passed on however it was told.
    bool locked_ = false;
    QDBusUnixFileDescriptor inhibitor_;
};

} // namespace wd
