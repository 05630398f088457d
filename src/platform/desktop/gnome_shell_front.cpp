#include "platform/desktop/gnome_shell_front.h"

#include "platform/desktop/shell_focus.h"
#include "platform/files/paths.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <filesystem>

namespace wd {

namespace {

constexpr int kFirstCallTimeoutMs = 1000;
constexpr const char *kShellService = "org.gnome.Shell";
constexpr const char *kShellPath = "/org/gnome/Shell";
constexpr const char *kShellExtensions = "org.gnome.Shell.Extensions";

// GNOME Shell's extension states (1 is enabled).
constexpr double kStateDisabled = 2, kStateError = 3, kStateOutOfDate = 4, kStateInitialized = 6;

QDBusMessage GetFocusCall() {
    return QDBusMessage::createMethodCall(kShellFocusService, kShellFocusPath, kShellFocusInterface,
                                          "GetFocus");
}

// The dictionary a reply carries; nothing when it is not one.
std::optional<QVariantMap> MapOf(const QDBusMessage &reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != "a{sv}")
        return std::nullopt;
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}

bool ExtensionInstalled() {
    for (const std::string &dir : XdgDataDirs()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::path(dir) / "gnome-shell/extensions" /
                                                 kShellExtensionUuid / "metadata.json",
                                             ec))
            return true;
    }
    return false;
}

} // namespace

std::string ShellExtensionAdvice(std::optional<double> state, bool installed) {
    const std::string name =
        "The Wendrake extension of GNOME Shell (" + std::string(kShellExtensionUuid) + ")";
    if (!state) {
        if (installed)
            return name + " was installed during this session; GNOME Shell loads it at the next log-in. "
                          "Log out and in once.";
        return name + " is not installed for this user: install Wendrake again, then log out and in once.";
    }
    if (*state == kStateDisabled || *state == kStateInitialized)
        return name +
               " is turned off: turn it on in the Extensions application, or run \"gnome-extensions "
               "enable " +
               kShellExtensionUuid + "\".";
    if (*state == kStateError)
        return name + " failed to start: \"gnome-extensions info " + kShellExtensionUuid + "\" tells why.";
    if (*state == kStateOutOfDate)
        return name +
               " does not support this version of GNOME Shell: install Wendrake again (the install puts "
               "in place the extension's form for the GNOME Shell it finds), then log out and in once.";
    // Enabled: it answers once it has started.
    return {};
}

GnomeShellFront::GnomeShellFront(QDBusConnection bus)
    : bus_(std::move(bus)), watcher_(kShellFocusService, bus_) {
    bus_.connect(kShellFocusService, kShellFocusPath, kShellFocusInterface, "FocusChanged", this,
                 SLOT(OnFocusChanged(QVariantMap)));
    bus_.connect(kShellFocusService, kShellFocusPath, kShellFocusInterface, "WindowClosed", this,
                 SLOT(OnWindowClosed(qulonglong)));
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { AskLater(); });
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        answers_ = false;
        front_.reset();
        told_.Clear();
    });
    if (const std::optional<QVariantMap> fields =
            MapOf(bus_.call(GetFocusCall(), QDBus::Block, kFirstCallTimeoutMs)))
        Take(*fields);
}

void GnomeShellFront::OnFocusChanged(const QVariantMap &fields) {
    ++signalsTaken_;
    Take(fields);
}

void GnomeShellFront::OnWindowClosed(qulonglong id) {
    told_.Forget(id);
}

void GnomeShellFront::Take(const QVariantMap &fields) {
    const ShellFocus focus = ParseShellFocus(fields);
    answers_ = true;
    // A message that is not the extension's tells nothing of the window in front: none is taken.
    front_ = focus.Valid ? focus.Window : std::nullopt;
    // The extension tells only the focused window: the others are known as last told.
    if (front_)
        told_.Tell(*front_);
}

void GnomeShellFront::AskLater() {
    const uint64_t before = signalsTaken_;
    auto *call = new QDBusPendingCallWatcher(bus_.asyncCall(GetFocusCall()), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, before](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (signalsTaken_ != before)
            return; // the signal since is newer
        if (const std::optional<QVariantMap> fields = MapOf(w->reply()))
            Take(*fields);
    });
}

std::string GnomeShellFront::Advice() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kShellService, kShellPath, kShellExtensions, "GetExtensionInfo");
    call << QString::fromLatin1(kShellExtensionUuid);
    const std::optional<QVariantMap> info = MapOf(bus_.call(call, QDBus::Block, kFirstCallTimeoutMs));
    if (!info)
        return {}; // not GNOME Shell, or it does not answer
    std::optional<double> state;
    const auto it = info->find("state");
    if (it != info->end() && it->metaType() == QMetaType::fromType<double>())
        state = it->toDouble();
    return ShellExtensionAdvice(state, ExtensionInstalled());
}

std::unique_ptr<FrontSource> MakeGnomeShellFront() {
    return std::make_unique<GnomeShellFront>();
}

} // namespace wd
