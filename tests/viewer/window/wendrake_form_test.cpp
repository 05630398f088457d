/*
 * Tests of the viewer's main form, each built on a StartedViewer whose context (ctx) holds the
 * settings, key store and line lists, and whose fake prompter records every message shown and
 * answers from a queue set beforehand. Clicking a section button decides which panes and hosted
 * pages show, and the Session section reads enciphered log files from the common folder into the
 * hour grid, user tabs and history tree. Closing runs the save steps, each on its own, writing the
 * key store and the users file; the start-and-close tests then read the stored values back from
 * the key store.
 */
#include "viewer/main/window/wendrake_form.h"

#include "components/range_calendar.h"
#include "platform/files/file_utils.h"
#include "shared/line_cipher.h"
#include "shared/records.h"
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/ok_right_dlg.h"
#include "viewer/main/sheets/script_maker_box.h"
#include "viewer/options/options_form.h"
#include "viewer/reports/reports_form.h"
#include "viewer/started_viewer.h"
#include "viewer/viewer_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

#include "components/hour_grid.h"
#include "viewer/main/core/users.h"

#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <cstdlib>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace wd {
namespace {

using test::StartedViewer;

// A task or activity log that is there but does not read is said by name and reason, not taken
// for a log without records.
TEST(WendrakeForm, TaskAndActivityReportsSayALogThatDoesNotRead) {
    // Each log is paired with the report button that reads it, and each pair gets a fresh viewer,
    // so the folder made for the first log cannot affect the second.
    for (const auto &[file, button] :
         {std::pair{"Tasks.dat", "Button15"}, std::pair{"Activity.dat", "Button16"}}) {
        // A fresh viewer is started with QSize(1366, 768) for each pair, then shown, so the mouse
        // clicks below land on visible buttons.
        StartedViewer v({}, QSize(1366, 768));
        v.form->show();
        const std::string log = v.ctx->SetupCommonFileLocation + "/Session Log/" + file;
        std::filesystem::create_directories(log); // a folder in its place: it cannot be read
        QPushButton *session = v.form->SectionButton(Section::Session);
        // Opening the Session section with a real click is what makes the report buttons
        // reachable; the report button is then found by its object name.
        QTest::mouseClick(session, Qt::LeftButton, {}, session->rect().center());
        auto *report = v.form->findChild<QPushButton *>(button);
        ASSERT_NE(report, nullptr);
        QTest::mouseClick(report, Qt::LeftButton, {}, report->rect().center());
        QApplication::processEvents();
        // If nothing was shown, the folder was taken for an empty or absent log; the expected text
        // is the log's full path, then the reason the read failed.
        ASSERT_FALSE(v.prompter.shown.empty()) << file;
        EXPECT_EQ(v.prompter.shown.back().text, log + " cannot be read: Is a directory.");
    }
}

TEST(WendrakeForm, TaskReportButtonAddsTheSheetAndEnablesFindAndReplace) {
    StartedViewer v;
    // A single fixed salt makes the enciphered task line the same on every run.
    FixedSaltSource salts({1234567});
    const std::string code = v.ctx->common.settings.PrivacyCode;
    // One task record for Ann on 7 May 2024, 0.4 of the way into the day and one twenty-fourth of
    // a day long, enciphered with the installation's privacy code and ended with CRLF.
    ASSERT_TRUE(WriteFileAtomic(
        v.ctx->SetupCommonFileLocation + "/Tasks.dat",
        EncipherNewLine(TaskRecordLine("Ann", "Design", "", EncodeDate(2024, 5, 7) + 0.4, 1.0 / 24), code,
                        salts, LineBreaks::Lf) +
            "\r\n"));
    // The selected week, 6 to 12 May, holds the record; the sheet name carries the range as
    // month-day-year without leading zeros, giving Tasks_5-6-2024_to_5-12-2024.
    v.form->Calendar()->SetSelection(QDate(2024, 5, 6), QDate(2024, 5, 12));
    // Opens the Session section by calling the handler directly instead of clicking, so Button15
    // exists when it is looked up.
    v.form->SpeedButton1Click(Section::Session);
    auto *button = v.form->findChild<QPushButton *>("Button15");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Task Report");
    button->click();
    const Workbook &wb = v.ctx->ShadowWorkbook;
    EXPECT_EQ(wb.Active().name, "Tasks_5-6-2024_to_5-12-2024");
    // Once a task sheet is active in the shadow workbook, Button23 is enabled.
    EXPECT_TRUE(v.form->findChild<QPushButton *>("Button23")->isEnabled());
    // No Activity.dat was written, so the activity report only says so and adds no sheet: the task
    // sheet stays the active one.
    v.form->findChild<QPushButton *>("Button16")->click();
    EXPECT_EQ(v.prompter.shown.back().text, "No recorded activity found.");
    EXPECT_EQ(wb.Active().name, "Tasks_5-6-2024_to_5-12-2024");
}

TEST(WendrakeForm, ScriptMakerGroupHoldsItsControls) {
    StartedViewer v;
    auto *group = v.form->findChild<QGroupBox *>("ScriptMaker");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "AutoCAD Script Maker");
    ASSERT_NE(v.form->ScriptMaker(), nullptr);
    EXPECT_EQ(v.form->ScriptMaker()->parentWidget(), group);
    // All four buttons must be children of the group box itself, not just somewhere on the form.
    for (const char *name : {"Button14", "Button18", "Button19", "Button20"})
        EXPECT_NE(group->findChild<QPushButton *>(name), nullptr) << name;
    // Button20 starts disabled.
    EXPECT_FALSE(group->findChild<QPushButton *>("Button20")->isEnabled());
}

