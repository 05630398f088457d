// The Settings tab's viewer controls, used in the started main window as a user does: what they
// change shows at once, without Apply.
#include "components/range_calendar.h"
#include "components/shell_list_model.h"
#include "support/drawing_fixture.h"
#include "viewer/main/browser/explorer_area.h"
#include "viewer/main/figures/figures_area.h"
#include "viewer/options/options_form.h"
#include "viewer/started_viewer.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

using test::StartedViewer;

// The viewer with the options page open on its Settings tab.
struct SettingsViewer : StartedViewer {
    // Opens the Options section and switches to the tab labelled "Settings"; processEvents lets
    // pending events run before the tests check visibility.
    SettingsViewer() {
        form->SectionButton(Section::Options)->click();
        auto *tabs = options->findChild<QTabWidget *>();
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Settings")
                tabs->setCurrentIndex(i);
        QApplication::processEvents();
    }
    template <typename T> T *Find(const char *name) { return options->findChild<T *>(name); }
};

TEST(SettingsTab, CalendarStartTakesEffectAtOnce) {
    SettingsViewer v;
    auto *combo = v.Find<QComboBox>("ComboBox1");
    ASSERT_TRUE(combo && combo->isVisible());
    // The calendar starts from 0; one Down key moves the combo to Monday, and the calendar and
    // ctx->reg both change to 1 without Apply.
    EXPECT_EQ(v.form->Calendar()->FirstDayOfWeek(), 0);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down); // Monday
    EXPECT_EQ(combo->currentText(), "Monday");
    EXPECT_EQ(v.form->Calendar()->FirstDayOfWeek(), 1);
    EXPECT_EQ(v.ctx->reg.CalendarFirstDay, 1);
    EXPECT_FALSE(v.Find<QPushButton>("Button8")->isEnabled()) << "a viewer setting needs no Apply";
}

TEST(SettingsTab, DisplayPrecisionRefreshesTheFiguresAtOnce) {
    SettingsViewer v;
    const std::string folder = v.inst.dir.File("plans");
    std::filesystem::create_directories(folder);
    // A drawing in a fresh folder is browsed and selected so the figures show a summary at the
    // stored two-decimal precision.
    ASSERT_TRUE(test::WriteDrawing(folder + "/a.dwg", "AC1027", {{"ann", 5400, 7200, {}}},
                                   v.ctx->common.settings.PrivacyCode));
    v.form->SectionButton(Section::Files)->click();
    ExplorerArea *area = v.form->Explorer();
    ASSERT_TRUE(area->BrowseTo(folder));
    area->FileList()->setCurrentIndex(area->FilesModel()->index(0, 0));
    QApplication::processEvents();
    ASSERT_EQ(area->Figures()->SummaryText(0, 0), "1.50 Hrs.");

    v.form->SectionButton(Section::Options)->click();
    auto *spin = v.Find<QSpinBox>("SpinEdit8");
    ASSERT_TRUE(spin && spin->isVisible());
    spin->setFocus();
    // One Up key raises the precision to 3, and the already-shown figure is reformatted with no
    // reselection.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(v.ctx->reg.DisplayPrecision, 3);
    EXPECT_EQ(area->Figures()->SummaryText(0, 0), "1.500 Hrs.");
}

TEST(SettingsTab, ExcelFormatAndSaveFormulasAreChosenHere) {
    SettingsViewer v;
    auto *group = v.Find<QGroupBox>("RadioGroup1");
    ASSERT_TRUE(group && group->isVisible());
    EXPECT_EQ(group->title(), "Excel Format");
    QRadioButton *excel5 = nullptr, *excel97 = nullptr;
    // Any button whose text is not "Excel 5" is taken as excel97.
    for (QRadioButton *r : group->findChildren<QRadioButton *>())
        (r->text() == "Excel 5" ? excel5 : excel97) = r;
    ASSERT_TRUE(excel5 && excel97);
    EXPECT_TRUE(excel97->isChecked()); // no stored format reads as Excel 97
    QTest::mouseClick(excel5, Qt::LeftButton);
    EXPECT_EQ(v.ctx->reg.ExcelFormatName, "Excel 5");
    QTest::mouseClick(excel97, Qt::LeftButton);
    EXPECT_EQ(v.ctx->reg.ExcelFormatName, "Excel 97");
    // Excel 5 is left selected, so the saved key file below must hold it.
    QTest::mouseClick(excel5, Qt::LeftButton);

    auto *formulas = v.Find<QCheckBox>("CheckBox2");
    ASSERT_TRUE(formulas && formulas->isVisible());
    EXPECT_EQ(formulas->text(), "Save Formulas");
    EXPECT_FALSE(v.ctx->SaveFormulas);
    QTest::mouseClick(formulas, Qt::LeftButton);
    EXPECT_TRUE(v.ctx->SaveFormulas);

    // The main window keeps the format with its other values.
    v.form->close();
    // Closing the main window writes its values to the key file, where the format appears as a
    // string entry.
    const std::string key = test::ReadTextFile(v.KeyFile());
    EXPECT_NE(key.find("Excel Format=string:Excel 5"), std::string::npos) << key;
}

TEST(SettingsTab, ABarTypedIntoANameListIsTakenOutAtEachKey) {
    SettingsViewer v;
    auto *memo = v.Find<QPlainTextEdit>("Memo1");
    ASSERT_TRUE(memo && memo->isVisible() && memo->isEnabled());
    memo->setFocus();
    // Return starts a fresh last line; the bar typed in "Check|ing" is removed as it arrives,
    // leaving "Checking" and one message. Unlike the viewer settings, a name-list edit enables
    // Apply.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "Check|ing");
    EXPECT_TRUE(memo->toPlainText().endsWith("\nChecking")) << memo->toPlainText().toStdString();
    ASSERT_EQ(v.prompter.shown.size(), 1u);
    EXPECT_EQ(v.prompter.shown[0].text, "| Character not allowed");
    EXPECT_TRUE(v.Find<QPushButton>("Button8")->isEnabled());
}

} // namespace
} // namespace wd
