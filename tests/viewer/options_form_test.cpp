// The options page's widgets forward to the logic: filling marks no change, user edits do, and
// Apply writes what the controls show.
#include "viewer/options/options_form.h"

#include "platform/ini_file.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/viewer_startup.h"
#include "viewer/options/list_tabs.h"
#include "viewer/options/settings_tab.h"
#include "viewer_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

// Fixture that builds a shown options form over a fresh test install. Settings are read from the
// install's ini into ctx->common and the app tables are built before the form exists, so
// FillFromContext fills every control from loaded values. Each test therefore starts with nothing
// marked changed.
class OptionsForm : public ::testing::Test {
protected:
    OptionsForm() {
        // create_directories makes the Session Log folder under the common directory before the
        // context is made, and does nothing if the folder is already there.
        std::filesystem::create_directories(inst.common + "/Session Log");
        ctx = inst.MakeContext(clock, prompter);
        ctx->LogProgramLocation = inst.timer;
        ReadIniSettings(ctx->SettingsIniPath(), ctx->common);
        BuildAppTables(*ctx);
        form = std::make_unique<TOptionsForm>(*ctx);
        // Filling must go through the same controls the user edits without setting
        // SettingsChanged; the first test checks this before touching anything.
        form->FillFromContext();
        form->show();
    }
    // Looks up a child widget by object name. findChild returns nullptr when no child matches, so
    // a renamed control makes the test dereference null.
    template <typename T> T *Find(const char *name) { return form->findChild<T *>(name); }

