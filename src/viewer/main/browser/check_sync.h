// Tri-state check marks of the folder tree and the file list, kept consistent without widgets:
// marks go down to the tree's created nodes, up to the ancestors and across to the list. The
// widgets call these handlers explicitly and only show the states.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace wd {

// The view's states; the pressed forms (1, 3, 5) have no counterpart here.
enum class CheckState : uint8_t { Unchecked = 0, Checked = 2, Mixed = 4 };

// One item of a folder as the tree enumerates it.
struct CheckItem {
    std::string name;
    bool isFolder = false;
    bool hasSubFolders = false; // folders only
};
using FolderEnumerator = std::function<std::vector<CheckItem>(const std::string &folder)>;

// A view's stored marks by path; unchecked items have no entry.
class CheckStorage {
public:
    void Set(const std::string &path, CheckState state);
    CheckState Get(const std::string &path) const;
    bool Has(const std::string &path) const { return states_.count(path) != 0; }
    // Paths stored as checked, sorted.
    std::vector<std::string> CheckedFileNames() const;
    const std::map<std::string, CheckState> &States() const { return states_; }
    void Replace(std::map<std::string, CheckState> states) { states_ = std::move(states); }

private:
    std::map<std::string, CheckState> states_;
};

// Zip archives count as files, also when shown as folders; only the lower-case extension does.
bool IsFileLikeItem(const std::string &name, bool isFolder);

struct CheckNode {
    std::string path;
    int parent = -1;
    std::vector<int> children;
    bool childrenCreated = false;
    bool fileLike = false;
    bool visible = true;
    bool expandButton = true;
    CheckState state = CheckState::Unchecked;
};

struct ListEntry {
    std::string path;
    CheckState state = CheckState::Unchecked;
};

class TVirtualCheckboxesSynchronizer {
public:
    // rootPath is the tree's root (never marked); enumerate lists a folder's items.
    TVirtualCheckboxesSynchronizer(std::string rootPath, FolderEnumerator enumerate);

    bool HideTreeFiles = true;

    // The tree.
    int Root() const { return 0; }
    int FindNode(const std::string &path) const;
    const CheckNode &Node(int n) const { return nodes_[static_cast<size_t>(n)]; }
    size_t NodeCount() const { return nodes_.size(); }
    // Creates the node's children (the tree's enumeration) when not done yet; true when it did.
    bool CreateChildren(int n);
    // The node of path, creating the nodes on the way below its nearest created ancestor; a folder
    // made since its parent was enumerated is found by enumerating the parent again.
    int EnsureNode(const std::string &path);
    void TreeExpanded(int n);
    void TreeChecked(int n, CheckState state);
    // A mark shown on the node only: not stored, not propagated.
    void ShowTreeMark(int n, CheckState state);

    // The list: the folder it shows and its items, in order.
    void ListRootChange(const std::string &folder, const std::vector<std::string> &paths);
    void ListChecked(size_t item, CheckState state);
    const std::string &ListFolder() const { return listFolder_; }
    const std::vector<ListEntry> &ListItems() const { return list_; }
    void SyncListview();
    // The checked files in folder and below it: checked and mixed folders are opened (their
    // children created and given their marks), unchecked ones are not.
    std::vector<std::string> CheckedFilesBelow(const std::string &folder);

    CheckStorage treeStorage, listStorage;

    // Replaces both storages and shows their marks on the created nodes and the list; mixed marks
    // of the root and above are dropped.
    void RestoreMarks(std::map<std::string, CheckState> tree, std::map<std::string, CheckState> list);

    // Exposed for tests: the parent rule over a node's created children.
    CheckState ParentState(int n) const;

private:
    int AddNode(int parent, const CheckItem &item);
    // Enumerates the node's folder and adds the items it has no node for; returns how many.
    int AddNewChildren(int n);
    void TreeInitNode(int n);
    void SetTreeMark(int n, CheckState state);
    void MirrorToList(const std::string &path, CheckState state);
    void UpwardPass(int n);
    void DownwardPass(int n);
    bool SyncIntoTree(const std::string &path, CheckState state);

    FolderEnumerator enumerate_;
    std::vector<CheckNode> nodes_;
    std::unordered_map<std::string, int> index_;
    std::string listFolder_;
    std::vector<ListEntry> list_;
};

} // namespace wd
