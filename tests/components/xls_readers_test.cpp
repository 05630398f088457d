// Other programs read what we write: python3-xlrd (names, types, values, formats), gnumeric's
// ssconvert and LibreOffice, which recompute every formula and must reach our grid's values, and
// LibreOffice reads the HTML and RTF exports.
#include "components/workbook_export.h"
#include "components/workbook_files.h"
#include "support/other_readers.h"
#include "workbook_sample.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace wd {
namespace {

// Debian's interpreter, where python3-xlrd lives (a user's own python3 may come first in PATH).
QString Python() {
    return QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Waits up to 60 seconds and returns the tool's standard output. A timeout or a non-zero exit
// records a failure with the tool's stderr, but whatever output there is still gets returned,
// possibly nothing.
QByteArray RunTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Prints each sheet's name and its non-empty cells as [row, column, type, value, format string].
// Rows and columns count from 0, and blank cells holding only a format are skipped.
constexpr const char *kXlrdDump = R"(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for s in b.sheets():
    cells = []
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype != xlrd.XL_CELL_EMPTY and cell.ctype != xlrd.XL_CELL_BLANK:
                fmt = b.format_map[b.xf_list[cell.xf_index].format_key].format_str
                cells.append([r, c, cell.ctype, cell.value, fmt])
    out.append({"name": s.name, "cells": cells})
print(json.dumps(out))
)";

Workbook BigWorkbook() {
    Workbook wb;
    WbSheet s("Sess_Week", 60, 14);
    s.fixedRows = 1;
    for (int c = 1; c <= 10; ++c)
        SetTextCell(s, 1, c, "Head <" + std::to_string(c) + ">");
    for (int r = 2; r < 50; ++r) {
        SetTextCell(s, r, 1, "User " + std::to_string(r));
        for (int c = 2; c <= 8; ++c)
            SetNumberCell(s, r, c, (r * 7 + c * 3) % 11 / 4.0);
        SetFormulaCell(s, r, 9, "=SUM(B" + std::to_string(r) + ":H" + std::to_string(r) + ")", 1);
        SetFormulaCell(s, r, 10, "=I" + std::to_string(r) + "/(B" + std::to_string(r) + "+1)*-2", 1);
    }
    SetFormulaCell(s, 50, 9, "=SUM(I2:I49,J2:J49)", 1);
    wb.sheets.push_back(std::move(s));
    return wb;
}

// A workbook with the label that names its file and the BIFF version to save it in.
struct Written {
    std::string label;
    Workbook wb;
    BiffVersion version;
};

// Four entries: the sample and the big workbook under each version.
std::vector<Written> WrittenWorkbooks() {
    std::vector<Written> out;
    for (BiffVersion v : {BiffVersion::Biff5, BiffVersion::Biff8}) {
        const std::string tag = v == BiffVersion::Biff5 ? "5" : "97";
        // Excel 5 gets the sample whose texts its code page holds.
        out.push_back({"sample" + tag, SampleWorkbook(v == BiffVersion::Biff8), v});
        out.push_back({"big" + tag, BigWorkbook(), v});
    }
    return out;
}

TEST(XlsReaders, XlrdReadsEveryFileWeWrite) {
    QTemporaryDir dir;
    for (Written &w : WrittenWorkbooks()) {
        const std::string path = dir.path().toStdString() + "/" + w.label + ".xls";
        std::string error;
        // Number cells must come back with the float format given here, 0.000.
        ASSERT_TRUE(SaveXlsFile(w.wb, path, w.version, "0.000", error)) << error;
        const QJsonArray sheets =
            QJsonDocument::fromJson(RunTool(Python(), {"-c", kXlrdDump, QString::fromStdString(path)}))
                .array();
        ASSERT_EQ(sheets.size(), static_cast<qsizetype>(w.wb.sheets.size())) << w.label;
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            const WbSheet &ours = w.wb.sheets[i];
            const QJsonObject sheet = sheets[i].toObject();
            EXPECT_EQ(sheet["name"].toString().toStdString(), ours.name) << w.label;
            int count = 0;
            for (const QJsonValue &cv : sheet["cells"].toArray()) {
                const QJsonArray cell = cv.toArray();
                // xlrd counts rows and columns from 0, our sheets from 1.
                const int r = cell[0].toInt() + 1, c = cell[1].toInt() + 1;
                const int ctype = cell[2].toInt();
                const std::string fmt = cell[4].toString().toStdString();
                const CellValue v = CellValueAt(ours, r, c);
                const std::string where =
                    w.label + " " + ours.name + " " + std::to_string(r) + "," + std::to_string(c);
                ++count;
                // Cells compare by our computed value, so a formula cell is checked against the
                // result stored in the file. xlrd reports 2 for a number and 1 for a text.
                switch (v.kind) {
                case CellValue::Kind::Number:
                    EXPECT_EQ(ctype, 2) << where;
                    EXPECT_EQ(cell[3].toDouble(), v.number) << where;
                    EXPECT_EQ(fmt, "0.000") << where;
                    break;
                case CellValue::Kind::Text:
                    EXPECT_EQ(ctype, 1) << where;
                    EXPECT_EQ(cell[3].toString().toStdString(), v.text) << where;
                    // A text that a formula yields carries the float format like a number, while a
                    // plain text keeps General.
                    EXPECT_EQ(fmt, ours.Find(r, c)->kind == CellKind::Formula ? "0.000" : "General") << where;
                    break;
                case CellValue::Kind::Error:
                    EXPECT_EQ(ctype, 5) << where; // the error's code
                    break;
                default:
                    // xlrd found a cell that is empty on our side.
                    ADD_FAILURE() << where << " is empty in our sheet";
                }
            }
            // Each non-empty cell of ours must appear in xlrd's list, so the counts must match.
            int ourCount = 0;
            for (int r = 1; r < ours.Rows(); ++r)
                for (int c = 1; c < ours.Cols(); ++c)
                    ourCount += ours.Find(r, c)->kind != CellKind::Empty;
            EXPECT_EQ(count, ourCount) << w.label;
        }
    }
}