// The closed sections' panels count in the layout until it settles; the window then takes the
// stored size, so a small screen keeps the status bar and the last section button on it.
TEST(WendrakeForm, TakesTheStoredSizeOnceTheLayoutHasSettled) {
    // The form is built by hand instead of through StartedViewer, so the stored height can be
    // compared only after both the deferred startup and the size-and-move settling have finished.
    test::ViewerInstall inst;
    FakeClock clock{EncodeDate(2024, 5, 8) + 0.5};
    FakePrompter prompter;
    std::unique_ptr<ViewerContext> ctx = inst.MakeContext(clock, prompter);
    ASSERT_TRUE(InitViewerGlobals(*ctx));
    TWendrakeForm form(*ctx);
    form.FormCreate({});
    // Read before the layout settles, so an early resize that the form keeps would show up as a
    // mismatch.
    const int stored = ctx->reg.FormHeight;
    test::SpinUntil([&] { return form.DeferredStartupDone() && form.SizeMoveSettled(); });
    EXPECT_EQ(form.height(), stored);
}

TEST(WendrakeForm, StartsWithFilesOpenAndRunsTheSecondStageOnce) {
    StartedViewer v;
    TWendrakeForm &f = *v.form;
    // Right after start the Files section is open, the second startup stage has run, and no
    // settings are marked changed.
    EXPECT_EQ(f.windowTitle(), "Wendrake Viewer");
    EXPECT_EQ(f.OpenSection(), Section::Files);
    EXPECT_TRUE(f.DeferredStartupDone());
    EXPECT_TRUE(v.ctx->PurgePromptEnabled);
    EXPECT_FALSE(v.ctx->SettingsChanged);
    auto *lookUnder = f.findChild<QComboBox *>("LookUnder");
    ASSERT_NE(lookUnder, nullptr);
    QStringList items;
    for (int i = 0; i < lookUnder->count(); ++i)
        items << lookUnder->itemText(i);
    // The filter combo starts with an empty item, then the three patterns.
    EXPECT_EQ(items, (QStringList{"", "*.*", "*.dwg", "*.dxf"}));
    // The extension filter holds the chosen extension between bars.
    EXPECT_EQ(v.ctx->ExtFilterText, "|.dwg|");
    EXPECT_EQ(f.StatusText(3), "Press F1 for help");
    // The current week, Sunday first (2024-05-08 is a Wednesday).
    EXPECT_EQ(f.Calendar()->SelectionStart(), QDate(2024, 5, 5));
    EXPECT_EQ(f.Calendar()->SelectionEnd(), QDate(2024, 5, 11));
    // The viewer starts with exactly one user line.
    ASSERT_EQ(v.ctx->UserLines.Count(), 1);
}

