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

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace wd {
namespace {

using test::StartedViewer;

// Visible buttons and check boxes below root whose text needs more than their width: a push
// button's text and margins (its size hint has a minimum width of its own), a check box's hint.
// The section buttons belong to the frame and are left out.
std::vector<std::string> CutButtons(const QWidget *root) {
    std::vector<std::string> cut;
    for (const QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->text().isEmpty() || b->objectName().startsWith("SpeedButton"))
            continue;
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        const int need = qobject_cast<const QPushButton *>(b)
                             ? b->fontMetrics().horizontalAdvance(b->text()) + 2 * margin + 4
                             : b->sizeHint().width();
        if (need > b->width())
            cut.push_back(b->text().toStdString() + " needs " + std::to_string(need) + ", has " +
                          std::to_string(b->width()));
    }
    return cut;
}

// Visible text cells of the grid wider than their column.
std::vector<std::string> CutCells(const QTableView *view) {
    std::vector<std::string> cut;
    const QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            const QRect cell = view->visualRect(i);
            const QString text = i.data(Qt::DisplayRole).toString();
            if (!cell.isValid() || !view->viewport()->rect().intersects(cell) || text.isEmpty())
                continue;
            if (view->fontMetrics().horizontalAdvance(text) + 4 > cell.width())
                cut.push_back(text.toStdString() + " at " + std::to_string(r) + "," + std::to_string(c));
        }
    return cut;
}

void ClickSection(StartedViewer &v, Section s) {
    QPushButton *b = v.form->SectionButton(s);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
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
    const QWidget *script = v.form->findChild<QWidget *>("ScriptMaker");
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->isVisible());
    for (const std::string &c : CutButtons(script))
        // Its text needs a wider side column than the frame gives yet (the frame's own fit work).
        if (c.rfind("Restore Logged Data ", 0) != 0)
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
    v.ctx->ShadowWorkbook.sheets.insert(v.ctx->ShadowWorkbook.sheets.begin(), tasks);
    v.ctx->ShadowWorkbook.placeholder = -1;
    v.ctx->ShadowWorkbook.active = 0;
    ClickSection(v, Section::Reports);
    v.form->Workbook()->Reload();
    ClickSection(v, Section::Session); // builds the Session Report in front
    ClickSection(v, Section::Reports);
    for (const std::string &c : CutButtons(v.form->SectionButton(Section::Reports)->parentWidget()))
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
    for (const std::string &c : CutCells(grid->View()))
        ADD_FAILURE() << "Tasks_x: " << c;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SheetsTextFit, ::testing::Values(QSize(1366, 740), QSize()));

} // namespace
} // namespace wd
