// The prompt windows as widgets on the offscreen platform: titles, controls, name boxes, and that
// clicks and close boxes reach the timer's state.
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "timer/timer_state.h"
#include "timer/ui/prompt_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace wd {
namespace {

// Tests the prompt windows by building a timer state on a fake clock, with a temporary folder as
// the common file location, three task names, and a prompt place and height. The fixture attaches
// one PromptWidgets and a FakePrompter to that state's prompt windows and creates them before each
// test. Tests find controls by object name and click them or type into them. They then check the
// visible widgets and the state's session fields, and read what the fake prompter recorded.
class PromptWidgetsTest : public ::testing::Test {
protected:
    // argc and argv are static because QApplication keeps referring to them for as long as it
    // lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_timer_ui";
        static char *argv[] = {name, nullptr};
        // Qt allows only one application object, so one that already exists is reused.
        if (!QApplication::instance())
            app = new QApplication(argc, argv); // lives for the whole program
    }
    PromptWidgetsTest() {
        state.common.CurrentUser = "Ann";
        state.common.settings.CommonFileLocation = dir.Path();
        state.common.settings.AllowDisplayTimer = true;
        // The names are added unsorted and in mixed case, so the name box test can check its
        // order. It expects admin, Bids, zoning, which ignores case; plain byte order would put
        // "Bids" first.
        for (const char *n : {"zoning", "Bids", "admin"})
            state.common.TaskList.Add(n);
        state.PromptX = 30;
        state.PromptY = 40;
        state.PromptHeight = 135;
        // Attach comes before CreatePromptWindows so that the windows are built on these widgets
        // and their messages reach this prompter.
        state.promptWindows.Attach(&widgets, &prompter);
        state.promptWindows.CreatePromptWindows();
    }
    QWidget *Task() { return widgets.Window(PromptWindow::Task); }
    // A missing child fails the test without stopping it and comes back null, so callers that use
    // the result check it with ASSERT first.
    template <typename W> W *Find(PromptWindow w, const char *name) {
        W *child = widgets.Window(w)->findChild<W *>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Texts come in the order findChildren yields the labels, so the expected lists below also fix
    // that order.
    std::vector<std::string> Labels(PromptWindow w) {
        std::vector<std::string> texts;
        for (QLabel *l : widgets.Window(w)->findChildren<QLabel *>())
            texts.push_back(l->text().toStdString());
        return texts;
    }

    static inline QApplication *app = nullptr;
    test::TempDir dir;
    FakeClock clock{46000.5};
    // Members are built in declaration order: clock comes before state and state before widgets,
    // because each takes a reference to the one above it.
    TimerState state{clock};
    PromptWidgets widgets{state.promptWindows};
    FakePrompter prompter;
};

TEST_F(PromptWidgetsTest, WindowsHaveTheirTitlesControlsAndSizes) {
    EXPECT_EQ(Task()->windowTitle(), "Wendrake - Task Timer");
    EXPECT_EQ(widgets.Window(PromptWindow::Activity)->windowTitle(), "Wendrake - Activity Timer");
    EXPECT_EQ(widgets.Window(PromptWindow::Completion)->windowTitle(), "Wendrake - Task Timer, Save Task?");
    EXPECT_EQ(Labels(PromptWindow::Task),
              (std::vector<std::string>{"Enter a Task Name:", "Additional Task Info:", "Perform Task As:"}));
    EXPECT_EQ(Labels(PromptWindow::Activity),
              (std::vector<std::string>{"Enter an Activity Name:", "Additional Activity Info:"}));
    EXPECT_EQ(Labels(PromptWindow::Completion),
              (std::vector<std::string>{"Task is still open. Please select"}));
    struct Control {
        PromptWindow window;
        const char *name, *text;
        QRect geometry;
    };
    // Each row gives a button's object name, its caption and its exact x, y, width and height
    // inside its window.
    for (const Control &c : {Control{PromptWindow::Task, "begin", "Begin", {328, 8, 75, 25}},
                             Control{PromptWindow::Task, "finish", "Finish", {430, 8, 75, 25}},
                             Control{PromptWindow::Task, "cancel", "Cancel", {430, 38, 75, 25}},
                             Control{PromptWindow::Task, "displayTimer", "Display Timer", {430, 68, 75, 25}},
                             Control{PromptWindow::Activity, "finish", "Finish", {430, 8, 75, 25}},
                             Control{PromptWindow::Completion, "save", "Save", {100, 8, 75, 25}},
                             Control{PromptWindow::Completion, "continue", "Continue", {200, 8, 75, 25}},
                             Control{PromptWindow::Completion, "cancel", "Cancel", {300, 8, 75, 25}}}) {
        auto *b = Find<QPushButton>(c.window, c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text().toStdString(), c.text);
        EXPECT_EQ(b->geometry(), c.geometry) << c.name;
    }
    EXPECT_FALSE(Find<QPushButton>(PromptWindow::Task, "finish")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(PromptWindow::Task, "performAs")->text(), "Ann");

    state.promptWindows.ShowTaskWindow();
    EXPECT_TRUE(Task()->isVisible());
    // The shown height is 65 + 70 = 135, the PromptHeight set in the fixture; the width is fixed
    // at 518.
    EXPECT_EQ(Task()->size(), QSize(518, 65 + 70));
    EXPECT_TRUE(state.promptWindows.TaskWindowVisible());

    // WD_SCREENSHOT_DIR=folder keeps pictures of the windows, to look at their layout.
    if (const char *shots = std::getenv("WD_SCREENSHOT_DIR")) {
        state.promptWindows.ShowActivityWindow();
        state.promptWindows.ShowCompletionWindow();
        // Sets the same request flag that the Display Timer button sets in the last test, so the
        // display box opens for its picture.
        state.session.DisplayTimerRequested = true;
        state.promptWindows.ShowTimerDisplay();
        for (auto [w, name] :
             {std::pair{PromptWindow::Task, "task"}, std::pair{PromptWindow::Activity, "activity"},
              std::pair{PromptWindow::Completion, "completion"}})
            widgets.Window(w)->grab().save(QString(shots) + "/" + name + ".png");
        // The message box is sized to its contents before it is grabbed.
        widgets.Display()->adjustSize();
        widgets.Display()->grab().save(QString(shots) + "/display.png");
    }
}

// Every caption of the Task and Activity windows is shown whole in its box, whatever the
// desktop's font (the Completion window's text is cut by its buttons by design).
TEST_F(PromptWidgetsTest, CaptionsFitTheirBoxes) {
    for (PromptWindow w : {PromptWindow::Task, PromptWindow::Activity}) {
        for (QLabel *l : widgets.Window(w)->findChildren<QLabel *>())
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width())
                << l->text().toStdString();
        // Buttons keep 8 pixels for their frame, so a 75-wide button must fit its caption in 67
        // pixels. Checkboxes keep 22 pixels for their indicator.
        for (QPushButton *b : widgets.Window(w)->findChildren<QPushButton *>())
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 8)
                << b->text().toStdString();
        for (QCheckBox *c : widgets.Window(w)->findChildren<QCheckBox *>())
            EXPECT_LE(QFontMetrics(c->font()).horizontalAdvance(c->text()), c->width() - 22)
                << c->text().toStdString();
    }
}

