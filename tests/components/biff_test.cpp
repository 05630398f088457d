/*
 * Checks that workbooks saved as Excel 5 or Excel 97 files read back with the same sheets, cells,
 * formulas and looks, that saves outside the format's limits fail with the sheet named, and that
 * damaged input is refused. Each case writes into its own QTemporaryDir or works on a stream in
 * memory. Describe turns a cell into text, so a cell read back and its source can be compared with
 * a single equality.
 */
#include "components/biff_reader.h"
#include "components/biff_writer.h"
#include "components/ole2_container.h"
#include "components/workbook_files.h"
#include "platform/files/file_utils.h"
#include "workbook_sample.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

struct Version {
    BiffVersion version;
    const char *name;
};
const Version kVersions[] = {{BiffVersion::Biff5, "Excel 5"}, {BiffVersion::Biff8, "Excel 97"}};

std::string Path(const QTemporaryDir &dir, const std::string &name) {
    return dir.path().toStdString() + "/" + name;
}

// Cell contents as a comparable text: kind, value and formula in the file's numbering.
std::string Describe(const WbSheet &s, int r, int c) {
    // A missing cell and a cell of any other kind both give empty text, so an absent cell and an
    // empty one compare equal.
    const WbCell *cell = s.Find(r, c);
    if (!cell)
        return "";
    switch (cell->kind) {
    case CellKind::Text:
        return "T:" + cell->text;
    case CellKind::Number:
        return "N:" + CellEditText(s, r, c);
    case CellKind::Formula:
        // A formula is compared by its text and by its value shown with six decimals.
        return "F:" + FormulaText(cell->formula, 1) + "=" + CellDisplayText(s, r, c, "0.000000");
    default:
        return "";
    }
}

TEST(Biff, RoundTripKeepsOrderTypesValuesAndFormulas) {
    for (const Version &v : kVersions) {
        QTemporaryDir dir;
        Workbook wb = SampleWorkbook(v.version == BiffVersion::Biff8);
        std::string error;
        ASSERT_TRUE(SaveXlsFile(wb, Path(dir, "w.xls"), v.version, "0.00", error)) << v.name << error;
        const std::optional<Workbook> back = OpenXlsFile(Path(dir, "w.xls"));
        ASSERT_TRUE(back) << v.name;
        ASSERT_EQ(back->sheets.size(), 3u) << v.name;
        for (size_t i = 0; i < 3; ++i) {
            const WbSheet &in = wb.sheets[i], &out = back->sheets[i];
            EXPECT_EQ(out.name, in.name) << v.name;
            // The sheet read back is sized to the source's last used row and column plus one, so
            // trailing empty rows and columns are not kept.
            EXPECT_EQ(out.Rows(), in.LastUsedRow() + 1) << v.name << in.name;
            EXPECT_EQ(out.Cols(), in.LastUsedCol() + 1) << v.name << in.name;
            // Row 0 and column 0 are left out of the comparison.
            for (int r = 1; r < in.Rows(); ++r)
                for (int c = 1; c < in.Cols(); ++c)
                    EXPECT_EQ(Describe(out, r, c), Describe(in, r, c))
                        << v.name << " " << in.name << r << "," << c;
        }
        const WbSheet &a = back->sheets[0];
        EXPECT_TRUE(a.Find(2, 4)->formulaHidden);
        EXPECT_EQ(CellValueAt(a, 4, 4), CellValue::Err("#DIV/0!"));
        EXPECT_EQ(CellValueAt(a, 5, 4), CellValue::Err("#VALUE!"));
        EXPECT_EQ(CellValueAt(a, 3, 4), CellValue::Num(-7.25));
        // Looks: fill, bold, size, font colour; widths from the auto-fit.
        EXPECT_EQ(a.Find(2, 1)->color, 0x00FFCC99u) << v.name;
        EXPECT_TRUE(a.Find(2, 1)->bold);
        EXPECT_EQ(a.Find(2, 1)->fontSize, 14);
        EXPECT_EQ(a.Find(3, 1)->fontColor, 0x000000FFu);
        EXPECT_EQ(a.Find(3, 1)->color, kNoCellColor);
        EXPECT_EQ(a.Find(3, 3)->fontSize, 10);
        EXPECT_GE(a.colWidths[3], 8 + 2);
    }
}

TEST(Biff, WideTextRoundTripsInExcel97AndBecomesQuestionMarksInExcel5) {
    Workbook wb = SampleWorkbook(true);
    for (const Version &v : kVersions) {
        QTemporaryDir dir;
        std::string error;
        ASSERT_TRUE(SaveXlsFile(wb, Path(dir, "w.xls"), v.version, "0.0", error)) << error;
        const std::optional<Workbook> back = OpenXlsFile(Path(dir, "w.xls"));
        ASSERT_TRUE(back);
        // Sheet 1 holds the wide texts. Cell (1, 1) reads the same in both versions, while in (1,
        // 2) the characters Excel 5 cannot hold come back as '?'.
        const WbSheet &b = back->sheets[1];
        if (v.version == BiffVersion::Biff8) {
            EXPECT_EQ(b.Find(1, 2)->text, "\xCE\xA9mega \xE4\xB8\xAD");
            EXPECT_EQ(b.Find(2, 1)->text, LongSampleText());
        } else {
            EXPECT_EQ(b.Find(1, 2)->text, "?mega ?");
            // An Excel 5 cell keeps the first 255 characters.
            EXPECT_EQ(b.Find(2, 1)->text, QString::fromStdString(LongSampleText()).left(255).toStdString());
        }
        EXPECT_EQ(b.Find(1, 1)->text, "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D");
    }
}

