#include "platform/desktop/input_changes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace wd::test {
namespace {

using Kind = InputChange::Kind;

// The server's 32-bit millisecond times on the monotonic clock, across the wrap both ways.
TEST(InputChanges, ServerTimesAcrossTheWrap) {
    constexpr double kWrap = 4294967296.0;
    struct Case {
        uint32_t server;
        double nowMs;
        double expected;
    } cases[] = {
        {990, 1000.7, 990},                            // a moment ago
        {1002, 1000.2, 1002},                          // stamped a little ahead of our reading
        {4294967290u, kWrap + 5.5, kWrap - 6},         // before the wrap, read after it
        {3, kWrap - 2.5, kWrap + 3},                   // after the wrap, read just before it
        {7, 3 * kWrap + 10, 3 * kWrap + 7},            // after several wraps
        {4294967295u, 2 * kWrap + 0.5, 2 * kWrap - 1}, // the last millisecond before one
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LocalFromServerTime(c.server, c.nowMs), c.expected) << c.server << " at " << c.nowMs;
}

// Changes kept for a reader that does not come stay bounded and keep the state they left.
TEST(InputChanges, KeptChangesStayBoundedAndKeepTheirState) {
    std::vector<InputChange> kept;
    for (size_t i = 0; i < 3 * kMaxKeptInputChanges; ++i)
        KeepInputChange(kept, {i % 2 ? Kind::Resumed : Kind::Stopped, static_cast<double>(i), {}});
    KeepInputChange(kept, {Kind::Buttons, 1e6, MouseButtons{true, false, false}});
    KeepInputChange(kept, {Kind::Stopped, 1e6 + 10, {}});
    EXPECT_LE(kept.size(), kMaxKeptInputChanges);
    IdleNotices idle;
    MouseButtons buttons;
    for (const InputChange &c : kept)
        ApplyInputChange(idle, buttons, c);
    EXPECT_TRUE(idle.Idle);
    EXPECT_DOUBLE_EQ(idle.InputStoppedMs, 1e6 + 10);
    EXPECT_TRUE(buttons.Left);
}

} // namespace
} // namespace wd::test
