// Which mount a path lies on, read from mountinfo text, and whether that mount's calls wait on a
// server: network and FUSE file systems are served, local ones are not.
#include "platform/files/file_reach.h"
#include "platform/files/mounts.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// Each line as the kernel writes it: id parent dev root point options [optional...] - type source super.
constexpr const char *kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /mnt/nfs rw,relatime shared:20 - nfs4 server:/export rw,vers=4.2\n"
    "31 30 0:41 / /mnt/nfs/scratch rw shared:21 - tmpfs tmpfs rw\n"
    "32 22 0:42 / /home/ann/My\\040Share rw,nosuid,nodev shared:22 master:3 - fuse.sshfs ann@host: rw\n"
    "33 22 0:40 /projects /home/ann/bound rw - nfs4 server:/export rw\n"
    "34 30 8:1 /home/ann/local /mnt/nfs/localbind rw - ext4 /dev/sda1 rw\n"
    "35 22 0:43 / /media/usb rw - cifs //nas/share rw\n"
    "36 35 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
    "37 22 0:44 / /srv/smb rw - smb3 //nas/b rw\n"
    "38 22 0:45 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "39 22 0:46 / /mnt/wsl rw - 9p drvfs rw\n"
    "40 22 8:33 / /mnt/win rw - fuseblk /dev/sdc1 rw\n"
    "41 22 0:47 / /mnt/tab\\011and\\134slash rw - nfs n:/t rw\n"
    "42 22 0:48 / /mnt/plain rw - xfs /dev/sdd1 rw\n"
    "a broken line\n"
    "43 22 0:49 / relative rw - nfs n:/r rw\n";

struct PathCase {
    const char *path;
    const char *point; // "" for none
    bool served;
};

TEST(MountInfo, EachPathLiesOnItsDeepestMountAndServedOnesAreKnown) {
    const std::vector<MountEntry> mounts = ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 14u) << "malformed lines and relative points are left out";
    const PathCase cases[] = {
        {"/home/ann/plan.dwg", "/", false},
        {"/mnt/nfs", "/mnt/nfs", true},
        {"/mnt/nfs/team/plan.dwg", "/mnt/nfs", true},
        {"/mnt/nfsother/plan.dwg", "/", false},                      // a name that only begins alike
        {"/mnt/nfs/scratch/plan.dwg", "/mnt/nfs/scratch", false},    // nested: the deepest wins
        {"/home/ann/My Share/plan.dwg", "/home/ann/My Share", true}, // \040 is a space
        {"/home/ann/My/plan.dwg", "/", false},
        {"/home/ann/bound/plan.dwg", "/home/ann/bound", true},        // a bind mount of the server's
        {"/mnt/nfs/localbind/plan.dwg", "/mnt/nfs/localbind", false}, // a local folder bound in
        {"/media/usb/plan.dwg", "/media/usb", false},                 // mounted over: the last one is seen
        {"/srv/smb/plan.dwg", "/srv/smb", true},
        {"/run/user/1000/gvfs/sftp:host=h/plan.dwg", "/run/user/1000/gvfs", true},
        {"/mnt/wsl/plan.dwg", "/mnt/wsl", true},
        {"/mnt/win/plan.dwg", "/mnt/win", true},
        {"/mnt/tab\tand\\slash/plan.dwg", "/mnt/tab\tand\\slash", true},
        {"/mnt/plain/plan.dwg", "/mnt/plain", false},
        {"relative/plan.dwg", "", false},
        {"", "", false},
    };
    for (const PathCase &c : cases) {
        const MountEntry *m = MountOfPath(mounts, c.path);
        EXPECT_EQ(m ? m->Point : std::string(), c.point) << c.path;
        EXPECT_EQ(m && IsServedFileSystem(m->Type), c.served) << c.path;
    }
}

TEST(MountInfo, NetworkAndFuseTypesAreServedLocalOnesAreNot) {
    for (const char *type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "ceph", "fuse", "fuseblk",
                             "fuse.sshfs", "fuse.rclone", "glusterfs", "davfs"})
        EXPECT_TRUE(IsServedFileSystem(type)) << type;
    for (const char *type :
         {"ext4", "xfs", "btrfs", "tmpfs", "vfat", "exfat", "overlay", "proc", "fusectl", "nfsd", ""})
        EXPECT_FALSE(IsServedFileSystem(type)) << type;
}

TEST(FileReach, ALocalPathIsAskedDirectly) {
    test::TempDir dir;
    const std::string file = dir.File("plan.dwg");
    test::WriteTextFile(file, "a drawing");
    EXPECT_EQ(ServedMountOf(file), "");
    EXPECT_EQ(RegularFileReach(file), FileReach::Yes);
    EXPECT_EQ(ReadableFileReach(file), FileReach::Yes);
    EXPECT_EQ(RegularFileReach(dir.File("missing.dwg")), FileReach::No);
    EXPECT_EQ(RegularFileReach(dir.Path()), FileReach::No);
    EXPECT_FALSE(MayBeReadableFile(dir.File("missing.dwg")));
    EXPECT_FALSE(OnHungMount(file));
}

} // namespace
} // namespace wd
