#include "components/shell_list_model.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

namespace wd {

QString DisplayName(const std::string &bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

namespace {

QString TypeText(const std::string &name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return QObject::tr("File");
    return DisplayName(name.substr(dot + 1)).toUpper() + QObject::tr(" File");
}

} // namespace

ShellListModel::ShellListModel(CustomText text, CustomCompare compare, QObject *parent)
    : QAbstractTableModel(parent), text_(std::move(text)), compare_(std::move(compare)) {}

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
    emit dataChanged(at, at, {Qt::DecorationRole});
}

void ShellListModel::IndexRows() {
    rowOf_.clear();
    for (size_t r = 0; r < items_.size(); ++r)
        rowOf_.emplace(items_[r].path, static_cast<int>(r));
}

Qt::ItemFlags ShellListModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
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
    if (role == PathRole)
        return QByteArray::fromStdString(item.path);
    if (index.column() == 0 && role == Qt::CheckStateRole && checkGet_)
        return checkGet_(item);
    if (index.column() == 0 && role == Qt::DecorationRole && picture_)
        return picture_(item);
    if (role == Qt::TextAlignmentRole && index.column() != 0 && index.column() != 2)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return DisplayName(item.name);
    case 1:
        return QLocale().formattedDataSize(item.size, 0, QLocale::DataSizeTraditionalFormat);
    case 2:
        return TypeText(item.name);
    case 3:
        return QLocale().toString(item.modified, QLocale::ShortFormat);
    default:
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
    return custom < custom_.size() ? custom_[custom] : QVariant();
}

void ShellListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
        return;
    const auto less = [&](const ShellItem &a, const ShellItem &b) {
        int c = 0;
        if (column == 0)
            c = QString::localeAwareCompare(DisplayName(a.name), DisplayName(b.name));
        else if (column == 1)
            c = a.size < b.size ? -1 : a.size > b.size;
        else if (column == 2)
            c = QString::compare(TypeText(a.name), TypeText(b.name), Qt::CaseInsensitive);
        else if (column == 3)
            c = a.modified < b.modified ? -1 : a.modified > b.modified;
        else if (compare_)
            c = compare_(a, b, column - kShellColumns);
        if (c == 0)
            c = a.name.compare(b.name);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<std::string> keys;
    for (const QModelIndex &i : before)
        keys.push_back(items_[static_cast<size_t>(i.row())].path);
    std::stable_sort(items_.begin(), items_.end(), less);
    IndexRows();
    QModelIndexList after;
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto it =
            std::find_if(items_.begin(), items_.end(), [&](const ShellItem &s) { return s.path == keys[k]; });
        after.push_back(index(static_cast<int>(it - items_.begin()), before[static_cast<int>(k)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

} // namespace wd
