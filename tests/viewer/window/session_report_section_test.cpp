// The Session section of the whole window: opening it builds the Session Report of the calendar
// range by itself, the round-up box rebuilds it. WENDRAKE_SCREENSHOT names a file to keep a
// picture of the window in, for a look by hand.
#include "viewer/main/window/wendrake_form.h"

#include "components/range_calendar.h"
#include "components/serial_date.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/main/sheets/workbook_pane.h"
#include "viewer/viewer_fixture.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cstdlib>

namespace wd {
namespace {

TEST(SessionSection, OpeningBuildsTheReportAndRoundUpRebuildsIt) {
    test::ViewerInstall inst;
    FakeClock clock{EncodeDate(2026, 1, 9) + 0.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx = inst.MakeContext(clock, prompter);
    ASSERT_TRUE(InitViewerGlobals(*ctx));
    const int first = static_cast<int>(EncodeDate(2025, 12, 29));
    const char *users[] = {"ann", "bob", "cyd"};
    for (int d = 0; d < 10; ++d)
        for (int u = 0; u < 3; ++u)
            if ((d + u) % 4 != 3)
                ctx->SessionLines.Add(std::string(users[u]) + std::to_string(first + d) + "=(.3" +
                                      std::to_string(u + 4) + "00-.4" + std::to_string(d % 10) +
                                      "10)|(.5000-.6" + std::to_string(u) + "00)|");

    TWendrakeForm form(*ctx);
    form.FormCreate({});
    form.resize(1400, 900);
    form.show();
    QApplication::processEvents();
    form.Calendar()->SetSelection(DateOfSerial(first), DateOfSerial(first + 9));
    form.SpeedButton1Click(Section::Session);
    QApplication::processEvents();
    EXPECT_TRUE(ctx->SessionReportMade);
    const Workbook &wb = ctx->ShadowWorkbook;
    ASSERT_EQ(wb.Active().name, "Sess_12-29-2025_to_1-7-2026");
    EXPECT_EQ(FindSheet(wb, "Sheet1"), -1);
    EXPECT_EQ(CellValueAt(wb.Active(), 4, 1).text, "All Users");
    // ann on 12/29: .3400-.4010 and .5000-.6000, 87.84 + 144 minutes: 232 whole minutes.
    EXPECT_NEAR(CellValueAt(wb.Active(), 5, 5).number, 232.0 / 60, 1e-9);

    auto *roundTo = form.findChild<QSpinBox *>("RoundTo");
    ASSERT_NE(roundTo, nullptr);
    roundTo->setValue(15);
    QApplication::processEvents();
    ASSERT_EQ(ctx->ShadowWorkbook.Active().name, "Sess_12-29-2025_to_1-7-2026");
    EXPECT_NEAR(CellValueAt(ctx->ShadowWorkbook.Active(), 5, 5).number, 4.0, 1e-9);
    EXPECT_EQ(ctx->ShadowWorkbook.sheets.size(), 1u);
    if (const char *keep = std::getenv("WENDRAKE_SCREENSHOT")) {
        EXPECT_TRUE(form.grab().save(keep));
    }

    // The history tree's "Create History Report" adds the session history and opens the
    // Reports - Analytics section.
    auto *history = form.findChild<QAction *>("CreateHistoryReport");
    ASSERT_NE(history, nullptr);
    history->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ctx->ShadowWorkbook.Active().name, "Session_History");
    EXPECT_EQ(ctx->OpenSection, Section::Reports);
    EXPECT_EQ(CellValueAt(ctx->ShadowWorkbook.Active(), 3, 2).text, "ann");
    if (const char *keep = std::getenv("WENDRAKE_SCREENSHOT_HISTORY")) {
        EXPECT_TRUE(form.grab().save(keep));
    }
}

} // namespace
} // namespace wd
