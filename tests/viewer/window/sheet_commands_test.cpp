// The sheet commands of the "Reports - Analytics" side column in the started window: each one,
// clicked, does what the workbook pane's button of the same purpose does.
#include "viewer/main/window/wendrake_form.h"

#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/workbook_files.h"
#include "platform/files/file_utils.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/started_viewer.h"

#include <QApplication>
#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace wd {
namespace {

using test::StartedViewer;

// Builds two sheets with two fixed rows each: an activity sheet first, then "Sess_1" with one
// number cell. The order matters, because the test expects the first sheet to be active after
// opening, which turns on Find and Replace, and expects "Sess_1" to take its place once the
// activity sheet is deleted.
Workbook TwoSheets() {
    Workbook wb;
    WbSheet activ("Activ_5-6-2024_to_5-12-2024", 6, 6);
    SetTextCell(activ, 1, 1, "Activity");
    SetTextCell(activ, 2, 1, "Drawing");
    activ.fixedRows = 2;
    WbSheet sess("Sess_1", 6, 6);
    SetTextCell(sess, 1, 1, "User");
    SetNumberCell(sess, 2, 2, 8);
    sess.fixedRows = 2;
    wb.sheets.push_back(std::move(activ));
    wb.sheets.push_back(std::move(sess));
    return wb;
}

// Looks among the widgets that share a parent with the Reports section button and returns the
// first push button whose caption matches exactly. If none matches, it records a non-fatal failure
// and returns null, so the caller's own ASSERT_NE or Click stops at that point.
QPushButton *SideCommand(const StartedViewer &v, const QString &caption) {
    for (QPushButton *b :
         v.form->SectionButton(Section::Reports)->parentWidget()->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    ADD_FAILURE() << "no side command " << caption.toStdString();
    return nullptr;
}

// The ASSERTs here return only from this helper, so a null or hidden button skips the click while
// the test goes on. Processing events afterwards lets slots run by the click finish before the
// test checks the workbook.
void Click(QPushButton *b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible()) << b->text().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    QApplication::processEvents();
}

TEST(SheetCommands, SideColumnButtonsActOnTheWorkbook) {
    StartedViewer v({}, QSize(1366, 768));
    v.form->show();
    QTemporaryDir dir;
    // Both files sit in the temporary folder, which is removed with its contents when dir goes out
    // of scope.
    const std::string in = dir.path().toStdString() + "/in.xls", out = dir.path().toStdString() + "/out.xls";
    std::string error;
    Workbook file = TwoSheets();
    // Writes the fixture in BIFF8 with the "0.00" number format; the error text is filled in only
    // when saving fails.
    ASSERT_TRUE(SaveXlsFile(file, in, BiffVersion::Biff8, "0.00", error)) << error;
    QPushButton *reports = v.form->SectionButton(Section::Reports);
    // Opening the Reports section first makes the side column visible, and Click requires a
    // visible button.
    QTest::mouseClick(reports, Qt::LeftButton, {}, reports->rect().center());
    QApplication::processEvents();

    QPushButton *find = SideCommand(v, "Find and Replace...");
    ASSERT_NE(find, nullptr);
    // With no workbook opened yet there is no activity sheet in front, so the search command
    // starts disabled.
    EXPECT_FALSE(find->isEnabled());
    // The fake prompter gives this path as its answer to the next file question it is asked.
    v.prompter.fileAnswers = {in};
    Click(SideCommand(v, "Open Workbook..."));
    const Workbook &wb = v.ctx->ShadowWorkbook;
    ASSERT_EQ(wb.sheets.size(), 2u);
    EXPECT_EQ(v.prompter.fileQuestions.back().caption, "Open Spreadsheet");
    // Without a Documents folder the dialog starts in one that exists (else it offers the
    // missing folder's name as the file name).
    EXPECT_TRUE(IsDirectory(v.prompter.fileQuestions.back().initialFolder))
        << v.prompter.fileQuestions.back().initialFolder;
    ASSERT_EQ(wb.Active().name, "Activ_5-6-2024_to_5-12-2024");
    // An activity sheet opened from a file can be searched at once.
    EXPECT_TRUE(find->isEnabled());
    // The side command and the pane's own Find and Replace button are checked together to show
    // that their enabled states agree.
    EXPECT_TRUE(v.form->Workbook()->FindReplaceButton()->isEnabled());
    Click(find);
    bool dialogShown = false;
    // Counts the dialog as shown when any visible top-level QDialog has "Replace" in its title.
    for (QWidget *w : QApplication::topLevelWidgets())
        dialogShown |= w->isVisible() && qobject_cast<QDialog *>(w) && w->windowTitle().contains("Replace");
    EXPECT_TRUE(dialogShown);

    v.prompter.fileAnswers = {out};
    Click(SideCommand(v, "Save Workbook As..."));
    // The last file question being marked as a save question shows the command asked where to
    // save, not which file to open.
    EXPECT_TRUE(v.prompter.fileQuestions.back().save);
    const std::optional<Workbook> saved = OpenXlsFile(out);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sheets.size(), 2u);

