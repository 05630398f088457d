/*
 * Builds a real sshfs share on one machine for tests that run as root. TeamAccounts makes a group
 * and its login accounts, and MakeServedTeamFolder makes the group-writable folder to serve.
 * SshfsShare starts a private sshd on a loopback port with fresh keys, then mounts the folder as
 * each account through setpriv, optionally inside a MountNamespace held open by a sleeping
 * process. Hang stops or resumes the server's connection processes to imitate a server that stops
 * answering. SshfsShare's destructor resumes them, lazily unmounts, stops sshd and its children,
 * and removes its folder.
 */
#include "support/sshfs_share.h"

#include "platform/files/file_utils.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace wd::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char *kSshd = "/usr/sbin/sshd";
constexpr const char *kSshfs = "/usr/bin/sshfs";
constexpr const char *kSshKeygen = "/usr/bin/ssh-keygen";
constexpr const char *kUnshare = "/usr/bin/unshare";
constexpr const char *kNsenter = "/usr/bin/nsenter";

// execv runs argv[0] by its path, with no PATH search; quiet sends stdout and stderr to /dev/null.
// A failed exec exits 127, which WaitExit treats as a failure, and a failed fork returns -1.
pid_t Spawn(const std::vector<std::string> &argv, bool quiet) {
    pid_t child = fork();
    if (child == 0) {
        if (quiet) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return child;
}

// Polls every 20 ms instead of blocking, so a child still running at the deadline is killed and
// reaped. Returns true only for a normal exit with status 0.
bool WaitExit(pid_t child, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 || std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back. The
// socket is closed at once, so the port can be taken again before sshd binds it; returns 0 on
// failure.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// A successful connect only shows that something listens on the port, not that it is this sshd.
bool Listening(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// The processes below pid (the server's connections), found through /proc.
std::vector<pid_t> Descendants(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents;
    if (DIR *d = opendir("/proc")) {
        while (dirent *e = readdir(d)) {
            // Entries that are not numbers, such as "self", give 0 from atoi and are skipped.
            pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
            if (pid <= 0)
                continue;
            // A process may end while it is read (a stream would throw on that read's ESRCH).
            const std::string text = ReadFileBytes("/proc/" + std::string(e->d_name) + "/stat").value_or("");
            // The command name in parentheses may itself hold spaces or ')', so parsing starts
            // after the last ')', where the state comes first and then the parent pid.
            size_t paren = text.rfind(')');
            if (paren == std::string::npos)
                continue;
            int ppid = 0;
            char state = 0;
            if (sscanf(text.c_str() + paren + 1, " %c %d", &state, &ppid) == 2)
                parents.push_back({pid, ppid});
        }
        closedir(d);
    }
    // found grows while it is walked, so grandchildren are reached as well. For example, root 10
    // with child 11 and grandchild 12 gives {11, 12} once the root is removed.
    std::vector<pid_t> found{root};
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto &[pid, ppid] : parents)
            if (ppid == found[i])
                found.push_back(pid);
    found.erase(found.begin());
    return found;
}

} // namespace

bool RunQuietly(const std::vector<std::string> &argv) {
    // Each tool has 30 s before it is killed.
    return WaitExit(Spawn(argv, true), 30s);
}

namespace {

// useradd and friends fail while another test holds the lock of /etc/passwd: tried a few times.
bool RunAccountTool(const std::vector<std::string> &argv) {
    // Tries up to 20 times, 250 ms apart. The sleep sits in the loop's increment, so it also runs
    // after the last failed try.
    for (int tries = 0; tries < 20; ++tries, std::this_thread::sleep_for(250ms))
        if (RunQuietly(argv))
            return true;
    return false;
}

} // namespace

std::string SshfsShareMissing(bool namespaces) {
    // Returns the first reason the share cannot be built, or empty when every check passes.
    // namespaces adds the check for unshare and nsenter.
    if (geteuid() != 0)
        return "needs root, to log in as the accounts of a team";
    for (const char *tool : {kSshd, kSshfs, kSshKeygen, "/usr/sbin/useradd", "/usr/bin/setpriv"})
        if (access(tool, X_OK) != 0)
            return std::string(tool) + " is not installed (tools/test_packages.txt)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse is missing: no FUSE mounts in this container";
    if (namespaces && (access(kUnshare, X_OK) != 0 || access(kNsenter, X_OK) != 0))
        return "unshare and nsenter are not installed (util-linux)";
    return {};
}

bool ShareTestsMustRun() {
    const char *ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string MakeServedTeamFolder(const std::string &prefix, gid_t group) {
    std::string pattern = "/tmp/" + prefix + ".XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place; mode 0755 lets the accounts enter the
    // folder.
    if (!mkdtemp(pattern.data()) || chmod(pattern.c_str(), 0755) != 0)
        return {};
    std::error_code ec;
    fs::create_directories(pattern + "/served/team", ec);
    // 02775 sets the setgid bit, so what is made inside takes the team group, and the group may
    // write in both folders. An error from create_directories fails the first pass of the loop.
    for (const std::string &f : {pattern + "/served", pattern + "/served/team"})
        if (ec || chown(f.c_str(), 0, group) != 0 || chmod(f.c_str(), 02775) != 0)
            return {};
    return pattern;
}

void RemoveServedTeamFolder(const std::string &root) {
    std::error_code ec;
    if (!root.empty())
        fs::remove_all(root, ec);
}

// The group is named tag + "g" and each login tag + name. On a failure error_ is set and
// construction stops, and the accounts already made are kept for the destructor to remove. A
// failed getgrnam or getpwnam leaves id 0.
TeamAccounts::TeamAccounts(const std::string &tag, const std::vector<std::string> &names) {
    group_ = tag + "g";
    if (!RunAccountTool({"/usr/sbin/groupadd", group_})) {
        error_ = "groupadd " + group_ + " failed";
        group_.clear();
        return;
    }
    const group *g = getgrnam(group_.c_str());
    gid_ = g ? g->gr_gid : 0;
    for (const std::string &name : names) {
        Account a{tag + name, name + " Team" + tag, 0};
        // "*": no password, but not locked, so the account may log in by key.
        if (!RunAccountTool({"/usr/sbin/useradd", "-M", "-N", "-g", group_, "-p", "*", "-c", a.fullName, "-s",
                             "/usr/sbin/nologin", a.login})) {
            error_ = "useradd " + a.login + " failed";
            return;
        }
        const passwd *p = getpwnam(a.login.c_str());
        a.uid = p ? p->pw_uid : 0;
        accounts_.push_back(a);
    }
}

// Deletes the accounts that were made, then the group; group_ is empty when groupadd failed, so no
// groupdel runs then.
TeamAccounts::~TeamAccounts() {
    for (const Account &a : accounts_)
        RunAccountTool({"/usr/sbin/userdel", a.login});
    if (!group_.empty())
        RunAccountTool({"/usr/sbin/groupdel", group_});
}

// The holder runs unshare with private propagation, so mounts made inside do not show up outside.
// The namespace counts as ready only once the holder's namespace link differs from this process's
// own; the wait fails after 10 s or if the holder exits first.
MountNamespace::MountNamespace() {
    if (access(kUnshare, X_OK) != 0 || access(kNsenter, X_OK) != 0) {
        error_ = "unshare and nsenter are not installed (util-linux)";
        return;
    }
    char own[64] = {};
    if (readlink("/proc/self/ns/mnt", own, sizeof own - 1) <= 0) {
        error_ = "no mount namespace to tell apart";
        return;
    }
    // Ends with this process, should the test end early.
    holder_ = Spawn({"/usr/bin/setpriv", "--pdeathsig=KILL", "--", kUnshare, "--mount", "--propagation",
                     "private", "/bin/sleep", "infinity"},
                    true);
    // Until unshare has taken effect in the child, this link still names the parent's namespace,
    // so it is polled.
    const std::string link = "/proc/" + std::to_string(holder_) + "/ns/mnt";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        char theirs[64] = {};
        if (readlink(link.c_str(), theirs, sizeof theirs - 1) > 0 && std::string(theirs) != own)
            return;
        if (std::chrono::steady_clock::now() > deadline || waitpid(holder_, nullptr, WNOHANG) == holder_) {
            error_ = "unshare made no mount namespace";
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// Kills and reaps the sleeping holder, which ends its hold on the namespace.
MountNamespace::~MountNamespace() {
    if (holder_ > 0) {
        kill(holder_, SIGKILL);
        waitpid(holder_, nullptr, 0);
    }
}

// For example, {"/bin/umount", "-l", "/m"} becomes {kNsenter, "--mount=/proc/<pid>/ns/mnt", "--",
// "/bin/umount", "-l", "/m"}.
std::vector<std::string> MountNamespace::Enter(const std::vector<std::string> &argv) const {
    std::vector<std::string> all = {kNsenter, "--mount=/proc/" + std::to_string(holder_) + "/ns/mnt", "--"};
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

// Makes the temporary folder, host and client ed25519 keys with empty passphrases, and
// authorized_keys from the client's public key, then starts sshd, trying up to five ports. error_
// is set on any failure.
SshfsShare::SshfsShare(const std::string &served) : served_(served) {
    char pattern[] = "/tmp/wdsshd.XXXXXX";
    if (!mkdtemp(pattern)) {
        error_ = "no folder for the server";
        return;
    }
    dir_ = pattern;
    chmod(dir_.c_str(), 0755); // the accounts read their keys here
    if (!RunQuietly({kSshKeygen, "-q", "-t", "ed25519", "-N", "", "-f", dir_ + "/host"}) ||
        !RunQuietly({kSshKeygen, "-q", "-t", "ed25519", "-N", "", "-f", dir_ + "/client"})) {
        error_ = "ssh-keygen failed";
        return;
    }
    // Only this one client key is authorized, and every account logs in with its own copy of it
    // through the single AuthorizedKeysFile.
    fs::copy_file(dir_ + "/client.pub", dir_ + "/authorized_keys");
    fs::create_directories("/run/sshd"); // sshd's privilege separation folder
    // Started when it listens and lives on: a port found free may be taken by another test before
    // sshd binds it (then the listener is the other's, and sshd ends); then another port.
    auto ended = [&] {
        // Reaps sshd if it has exited and sets sshd_ to -1, so the retry loop does not signal a
        // pid that is already reaped.
        if (waitpid(sshd_, nullptr, WNOHANG) != sshd_)
            return false;
        sshd_ = -1;
        return true;
    };
    auto started = [&] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!Listening(port_)) {
            if (ended() || std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        // The extra 200 ms and a second check for ended catch an sshd that exits because another
        // process held the port and answered the probe.
        std::this_thread::sleep_for(200ms);
        return !ended();
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        std::ofstream config(dir_ + "/sshd_config");
        config << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << dir_ << "/host\n"
               << "AuthorizedKeysFile " << dir_ << "/authorized_keys\nPasswordAuthentication no\n"
               << "KbdInteractiveAuthentication no\nPermitRootLogin no\nUsePAM no\nStrictModes no\n"
               << "PidFile none\nSubsystem sftp internal-sftp\n";
        config.close();
        // -D keeps sshd in the foreground, so sshd_ is the server itself and can be waited on; -E
        // writes its log to sshd.log in the folder.
        sshd_ = Spawn({kSshd, "-D", "-f", dir_ + "/sshd_config", "-E", dir_ + "/sshd.log"}, true);
        if (started())
            return;
        // An sshd still running that never came up in time is killed and reaped before the next
        // port is tried.
        if (sshd_ > 0) {
            kill(sshd_, SIGKILL);
            waitpid(sshd_, nullptr, 0);
            sshd_ = -1;
        }
    }
    error_ = "sshd did not start on 127.0.0.1";
}

// Stopped connections are resumed first, because a stopped process does not act on SIGTERM until
// it is continued. A mount made in a namespace is lazily unmounted from inside it.
SshfsShare::~SshfsShare() {
    Hang(false);
    for (const Mounted &m : mounts_)
        if (m.space)
            RunQuietly(m.space->Enter({"/bin/umount", "-l", m.point}));
        else
            umount2(m.point.c_str(), MNT_DETACH);
    if (sshd_ > 0) {
        // The children are found while sshd still lives, so they are still its descendants, and
        // they are signalled before sshd.
        for (pid_t p : Descendants(sshd_))
            kill(p, SIGTERM);
        kill(sshd_, SIGTERM);
        waitpid(sshd_, nullptr, 0);
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool SshfsShare::Mount(const TeamAccounts::Account &account, gid_t group, const std::string &mountPoint,
                       const std::string &options, const MountNamespace *space) {
    if (sshd_ <= 0)
        return false;
    // Each account gets its own copy of the client key, owned by it with mode 0600, since ssh
    // refuses a private key that others can read.
    const std::string key = dir_ + "/key-" + account.login;
    std::error_code ec;
    fs::copy_file(dir_ + "/client", key, fs::copy_options::overwrite_existing, ec);
    // made is true only when the folder was newly created; a mount point that already existed
    // keeps its owner.
    const bool made = fs::create_directories(mountPoint, ec);
    if (chown(key.c_str(), account.uid, group) != 0 || chmod(key.c_str(), 0600) != 0 ||
        (made && chown(mountPoint.c_str(), account.uid, group) != 0)) {
        error_ = "cannot hand the key and the mount point to " + account.login;
        return false;
    }
    // Host key checks are off because the host key is new on each run. BatchMode prevents prompts,
    // and ServerAliveInterval=5 lets sshfs notice a server that stops answering. The caller's
    // options come after these.
    std::string o =
        "IdentityFile=" + key +
        ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,ServerAliveInterval=5";
    if (!options.empty())
        o += "," + options;
    // setpriv switches to the account's uid, the given gid and the account's groups before running
    // sshfs, so the mount is made as the account.
    const std::vector<std::string> argv = {"/usr/bin/setpriv",
                                           "--reuid",
                                           std::to_string(account.uid),
                                           "--regid",
                                           std::to_string(group),
                                           "--init-groups",
                                           kSshfs,
                                           "-p",
                                           std::to_string(port_),
                                           "-o",
                                           o,
                                           account.login + "@127.0.0.1:" + served_,
                                           mountPoint};
    const bool mounted = RunQuietly(space ? space->Enter(argv) : argv);
    if (!mounted) {
        error_ = "sshfs as " + account.login + " failed";
        return false;
    }
    // The namespace is stored with the mount point, so the destructor unmounts it the same way.
    mounts_.push_back({mountPoint, space});
    return true;
}

// SIGSTOP freezes every connection process, so existing mounts hang; SIGCONT resumes them. sshd
// itself is never signalled here.
void SshfsShare::Hang(bool stopped) {
    if (sshd_ > 0)
        for (pid_t p : Descendants(sshd_))
            kill(p, stopped ? SIGSTOP : SIGCONT);
}

} // namespace wd::test