TEST(WendrakeForm, SectionsDecideWhatFillsBothAreas) {
    StartedViewer v;
    TWendrakeForm &f = *v.form;
    struct Case {
        Section section;
        bool explorer, workbook, calendar, history, chart, options, reports;
    } cases[] = {
        {Section::Session, false, true, true, true, false, false, false},
        {Section::Reports, false, true, true, false, false, false, true},
        {Section::Charts, true, false, false, false, true, false, false},
        {Section::Options, true, false, false, false, false, true, false},
        {Section::Files, true, false, true, true, false, false, false},
    };
    // The Files case comes last in the table, so the checks after the loop see the Files section
    // open again.
    for (const Case &c : cases) {
        // processEvents lets each pane's visibility settle before it is read.
        f.SectionButton(c.section)->click();
        QApplication::processEvents();
        const int s = static_cast<int>(c.section);
        EXPECT_EQ(f.OpenSection(), c.section) << s;
        // Exactly one section reports itself open at a time.
        for (Section other :
             {Section::Files, Section::Session, Section::Reports, Section::Charts, Section::Options})
            EXPECT_EQ(f.SectionIsOpen(other), other == c.section) << s;
        EXPECT_EQ(f.FolderTreePane()->isVisible(), c.explorer) << s;
        EXPECT_EQ(f.ThumbnailPane()->isVisible(), c.explorer) << s;
        EXPECT_EQ(f.WorkbookPane()->isVisible(), c.workbook) << s;
        EXPECT_EQ(f.CalendarPane()->isVisible(), c.calendar) << s;
        EXPECT_EQ(f.HistoryPane()->isVisible(), c.history) << s;
        EXPECT_EQ(f.ChartPane()->isVisible(), c.chart) << s;
        EXPECT_EQ(v.options->isVisible(), c.options) << s;
        EXPECT_EQ(v.reports->isVisible(), c.reports) << s;
        if (c.options || c.reports) {
            // The options and reports pages are both hosted in LowerHost, whichever of them is
            // showing.
            EXPECT_EQ((c.options ? static_cast<QWidget *>(v.options.get()) : v.reports.get())->parentWidget(),
                      f.LowerHost());
        }
        // Only an open Files, Session or Reports section has a body; the closed ones show their button.
        const int closed = v.ctx->scaled(23);
        if (c.section != Section::Options) {
            // The open panel must be taller than four closed heights; if scaled(23) gives 23, that
            // is more than 92 pixels.
            EXPECT_GT(f.SectionPanel(c.section)->height(), 4 * closed) << s;
        }
        // Another closed panel, Charts while Files is open and Files otherwise, must be exactly
        // the closed height.
        EXPECT_EQ(f.SectionPanel(c.section == Section::Files ? Section::Charts : Section::Files)->height(),
                  closed);
    }
    EXPECT_TRUE(v.ctx->FilesViewActive);
    EXPECT_FALSE(v.ctx->SessionViewActive);
    EXPECT_TRUE(f.findChild<QAbstractItemView *>("FileList")->isEnabled());
}

TEST(WendrakeForm, SessionAndOptionsSetTheirTexts) {
    StartedViewer v;
    TWendrakeForm &f = *v.form;
    // The No answer turns down the sample-data offer, so the section shows the real Sessions.dat.
    v.prompter.answers = {MessageAnswer::No}; // no sample sessions
    f.SectionButton(Section::Session)->click();
    EXPECT_EQ(f.ViewingFileText(), "Sessions.dat");
    EXPECT_TRUE(v.ctx->SessionViewActive);
    EXPECT_FALSE(v.ctx->FilesViewActive);
    f.SectionButton(Section::Options)->click();
    // Leaving Files for Options turns browsing off: the file list and path combo are disabled and
    // status panel 0 carries the note.
    EXPECT_EQ(f.StatusText(0), "Browsing Disabled");
    EXPECT_FALSE(f.findChild<QAbstractItemView *>("FileList")->isEnabled());
    EXPECT_FALSE(f.findChild<QComboBox *>("PathCombo")->isEnabled());
    // Browsing comes back with the Files section, and the note goes with it.
    f.SectionButton(Section::Files)->click();
    EXPECT_TRUE(f.findChild<QAbstractItemView *>("FileList")->isEnabled());
    EXPECT_EQ(f.StatusText(0), "");
}

TEST(WendrakeForm, SessionSectionShowsOnlyThisInstallationsSessions) {
    StartedViewer v;
    const std::string code = v.ctx->common.settings.PrivacyCode;
    ASSERT_FALSE(code.empty());
    // Four records: two enciphered with the installation's code, one with that code plus "9", and
    // an unreadable line. Only the two with the right code survive, Ann before Zed rather than in
    // file order.
    test::WriteTextFile(v.inst.common + "/Sessions.dat",
                        EncipherLine("Zed46001=(.5000-.5417)|", "0000000001", code) + "\r\n" +
                            EncipherLine("Ann46001=(.3750-.4167)|", "0000000002", code + "9") + "\r\n" +
                            "\x02\x7f\r\n" + EncipherLine("Ann46000=(.3750-.4167)|", "0000000003", code) +
                            "\r\n");
    v.form->SectionButton(Section::Session)->click();
    EXPECT_EQ(v.ctx->SessionLines.Lines(),
              (std::vector<std::string>{"Ann46000=(.3750-.4167)|", "Zed46001=(.5000-.5417)|"}));
}