// A report row's fill runs across empty cells too; xlrd sees it on every cell of the row, and a
// function other than SUM is a formula there.
TEST(XlsReaders, XlrdSeesFillsOfEmptyCellsAndOtherFunctions) {
    // Prints the pattern colour of A1..E1 as an RGB list and the value stored for B2, the AVERAGE
    // formula.
    constexpr const char *kXlrdFills = R"(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
fills = [list(b.colour_map.get(b.xf_list[s.cell_xf_index(0, c)].background.pattern_colour_index) or [])
         for c in range(5)]
print(json.dumps({"fills": fills, "average": s.cell(1, 1).value}))
)";
    QTemporaryDir dir;
    for (BiffVersion v : {BiffVersion::Biff5, BiffVersion::Biff8}) {
        Workbook wb;
        WbSheet s("Sess_1", 4, 6);
        SetTextCell(s, 1, 1, "Ann");
        for (int c = 1; c <= 5; ++c)
            s.At(1, c).color = 0x000000FF; // red
        SetNumberCell(s, 2, 1, 2);
        // With A2 = 2 the average of 2 and 4 is 3, which must be stored as the formula's result
        // for xlrd to read it.
        SetFormulaCell(s, 2, 2, "=AVERAGE(A2,4)", 1);
        Recalculate(s);
        wb.sheets.push_back(std::move(s));
        const std::string path =
            dir.path().toStdString() + "/fills" + std::to_string(static_cast<int>(v)) + ".xls";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(wb, path, v, "0.00", error)) << error;
        const QJsonObject got =
            QJsonDocument::fromJson(RunTool(Python(), {"-c", kXlrdFills, QString::fromStdString(path)}))
                .object();
        const QJsonArray fills = got["fills"].toArray();
        ASSERT_EQ(fills.size(), 5);
        for (const QJsonValue &f : fills)
            EXPECT_EQ(f.toArray(), QJsonArray({255, 0, 0}));
        EXPECT_EQ(got["average"].toDouble(), 3.0);
        // Reading our own file back keeps the fill of the empty D1 and the AVERAGE formula.
        const std::optional<Workbook> back = OpenXlsFile(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->sheets[0].Find(1, 4)->color, 0x000000FFu);
        EXPECT_EQ(FormulaText(back->sheets[0].Find(2, 2)->formula, 1), "AVERAGE(A2,4)");
    }
}

