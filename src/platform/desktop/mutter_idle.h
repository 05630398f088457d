// Idle time on GNOME (Wayland) from mutter's idle monitor on the session bus
// (org.gnome.Mutter.IdleMonitor, GetIdletime in milliseconds).
#pragma once

#include "platform/desktop/front_source.h"

#include <QDBusConnection>

#include <memory>
#include <mutex>

namespace wd {

// Each call asks mutter, on a bus connection of its own, and waits for the answer (at most
// kMutterIdleTimeoutMs): called ten times a second from the input sampler's thread, this costs
// less than keeping watches current on the main thread, and the answer is exact. Safe from any
// thread; calls are made one at a time.
class MutterIdleSource final : public IdleSource {
public:
    MutterIdleSource();
    ~MutterIdleSource() override;
    std::optional<uint64_t> IdleMilliseconds() override;

private:
    std::mutex mutex_;
    QString connectionName_;
    QDBusConnection bus_;
};

inline constexpr int kMutterIdleTimeoutMs = 250;

std::unique_ptr<IdleSource> MakeMutterIdleSource();

} // namespace wd
