// Texts of the Session and Reports - Analytics sections in the started window at 1366 x 768 and at
// the first-run size: the script maker's controls, the sheet commands, and the cells of a task
// sheet shown again after another sheet.
#include "viewer/main/window/wendrake_form.h"

#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "components/workbook_grid.h"
#include "viewer/main/sheets/script_maker_box.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/started_viewer.h"
#include "viewer/text_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace wd {
namespace {

using test::StartedViewer;

// What TextMisfits finds below root, one line each.
std::vector<std::string> Misfits(QWidget *root) {
    std::vector<std::string> out;
    for (const test::TextMisfit &m : test::TextMisfits(root))
        out.push_back(m.where + " \"" + m.text + "\" needs " + std::to_string(m.need) + ", has " +
                      std::to_string(m.have));
    return out;
}

void ClickSection(StartedViewer &v, Section s) {
    QPushButton *b = v.form->SectionButton(s);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    QApplication::processEvents();
}

// The sheet in front of the workbook pane, shown in the Reports - Analytics section.
void ShowSheetInFront(StartedViewer &v, WbSheet sheet) {
    v.ctx->ShadowWorkbook.sheets.insert(v.ctx->ShadowWorkbook.sheets.begin(), std::move(sheet));
    v.ctx->ShadowWorkbook.placeholder = -1;
    v.ctx->ShadowWorkbook.active = 0;
    ClickSection(v, Section::Reports);
    v.form->Workbook()->Reload();
}

// The workbook pane's button captioned text, clicked.
void ClickPaneButton(StartedViewer &v, const QString &text) {
    QPushButton *button = nullptr;
    for (QPushButton *b : v.form->Workbook()->findChildren<QPushButton *>())
        if (b->text() == text)
            button = b;
    ASSERT_NE(button, nullptr) << text.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
}

class SheetsTextFit : public ::testing::TestWithParam<QSize> {};

TEST_P(SheetsTextFit, ScriptMakerSheetCommandsAndSheetCellsFit) {
    StartedViewer v({}, GetParam());
    v.ctx->AppRecords.push_back({});
    v.ctx->AppRecords.back().Name = "acad.exe";
    v.form->show();
    // "Display Script Maker" on the options page shows it.
    auto *display = v.options->findChild<QCheckBox *>("CheckBox16");
    ASSERT_NE(display, nullptr);
    display->click();
    ClickSection(v, Section::Files);
    QWidget *script = v.form->findChild<QWidget *>("ScriptMaker");
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->isVisible());
    for (const std::string &c : Misfits(script))
        ADD_FAILURE() << "Script Maker: " << c;

    // A task sheet, another sheet in front, then the task sheet again.
    for (int d = 0; d < 3; ++d)
        v.ctx->SessionLines.Add("Ann" + std::to_string(45400 + d) + "=(.3750-.4167)|");
    v.form->Calendar()->SetSelection(DateOfSerial(45400), DateOfSerial(45406));
    WbSheet tasks("Tasks_x", 4, 4);
    SetTextCell(tasks, 1, 1, "Task");
    SetTextCell(tasks, 2, 1, "client review of the site plan and the elevations");
    tasks.colWidths.assign(4, 0);
    tasks.colWidths[1] = 52;
    tasks.fixedRows = 2;
    ShowSheetInFront(v, tasks);
    ClickSection(v, Section::Session); // builds the Session Report in front
    ClickSection(v, Section::Reports);
    for (const std::string &c : Misfits(v.form->SectionButton(Section::Reports)->parentWidget()))
        ADD_FAILURE() << "Reports - Analytics: " << c;
    auto *grid = v.form->Workbook()->findChild<WorkbookGrid *>();
    ASSERT_NE(grid, nullptr);
    QTabBar *tabs = grid->Tabs();
    const int tasksTab = FindSheet(v.ctx->ShadowWorkbook, "Tasks_x");
    ASSERT_GE(tasksTab, 0);
    ASSERT_NE(tabs->currentIndex(), tasksTab);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tasksTab).center());
    QApplication::processEvents();
    ASSERT_EQ(v.ctx->ShadowWorkbook.Active().name, "Tasks_x");
    for (const std::string &c : Misfits(grid->View()))
        ADD_FAILURE() << "Tasks_x: " << c;
}

// A sheet opened from our XML layout, which keeps no widths, shows its texts whole.
TEST_P(SheetsTextFit, ASheetOpenedFromXmlShowsItsTextsWhole) {
    StartedViewer v({}, GetParam());
    v.form->show();
    const std::string xml = v.inst.dir.File("week.xml");
    test::WriteTextFile(
        xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Sheet name=\"Sess_1\" fixedRows=\"2\">"
             "<Row index=\"1\"><Column index=\"1\" type=\"text\">Report Generated 12/31/2025</Column>"
             "<Column index=\"2\" type=\"text\">Elapsed Time</Column>"
             "<Column index=\"3\" type=\"text\">client review of the site plan</Column></Row>"
             "<Row index=\"2\"><Column index=\"1\" type=\"text\">Annabelle Whitfield-Lee</Column>"
             "<Column index=\"2\" type=\"number\">1234567.125</Column>"
             "<Column index=\"3\" type=\"formula\">B2*1000</Column></Row></Sheet>\n");
    ClickSection(v, Section::Reports);
    v.prompter.fileAnswers = {xml};
    ClickPaneButton(v, "Open Spreadsheet...");
    ASSERT_EQ(CellDisplayText(v.ctx->ShadowWorkbook.Active(), 1, 3, "0.00"),
              "client review of the site plan");
    auto *grid = v.form->Workbook()->findChild<WorkbookGrid *>();
    ASSERT_NE(grid, nullptr);
    for (const std::string &c : Misfits(grid->View()))
        ADD_FAILURE() << "week.xml: " << c;
}

// "Appearance..." offers the shipped looks; each one chosen changes what the grid shows, and its
// texts still fit their cells.
TEST_P(SheetsTextFit, EveryShippedLookChangesTheGridAndItsTextsFit) {
    StartedViewer v({}, GetParam());
    v.form->show();
    WbSheet tasks("Tasks_x", 6, 4);
    SetTextCell(tasks, 1, 1, "Task");
    SetTextCell(tasks, 2, 1, "Whole Wall Mockup review");
    SetNumberCell(tasks, 2, 2, 1234.5);
    AutoSizeColumns(tasks, "0.00", 2);
    tasks.fixedRows = 2;
    ShowSheetInFront(v, tasks);
    auto *grid = v.form->Workbook()->findChild<WorkbookGrid *>();
    ASSERT_NE(grid, nullptr);
    std::vector<QImage> seen = {grid->grab().toImage()};
    const std::vector<std::string> looks = {"Classic", "Large Print", "Ocean", "Sage", "Slate"};
    for (const std::string &look : looks) {
        SCOPED_TRACE(look);
        v.prompter.choiceAnswers = {look};
        ClickPaneButton(v, "Appearance...");
        ASSERT_FALSE(v.prompter.choicesOffered.empty());
        EXPECT_EQ(v.prompter.choicesOffered.back().second, looks);
        EXPECT_EQ(v.ctx->reg.VisualStyleFile, look + ".wdstyle");
        const QImage now = grid->grab().toImage();
        for (const QImage &before : seen)
            EXPECT_NE(now, before) << "the look shows no change";
        seen.push_back(now);
        for (const std::string &c : Misfits(grid->View()))
            ADD_FAILURE() << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SheetsTextFit, ::testing::Values(QSize(1366, 740), QSize()));

} // namespace
} // namespace wd
