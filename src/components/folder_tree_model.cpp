/*
 * Keeps a lazily filled tree of Node objects behind Qt's item-model interface. Each Node owns its
 * children, knows its parent and its row, and travels to views as the index's internal pointer. A
 * hidden root stands for the invalid index. A node is filled once by fetchMore through the
 * injected lister, and leaf entries start out listed so they never show an expander. Relist drops
 * a subtree and fetches it again. IndexOfPath walks down from a top, fetching on the way and
 * adding folders created after a node was listed.
 */
#include "components/folder_tree_model.h"

#include <QFile>

#include <algorithm>

namespace wd {

// row must equal the node's position in its parent's children, because index() and IndexOf build
// indexes from it. listed means the children were fetched or none are expected.
struct FolderTreeModel::Node {
    TreeEntry entry;
    Node *parent = nullptr;
    int row = 0;
    bool listed = false;
    std::vector<std::unique_ptr<Node>> children;
};

FolderTreeModel::FolderTreeModel(Lister lister, QObject *parent)
    : QAbstractItemModel(parent), lister_(std::move(lister)), root_(std::make_unique<Node>()) {
    // The root counts as listed, so the lister is never called for it; its children come only from
    // SetTops.
    root_->listed = true;
}

FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::SetChecks(CheckGet get, CheckSet set) {
    checkGet_ = std::move(get);
    checkSet_ = std::move(set);
}

// Walks every node depth-first with an explicit stack and emits one dataChanged per parent,
// spanning all of its children. Unlisted nodes hold no children and add nothing.
void FolderTreeModel::RefreshChecks() {
    std::vector<Node *> open{root_.get()};
    while (!open.empty()) {
        Node *n = open.back();
        open.pop_back();
        if (n->children.empty())
            continue;
        emit dataChanged(IndexOf(n->children.front().get()), IndexOf(n->children.back().get()),
                         {Qt::CheckStateRole});
        for (const auto &c : n->children)
            open.push_back(c.get());
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    // A box appears only on entries for which the getter returns a mark; nullopt means no box.
    if (const TreeEntry *e = EntryAt(index); e && checkGet_ && checkGet_(*e))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool FolderTreeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    const TreeEntry *e = EntryAt(index);
    // Clicks are refused on entries without a box, so the setter is only called for nodes the
    // getter marks.
    if (role != Qt::CheckStateRole || !e || !checkSet_ || !checkGet_ || !checkGet_(*e))
        return false;
    // Copied: the setter may list nodes again.
    const TreeEntry entry = *e;
    checkSet_(entry, static_cast<Qt::CheckState>(value.toInt()));
    return true;
}

// All tops are replaced inside a model reset, so every index handed out before becomes invalid.
// Rows follow the given order, and a top marked leaf counts as listed.
void FolderTreeModel::SetTops(const std::vector<TreeEntry> &tops) {
    beginResetModel();
    root_->children.clear();
    for (const TreeEntry &t : tops) {
        auto node = std::make_unique<Node>();
        node->entry = t;
        node->parent = root_.get();
        node->row = static_cast<int>(root_->children.size());
        node->listed = t.leaf;
        root_->children.push_back(std::move(node));
    }
    endResetModel();
}

FolderTreeModel::Node *FolderTreeModel::NodeOf(const QModelIndex &index) const {
    // The internal pointer is the Node stored by createIndex in index() and IndexOf.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : root_.get();
}

QModelIndex FolderTreeModel::IndexOf(Node *node) const {
    // The root has no index; it is what tops report as their parent.
    return node == root_.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

const TreeEntry *FolderTreeModel::EntryAt(const QModelIndex &index) const {
    return index.isValid() ? &NodeOf(index)->entry : nullptr;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const {
    Node *p = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[static_cast<size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const {
    if (!child.isValid())
        return {};
    return IndexOf(NodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const {
    return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const {
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const {
    const TreeEntry *e = EntryAt(index);
    if (!e)
        return {};
    if (role == Qt::DisplayRole)
        return e->label;
    if (role == PathRole)
        return QByteArray::fromStdString(e->path);
    if (role == KindRole)
        return e->kind;
    if (role == Qt::CheckStateRole && checkGet_)
        if (const std::optional<Qt::CheckState> s = checkGet_(*e))
            return *s;
    return {};
}

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const {
    const Node *n = NodeOf(parent);
    // An unlisted node claims children so the view draws an expander before any listing. Once
    // listed, it reports children only if some were found.
    return !n->listed || !n->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex &parent) const {
    return !NodeOf(parent)->listed;
}

void FolderTreeModel::fetchMore(const QModelIndex &parent) {
    Node *n = NodeOf(parent);
    if (n->listed)
        return;
    // Marked before the lister runs, so fetchMore reached again for this node returns at once.
    n->listed = true;
    std::vector<TreeEntry> found = lister_ ? lister_(n->entry) : std::vector<TreeEntry>{};
    if (found.empty()) {
        // The expander goes: the node turned out to have no folders.
        emit dataChanged(parent, parent);
        return;
    }
    // Rows start at 0 because an unlisted node never holds children: new nodes start empty, and
    // Relist empties a node before unmarking it.
    beginInsertRows(parent, 0, static_cast<int>(found.size()) - 1);
    for (TreeEntry &t : found) {
        auto node = std::make_unique<Node>();
        node->entry = std::move(t);
        node->parent = n;
        node->row = static_cast<int>(n->children.size());
        node->listed = node->entry.leaf;
        n->children.push_back(std::move(node));
    }
    endInsertRows();
}

void FolderTreeModel::Relist(const QModelIndex &index) {
    Node *n = NodeOf(index);
    if (!n->children.empty()) {
        beginRemoveRows(index, 0, static_cast<int>(n->children.size()) - 1);
        n->children.clear();
        endRemoveRows();
    }
    // The root stays listed and is only emptied, since its tops come from SetTops. Any other node
    // is unmarked and fetched again at once.
    n->listed = n == root_.get();
    if (!n->listed)
        fetchMore(index);
}

// Matches a child whose path equals path or is a whole-component prefix of it. Example: for
// "/a/bc/d", child "/a/bc" matches but "/a/b" does not.
FolderTreeModel::Node *FolderTreeModel::ChildOnPath(const Node *n, const std::string &path) {
    for (const auto &c : n->children) {
        const std::string &p = c->entry.path;
        if (path == p ||
            (path.size() > p.size() && path.compare(0, p.size(), p) == 0 && path[p.size()] == '/'))
            return c.get();
    }
    return nullptr;
}

bool FolderTreeModel::AddNewChildren(Node *n) {
    const QModelIndex parent = IndexOf(n);
    // at is where the next new entry goes. Each known child moves it just past that child, so new
    // folders keep the lister's order. Example: children [a, c] with lister a, b, c: a sets at to
    // 1, b is inserted at 1, and c (now index 2) sets at to 3.
    size_t at = 0;
    bool added = false;
    for (TreeEntry &t : lister_ ? lister_(n->entry) : std::vector<TreeEntry>{}) {
        const auto known = std::find_if(n->children.begin(), n->children.end(),
                                        [&](const auto &c) { return c->entry.path == t.path; });
        if (known != n->children.end()) {
            at = static_cast<size_t>(known - n->children.begin()) + 1;
            continue;
        }
        beginInsertRows(parent, static_cast<int>(at), static_cast<int>(at));
        auto node = std::make_unique<Node>();
        node->entry = std::move(t);
        node->parent = n;
        node->listed = node->entry.leaf;
        n->children.insert(n->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
        // Every following child is renumbered because row must match position.
        for (size_t r = at; r < n->children.size(); ++r)
            n->children[r]->row = static_cast<int>(r);
        endInsertRows();
        ++at;
        added = true;
    }
    return added;
}

QModelIndex FolderTreeModel::IndexOfPath(const std::string &path) {
    for (const auto &top : root_->children) {
        const std::string &base = top->entry.path;
        if (base.empty())
            continue;
        // True for path at or below base. A base ending in '/', such as "/", matches "/home"
        // without needing a second slash.
        const bool under =
            path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                             (base.back() == '/' || path[base.size()] == '/'));
        if (!under)
            continue;
        Node *n = top.get();
        while (n->entry.path != path) {
            // If fetchMore listed the node just now, the listing is fresh, so AddNewChildren is
            // not run on it.
            const bool listedBefore = n->listed;
            fetchMore(IndexOf(n));
            Node *next = ChildOnPath(n, path);
            // A folder made after the node was listed.
            if (!next && listedBefore && AddNewChildren(n))
                next = ChildOnPath(n, path);
            if (!next)
                return {};
            n = next;
        }
        return IndexOf(n);
    }
    return {};
}

} // namespace wd
