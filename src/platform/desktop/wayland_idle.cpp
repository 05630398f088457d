#include "platform/desktop/wayland_idle.h"

#include "platform/desktop/idle_notices.h"
#include "platform/desktop/wayland_connection.h"
#include "platform/time/clock.h"

#include <ext-idle-notify-v1-client-protocol.h>
#include <idle-client-protocol.h>
#include <wayland-client.h>

#include <mutex>

namespace wd {

namespace {

class WaylandIdleSource final : public IdleSource {
public:
    WaylandIdleSource(std::unique_ptr<WaylandConnection> connection,
                      const std::vector<uint32_t> &thresholdsMs);
    ~WaylandIdleSource() override;

    // Registers the notifications; false when the compositor offers neither protocol.
    bool Register();
    std::optional<uint64_t> IdleMilliseconds() override;
    bool TellsChanges() const override { return true; }
    bool TakeInputChanges(std::vector<InputChange> &changes) override;

private:
    // One notification and its threshold; the protocol's listener gets it as its data.
    struct Notification {
        WaylandIdleSource *source = nullptr;
        uint32_t thresholdMs = 0;
        ext_idle_notification_v1 *ext = nullptr;
        org_kde_kwin_idle_timeout *kde = nullptr;
    };
    static void Idled(Notification *n);
    static void Resumed(Notification *n);
    static void ExtIdled(void *data, ext_idle_notification_v1 *) { Idled(static_cast<Notification *>(data)); }
    static void ExtResumed(void *data, ext_idle_notification_v1 *) {
        Resumed(static_cast<Notification *>(data));
    }
    static void KdeIdled(void *data, org_kde_kwin_idle_timeout *) {
        Idled(static_cast<Notification *>(data));
    }
    static void KdeResumed(void *data, org_kde_kwin_idle_timeout *) {
        Resumed(static_cast<Notification *>(data));
    }
    static constexpr ext_idle_notification_v1_listener kExtListener = {ExtIdled, ExtResumed};
    static constexpr org_kde_kwin_idle_timeout_listener kKdeListener = {KdeIdled, KdeResumed};

    std::unique_ptr<WaylandConnection> connection_;
    std::vector<uint32_t> thresholdsMs_;
    wl_seat *seat_ = nullptr;
    ext_idle_notifier_v1 *extNotifier_ = nullptr;
    org_kde_kwin_idle *kdeIdle_ = nullptr;
    std::vector<std::unique_ptr<Notification>> notifications_;
    std::mutex mutex_; // guards notices_ and changes_: written on the reading thread, read on any
    IdleNotices notices_;
    std::vector<InputChange> changes_;
};

WaylandIdleSource::WaylandIdleSource(std::unique_ptr<WaylandConnection> connection,
                                     const std::vector<uint32_t> &thresholdsMs)
    : connection_(std::move(connection)), thresholdsMs_(thresholdsMs) {}

WaylandIdleSource::~WaylandIdleSource() {
    connection_->StopReading();
    for (const auto &n : notifications_) {
        if (n->ext)
            ext_idle_notification_v1_destroy(n->ext);
        if (n->kde)
            org_kde_kwin_idle_timeout_release(n->kde);
    }
    if (extNotifier_)
        ext_idle_notifier_v1_destroy(extNotifier_);
    if (kdeIdle_)
        org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_)
        wl_seat_destroy(seat_);
}

bool WaylandIdleSource::Register() {
    const WaylandConnection::Global *seat = connection_->Find(wl_seat_interface.name);
    const WaylandConnection::Global *ext = connection_->Find(ext_idle_notifier_v1_interface.name);
    const WaylandConnection::Global *kde = connection_->Find(org_kde_kwin_idle_interface.name);
    if (!seat || (!ext && !kde))
        return false;
    seat_ = static_cast<wl_seat *>(connection_->Bind(*seat, &wl_seat_interface, 1));
    if (ext)
        extNotifier_ =
            static_cast<ext_idle_notifier_v1 *>(connection_->Bind(*ext, &ext_idle_notifier_v1_interface, 1));
    else
        kdeIdle_ = static_cast<org_kde_kwin_idle *>(connection_->Bind(*kde, &org_kde_kwin_idle_interface, 1));
    for (const uint32_t threshold : thresholdsMs_) {
        auto n = std::make_unique<Notification>();
        n->source = this;
        n->thresholdMs = threshold;
        if (extNotifier_) {
            n->ext = ext_idle_notifier_v1_get_idle_notification(extNotifier_, threshold, seat_);
            ext_idle_notification_v1_add_listener(n->ext, &kExtListener, n.get());
        } else {
            n->kde = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, threshold);
            org_kde_kwin_idle_timeout_add_listener(n->kde, &kKdeListener, n.get());
        }
        notifications_.push_back(std::move(n));
    }
    if (!connection_->Roundtrip())
        return false;
    connection_->StartReading();
    return true;
}

void WaylandIdleSource::Idled(Notification *n) {
    WaylandIdleSource &s = *n->source;
    std::lock_guard lock(s.mutex_);
    const IdleNotices before = s.notices_;
    const double now = MonotonicMs();
    NoticeIdled(s.notices_, n->thresholdMs, now);
    KeepIdleTransition(s.changes_, before, s.notices_, now);
}

void WaylandIdleSource::Resumed(Notification *n) {
    WaylandIdleSource &s = *n->source;
    std::lock_guard lock(s.mutex_);
    const IdleNotices before = s.notices_;
    NoticeResumed(s.notices_);
    KeepIdleTransition(s.changes_, before, s.notices_, MonotonicMs());
}

bool WaylandIdleSource::TakeInputChanges(std::vector<InputChange> &changes) {
    std::lock_guard lock(mutex_);
    changes.insert(changes.end(), changes_.begin(), changes_.end());
    changes_.clear();
    return !connection_->Lost();
}

std::optional<uint64_t> WaylandIdleSource::IdleMilliseconds() {
    if (connection_->Lost())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return IdleMillisecondsAt(notices_, MonotonicMs());
}

} // namespace

std::unique_ptr<IdleSource> MakeWaylandIdleSource(const std::vector<uint32_t> &thresholdsMs,
                                                  const char *display) {
    auto connection = std::make_unique<WaylandConnection>(display);
    if (!connection->Ok())
        return nullptr;
    auto source = std::make_unique<WaylandIdleSource>(
        std::move(connection), thresholdsMs.empty() ? DefaultIdleThresholdsMs() : thresholdsMs);
    if (!source->Register())
        return nullptr;
    return source;
}

} // namespace wd