// Every cell of ours up to the last used row, as the other program wrote it in CSV: numbers to
// the last bits, texts as they are.
void ExpectCsvHoldsOurValues(const std::vector<std::vector<std::string>> &rows, const WbSheet &ours,
                             const std::string &label) {
    // The other program writes rows up to the last used one, so the CSV row count equals
    // LastUsedRow.
    EXPECT_EQ(static_cast<int>(rows.size()), ours.LastUsedRow()) << label;
    for (int r = 1; r < ours.Rows(); ++r)
        for (int c = 1; c < ours.Cols(); ++c) {
            // A field missing from a short CSV row, or past its last row, compares as empty text.
            const std::string theirs =
                static_cast<size_t>(r - 1) < rows.size() && static_cast<size_t>(c - 1) < rows[r - 1].size()
                    ? rows[r - 1][c - 1]
                    : std::string();
            const CellValue v = CellValueAt(ours, r, c);
            const std::string where = label + " " + std::to_string(r) + "," + std::to_string(c);
            if (v.kind == CellValue::Kind::Number) {
                const double d = std::strtod(theirs.c_str(), nullptr);
                // Numbers must agree within 1e-9 relative to our value, or within 1e-9 absolute
                // below 1, so the full value is compared, not the two-place display.
                EXPECT_NEAR(d, v.number, 1e-9 * std::max(1.0, std::fabs(v.number))) << where << " " << theirs;
            } else {
                // Any other value compares against its text, so an empty cell must be an empty
                // field.
                EXPECT_EQ(theirs, v.text) << where;
            }
        }
}

// When the file cannot be opened, a failure is recorded and empty data returned.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

TEST(XlsReaders, SsconvertRecomputesOurGridsValues) {
    QTemporaryDir dir;
    for (Written &w : WrittenWorkbooks()) {
        const QString path = dir.path() + "/" + QString::fromStdString(w.label) + ".xls";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(w.wb, path.toStdString(), w.version, "0.00", error)) << error;
        // --recalc makes ssconvert recompute every formula before writing, and -S gives each sheet
        // its own CSV, named after its index from 0 as the reads below expect.
        RunTool("ssconvert",
                {"--recalc", "-S", path, dir.path() + "/" + QString::fromStdString(w.label) + "_%n.csv"});
        for (size_t i = 0; i < w.wb.sheets.size(); ++i) {
            const QByteArray csv = ReadAll(dir.path() + "/" + QString::fromStdString(w.label) + "_" +
                                           QString::number(i) + ".csv");
            ExpectCsvHoldsOurValues(test::ParseCsv(csv.toStdString()), w.wb.sheets[i],
                                    w.label + " " + std::to_string(i));
        }
    }
}

TEST(XlsReaders, LibreOfficeRecomputesOurGridsValues) {
    WD_REQUIRE_LIBREOFFICE();
    QTemporaryDir dir;
    std::vector<Written> written = WrittenWorkbooks();
    for (Written &w : written) {
        const std::string path = dir.path().toStdString() + "/" + w.label + ".xls";
        std::string error;
        ASSERT_TRUE(SaveXlsFile(w.wb, path, w.version, "0.00", error)) << error;
        // An empty string means the conversion succeeded; otherwise it holds the error text.
        ASSERT_EQ(test::LibreOfficeConvert(path, dir.path().toStdString(), test::kLibreOfficeCsvEverySheet),
                  "");
        for (const WbSheet &ours : w.wb.sheets) {
            const QByteArray csv =
                ReadAll(dir.path() + "/" + QString::fromStdString(w.label + "-" + ours.name) + ".csv");
            ExpectCsvHoldsOurValues(test::ParseCsv(csv.toStdString()), ours, w.label + " " + ours.name);
        }
    }
}

