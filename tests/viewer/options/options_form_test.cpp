// The options page's widgets forward to the logic: filling marks no change, user edits do, and
// Apply writes what the controls show.
#include "viewer/options/options_form.h"

#include "platform/settings/ini_file.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/options/all_users_tab.h"
#include "viewer/options/list_tabs.h"
#include "viewer/options/settings_tab.h"
#include "viewer/options/sheet_output_dialogs.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace wd {
namespace {

// Each test gets a fresh temporary viewer installation whose settings file has been read and app
// tables built, plus a form filled from that context and shown; tests drive the widgets and read
// results back from the context or the settings file.
class OptionsForm : public ::testing::Test {
protected:
    OptionsForm() {
        std::filesystem::create_directories(inst.common + "/Session Log");
        ctx = inst.MakeContext(clock, prompter);
        ctx->LogProgramLocation = inst.timer;
        // Settings are read into ctx->common before BuildAppTables runs, and both happen before
        // the form is built, so the form fills from the installation's stored values; the
        // SettingsWriter fixture's Load() keeps the same order.
        ReadIniSettings(ctx->SettingsIniPath(), ctx->common);
        BuildAppTables(*ctx);
        form = std::make_unique<TOptionsForm>(*ctx);
        form->FillFromContext();
        form->show();
    }
    template <typename T> T *Find(const char *name) { return form->findChild<T *>(name); }

