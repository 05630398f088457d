/*
 * Shows a vector of ShellItem as table rows. The four shell columns are worked out here; the
 * custom columns take their text and sort keys from the injected functions, and check marks and
 * pictures come from optional callbacks. rowOf_ maps each path to its row and is rebuilt whenever
 * items_ is replaced or reordered. PictureChanged and sort's remap of persistent indexes depend on
 * that map being current.
 */
#include "components/shell_list_model.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <algorithm>

namespace wd {

// decodeName turns the bytes into text using the local file-name encoding.
QString DisplayName(const std::string &bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

namespace {

QString TypeText(const std::string &name) {
    const size_t dot = name.rfind('.');
    // No dot, or only a leading one as in ".profile", gives a plain "File". Otherwise the last
    // extension is upper-cased, so "a.tar.gz" gives "GZ File".
    if (dot == std::string::npos || dot == 0)
        return QObject::tr("File");
    return DisplayName(name.substr(dot + 1)).toUpper() + QObject::tr(" File");
}

} // namespace

ShellListModel::ShellListModel(CustomText text, CustomKey key, QObject *parent)
    : QAbstractTableModel(parent), text_(std::move(text)), key_(std::move(key)) {}

void ShellListModel::SetChecks(CheckGet get, CheckSet set) {
    checkGet_ = std::move(get);
    checkSet_ = std::move(set);
}

void ShellListModel::SetPictures(PictureOf picture) {
    picture_ = std::move(picture);
}

void ShellListModel::RefreshChecks() {
    if (!items_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void ShellListModel::PictureChanged(const std::string &path) {
    const auto it = rowOf_.find(path);
    if (it == rowOf_.end())
        return;
    const QModelIndex at = index(it->second, 0);
    // Only the name column's picture is announced.
    emit dataChanged(at, at, {Qt::DecorationRole});
}

void ShellListModel::IndexRows() {
    rowOf_.clear();
    // If two rows share a path, emplace keeps the first.
    for (size_t r = 0; r < items_.size(); ++r)
        rowOf_.emplace(items_[r].path, static_cast<int>(r));
}

Qt::ItemFlags ShellListModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The box shows only when a getter is set; setData separately needs a setter.
    if (index.isValid() && index.column() == 0 && checkGet_)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ShellListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::CheckStateRole || !checkSet_ || !index.isValid() || index.column() != 0 ||
        index.row() >= rowCount())
        return false;
    // Copied: the setter may re-list the rows.
    const ShellItem item = items_[static_cast<size_t>(index.row())];
    // No dataChanged is emitted here. Views show the new mark only after RefreshChecks or a new
    // SetItems.
    checkSet_(item, static_cast<Qt::CheckState>(value.toInt()));
    return true;
}

void ShellListModel::SetItems(std::vector<ShellItem> items) {
    beginResetModel();
    items_ = std::move(items);
    IndexRows();
    endResetModel();
}

void ShellListModel::SetCustomColumns(const QStringList &titles) {
    // Identical titles skip the model reset.
    if (titles == custom_)
        return;
    beginResetModel();
    custom_ = titles;
    endResetModel();
}

void ShellListModel::RefreshCustom() {
    if (!items_.empty() && !custom_.isEmpty())
        emit dataChanged(index(0, kShellColumns), index(rowCount() - 1, columnCount() - 1));
}

int ShellListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int ShellListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kShellColumns + static_cast<int>(custom_.size());
}

QVariant ShellListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ShellItem &item = items_[static_cast<size_t>(index.row())];
    // PathRole is answered for any column, as the raw bytes rather than decoded text.
    if (role == PathRole)
        return QByteArray::fromStdString(item.path);
    if (index.column() == 0 && role == Qt::CheckStateRole && checkGet_)
        return checkGet_(item);
    if (index.column() == 0 && role == Qt::DecorationRole && picture_)
        return picture_(item);
    // Size, date and every custom column are right-aligned; name and type are not.
    if (role == Qt::TextAlignmentRole && index.column() != 0 && index.column() != 2)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return DisplayName(item.name);
    case 1:
        // DataSizeTraditionalFormat uses base-1024 units; 0 decimals.
        return QLocale().formattedDataSize(item.size, 0, QLocale::DataSizeTraditionalFormat);
    case 2:
        return TypeText(item.name);
    case 3:
        return QLocale().toString(QDateTime::fromSecsSinceEpoch(item.modified), QLocale::ShortFormat);
    default:
        // Custom columns are numbered from 0 when passed to text_.
        return text_ ? text_(item, index.column() - kShellColumns) : QString();
    }
}

QVariant ShellListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const shell[] = {"Name", "Size", "Type", "Date Modified"};
    if (section < kShellColumns)
        return tr(shell[section]);
    const int custom = section - kShellColumns;
    // Sections past the custom titles have no header.
    return custom < custom_.size() ? custom_[custom] : QVariant();
}

void ShellListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
        return;
    // Each row's key is taken once, not at every comparison.
    const size_t n = items_.size();
    // Decoded names or types, and custom keys, are computed once per row. Each vector stays empty
    // unless its column is the one being sorted.
    std::vector<QString> texts(column == 0 || column == 2 ? n : 0);
    std::vector<SortKey> keys(column >= kShellColumns && key_ ? n : 0);
    for (size_t r = 0; r < texts.size(); ++r)
        texts[r] = column == 0 ? DisplayName(items_[r].name) : TypeText(items_[r].name);
    for (size_t r = 0; r < keys.size(); ++r)
        keys[r] = key_(items_[r], column - kShellColumns);
    // Compares in order: the column's value, then the name ignoring case (for columns other than
    // name), then the raw name bytes. A descending sort flips the whole result, tie-breaks
    // included.
    const auto less = [&](size_t x, size_t y) {
        const ShellItem &a = items_[x], &b = items_[y];
        int c = 0;
        if (column == 0)
            c = QString::localeAwareCompare(texts[x], texts[y]);
        else if (column == 1)
            c = a.size < b.size ? -1 : a.size > b.size;
        else if (column == 2)
            c = QString::compare(texts[x], texts[y], Qt::CaseInsensitive);
        else if (column == 3)
            c = a.modified < b.modified ? -1 : a.modified > b.modified;
        else if (!keys.empty())
            c = CompareSortKeys(keys[x], keys[y]);
        // Equal values stand by name (ignoring case), as the name column would show them.
        if (c == 0 && column != 0)
            c = CompareTextThenBytes(a.name, b.name);
        if (c == 0)
            c = a.name.compare(b.name);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    // Sorting row numbers rather than items keeps texts and keys lined up with their original
    // indexes.
    std::vector<size_t> rows(n);
    for (size_t r = 0; r < n; ++r)
        rows[r] = r;
    std::stable_sort(rows.begin(), rows.end(), less);

    emit layoutAboutToBeChanged();
    // Each persistent index's path is noted before the items move. It is then looked up in the
    // rebuilt rowOf_ to get its new row, keeping its column.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::string> paths;
    for (const QModelIndex &i : before)
        paths.push_back(items_[static_cast<size_t>(i.row())].path);
    std::vector<ShellItem> sorted;
    sorted.reserve(n);
    for (size_t r : rows)
        sorted.push_back(std::move(items_[r]));
    items_ = std::move(sorted);
    IndexRows();
    QModelIndexList after;
    for (size_t k = 0; k < paths.size(); ++k)
        after.push_back(index(rowOf_.at(paths[k]), before[static_cast<int>(k)].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

} // namespace wd