TEST(WendrakeForm, HelpNoteStaysWholeOnANarrowWindow) {
    StartedViewer v;
    TWendrakeForm &f = *v.form;
    // At the smallest allowed size, status panel 3 must be at least as wide as its size hint and
    // end inside the form, so the help note is neither cut nor pushed off.
    f.resize(kMinFormWidth, kMinFormHeight);
    QApplication::processEvents();
    auto *note = f.findChild<QLabel *>("StatusPanel3");
    ASSERT_NE(note, nullptr);
    EXPECT_GE(note->width(), note->sizeHint().width());
    EXPECT_LE(note->geometry().right(), f.width());
}

TEST(WendrakeForm, OpenSectionClickedAgainChangesNothing) {
    StartedViewer v;
    TWendrakeForm &f = *v.form;
    f.SectionButton(Section::Charts)->click();
    auto *created = f.findChild<QLabel *>("ReportCreated");
    // The label is filled by hand so the test can see whether a second click clears it.
    created->setText("Report Created");
    const QString status = f.StatusText(1);
    // A second click on the open Charts section keeps the panes and status text as they are, yet
    // still empties ReportCreated.
    f.SectionButton(Section::Charts)->click();
    EXPECT_EQ(f.OpenSection(), Section::Charts);
    EXPECT_TRUE(f.ChartPane()->isVisible());
    EXPECT_FALSE(f.CalendarPane()->isVisible());
    EXPECT_EQ(created->text(), ""); // emptied before the check
    EXPECT_EQ(f.StatusText(1), status);
}

TEST(WendrakeForm, OptionsPageIsReHostedNotRebuilt) {
    StartedViewer v;
    TWendrakeForm &f = *v.form;
    f.SectionButton(Section::Options)->click();
    f.SectionButton(Section::Files)->click();
    f.SectionButton(Section::Options)->click();
    // Opening Options twice leaves exactly one options form under LowerHost: the same page is
    // moved back, not made again.
    EXPECT_EQ(f.LowerHost()->findChildren<TOptionsForm *>().size(), 1);
    EXPECT_EQ(v.options->parentWidget(), f.LowerHost());
    EXPECT_TRUE(v.options->isVisible());
}

TEST(WendrakeForm, ThumbnailSplitterSetsTheThumbnailList) {
    StartedViewer v;
    TWendrakeForm &f = *v.form;
    f.resize(1600, 900);
    QApplication::processEvents();
    QSplitter *s = f.ExplorerSplitter();
    // Three explorer panes on a 1600-pixel window; the third one holds the thumbnails.
    s->setSizes({200, 900, 200});
    ASSERT_TRUE(f.Splitter2CanResize());
    const QList<int> before = s->sizes();
    // Down to 1 pixel the splitter still lets the pane resize, but thumbnails go off.
    s->setSizes({before[0], before[1] + before[2] - 1, 1});
    EXPECT_TRUE(f.Splitter2CanResize());
    EXPECT_FALSE(f.ThumbnailActive());
    // At 256 pixels thumbnails come on, and their size is the pane width less 40, i.e. 216 if the
    // splitter keeps 256.
    s->setSizes({before[0], before[1] + before[2] - 256, 256});
    EXPECT_TRUE(f.Splitter2CanResize());
    EXPECT_TRUE(f.ThumbnailActive());
    EXPECT_EQ(f.ThumbnailSize(), s->sizes()[2] - 40);
}