    test::ViewerInstall inst;
    FakeClock clock{46000.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx;
    std::unique_ptr<TOptionsForm> form;
};

TEST_F(OptionsForm, FillingMarksNothingAndEditsEnableApply) {
    auto *apply = Find<QPushButton>("Button8");
    EXPECT_FALSE(ctx->SettingsChanged);
    EXPECT_FALSE(apply->isEnabled());
    auto *idle = Find<QSpinBox>("SpinEdit1");
    EXPECT_EQ(idle->value(), 300);
    // Stepping down once from 300 gives 270, so the spin step is 30. Being a user edit, it sets
    // SettingsChanged and enables Apply (Button8).
    idle->stepBy(-1); // 270
    EXPECT_TRUE(ctx->SettingsChanged);
    EXPECT_TRUE(apply->isEnabled());
    // 0 comes back as 30 because QSpinBox clamps to its range, which starts at 30 here. The value
    // later written to the ini is that clamped 30.
    idle->setValue(0);
    EXPECT_EQ(idle->value(), 30); // raised back, and the echo follows

    auto *task = Find<QCheckBox>("CheckBox5");
    // Turning CheckBox5 off disables CheckBox7, which depends on it. The ini later holds
    // TaskPrompt false.
    task->click();
    EXPECT_FALSE(Find<QCheckBox>("CheckBox7")->isEnabled());
    // ApplyChanges writes what the controls show, clears SettingsChanged and disables Apply again.
    // The ini is then reread from disk to prove the write happened.
    ASSERT_TRUE(form->ApplyChanges());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(ctx->SettingsChanged);
    IniFile ini(ctx->SettingsIniPath());
    EXPECT_EQ(ini.ReadInteger("Timers", "IdleTimer", 0), 30);
    // The default of true makes a missing key fail the check instead of passing.
    EXPECT_FALSE(ini.ReadBool("Timers", "TaskPrompt", true));
}

// Label9 toggles. The first click only says a privacy code is set, never its digits, and the
// second click restores the prompt text.
TEST_F(OptionsForm, ThePrivacyCodeIsNeverShown) {
    SettingsTab *tab = form->Settings();
    auto *label = Find<QLabel>("Label9");
    tab->Label9Click();
    EXPECT_EQ(label->text(), "Privacy Code: set");
    EXPECT_FALSE(label->text().contains("1234567"));
    tab->Label9Click();
    EXPECT_EQ(label->text(), "Display Privacy Code");
}

TEST_F(OptionsForm, FileTypesAddedShowAtOnceAndApplyWritesThem) {
    FileTypesTab *tab = form->FileTypes();
    const std::vector<std::string> known = {".dwg", ".ifc", ".txt"};
    // The system list (ListView2) is filled from the given extensions and the monitored list
    // (ListView1) from the settings. Filling marks no extension change.
    tab->ShowExts(&known);
    auto *monitored = Find<QListWidget>("ListView1");
    auto *system = Find<QListWidget>("ListView2");
    ASSERT_EQ(monitored->count(), 2); // .dwg checked, .dxf not
    EXPECT_EQ(monitored->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(ctx->ExtensionsChanged);
    system->item(1)->setSelected(true);
    tab->Button1Click();
    EXPECT_TRUE(ctx->ExtensionsChanged);
    EXPECT_TRUE(Find<QPushButton>("Button8")->isEnabled());
    // The filter joins the checked monitored extensions, each wrapped in bars, in list order: .dwg
    // and .ifc give "|.dwg||.ifc|", and the unchecked .dxf is left out.
    EXPECT_EQ(ctx->ExtFilterText, "|.dwg||.ifc|");
    // ExtensionList stores entries as "*.ext"; IndexOf gives -1 when an entry is absent.
    EXPECT_GE(ctx->common.ExtensionList.IndexOf("*.ifc"), 0);

    // pickFile stands in for the file dialog. A file named Makefile has no extension, so one
    // prompt is shown and the monitored list keeps its three entries: .dwg, .dxf and .ifc.
    tab->pickFile = [](const QString &) { return std::string("/x/Makefile"); };
    tab->Button11Click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(monitored->count(), 3);
    // Checking a box alone updates the filter at once, with .dxf in its list position.
    monitored->item(1)->setCheckState(Qt::Checked); // .dxf
    EXPECT_EQ(ctx->ExtFilterText, "|.dwg||.dxf||.ifc|");

    ASSERT_TRUE(form->ApplyChanges());
    IniFile ini(ctx->SettingsIniPath());
    EXPECT_EQ(ini.ReadSectionValues("FileExtensions"),
              (std::vector<std::string>{"*.dwg=1", "*.dxf=1", "*.ifc=1"}));
}

// A program added by browsing is stored under BrowsedAppPaths, keyed by its lower-cased file name
// while the value keeps the path's case. Removing the program must drop that key as well as its
// Applications entry.
TEST_F(OptionsForm, RemovingABrowsedProgramDropsItsPath) {
    ApplicationsTab *tab = form->Applications();
    // With empty DiscoveryPlaces, only the install's two configured programs show: acad.exe
    // checked and notepad.exe not, as the final ini confirms.
    tab->ShowApps(DiscoveryPlaces{});
    auto *monitored = Find<QListWidget>("ListView3");
    ASSERT_EQ(monitored->count(), 2);
    tab->pickFile = [this](const QString &) { return inst.bin + "/Tool.exe"; };
    // The picked file must exist on disk before Button7Click adds it.
    test::WriteTextFile(inst.bin + "/Tool.exe", "MZ");
    tab->Button7Click();
    ASSERT_EQ(monitored->count(), 3);
    EXPECT_TRUE(ctx->ApplicationsChanged);
    ASSERT_TRUE(form->ApplyChanges());
    EXPECT_EQ(IniFile(ctx->SettingsIniPath()).ReadString("BrowsedAppPaths", "tool.exe", ""),
              inst.bin + "/Tool.exe");

    // The browsed program is the third entry, after the two configured ones.
    monitored->item(2)->setSelected(true);
    tab->Button5Click();
    ASSERT_TRUE(form->ApplyChanges());
    IniFile ini(ctx->SettingsIniPath());
    EXPECT_FALSE(ini.ValueExists("BrowsedAppPaths", "tool.exe"));
    EXPECT_EQ(ini.ReadSectionValues("Applications"),
              (std::vector<std::string>{"acad.exe=1", "notepad.exe=0"}));
}

} // namespace
} // namespace wd
