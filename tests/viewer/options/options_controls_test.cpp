// Every control of the options page used as a user does, in the started main window: clicks on
// the tabs, boxes, buttons and list rows, keys in the edits and spin boxes, the mouse over a
// control for its hint; each checks what follows on the page, in the main window or on disk.
#include "components/range_calendar.h"
#include "platform/settings/ini_file.h"
#include "shared/common_state.h"
#include "support/test_support.h"
#include "viewer/options/all_users_tab.h"
#include "viewer/options/list_tabs.h"
#include "viewer/options/options_values.h"
#include "viewer/options/program_discovery.h"
#include "viewer/options/settings_tab.h"
#include "viewer/started_viewer.h"
#include "viewer/user_input.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

struct OptionsViewer : test::StartedViewer {
    // Starts the main window with the given users text, shows it, and clicks the Options section
    // button. It then assigns the discovery places, captured by value so the caller's argument
    // need not outlive the fixture, before clicking the named tab of PageControl1.
    explicit OptionsViewer(const char *tab, DiscoveryPlaces places = {}, const std::string &users = {})
        : StartedViewer(users) {
        form->show();
        QTest::mouseClick(form->SectionButton(Section::Options), Qt::LeftButton);
        // Pending events are processed so the section switch is handled before the page's children
        // are looked up.
        QApplication::processEvents();
        options->discoveryPlaces = [places] { return places; };
        EXPECT_TRUE(test::ClickTab(options->findChild<QTabWidget *>("PageControl1"), tab)) << tab;
    }
    template <typename T> T *Find(const char *name) {
        // A miss records a failure naming the object but lets the test go on with a null result.
        T *w = options->findChild<T *>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    // The first widget of type T whose text is text.
    template <typename T> T *WithText(const QString &text) {
        for (T *w : options->findChildren<T *>())
            if (w->text() == text)
                return w;
        // When no widget matches, the failure names the text that was sought.
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // Button8 is the Apply button, enabled while unapplied changes are pending. Memo3 is the panel
    // that shows the hint for the control under the mouse.
    bool ApplyEnabled() { return Find<QPushButton>("Button8")->isEnabled(); }
    QString Hint() { return Find<QPlainTextEdit>("Memo3")->toPlainText(); }
};

TEST(OptionsControls, SettingsCheckBoxesMarkAChangeAndSetTheirDependents) {
    struct Case {
        const char *box;
        std::vector<const char *> follow; // enabled exactly while box is checked
    } cases[] = {
        {"CheckBox9", {"CheckBox10"}},
        {"CheckBox10", {}},
        {"CheckBox12", {}},
        {"CheckBox1", {}},
        {"CheckBox14", {}},
        {"CheckBox5", {"CheckBox7", "CheckBox8", "CheckBox17", "Memo1"}},
        {"CheckBox7", {}},
        {"CheckBox8", {}},
        {"CheckBox17", {}},
        {"CheckBox6", {"CheckBox13", "Memo2"}},
        {"CheckBox13", {}},
        {"CheckBox18", {}},
    };
    // Each case starts a fresh viewer, so Apply is disabled before the click and any change comes
    // from that one box alone.
    for (const Case &c : cases) {
        OptionsViewer v("Settings");
        auto *box = v.Find<QCheckBox>(c.box);
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << c.box;
        EXPECT_FALSE(v.ApplyEnabled());
        const bool was = box->isChecked();
        test::ClickBox(box);
        EXPECT_NE(box->isChecked(), was) << c.box;
        EXPECT_TRUE(v.ApplyEnabled()) << c.box;
        EXPECT_TRUE(v.ctx->SettingsChanged) << c.box;
        for (const char *name : c.follow)
            EXPECT_EQ(v.Find<QWidget>(name)->isEnabled(), box->isChecked()) << c.box << " -> " << name;
    }
}

TEST(OptionsControls, SettingsSpinBoxesStepByKeyAndKeepTheirFloors) {
    struct Case {
        const char *spin;
        // The cases show the floors and steps: SpinEdit1 stays at 30 on Down and steps by 30 (300
        // to 330), SpinEdit2 stays at 9, SpinEdit9 steps by 1, and SpinEdit5 steps by 5.
        int from, key, want; // key Qt::Key_Up or Key_Down
        const char *echo;    // the echo label's object name, or null
        const char *echoText;
    } cases[] = {
        {"SpinEdit1", 30, Qt::Key_Down, 30, "StaticText3", "  (00:00:30)"},
        {"SpinEdit1", 300, Qt::Key_Up, 330, "StaticText3", "  (00:05:30)"},
        {"SpinEdit2", 9, Qt::Key_Down, 9, "StaticText4", "  (00:09)"},
        {"SpinEdit9", 10, Qt::Key_Up, 11, nullptr, nullptr},
        {"SpinEdit5", 10, Qt::Key_Up, 15, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        OptionsViewer v("Settings");
        auto *spin = v.Find<QSpinBox>(c.spin);
        {
            // Signals are blocked while the start value is set, so only the key press below can
            // mark a change.
            const QSignalBlocker quiet(spin);
            spin->setValue(c.from);
        }
        spin->setFocus();
        QTest::keyClick(spin, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(spin->value(), c.want) << c.spin << " from " << c.from;
        // Apply is expected even where the key leaves the value at its floor, as with 30 staying
        // 30.
        EXPECT_TRUE(v.ApplyEnabled()) << c.spin;
        if (c.echo) {
            // SpinEdit1's echo shows its seconds as hours, minutes and seconds: 330 gives
            // "00:05:30". SpinEdit2's echo shows 9 as "00:09".
            EXPECT_EQ(v.Find<QLabel>(c.echo)->text().toStdString(), c.echoText) << c.spin;
        }
    }
}

TEST(OptionsControls, ApplyWritesWhatWasTypedAndClicked) {
    OptionsViewer v("Settings");
    auto *idle = v.Find<QSpinBox>("SpinEdit1");
    idle->setFocus();
    QTest::keyClick(idle, Qt::Key_Up);
    const int idleValue = idle->value();
    auto *name = v.Find<QLineEdit>("Edit2");
    // selectAll makes the typed "Coffee" replace the current default name instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "Coffee");
    auto *activities = v.Find<QPlainTextEdit>("Memo2");
    activities->setFocus();
    activities->moveCursor(QTextCursor::End);
    QTest::keyClick(activities, Qt::Key_Return);
    // The '|' is refused: the prompter shows "| Character not allowed" once and the memo keeps
    // only "Lunch".
    QTest::keyClicks(activities, "Lunch|");
    EXPECT_TRUE(activities->toPlainText().endsWith("\nLunch")) << activities->toPlainText().toStdString();
    ASSERT_EQ(v.prompter.shown.size(), 1u);
    EXPECT_EQ(v.prompter.shown[0].text, "| Character not allowed");
    auto *apply = v.Find<QPushButton>("Button8");
    ASSERT_TRUE(apply->isEnabled());
    // Apply disables itself and clears SettingsChanged. The idle timer and default activity go to
    // the Timers section of the settings ini, and the activity list goes to ActivityList.txt in
    // the name list folder under CommonFileLocation.
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(v.ctx->SettingsChanged);
    IniFile ini(v.ctx->SettingsIniPath());
    EXPECT_EQ(ini.ReadInteger("Timers", "IdleTimer", 0), idleValue);
    EXPECT_EQ(ini.ReadString("Timers", "ActivityDefault", ""), "Coffee");
    const std::string lists =
        test::ReadTextFile(NameListFolder(v.ctx->common.settings.CommonFileLocation) + "/ActivityList.txt");
    EXPECT_NE(lists.find("Lunch"), std::string::npos) << lists;
}

TEST(OptionsControls, ViewerSettingsTakeEffectAtOnce) {
    OptionsViewer v("Settings");
    // CheckBox4 and CheckBox11 write straight to the viewer's reg values, so the comparison holds
    // right after each click with no Apply.
    test::ClickBox(v.Find<QCheckBox>("CheckBox4"));
    EXPECT_EQ(v.ctx->reg.View_AlwaysPurge, v.Find<QCheckBox>("CheckBox4")->isChecked());
    test::ClickBox(v.Find<QCheckBox>("CheckBox11"));
    EXPECT_EQ(v.ctx->reg.View_PurgePrevious, v.Find<QCheckBox>("CheckBox11")->isChecked());
    EXPECT_FALSE(v.ApplyEnabled()) << "viewer settings need no Apply";

    // "Show Script Maker" once a CAD program is monitored: added on the Applications tab.
    auto *script = v.Find<QCheckBox>("CheckBox16");
    QWidget *maker = v.form->findChild<QWidget *>("ScriptMaker");
    ASSERT_TRUE(maker);
    // The script box starts disabled when no CAD program is monitored. An executable acad.exe is
    // made in the instance folder, pickFile is stubbed to return it, and Button7 is clicked on the
    // Applications tab. The ACAD.EXE case in the applications logic shows such a program enables
    // it.
    if (!script->isEnabled()) {
        EXPECT_TRUE(test::ClickTab(v.options->findChild<QTabWidget *>("PageControl1"), "Applications"));
        ApplicationsTab *apps = v.options->Applications();
        const std::string exe = v.inst.dir.File("acad.exe");
        test::WriteTextFile(exe, "x");
        std::filesystem::permissions(exe, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        apps->pickFile = [&](const QString &) { return exe; };
        QTest::mouseClick(v.Find<QPushButton>("Button7"), Qt::LeftButton);
        EXPECT_TRUE(test::ClickTab(v.options->findChild<QTabWidget *>("PageControl1"), "Settings"));
    }
    ASSERT_TRUE(script->isEnabled());
    // Two clicks check both directions, on and then off again, or the reverse.
    for (int i = 0; i < 2; ++i) {
        test::ClickBox(script);
        EXPECT_EQ(v.ctx->reg.ShowScriptMaker, script->isChecked());
        // The widget's own hidden flag is compared, not whether it is on screen, because the maker
        // belongs to the Files section while Options is showing.
        EXPECT_EQ(!maker->isHidden(), script->isChecked()); // shown with the Files section
    }

    // The two formatting buttons open their dialogs.
    std::vector<std::string> opened;
    // The stub records which dialog each button builds and returns false without running it.
    v.options->Settings()->execDialog = [&](QDialog &d) {
        opened.push_back(d.objectName().toStdString());
        return false;
    };
    QTest::mouseClick(v.Find<QPushButton>("Button9"), Qt::LeftButton);
    QTest::mouseClick(v.Find<QPushButton>("Button10"), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"HtmlSettingsDialog", "PrintSettingsDialog"}));

    EXPECT_EQ(v.options->findChild<QLabel *>("Label11")->text().toStdString(),
              "Settings from:  " + v.ctx->SettingsIniPath());
    // "Display Privacy Code" tells whether a code is set, and back.
    auto *code = v.Find<QLabel>("Label9");
    // Label9 toggles: one click shows the code line, and a second click restores the caption.
    QTest::mouseClick(code, Qt::LeftButton);
    EXPECT_TRUE(code->text().startsWith("Privacy Code: ")) << code->text().toStdString();
    QTest::mouseClick(code, Qt::LeftButton);
    EXPECT_EQ(code->text(), "Display Privacy Code");
}

TEST(OptionsControls, TheMouseOverAControlShowsItsHint) {
    OptionsViewer v("Settings");
    struct Case {
        // Several controls share a hint tag with their captions and echo labels, for example
        // SpinEdit1, "Idle Timer (Seconds)" and StaticText3 all give hint 5.
        const char *name; // object name, or the label's text
        int tag;
    } cases[] = {
        {"CheckBox9", 1},
        {"CheckBox10", 2},
        {"CheckBox12", 3},
        {"CheckBox1", 4},
        {"SpinEdit1", 5},
        {"Idle Timer (Seconds)", 5},
        {"StaticText3", 5},
        {"SpinEdit2", 6},
        {"Focus Latency (Seconds)", 6},
        {"StaticText4", 6},
        {"CheckBox8", 7},
        {"CheckBox5", 8},
        {"CheckBox7", 9},
        {"Memo1", 10},
        {"CheckBox14", 11},
        {"CheckBox6", 12},
        {"CheckBox13", 13},
        {"SpinEdit5", 14},
        {"Activity (Minutes)", 14},
        {"Memo2", 15},
        {"Button8", 16},
        {"SpinEdit9", 19},
        {"Days in Most Recent:", 19},
        {"CheckBox17", 20},
        {"CheckBox18", 21},
    };
    for (const Case &c : cases) {
        // An object name is tried first, and a label with that text is the fallback.
        QWidget *w = v.options->findChild<QWidget *>(c.name);
        if (!w)
            w = v.WithText<QLabel>(c.name);
        ASSERT_TRUE(w) << c.name;
        // A narrow page stands its groups in rows: the control is scrolled into view first.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(p)) {
                scroll->ensureWidgetVisible(w);
                break;
            }
        QTest::mouseMove(w);
        QApplication::processEvents();
        EXPECT_EQ(v.Hint().toStdString(), HintText(c.tag)) << c.name;
        // Off the control, over the page's own ground, the hint goes.
        QTest::mouseMove(v.Find<QWidget>("SettingsTab"), QPoint(2, 2));
        QApplication::processEvents();
        EXPECT_EQ(v.Hint().toStdString(), "") << "after " << c.name;
    }
    // The list tabs' hints.
    for (auto [tab, list, tag] :
         {std::tuple{"File Types", "ListView1", 17}, {"Applications", "ListView3", 18}}) {
        // The list views give their hints on their own tabs: 17 for File Types and 18 for
        // Applications.
        ASSERT_TRUE(test::ClickTab(v.options->findChild<QTabWidget *>("PageControl1"), tab));
        QTest::mouseMove(v.Find<QWidget>(list));
        QApplication::processEvents();
        EXPECT_EQ(v.Hint().toStdString(), HintText(tag)) << list;
    }
}

TEST(OptionsControls, AllUsersDefaultsTakeEffectAtOnce) {
    OptionsViewer v("All Users");
    EXPECT_EQ(v.Find<QPushButton>("PegtopColorBox1")->toolTip(), "Color to assign newly added users");
    // The color picker is stubbed to return 0x00123456 without a dialog, and the click stores it
    // in the default user color.
    v.options->AllUsers()->pickColor = [](uint32_t) { return std::optional<uint32_t>(0x00123456); };
    QTest::mouseClick(v.Find<QPushButton>("PegtopColorBox1"), Qt::LeftButton);
    EXPECT_EQ(v.ctx->reg.DefaultUserColor, 0x00123456u);
    struct Case {
        const char *edit;
        std::string *text;
    } cases[] = {{"MaskEdit1", &v.ctx->reg.DefaultDayHoursText},
                 {"MaskEdit2", &v.ctx->reg.DefaultWeekHoursText}};
    for (const Case &c : cases) {
        auto *edit = v.Find<QDoubleSpinBox>(c.edit);
        const double was = edit->value();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Up);
        char want[32];
        // An Up key steps the hours by 0.25, and the stored text is the new value with two
        // decimals, so 8.00 would become "8.25".
        std::snprintf(want, sizeof want, "%.2f", was + 0.25);
        EXPECT_EQ(*c.text, want) << c.edit;
    }
    // A press on the users' free space puts an hour editor away.
    QWidget *editor = v.form->findChild<QWidget *>("DayHoursEditor");
    ASSERT_TRUE(editor);
    editor->show();
    QWidget *space = v.Find<QWidget>("UsersScrollBox");
    // The press and release fall 3 pixels inside the box's bottom-right corner, which the test
    // takes as free space with no user cell.
    QTest::mousePress(space, Qt::LeftButton, {}, QPoint(space->width() - 3, space->height() - 3));
    QTest::mouseRelease(space, Qt::LeftButton, {}, QPoint(space->width() - 3, space->height() - 3));
    EXPECT_FALSE(editor->isVisible());
}

TEST(OptionsControls, FileTypesAreChosenWithTheMouse) {
    OptionsViewer v("File Types");
    auto *monitored = v.Find<QListWidget>("ListView1");
    auto *known = v.Find<QListWidget>("ListView2");
    ASSERT_GT(known->count(), 10) << "the first visit lists the known extensions";
    EXPECT_EQ(v.Find<QPushButton>("Button1")->toolTip(), "Add to monitored list");
    EXPECT_EQ(v.Find<QPushButton>("Button2")->toolTip(), "Remove from monitored list");
    // The letter filter: one step down from "all" is A.
    auto *filter = v.Find<QSpinBox>("SpinEdit3");
    filter->setFocus();
    // One step down from 26, which shows all, is 25. FilterLetter maps 25 to "a", and the edit
    // shows it as " A".
    QTest::keyClick(filter, Qt::Key_Down);
    EXPECT_EQ(v.Find<QLineEdit>("Edit1")->text(), " A");
    ASSERT_GT(known->count(), 0);
    for (int i = 0; i < known->count(); ++i)
        EXPECT_TRUE(known->item(i)->text().contains(".a")) << known->item(i)->text().toStdString();
    QTest::keyClick(filter, Qt::Key_Up);
    EXPECT_EQ(v.Find<QLineEdit>("Edit1")->text(), "");

    int txt = -1;
    for (int i = 0; i < known->count() && txt < 0; ++i)
        if (known->item(i)->text() == ".txt")
            txt = i;
    ASSERT_GE(txt, 0);
    // The .txt row is selected, and then Button1 adds it. It enters the filter text at once,
    // before Apply.
    test::ClickRow(known, known->model()->index(txt, 0));
    const int before = monitored->count();
    QTest::mouseClick(v.Find<QPushButton>("Button1"), Qt::LeftButton);
    ASSERT_EQ(monitored->count(), before + 1);
    EXPECT_TRUE(v.ApplyEnabled());
    EXPECT_NE(v.ctx->ExtFilterText.find("|.txt|"), std::string::npos);
    int row = -1;
    for (int i = 0; i < monitored->count(); ++i)
        if (monitored->item(i)->text() == ".txt")
            row = i;
    ASSERT_GE(row, 0);
    // Unchecking the monitored row removes "|.txt|" from the filter text straight away, and
    // checking it again puts it back.
    test::ClickListCheck(monitored, row);
    EXPECT_EQ(monitored->item(row)->checkState(), Qt::Unchecked);
    EXPECT_EQ(v.ctx->ExtFilterText.find("|.txt|"), std::string::npos);
    test::ClickListCheck(monitored, row);
    EXPECT_NE(v.ctx->ExtFilterText.find("|.txt|"), std::string::npos);

    // "Browse..." adds the extension of a file the system does not know.
    v.options->FileTypes()->pickFile = [](const QString &) { return std::string("/x/plan.wdzq"); };
    QTest::mouseClick(v.Find<QPushButton>("Button11"), Qt::LeftButton);
    ASSERT_EQ(monitored->count(), before + 2);

    test::ClickRow(monitored, monitored->model()->index(row, 0));
    QTest::mouseClick(v.Find<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_EQ(monitored->count(), before + 1);
    // After removing .txt and applying, the FileExtensions section holds "*.wdzq=1" and has no
    // .txt entry.
    QTest::mouseClick(v.Find<QPushButton>("Button8"), Qt::LeftButton);
    const std::vector<std::string> written =
        IniFile(v.ctx->SettingsIniPath()).ReadSectionValues("FileExtensions");
    EXPECT_NE(std::find(written.begin(), written.end(), "*.wdzq=1"), written.end());
    EXPECT_EQ(std::find(written.begin(), written.end(), "*.txt=1"), written.end());
}

TEST(OptionsControls, ApplicationsAreChosenWithTheMouse) {
    test::TempDir places;
    const std::string apps = places.File("applications"), bin = places.File("bin");
    std::filesystem::create_directories(apps);
    std::filesystem::create_directories(bin);
    test::WriteTextFile(bin + "/librecad", "x");
    std::filesystem::permissions(bin + "/librecad", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string icon = places.File("librecad.png");
    // The picture only has to exist as a loadable image. Its pixels are never set.
    QImage(32, 32, QImage::Format_RGB32).save(QString::fromStdString(icon));
    test::WriteTextFile(apps + "/librecad.desktop",
                        "[Desktop Entry]\nType=Application\nName=LibreCAD\nExec=librecad %f\nIcon=" + icon +
                            "\n");
    // Discovery is limited to this one applications folder and this search path, so exactly the
    // LibreCAD entry is found.
    DiscoveryPlaces where;
    where.applicationFolders = {apps};
    where.searchPath = bin;
    OptionsViewer v("Applications", where);
    auto *monitored = v.Find<QListWidget>("ListView3");
    auto *found = v.Find<QListWidget>("ListView4");
    ASSERT_EQ(found->count(), 1);
    EXPECT_EQ(v.Find<QPushButton>("Button4")->toolTip(), "Add to monitored list");
    EXPECT_EQ(v.Find<QPushButton>("Button5")->toolTip(), "Remove from monitored list");
    EXPECT_TRUE(found->item(0)->text().startsWith("LibreCAD"));
    const int before = monitored->count();
    test::ClickRow(found, found->model()->index(0, 0));
    QTest::mouseClick(v.Find<QPushButton>("Button4"), Qt::LeftButton);
    ASSERT_EQ(monitored->count(), before + 1);
    EXPECT_TRUE(v.ctx->ApplicationsChanged);
    int row = -1;
    for (int i = 0; i < monitored->count(); ++i)
        if (monitored->item(i)->text() == "librecad.exe")
            row = i;
    ASSERT_GE(row, 0);
    // A discovered program is added unchecked, under its Exec name with ".exe" added.
    EXPECT_EQ(monitored->item(row)->checkState(), Qt::Unchecked);
    test::ClickListCheck(monitored, row);
    EXPECT_EQ(monitored->item(row)->checkState(), Qt::Checked);
    QTest::mouseClick(v.Find<QPushButton>("Button8"), Qt::LeftButton);
    EXPECT_EQ(IniFile(v.ctx->SettingsIniPath()).ReadString("Applications", "librecad.exe", ""), "1");
    test::ClickRow(monitored, monitored->model()->index(row, 0));
    QTest::mouseClick(v.Find<QPushButton>("Button5"), Qt::LeftButton);
    EXPECT_EQ(monitored->count(), before);
    QTest::mouseClick(v.Find<QPushButton>("Button8"), Qt::LeftButton);
    // Once the program is removed and Apply is clicked, the key is gone, so the read returns the
    // "none" default.
    EXPECT_EQ(IniFile(v.ctx->SettingsIniPath()).ReadString("Applications", "librecad.exe", "none"), "none");
}

// "Html  Formatting..." and "Printer Formatting..." open dialogs whose title bars hold their
// captions whole.
TEST(OptionsControls, FormattingDialogsHoldTheirCaptions) {
    OptionsViewer v("Settings");
    auto *tab = v.options->findChild<SettingsTab *>();
    ASSERT_TRUE(tab);
    std::vector<std::string> shown;
    tab->execDialog = [&](QDialog &dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QFont title = dialog.font();
        title.setBold(true);
        // The dialog must be at least 100 pixels wider than its caption's width in a bold form of
        // its own font.
        const int need = QFontMetrics(title).horizontalAdvance(dialog.windowTitle()) + 100;
        EXPECT_GE(dialog.width(), need) << dialog.windowTitle().toStdString();
        shown.push_back(dialog.windowTitle().toStdString());
        dialog.hide();
        return false;
    };
    for (const char *button : {"Button9", "Button10"}) {
        auto *b = v.Find<QPushButton>(button);
        ASSERT_TRUE(b->isVisible()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Html Formatting", "Printer Formatting"}));
}

// The discovered list goes by caption (in any letter case) and leaves out the programs whose
// icon cannot be found; "<--" adds the row clicked.
TEST(OptionsControls, DiscoveredProgramsAreSortedAndNeedAnIcon) {
    test::TempDir places;
    const std::string apps = places.File("applications"), bin = places.File("bin");
    std::filesystem::create_directories(apps);
    std::filesystem::create_directories(bin);
    const std::string icon = places.File("icon.png");
    QImage(32, 32, QImage::Format_RGB32).save(QString::fromStdString(icon));
    const struct {
        const char *program, *name;
        // Only zeta, alpha and beta point at a real picture. Mid names an icon that cannot be
        // found, Gone names an absent file, and Broken names a .desktop text file.
        std::string icon;
    } entries[] = {
        {"zeta", "Zeta", icon},
        {"alpha", "alpha", icon},
        {"mid", "Mid", "no-such-icon-anywhere"},
        {"gone", "Gone", places.File("missing.png")},
        {"broken", "Broken", places.File("applications/zeta.desktop")}, // no picture
        {"beta", "Beta", icon},
    };
    for (const auto &e : entries) {
        test::WriteTextFile(bin + "/" + e.program, "x");
        std::filesystem::permissions(bin + "/" + e.program, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        test::WriteTextFile(apps + "/" + e.program + ".desktop",
                            std::string("[Desktop Entry]\nType=Application\nName=") + e.name +
                                "\nExec=" + e.program + "\nIcon=" + e.icon + "\n");
    }
    DiscoveryPlaces where;
    where.applicationFolders = {apps};
    where.searchPath = bin;
    OptionsViewer v("Applications", where);
    auto *found = v.Find<QListWidget>("ListView4");
    std::vector<std::string> shown;
    for (int i = 0; i < found->count(); ++i)
        shown.push_back(found->item(i)->text().toStdString());
    // Sorting ignores letter case: a plain byte order would put "alpha" after "Zeta". Each row is
    // the caption, a line break and the program's ".exe" id in brackets.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"alpha\n(alpha.exe)", "Beta\n(beta.exe)", "Zeta\n(zeta.exe)"}));
    // Row 1 is "Beta", so the add must bring beta.exe into the monitored list.
    test::ClickRow(found, found->model()->index(1, 0));
    QTest::mouseClick(v.Find<QPushButton>("Button4"), Qt::LeftButton);
    auto *monitored = v.Find<QListWidget>("ListView3");
    bool beta = false;
    for (int i = 0; i < monitored->count(); ++i)
        beta = beta || monitored->item(i)->text() == "beta.exe";
    EXPECT_TRUE(beta);
}

} // namespace
} // namespace wd

namespace wd {
namespace {

// Each tab fits the panel of a window as high as the screen: the page never makes the window
// grow past it (it scrolls instead).
TEST(OptionsControls, NoTabMakesTheWindowTaller) {
    OptionsViewer v("All Users");
    // The window is set to 733 pixels high, and its settled size is the ceiling that no tab may
    // push it past. Apply (Button8) must stay visible on each tab.
    v.form->resize(1366, 733);
    test::SpinUntil([&] { return v.form->SizeMoveSettled(); });
    const QSize before = v.form->size();
    EXPECT_LE(before.height(), 733);
    for (const char *tab : {"File Types", "Applications", "Settings", "All Users"}) {
        ASSERT_TRUE(test::ClickTab(v.options->findChild<QTabWidget *>("PageControl1"), tab));
        test::SpinUntil([&] { return v.form->SizeMoveSettled(); });
        EXPECT_LE(v.form->height(), before.height()) << tab;
        EXPECT_LE(v.form->width(), before.width()) << tab;
        EXPECT_TRUE(v.Find<QPushButton>("Button8")->isVisible()) << tab;
    }
}

} // namespace
} // namespace wd

namespace wd {
namespace {

TEST(OptionsControls, ShowRemovedUsersBringsTheirCellsBack) {
    // amy's status is Removed, so her cell stays hidden until the box is checked and is hidden
    // again when it is unchecked.
    OptionsViewer v("All Users", {}, "amy=Removed|255|8.00|40.00|\r\nBob=Active|1|8.00|40.00|\r\n");
    auto shown = [&](const char *name) {
        for (QLabel *l : v.Find<QWidget>("UsersScrollBox")->findChildren<QLabel *>())
            if (l->text() == name && l->isVisible())
                return true;
        return false;
    };
    auto *box = v.Find<QCheckBox>("ShowRemovedUsers");
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(shown("Bob"));
    EXPECT_FALSE(shown("amy"));
    test::ClickBox(box);
    EXPECT_TRUE(shown("amy"));
    test::ClickBox(box);
    EXPECT_FALSE(shown("amy"));
}

// A status change from the user menu writes the users file in its form, merged with what another
// viewer wrote meanwhile: the owner lines first, the users in table order by status group (the
// other viewer's new user after this one's), the other viewer's hours kept, and a line whose status
// the table does not know dropped.
TEST(OptionsControls, AUserMenuCommandWritesTheMergedFileInItsForm) {
    OptionsViewer v("All Users", {},
                    "low=active|clRed|8.00|40.00|\r\nZed=Active|clRed|8.00|40.00|\r\n"
                    "ann=Active|clRed|8.00|40.00|\r\nBob=Inactive|clRed|8.00|40.00|\r\n");
    // Another viewer's write is simulated on disk: Zed's hours become 6.00 and 30.00, and a new
    // user Dee is added.
    test::WriteTextFile(v.ctx->UsersFilePath(),
                        "low=active|clRed|8.00|40.00|\r\nZed=Active|clRed|6.00|30.00|\r\n"
                        "ann=Active|clRed|8.00|40.00|\r\nBob=Inactive|clRed|8.00|40.00|\r\n"
                        "Dee=Active|clBlue|8.00|40.00|\r\n");
    QLabel *ann = nullptr;
    for (QLabel *l : v.Find<QWidget>("UsersScrollBox")->findChildren<QLabel *>())
        if (l->text() == "ann")
            ann = l;
    ASSERT_TRUE(ann && ann->isVisible());
    const QPoint at = ann->rect().center();
    // The context menu event goes straight to ann's label at its center, and the menu that opens
    // is taken as the active popup.
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, ann->mapToGlobal(at));
    QApplication::sendEvent(ann, &e);
    QApplication::processEvents();
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction *deactivate = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == "Deactivate User")
            deactivate = a;
    ASSERT_TRUE(deactivate);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(deactivate).center());
    QApplication::processEvents();
    // The lowercase "active" status of low is unknown, so that line is dropped. The Active group
    // keeps table order with the other viewer's Dee after Zed, and Zed carries the file's 6.00 and
    // 30.00. ann now leads the Inactive group ahead of Bob.
    EXPECT_EQ(test::ReadTextFile(v.ctx->UsersFilePath()),
              "Owner=\r\nOwnerEmail=\r\nZed=Active|clRed|6.00|30.00|\r\nDee=Active|clBlue|8.00|40.00|\r\n"
              "ann=Inactive|clRed|8.00|40.00|\r\nBob=Inactive|clRed|8.00|40.00|\r\n");
}

} // namespace
} // namespace wd
