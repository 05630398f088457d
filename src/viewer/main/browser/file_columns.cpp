/*
 * Builds the file list's own columns, each cell's text and each cell's sort key from the
 * TDocAndUsers entry that FindDocIndex finds for a path; a path with no entry shows zero times and
 * empty texts. The last user is read from the entry's day lines on first need and then stored in
 * the entry's LastUser field. The compare function ranks two rows by their sort keys and breaks
 * ties by display name.
 */
#include "viewer/main/browser/file_columns.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "viewer/main/documents/figures_logic.h"

namespace wd {

std::vector<CustomColumn> ExplorerListview1HeaderRebuild(const std::string &extFilterText) {
    // Positions 1 to 3 put the time columns right after the name and "Last User" takes position 4.
    // For example "*.dwg;*.dxf" gives five columns, while "*.dxf" gives four without "Dwg
    // Version".
    std::vector<CustomColumn> cols{{ColumnRole::EditTime, "Edit Time", 80, 1},
                                   {ColumnRole::ElapsedTime, "Elapsed Time", 80, 2},
                                   {ColumnRole::Percent, "Percent", 80, 3}};
    for (const char *ext : {".dwg", ".dwt", ".bak"})
        if (FindText(extFilterText, ext) != std::string::npos) {
            cols.push_back({ColumnRole::DwgVersion, "Dwg Version", 90, 0});
            break;
        }
    cols.push_back({ColumnRole::LastUser, "Last User", 80, 4});
    return cols;
}

namespace {

// Day number and user field of a stored day line (prefix + "03?" + user + day + "=" + spans).
bool ReadDayLine(std::string_view line, long long &day, std::string_view &user) {
    // The day is the five characters right before the first '=' and the user is what lies between
    // "03?" and them. For "X03?bob12345=..." eq is 12 and q is 1, so day is 12345 and user is
    // "bob"; a user field may be empty.
    const size_t eq = line.find('=');
    const size_t q = line.find("03?");
    if (eq == std::string::npos || eq < 5 || q == std::string::npos || q + 3 > eq - 5)
        return false;
    if (!TryStrToInt(line.substr(eq - 5, 5), day))
        return false;
    user = line.substr(q + 3, eq - 5 - (q + 3));
    return true;
}

std::string ComputeLastUser(const TDocAndUsers &e) {
    // With two users the answer is Users[1]; with one or none it is empty. Index 0 is never
    // returned here.
    if (e.Users.size() < 3)
        return e.Users.size() > 1 ? e.Users[1].Name : std::string();
    long long best = 0;
    std::string_view bestUser;
    // The walk goes from the last line to the first and only a strictly larger day replaces the
    // best, so on equal days the later line wins. With no day above 0 the user stays empty.
    for (size_t i = e.DayLines.size(); i-- > 0;) {
        long long day = 0;
        std::string_view user;
        if (!e.DayLines[i].empty() && ReadDayLine(e.DayLines[i], day, user) && day > best) {
            best = day;
            bestUser = user;
        }
    }
    // The name comes back as the Users list spells it when one matches by SameText; otherwise the
    // raw field from the day line is returned.
    for (size_t i = 1; i < e.Users.size(); ++i)
        if (SameText(e.Users[i].Name, bestUser))
            return e.Users[i].Name;
    return std::string(bestUser);
}

TDocAndUsers *EntryOf(DocCache &cache, const std::string &path) {
    const int i = FindDocIndex(cache, path);
    return i < 0 ? nullptr : &cache.AllDocsArray[static_cast<size_t>(i)];
}

} // namespace

const std::string &LastUserOf(TDocAndUsers &entry) {
    // An empty result is not remembered, so an entry with edit time and no last user is worked out
    // again on each call.
    if (entry.LastUser.empty() && entry.EditSeconds > 0)
        entry.LastUser = ComputeLastUser(entry);
    return entry.LastUser;
}

std::string ExplorerListview1GetVETText(DocCache &cache, const std::string &path, ColumnRole role,
                                        const CellSettings &s) {
    TDocAndUsers *e = EntryOf(cache, path);
    const int64_t edit = e ? e->EditSeconds : 0;
    const int64_t elapsed = e ? e->ElapsedSeconds : 0;
    switch (role) {
    case ColumnRole::EditTime:
        return SecToTime(edit, s.format, s.precision);
    case ColumnRole::ElapsedTime:
        return SecToTime(elapsed, s.format, s.precision);
    case ColumnRole::Percent:
        return PercentText(static_cast<double>(elapsed), static_cast<double>(edit));
    case ColumnRole::DwgVersion:
        return e ? e->DwgVersion : std::string();
    case ColumnRole::LastUser: {
        if (!e)
            return {};
        const std::string &name = LastUserOf(*e);
        if (name.empty())
            return {};
        // Without an isActiveUser test every name shows as it is.
        return !s.isActiveUser || s.isActiveUser(name) ? name : "Non Active User";
    }
    }
    return {};
}

std::string PercentSortKey(double edit, double elapsed) {
    // The negated comparisons also send NaN to "100". For edit 90 and elapsed 120 the ratio 0.75
    // is written with three decimals.
    if (!(edit > 0) || !(elapsed > 0))
        return "100";
    return FormatFloat(".000", edit / elapsed);
}

SortKey ExplorerListview1CustomColumnKey(DocCache &cache, ColumnRole role, const std::string &path) {
    TDocAndUsers *e = EntryOf(cache, path);
    const int64_t edit = e ? e->EditSeconds : 0;
    const int64_t elapsed = e ? e->ElapsedSeconds : 0;
    switch (role) {
    case ColumnRole::EditTime:
        // Time columns sort by the number with an empty text, and the other columns by text with
        // the number 0.
        return {edit, {}};
    case ColumnRole::ElapsedTime:
        return {elapsed, {}};
    case ColumnRole::Percent:
        return {0, PercentSortKey(static_cast<double>(edit), static_cast<double>(elapsed))};
    case ColumnRole::DwgVersion:
        return {0, e ? e->DwgVersion : std::string()};
    case ColumnRole::LastUser:
        return {0, e ? LastUserOf(*e) : std::string()};
    }
    return {};
}

int ExplorerListview1CustomColumnCompare(DocCache &cache, ColumnRole role, const std::string &pathA,
                                         const std::string &nameA, const std::string &pathB,
                                         const std::string &nameB) {
    // Both keys are built again on each comparison; rows with equal keys are ordered by display
    // name.
    const int r = CompareSortKeys(ExplorerListview1CustomColumnKey(cache, role, pathA),
                                  ExplorerListview1CustomColumnKey(cache, role, pathB));
    return r != 0 ? r : CompareTextThenBytes(nameA, nameB);
}

} // namespace wd
