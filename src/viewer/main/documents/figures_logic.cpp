/*
 * Turns the document cache's edit and elapsed seconds into display text: durations, percentages,
 * folder and sub-folder totals with averages, pie slices and summary-grid rows. FolderTotals and
 * SubFolderTotals share one entry filter (PassesFilter) and one finishing step (Finish), so both
 * totals are filtered and formatted the same way. The pies and rows read one entry's Users
 * directly. Nothing here touches a widget or changes the cache.
 */
#include "viewer/main/documents/figures_logic.h"

#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"

#include <algorithm>
#include <cmath>

namespace wd {

// precision indexes both pattern tables, hence the range check first. Example, 5400 s: format 0
// precision 2 gives 1.5 through "0.00", "1.50 Hrs."; format 1 gives 0.0625 day, so precision 0
// rounds to "0 days " and precision 3 formats the fraction as a time of day, "0 days, 01:30:00".
std::string SecToTime(int64_t seconds, int format, int precision) {
    if (seconds <= 0 || precision < 0 || precision > 3)
        return {};
    static const char *const hourPatterns[] = {"0", "0.0", "0.00", "0.000"};
    static const char *const dayPatterns[] = {"", "hh", "hh:nn", "hh:nn:ss"};
    const auto s = static_cast<double>(seconds);
    if (format == 0)
        return FormatFloat(hourPatterns[precision], s / 3600.0) + " Hrs.";
    if (format != 1)
        return {};
    const double d = s / 86400.0;
    if (precision == 0)
        return std::to_string(Round(d)) + " days ";
    std::string text = std::to_string(Trunc(d)) + " days, " + FormatDateTime(dayPatterns[precision], Frac(d));
    return precision == 1 ? text + " hrs." : text;
}

std::string PercentText(double whole, double part) {
    // The negated comparisons also turn away NaN. Example: whole 7200, part 3600 gives "50 %".
    if (!(whole > 0) || !(part > 0))
        return {};
    return FormatFloat("0 %", part / whole * 100.0);
}

namespace {

bool PassesFilter(const TDocAndUsers &e, const TotalsFilter &f) {
    // A null checked list lets nothing through. With applyFilter the mask alone decides; otherwise
    // the lowercase extension is wrapped in bars, ".dwg" to "|.dwg|", and looked up in
    // extFilterText, so a file without extension never passes.
    if (!f.checkedFiles || f.checkedFiles->IndexOf(e.Doc.FullPath) < 0)
        return false;
    if (f.mostRecent && (!f.recentDocs || f.recentDocs->IndexOf(e.Doc.FullPath) < 0))
        return false;
    if (f.applyFilter)
        return MatchesMask(e.Doc.FileName, f.mask);
    const std::string ext = LowerCase(ExtractFileExt(e.Doc.FileName));
    return !ext.empty() && FindText(f.extFilterText, "|" + ext + "|") != std::string::npos;
}

void Finish(FolderFigures &r, int format, int precision) {
    r.editText = SecToTime(r.edit, format, precision);
    r.totalText = SecToTime(r.elapsed, format, precision);
    // Sums are always formatted; the percent and averages need a divisor, so they stay empty when
    // no entry counted.
    if (r.count == 0)
        return;
    r.percentText = PercentText(static_cast<double>(r.elapsed), static_cast<double>(r.edit));
    // Example: edit 3600 over count 3 averages to 1200 s.
    r.avgEditText = SecToTime(Round(static_cast<double>(r.edit) / r.count), format, precision);
    r.avgTotalText = SecToTime(Round(static_cast<double>(r.elapsed) / r.count), format, precision);
}

} // namespace

bool IsPathBelow(const std::string &path, const std::string &root) {
    // Both sides get a trailing slash so a prefix match ends on a component boundary: "/project2/"
    // does not start with "/proj/", while the first test lets root itself match.
    const std::string r = IncludeTrailingSlash(root);
    return SameText(IncludeTrailingSlash(path), r) ||
           (r.size() <= path.size() && SameText(std::string_view(path).substr(0, r.size()), r));
}

FolderFigures FolderTotals(const DocCache &cache, const std::string &folder, const TotalsFilter &f,
                           int format, int precision) {
    FolderFigures r;
    const std::string dir = IncludeTrailingSlash(folder);
    for (const TDocAndUsers &e : cache.AllDocsArray) {
        // Folder is compared with the slash-ended folder, so entries in sub-folders are left out.
        if (!SameText(e.Doc.Folder, dir) || !PassesFilter(e, f))
            continue;
        r.edit += e.EditSeconds;
        r.elapsed += e.ElapsedSeconds;
        // Only entries with both times count, so the sums include untimed documents but the
        // averages do not divide by them.
        if (e.EditSeconds > 0 && e.ElapsedSeconds > 0)
            ++r.count;
    }
    Finish(r, format, precision);
    return r;
}

FolderFigures SubFolderTotals(const DocCache &cache, const std::string &root, bool allFolders,
                              const TotalsFilter &f, int format, int precision) {
    FolderFigures r;
    for (const TDocAndUsers &e : cache.AllDocsArray) {
        // With allFolders false an empty root takes nothing.
        if (!(allFolders || (!root.empty() && IsPathBelow(e.Doc.FullPath, root))) || !PassesFilter(e, f))
            continue;
        r.edit += e.EditSeconds;
        r.elapsed += e.ElapsedSeconds;
        // With the mask a matching file without time counts towards the averages.
        if (f.applyFilter || (e.EditSeconds > 0 && e.ElapsedSeconds > 0))
            ++r.count;
    }
    Finish(r, format, precision);
    return r;
}

std::vector<PieSlice> EditIdlePie(double edit, double elapsed, uint32_t editColor) {
    // Example: edit 1800, elapsed 3600 gives 0.5, labelled "Edit Time 50%" and "Idle Time 50%".
    const double ratio = elapsed < 1 ? 1.0 : std::clamp(edit / elapsed, 0.0, 1.0);
    return {{"Edit Time " + std::to_string(Round(ratio * 100)) + "%", ratio, editColor},
            {"Idle Time " + std::to_string(Round((1 - ratio) * 100)) + "%", 1 - ratio, kSilver}};
}

std::vector<PieSlice> UsersPie(const TDocAndUsers &entry, bool elapsed, const UserColor &color) {
    std::vector<PieSlice> slices;
    const double whole = elapsed ? entry.ElapsedSeconds : entry.EditSeconds;
    for (const TUserData &u : entry.Users) {
        if (u.Name.empty())
            continue;
        const double part = elapsed ? u.ElapsedSeconds : u.EditSeconds;
        // When the entry's whole is below 1 every named user gets a full share of 1.
        const double share = whole < 1 ? 1.0 : std::clamp(part / whole, 0.0, 1.0);
        slices.push_back({u.Name + " " + std::to_string(Round(share * 100)) + "%", share, color(u.Name)});
    }
    return slices;
}

std::vector<UserRow> UserRows(const TDocAndUsers &entry, const IsActiveUser &active, int format,
                              int precision) {
    std::vector<UserRow> rows;
    // row is the index into Users, counted over skipped users as well, so it stays valid for the
    // entry.
    for (size_t r = 0; r < entry.Users.size(); ++r) {
        const TUserData &u = entry.Users[r];
        if (u.Name.empty() || !active(u.Name) || u.EditSeconds <= 0 || u.ElapsedSeconds <= 0)
            continue;
        rows.push_back({static_cast<int>(r), u.Name, SecToTime(u.EditSeconds, format, precision),
                        SecToTime(u.ElapsedSeconds, format, precision),
                        PercentText(u.ElapsedSeconds, u.EditSeconds)});
    }
    return rows;
}

} // namespace wd
