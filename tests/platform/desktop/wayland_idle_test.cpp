// The Wayland idle source against a compositor the test plays: which protocol it takes, the
// thresholds it registers, the idle time it derives from the notices, and "unknown" once the
// compositor is gone.
#include "platform/desktop/idle_notices.h"
#include "platform/desktop/test_compositor.h"
#include "platform/desktop/wayland_idle.h"
#include "platform/time/clock.h"
#include "support/test_support.h"

#include <ext-idle-notify-v1-server-protocol.h>
#include <idle-server-protocol.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace wd {
namespace {

using namespace std::chrono_literals;

// Polls cond until it holds or the time-out passes.
bool Eventually(const std::function<bool()> &cond, std::chrono::milliseconds timeout = 5000ms) {
    // Polls every 5 ms against one deadline set at the start; the time-out is checked only after a
    // failed check, so a condition that holds late still returns true.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A compositor offering a seat and the idle protocols asked for.
class IdleCompositor {
public:
    // One entry per idle notification or KDE timeout the client asked for; it stays listed until
    // its resource is destroyed, which the Forget destructor handles.
    struct Registration {
        bool ext = false; // ext_idle_notification_v1, else org_kde_kwin_idle_timeout
        uint32_t thresholdMs = 0;
        wl_resource *resource = nullptr;
    };

    // The seat is offered whatever idle protocols are chosen, since both idle requests name a
    // seat; its bound resource gets no implementation.
    IdleCompositor(const std::string &socketPath, bool offerExt, bool offerKde) : compositor_(socketPath) {
        compositor_.Offer(&wl_seat_interface, 1, this, BindSeat);
        if (offerExt)
            compositor_.Offer(&ext_idle_notifier_v1_interface, 1, this, BindExt);
        if (offerKde)
            compositor_.Offer(&org_kde_kwin_idle_interface, 1, this, BindKde);
    }

    // Copies the list on the compositor's thread, and Run waits for that, so the test never reads
    // registrations_ while a bind callback changes it.
    std::vector<Registration> Registrations() {
        std::vector<Registration> out;
        compositor_.Run([&] { out = registrations_; });
        return out;
    }
    // The notification of that threshold says "idle"; all say "resumed".
    void SendIdle(uint32_t thresholdMs) {
        // Run blocks until the lambda ends, so capturing thresholdMs by reference is sound; with
        // registrations of 100 and 300000, SendIdle(100) signals only the first.
        compositor_.Run([&] {
            for (const Registration &r : registrations_)
                if (r.thresholdMs == thresholdMs) {
                    if (r.ext)
                        ext_idle_notification_v1_send_idled(r.resource);
                    else
                        org_kde_kwin_idle_timeout_send_idle(r.resource);
                }
        });
    }
    // Every registration gets "resumed", whichever threshold it has and whether or not it went
    // idle.
    void SendResumed() {
        compositor_.Run([&] {
            for (const Registration &r : registrations_) {
                if (r.ext)
                    ext_idle_notification_v1_send_resumed(r.resource);
                else
                    org_kde_kwin_idle_timeout_send_resumed(r.resource);
            }
        });
    }
    void DropClients() { compositor_.DropClients(); }

private:
    // Runs inside the bind callbacks on the compositor's thread, in the order the client's
    // requests arrive; the test's regs[0]/regs[1] checks rely on that order.
    void Add(wl_resource *resource, bool ext, uint32_t thresholdMs) {
        registrations_.push_back({ext, thresholdMs, resource});
    }
    // Destructor callback for both notification kinds, also run when a client's connection is
    // dropped; the user data is the IdleCompositor handed over at creation, and erasing the entry
    // keeps later Send* calls off a destroyed resource.
    static void Forget(wl_resource *resource) {
        auto *self = static_cast<IdleCompositor *>(wl_resource_get_user_data(resource));
        std::erase_if(self->registrations_,
                      [resource](const Registration &r) { return r.resource == resource; });
    }
    // Shared "destroy" handler for the ext notifier and for both notification kinds.
    static void Destroy(wl_client *, wl_resource *resource) { wl_resource_destroy(resource); }
    // The KDE timeout's second request is accepted and ignored.
    static void Nothing(wl_client *, wl_resource *) {}

    static void BindSeat(wl_client *client, void *, uint32_t version, uint32_t id) {
        wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    }
    // The notifier's user data is this compositor, set in BindExt; passing it on to the
    // notification lets Forget find the list again.
    static void ExtNotification(wl_client *client, wl_resource *notifier, uint32_t id, uint32_t timeout,
                                wl_resource *) {
        static const struct ext_idle_notification_v1_interface impl = {Destroy};
        wl_resource *r = wl_resource_create(client, &ext_idle_notification_v1_interface, 1, id);
        wl_resource_set_implementation(r, &impl, wl_resource_get_user_data(notifier), Forget);
        static_cast<IdleCompositor *>(wl_resource_get_user_data(notifier))->Add(r, true, timeout);
    }
    // Always version 1, whatever the client asked for; no destructor, since a notifier holds no
    // registration.
    static void BindExt(wl_client *client, void *data, uint32_t, uint32_t id) {
        static const struct ext_idle_notifier_v1_interface impl = {Destroy, ExtNotification};
        wl_resource *r = wl_resource_create(client, &ext_idle_notifier_v1_interface, 1, id);
        wl_resource_set_implementation(r, &impl, data, nullptr);
    }
    // Unlike the ext request, the KDE one puts the seat before the timeout.
    static void KdeTimeout(wl_client *client, wl_resource *idle, uint32_t id, wl_resource *,
                           uint32_t timeout) {
        static const struct org_kde_kwin_idle_timeout_interface impl = {Destroy, Nothing};
        wl_resource *r = wl_resource_create(client, &org_kde_kwin_idle_timeout_interface, 1, id);
        wl_resource_set_implementation(r, &impl, wl_resource_get_user_data(idle), Forget);
        static_cast<IdleCompositor *>(wl_resource_get_user_data(idle))->Add(r, false, timeout);
    }
    static void BindKde(wl_client *client, void *data, uint32_t, uint32_t id) {
        static const struct org_kde_kwin_idle_interface impl = {KdeTimeout};
        wl_resource *r = wl_resource_create(client, &org_kde_kwin_idle_interface, 1, id);
        wl_resource_set_implementation(r, &impl, data, nullptr);
    }

    std::vector<Registration> registrations_; // the compositor thread's
    test::TestCompositor compositor_;         // stopped first: its thread reads the above
};

// With both protocols offered, expectExt says the source must prefer ext.
struct ProtocolCase {
    const char *name;
    bool offerExt, offerKde;
    bool expectExt; // the protocol the source takes
};

class WaylandIdleProtocols : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(WaylandIdleProtocols, RegistersEachThresholdAndDerivesTheIdleTimeFromTheNotices) {
    const ProtocolCase c = GetParam();
    test::TempDir dir;
    const std::string socket = dir.File("wayland-test");
    IdleCompositor compositor(socket, c.offerExt, c.offerKde);
    // Two thresholds, expected to be registered in this order: a short one to see idling quickly
    // and a long one to check dating back.
    std::unique_ptr<IdleSource> source = MakeWaylandIdleSource({100, 300'000}, socket.c_str());
    ASSERT_TRUE(source);

    const std::vector<IdleCompositor::Registration> regs = compositor.Registrations();
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[0].thresholdMs, 100u);
    EXPECT_EQ(regs[1].thresholdMs, 300'000u);
    for (const auto &r : regs)
        EXPECT_EQ(r.ext, c.expectExt);

    // Input until a notification says otherwise.
    EXPECT_EQ(source->IdleMilliseconds(), std::optional<uint64_t>(0));

    // The short one: input stopped its threshold before the notice, and the time runs on.
    EXPECT_TRUE(source->TellsChanges());
    // Reused across steps; the source appends to it, hence the clear before the "resumed" check.
    std::vector<InputChange> changes;
    EXPECT_TRUE(source->TakeInputChanges(changes));
    EXPECT_TRUE(changes.empty());
    // The stop is dated 100 ms before a notice sent after this moment, so AtMs is at least
    // beforeIdle - 100; the upper bound is taken once the notice has been seen.
    const double beforeIdle = MonotonicMs();
    compositor.SendIdle(100);
    ASSERT_TRUE(Eventually([&] { return source->IdleMilliseconds().value_or(0) >= 100; }));
    // The same as a change: a stop dated its threshold before the notice.
    EXPECT_TRUE(source->TakeInputChanges(changes));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].What, InputChange::Kind::Stopped);
    EXPECT_GE(changes[0].AtMs, beforeIdle - 100);
    EXPECT_LE(changes[0].AtMs, MonotonicMs() - 100);
    // The idle time keeps growing without new notices: about 100 at the notice plus 300 slept, so
    // at least 400.
    std::this_thread::sleep_for(300ms);
    const uint64_t later = source->IdleMilliseconds().value_or(0);
    EXPECT_GE(later, 400u);
    EXPECT_LT(later, 5000u);

    // Input again.
    const double beforeInput = MonotonicMs();
    compositor.SendResumed();
    // Polls until the resumed notice has been read, so the single change taken next is that
    // Resumed.
    ASSERT_TRUE(Eventually([&] { return source->IdleMilliseconds() == std::optional<uint64_t>(0); }));
    changes.clear();
    EXPECT_TRUE(source->TakeInputChanges(changes));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].What, InputChange::Kind::Resumed);
    EXPECT_GE(changes[0].AtMs, beforeInput);

