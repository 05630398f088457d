// A timer state on a temporary common folder for the record and analytics writers, and a second
// process that holds a shared file's lock.
#pragma once

#include "platform/files/locked_file.h"
#include "platform/time/clock.h"
#include "platform/time/datetime.h"
#include "support/fake_clock.h"
#include "support/test_support.h"
#include "timer/process/timer.h"
#include "timer/records/writer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace wd::test {

inline constexpr char kPrivacyCode[] = "Secret42";

struct RecordFixture {
    explicit RecordFixture(DateTime now = EncodeDate(2026, 3, 10) + EncodeTime(10, 30, 0, 0)) : clock(now) {
        Settings &s = state.common.settings;
        s.CommonFileLocation = dir.Path();
        s.PrivacyCode = kPrivacyCode;
        s.LinePrefix = std::string(kPrivacyCode) + "WD4_";
        s.DaysInRecent = 14;
        state.common.CurrentUser = "Ann Smith";
        state.records.RecordLockWait = std::chrono::milliseconds(200);
        std::filesystem::create_directories(dir.File("Session Log"));
        std::filesystem::create_directories(dir.File("Analytics"));
    }

    TempDir dir;
    FakeClock clock;
    Timer state{clock};
};

// Records what the writers asked of the prompt windows.
struct PromptRecorder final : TimerPrompts {
    bool TaskWindowVisible() override { return false; }
    bool ActivityWindowVisible() override { return false; }
    void ShowTaskWindow() override { calls.push_back("show TaskWin"); }
    void ShowActivityWindow() override { calls.push_back("show ActivityWin"); }
    void ShowCompletionWindow() override { calls.push_back("show FinishWin"); }
    void HideTaskWindow() override { calls.push_back("hide task"); }
    void SetTaskFinishCaption(std::string_view caption) override {
        calls.push_back("caption " + std::string(caption));
    }
    void ShowTimerDisplay() override { calls.push_back("show display"); }
    void RefreshDisplays() override {}
    void DisableTaskFinish() override {}
    std::vector<std::string> calls;
};

// Another process holding the locks of the given shared files until Release or destruction.
class ForeignLock {
public:
    // Forks a child that takes every lock and reports 'y' or 'n' over the ready pipe; the
    // constructor returns only after that report, so on success the locks are already held.
    explicit ForeignLock(const std::vector<std::string> &paths) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            // Each path gets up to 2000 ms; a path not taken is skipped, and the count check below
            // then reports 'n'.
            std::vector<FileLock> held;
            for (const auto &p : paths)
                if (auto lock = FileLock::Acquire(p, std::chrono::milliseconds(2000)))
                    held.push_back(std::move(*lock));
            char ok = held.size() == paths.size() ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1)
                _exit(2);
            char c;
            // Blocks until every write end of the release pipe is closed, then read returns 0 and
            // the child exits, which drops the held locks.
            while (read(release[0], &c, 1) > 0) {
            }
            // _exit skips atexit handlers and static destructors, so the forked copy runs no test
            // framework teardown.
            _exit(0);
        }
        // The parent must close its unused ends, or the child would never see end of file on the
        // release pipe.
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char ok = 0;
        // A failed report only adds a test failure; the object is still built, so Release still
        // reaps the child.
        if (read(ready[0], &ok, 1) != 1 || ok != 'y')
            ADD_FAILURE() << "the other process could not take the locks";
        close(ready[0]);
    }
    ~ForeignLock() { Release(); }
    void Release() {
        if (releaseFd_ < 0)
            return;
        // Closing the write end is the release signal; waitpid then waits for the child to exit,
        // so the locks are gone when Release returns.
        close(releaseFd_);
        // With the descriptor reset, a second Release, such as the destructor's after an explicit
        // call, does nothing.
        releaseFd_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
};

} // namespace wd::test
