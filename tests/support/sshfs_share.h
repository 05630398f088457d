// One folder served by a throw-away sshd on 127.0.0.1 (its own host key, client key and
// configuration, in a folder of its own) and mounted with sshfs by accounts of this machine: the
// workstations of a team, on one machine. Needs root (the accounts log in), sshd, sshfs and
// /dev/fuse.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace wd::test {

// What this machine lacks for a share, and for mount namespaces when asked ("" when nothing).
std::string SshfsShareMissing(bool namespaces = false);

// A mount namespace of its own (private propagation), kept by a waiting process: one
// workstation's view of the file system, where a mount stays unseen by the rest of the machine.
// Needs root and unshare.
class MountNamespace {
public:
    MountNamespace();
    ~MountNamespace();
    MountNamespace(const MountNamespace &) = delete;
    MountNamespace &operator=(const MountNamespace &) = delete;
    const std::string &Error() const { return error_; }
    // argv run inside the namespace (through nsenter, which starts it as the same process).
    std::vector<std::string> Enter(const std::vector<std::string> &argv) const;

private:
    pid_t holder_ = -1;
    std::string error_;
};

// Whether a share test that cannot run here fails rather than skips: under CI=true.
bool ShareTestsMustRun();
// A new folder for a share test under /tmp (0755) with served/team inside, both 02775 root:group;
// its path, or "" when it could not be made.
std::string MakeServedTeamFolder(const std::string &prefix, gid_t group);
// Removes such a folder (nothing when root is empty), once its share is unmounted.
void RemoveServedTeamFolder(const std::string &root);

// Accounts (and their group) that a test makes and removes; they may log in by key only.
class TeamAccounts {
public:
    TeamAccounts(const std::string &tag, const std::vector<std::string> &names);
    ~TeamAccounts();
    TeamAccounts(const TeamAccounts &) = delete;
    TeamAccounts &operator=(const TeamAccounts &) = delete;
    const std::string &Error() const { return error_; }
    gid_t Group() const { return gid_; }
    struct Account {
        std::string login, fullName;
        uid_t uid = 0;
    };
    const std::vector<Account> &Accounts() const { return accounts_; }

private:
    std::string group_, error_;
    gid_t gid_ = 0;
    std::vector<Account> accounts_;
};

class SshfsShare {
public:
    explicit SshfsShare(const std::string &served);
    ~SshfsShare();
    SshfsShare(const SshfsShare &) = delete;
    SshfsShare &operator=(const SshfsShare &) = delete;
    const std::string &Error() const { return error_; }

    // Mounts the served folder at mountPoint as the account, in the account's groups; options are
    // sshfs's -o values. A mount point made here is the account's own; an existing one must be
    // writable by the account. In a namespace, the mount is seen only there (and may lie over the
    // served folder itself, so both show the same paths).
    bool Mount(const TeamAccounts::Account &account, gid_t group, const std::string &mountPoint,
               const std::string &options = "", const MountNamespace *space = nullptr);
    // Stops the server's processes (the mounts hang) or lets them go on.
    void Hang(bool stopped);

private:
    std::string dir_, served_, error_;
    int port_ = 0;
    pid_t sshd_ = -1;
    struct Mounted {
        std::string point;
        const MountNamespace *space;
    };
    std::vector<Mounted> mounts_;
};

// Runs argv and waits; true when it exits 0.
bool RunQuietly(const std::vector<std::string> &argv);

} // namespace wd::test
