/*
 * Builds the entries that the browser tree and file list show, from the file system and from
 * mountinfo text. BrowserTops turns each virtual-top rule into a tree entry, and skips user
 * folders that are missing, are "/" or equal the home folder. ListTreeChildren either groups
 * parsed network mounts into servers and their shares, or lists a folder's sub-folders through
 * SubFolders. ListFolderFiles lists a folder's regular files. Both folder listings ask the browser
 * logic whether each entry may be shown. Network entries are parsed again from the mountinfo
 * string on every call, so the Network node and its server nodes only agree when they are given
 * the same text.
 */
#include "viewer/main/browser/shell_browser.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {

// mountinfo writes space, tab, newline and backslash in paths as \ooo.
std::string UnescapeMountField(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape is a backslash and three octal digits: "a\040b" gives 0*64+4*8+0 = 32, so the
        // result is "a b". A backslash too close to the end, or one not followed by three octal
        // digits, is copied unchanged.
        if (s[i] == '\\' && s.size() - i >= 4) {
            const auto oct = [&](size_t k) { return s[k] >= '0' && s[k] <= '7'; };
            if (oct(i + 1) && oct(i + 2) && oct(i + 3)) {
                out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
                // Skips the three digits here; the loop's ++i then moves past the last one.
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Whole, case-sensitive match, so "fuse.sshfs" counts but a plain "fuse" or "NFS" does not.
bool IsNetworkType(std::string_view type) {
    static const char *const types[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "afs", "9p"};
    return std::any_of(std::begin(types), std::end(types), [&](const char *t) { return type == t; });
}

// Sub-folder names of folder, sorted the way the tree shows them.
std::vector<std::string> SubFolders(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // Flags 0 follow symbolic links, so a link to a folder counts as a folder. Entries whose
        // stat fails are dropped.
        if (fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    // readdir gives no set order, so names are sorted by CompareTextThenBytes.
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return CompareTextThenBytes(a, b) < 0; });
    return names;
}

} // namespace

std::vector<NetworkMount> NetworkMounts(std::string_view mountinfo) {
    std::vector<NetworkMount> mounts;
    for (const std::string &line : SplitLines(mountinfo)) {
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        const std::vector<std::string> f = SplitFields(line, ' ');
        // The optional fields vary in number, so type and source are found from the "-" separator
        // and not at fixed positions.
        const auto dash = std::find(f.begin(), f.end(), "-");
        // f[4] (the mount point) and the two fields after the dash must exist. "36 35 0:42 /
        // /mnt/x rw - cifs //srv/docs rw" has its dash at f[6], type cifs and source //srv/docs.
        if (f.size() < 5 || dash == f.end() || f.end() - dash < 3 || !IsNetworkType(*(dash + 1)))
            continue;
        const std::string source = UnescapeMountField(*(dash + 2));
        NetworkMount m;
        m.mountPoint = UnescapeMountField(f[4]);
        const std::string_view src = source;
        // "//srv/docs/sub" gives server "srv" and share "docs/sub". "//srv" has no slash, so the
        // server is "srv" and the share stays empty.
        if (src.substr(0, 2) == "//") { // //server/share
            const std::string_view rest = src.substr(2);
            const size_t slash = rest.find('/');
            m.server = std::string(rest.substr(0, slash));
            if (slash != std::string_view::npos)
                m.share = std::string(rest.substr(slash + 1));
        } else if (const size_t colon = src.find(':'); colon != std::string_view::npos) { // server:/export
            m.server = std::string(src.substr(0, colon));
            m.share = std::string(src.substr(colon + 1));
        } else {
            m.server = source;
        }
        // A source such as "//" or ":/x" leaves the server empty, and that mount is dropped.
        if (!m.server.empty())
            mounts.push_back(std::move(m));
    }
    return mounts;
}

std::vector<TreeEntry> BrowserTops() {
    // Without the trailing slash, a user folder that resolves to the home folder compares equal to
    // it.
    const std::string home = ExcludeTrailingSlash(HomeFolder());
    std::vector<TreeEntry> tops;
    for (const VirtualTopRule &r : VirtualTops()) {
        TreeEntry e;
        // The VirtualTop value is stored as an int; ListTreeChildren casts it back to pick its
        // branch.
        e.kind = static_cast<int>(r.top);
        switch (r.top) {
        case VirtualTop::Home:
            e.path = home;
            break;
        case VirtualTop::Desktop:
            e.path = XdgUserDir("DESKTOP");
            break;
        case VirtualTop::Computer:
            e.path.assign(1, '/'); // (a literal trips GCC 12's -Wrestrict)
            break;
        case VirtualTop::MyDocuments:
            e.path = XdgUserDir("DOCUMENTS");
            break;
        // Network keeps an empty path; its children come only from the mounts.
        case VirtualTop::Network:
            break;
        default:
            continue; // servers are listed below "Network"
        }
        // A folder not made is not shown; a user folder set to the home folder is switched off.
        const bool userDir = r.top == VirtualTop::Desktop || r.top == VirtualTop::MyDocuments;
        // Only Home, Desktop and Documents are checked, and they are dropped when they are not a
        // directory or are "/". Desktop and Documents are also dropped when they equal home.
        // Computer and Network always pass.
        if ((userDir || r.top == VirtualTop::Home) &&
            (!IsDirectory(e.path) || (userDir && e.path == home) || e.path == "/"))
            continue;
        // A rule with an empty name takes the folder's own name as its label.
        e.label = *r.name ? QObject::tr(r.name) : DisplayName(ExtractFileName(e.path));
        tops.push_back(std::move(e));
    }
    return tops;
}

std::vector<TreeEntry> ListTreeChildren(const ViewerContext &ctx, const BrowserState &b,
                                        const TreeEntry &parent, const std::string &mountinfo) {
    std::vector<TreeEntry> out;
    const auto top = static_cast<VirtualTop>(parent.kind);
    if (top == VirtualTop::Network || top == VirtualTop::NetworkServer) {
        // A server node's label is its server name, and shares are matched against that label.
        const std::string server = parent.label.toStdString();
        for (const NetworkMount &m : NetworkMounts(mountinfo)) {
            TreeEntry e;
            if (top == VirtualTop::Network) {
                // A server with several mounts is listed once; the first mount adds it.
                if (std::any_of(out.begin(), out.end(),
                                [&](const TreeEntry &t) { return t.label.toStdString() == m.server; }))
                    continue;
                e.label = QString::fromStdString(m.server);
                e.kind = static_cast<int>(VirtualTop::NetworkServer);
            } else if (m.server == server) {
                e.label =
                    QFile::decodeName(QByteArray::fromStdString(m.share.empty() ? m.mountPoint : m.share));
                e.path = m.mountPoint; // stat'ed and listed only once opened
            } else {
                continue;
            }
            out.push_back(std::move(e));
        }
        return out;
    }
    // A node without a path, apart from the network nodes handled above, has no children.
    if (parent.path.empty())
        return out;
    for (const std::string &name : SubFolders(parent.path)) {
        const std::string path = JoinPath(parent.path, name);
        // A folder the browser rejects is not listed, so its whole subtree is out of reach from
        // here.
        if (IsHiddenFromBrowser(name) || !ExplorerTreeview1EnumFolder(ctx, b, path))
            continue;
        TreeEntry e;
        e.path = path;
        e.label = DisplayName(name);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<ShellItem> ListFolderFiles(const ViewerContext &ctx, const BrowserState &b,
                                       const std::string &folder) {
    std::vector<ShellItem> items;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return items;
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // Only regular files are kept, after following links; folders, devices and broken links
        // are skipped.
        if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        ShellItem item;
        item.path = JoinPath(folder, name);
        item.name = name;
        if (!ExplorerListview1EnumFolder(ctx, b, {item.path, name, false}))
            continue;
        item.size = st.st_size;
        // Whole seconds only; the nanoseconds of st_mtim are dropped.
        item.modified = st.st_mtim.tv_sec;
        items.push_back(std::move(item));
    }
    closedir(dir);
    // Files come back in readdir order, unsorted.
    return items;
}

} // namespace wd