TEST(WendrakeForm, CalendarShowsTheMonthsItsPaneHolds) {
    StartedViewer v;
    TWendrakeForm &f = *v.form;
    f.resize(1600, 1100);
    auto *split = f.findChild<QSplitter *>("MainSplitter");
    split->setSizes({400, 600});
    f.findChild<QSplitter *>("LowerSplitter")->setSizes({420, 900});
    QApplication::processEvents();
    // CalendarPaneLayout works out the month rows and columns from the pane's width and height and
    // the calendar's top; the calendar must show exactly that grid, with at least two rows at
    // these sizes.
    const CalendarGrid g =
        CalendarPaneLayout(f.CalendarPane()->width(), f.CalendarPane()->height(), f.Calendar()->y());
    ASSERT_GE(g.rows, 2);
    EXPECT_EQ(f.Calendar()->MonthRows(), g.rows);
    EXPECT_EQ(f.Calendar()->MonthColumns(), g.columns);
    // With the main splitter's second part cut to 200 pixels, the calendar falls back to one row
    // of months.
    split->setSizes({800, 200});
    QApplication::processEvents();
    EXPECT_EQ(f.Calendar()->MonthRows(), 1);
}

TEST(WendrakeForm, CustomMessageBoxReturnsAnswerAndCheckBox) {
    StartedViewer v;
    std::vector<std::string> opened;
    // Help requests are collected instead of opened, and the fake prompter presses Help in each
    // box, so each case with a topic must open it exactly once.
    v.ctx->openHelp = [&](const std::string &topic) { opened.push_back(topic); };
    v.prompter.pressHelp = true;
    struct Case {
        std::string check, help;
        MessageAnswer answer;
        bool checked;
        MessageIcon icon;
        bool okOnly, result;
    } cases[] = {
        {"", "Options05.htm", MessageAnswer::Yes, false, MessageIcon::Warning, false, true},
        {"", "Options05.htm", MessageAnswer::Cancel, false, MessageIcon::Warning, false, false},
        {"Do not ask again.", "Purge01.htm", MessageAnswer::No, true, MessageIcon::Information, false, false},
        {"Username and Email are Correct", "", MessageAnswer::Ok, false, MessageIcon::Information, true,
         false},
        {"Username and Email are Correct", "", MessageAnswer::Cancel, true, MessageIcon::Information, true,
         true},
    };
    // Both purge flags are set before the loop and checked after it, to show that the box leaves
    // them alone.
    v.ctx->cache.ForcePurge = false;
    v.ctx->PurgePromptEnabled = true;
    for (const Case &c : cases) {
        opened.clear();
        v.prompter.answers = {c.answer};
        v.prompter.checks = {c.checked};
        const CustomBoxResult r = v.form->MakeCustomMessageBox("Cap", "Text", c.check, c.help);
        // In these cases Yes gives true and Cancel or No give false; with the ok-only box Ok gives
        // false and Cancel true. The check box state comes back as the prompter set it.
        EXPECT_EQ(r.result, c.result) << c.check;
        EXPECT_EQ(r.checked, c.checked) << c.check;
        const CustomQuestion &q = v.prompter.customShown.back();
        // Boxes without check text use the warning icon, the rest information; the cases without a
        // help topic are the ok-only ones.
        EXPECT_EQ(q.icon, c.icon);
        EXPECT_EQ(q.okOnly, c.okOnly);
        EXPECT_EQ(opened, c.help.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.help});
    }
    // The box sets no purge flags of its own.
    EXPECT_FALSE(v.ctx->cache.ForcePurge);
    EXPECT_TRUE(v.ctx->PurgePromptEnabled);
}

TEST(WendrakeForm, HelpTopicsAreFilesInTheHelpFolder) {
    // A leading "::/" is dropped and the topic goes under the Help folder.
    EXPECT_EQ(HelpTopicPath("/opt/wv", "::/Options05.htm"), "/opt/wv/Help/Options05.htm");
    EXPECT_EQ(HelpTopicPath("/opt/wv", "Options05.htm"), "/opt/wv/Help/Options05.htm");
    // Only the last name of the topic is kept, so a topic made of parent steps still lands inside
    // the Help folder.
    EXPECT_EQ(HelpTopicPath("/opt/wv", "../../etc/passwd"), "/opt/wv/Help/passwd");
}

TEST(WendrakeForm, CloseWritesTheKeyAndTheUsersFile) {
    StartedViewer v;
    // Nothing was changed, so closing asks nothing, yet still writes both the key file and the
    // users file.
    v.form->close();
    EXPECT_TRUE(v.prompter.customShown.empty()); // nothing changed: nothing asked
    EXPECT_TRUE(IsRegularFile(v.KeyFile()));
    EXPECT_TRUE(IsRegularFile(v.ctx->UsersFilePath()));
    std::optional<RegistryKey> key = v.ctx->keyStore.OpenKeyReadOnly(kMainFormKey);
    ASSERT_TRUE(key);
    // The stored width is the form's width at close, and the filter is stored as its pattern.
    EXPECT_EQ(key->ReadInteger("Form Width"), static_cast<uint32_t>(v.form->width()));
    EXPECT_EQ(key->ReadString("Filter"), "*.dwg");
}

