// The figures of the focused document, the viewed folder and its sub-folders, computed from the
// document cache without touching a widget; the window applies the result.
#pragma once

#include "platform/settings/string_list.h"
#include "shared/doc_cache.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wd {

// Seconds as display text: format 0 hours ("1.50 Hrs."), 1 days ("0 days, 01:30:00"), with
// precision 0..3; "" for seconds <= 0 and any other format or precision.
std::string SecToTime(int64_t seconds, int format, int precision);
// part / whole as "50 %"; "" unless both are above zero.
std::string PercentText(double whole, double part);

// What decides which cache entries count for a total.
struct TotalsFilter {
    const StringList *checkedFiles = nullptr;
    const StringList *recentDocs = nullptr; // only with mostRecent
    bool mostRecent = false;
    bool applyFilter = false;
    std::string mask;          // the filter edit's mask, with applyFilter
    std::string extFilterText; // "|.dwg||.dxf|", without applyFilter
};
struct FolderFigures {
    int64_t edit = 0, elapsed = 0;
    int count = 0; // the divisor of the averages
    std::string editText, totalText, percentText, avgEditText, avgTotalText;
};
// Checked entries directly in folder (no trailing '/'), ignoring case.
FolderFigures FolderTotals(const DocCache &cache, const std::string &folder, const TotalsFilter &f,
                           int format, int precision);
// Checked entries in root or any folder below it by whole path components ("/proj" never takes
// "/project2"); everything when allFolders (a virtual top such as "Desktop" is viewed).
FolderFigures SubFolderTotals(const DocCache &cache, const std::string &root, bool allFolders,
                              const TotalsFilter &f, int format, int precision);
// True when path lies in root or below it, by path components, ignoring ASCII case.
bool IsPathBelow(const std::string &path, const std::string &root);

// One slice of a pie: its label, value and colour ($00BBGGRR).
struct PieSlice {
    std::string label;
    double value = 0;
    uint32_t color = 0;
};
inline constexpr uint32_t kSilver = 0xC0C0C0;
// "Edit Time n%" and "Idle Time n%"; the edit share is clamped to [0, 1] (edit above elapsed
// happens when the activity limit is below the idle limit), 1 when elapsed is below 1.
std::vector<PieSlice> EditIdlePie(double edit, double elapsed, uint32_t editColor);
// One slice per named user: its share of the document's edit (or elapsed) time.
using UserColor = std::function<uint32_t(const std::string &name)>;
std::vector<PieSlice> UsersPie(const TDocAndUsers &entry, bool elapsed, const UserColor &color);

// The summary grid's user rows: name, edit, total, percent for each named active user with time.
struct UserRow {
    int row = 0; // the user's index in the entry's Users
    std::string name, editText, totalText, percentText;
};
using IsActiveUser = std::function<bool(const std::string &name)>;
std::vector<UserRow> UserRows(const TDocAndUsers &entry, const IsActiveUser &active, int format,
                              int precision);

} // namespace wd
