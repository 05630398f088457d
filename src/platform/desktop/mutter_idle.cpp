#include "platform/desktop/mutter_idle.h"

#include <QDBusMessage>

#include <atomic>

namespace wd {

namespace {

constexpr const char *kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char *kPath = "/org/gnome/Mutter/IdleMonitor/Core";

} // namespace

namespace {

QString NewConnectionName() {
    static std::atomic<int> made{0};
    return QStringLiteral("wendrake-idle-%1").arg(made++);
}

} // namespace

MutterIdleSource::MutterIdleSource()
    : connectionName_(NewConnectionName()),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)) {}

MutterIdleSource::~MutterIdleSource() {
    QDBusConnection::disconnectFromBus(connectionName_);
}

std::optional<uint64_t> MutterIdleSource::IdleMilliseconds() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!bus_.isConnected())
        return std::nullopt;
    const QDBusMessage reply =
        bus_.call(QDBusMessage::createMethodCall(kService, kPath, kService, "GetIdletime"), QDBus::Block,
                  kMutterIdleTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != "t")
        return std::nullopt;
    return reply.arguments().first().toULongLong();
}

std::unique_ptr<IdleSource> MakeMutterIdleSource() {
    return std::make_unique<MutterIdleSource>();
}

} // namespace wd
