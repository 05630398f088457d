// A settings update that finds the installation's request makes the running timer save and end.
#include "timer/timer_harness.h"

#include <gtest/gtest.h>

namespace wd::test {
namespace {

TEST(InstallRequest, SettingsCheckFindingItSavesAndEnds) {
    TimerHarness h;
    h.process.SetTimers();
    h.process.OnTimer(TimerId::IniCheck);
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.quits.empty());

    h.state.common.settings.InstallUpdate = "Install";
    h.process.OnTimer(TimerId::IniCheck);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.routines.calls, (std::vector<std::string>{"CheckIniModified", "CheckIniModified",
                                                          "HandleStateChange(Shutdown) timers off"}));
    EXPECT_EQ(h.quits, std::vector<int>{0});
}

} // namespace
} // namespace wd::test
