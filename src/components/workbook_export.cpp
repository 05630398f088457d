/*
 * Writes a workbook as RTF (all sheets under one page setup, each as a bordered table), a sheet as
 * an HTML table, and a sheet in the XML layout, and reads that XML back into a sheet. Every writer
 * starts at row 1 and column 1, leaving out the header row and column 0. RTF and HTML stop at the
 * last used row and column, while XML writes only non-empty cells. Cell text passes through
 * RtfEscape or HtmlEscape; the XML writer leaves escaping to QXmlStreamWriter. Formulas are
 * written with bindFixed 1, so a grid row number is the file's row number, and LoadSheetXml parses
 * them back with the same binding.
 */
#include "components/workbook_export.h"

#include <algorithm>
#include <numeric>

#include "components/biff_format.h"
#include "components/biff_reader.h"
#include "platform/text/color.h"
#include "platform/text/format.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace wd {

namespace {

std::string RtfEscape(std::string_view utf8) {
    std::string out;
    for (char16_t u : Utf8ToUtf16(utf8)) {
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r' || u == '\t') {
            out += ' ';
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?";
        }
    }
    return out;
}

// Works byte by byte. Multi-byte UTF-8 sequences pass through unchanged, because none of their
// bytes equals one of the five ASCII characters, and the page declares utf-8.
std::string HtmlEscape(std::string_view s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Builds a CSS colour value by putting '#' in front of ColorToHexRGB's text.
std::string Rgb(uint32_t color) {
    return "#" + ColorToHexRGB(color);
}

// RTF page and cells in twips (1/1440 inch): Letter paper, half-inch margins, 9-point Arial.
constexpr int kRtfMargin = 720, kRtfPaperShort = 12240, kRtfPaperLong = 15840;
// Widest paper the cells may ask for (22 inches); a wider sheet is printed smaller to fit, its
// font down to 5 points, past which its cells wrap.
constexpr int kRtfPaperMax = 31680;
// Half-points, the unit of RTF's \fs: 18 is the 9-point body font and 10 is the 5-point floor.
constexpr int kRtfFontHalfPoints = 18, kRtfMinFontHalfPoints = 10;
// Per-cell geometry in twips: 110 per character of width, a 120 gap between cells (half of it
// given as \trgaph), and 360 as the narrowest cell.
constexpr int kRtfTwipsPerChar = 110, kRtfCellGap = 120, kRtfMinCell = 360;
// A longer text wraps inside its cell.
constexpr int kRtfMaxCellChars = 60;

// Each used column's width: the sheet's own where it has one, else its widest shown cell.
std::vector<int> RtfCellWidths(const WbSheet &s, std::string_view floatFormat) {
    std::vector<int> widths;
    // A sheet with no used column yields an empty vector and so no table cells.
    for (int c = 1; c <= s.LastUsedCol(); ++c) {
        // colWidths is indexed by grid column, so entry 0 is the header column. A column past the
        // vector's end, or one set to 0, is measured from its cells instead.
        int chars = c < static_cast<int>(s.colWidths.size()) ? s.colWidths[static_cast<size_t>(c)] : 0;
        if (chars <= 0)
            for (int r = 1; r <= s.LastUsedRow(); ++r)
                chars = std::max(chars, CellShownWidth(s, r, c, floatFormat) + 1);
        // Example: a measured column whose widest shown text is 9 characters gets 10 chars,
        // 10*110+120 = 1220 twips. A 100-character column is capped at 60 chars, giving 6720. A
        // 1-character column would get 230 and is raised to 360.
        widths.push_back(
            std::max(kRtfMinCell, std::min(chars, kRtfMaxCellChars) * kRtfTwipsPerChar + kRtfCellGap));
    }
    return widths;
}

} // namespace

