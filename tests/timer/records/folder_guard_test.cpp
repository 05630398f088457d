// Calls on a common folder that stops answering hold up the caller for the time limit at most:
// a call that hangs (waiting for the test stands in for a hung server) is given up, every later
// call on the folder fails at once without touching it, and once the stuck call comes back the
// folder is reported back and calls work again.
#include "platform/files/file_utils.h"
#include "shared/record_file.h"
#include "timer/records/folder_guard.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace wd::test {
namespace {

using namespace std::chrono_literals;

TEST(FolderGuard, AHungFolderIsGivenUpThenFailsAtOnceUntilItsCallComesBack) {
    TempDir dir;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    const std::string records = dir.File("Sessions.dat");
    WriteTextFile(records, "one\n");
    TakeFolderOutages(0ms); // from earlier tests

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CallWithin(
        dir.Path(), [answered] { answered.wait(); }, 200ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(TakeFolderOutages(10s).Hung.empty()) << "not an outage before it lasts";
    FolderOutages outages = TakeFolderOutages(0ms);
    EXPECT_EQ(outages.Hung, std::vector<std::string>{dir.Path()});
    EXPECT_TRUE(outages.Back.empty());

    // The folder hangs: nothing of it is touched, the change never runs.
    bool changed = false;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(UpdateSharedFileWithin(records, 2s,
                                     [&](const std::optional<std::string> &) {
                                         changed = true;
                                         return std::optional<std::string>("two\n");
                                     }),
              UpdateResult::WriteFailed);
    EXPECT_EQ(ReadFileWithin(records), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(changed);
    EXPECT_EQ(ReadTextFile(records), "one\n");
    EXPECT_TRUE(TakeFolderOutages(0ms).Hung.empty()) << "said once per outage";

    // The server answers again: the stuck call returns.
    answer.set_value();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (outages.Back.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
        outages = TakeFolderOutages(0ms);
    }
    EXPECT_EQ(outages.Back, std::vector<std::string>{dir.Path()});
    EXPECT_EQ(UpdateSharedFileWithin(records, 2s,
                                     [](const std::optional<std::string> &current) {
                                         return std::optional<std::string>(current.value_or("") + "two\n");
                                     }),
              UpdateResult::Written);
    EXPECT_EQ(ReadFileWithin(records), std::optional<std::string>("one\ntwo\n"));
}

} // namespace
} // namespace wd::test