TEST(Biff, ManyLongStringsCrossRecordBoundaries) {
    Workbook wb;
    WbSheet s("S", 300, 3);
    // Lengths grow by 7 per row, up to 2,093 characters at row 299, and alternate between columns
    // 1 and 2. Two rows in three get a three-byte suffix, so the strings cross record boundaries
    // in the stream.
    for (int r = 1; r < 300; ++r)
        SetTextCell(s, r, 1 + r % 2,
                    std::string(static_cast<size_t>(r * 7), 'a' + r % 26) + (r % 3 ? "\xE2\x82\xAC" : ""));
    wb.sheets.push_back(s);
    const std::optional<std::string> stream = BiffWorkbookStream(wb, BiffVersion::Biff8, "0.00");
    ASSERT_TRUE(stream);
    const std::optional<Workbook> back = ReadBiffStream(*stream);
    ASSERT_TRUE(back);
    // ASSERT stops at the first row that does not match and reports that row.
    for (int r = 1; r < 300; ++r)
        ASSERT_EQ(back->sheets[0].Find(r, 1 + r % 2)->text, s.Find(r, 1 + r % 2)->text) << r;
}

TEST(Biff, ChecksBeforeWritingNameTheSheetAndWriteNothing) {
    struct Case {
        const char *label;
        BiffVersion version;
        std::function<void(Workbook &)> spoil;
        const char *sheetInMessage;
    } cases[] = {
        {"long name", BiffVersion::Biff8, [](Workbook &w) { w.sheets[2].name = std::string(32, 'x'); },
         "xxxx"},
        {"empty name", BiffVersion::Biff8, [](Workbook &w) { w.sheets[2].name = ""; }, "\"\""},
        {"bracket", BiffVersion::Biff8, [](Workbook &w) { w.sheets[0].name = "Q[1]"; }, "Q[1]"},
        {"same name", BiffVersion::Biff8, [](Workbook &w) { w.sheets[2].name = "a"; }, "\"a\""},
        {"not in 1252", BiffVersion::Biff5, [](Workbook &w) { w.sheets[2].name = "\xCE\xA9"; }, "\xCE\xA9"},
        {"columns", BiffVersion::Biff8, [](Workbook &w) { SetNumberCell(w.sheets[2], 1, 257, 1); }, "\"C\""},
        {"rows 5", BiffVersion::Biff5, [](Workbook &w) { SetNumberCell(w.sheets[2], 16385, 1, 1); }, "\"C\""},
        {"rows 97", BiffVersion::Biff8, [](Workbook &w) { SetNumberCell(w.sheets[2], 65537, 1, 1); },
         "\"C\""},
        {"ref 5", BiffVersion::Biff5, [](Workbook &w) { SetFormulaCell(w.sheets[2], 1, 2, "=A20000", 1); },
         "\"C\""},
    };
    // In every case the save must fail, the error must name the spoiled sheet, and no file may be
    // left at the path.
    for (const Case &c : cases) {
        QTemporaryDir dir;
        Workbook wb = SampleWorkbook(false);
        c.spoil(wb);
        std::string error;
        EXPECT_FALSE(SaveXlsFile(wb, Path(dir, "w.xls"), c.version, "0.00", error)) << c.label;
        EXPECT_NE(error.find(c.sheetInMessage), std::string::npos) << c.label << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(Path(dir, "w.xls"))) << c.label;
    }
    // Within the limits it is written: 16,384 rows in Excel 5, 65,536 in Excel 97.
    QTemporaryDir dir;
    Workbook wb = SampleWorkbook(false);
    // Row 16,384 and column 256 pass in Excel 5, while the cases above refuse row 16,385 there and
    // column 257.
    SetNumberCell(wb.sheets[2], 16384, 256, 1);
    std::string error;
    EXPECT_TRUE(SaveXlsFile(wb, Path(dir, "w.xls"), BiffVersion::Biff5, "0.00", error)) << error;
}

TEST(Biff, BadInputIsRefused) {
    Workbook wb = SampleWorkbook(true);
    // The stream is used without a check, because the unspoiled sample has to produce one.
    const std::string stream = *BiffWorkbookStream(wb, BiffVersion::Biff8, "0.00");
    EXPECT_TRUE(ReadBiffStream(stream));
    // Every cut of the stream is refused or read; never a crash.
    for (size_t cut = 0; cut < stream.size(); cut += 97)
        (void)ReadBiffStream(stream.substr(0, cut));
    EXPECT_FALSE(ReadBiffStream(stream.substr(0, stream.size() - 1)));
    EXPECT_FALSE(ReadBiffStream(""));
    EXPECT_FALSE(ReadBiffStream(std::string(100, '\0')));
    // Flipped bytes anywhere: refused or read, never a crash.
    for (size_t at = 0; at < stream.size(); at += 13) {
        std::string bad = stream;
        bad[at] = static_cast<char>(bad[at] ^ 0xA5);
        (void)ReadBiffStream(bad);
    }
    // An encrypted file: FILEPASS right after the BOF.
    std::string encrypted = stream;
    const size_t afterBof = 4 + 16;
    encrypted.insert(afterBof, std::string("\x2F\x00\x02\x00\x00\x00", 6));
    EXPECT_FALSE(ReadBiffStream(encrypted));
    // A compound file without a workbook stream, and bytes that are no compound file.
    const std::optional<std::string> other = MakeOle2File("Other", stream);
    ASSERT_TRUE(other);
    EXPECT_FALSE(ReadXlsBytes(*other));
    EXPECT_TRUE(ReadXlsBytes(*MakeOle2File("Workbook", stream)));
    EXPECT_FALSE(ReadXlsBytes("not a workbook at all"));
    EXPECT_FALSE(ReadXlsBytes(stream));
}

} // namespace
} // namespace wd
