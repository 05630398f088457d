// The options page's widgets forward to the logic: filling marks no change, user edits do, and
// Apply writes what the controls show.
#include "viewer/options/options_form.h"

#include "platform/ini_file.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/viewer_startup.h"
#include "viewer/options/settings_tab.h"
#include "viewer_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

class OptionsForm : public ::testing::Test {
protected:
    OptionsForm() {
        std::filesystem::create_directories(inst.common + "/Session Log");
        ctx = inst.MakeContext(clock, prompter);
        ctx->LogProgramLocation = inst.timer;
        ReadIniSettings(ctx->SettingsIniPath(), ctx->common);
        BuildAppTables(*ctx);
        form = std::make_unique<TOptionsForm>(*ctx);
        form->FillFromContext();
        form->show();
    }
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
    idle->stepBy(-1); // 270
    EXPECT_TRUE(ctx->SettingsChanged);
    EXPECT_TRUE(apply->isEnabled());
    idle->setValue(0);
    EXPECT_EQ(idle->value(), 30); // raised back, and the echo follows

    auto *task = Find<QCheckBox>("CheckBox5");
    task->click();
    EXPECT_FALSE(Find<QCheckBox>("CheckBox7")->isEnabled());
    ASSERT_TRUE(form->ApplyChanges());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(ctx->SettingsChanged);
    IniFile ini(ctx->SettingsIniPath());
    EXPECT_EQ(ini.ReadInteger("Timers", "IdleTimer", 0), 30);
    EXPECT_FALSE(ini.ReadBool("Timers", "TaskPrompt", true));
}

TEST_F(OptionsForm, ThePrivacyCodeIsNeverShown) {
    SettingsTab *tab = form->Settings();
    auto *label = Find<QLabel>("Label9");
    tab->Label9Click();
    EXPECT_EQ(label->text(), "Privacy Code: set");
    EXPECT_FALSE(label->text().contains("1234567"));
    tab->Label9Click();
    EXPECT_EQ(label->text(), "Display Privacy Code");
}

} // namespace
} // namespace wd
