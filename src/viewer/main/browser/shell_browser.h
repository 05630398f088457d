// What the browser's models list: the virtual tops, the folders below a node, the servers and shares
// of mounted network file systems, and a folder's files, all filtered by the browser's decisions.
// Folders are listed on the main thread; a share is only listed once opened.
#pragma once

#include "components/folder_tree_model.h"
#include "components/shell_list_model.h"
#include "viewer/main/browser/browser_logic.h"

#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct NetworkMount {
    std::string server, share, mountPoint;
};
// Mounts of network file systems (cifs, smb3, nfs, nfs4, sshfs, ...) in /proc/self/mountinfo text.
std::vector<NetworkMount> NetworkMounts(std::string_view mountinfo);

// The home folder, the desktop and documents folders (by their own names), the file system (/) and
// "Network", kinds being VirtualTop values.
std::vector<TreeEntry> BrowserTops();
// The children of a tree node: servers below "Network", their shares below a server, folders
// below a folder (never ".wendrake"; in "Most Recent" mode only the recent folders).
std::vector<TreeEntry> ListTreeChildren(const ViewerContext &ctx, const BrowserState &b,
                                        const TreeEntry &parent, const std::string &mountinfo);
// The files of folder the file list shows, in the order the folder gives them.
std::vector<ShellItem> ListFolderFiles(const ViewerContext &ctx, const BrowserState &b,
                                       const std::string &folder);

} // namespace wd