// One page setup serves every sheet, so the paper is chosen for the widest sheet and each narrower
// sheet is printed at scale 1.
std::string WorkbookRtf(const Workbook &wb) {
    // The page takes the widest sheet: upright when it fits, else across, else wider paper.
    std::vector<std::vector<int>> widths;
    long long widest = 0;
    for (const WbSheet &s : wb.sheets) {
        widths.push_back(RtfCellWidths(s, wb.floatFormat));
        widest = std::max(widest, std::accumulate(widths.back().begin(), widths.back().end(), 0LL));
    }
    // Portrait room is 12240 - 2*720 = 10800 twips; any sheet wider than that turns the page.
    const bool landscape = widest > kRtfPaperShort - 2 * kRtfMargin;
    // Landscape paper is the widest sheet plus its margins, held between the 15840 long side and
    // kRtfPaperMax. A widest sheet of 20000 gives 21440-wide paper; one of 40000 is held at 31680.
    const int paperWidth =
        !landscape
            ? kRtfPaperShort
            : static_cast<int>(std::clamp<long long>(widest + 2 * kRtfMargin, kRtfPaperLong, kRtfPaperMax));
    const int paperHeight = landscape ? kRtfPaperShort : kRtfPaperLong;
    const int room = paperWidth - 2 * kRtfMargin;
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\paperw" +
                      std::to_string(paperWidth) + "\\paperh" + std::to_string(paperHeight) + "\\margl" +
                      std::to_string(kRtfMargin) + "\\margr" + std::to_string(kRtfMargin) + "\\margt" +
                      std::to_string(kRtfMargin) + "\\margb" + std::to_string(kRtfMargin) +
                      (landscape ? "\\landscape" : "") + "\\fs" + std::to_string(kRtfFontHalfPoints) + "\n";
    for (size_t i = 0; i < wb.sheets.size(); ++i) {
        const WbSheet &s = wb.sheets[i];
        const int lastRow = s.LastUsedRow(), lastCol = s.LastUsedCol();
        const long long sum = std::accumulate(widths[i].begin(), widths[i].end(), 0LL);
        // A sheet still wider than the room is shrunk. With room 30240 and a sum of 40000, scale
        // is 0.756 and the font is int(18*0.756) = 13 half-points. Below a scale of about 0.61,
        // the floor of 10 applies.
        const double scale = sum > room ? static_cast<double>(room) / static_cast<double>(sum) : 1.0;
        const int fontSize = std::max(kRtfMinFontHalfPoints, static_cast<int>(kRtfFontHalfPoints * scale));
        out +=
            "\\pard\\plain\\b\\fs22 " + RtfEscape(s.name) + "\\b0\\fs" + std::to_string(fontSize) + "\\par\n";
        // The row definition (four borders and the right edge of each cell) is the same for every
        // row of the sheet, so it is built only once.
        std::string cells;
        long long right = 0;
        for (int w : widths[i]) {
            // \cellx gives each cell's right edge measured from the row's left, so the scaled
            // widths are summed. Each width is truncated after scaling: 1220 at scale 0.756 adds
            // 922.
            right += static_cast<long long>(w * scale);
            cells += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                     std::to_string(right);
        }
        for (int r = 1; r <= lastRow; ++r) {
            out +=
                "\\trowd\\trgaph" + std::to_string(static_cast<int>(kRtfCellGap / 2 * scale)) + cells + "\n";
            for (int c = 1; c <= lastCol; ++c) {
                const WbCell &cell = *s.Find(r, c);
                out += "\\pard\\intbl";
                // Bold is switched on and off around each cell so it does not carry into the next
                // cell. The space ends the control word before the text begins.
                out += cell.bold ? "\\b " : " ";
                out += RtfEscape(CellDisplayText(s, r, c, wb.floatFormat));
                out += cell.bold ? "\\b0\\cell\n" : "\\cell\n";
            }
            out += "\\row\n";
        }
        // Ends the table and leaves an empty paragraph before the next sheet's name.
        out += "\\pard\\par\n";
    }
    // Closes the group opened by {\rtf1.
    return out + "}\n";
}

