/*
 * Keeps tri-state check marks for a lazily built folder tree and a flat file list. The tree is a
 * vector of CheckNode indexed by path, node 0 being the root; children are enumerated through the
 * injected FolderEnumerator only when a node is opened or a path below it is needed, through
 * CreateChildren and EnsureNode. A mark set with TreeChecked or ListChecked goes through
 * SyncIntoTree: it is stored in treeStorage, recomputed upward for each ancestor below the root
 * through ParentState, pushed down to every created descendant and mirrored to list entries.
 * SyncListview then copies the list folder's mark to the list, or each item's own mark when the
 * folder is mixed. The storages outlive the nodes, so a node created later takes its stored mark.
 */
#include "viewer/main/browser/check_sync.h"

#include "platform/files/paths.h"

#include <algorithm>

namespace wd {

// Unchecked is stored as a missing entry, so Has means "checked or mixed" and the map holds only
// marked paths.
void CheckStorage::Set(const std::string &path, CheckState state) {
    if (state == CheckState::Unchecked)
        states_.erase(path);
    else
        states_[path] = state;
}

CheckState CheckStorage::Get(const std::string &path) const {
    auto it = states_.find(path);
    return it == states_.end() ? CheckState::Unchecked : it->second;
}

// The map is ordered by path, so the result comes out sorted.
std::vector<std::string> CheckStorage::CheckedFileNames() const {
    std::vector<std::string> out;
    for (const auto &[path, state] : states_)
        if (state == CheckState::Checked)
            out.push_back(path);
    return out;
}

bool IsFileLikeItem(const std::string &name, bool isFolder) {
    return !isFolder || ExtractFileExt(name) == ".zip";
}

// The root takes index 0 and is the only node with parent -1; the passes below stop at index 0,
// which is why the root is never marked.
TVirtualCheckboxesSynchronizer::TVirtualCheckboxesSynchronizer(std::string rootPath,
                                                               FolderEnumerator enumerate)
    : enumerate_(std::move(enumerate)) {
    CheckNode root;
    root.path = std::move(rootPath);
    index_[root.path] = 0;
    nodes_.push_back(std::move(root));
}

int TVirtualCheckboxesSynchronizer::FindNode(const std::string &path) const {
    auto it = index_.find(path);
    return it == index_.end() ? -1 : it->second;
}

int TVirtualCheckboxesSynchronizer::AddNode(int parent, const CheckItem &item) {
    CheckNode node;
    node.path = JoinPath(nodes_[static_cast<size_t>(parent)].path, item.name);
    node.parent = parent;
    node.fileLike = IsFileLikeItem(item.name, item.isFolder);
    // A folder without sub-folders shows no expand button, even with files in it.
    node.expandButton = !node.fileLike && item.hasSubFolders;
    // A new node starts with its stored mark, so marks restored or set before the folder was
    // opened appear when it is created.
    node.state = treeStorage.Get(node.path);
    const int n = static_cast<int>(nodes_.size());
    index_[node.path] = n;
    nodes_.push_back(std::move(node));
    nodes_[static_cast<size_t>(parent)].children.push_back(n);
    TreeInitNode(n);
    return n;
}

void TVirtualCheckboxesSynchronizer::TreeInitNode(int n) {
    CheckNode &node = nodes_[static_cast<size_t>(n)];
    if (node.fileLike && HideTreeFiles)
        node.visible = false;
}

int TVirtualCheckboxesSynchronizer::AddNewChildren(int n) {
    const std::string folder = nodes_[static_cast<size_t>(n)].path;
    int added = 0;
    // Without an enumerator nothing is added; items with an empty name or a path that already has
    // a node are skipped, so a second enumeration adds only items that are new.
    for (const CheckItem &item : enumerate_ ? enumerate_(folder) : std::vector<CheckItem>{})
        if (!item.name.empty() && FindNode(JoinPath(folder, item.name)) < 0) {
            AddNode(n, item);
            ++added;
        }
    // All children hidden: no expand button.
    CheckNode &node = nodes_[static_cast<size_t>(n)];
    // With HideTreeFiles on, a folder holding only files gets no expand button; this overwrites
    // the hasSubFolders guess made in AddNode.
    node.expandButton = std::any_of(node.children.begin(), node.children.end(),
                                    [this](int c) { return nodes_[static_cast<size_t>(c)].visible; });
    return added;
}

// childrenCreated is set before enumerating, so a node is enumerated through here at most once;
// file-like nodes, zip archives included, never get children.
bool TVirtualCheckboxesSynchronizer::CreateChildren(int n) {
    if (n < 0 || nodes_[static_cast<size_t>(n)].childrenCreated || nodes_[static_cast<size_t>(n)].fileLike)
        return false;
    nodes_[static_cast<size_t>(n)].childrenCreated = true;
    AddNewChildren(n);
    return true;
}

int TVirtualCheckboxesSynchronizer::EnsureNode(const std::string &path) {
    int n = FindNode(path);
    if (n >= 0)
        return n;
    // Recursion climbs to the nearest existing ancestor; a path whose parent is empty or equal to
    // itself has no node above, so -1.
    const std::string parentPath = ExtractFileDir(path);
    if (parentPath.empty() || parentPath == path)
        return -1;
    const int parent = EnsureNode(parentPath);
    if (parent < 0)
        return -1;
    // Items created on the way take their folder's mark, as the items of a folder opened later do;
    // so do items made after their folder was enumerated. The root has no mark to give.
    if (CreateChildren(parent)) {
        if (parent > 0)
            DownwardPass(parent);
        return FindNode(path);
    }
    if (nodes_[static_cast<size_t>(parent)].fileLike)
        return -1;
    // The parent was enumerated before: it is enumerated again, and only the items added now, from
    // index before on, are given the parent's checked or unchecked mark; a mixed parent gives
    // none.
    const size_t before = nodes_[static_cast<size_t>(parent)].children.size();
    if (AddNewChildren(parent) > 0 && parent > 0 &&
        nodes_[static_cast<size_t>(parent)].state != CheckState::Mixed) {
        const std::vector<int> children = nodes_[static_cast<size_t>(parent)].children;
        for (size_t k = before; k < children.size(); ++k)
            SetTreeMark(children[k], nodes_[static_cast<size_t>(parent)].state);
    }
    return FindNode(path);
}

// The first Mixed child decides at once; otherwise all children checked give Checked, all
// unchecked Unchecked, and a mix of both Mixed.
CheckState TVirtualCheckboxesSynchronizer::ParentState(int n) const {
    const CheckNode &node = nodes_[static_cast<size_t>(n)];
    bool anyUnchecked = false, anyMarked = false;
    for (int c : node.children) {
        const CheckState s = nodes_[static_cast<size_t>(c)].state;
        if (s == CheckState::Mixed)
            return CheckState::Mixed;
        (s == CheckState::Unchecked ? anyUnchecked : anyMarked) = true;
    }
    if (!anyUnchecked)
        return CheckState::Checked;
    return anyMarked ? CheckState::Mixed : CheckState::Unchecked;
}

// Storing the mark is what separates this from ShowTreeMark, which only paints the node.
void TVirtualCheckboxesSynchronizer::SetTreeMark(int n, CheckState state) {
    CheckNode &node = nodes_[static_cast<size_t>(n)];
    node.state = state;
    treeStorage.Set(node.path, state);
}

void TVirtualCheckboxesSynchronizer::ShowTreeMark(int n, CheckState state) {
    if (n >= 0)
        nodes_[static_cast<size_t>(n)].state = state;
}

void TVirtualCheckboxesSynchronizer::MirrorToList(const std::string &path, CheckState state) {
    for (ListEntry &e : list_)
        if (e.path == path) {
            e.state = state;
            listStorage.Set(path, state);
        }
}

void TVirtualCheckboxesSynchronizer::UpwardPass(int n) {
    bool mixed = nodes_[static_cast<size_t>(n)].state == CheckState::Mixed;
    // Stops before the root (index 0), whose parent loop condition a > 0 excludes it; each
    // ancestor's mark is also copied to any list entry with the same path.
    for (int a = nodes_[static_cast<size_t>(n)].parent; a > 0; a = nodes_[static_cast<size_t>(a)].parent) {
        // Once an ancestor is mixed, all above it are too.
        const CheckState s = mixed ? CheckState::Mixed : ParentState(a);
        mixed = s == CheckState::Mixed;
        SetTreeMark(a, s);
        MirrorToList(nodes_[static_cast<size_t>(a)].path, s);
    }
}

void TVirtualCheckboxesSynchronizer::DownwardPass(int n) {
    // A mixed node has no single mark to give; its children keep their own.
    const CheckState s = nodes_[static_cast<size_t>(n)].state;
    if (s == CheckState::Mixed)
        return;
    // Only created nodes: a folder loaded later takes the mark when it is expanded.
    const std::vector<int> children = nodes_[static_cast<size_t>(n)].children;
    for (int c : children) {
        SetTreeMark(c, s);
        DownwardPass(c);
    }
}

bool TVirtualCheckboxesSynchronizer::SyncIntoTree(const std::string &path, CheckState state) {
    const int n = EnsureNode(path);
    // The root (0) or an unreachable path (-1) cannot be marked.
    if (n <= 0)
        return false;
    // Children are created before the mark is set, so DownwardPass reaches them and a freshly
    // opened folder's items take the new mark.
    CreateChildren(n);
    SetTreeMark(n, state);
    UpwardPass(n);
    DownwardPass(n);
    return true;
}

void TVirtualCheckboxesSynchronizer::TreeExpanded(int n) {
    if (n < 0)
        return;
    CreateChildren(n);
    DownwardPass(n);
}

void TVirtualCheckboxesSynchronizer::TreeChecked(int n, CheckState state) {
    // Index 0 is the root, which is never marked; out-of-range indexes are ignored.
    if (n <= 0 || static_cast<size_t>(n) >= nodes_.size())
        return;
    const std::string path = nodes_[static_cast<size_t>(n)].path;
    SyncIntoTree(path, state);
    // The list storage records the mark too, so a list showing this path later shows it.
    listStorage.Set(path, state);
    SyncListview();
}

void TVirtualCheckboxesSynchronizer::ListRootChange(const std::string &folder,
                                                    const std::vector<std::string> &paths) {
    listFolder_ = folder;
    list_.clear();
    // Each entry starts from its stored list mark, then SyncListview lets the folder's tree mark
    // override it.
    for (const std::string &p : paths)
        list_.push_back({p, listStorage.Get(p)});
    SyncListview();
}

void TVirtualCheckboxesSynchronizer::ListChecked(size_t item, CheckState state) {
    if (item >= list_.size())
        return;
    list_[item].state = state;
    listStorage.Set(list_[item].path, state);
    // Writing the list entry first and then the tree lets UpwardPass carry the change to the
    // folder and its ancestors.
    SyncIntoTree(list_[item].path, state);
}

void TVirtualCheckboxesSynchronizer::SyncListview() {
    if (listFolder_.empty() || list_.empty())
        return;
    const int folder = EnsureNode(listFolder_);
    if (folder < 0)
        return;
    if (CreateChildren(folder) && folder > 0)
        DownwardPass(folder);
    // The root is never marked: its items always show their own marks.
    const CheckState s = folder == 0 ? CheckState::Mixed : nodes_[static_cast<size_t>(folder)].state;
    if (s != CheckState::Mixed) {
        for (ListEntry &e : list_)
            e.state = s;
        return;
    }
    // Entries whose path has no tree node keep their current state and stored list mark.
    for (ListEntry &e : list_) {
        const int n = FindNode(e.path);
        if (n > 0) {
            e.state = nodes_[static_cast<size_t>(n)].state;
            listStorage.Set(e.path, e.state);
        }
    }
}

std::vector<std::string> TVirtualCheckboxesSynchronizer::CheckedFilesBelow(const std::string &folder) {
    std::vector<std::string> files;
    const int top = EnsureNode(folder);
    if (top < 0)
        return files;
    // Depth-first over an explicit stack: a checked file child is collected, a checked or mixed
    // folder is opened, an unchecked folder is skipped with everything below it.
    std::vector<int> open{top};
    while (!open.empty()) {
        const int n = open.back();
        open.pop_back();
        // Opening a folder here for the first time gives its new children its mark, so a file in a
        // checked folder never opened before is found as checked.
        if (CreateChildren(n) && n > 0)
            DownwardPass(n);
        for (int c : nodes_[static_cast<size_t>(n)].children) {
            const CheckNode &child = nodes_[static_cast<size_t>(c)];
            if (child.fileLike && child.state == CheckState::Checked)
                files.push_back(child.path);
            else if (!child.fileLike && child.state != CheckState::Unchecked)
                open.push_back(c);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void TVirtualCheckboxesSynchronizer::RestoreMarks(std::map<std::string, CheckState> tree,
                                                  std::map<std::string, CheckState> list) {
    // The root and the folders above it are never marked.
    const std::string inside = IncludeTrailingSlash(nodes_[0].path);
    // Only Mixed entries outside the root are dropped; a checked path outside the root is kept.
    std::erase_if(tree, [&](const auto &entry) {
        return entry.second == CheckState::Mixed && entry.first.compare(0, inside.size(), inside) != 0;
    });
    treeStorage.Replace(std::move(tree));
    listStorage.Replace(std::move(list));
    // Created nodes below the root take the new stored marks directly, with no upward or downward
    // pass.
    for (size_t n = 1; n < nodes_.size(); ++n)
        nodes_[n].state = treeStorage.Get(nodes_[n].path);
    for (ListEntry &e : list_)
        e.state = listStorage.Get(e.path);
    SyncListview();
}

} // namespace wd
