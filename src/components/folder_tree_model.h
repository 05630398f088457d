// The folder tree's model: virtual tops given by the program, folders below them listed only when
// a node is opened (a share on a network server is never touched before). The lister and the
// check marks are injected.
#pragma once

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wd {

struct TreeEntry {
    std::string path;  // bytes; empty for a node that is no folder ("Network", a server)
    QString label;     // shown text
    int kind = 0;      // the program's own kind of node (its virtual tops)
    bool leaf = false; // known to have no children
};

class FolderTreeModel : public QAbstractItemModel {
public:
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int KindRole = Qt::UserRole + 2;
    using Lister = std::function<std::vector<TreeEntry>(const TreeEntry &parent)>;

    // A node's mark, or none for a node without a box; a user's click on a node's box.
    using CheckGet = std::function<std::optional<Qt::CheckState>(const TreeEntry &entry)>;
    using CheckSet = std::function<void(const TreeEntry &entry, Qt::CheckState state)>;

    FolderTreeModel(Lister lister, QObject *parent);

    void SetChecks(CheckGet get, CheckSet set);
    // Every listed node's mark may have changed.
    void RefreshChecks();
    ~FolderTreeModel() override;

    void SetTops(const std::vector<TreeEntry> &tops);
    // The node of path below the first top that holds it, listing folders on the way (a node listed
    // before a folder was made is listed again); invalid when there is none.
    QModelIndex IndexOfPath(const std::string &path);
    const TreeEntry *EntryAt(const QModelIndex &index) const;
    // Lists the node's children again (F5).
    void Relist(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Node;
    Node *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(Node *node) const;
    // Lists a listed node again and inserts the folders it did not hold; their places follow the
    // lister's order. Returns whether any was added.
    bool AddNewChildren(Node *n);
    static Node *ChildOnPath(const Node *n, const std::string &path);

    Lister lister_;
    CheckGet checkGet_;
    CheckSet checkSet_;
    std::unique_ptr<Node> root_;
};

} // namespace wd
