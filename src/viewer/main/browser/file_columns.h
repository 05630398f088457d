// The file list's own columns: which there are, what each cell shows and how each sorts, all
// from the document cache looked up without side effects.
#pragma once

#include "platform/text/text.h"
#include "shared/doc_cache.h"

#include <functional>
#include <string>
#include <vector>

namespace wd {

enum class ColumnRole { EditTime, ElapsedTime, Percent, DwgVersion, LastUser };
struct CustomColumn {
    ColumnRole role;
    const char *title;
    int width;
    int position; // where the list shows it (0 the name's place); 0: after the shell's columns
};
// "Edit Time", "Elapsed Time", "Percent", "Dwg Version" (only when the extension filter holds a
// drawing extension) and "Last User".
std::vector<CustomColumn> ExplorerListview1HeaderRebuild(const std::string &extFilterText);

// The user whose day line is the newest (its own user field, as the store spells the name), or
// the only user; "" without edit time. Computed at first need and kept in the entry's LastUser.
const std::string &LastUserOf(TDocAndUsers &entry);

struct CellSettings {
    int format = 0, precision = 2;
    std::function<bool(const std::string &name)> isActiveUser; // empty: everyone is active
};
// Text of the cell of path in a custom column; an item outside the cache shows no time.
std::string ExplorerListview1GetVETText(DocCache &cache, const std::string &path, ColumnRole role,
                                        const CellSettings &s);
// "100" unless both are above zero, else edit / elapsed as ".000".
std::string PercentSortKey(double edit, double elapsed);
// What the cell of path sorts by in a custom column, taken once per row for a sort.
SortKey ExplorerListview1CustomColumnKey(DocCache &cache, ColumnRole role, const std::string &path);
// <0, 0, >0 as item a sorts before b by the column (CompareSortKeys of their keys); equal values by
// display name.
int ExplorerListview1CustomColumnCompare(DocCache &cache, ColumnRole role, const std::string &pathA,
                                         const std::string &nameA, const std::string &pathB,
                                         const std::string &nameB);

} // namespace wd
