#include "platform/desktop/kwin_front_source.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/log/journal.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include <unistd.h>

namespace wd {

namespace {

constexpr const char *kKWinService = "org.kde.KWin";
// One timer runs per user and display, so one name serves; a script a killed timer left behind
// is unloaded by the next start under the same name.
constexpr const char *kPluginName = "wendrake-front";
// Per process: two sessions of one user share the runtime folder, and one timer's script must
// not be replaced by the other's between its write and KWin's reading it.
std::string ScriptFileName() {
    return "wendrake-kwin-front-" + std::to_string(::getpid()) + ".js";
}
// KWin answers at once when it is there; a hung one must not hold the timer's start.
constexpr int kCallTimeoutMs = 3000;
// KWin's first report comes within a second of the run; none after this long: the script failed.
constexpr std::chrono::seconds kFirstReportWithin{10};
// Keys of windows KWin named; forgotten (never reused) past this many.
constexpr size_t kMaxKeys = 4096;

QDBusMessage CallKWin(const QDBusConnection &bus, const QString &path, const QString &interface,
                      const QString &method, const QVariantList &args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, path, interface, method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

std::string Std(const QString &s) {
    return s.toStdString();
}

} // namespace

KWinFrontSource::KWinFrontSource(QDBusConnection bus, std::string scriptFolder)
    : bus_(std::move(bus)),
      scriptPath_(scriptFolder.empty() ? std::string() : JoinPath(scriptFolder, ScriptFileName())) {
    if (!bus_.isConnected()) {
        why_ = "no session bus";
        return;
    }
    if (!bus_.registerObject(kKWinFrontPath, this, QDBusConnection::ExportScriptableSlots)) {
        why_ = "the object for KWin's reports could not be registered";
        return;
    }
    watcher_ = new QDBusServiceWatcher(kKWinService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(
        watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &, const QString &newOwner) { KWinOwnerChanged(newOwner); });
    Load();
}

KWinFrontSource::~KWinFrontSource() {
    Unload();
    if (bus_.isConnected())
        bus_.unregisterObject(kKWinFrontPath);
}

bool KWinFrontSource::Load() {
    loaded_ = false;
    kwinName_.clear();
    reported_.reset();
    const QDBusReply<QString> owner = bus_.interface()->serviceOwner(kKWinService);
    if (!owner.isValid() || owner.value().isEmpty()) {
        why_ = "KWin is not on the session bus";
        return false;
    }
    const std::optional<std::string> script = KWinFrontScript(Std(bus_.baseService()));
    if (scriptPath_.empty() || !script || !WriteFileAtomic(scriptPath_, *script, FileAccess::Private)) {
        why_ = "the script for KWin could not be written";
        return false;
    }
    // A script of that name left by a timer that was killed would make the load fail.
    CallKWin(bus_, "/Scripting", "org.kde.kwin.Scripting", "unloadScript", {QString(kPluginName)});
    const QDBusMessage load = CallKWin(bus_, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                       {QString::fromStdString(scriptPath_), QString(kPluginName)});
    const QVariantList out = load.arguments();
    if (load.type() != QDBusMessage::ReplyMessage || out.size() != 1 || out[0].toInt() < 0) {
        why_ = "KWin did not load the script";
        return false;
    }
    const QString id = QString::number(out[0].toInt());
    // Plasma 6 puts the script's object under /Scripting, Plasma 5 at the root.
    bool ran = false;
    for (const QString &path : {"/Scripting/Script" + id, "/" + id}) {
        if (CallKWin(bus_, path, "org.kde.kwin.Script", "run").type() == QDBusMessage::ReplyMessage) {
            ran = true;
            break;
        }
    }
    if (!ran) {
        CallKWin(bus_, "/Scripting", "org.kde.kwin.Scripting", "unloadScript", {QString(kPluginName)});
        why_ = "KWin did not run the script";
        return false;
    }
    kwinName_ = owner.value();
    loaded_ = true;
    heard_ = false;
    loadedAt_ = std::chrono::steady_clock::now();
    why_.clear();
    return true;
}

void KWinFrontSource::Unload() {
    if (loaded_)
        CallKWin(bus_, "/Scripting", "org.kde.kwin.Scripting", "unloadScript", {QString(kPluginName)});
    loaded_ = false;
    kwinName_.clear();
    if (!scriptPath_.empty())
        unlink(scriptPath_.c_str());
}

void KWinFrontSource::KWinOwnerChanged(const QString &newOwner) {
    // A KWin that went away took the script with it; a new one gets it again.
    loaded_ = false;
    kwinName_.clear();
    reported_.reset();
    told_.Clear();
    why_ = "KWin left the session bus";
    if (!newOwner.isEmpty())
        Load();
}

bool KWinFrontSource::FromKWin() {
    if (!calledFromDBus())
        return false;
    if (loaded_ && message().service() == kwinName_)
        return true;
    sendErrorReply(QDBusError::AccessDenied, "Only KWin reports the active window.");
    return false;
}

uint64_t KWinFrontSource::KeyOf(const std::string &kwinId) {
    const auto it = keys_.find(kwinId);
    if (it != keys_.end())
        return it->second;
    if (keys_.size() >= kMaxKeys)
        keys_.clear();
    keys_[kwinId] = nextKey_;
    return nextKey_++;
}

void KWinFrontSource::Window(const QString &key, const QString &caption, const QString &pid,
                             const QString &resourceClass, const QString &x11Id) {
    Window(key, caption, pid, resourceClass, x11Id, QString());
}

void KWinFrontSource::Window(const QString &key, const QString &caption, const QString &pid,
                             const QString &resourceClass, const QString &x11Id, const QString &ownerKey) {
    if (!FromKWin())
        return;
    KWinWindowReport report{Std(key.left(kMaxReportedKey + 1)), Std(caption.left(kMaxReportedTitle)),
                            Std(pid.left(16)), Std(resourceClass.left(kMaxReportedAppId)),
                            Std(x11Id.left(16))};
    const std::string owner = Std(ownerKey.left(kMaxReportedKey + 1));
    std::optional<SourceWindow> w = WindowOfReport(report);
    if (!w)
        return;
    w->Key = KeyOf(report.Key);
    // An owner key that is malformed is no owner: the dialog is then a window of its own.
    if (!owner.empty() && owner.size() <= kMaxReportedKey && owner != report.Key)
        w->ParentKey = KeyOf(owner);
    // KWin tells only the active window: the others are known as they were last told.
    told_.Tell(*w);
    reported_ = std::move(w);
    heard_ = true;
}

void KWinFrontSource::NoWindow() {
    if (FromKWin()) {
        reported_.reset();
        heard_ = true;
    }
}

void KWinFrontSource::Closed(const QString &key) {
    if (!FromKWin())
        return;
    if (const auto it = keys_.find(Std(key.left(kMaxReportedKey + 1))); it != keys_.end()) {
        told_.Forget(it->second);
        keys_.erase(it);
    }
}

void KWinFrontSource::Update() {
    if (loaded_ && !heard_ && std::chrono::steady_clock::now() - loadedAt_ > kFirstReportWithin) {
        Unload();
        why_ = "KWin's script did not report";
        ReportToJournal("KWin ran the script for the window in front, but it never reported; only X11 "
                        "windows are seen.");
    }
    front_ = loaded_ ? reported_ : std::nullopt;
}

bool KWinFrontSource::Answers() {
    return loaded_;
}

std::optional<SourceWindow> KWinFrontSource::Front() {
    return front_;
}

std::unique_ptr<FrontSource> MakeKWinFrontSource() {
    const std::optional<std::string> runtime = XdgRuntimeDir();
    auto source =
        std::make_unique<KWinFrontSource>(QDBusConnection::sessionBus(), runtime.value_or(std::string()));
    if (!source->Answers())
        ReportToJournal("the window in front is not learnt from KWin: " + source->Why() + ".");
    return source;
}

} // namespace wd
