/*
 * Applies the workbook pane's commands to a Workbook without any window: opening and saving files,
 * clearing and deleting sheets, the combo words of session sheets and the colour track bar.
 * Opening an .xls goes through AddOpenedSheets. It renames clashing sheets with FreeSheetName,
 * grows and recalculates each sheet, inserts them at the front and then drops the empty
 * placeholder with RemoveEmptyPlaceholder. The pane's placeholder index marks the one sheet that
 * may vanish silently; opening XML into it clears the mark, and clearing recreates it. The
 * track-bar functions share a TrackBarState: TrackBarCellClicked must set clickedRow before
 * TrackBarMoved paints anything.
 */
#include "viewer/main/sheets/workbook_pane_logic.h"

#include "components/biff_reader.h"
#include "components/workbook_export.h"
#include "components/workbook_files.h"
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/color.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

#include <algorithm>
#include <filesystem>

namespace wd {

namespace {

// Captions of the failure results; the message carries the detail.
constexpr const char *kOpenError = "Open Error";
constexpr const char *kSaveError = "Save Error";

// True only for the non-empty entries of kComboWords; the comparison is case-sensitive.
bool IsComboWord(std::string_view text) {
    return text == "Vacation" || text == "Holiday" || text == "Personal";
}

// The placeholder goes only while it is still empty.
void RemoveEmptyPlaceholder(Workbook &pane) {
    // With fewer than two sheets the placeholder stays, so the pane is never left without a sheet;
    // -1 means there is none.
    if (pane.placeholder < 0 || pane.sheets.size() < 2)
        return;
    const WbSheet &s = pane.sheets[pane.placeholder];
    // A sheet counts as empty when both its last used row and last used column are 0.
    if (s.LastUsedRow() == 0 && s.LastUsedCol() == 0)
        RemoveSheet(pane, pane.placeholder);
}

// A limit in characters, not bytes; the suffix is ASCII, so its byte length equals its character
// count.
constexpr size_t kMaxSheetNameChars = 31;

// name, or name + " (2)", " (3)" ... (the name cut to keep 31 characters): the first that no
// taken name has, ignoring case.
std::string FreeSheetName(const std::string &name, const std::vector<std::string> &taken) {
    // Case-insensitive membership through SameText, a linear scan per candidate.
    const auto isTaken = [&taken](const std::string &n) {
        for (const std::string &t : taken)
            if (SameText(t, n))
                return true;
        return false;
    };
    // The name itself is tried first and uncut; only suffixed candidates are shortened. Example:
    // "Data" with "data" and "Data (2)" taken gives "Data (3)".
    std::string candidate = name;
    for (int n = 2; isTaken(candidate); ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        // Whole UTF-8 characters only, so that name and suffix keep to 31 characters.
        size_t cut = 0;
        // Counts characters while chars plus suffix length stays under 31: with " (2)" (4 bytes),
        // at most 27 characters of the name are kept. The inner loop steps over continuation bytes
        // (10xxxxxx), so cut never splits a character.
        for (size_t chars = 0; cut < name.size() && chars + suffix.size() < kMaxSheetNameChars; ++chars)
            for (++cut; cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80;)
                ++cut;
        candidate = name.substr(0, cut) + suffix;
    }
    return candidate;
}

} // namespace

void AddOpenedSheets(Workbook &pane, Workbook opened) {
    // A sheet whose name the pane holds already is renamed, or the workbook could not be saved.
    std::vector<std::string> taken;
    for (size_t i = 0; i < pane.sheets.size(); ++i) {
        const WbSheet &s = pane.sheets[i];
        // The empty placeholder goes below; its name is free.
        if (static_cast<int>(i) != pane.placeholder || s.LastUsedRow() > 0 || s.LastUsedCol() > 0)
            taken.push_back(s.name);
    }
    // Each new name joins taken at once, so two opened sheets with the same name also end up
    // different.
    for (WbSheet &s : opened.sheets) {
        s.name = FreeSheetName(s.name, taken);
        taken.push_back(s.name);
    }
    for (size_t i = 0; i < opened.sheets.size(); ++i) {
        WbSheet &s = opened.sheets[i];
        // One empty column at the right and one empty row at the bottom per used column.
        const int lastRow = s.Rows() - 1, lastCol = s.Cols() - 1;
        // Example: a 10-by-4 sheet (lastRow 9, lastCol 3) becomes Resize(13, 7); both sides grow
        // by lastCol.
        s.Resize(lastRow + 1 + lastCol, lastCol + 1 + lastCol);
        s.fixedRows = 2;
        Recalculate(s);
        // Inserting at index i keeps the file's order ahead of the pane's existing sheets.
        InsertSheet(pane, static_cast<int>(i), std::move(s));
    }
    // The first opened sheet becomes active; with none opened, the active index stays as it was.
    if (!opened.sheets.empty())
        pane.active = 0;
    RemoveEmptyPlaceholder(pane);
    // When no sheet remains, a fresh pane workbook keeps the HTML and print settings but takes the
    // new workbook's number format.
    if (pane.sheets.empty()) {
        Workbook empty = NewPaneWorkbook();
        empty.html = pane.html;
        empty.print = pane.print;
        pane = std::move(empty);
    }
}

PaneFileResult OpenPaneFile(Workbook &pane, const std::string &path) {
    // The extension is compared in lower case, so "A.XML" takes the XML path; every other
    // extension is handed to the .xls reader.
    const std::string ext = LowerCase(ExtractFileExt(path));
    if (ext == ".xml") {
        // Only a regular file is read; every failure returns before the pane is touched.
        if (!IsRegularFile(path))
            return {false, kOpenError, "XML file not found"};
        const std::optional<std::string> bytes = ReadFileBytes(path);
        if (!bytes)
            return {false, kOpenError, "XML file not found"};
        XmlSheetResult loaded = LoadSheetXml(*bytes);
        if (!loaded.sheet)
            return {false, kOpenError, loaded.error};
        WbSheet &active = pane.Active();
        // The loaded sheet keeps the active sheet's name, so sheet names stay unique.
        loaded.sheet->name = active.name;
        // The layout keeps no widths: each column as wide as its contents, as a report's.
        AutoSizeColumns(*loaded.sheet, pane.floatFormat, 2);
        active = std::move(*loaded.sheet);
        // Now filled with the file's cells, the sheet is no longer the placeholder. Setting -1
        // keeps it from being removed or refused as the placeholder.
        if (pane.placeholder == pane.active)
            pane.placeholder = -1;
        return {true, {}, {}};
    }
    std::optional<Workbook> opened = OpenXlsFile(path);
    if (!opened)
        return {false, kOpenError, "Unable to open file"};
    AddOpenedSheets(pane, std::move(*opened));
    return {true, {}, {}};
}

PaneFileResult SavePaneFile(Workbook &pane, const std::string &path, const PaneSaveOptions &options) {
    const std::string ext = LowerCase(ExtractFileExt(path));
    // Computed before branching; .xls and .rtf use it, while HTML uses the pane's own floatFormat.
    const std::string format = NumberFormatForPrecision(options.displayPrecision);
    // All sheets are recalculated first, so every format writes current values.
    for (WbSheet &s : pane.sheets)
        Recalculate(s);
    if (ext == ".xls") {
        // Only the exact text "Excel 5" picks BIFF5.
        const BiffVersion version =
            options.excelFormatName == "Excel 5" ? BiffVersion::Biff5 : BiffVersion::Biff8;
        std::string error;
        if (!SaveXlsFile(pane, path, version, format, error))
            return {false, kSaveError, error};
        return {true, {}, {}};
    }
    std::string content;
    if (ext == ".rtf") {
        // A copy, so the display format applies to this export only and the pane's floatFormat
        // stays.
        Workbook shown = pane;
        shown.floatFormat = format;
        content = WorkbookRtf(shown);
    } else if (ext == ".html" || ext == ".htm") {
        content = SheetHtml(pane.Active(), pane.floatFormat, options.saveFormulas, pane.html);
    } else if (ext == ".xml") {
        content = SheetXml(pane.Active());
    } else {
        // Nothing is written for an unknown extension; the message names just the file.
        return {false, kSaveError, "Unknown file type: " + ExtractFileName(path)};
    }
    if (!WriteFileAtomic(path, content))
        return {false, kSaveError, "Cannot write " + path};
    return {true, {}, {}};
}

void ClearPane(Workbook &pane) {
    // The sheets go; how they are shown, exported and printed stays.
    Workbook empty = NewPaneWorkbook();
    empty.floatFormat = pane.floatFormat;
    empty.html = pane.html;
    empty.print = pane.print;
    pane = std::move(empty);
}

bool DeleteActiveSheet(Workbook &pane) {
    // With no sheets, or with the placeholder active, nothing changes and false tells the caller.
    if (pane.sheets.empty() || pane.active == pane.placeholder)
        return false;
    RemoveSheet(pane, pane.active);
    // Removing the last sheet leaves a fresh placeholder through ClearPane.
    if (pane.sheets.empty())
        ClearPane(pane);
    return true;
}

bool UsesComboEditor(const WbSheet &sheet, int row, int col) {
    // "Sess_" may appear anywhere in the name.
    if (sheet.name.find("Sess_") == std::string::npos)
        return false;
    const WbCell *cell = sheet.Find(row, col);
    // A cell whose comment holds a word keeps the combo editor even though it now holds a number.
    if (cell && IsComboWord(cell->comment))
        return true;
    const WbCell *first = sheet.Find(row, 1);
    // Otherwise column 1 of the row must be non-empty text, and the cell must be missing or Empty.
    return first && first->kind == CellKind::Text && !first->text.empty() &&
           (!cell || cell->kind == CellKind::Empty);
}

void CellEditDone(WbSheet &sheet, int row, int col) {
    const WbCell *cell = sheet.Find(row, col);
    if (cell && cell->kind == CellKind::Text && IsComboWord(cell->text)) {
        // The word is copied before Recalculate and SetNumberCell, which may change the cell the
        // pointer points into.
        const std::string word = cell->text;
        Recalculate(sheet);
        // Column 2 of the row supplies the hours: a number directly, text parsed, anything else 0.
        const CellValue hours = CellValueAt(sheet, row, 2);
        double value = 0;
        if (hours.kind == CellValue::Kind::Number)
            value = hours.number;
        else if (hours.kind == CellValue::Kind::Text)
            value = ParseFloat(hours.text).value_or(0);
        // Shown as a whole number ("#."): the cell holds that whole number.
        SetNumberCell(sheet, row, col, ParseFloat(FormatFloat("0", value)).value_or(0));
        // At fetches the cell SetNumberCell wrote; the word goes to its comment so UsesComboEditor
        // still offers the combo.
        sheet.At(row, col).comment = word;
    }
    // Set after every edit, word or not.
    sheet.fixedRows = 2;
    Recalculate(sheet);
}

void TrackBarCellClicked(TrackBarState &state, const WbSheet &sheet, int row) {
    // Rows above fixedRows or past the end give 0, which TrackBarMoved treats as no row.
    state.clickedRow = row >= sheet.fixedRows && row < sheet.Rows() ? row : 0;
    const WbCell *first = sheet.Find(row, 1);
    // Column 1's colour, or white when it has none.
    state.buttonColor = first && first->color != kNoCellColor ? first->color : 0x00FFFFFF;
}

void TrackBarMoved(TrackBarState &state, WbSheet &sheet, int position) {
    // 127 is the bar's rest position; returning there neither paints nor updates lastPosition.
    if (position == 127)
        return;
    // Example: position 180 gives a step of 3; anything under 50 gives 0.
    const int step = position / 50;
    // The direction only compares with the previous position; lastPosition updates even when no
    // row is clicked.
    const bool darker = position < state.lastPosition;
    state.lastPosition = position;
    if (state.clickedRow <= 0 || state.clickedRow >= sheet.Rows())
        return;
    state.buttonColor = darker ? DarkenColor(state.buttonColor, step) : LightenColor(state.buttonColor, step);
    // The colour before painting identifies the rows that share it.
    const uint32_t old = sheet.At(state.clickedRow, 1).color;
    auto paint = [&](int r) {
        for (int c = 1; c < sheet.Cols(); ++c)
            sheet.At(r, c).color = state.buttonColor;
    };
    // Row 0 and column 0 are left alone; the clicked row is skipped here and painted once
    // afterwards.
    for (int r = 1; r < sheet.Rows(); ++r)
        if (r != state.clickedRow && sheet.At(r, 1).color == old)
            paint(r);
    paint(state.clickedRow);
}

} // namespace wd