    int printAsked = 0;
    // The stub only counts how often the print question is asked and answers false, so the test
    // checks that it was asked exactly once.
    v.form->Workbook()->askPrint = [&printAsked](QPrinter &) {
        ++printAsked;
        return false;
    };
    Click(SideCommand(v, "Print..."));
    EXPECT_EQ(printAsked, 1);

    // Deleting the active activity sheet leaves "Sess_1" in front; it is not an activity sheet, so
    // search turns off again.
    Click(SideCommand(v, "Delete"));
    ASSERT_EQ(wb.sheets.size(), 1u);
    EXPECT_EQ(wb.Active().name, "Sess_1");
    EXPECT_FALSE(find->isEnabled());
    QPushButton *clear = SideCommand(v, "Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isEnabled());
    // After Clear no sheets are left, so "Sess_1" is gone and Clear disables itself.
    Click(clear);
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_EQ(FindSheet(wb, "Sess_1"), -1);
}

// Pages of a PDF the printer wrote.
int PdfPages(const std::string &path) {
    // A missing file reads as empty and gives 0 pages. Each "/Type /Page" is counted unless its 12
    // bytes are "/Type /Pages", the page-tree node. For example, one "/Type /Pages" and two "/Type
    // /Page" give 2.
    const std::string bytes = ReadFileBytes(path).value_or("");
    int pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    return pages;
}

TEST(SheetCommands, PrintSpreadsheetPrintsEveryColumnOfASessionSheet) {
    StartedViewer v({}, QSize(1366, 768));
    v.form->show();
    // Adds 7 days × 2 users = 14 session lines on serials 45400 to 45406, the same range the
    // calendar is given below.
    for (int d = 0; d < 7; ++d)
        for (const char *user : {"Ann", "Bob"})
            v.ctx->SessionLines.Add(std::string(user) + std::to_string(45400 + d) +
                                    "=(.3750-.4167)|(.5000-.7083)|");
    v.form->Calendar()->SetSelection(DateOfSerial(45400), DateOfSerial(45406));
    QPushButton *session = v.form->SectionButton(Section::Session);
    QTest::mouseClick(session, Qt::LeftButton, {}, session->rect().center());
    QApplication::processEvents();
    ASSERT_EQ(v.ctx->ShadowWorkbook.Active().name.rfind("Sess_", 0), 0u);
    QTemporaryDir dir;
    const std::string pdf = dir.path().toStdString() + "/session.pdf";
    // The stub points the printer at a PDF file on A4 portrait and returns true, so printing goes
    // ahead into the file that PdfPages reads.
    v.form->Workbook()->askPrint = [&pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    };
    // The pane's print button is found by its object name rather than its caption.
    auto *print = v.form->Workbook()->findChild<QPushButton *>("Button9");
    ASSERT_NE(print, nullptr);
    Click(print);
    // One week: the names, the hours, seven days, the week total and the ratio do not fit one
    // portrait page; the rest is on a second one.
    EXPECT_GE(PdfPages(pdf), 2);
}

// A sheet gnumeric wrote: a header in its own red on its own blue text, and two formulas.
constexpr const char *kGnumericSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
  <gnm:SheetNameIndex><gnm:SheetName>Data</gnm:SheetName></gnm:SheetNameIndex>
  <gnm:Sheets><gnm:Sheet><gnm:Name>Data</gnm:Name><gnm:MaxCol>3</gnm:MaxCol><gnm:MaxRow>3</gnm:MaxRow>
    <gnm:Styles><gnm:StyleRegion startCol="0" startRow="0" endCol="2" endRow="0">
      <gnm:Style HAlign="1" VAlign="2" Shade="1" Fore="1200:5600:9A00" Back="C000:1000:2000" PatternColor="0:0:0" Format="General">
        <gnm:Font Unit="10" Bold="1">Sans</gnm:Font></gnm:Style></gnm:StyleRegion></gnm:Styles>
    <gnm:Cells>
      <gnm:Cell Row="0" Col="0" ValueType="60">Head</gnm:Cell>
      <gnm:Cell Row="1" Col="0" ValueType="40">2</gnm:Cell>
      <gnm:Cell Row="2" Col="0" ValueType="40">4</gnm:Cell>
      <gnm:Cell Row="3" Col="0">=AVERAGE(A2:A3)</gnm:Cell>
      <gnm:Cell Row="3" Col="1">=SUM(A2:A3)*2</gnm:Cell>
    </gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>
)";