    // A long notice alone dates the pause its threshold back.
    compositor.SendIdle(300'000);
    // The long notice alone yields at least its threshold; staying under 305000 shows it is dated
    // back 300000 from the notice, not counted from the earlier short pause.
    ASSERT_TRUE(Eventually([&] { return source->IdleMilliseconds().value_or(0) >= 300'000; }));
    EXPECT_LT(*source->IdleMilliseconds(), 305'000u);

    // The compositor breaks the connection: unknown from then on, never "input now".
    compositor.DropClients();
    ASSERT_TRUE(Eventually([&] { return !source->IdleMilliseconds().has_value(); }));
    // Waits a little to check the unknown state holds rather than being a passing value.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(source->IdleMilliseconds().has_value());
    // With the connection gone, TakeInputChanges reports failure instead of an empty list of
    // changes.
    EXPECT_FALSE(source->TakeInputChanges(changes));
}

// The param's name becomes the test name suffix, such as Cases/WaylandIdleProtocols.KdeOnly.
INSTANTIATE_TEST_SUITE_P(Cases, WaylandIdleProtocols,
                         ::testing::Values(ProtocolCase{"ExtOnly", true, false, true},
                                           ProtocolCase{"KdeOnly", false, true, false},
                                           ProtocolCase{"BothTakesExt", true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WaylandIdle, NoSourceWhenNeitherProtocolIsOfferedOrNoCompositorAnswers) {
    test::TempDir dir;
    const std::string socket = dir.File("wayland-test");
    {
        // Scoped, so this compositor's thread is stopped before the second attempt; the second
        // path is one nothing listens on.
        IdleCompositor compositor(socket, false, false);
        EXPECT_EQ(MakeWaylandIdleSource({}, socket.c_str()), nullptr);
    }
    EXPECT_EQ(MakeWaylandIdleSource({}, dir.File("no-compositor").c_str()), nullptr);
}

// Three readers poll concurrently while 50 idle/resumed pairs arrive; any nullopt seen counts, and
// none is allowed while the connection lives.
TEST(WaylandIdle, TheSourceIsReadFromManyThreadsWhileNoticesCome) {
    test::TempDir dir;
    const std::string socket = dir.File("wayland-test");
    IdleCompositor compositor(socket, true, false);
    std::unique_ptr<IdleSource> source = MakeWaylandIdleSource({100}, socket.c_str());
    ASSERT_TRUE(source);
    std::atomic<bool> stop{false};
    std::atomic<int> unknown{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop)
                if (!source->IdleMilliseconds())
                    ++unknown;
        });
    for (int i = 0; i < 50; ++i) {
        compositor.SendIdle(100);
        compositor.SendResumed();
    }
    // Set before joining, otherwise the readers' loops never end.
    stop = true;
    for (auto &t : readers)
        t.join();
    EXPECT_EQ(unknown, 0);
}

// idled lists (threshold, arrival time) pairs in order; at is the moment asked and expected the
// idle time then.
struct NoticeCase {
    const char *name;
    std::vector<std::pair<uint32_t, double>> idled; // threshold, when the notice came
    bool resumedAfter;
    double at;
    uint64_t expected;
};

class IdleNoticesCases : public ::testing::TestWithParam<NoticeCase> {};

// Drives the plain IdleNotices functions directly, with no compositor or clock involved.
TEST_P(IdleNoticesCases, DeriveTheIdleTime) {
    const NoticeCase c = GetParam();
    IdleNotices n;
    for (const auto &[threshold, when] : c.idled)
        NoticeIdled(n, threshold, when);
    if (c.resumedAfter)
        NoticeResumed(n);
    EXPECT_EQ(IdleMillisecondsAt(n, c.at), c.expected);
}

// Each pause starts at arrival minus threshold, and the earliest start wins: ShortNotice
// 1000-100=900, so 5000-900=4100; EarliestDateWins 1900 against 301000-300000=1000, so 399000;
// LaterNoticeKeepsTheEarlierDate 900 against 1000, so 399100; Resumed and NoNotice give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdleNoticesCases,
    ::testing::Values(
        NoticeCase{"NoNotice", {}, false, 5000, 0},
        NoticeCase{"ShortNotice", {{100, 1000}}, false, 5000, 4100},
        // A late short notice is corrected by the long one's earlier date.
        NoticeCase{"EarliestDateWins", {{100, 2000}, {300'000, 301'000}}, false, 400'000, 399'000},
        NoticeCase{
            "LaterNoticeKeepsTheEarlierDate", {{100, 1000}, {300'000, 301'000}}, false, 400'000, 399'100},
        NoticeCase{"Resumed", {{100, 1000}}, true, 5000, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace wd