TEST_F(PromptWidgetsTest, NameBoxIsSortedAndBeginTakesTheTypedFields) {
    QComboBox *box = Find<QComboBox>(PromptWindow::Task, "taskName");
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "admin");
    EXPECT_EQ(box->itemText(1), "Bids");
    EXPECT_EQ(box->itemText(2), "zoning");
    // No name is chosen when the window is created, so the edit text starts empty.
    EXPECT_EQ(box->currentIndex(), -1);

    state.promptWindows.ShowTaskWindow();
    box->setEditText("Checking");
    Find<QLineEdit>(PromptWindow::Task, "performAs")->setText("Bob");
    // Begin takes the typed task name into the session and the Perform As text into the current
    // user.
    Find<QPushButton>(PromptWindow::Task, "begin")->click();
    EXPECT_EQ(state.session.TaskName, "Checking");
    EXPECT_EQ(state.common.CurrentUser, "Bob");
    // The new name joins the list in sorted place: from 3 names to 4, with "Checking" at index 2,
    // between "Bids" and "zoning", and selected.
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(2), "Checking");
    EXPECT_EQ(box->currentIndex(), 2);
    // While a task runs only Finish is offered, not a second Begin.
    EXPECT_FALSE(Find<QPushButton>(PromptWindow::Task, "begin")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(PromptWindow::Task, "finish")->isEnabled());

    // Cancel hides the window and clears the task's start time to zero.
    Find<QPushButton>(PromptWindow::Task, "cancel")->click();
    EXPECT_FALSE(Task()->isVisible());
    EXPECT_EQ(state.session.TaskStart, 0);
}

