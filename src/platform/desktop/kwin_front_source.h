// The window in front on KDE Plasma (KWin) under Wayland: a script of our own, loaded into KWin
// over the session bus at start and unloaded at the end, reports the active window to this
// object on every change. Only calls from the bus name that owned org.kde.KWin when the script
// was loaded are taken.
#pragma once

#include "platform/desktop/front_source.h"
#include "platform/desktop/kwin_script.h"
#include "platform/desktop/told_windows.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QDBusServiceWatcher;

namespace wd {

class KWinFrontSource final : public QObject, public FrontSource, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.wendrake.KWinFront")
public:
    // scriptFolder: a folder private to this user (the runtime folder), where the script is
    // written for KWin to read.
    KWinFrontSource(QDBusConnection bus, std::string scriptFolder);
    ~KWinFrontSource() override;

    void Update() override;
    bool Answers() override;
    std::optional<SourceWindow> Front() override;
    // The window in front and the others as last told (see ToldWindows).
    std::vector<SourceWindow> Windows() override { return told_.Listed(front_); }

    // Why the source does not answer (for the log); empty while it does.
    const std::string &Why() const { return why_; }

public Q_SLOTS:
    Q_SCRIPTABLE void Window(const QString &key, const QString &caption, const QString &pid,
                             const QString &resourceClass, const QString &x11Id);
    // The same for a window that belongs to another (a dialog), ownerKey being that one's key.
    Q_SCRIPTABLE void Window(const QString &key, const QString &caption, const QString &pid,
                             const QString &resourceClass, const QString &x11Id, const QString &ownerKey);
    Q_SCRIPTABLE void NoWindow();
    // A window told before has closed.
    Q_SCRIPTABLE void Closed(const QString &key);

private:
    // Loads and runs the script in the KWin now owning org.kde.KWin; false, with why_, if not.
    bool Load();
    void Unload();
    void KWinOwnerChanged(const QString &newOwner);
    // Whether the call being handled comes from KWin; refuses it otherwise.
    bool FromKWin();
    uint64_t KeyOf(const std::string &kwinId);

    QDBusConnection bus_;
    std::string scriptPath_;
    QString kwinName_; // KWin's unique bus name while the script runs there
    QDBusServiceWatcher *watcher_ = nullptr;
    bool loaded_ = false;
    bool heard_ = false; // a report came since the load
    std::chrono::steady_clock::time_point loadedAt_;
    std::string why_;
    // What the last report said, and what Update took in from it.
    std::optional<SourceWindow> reported_, front_;
    std::map<std::string, uint64_t> keys_;
    ToldWindows told_;
    uint64_t nextKey_ = 1;
};

// The source on this session's bus with the script in the runtime folder; one that does not
// answer when there is no KWin to load it.
std::unique_ptr<FrontSource> MakeKWinFrontSource();

} // namespace wd
