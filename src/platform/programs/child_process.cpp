/*
 * Runs a program by absolute path, without a shell, and waits for it within a time limit.
 * SpawnSetup prepares posix_spawn so the child gets /dev/null for its standard streams, no
 * inherited descriptors where glibc allows, default signals and its own process group. RunProgram
 * polls waitpid with a growing pause and asks stop between polls. It kills the whole group on
 * stop, on timeout and after a normal exit.
 */
#include "platform/programs/child_process.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

extern char **environ;

namespace wd {

namespace {

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&files_);
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_addopen(&files_, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files_, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files_, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
        // Descriptors some library opened without close-on-exec stay ours.
        posix_spawn_file_actions_addclosefrom_np(&files_, 3);
#endif
        // Its own group (to end it whole), default signal handling and an empty mask, whatever
        // this process changed for itself.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setpgroup(&attr_, 0);
        posix_spawnattr_setflags(&attr_,
                                 POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attr_);
        posix_spawn_file_actions_destroy(&files_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    const posix_spawn_file_actions_t *Files() const {
        return &files_;
    }
    const posix_spawnattr_t *Attr() const {
        return &attr_;
    }

private:
    posix_spawn_file_actions_t files_;
    posix_spawnattr_t attr_;
};

} // namespace

ProgramRun RunProgram(const std::string &program, const std::vector<std::string> &args,
                      std::chrono::milliseconds timeLimit, const std::function<bool()> &stop) {
    ProgramRun run;
    // Only an absolute path is run, and args must hold at least argv[0]; otherwise nothing is
    // started.
    if (program.empty() || program[0] != '/' || args.empty())
        return run;
    std::vector<char *> argv;
    // posix_spawn takes char *const[] but does not change the strings, and args outlives the
    // spawn.
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    SpawnSetup setup;
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), setup.Files(), setup.Attr(), argv.data(), environ) != 0)
        return run;
    run.started = true;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    // The pause doubles from 2 ms up to 50 ms (2, 4, 8, 16, 32, 50), so short runs return quickly
    // and long ones cost few wakeups.
    auto pause = std::chrono::milliseconds(2);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return run; // not ours to wait for any more
        run.stopped = stop && stop();
        if (run.stopped || std::chrono::steady_clock::now() >= deadline) {
            run.timedOut = !run.stopped;
            // The negative pid reaches the group the child leads; the plain kill covers a child
            // that left its group.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            // Reaping here keeps the killed child from lingering as a zombie.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return run;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    // What it left running in its group goes with it.
    kill(-pid, SIGKILL);
    // exitCode is set only for a normal exit; a child ended by a signal leaves it as it was.
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace wd
