// The "Active History" report: hours per day of the recently used documents for the selected
// users, as the sheet "Act_Hist" of the workbook pane, its bar chart and its assignment to a
// "Hist_" sheet. No widgets here.
#pragma once

#include "components/workbook.h"
#include "shared/history_line.h"
#include "viewer/main/core/user_selection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wd {

inline constexpr const char *kActHistSheet = "Act_Hist";
inline constexpr int kActHistTotalColumn = 5;
inline constexpr int kActHistFirstDayColumn = 7;

// The summed positive span lengths (fractions of a day) of the records whose user is selected. A
// span number that does not read counts as 0.
double GetSessionTime(const std::vector<THistory> &records, const std::vector<TUsers> &table,
                      const UserSelection &selection);

// The positive span lengths of one record, whoever its user.
double SpanSum(const THistory &record);

// "Chart Only Files With More Than": the edit's minutes when checked, else fifteen seconds.
double ThresholdMinutes(bool chartByMinutes, int minutes);

struct ActHistInput {
    int firstDay = 0, lastDay = 0;      // day serials, both included
    std::vector<std::string> documents; // RecentDocsList, in its order
    std::vector<TUsers> table;
    UserSelection selection;
    // The day lines of a document (as LoadThisFile leaves them, parsed).
    std::function<std::vector<THistory>(const std::string &path)> dayLines;
};

struct ActHistResult {
    int files = 0; // documents with rows
};

// Builds the sheet into the workbook: reuses the active sheet when it is "Act_Hist", else inserts a
// new one at the front; placeholder "Sheet1" sheets go.
ActHistResult Populate(Workbook &wb, const ActHistInput &in);

// The bar chart drawn from the sheet.
struct ActHistBar {
    double hours = 0;
    uint32_t color = 0;
    std::string label; // the total cell's address as the grid names it ("E4")
    int row = 0;       // grid row of the total cell
};
struct ActHistChart {
    std::string title; // two lines, "\r" between
    std::string footer;
    std::vector<ActHistBar> bars;
};
// filesAfterPopulate: the file count for the unchecked title (negative: the number of bars).
ActHistChart ChartFromSheet(const WbSheet &sheet, int firstDay, int lastDay, const std::vector<TUsers> &table,
                            const UserSelection &selection, bool chartByMinutes, int minutes,
                            int filesAfterPopulate, uint32_t unknownUserColor);

// Grid row and column of a bar label under the sheet's fixed rows; nullopt when not an address.
std::optional<std::pair<int, int>> CellOfAddress(const WbSheet &sheet, const std::string &address);
std::string AddressOfCell(const WbSheet &sheet, int row, int col);

// "Hist_<first>_to_<last>" with "/" made "-", as the session sheets are named.
std::string AssignedSheetName(int firstDay, int lastDay);
// Assign: on a sheet whose name contains "Act_Hist" renames exactly "Act_Hist" to the assigned
// name, recalculates, keeps the total formulas and centres the day and total columns and the
// header row. False when the active sheet is no history sheet (e.g. already assigned).
bool Assign(Workbook &wb, int firstDay, int lastDay);

} // namespace wd
