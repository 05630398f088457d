// The window in front on GNOME Shell (Wayland), from our own shell extension over the session
// bus: its FocusChanged signals keep a cache, which Front() reads. When the extension does not
// answer, Advice() says why as far as GNOME Shell tells it (installed during this session and
// not loaded until the next log-in, turned off, failed).
#pragma once

#include "platform/desktop/front_source.h"
#include "platform/desktop/told_windows.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>

namespace wd {

class GnomeShellFront final : public QObject, public FrontSource {
    Q_OBJECT
public:
    // Asks the extension once and then follows its signals; bus: the session bus by default.
    explicit GnomeShellFront(QDBusConnection bus = QDBusConnection::sessionBus());
    bool Answers() override { return answers_; }
    std::optional<SourceWindow> Front() override { return front_; }
    // The window in front and the others as last told (see ToldWindows).
    std::vector<SourceWindow> Windows() override { return told_.Listed(front_); }
    std::string Advice() override;

private slots:
    void OnFocusChanged(const QVariantMap &fields);
    void OnWindowClosed(qulonglong id);

private:
    void Take(const QVariantMap &fields);
    // Asks for the focused window without waiting; a signal that comes first wins.
    void AskLater();

    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    bool answers_ = false;
    std::optional<SourceWindow> front_;
    ToldWindows told_;
    uint64_t signalsTaken_ = 0;
};

// What the timer says when the extension does not answer, from GNOME Shell's word about it
// (GetExtensionInfo's "state"; nothing when the shell does not know it) and whether its files
// are where the shell looks. Empty when there is nothing the user can do.
std::string ShellExtensionAdvice(std::optional<double> state, bool installed);

std::unique_ptr<FrontSource> MakeGnomeShellFront();

} // namespace wd