// Writes a standalone page holding one table over rows and columns 1 to the last used ones. A
// sheet with no used cells gives an empty table.
std::string SheetHtml(const WbSheet &sheet, std::string_view floatFormat, bool withFormulas,
                      const HtmlExportSettings &settings) {
    // The padding from settings is clamped to 0..kMaxHtmlCellPadding before it goes into the
    // attribute.
    const int padding = std::clamp(settings.cellPadding, 0, kMaxHtmlCellPadding);
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                      HtmlEscape(sheet.name) + "</title></head>\n<body>\n";
    if (settings.heading)
        out += "<h1>" + HtmlEscape(sheet.name) + "</h1>\n";
    out += "<table border=\"" + std::string(settings.borders ? "1" : "0") +
           "\" cellspacing=\"0\" cellpadding=\"" + std::to_string(padding) + "\">\n";
    for (int r = 1; r <= sheet.LastUsedRow(); ++r) {
        out += "<tr>";
        for (int c = 1; c <= sheet.LastUsedCol(); ++c) {
            const WbCell &cell = *sheet.Find(r, c);
            std::string style;
            if (cell.color != kNoCellColor)
                style += "background-color:" + Rgb(cell.color) + ";";
            if (cell.fontColor != kNoCellColor)
                style += "color:" + Rgb(cell.fontColor) + ";";
            if (cell.bold)
                style += "font-weight:bold;";
            // Only numbers and formulas with a numeric result are right-aligned; formulas that
            // yield text or an error keep the default alignment.
            const bool numeric =
                cell.kind == CellKind::Number ||
                (cell.kind == CellKind::Formula && cell.value.kind == CellValue::Kind::Number);
            if (numeric)
                style += "text-align:right;";
            // Table row r is grid row r, so formulas number rows as the file does; numbers go in
            // full beside them, so that a spreadsheet recomputes the grid's own values.
            std::string text;
            // FormulaText with bindFixed 1 prints grid row r as r, whatever the sheet's fixedRows.
            if (withFormulas && cell.kind == CellKind::Formula)
                text = "=" + FormulaText(cell.formula, 1);
            else if (withFormulas && cell.kind == CellKind::Number)
                text = ShortestNumberText(cell.number);
            else
                text = CellDisplayText(sheet, r, c, floatFormat);
            // A cell with no colour, font colour, bold or numeric content gets a bare <td>.
            out += style.empty() ? "<td>" : "<td style=\"" + style + "\">";
            out += HtmlEscape(text) + "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n</body></html>\n";
}

// Writes only the name, fixedRows and each non-empty cell's kind and content. Colours, fonts,
// alignment, comments and column widths are not written.
std::string SheetXml(const WbSheet &sheet) {
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("Sheet");
    w.writeAttribute("name", QString::fromStdString(sheet.name));
    w.writeAttribute("fixedRows", QString::number(sheet.fixedRows));
    // The loops cover the whole grid up to Rows() and Cols(), not just the last used cell; empty
    // cells are skipped inside.
    for (int r = 1; r < sheet.Rows(); ++r) {
        bool open = false;
        for (int c = 1; c < sheet.Cols(); ++c) {
            const WbCell &cell = *sheet.Find(r, c);
            if (cell.kind == CellKind::Empty)
                continue;
            // A Row element is opened at the row's first non-empty cell, so rows holding only
            // empty cells produce no element. After the loop, the element is closed only if it was
            // opened.
            if (!open) {
                w.writeStartElement("Row");
                w.writeAttribute("index", QString::number(r));
                open = true;
            }
            w.writeStartElement("Column");
            w.writeAttribute("index", QString::number(c));
            switch (cell.kind) {
            case CellKind::Number:
                w.writeAttribute("type", "number");
                w.writeCharacters(QString::fromStdString(ShortestNumberText(cell.number)));
                break;
            case CellKind::Formula:
                w.writeAttribute("type", "formula");
                // The formula is written without a leading '='; LoadSheetXml parses it with
                // bindFixed 1, so row numbers come back unchanged.
                w.writeCharacters(QString::fromStdString(FormulaText(cell.formula, 1)));
                break;
            // Text cells land here, since Empty cells were skipped above.
            default:
                w.writeAttribute("type", "text");
                w.writeCharacters(QString::fromStdString(cell.text));
            }
            w.writeEndElement();
        }
        if (open)
            w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes.toStdString();
}

// Every refusal returns the same message and no sheet.
XmlSheetResult LoadSheetXml(std::string_view bytes) {
    const std::string parseError = "XMLDOM Parsing error";
    // The size limit is checked before any parsing begins.
    if (bytes.size() > kMaxXlsBytes)
        return {std::nullopt, parseError};
    QXmlStreamReader x(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    WbSheet sheet;
    bool root = false;
    int row = 0;
    size_t cells = 0;
    // Returns the "index" attribute, or 0 when it is missing, not a number or outside 1..max; each
    // caller refuses 0. For example, a column index of "0" or "257" gives 0.
    auto index = [](const QXmlStreamAttributes &a, int max) {
        bool ok = false;
        const int v = a.value("index").toInt(&ok);
        return ok && v >= 1 && v <= max ? v : 0;
    };
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        // A DTD or an unresolved entity reference aborts the load.
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
            return {std::nullopt, parseError};
        // Only start elements drive the load; text, comments and end elements between them are
        // passed over.
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = x.name();
        // The first start element must be Sheet. A fixedRows value that is not a number or lies
        // outside 0..2 falls back to 1.
        if (!root) {
            if (name != u"Sheet")
                return {std::nullopt, parseError};
            root = true;
            sheet.name = x.attributes().value("name").toString().toStdString();
            bool ok = false;
            const int fixed = x.attributes().value("fixedRows").toInt(&ok);
            sheet.fixedRows = ok && fixed >= 0 && fixed <= 2 ? fixed : 1;
            continue;
        }
        // Row only sets the current row. Each following Column belongs to the most recent Row
        // start, whatever the element nesting.
        if (name == u"Row") {
            row = index(x.attributes(), 65536);
            if (!row)
                return {std::nullopt, parseError};
            continue;
        }
        // Any other element name, or a Column before the first Row, is refused.
        if (name != u"Column" || !row)
            return {std::nullopt, parseError};
        const int col = index(x.attributes(), 256);
        // Two limits are checked before the cell is set, both against kMaxXlsCells: the count of
        // Column elements, and the area the grid would cover to reach this cell (at least its
        // current size).
        if (!col || ++cells > kMaxXlsCells ||
            static_cast<size_t>(std::max(row, sheet.Rows())) *
                    static_cast<size_t>(std::max(col, sheet.Cols())) >
                kMaxXlsCells)
            return {std::nullopt, parseError};
        const QString type = x.attributes().value("type").toString();
        // ErrorOnUnexpectedElement turns a child element inside Column into a parse error, which
        // is caught just below.
        const std::string text = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toStdString();
        if (x.hasError())
            return {std::nullopt, parseError};
        // A number ParseFloat rejects, a formula outside the grammar, or any other type falls
        // through to a text cell, so the content is kept.
        if (type == "number") {
            if (const std::optional<double> d = ParseFloat(text)) {
                SetNumberCell(sheet, row, col, *d);
                continue;
            }
        } else if (type == "formula" && SetFormulaCell(sheet, row, col, text, 1)) {
            sheet.At(row, col).formulaHidden = true;
            continue;
        }
        SetTextCell(sheet, row, col, text);
    }
    // Also checked after the loop: a truncated document, or one with no Sheet element, ends here.
    if (x.hasError() || !root)
        return {std::nullopt, parseError};
    // One empty row and column beyond the last cell, as the grid shows a loaded sheet.
    sheet.Resize(std::max(sheet.Rows(), 1) + 1, std::max(sheet.Cols(), 1) + 1);
    // The file carries no results for formulas, so they are computed here before the sheet is
    // returned.
    Recalculate(sheet);
    return {std::move(sheet), {}};
}

} // namespace wd