TEST(WendrakeForm, ChangedOptionsAskAndNoStillSaves) {
    // Both answers are tried, each in a fresh viewer: either way exactly one question is asked and
    // both files are saved.
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        StartedViewer v;
        v.ctx->SettingsChanged = true;
        v.prompter.answers = {answer};
        v.form->close();
        ASSERT_EQ(v.prompter.customShown.size(), 1u);
        EXPECT_EQ(v.prompter.customShown[0].caption, "WendrakeView Message");
        EXPECT_NE(v.prompter.customShown[0].text.find("Do you want to save your changes?"),
                  std::string::npos);
        EXPECT_FALSE(v.prompter.customShown[0].helpTopic.empty());
        // Yes applies the changes and clears the flag; No leaves it set yet still saves the rest.
        EXPECT_EQ(v.ctx->SettingsChanged, answer == MessageAnswer::No); // Yes applied them
        EXPECT_TRUE(IsRegularFile(v.KeyFile()));
        EXPECT_TRUE(IsRegularFile(v.ctx->UsersFilePath()));
    }
}

// No one answers at the end of the session: the close steps save without the question, and the
// options' changes stay unapplied.
TEST(WendrakeForm, EndOfSessionSavesWithoutTheQuestion) {
    StartedViewer v;
    v.form->show();
    v.ctx->SettingsChanged = true;
    // Ending the session runs the close steps without asking and hides the form; the option
    // changes stay unapplied.
    v.form->EndSession(SIGTERM);
    EXPECT_TRUE(v.prompter.customShown.empty());
    EXPECT_FALSE(v.form->isVisible());
    EXPECT_TRUE(v.ctx->SettingsChanged);
    EXPECT_TRUE(IsRegularFile(v.KeyFile()));
    EXPECT_TRUE(IsRegularFile(v.ctx->UsersFilePath()));
    v.form->close(); // the steps ran once
    EXPECT_TRUE(v.prompter.customShown.empty());
}

TEST(WendrakeForm, EachCloseStepRunsOnItsOwn) {
    StartedViewer v;
    // The key store's folder cannot be made, and one hours text does not convert.
    test::WriteTextFile(v.inst.dir.File("blocker"), "x");
    v.ctx->keyStore = KeyStore(v.inst.dir.File("blocker") + "/keys");
    v.ctx->reg.DefaultDayHoursText = "eight";
    v.ctx->UserLines.Add("Zed=Active|1|8.00|40.00|");
    v.form->close();
    // Even with the key store failing and an hours text that does not convert, the users file is
    // still written with Zed's line.
    EXPECT_NE(test::ReadTextFile(v.ctx->UsersFilePath()).find("Zed=Active"), std::string::npos);

    StartedViewer w;
    // Only the bad hours text this time: its value is left out of the key while the other values,
    // such as Col8, are still written.
    w.ctx->reg.DefaultDayHoursText = "eight";
    w.form->close();
    std::optional<RegistryKey> key = w.ctx->keyStore.OpenKeyReadOnly(kMainFormKey);
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->ValueExists("Default Day Hours"));
    EXPECT_TRUE(key->ValueExists("Col8"));
}

TEST(WendrakeForm, CloseStoresTheWindowSize) {
    StartedViewer first;
    // Above the window's minimum size, which the laid-out window keeps.
    first.form->resize(1100, 820);
    first.form->close();
    std::optional<RegistryKey> key = first.ctx->keyStore.OpenKeyReadOnly(kMainFormKey);
    ASSERT_TRUE(key);
    // The stored width and height are the ones given by resize, since both are above the minimum
    // size.
    EXPECT_EQ(key->ReadInteger("Form Width"), 1100u);
    EXPECT_EQ(key->ReadInteger("Form Height"), 820u);
}

} // namespace
} // namespace wd