TEST(SheetCommands, AnotherProgramsWorkbookKeepsColoursFormulasAndOpensTwice) {
    StartedViewer v({}, QSize(1366, 768));
    v.form->show();
    QTemporaryDir dir;
    const std::string source = dir.path().toStdString() + "/data.gnumeric";
    const std::string xls = dir.path().toStdString() + "/data.xls",
                      out = dir.path().toStdString() + "/out.xls";
    ASSERT_TRUE(WriteFileAtomic(source, kGnumericSheet));
    QProcess convert;
    // Uses the external ssconvert tool to turn the gnumeric XML into an .xls file. The test waits
    // up to 60 seconds and prints the tool's error output if it fails.
    convert.start("ssconvert", {QString::fromStdString(source), QString::fromStdString(xls)});
    ASSERT_TRUE(convert.waitForFinished(60000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    QPushButton *reports = v.form->SectionButton(Section::Reports);
    QTest::mouseClick(reports, Qt::LeftButton, {}, reports->rect().center());
    QApplication::processEvents();
    // The same file is opened twice. The second copy is named "Data (2)" and sits at index 0,
    // ahead of the first copy.
    for (int i = 0; i < 2; ++i) {
        v.prompter.fileAnswers = {xls};
        Click(SideCommand(v, "Open Workbook..."));
    }
    const Workbook &wb = v.ctx->ShadowWorkbook;
    ASSERT_EQ(wb.sheets.size(), 2u);
    EXPECT_EQ(wb.sheets[0].name, "Data (2)");
    EXPECT_EQ(wb.sheets[1].name, "Data");
    const WbSheet &s = wb.sheets[1];
    EXPECT_EQ(s.Find(1, 1)->color, 0x2010C0u);     // $00BBGGRR of red C0, green 10, blue 20
    EXPECT_EQ(s.Find(1, 1)->fontColor, 0x9A5612u); // blue 9A, green 56, red 12
    EXPECT_EQ(s.Find(4, 1)->kind, CellKind::Formula);
    EXPECT_EQ(FormulaText(s.Find(4, 1)->formula, 1), "AVERAGE(A2:A3)"); // as the file numbers rows
    // AVERAGE of the cells holding 2 and 4 gives 3.
    EXPECT_NEAR(CellValueAt(s, 4, 1).number, 3, 1e-9);
    EXPECT_EQ(s.Find(4, 2)->kind, CellKind::Formula);
    // (2 + 4) × 2 gives 12.
    EXPECT_NEAR(CellValueAt(s, 4, 2).number, 12, 1e-9);
    // Both sheets saved; the formulas stay formulas there too.
    v.prompter.fileAnswers = {out};
    Click(SideCommand(v, "Save Workbook As..."));
    // An empty list of shown messages means saving raised no message box; if one appeared, its
    // text is printed.
    ASSERT_TRUE(v.prompter.shown.empty()) << v.prompter.shown.back().text;
    const std::optional<Workbook> back = OpenXlsFile(out);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->sheets.size(), 2u);
    EXPECT_EQ(back->sheets[1].Find(4, 1)->kind, CellKind::Formula);
}

} // namespace
} // namespace wd
