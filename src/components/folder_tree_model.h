// The folder tree's model: virtual tops given by the program, folders below them listed only when
// a node is opened (a share on a network server is never touched before). The lister is injected.
#pragma once

#include <QAbstractItemModel>

#include <functional>
#include <memory>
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

    FolderTreeModel(Lister lister, QObject *parent);
    ~FolderTreeModel() override;

    void SetTops(const std::vector<TreeEntry> &tops);
    // The node of path below the first top that holds it, listing folders on the way; invalid when
    // there is none.
    QModelIndex IndexOfPath(const std::string &path);
    const TreeEntry *EntryAt(const QModelIndex &index) const;
    // Lists the node's children again (F5).
    void Relist(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Node;
    Node *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(Node *node) const;

    Lister lister_;
    std::unique_ptr<Node> root_;
};

} // namespace wd
