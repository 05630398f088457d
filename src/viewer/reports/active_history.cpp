/*
 * Builds the Active History report on a workbook sheet, then its chart and its assignment.
 * Populate asks ActHistInput::dayLines for each document's records and keeps those of selected
 * users within the day range. It lays out one row per document and user, with hours per day from
 * column 7 and a SUM formula in the total column. ChartFromSheet reads those totals back, so it
 * depends on Populate's Recalculate. Assign converts the same sheet in place into a named history
 * sheet.
 */
#include "viewer/reports/active_history.h"

#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "viewer/main/documents/history_logic.h"

#include <algorithm>
#include <map>

namespace wd {

namespace {

// Reads up to five characters from at; a span too short to reach at, or whose text does not parse,
// counts as 0.
double SpanNumber(const std::string &span, size_t at) {
    if (span.size() <= at)
        return 0;
    return ParseFloat(span.substr(at, 5)).value_or(0);
}

// Empty unless the cell exists and holds text, so number and formula cells compare as empty.
std::string CellText(const WbSheet &sheet, int row, int col) {
    const WbCell *c = sheet.Find(row, col);
    return c && c->kind == CellKind::Text ? c->text : std::string();
}

// Column 0 and row 0 are skipped; each width is the longest display text in characters plus two,
// and a column that shows nothing gets 0.
void AutoSize(WbSheet &sheet, const std::string &floatFormat) {
    sheet.colWidths.assign(static_cast<size_t>(sheet.Cols()), 0);
    for (int c = 1; c < sheet.Cols(); ++c) {
        size_t chars = 0;
        for (int r = 1; r < sheet.Rows(); ++r)
            chars = std::max(chars, CellDisplayText(sheet, r, c, floatFormat).size());
        // Room for the 14 pixels the grid adds, about two characters.
        sheet.colWidths[static_cast<size_t>(c)] = chars ? static_cast<int>(chars) + 2 : 0;
    }
}

} // namespace

double GetSessionTime(const std::vector<THistory> &records, const std::vector<TUsers> &table,
                      const UserSelection &selection) {
    double sum = 0;
    for (const THistory &h : records) {
        if (UserSelected(table, selection, h.User))
            sum += SpanSum(h);
    }
    return sum;
}

double SpanSum(const THistory &record) {
    double sum = 0;
    for (const std::string &span : record.Segments) {
        // End at offset 7 minus start at offset 1; a span whose end is not after its start adds
        // nothing, while 0.25 to 0.30 adds 0.05 of a day.
        const double d = SpanNumber(span, 7) - SpanNumber(span, 1);
        if (d > 0)
            sum += d;
    }
    return sum;
}

double ThresholdMinutes(bool chartByMinutes, int minutes) {
    return chartByMinutes ? minutes : 0.25;
}

ActHistResult Populate(Workbook &wb, const ActHistInput &in) {
    ActHistResult result;
    // A new sheet is inserted at index 0 and activated unless the active sheet is already
    // Act_Hist; an inactive Act_Hist sheet is not reused.
    if (wb.sheets.empty() || wb.Active().name != kActHistSheet) {
        InsertSheet(wb, 0, WbSheet(kActHistSheet, 5, 10));
        wb.active = 0;
    }
    // Walks backwards so removing a sheet does not shift the indices still to visit.
    for (int i = static_cast<int>(wb.sheets.size()) - 1; i >= 0; --i)
        if (wb.sheets[static_cast<size_t>(i)].name == "Sheet1")
            RemoveSheet(wb, i);
    WbSheet &sheet = wb.Active();
    // Both ends are included, so one day gives days 0 and one date column; a reversed range is
    // clamped to 0.
    const int days = std::max(0, in.lastDay - in.firstDay);
    sheet.Clear();
    sheet.fixedRows = 1;
    // One column per day from 7 on, and two spare.
    sheet.Resize(5, days + 10);
    SetTextCell(sheet, 1, 2,
                "History Report From " + ShortDateText(in.firstDay) + " to " + ShortDateText(in.lastDay));
    SetTextCell(sheet, 1, 3, "File Name");
    SetTextCell(sheet, 1, 4, "User Name");
    SetTextCell(sheet, 1, 5, "Total Time");
    std::map<int, int> dayColumn;
    for (int d = 0; d <= days; ++d) {
        SetTextCell(sheet, 1, kActHistFirstDayColumn + d, ShortDateText(in.firstDay + d));
        dayColumn[in.firstDay + d] = kActHistFirstDayColumn + d;
    }
    for (int c = 1; c < sheet.Cols(); ++c)
        sheet.At(1, c).color = 0x00FFFFFF;
    // Names the last day column for each row's SUM; for days 2 that is column 9, "I".
    const std::string lastLetters = ColumnLetters(kActHistFirstDayColumn + days);

    // Row 1 is the header and row 2 stays blank; data starts at row 3.
    int r = 3;
    std::string writtenFolder;
    bool anyFolder = false;
    for (const std::string &path : in.documents) {
        if (ExtractFileName(path).empty())
            continue;
        std::vector<THistory> kept;
        for (THistory &h : in.dayLines(path)) {
            const std::optional<int> day = HistoryDay(h);
            if (!day || *day < in.firstDay || *day > in.lastDay)
                continue;
            if (UserSelected(in.table, in.selection, h.User))
                kept.push_back(std::move(h));
        }
        if (kept.empty())
            continue;
        const std::string folder = ExtractFilePath(path);
        // A folder row is written only when the folder differs from the previous written
        // document's, so neighbouring documents in one folder share it.
        if (!anyFolder || folder != writtenFolder) {
            SetTextCell(sheet, r++, 2, folder);
            writtenFolder = folder;
            anyFolder = true;
        }
        SetTextCell(sheet, r, 3, ExtractFileName(path));
        ++result.files;
        for (const THistory &h : kept) {
            // Column 4 of the file-name row is empty, so the first record always opens a new row
            // under it; later records of the same user add into that row, but a user who comes
            // back after another gets a second row.
            if (CellText(sheet, r, 4) != h.User) {
                ++r;
                SetTextCell(sheet, r, 4, h.User);
                SetFormulaCell(sheet, r, kActHistTotalColumn,
                               "=SUM(G" + std::to_string(r) + ":" + lastLetters + std::to_string(r) + ")", 1);
            }
            // The day was checked to lie in range above, so dayColumn has it.
            const int col = dayColumn.at(*HistoryDay(h));
            const double before = CellValueAt(sheet, r, col).number;
            // Fractions of a day become hours: a 0.05-day span adds 1.2.
            SetNumberCell(sheet, r, col, before + GetSessionTime({h}, in.table, in.selection) * 24);
        }
        r += 2; // one empty row after the file
    }
    // The sheet was sized to five rows; it grows to r so the blank row after the last file is
    // included.
    if (sheet.Rows() < r)
        sheet.Resize(r, sheet.Cols());
    Recalculate(sheet);
    AutoSize(sheet, wb.floatFormat);
    // With two fixed rows, AddressOfCell counts grid row 2 as 1 and row 3 as 2.
    sheet.fixedRows = 2;
    return result;
}

std::string AddressOfCell(const WbSheet &sheet, int row, int col) {
    // With fixedRows 2, grid row 4 and column 5 give "E3".
    return ColumnLetters(col) + std::to_string(row - sheet.fixedRows + 1);
}

std::optional<std::pair<int, int>> CellOfAddress(const WbSheet &sheet, const std::string &address) {
    size_t i = 0;
    int col = 0;
    // Capital letters make a base-26 number with A as 1, so "E" is 5 and "AA" is 27; any other
    // character ends the letters, and the cap keeps col from overflowing.
    while (i < address.size() && address[i] >= 'A' && address[i] <= 'Z' && col < 100000)
        col = col * 26 + (address[i++] - 'A' + 1);
    long long n = 0;
    // The inverse of AddressOfCell: "E3" with fixedRows 2 gives row 4, column 5; a row outside 1
    // to 1000000 is refused.
    if (col == 0 || !TryStrToInt(std::string_view(address).substr(i), n) || n < 1 || n > 1000000)
        return std::nullopt;
    return std::make_pair(static_cast<int>(n) + sheet.fixedRows - 1, col);
}

ActHistChart ChartFromSheet(const WbSheet &sheet, int firstDay, int lastDay, const std::vector<TUsers> &table,
                            const UserSelection &selection, bool chartByMinutes, int minutes,
                            int filesAfterPopulate, uint32_t unknownUserColor) {
    ActHistChart chart;
    const double threshold = ThresholdMinutes(chartByMinutes, minutes);
    double total = 0;
    for (int r = 2; r < sheet.Rows(); ++r) {
        const std::string user = CellText(sheet, r, 4);
        if (!UserSelected(table, selection, user))
            continue;
        const CellValue v = CellValueAt(sheet, r, kActHistTotalColumn);
        // Total hours become minutes; a total that is not a number counts as 0.
        const double m = v.kind == CellValue::Kind::Number ? v.number * 60 : 0;
        // Written as a negation so a NaN total is also rejected; only totals strictly above the
        // threshold become bars.
        if (!(m > threshold))
            continue;
        total += m;
        uint32_t color = unknownUserColor;
        // The first Active user whose name matches without regard to case gives the colour;
        // otherwise unknownUserColor.
        for (const TUsers &u : table)
            if (u.Status == "Active" && SameText(u.Name, user)) {
                color = u.Color;
                break;
            }
        chart.bars.push_back({m / 60, color, AddressOfCell(sheet, r, kActHistTotalColumn), r});
    }
    const int files = filesAfterPopulate < 0 ? static_cast<int>(chart.bars.size()) : filesAfterPopulate;
    chart.title = "Active History " + ShortDateText(firstDay) + " to " + ShortDateText(lastDay) + "\r" +
                  (chartByMinutes ? std::to_string(chart.bars.size()) + " Files greater than " +
                                        std::to_string(minutes) + " minutes"
                                  : std::to_string(files) + " Files");
    // The total is summed in minutes, so 90 minutes shows as 1.50.
    chart.footer = "Total Hours: " + FormatFloat("#0.00", total / 60);
    return chart;
}

std::string AssignedSheetName(int firstDay, int lastDay) {
    return ReplaceAll("/", "-", "Hist_" + ShortDateText(firstDay) + "_to_" + ShortDateText(lastDay));
}

bool Assign(Workbook &wb, int firstDay, int lastDay) {
    if (wb.sheets.empty())
        return false;
    WbSheet &sheet = wb.Active();
    // Contains, not equals: a name such as "Act_Hist2" passes the check but is not renamed below.
    if (sheet.name.find(kActHistSheet) == std::string::npos)
        return false;
    if (sheet.name == kActHistSheet)
        sheet.name = AssignedSheetName(firstDay, lastDay);
    Recalculate(sheet);
    for (int i = 1; i < sheet.Rows(); ++i)
        for (int j = 1; j < sheet.Cols(); ++j) {
            // At is reached only for a cell that Find already found.
            WbCell *c = sheet.Find(i, j) ? &sheet.At(i, j) : nullptr;
            if (!c || c->kind == CellKind::Empty)
                continue;
            // Cells past the names hold hours: a text there that is no number is dropped.
            if (i > 2 && j > 4 && c->kind == CellKind::Text) {
                if (const std::optional<double> v = ParseFloat(c->text))
                    SetNumberCell(sheet, i, j, *v);
                else
                    *c = WbCell{};
            }
            // Columns from 4 on and the whole header row are centred.
            if (j >= 4 || i == 1)
                sheet.At(i, j).align = CellAlign::Center;
        }
    return true;
}

} // namespace wd
