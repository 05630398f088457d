// Idle time on GNOME (Wayland) from mutter's idle monitor on the session bus
// (org.gnome.Mutter.IdleMonitor), followed by its watches: nothing is asked while nothing changes.
#pragma once

#include "platform/desktop/front_source.h"
#include "platform/desktop/mutter_watches.h"
#include "platform/time/clock.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

#include <memory>
#include <mutex>
#include <vector>

namespace wd {

// Adds an idle watch at each of the Wayland idle source's thresholds and a user-active watch
// whenever one fired, on a bus connection of its own (watches belong to the connection that
// added them, and mutter sends their signals to it alone). One reading of the idle time seeds
// the state at start and whenever the monitor's owner changes; a lost monitor is "unknown".
// The signals are taken on the thread the source was made on (the main thread, whose loop must
// run); IdleMilliseconds() reads what they left, from any thread.
class MutterIdleSource final : public QObject, public IdleSource {
    Q_OBJECT
public:
    struct Options {
        QString busAddress;                 // empty: the session bus
        std::vector<uint32_t> thresholdsMs; // empty: DefaultIdleThresholdsMs()
        // While no watch fired for this long since the last input, the idle time is read again
        // (an idle inhibitor keeps the idle watches from firing).
        int readingMs = 5000;
        int retryMs = 2000; // a monitor that did not answer in time is asked again after this
    };
    MutterIdleSource() : MutterIdleSource(Options{}) {}
    explicit MutterIdleSource(Options options);
    ~MutterIdleSource() override;
    std::optional<uint64_t> IdleMilliseconds() override;
    bool TellsChanges() const override { return true; }
    bool TakeInputChanges(std::vector<InputChange> &changes) override;

private slots:
    void OnWatchFired(uint id);

private:
    // Adds the idle watches and reads the idle time; wait: until the answer came (at start).
    void Seed(bool wait);
    void TakeSeed(uint64_t generation, const std::vector<QDBusPendingCall> &calls);
    void Follow(WatchStep step);
    void ReadIdleTime();

    Options options_;
    QString connectionName_;
    QDBusConnection bus_;
    QDBusServiceWatcher owner_;
    QTimer reading_;
    uint64_t generation_ = 0; // counts the monitor's owners; answers to an older one are dropped
    std::mutex mutex_;        // guards watches_ and changes_: written on the source's thread, read on any
    MutterWatches watches_;
    std::vector<InputChange> changes_;
    // Runs change on watches_ under the lock and keeps the transition it made.
    template <typename Change> auto Update(Change change) {
        const std::lock_guard lock(mutex_);
        const IdleNotices before = watches_.Notices;
        const double now = MonotonicMs();
        auto result = change(now);
        KeepIdleTransition(changes_, before, watches_.Notices, now);
        return result;
    }
};

// Each call to the monitor waits at most this long.
inline constexpr int kMutterIdleTimeoutMs = 1000;

std::unique_ptr<IdleSource> MakeMutterIdleSource();

} // namespace wd