    test::ViewerInstall inst;
    FakeClock clock{46000.5};
    // Messages the code under test would show land in prompter.shown, which the tests count and
    // read.
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
    // Declared after ctx, so it is destroyed first; the form was built from *ctx and must not
    // outlive it.
    std::unique_ptr<TOptionsForm> form;
};

TEST_F(OptionsForm, FillingMarksNothingAndEditsEnableApply) {
    auto *apply = Find<QPushButton>("Button8");
    EXPECT_FALSE(ctx->SettingsChanged);
    EXPECT_FALSE(apply->isEnabled());
    // SpinEdit1 holds the idle timer in seconds, filled from the stored 300; one step down gives
    // 270, so a step is 30 seconds, and that user step is what marks the settings changed.
    auto *idle = Find<QSpinBox>("SpinEdit1");
    EXPECT_EQ(idle->value(), 300);
    idle->stepBy(-1); // 270
    EXPECT_TRUE(ctx->SettingsChanged);
    EXPECT_TRUE(apply->isEnabled());
    // Zero is below the idle timer's floor; the box comes back at 30, the same value
    // ClampIdleTimer(0) gives in the values test.
    idle->setValue(0);
    EXPECT_EQ(idle->value(), 30); // raised back, and the echo follows

    auto *task = Find<QCheckBox>("CheckBox5");
    // Clicking CheckBox5 turns the task prompt off, which reaches the file as TaskPrompt false
    // below, and disables the dependent CheckBox7 at once.
    task->click();
    EXPECT_FALSE(Find<QCheckBox>("CheckBox7")->isEnabled());
    ASSERT_TRUE(form->ApplyChanges());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(ctx->SettingsChanged);
    // Reading the file back checks what reached the disk; the defaults 0 and true are the opposite
    // of the expected 30 and false, so a missing key fails the test.
    IniFile ini(ctx->SettingsIniPath());
    EXPECT_EQ(ini.ReadInteger("Timers", "IdleTimer", 0), 30);
    EXPECT_FALSE(ini.ReadBool("Timers", "TaskPrompt", true));
}

TEST_F(OptionsForm, ThePrivacyCodeIsNeverShown) {
    SettingsTab *tab = form->Settings();
    auto *label = Find<QLabel>("Label9");
    // Label9 toggles: the first click shows only that a code is set, never its digits, and the
    // second puts back "Display Privacy Code".
    tab->Label9Click();
    EXPECT_EQ(label->text(), "Privacy Code: set");
    EXPECT_FALSE(label->text().contains("1234567"));
    tab->Label9Click();
    EXPECT_EQ(label->text(), "Display Privacy Code");
}

TEST_F(OptionsForm, FileTypesAddedShowAtOnceAndApplyWritesThem) {
    FileTypesTab *tab = form->FileTypes();
    const std::vector<std::string> known = {".dwg", ".ifc", ".txt"};
    // ShowExts takes the system's known extensions for ListView2 and fills ListView1 with the
    // monitored ones from the settings; showing alone must not set ExtensionsChanged.
    tab->ShowExts(&known);
    auto *monitored = Find<QListWidget>("ListView1");
    auto *system = Find<QListWidget>("ListView2");
    ASSERT_EQ(monitored->count(), 2); // .dwg checked, .dxf not
    EXPECT_EQ(monitored->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(ctx->ExtensionsChanged);
    // Row 1 of the system list is .ifc; Button1Click copies the selected rows into the monitored
    // list and marks the extensions changed.
    system->item(1)->setSelected(true);
    tab->Button1Click();
    EXPECT_TRUE(ctx->ExtensionsChanged);
    EXPECT_TRUE(Find<QPushButton>("Button8")->isEnabled());
    // ExtFilterText wraps each checked monitored extension in bars, in list order: .dwg and .ifc
    // give "|.dwg||.ifc|", and the unchecked .dxf is left out. ExtensionList keeps the "*.ifc"
    // form used for keys.
    EXPECT_EQ(ctx->ExtFilterText, "|.dwg||.ifc|");
    EXPECT_GE(ctx->common.ExtensionList.IndexOf("*.ifc"), 0);

    // pickFile replaces the file dialog here; a name with no extension gives one message and adds
    // nothing, so the list stays at three rows.
    tab->pickFile = [](const QString &) { return std::string("/x/Makefile"); };
    tab->Button11Click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(monitored->count(), 3);
    // Row 1 is still .dxf; checking it updates the filter text at once, before Apply.
    monitored->item(1)->setCheckState(Qt::Checked); // .dxf
    EXPECT_EQ(ctx->ExtFilterText, "|.dwg||.dxf||.ifc|");

    // Apply writes every checked monitored extension as a "*.ext=1" key, whether it came from the
    // settings or was added on this tab.
    ASSERT_TRUE(form->ApplyChanges());
    IniFile ini(ctx->SettingsIniPath());
    EXPECT_EQ(ini.ReadSectionValues("FileExtensions"),
              (std::vector<std::string>{"*.dwg=1", "*.dxf=1", "*.ifc=1"}));
}

TEST_F(OptionsForm, RemovingABrowsedProgramDropsItsPath) {
    ApplicationsTab *tab = form->Applications();
    // Empty DiscoveryPlaces keeps the system list from scanning real folders, so only the two
    // stored programs fill ListView3.
    tab->ShowApps(DiscoveryPlaces{});
    auto *monitored = Find<QListWidget>("ListView3");
    ASSERT_EQ(monitored->count(), 2);
    tab->pickFile = [this](const QString &) { return inst.bin + "/Tool.exe"; };
    test::WriteTextFile(inst.bin + "/Tool.exe", "MZ");
    tab->Button7Click();
    ASSERT_EQ(monitored->count(), 3);
    EXPECT_TRUE(ctx->ApplicationsChanged);
    ASSERT_TRUE(form->ApplyChanges());
    // The browsed path is stored under BrowsedAppPaths keyed by the lower-cased file name, with
    // the full path in its original case as the value.
    EXPECT_EQ(IniFile(ctx->SettingsIniPath()).ReadString("BrowsedAppPaths", "tool.exe", ""),
              inst.bin + "/Tool.exe");

    // Row 2 is the browsed Tool.exe; Button5Click removes the selected row, and the next Apply
    // drops both its BrowsedAppPaths key and its Applications line, leaving the two stored
    // programs as they were.
    monitored->item(2)->setSelected(true);
    tab->Button5Click();
    ASSERT_TRUE(form->ApplyChanges());
    IniFile ini(ctx->SettingsIniPath());
    EXPECT_FALSE(ini.ValueExists("BrowsedAppPaths", "tool.exe"));
    EXPECT_EQ(ini.ReadSectionValues("Applications"),
              (std::vector<std::string>{"acad.exe=1", "notepad.exe=0"}));
}

// Stored default hours outside the editors' ranges, or no number, come in at the nearest end
// and are kept so; filling changes no setting by itself otherwise.
TEST_F(OptionsForm, AllUsersTabShowsStoredDefaultsWithinRange) {
    struct Case {
        const char *day, *week;
        double shownDay, shownWeek;
        const char *keptDay, *keptWeek;
    };
    // Day and week clamp on their own: 7.5 is kept but rewritten as "7.50", day 30 and week 400
    // fall to 24 and 168, and zero, negative, non-numeric or empty text rise to 0.25.
    for (const Case &c : std::vector<Case>{
             {"8.00", "40.00", 8, 40, "8.00", "40.00"},
             {"7.5", "37.75", 7.5, 37.75, "7.50", "37.75"},
             {"30", "400", 24, 168, "24.00", "168.00"},
             {"0", "-1", 0.25, 0.25, "0.25", "0.25"},
             {"many", "", 0.25, 0.25, "0.25", "0.25"},
         }) {
        ctx->reg.DefaultDayHoursText = c.day;
        ctx->reg.DefaultWeekHoursText = c.week;
        // The same form is refilled for each case, and even when filling rewrites a stored text
        // SettingsChanged stays false.
        form->FillFromContext();
        EXPECT_DOUBLE_EQ(form->AllUsers()->DayHours()->value(), c.shownDay) << c.day;
        EXPECT_DOUBLE_EQ(form->AllUsers()->WeekHours()->value(), c.shownWeek) << c.week;
        EXPECT_EQ(ctx->reg.DefaultDayHoursText, c.keptDay);
        EXPECT_EQ(ctx->reg.DefaultWeekHoursText, c.keptWeek);
        EXPECT_FALSE(ctx->SettingsChanged);
    }
}

// The default colour and hours are what a newly found user starts with; a cancelled colour
// choice changes nothing.
TEST_F(OptionsForm, AllUsersDefaultsGoToNewUsers) {
    AllUsersTab *tab = form->AllUsers();
    uint32_t offered = 0;
    std::optional<uint32_t> answer = 0x00123456;
    // pickColor replaces the colour dialog: it records the colour it was opened with and returns
    // answer, where std::nullopt means the choice was cancelled.
    tab->pickColor = [&](uint32_t from) {
        offered = from;
        return answer;
    };
    ctx->reg.DefaultUserColor = 0x0004E29F;
    form->FillFromContext();
    tab->ColorBox()->click();
    EXPECT_EQ(offered, 0x0004E29Fu) << "the box starts from the stored colour";
    EXPECT_EQ(ctx->reg.DefaultUserColor, 0x00123456u);
    answer = std::nullopt;
    tab->ColorBox()->click();
    EXPECT_EQ(ctx->reg.DefaultUserColor, 0x00123456u);

    // The hours texts are rewritten with two decimals as soon as each box changes, with no Apply.
    tab->DayHours()->setValue(7.25);
    tab->WeekHours()->stepBy(-2); // 39.50
    EXPECT_EQ(ctx->reg.DefaultDayHoursText, "7.25");
    EXPECT_EQ(ctx->reg.DefaultWeekHoursText, "39.50");
    // AddUser takes the registry's current defaults, so the new user gets the colour and hours set
    // above; a negative UserIndex would mean the name was not found.
    AddUser(*ctx, "newcomer");
    const int i = UserIndex(*ctx, "newcomer");
    ASSERT_GE(i, 0);
    const TUsers &u = ctx->UserTable[static_cast<size_t>(i)];
    EXPECT_EQ(u.Color, 0x00123456u);
    EXPECT_DOUBLE_EQ(u.DayHours, 7.25);
    EXPECT_DOUBLE_EQ(u.WeekHours, 39.5);
    EXPECT_FALSE(form->findChild<QPushButton *>("Button8")->isEnabled()) << "viewer settings need no Apply";
}

TEST_F(OptionsForm, PressBesideTheUsersTellsTheMainWindow) {
    int pressed = 0;
    form->AllUsers()->onUsersBoxPressed = [&] { ++pressed; };
    QWidget *box = form->UsersScrollBox();
    // A left press at (5,5) in the scroll box's own coordinates, with the matching global
    // position; sendEvent delivers it at once, so the counter can be checked on the next line.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(pressed, 1);
}

// "Html  Formatting..." and "Printer Formatting...": accepted dialogs replace the workbook's
// settings, cancelled ones leave them; each dialog opens on the current settings.
TEST_F(OptionsForm, FormattingButtonsEditTheWorkbooksSettings) {
    SettingsTab *tab = form->Settings();
    bool accept = true;
    bool openedOnCurrent = true;
    // execDialog replaces the modal run: it checks that the dialog opened on the workbook's
    // current values, edits its controls and returns accept as the dialog's result.
    // openedOnCurrent is combined with &&, so one mismatch over all four calls keeps it false.
    tab->execDialog = [&](QDialog &dialog) {
        if (auto *html = qobject_cast<HtmlSettingsDialog *>(&dialog)) {
            openedOnCurrent = openedOnCurrent && html->Settings().borders == ctx->ShadowWorkbook.html.borders;
            html->findChild<QCheckBox *>("Borders")->setChecked(false);
            html->findChild<QCheckBox *>("Heading")->setChecked(true);
            html->findChild<QSpinBox *>("CellPadding")->setValue(6);
        } else if (auto *print = qobject_cast<PrintSettingsDialog *>(&dialog)) {
            openedOnCurrent =
                openedOnCurrent && print->Settings().marginMm == ctx->ShadowWorkbook.print.marginMm;
            print->findChild<QCheckBox *>("Landscape")->setChecked(true);
            print->findChild<QCheckBox *>("GridLines")->setChecked(false);
            print->findChild<QSpinBox *>("Margin")->setValue(999); // the box's range holds it
        }
        return accept;
    };
    // First round: both dialogs are edited but cancelled, so borders stays on and landscape stays
    // off.
    accept = false;
    Find<QPushButton>("Button9")->click();
    Find<QPushButton>("Button10")->click();
    EXPECT_TRUE(ctx->ShadowWorkbook.html.borders);
    EXPECT_FALSE(ctx->ShadowWorkbook.print.landscape);
    accept = true;
    Find<QPushButton>("Button9")->click();
    Find<QPushButton>("Button10")->click();
    const HtmlExportSettings &html = ctx->ShadowWorkbook.html;
    EXPECT_FALSE(html.borders);
    EXPECT_TRUE(html.heading);
    EXPECT_EQ(html.cellPadding, 6);
    const PrintSettings &print = ctx->ShadowWorkbook.print;
    EXPECT_TRUE(print.landscape);
    EXPECT_FALSE(print.gridLines);
    // 999 was held to the margin box's range, so kMaxPrintMarginMm is what the workbook stores;
    // formatting goes straight to ShadowWorkbook, leaving Apply disabled.
    EXPECT_EQ(print.marginMm, kMaxPrintMarginMm);
    EXPECT_TRUE(openedOnCurrent);
    EXPECT_FALSE(Find<QPushButton>("Button8")->isEnabled());
}

// Every tab fills on its first visit and the hint memo and Apply stay on the page whichever is
// shown. WD_SCREENSHOT_DIR=folder keeps a picture of each tab, to look at its layout.
TEST_F(OptionsForm, EveryTabShowsWithTheHintsAndApply) {
    // Visiting the Applications tab runs discovery; returning empty places keeps the test off the
    // real system's folders.
    form->discoveryPlaces = [] { return DiscoveryPlaces{}; };
    form->resize(1000, 520);
    auto *tabs = Find<QTabWidget>("PageControl1");
    ASSERT_TRUE(tabs);
    const char *const names[] = {"all_users", "file_types", "applications", "settings"};
    // Tabs fill on their first visit, so stepping through all four checks that each keeps Button8
    // and Memo3 visible and that both lists end up loaded.
    for (int i = 0; i < 4; ++i) {
        tabs->setCurrentIndex(i);
        EXPECT_TRUE(tabs->currentWidget()->isVisible()) << names[i];
        EXPECT_TRUE(Find<QPushButton>("Button8")->isVisible()) << names[i];
        EXPECT_TRUE(Find<QWidget>("Memo3")->isVisible()) << names[i];
        // Only when WD_SCREENSHOT_DIR is set; grab renders the form as laid out at 1000 by 520.
        if (const char *shots = std::getenv("WD_SCREENSHOT_DIR"))
            form->grab().save(QString(shots) + "/options_" + names[i] + ".png");
    }
    EXPECT_TRUE(form->FileTypes()->ExtensionsLoaded);
    EXPECT_TRUE(form->Applications()->ApplicationsLoaded);
}

} // namespace
} // namespace wd
