// The inotify watch on the Qt loop: a file written and closed or renamed into a watched folder is
// reported by name; a folder removed ends its watch.
#include "platform/files/file_utils.h"
#include "platform/files/folder_watch.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace wd::test {
namespace {

using Seen = std::vector<std::pair<std::string, std::string>>;

void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(FolderWatchTest, WritesAndRenamesAreReportedByName) {
    EnsureCoreApplication();
    TempDir dir;
    ForceDirectoryPath(dir.File("data"));
    InotifyFolderWatch watch;
    Seen seen;
    watch.changed = [&](const std::string &folder, const std::string &name) {
        seen.emplace_back(folder, name);
    };
    ASSERT_TRUE(watch.Watch(dir.File("data")));
    EXPECT_FALSE(watch.Watch(dir.File("missing")));
    WriteTextFile(dir.File("elsewhere.tmp"), "x");
    WriteTextFile(dir.File("data/list.conf"), "a");
    ASSERT_EQ(std::rename(dir.File("elsewhere.tmp").c_str(), dir.File("data/recently-used.xbel").c_str()), 0);
    RunFor(200);
    EXPECT_EQ(seen, (Seen{{dir.File("data"), "list.conf"}, {dir.File("data"), "recently-used.xbel"}}));

    // A folder removed ends its watch; the next check may set it again.
    std::remove(dir.File("data/list.conf").c_str());
    std::remove(dir.File("data/recently-used.xbel").c_str());
    std::remove(dir.File("data").c_str());
    RunFor(200);
    EXPECT_FALSE(watch.Watching(dir.File("data")));
}

// A watch of opens reports the files a program reads, also one read before Drain and not yet
// dispatched by the loop; writes and folders opened are not reported.
TEST(FolderWatchTest, AWatchOfOpensReportsFilesReadAtOnceWhenDrained) {
    EnsureCoreApplication();
    TempDir dir;
    ForceDirectoryPath(dir.File("proj/sub"));
    WriteTextFile(dir.File("proj/plan.dxf"), "0");
    InotifyFolderWatch watch(nullptr, InotifyFolderWatch::Events::Opens);
    Seen opened, changed;
    watch.opened = [&](const std::string &folder, const std::string &name) {
        opened.emplace_back(folder, name);
    };
    watch.changed = [&](const std::string &folder, const std::string &name) {
        changed.emplace_back(folder, name);
    };
    ASSERT_TRUE(watch.Watch(dir.File("proj")));
    EXPECT_TRUE(ReadFileBytes(dir.File("proj/plan.dxf"), 16).has_value());
    EXPECT_EQ(std::filesystem::directory_iterator(dir.File("proj/sub")),
              std::filesystem::directory_iterator());
    watch.Drain();
    EXPECT_EQ(opened, (Seen{{dir.File("proj"), "plan.dxf"}}));
    EXPECT_TRUE(changed.empty());
}

} // namespace
} // namespace wd::test
