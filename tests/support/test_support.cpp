/*
 * Shared test helpers that act directly on the file system and on the process. They give a
 * temporary folder whose tree is made writable before it is removed, whole-file text reading and
 * writing, a forked child that drops to another user to run a check, and back-dated file times.
 * They also build a set of session variables that all point into one folder, and make one Qt
 * application object. Only that Qt application keeps state between calls; it lives until the
 * program ends.
 */
#include "support/test_support.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wd::test {

// Fails at once when the private folder could not be made, so no test goes on to work with an
// empty path.
TempDir::TempDir() {
    if (Path().empty())
        throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
    // The error_code overloads make a missing or unreadable entry end the loop quietly instead of
    // throwing from a destructor.
    std::error_code ec;
    // Read-only folders made by tests must not stop the member from removing the folder.
    for (auto &e : std::filesystem::recursive_directory_iterator(Path(), ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
}

void WriteTextFile(const std::string &path, const std::string &content) {
    // Missing parent folders are made first, so a test may name a file deep in a fresh tree; this
    // throwing overload reports a failure here, while a failed open below writes nothing without a
    // word.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadTextFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened yields an empty string.
    ss << in.rdbuf();
    return ss.str();
}

bool RunAsUser(uid_t uid, gid_t gid, gid_t group, mode_t mask, const std::function<bool()> &work) {
    pid_t child = fork();
    if (child == 0) {
        gid_t groups[] = {group};
        umask(mask);
        // The groups are set while still root and setuid comes last, since after giving up root
        // the setgroups and setgid calls would be refused; exit code 2 marks a failed switch and 1
        // a false result.
        if (setgroups(1, groups) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        // _exit skips the exit handlers and static destructors that the forked copy shares with
        // the parent.
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    // A failed fork (-1), a death by signal or any nonzero exit all count as false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SetFileAge(const std::string &path, int seconds) {
    timespec times[2];
    // Both the access and the modification time get whole seconds: with seconds = 3600 each
    // becomes one hour before now, with zero nanoseconds.
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::map<std::string, std::string> PrivateSessionEnv(const std::string &folder) {
    std::map<std::string, std::string> env{
        {"HOME", folder + "/home"},
        {"XDG_CONFIG_HOME", folder + "/config"},
        {"XDG_DATA_HOME", folder + "/data"},
        {"XDG_CACHE_HOME", folder + "/cache"},
        {"XDG_STATE_HOME", folder + "/state"},
        {"XDG_RUNTIME_DIR", folder + "/run"},
        // The machine's shared data (thumbnailers, applications) stays out too, but for its MIME
        // database and window themes: the platform's, as its fonts are.
        {"XDG_DATA_DIRS", folder + "/share"},
    };
    // create_directories also makes folder itself and folder/share, where the two links below are
    // placed.
    for (const auto &[name, path] : env)
        std::filesystem::create_directories(path);
    for (const char *platform : {"mime", "themes"}) {
        std::error_code ec;
        // The error code swallows a link that already exists, so the same folder can be prepared
        // twice.
        std::filesystem::create_directory_symlink(std::string("/usr/share/") + platform,
                                                  folder + "/share/" + platform, ec);
    }
    ::chmod(env["XDG_RUNTIME_DIR"].c_str(), 0700);
    // Addresses of sockets that are never made: a program that asks a bus finds none.
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + folder + "/run/no-session-bus";
    env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + folder + "/run/no-system-bus";
    return env;
}

void EnsureCoreApplication() {
    if (!QCoreApplication::instance()) {
        // argc and argv are static because QCoreApplication keeps references to them for its whole
        // life; a later call finds the instance and makes none.
        static int argc = 1;
        static char name[] = "wendrake_test";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

} // namespace wd::test