namespace wd {
namespace {

// Pane sizes read back at close are the ones the start applied: a round trip of start and close
// must not creep by a pixel each time.
TEST(WendrakeForm, PaneSizesSurviveStartAndClose) {
    StartedViewer first;
    first.form->resize(1200, 800);
    QApplication::processEvents();
    first.form->close();
    std::optional<RegistryKey> key = first.ctx->keyStore.OpenKeyReadOnly(kMainFormKey);
    ASSERT_TRUE(key);
    // After one start and close at 1200 by 800, the split height reads 150 and the other pane
    // sizes equal the defaults.
    EXPECT_EQ(key->ReadInteger("Split Height"), 150u);
    EXPECT_EQ(key->ReadInteger("History"), static_cast<uint32_t>(ViewerRegValues().History));
    EXPECT_EQ(key->ReadInteger("Tree Width"), static_cast<uint32_t>(ViewerRegValues().TreeWidth));
    EXPECT_EQ(key->ReadInteger("PreviewBar"), static_cast<uint32_t>(ViewerRegValues().PreviewBar));

    // The other split keeps its own size the same way.
    StartedViewer second;
    // The action is found by its text and triggered, switching the viewer to a vertical split.
    for (QAction *a : second.form->findChildren<QAction *>())
        if (a->text() == "Split Vertically")
            a->trigger();
    second.form->resize(1300, 760);
    QApplication::processEvents();
    second.form->close();
    key = second.ctx->keyStore.OpenKeyReadOnly(kMainFormKey);
    ASSERT_TRUE(key);
    // The vertical split is stored by name, with its own width of 350.
    EXPECT_EQ(key->ReadString("Split"), "Vertical");
    EXPECT_EQ(key->ReadInteger("Split Width"), 350u);
}

TEST(WendrakeForm, SessionPaneShowsBarsTabsAndTreeOfTheRange) {
    StartedViewer v;
    const std::string code = v.ctx->common.settings.PrivacyCode;
    // Three records enciphered with the right code: Zed on day 46001, Ann on 46002 with two
    // intervals, and Ann on 46003.
    test::WriteTextFile(v.inst.common + "/Sessions.dat",
                        EncipherLine("Zed46001=(.5000-.5417)|", "0000000001", code) + "\r\n" +
                            EncipherLine("Ann46002=(.3750-.4167)|(.9167-.9583)|", "0000000002", code) +
                            "\r\n" + EncipherLine("Ann46003=(.3750-.4167)|", "0000000003", code) + "\r\n");
    // The range runs over days 46001 and 46002, counted from 30 December 1899.
    v.form->Calendar()->SetSelection(QDate(1899, 12, 30).addDays(46001), QDate(1899, 12, 30).addDays(46002));
    v.form->SectionButton(Section::Session)->click();
    QApplication::processEvents();
    // Records were found, so no sample offer appears.
    EXPECT_TRUE(v.prompter.shown.empty()); // recorded data: no sample offer
    // Users met in the log join the table as Active users, with their cells.
    EXPECT_EQ(FindUserStatusInArray(*v.ctx, "Ann"), "Active");
    EXPECT_TRUE(FindUserInArray(*v.ctx, "Zed"));
    auto *tabs = v.form->findChild<QTabBar *>("UserTabs");
    ASSERT_TRUE(tabs);
    // Three tabs: All Users, Ann, then Zed.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "All Users");
    EXPECT_EQ(tabs->tabText(1), "Ann");
    auto *grid = v.form->findChild<HourGrid *>("HourGrid");
    ASSERT_TRUE(grid);
    // Two grid rows, one per day of the range; the bars are Zed's one and Ann's two on day 46002.
    EXPECT_EQ(grid->RowCount(), 2);
    // Ann's second day is the day after the range: in the tree, not in the grid.
    EXPECT_EQ(grid->Bars().size(), 3u);
    for (const HourGrid::Bar &b : grid->Bars())
        EXPECT_EQ(b.color, QColor(0x9F, 0xE2, 0x04)); // "All Users": the default colour
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    // Ann's tab shows only her two bars inside the range.
    EXPECT_EQ(grid->Bars().size(), 2u);
    auto *tree = v.form->findChild<QTreeView *>("HistoryTree");
    ASSERT_TRUE(tree);
    const QString root = tree->model()->index(0, 0).data().toString();
    EXPECT_TRUE(root.startsWith("Ann  From: ")) << root.toStdString();
    // The tree's first entry is Ann's, with one child under it.
    EXPECT_EQ(tree->model()->rowCount(tree->model()->index(0, 0)), 1);
    grid->resize(800, 300);
    // A picture of the grid is saved only when WENDRAKE_SHOT_DIR is set.
    if (const char *shot = std::getenv("WENDRAKE_SHOT_DIR"))
        grid->grab().save(QString(shot) + "/session.png");
}

TEST(WendrakeForm, SessionPaneOffersSamplesWhenNothingWasRecorded) {
    StartedViewer v;
    double r = 0;
    // The random source climbs by 0.3 from 0.3 and drops back to 0 once it has reached 0.9 or
    // more, so the sample data comes out the same on every run.
    v.form->SetSampleRandom([&r] { return r = r >= 0.9 ? 0 : r + 0.3; });
    v.form->Calendar()->SetSelection(QDate(1899, 12, 30).addDays(46001), QDate(1899, 12, 30).addDays(46005));
    // Yes takes the sample-data offer, which is the one message shown.
    v.prompter.answers = {MessageAnswer::Yes};
    v.form->SectionButton(Section::Session)->click();
    ASSERT_EQ(v.prompter.shown.size(), 1u);
    EXPECT_EQ(v.prompter.shown[0].caption, "Recorded data not found.");
    // The five-day range is filled with 9 sample session lines.
    EXPECT_EQ(v.ctx->SessionLines.Count(), 9);
    EXPECT_EQ(v.form->ViewingFileText(), "No recorded data - viewing sample data");
    EXPECT_EQ(FindUserStatusInArray(*v.ctx, "Sample User1"), "Active");
    // Sample users join the table as Active, yet the users file keeps only its three lines: the
    // samples are not saved.
    EXPECT_EQ(UsersFileLines(*v.ctx).size(), 3u); // owner lines and the viewer's user, no samples
}

TEST(WendrakeForm, FilesPaneShowsEachUsersBarsInTheirColours) {
    StartedViewer v;
    // Three active users with named colours and one inactive user.
    for (const char *l : {"Al=Active|clRed|8|40|", "Bo=Active|clBlue|8|40|", "Cy=Active|clGreen|8|40|",
                          "Di=Inactive|1|8|40|"})
        v.ctx->UserLines.Add(l);
    GetUserProps(*v.ctx);
    const std::string p = v.ctx->common.settings.LinePrefix + "03?";
    v.ctx->HistoryDocPath = "/d/a.dwg";
    // Al has two intervals and Bo one on day 46001, Cy one on 46002, and Di one on 46002; Di's
    // line gives no bar because Di is inactive.
    for (const char *l : {"Al46001=(.3333-.3750)|(.5417-.6250)|", "Bo46001=(.4167-.5000)|",
                          "Cy46002=(.6250-.7083)|", "Di46002=(.3333-.5000)|"})
        v.ctx->CurrentDocLines.Add(p + l);
    v.form->Calendar()->SetSelection(QDate(1899, 12, 30).addDays(46001), QDate(1899, 12, 30).addDays(46003));
    v.form->DisplayHistory(TWendrakeForm::DisplaySender::Calendar);
    auto *tabs = v.form->findChild<QTabBar *>("UserTabs");
    // Di gets no tab, and status panel 3 notes the inactive user.
    ASSERT_EQ(tabs->count(), 4); // All Users, Al, Bo, Cy; Di is inactive
    EXPECT_EQ(v.form->StatusText(3), "One or more users are inactive.");
    auto *grid = v.form->findChild<HourGrid *>("HourGrid");
    ASSERT_EQ(grid->Bars().size(), 4u);
    // Bars[0] and Bars[1] are Al's in red, Bars[2] is Bo's in blue, and Bars[3] is Cy's on the
    // second row.
    EXPECT_EQ(grid->Bars()[0].color, QColor(Qt::red));
    EXPECT_EQ(grid->Bars()[2].color, QColor(Qt::blue));
    EXPECT_EQ(grid->Bars()[3].row, 1);
    grid->resize(800, 120);
    // 8:00 to 9:00 of day one starts right of the day column (9 hours from 8:00 AM by default).
    const QRect first = grid->BarRect(grid->Bars()[0]);
    // Al's first interval, 0.3333 to 0.3750 of a day, is 8:00 to 9:00: it starts at the day
    // column's right edge and spans one column, give or take a pixel.
    EXPECT_EQ(first.left(), HourGrid::kDayColumnWidth);
    EXPECT_NEAR(first.width(), grid->ColumnWidth(), 1);
    if (const char *shot = std::getenv("WENDRAKE_SHOT_DIR"))
        grid->grab().save(QString(shot) + "/files.png");
}

} // namespace
} // namespace wd
