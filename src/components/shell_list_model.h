// The file list's model: one row per listed file, the shell's own columns and the program's custom
// columns, whose texts and order come from functions the program injects. The detail view and the
// thumbnail view share one model and one selection; check marks and pictures also come from the
// program, so neither view needs a proxy.
#pragma once

#include "platform/text/text.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wd {

struct ShellItem {
    std::string path, name; // bytes as the file system spells them
    int64_t size = 0;
    // Seconds since the epoch: the local date is worked out only for the rows shown.
    int64_t modified = 0;
};

class ShellListModel : public QAbstractTableModel {
public:
    static constexpr int kShellColumns = 4; // Name, Size, Type, Date Modified
    static constexpr int PathRole = Qt::UserRole + 1;

    using CustomText = std::function<QString(const ShellItem &item, int custom)>;
    // What the item sorts by in the custom column (CompareSortKeys; equal keys by name).
    using CustomKey = std::function<SortKey(const ShellItem &item, int custom)>;

    // A row's mark; a user's click on a row's box (the program decides what it changes).
    using CheckGet = std::function<Qt::CheckState(const ShellItem &item)>;
    using CheckSet = std::function<void(const ShellItem &item, Qt::CheckState state)>;
    // A row's picture (DecorationRole of the name column); an invalid value shows none.
    using PictureOf = std::function<QVariant(const ShellItem &item)>;

    ShellListModel(CustomText text, CustomKey key, QObject *parent);

    void SetChecks(CheckGet get, CheckSet set);
    void SetPictures(PictureOf picture);
    // Every row's mark may have changed.
    void RefreshChecks();
    // The picture of the row of path changed (no-op when it is not listed).
    void PictureChanged(const std::string &path);

    void SetItems(std::vector<ShellItem> items);
    void SetCustomColumns(const QStringList &titles);
    // The custom cells changed (a load, the time format).
    void RefreshCustom();
    const std::vector<ShellItem> &Items() const { return items_; }
    int CustomColumnCount() const { return static_cast<int>(custom_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    std::vector<ShellItem> items_;
    QStringList custom_;
    CustomText text_;
    CustomKey key_;
    CheckGet checkGet_;
    CheckSet checkSet_;
    PictureOf picture_;
    std::unordered_map<std::string, int> rowOf_; // by path, for pictures arriving one by one
    void IndexRows();
};

// A name as Qt shows it: the file system's bytes decoded as file names are.
QString DisplayName(const std::string &bytes);

} // namespace wd