TEST_F(PromptWidgetsTest, ARefusedBeginKeepsTheTypedTexts) {
    state.promptWindows.ShowTaskWindow();
    QComboBox *box = Find<QComboBox>(PromptWindow::Task, "taskName");
    box->setEditText("a|b");
    Find<QPushButton>(PromptWindow::Task, "begin")->click();
    // The refusal goes through the attached FakePrompter, which records one message, and the typed
    // text stays in the box.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Pipe character (|) not allowed.");
    EXPECT_EQ(box->currentText(), "a|b");
    EXPECT_EQ(state.session.TaskName, "");
}

TEST_F(PromptWidgetsTest, CloseBoxesGoToTheTimer) {
    state.promptWindows.ShowTaskWindow();
    Find<QComboBox>(PromptWindow::Task, "taskName")->setEditText("zoning");
    Find<QPushButton>(PromptWindow::Task, "begin")->click();
    // A small nonzero elapsed time gives the close box unsaved time to ask about. Each close then
    // uses the next answer queued in the prompter.
    state.session.TaskElapsed = 0.001;
    prompter.answers = {MessageAnswer::Yes};
    Task()->close();
    EXPECT_TRUE(Task()->isVisible()); // Yes keeps the window for Finish
    EXPECT_EQ(state.session.TaskName, "zoning");
    // No drops the task: the window hides and the task name is cleared.
    prompter.answers = {MessageAnswer::No};
    Task()->close();
    EXPECT_FALSE(Task()->isVisible());
    EXPECT_EQ(state.session.TaskName, "");

    state.session.ActivityStart = clock.Now();
    state.promptWindows.ShowActivityWindow();
    // Closing the Activity window only hides it; its start time is left as it was.
    widgets.Window(PromptWindow::Activity)->close();
    EXPECT_FALSE(widgets.Window(PromptWindow::Activity)->isVisible());
    EXPECT_GT(state.session.ActivityStart, 0); // the idle period stays pending
}

TEST_F(PromptWidgetsTest, DisplayTimerOpensOneBoxAndOkEndsTheRequest) {
    state.promptWindows.ShowTaskWindow();
    Find<QPushButton>(PromptWindow::Task, "displayTimer")->click();
    EXPECT_TRUE(state.session.DisplayTimerRequested);
    state.promptWindows.ShowTimerDisplay();
    // A second call while the box is open must not add another box; the loop below counts the
    // visible ones by object name.
    state.promptWindows.ShowTimerDisplay();
    QMessageBox *box = widgets.Display();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Wendrake Timer");
    EXPECT_TRUE(box->text().startsWith("No Document"));
    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        boxes += w->objectName() == "TimerDisplay" && w->isVisible();
    EXPECT_EQ(boxes, 1);
    // Ok on the display box ends the request that the Display Timer button started.
    box->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(state.session.DisplayTimerRequested);
}

} // namespace
} // namespace wd