// The cells of an export (HTML, RTF) as another program read them: our grid's shown texts, numbers
// as the numbers shown.
void ExpectShownCells(const std::vector<std::vector<std::string>> &rows, const WbSheet &ours,
                      std::string_view floatFormat) {
    // Both bounds include the last used row and column. A number compares by value, since the
    // reader may write it differently from our display, and every other cell compares by its exact
    // shown text.
    for (int r = 1; r <= ours.LastUsedRow(); ++r)
        for (int c = 1; c <= ours.LastUsedCol(); ++c) {
            const size_t ri = static_cast<size_t>(r - 1), ci = static_cast<size_t>(c - 1);
            const std::string theirs = ri < rows.size() && ci < rows[ri].size() ? rows[ri][ci] : "";
            const std::string shown = CellDisplayText(ours, r, c, floatFormat);
            const std::string where = ours.name + " " + std::to_string(r) + "," + std::to_string(c);
            if (CellValueAt(ours, r, c).kind == CellValue::Kind::Number)
                EXPECT_NEAR(std::strtod(theirs.c_str(), nullptr), std::strtod(shown.c_str(), nullptr), 1e-9)
                    << where << " " << theirs;
            else
                EXPECT_EQ(theirs, shown) << where;
        }
}

// The HTML export of a sheet as LibreOffice's spreadsheet reads it: the cells as our grid shows
// them, numbers as numbers.
TEST(XlsReaders, LibreOfficeReadsTheHtmlExport) {
    WD_REQUIRE_LIBREOFFICE();
    QTemporaryDir dir;
    const Workbook wb = SampleWorkbook(true);
    for (size_t i = 0; i < wb.sheets.size(); ++i) {
        const WbSheet &ours = wb.sheets[i];
        const std::string base = dir.path().toStdString() + "/sheet" + std::to_string(i);
        {
            QFile html(QString::fromStdString(base + ".html"));
            ASSERT_TRUE(html.open(QIODevice::WriteOnly));
            // The inner scope closes the file, so its data is written before the conversion reads
            // it.
            html.write(QByteArray::fromStdString(SheetHtml(ours, "0.00", false)));
        }
        // Converts with the spreadsheet's HTML import filter, sending only its first sheet to CSV.
        ASSERT_EQ(test::LibreOfficeConvert(base + ".html", dir.path().toStdString(),
                                           test::kLibreOfficeCsvFirstSheet, "HTML (StarCalc)"),
                  "");
        ExpectShownCells(test::ParseCsv(ReadAll(QString::fromStdString(base + ".csv")).toStdString()), ours,
                         "0.00");
    }
}

// The RTF export as LibreOffice's spreadsheet reads it: each sheet's name, then its rows with the
// cells as our grid shows them, numbers as numbers.
TEST(XlsReaders, LibreOfficeReadsTheRtfExport) {
    WD_REQUIRE_LIBREOFFICE();
    QTemporaryDir dir;
    Workbook wb = SampleWorkbook(true);
    const std::string base = dir.path().toStdString() + "/book";
    {
        QFile rtf(QString::fromStdString(base + ".rtf"));
        ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
        rtf.write(QByteArray::fromStdString(WorkbookRtf(wb)));
    }
    ASSERT_EQ(test::LibreOfficeConvert(base + ".rtf", dir.path().toStdString(),
                                       test::kLibreOfficeCsvFirstSheet, "Rich Text Format (StarCalc)"),
              "");
    const auto rows = test::ParseCsv(ReadAll(QString::fromStdString(base + ".csv")).toStdString());
    // The index of the current sheet's name row in the single CSV, where all sheets follow one
    // another.
    size_t at = 0;
    for (const WbSheet &ours : wb.sheets) {
        ASSERT_LT(at, rows.size());
        // The name row's first field is the sheet's name.
        EXPECT_EQ(rows[at].front(), ours.name);
        ExpectShownCells(std::vector(rows.begin() + static_cast<std::ptrdiff_t>(at + 1), rows.end()), ours,
                         wb.floatFormat);
        at += 1 + static_cast<size_t>(ours.LastUsedRow()) + 1; // the name, the rows, an empty line
    }
    // Holds because at already counts the empty line after the last sheet.
    EXPECT_LE(rows.size(), at); // nothing after the last sheet but its empty line, which ends the text
}

} // namespace
} // namespace wd
