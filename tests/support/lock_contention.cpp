/*
 * InProcesses forks workers and holds each one at a pipe until all of them exist. CountUnderLock
 * has each worker increment a shared counter file through LockedUpdate, while EnterAlone uses a
 * marker folder to detect two workers inside the lock at once.
 */
#include "support/lock_contention.h"

#include "platform/files/locked_file.h"
#include "platform/text/text.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace wd::test {

bool InProcesses(int count, const std::function<int(int)> &body) {
    int go[2];
    if (pipe(go) != 0)
        return false;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1);
            _exit(body(i));
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]); // every child's read returns now
    bool ok = true;
    for (pid_t child : children) {
        int status = 0;
        // ok is kept last so every child is still waited for after a failure. A failed fork,
        // recorded as -1, counts as a failure.
        ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

bool EnterAlone(const std::string &marker) {
    if (mkdir(marker.c_str(), 0700) != 0)
        return false;
    // Holding the folder briefly widens the window in which an overlapping holder's mkdir would
    // fail.
    usleep(500);
    return rmdir(marker.c_str()) == 0;
}

bool CountUnderLock(const std::string &file, const std::string &marker, int rounds,
                    std::chrono::milliseconds wait) {
    for (int n = 0; n < rounds; ++n) {
        bool alone = true;
        UpdateResult r = LockedUpdate(file, wait, [&](const std::optional<std::string> &current) {
            alone = EnterAlone(marker);
            long long count = 0;
            // A missing or unparsable file counts as 0, so the first round writes "1".
            if (current)
                TryStrToInt(*current, count);
            return std::optional<std::string>(std::to_string(count + 1));
        });
        if (r != UpdateResult::Written || !alone)
            return false;
    }
    return true;
}

} // namespace wd::test
