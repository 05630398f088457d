#include "platform/desktop/session_events.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace wd {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
constexpr int kCallTimeoutMs = 3000;

QDBusMessage CallManager(const QString &method, const QList<QVariant> &args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
    call.setArguments(args);
    return QDBusConnection::systemBus().call(call, QDBus::Block, kCallTimeoutMs);
}

QString ObjectPathOf(const QDBusMessage &reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

QDBusMessage GetSessionProperty(const QString &sessionPath, const QString &name) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, sessionPath, "org.freedesktop.DBus.Properties", "Get");
    call.setArguments({kSession, name});
    return QDBusConnection::systemBus().call(call, QDBus::Block, kCallTimeoutMs);
}

// The session's LockedHint; nothing when it cannot be read.
std::optional<bool> LockedHintOf(const QString &sessionPath) {
    QDBusMessage reply = GetSessionProperty(sessionPath, QStringLiteral("LockedHint"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant v = reply.arguments().first().value<QDBusVariant>().variant();
    if (v.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

// The uid in the session's "User" property, a (uint32, object path) pair; -1 when unreadable.
long long SessionUid(const QString &sessionPath) {
    QDBusMessage reply = GetSessionProperty(sessionPath, QStringLiteral("User"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    QVariant v = reply.arguments().first().value<QDBusVariant>().variant();
    if (!v.canConvert<QDBusArgument>())
        return -1;
    const QDBusArgument arg = v.value<QDBusArgument>();
    uint uid = 0;
    QDBusObjectPath userPath;
    arg.beginStructure();
    arg >> uid >> userPath;
    arg.endStructure();
    return uid;
}
} // namespace

LogindSessionEvents::LogindSessionEvents(QObject *parent) : QObject(parent) {}

std::string LogindSessionEvents::FindOwnSession() {
    // The session this process was started in; XDG_SESSION_ID first, as a process started by a
    // user service manager belongs to no session by pid.
    QString path;
    if (const char *id = std::getenv("XDG_SESSION_ID"); id && *id)
        path = ObjectPathOf(CallManager("GetSession", {QString::fromUtf8(id)}));
    if (path.isEmpty())
        path = ObjectPathOf(CallManager("GetSessionByPID", {static_cast<uint>(::getpid())}));
    if (path.isEmpty())
        return {};
    if (SessionUid(path) != static_cast<long long>(::getuid()))
        return {};
    return path.toStdString();
}

bool LogindSessionEvents::Start(Handlers handlers) {
    handlers_ = std::move(handlers);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        description_ = "no system bus";
        return false;
    }
    QDBusReply<bool> known = bus.interface()->isServiceRegistered(kService);
    QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    if (!(known.isValid() && known.value()) &&
        !(activatable.isValid() && activatable.value().contains(kService))) {
        description_ = "logind is not on the system bus";
        return false;
    }
    bus.connect(kService, kManagerPath, kManager, "PrepareForShutdown", this,
                SLOT(OnPrepareForShutdown(bool)));
    bus.connect(kService, kManagerPath, kManager, "PrepareForSleep", this, SLOT(OnPrepareForSleep(bool)));
    std::string session = FindOwnSession();
    if (!session.empty()) {
        QString path = QString::fromStdString(session);
        bus.connect(kService, path, kSession, "Lock", this, SLOT(OnLock()));
        bus.connect(kService, path, kSession, "Unlock", this, SLOT(OnUnlock()));
        bus.connect(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(OnSessionProperties(QString, QVariantMap, QStringList)));
        sessionPath_ = path;
        locked_ = LockedHintOf(path).value_or(false);
        description_ = "logind, session " + session;
    } else {
        description_ = "logind, no session of this user (no lock and unlock events)";
    }
    TakeInhibitor();
    if (!inhibitor_.isValid())
        description_ += ", no delay inhibitor";
    return true;
}

void LogindSessionEvents::TakeInhibitor() {
    if (inhibitor_.isValid())
        return;
    if (!(QDBusConnection::systemBus().connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
        return;
    QDBusMessage reply = CallManager("Inhibit", {QStringLiteral("shutdown:sleep"), QStringLiteral("Wendrake"),
                                                 QStringLiteral("Saving the time of open documents"),
                                                 QStringLiteral("delay")});
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        inhibitor_ = reply.arguments().first().value<QDBusUnixFileDescriptor>();
}

void LogindSessionEvents::OnPrepareForShutdown(bool start) {
    if (!start)
        TakeInhibitor();
    if (handlers_.prepareForShutdown)
        handlers_.prepareForShutdown(start);
    if (start)
        ReleaseInhibitor();
}

void LogindSessionEvents::OnPrepareForSleep(bool start) {
    if (!start)
        TakeInhibitor();
    if (handlers_.prepareForSleep)
        handlers_.prepareForSleep(start);
    if (start)
        ReleaseInhibitor();
}

void LogindSessionEvents::OnLock() {
    SetLocked(true);
}

void LogindSessionEvents::OnUnlock() {
    SetLocked(false);
}

void LogindSessionEvents::OnSessionProperties(const QString &interface, const QVariantMap &changed,
                                              const QStringList &invalidated) {
    if (interface != kSession)
        return;
    if (const auto it = changed.find(QStringLiteral("LockedHint")); it != changed.end()) {
        if (it->metaType().id() == QMetaType::Bool)
            SetLocked(it->toBool());
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        if (const std::optional<bool> hint = LockedHintOf(sessionPath_))
            SetLocked(*hint);
    }
}

void LogindSessionEvents::SetLocked(bool locked) {
    if (locked == locked_)
        return;
    locked_ = locked;
    const std::function<void()> &handler = locked ? handlers_.lock : handlers_.unlock;
    if (handler)
        handler();
}

} // namespace wd
