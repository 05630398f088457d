// The prompt windows as widgets on the offscreen platform: titles, controls, name boxes, and that
// clicks and close boxes reach the timer's state.
#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "timer/process/timer.h"
#include "timer/prompts/ui/prompt_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace wd {
namespace {

class PromptWidgetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_timer_ui";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            app = new QApplication(argc, argv); // lives for the whole program
    }
    PromptWidgetsTest() {
        state.common.CurrentUser = "Ann";
        state.common.settings.CommonFileLocation = dir.Path();
        state.common.settings.AllowDisplayTimer = true;
        for (const char *n : {"zoning", "Bids", "admin"})
            state.common.TaskList.Add(n);
        state.PromptX = 30;
        state.PromptY = 40;
        state.PromptHeight = 135;
        state.promptWindows.Attach(&widgets, &prompter);
        state.promptWindows.CreatePromptWindows();
    }
    QWidget *Task() { return widgets.Window(PromptWindow::Task); }
    template <typename W> W *Find(PromptWindow w, const char *name) {
        W *child = widgets.Window(w)->findChild<W *>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The message box of a prompt window that is open; null when none is.
    QMessageBox *OwnedBox(PromptWindow w) {
        for (QMessageBox *box : widgets.Window(w)->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
        return nullptr;
    }
    void Answer(PromptWindow w, QMessageBox::StandardButton button) {
        QMessageBox *box = OwnedBox(w);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->button(button), nullptr);
        QTest::mouseClick(box->button(button), Qt::LeftButton);
        QApplication::processEvents(); // the closed box is deleted later
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<std::string> Labels(PromptWindow w) {
        std::vector<std::string> texts;
        for (QLabel *l : widgets.Window(w)->findChildren<QLabel *>())
            texts.push_back(l->text().toStdString());
        return texts;
    }

    static inline QApplication *app = nullptr;
    test::TempDir dir;
    FakeClock clock{46000.5};
    Timer state{clock};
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
        // Where the layout's narrow font was drawn; further right or wider where a text needs it.
        EXPECT_EQ(b->y(), c.geometry.y()) << c.name;
        EXPECT_EQ(b->height(), c.geometry.height()) << c.name;
        EXPECT_GE(b->x(), c.geometry.x()) << c.name;
        EXPECT_GE(b->width(), c.geometry.width()) << c.name;
    }
    EXPECT_FALSE(Find<QPushButton>(PromptWindow::Task, "finish")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(PromptWindow::Task, "performAs")->text(), "Ann");

    state.promptWindows.ShowTaskWindow();
    EXPECT_TRUE(Task()->isVisible());
    EXPECT_EQ(Task()->height(), 65 + 70);
    EXPECT_GE(Task()->width(), 518);
    EXPECT_TRUE(state.promptWindows.TaskWindowVisible());

    // WD_SCREENSHOT_DIR=folder keeps pictures of the windows, to look at their layout.
    if (const char *shots = std::getenv("WD_SCREENSHOT_DIR")) {
        state.promptWindows.ShowActivityWindow();
        state.promptWindows.ShowCompletionWindow();
        state.session.DisplayTimerRequested = true;
        state.promptWindows.ShowTimerDisplay();
        for (auto [w, name] :
             {std::pair{PromptWindow::Task, "task"}, std::pair{PromptWindow::Activity, "activity"},
              std::pair{PromptWindow::Completion, "completion"}})
            widgets.Window(w)->grab().save(QString(shots) + "/" + name + ".png");
        widgets.Display()->adjustSize();
        widgets.Display()->grab().save(QString(shots) + "/display.png");
    }
}

// Every text of the three windows is shown whole in its box, in one font, whatever the desktop's
// font family: the layout grows to fit (the Completion window's text ran under its Save button,
// and "Display Timer" got a smaller font than its neighbours).
TEST_F(PromptWidgetsTest, EveryTextFitsItsBoxInOneFont) {
    const QFont desktopFont = QApplication::font();
    for (const char *family : {"", "DejaVu Sans", "DejaVu Sans Mono", "URW Bookman", "Nimbus Sans Narrow"}) {
        SCOPED_TRACE(family);
        QFont font = desktopFont;
        if (*family)
            font.setFamily(family);
        QApplication::setFont(font);
        Timer other{clock};
        other.common.settings.AllowDisplayTimer = true;
        other.PromptHeight = 135;
        PromptWidgets grown{other.promptWindows};
        other.promptWindows.Attach(&grown, &prompter);
        other.promptWindows.CreatePromptWindows();
        other.promptWindows.ShowTaskWindow();
        other.promptWindows.ShowActivityWindow();
        other.promptWindows.ShowCompletionWindow();
        for (PromptWindow w : {PromptWindow::Task, PromptWindow::Activity, PromptWindow::Completion}) {
            QWidget *window = grown.Window(w);
            EXPECT_LE(window->width(), 1366);
            std::vector<QWidget *> texts;
            for (QLabel *l : window->findChildren<QLabel *>())
                texts.push_back(l);
            for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
                texts.push_back(b);
            for (QWidget *t : texts) {
                const QString text = qobject_cast<QLabel *>(t) ? qobject_cast<QLabel *>(t)->text()
                                                               : qobject_cast<QAbstractButton *>(t)->text();
                const QFontMetrics metrics(t->font());
                EXPECT_LE(metrics.horizontalAdvance(text), TextRoom(t)) << text.toStdString();
                EXPECT_LE(metrics.height(), t->height()) << text.toStdString();
                EXPECT_EQ(t->font(), window->font()) << text.toStdString();
                EXPECT_TRUE(window->rect().contains(t->geometry())) << text.toStdString();
                for (QWidget *o : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    EXPECT_TRUE(o == t || !o->geometry().intersects(t->geometry()))
                        << text.toStdString() << " runs under " << o->objectName().toStdString();
            }
        }
        other.promptWindows.Attach(nullptr, nullptr);
    }
    QApplication::setFont(desktopFont);
}

// A timer that has not prompted has built no window (nor loaded what they need); the first one
// shown is built with the view the timer gave before, and a click on it reaches the state.
TEST_F(PromptWidgetsTest, WindowsAreBuiltWhenTheFirstShows) {
    auto built = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "TaskWindow")
                return true;
        return false;
    };
    ASSERT_FALSE(built());
    state.promptWindows.ShowTaskWindow();
    ASSERT_TRUE(built());
    ASSERT_TRUE(Task()->isVisible());
    QComboBox *box = Find<QComboBox>(PromptWindow::Task, "taskName");
    ASSERT_EQ(box->count(), 3);
    box->setEditText("Checking");
    QTest::mouseClick(Find<QPushButton>(PromptWindow::Task, "begin"), Qt::LeftButton);
    EXPECT_EQ(state.session.TaskName, "Checking");
}

TEST_F(PromptWidgetsTest, NameBoxIsSortedAndBeginTakesTheTypedFields) {
    QComboBox *box = Find<QComboBox>(PromptWindow::Task, "taskName");
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "admin");
    EXPECT_EQ(box->itemText(1), "Bids");
    EXPECT_EQ(box->itemText(2), "zoning");
    EXPECT_EQ(box->currentIndex(), -1);

    state.promptWindows.ShowTaskWindow();
    box->setEditText("Checking");
    Find<QLineEdit>(PromptWindow::Task, "performAs")->setText("Bob");
    Find<QPushButton>(PromptWindow::Task, "begin")->click();
    EXPECT_EQ(state.session.TaskName, "Checking");
    EXPECT_EQ(state.common.CurrentUser, "Bob");
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(2), "Checking");
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_FALSE(Find<QPushButton>(PromptWindow::Task, "begin")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(PromptWindow::Task, "finish")->isEnabled());

    Find<QPushButton>(PromptWindow::Task, "cancel")->click();
    EXPECT_FALSE(Task()->isVisible());
    EXPECT_EQ(state.session.TaskStart, 0);
}

TEST_F(PromptWidgetsTest, ARefusedBeginKeepsTheTypedTexts) {
    state.promptWindows.ShowTaskWindow();
    QComboBox *box = Find<QComboBox>(PromptWindow::Task, "taskName");
    box->setEditText("a|b");
    Find<QPushButton>(PromptWindow::Task, "begin")->click();
    QMessageBox *message = OwnedBox(PromptWindow::Task);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Pipe character (|) not allowed.");
    EXPECT_EQ(box->currentText(), "a|b");
    EXPECT_EQ(state.session.TaskName, "");
}

TEST_F(PromptWidgetsTest, CloseBoxesGoToTheTimer) {
    state.promptWindows.ShowTaskWindow();
    Find<QComboBox>(PromptWindow::Task, "taskName")->setEditText("zoning");
    Find<QPushButton>(PromptWindow::Task, "begin")->click();
    state.session.TaskElapsed = 0.001;
    Task()->close();
    Answer(PromptWindow::Task, QMessageBox::Yes);
    EXPECT_TRUE(Task()->isVisible()); // Yes keeps the window for Finish
    EXPECT_EQ(state.session.TaskName, "zoning");
    Task()->close();
    Answer(PromptWindow::Task, QMessageBox::No);
    EXPECT_FALSE(Task()->isVisible());
    EXPECT_EQ(state.session.TaskName, "");

    state.session.ActivityStart = clock.Now();
    state.promptWindows.ShowActivityWindow();
    widgets.Window(PromptWindow::Activity)->close();
    EXPECT_FALSE(widgets.Window(PromptWindow::Activity)->isVisible());
    EXPECT_GT(state.session.ActivityStart, 0); // the idle period stays pending
}

// The prompt windows have a caption, a system menu, a minimize box and a close box, no maximize
// box, and a fixed size (so no window manager offers to resize them).
TEST_F(PromptWidgetsTest, PromptWindowsCanBeMinimizedButNotMaximized) {
    state.promptWindows.ShowTaskWindow();
    state.promptWindows.ShowActivityWindow();
    state.promptWindows.ShowCompletionWindow();
    for (PromptWindow w : {PromptWindow::Task, PromptWindow::Activity, PromptWindow::Completion}) {
        QWidget *window = widgets.Window(w);
        SCOPED_TRACE(window->windowTitle().toStdString());
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
    }
}

// Enter presses the window's default button (Begin, Finish, Save); Escape does what the close box
// does, never Cancel. The keys go to the control that has them, as a user types.
TEST_F(PromptWidgetsTest, EnterPressesTheDefaultButtonAndEscapeIsTheCloseBox) {
    const auto task = PromptWindow::Task, activity = PromptWindow::Activity,
               completion = PromptWindow::Completion;
    state.promptWindows.ShowTaskWindow();
    QLineEdit *taskName = Find<QComboBox>(task, "taskName")->lineEdit();
    QTest::keyClicks(taskName, "zoning");
    QTest::keyClick(taskName, Qt::Key_Return);
    EXPECT_EQ(state.session.TaskName, "zoning");
    EXPECT_GT(state.session.TaskStart, 0);
    // Completion: Escape hides it and the task runs on (Cancel would end it).
    state.promptWindows.ShowCompletionWindow();
    QTest::keyClick(Find<QPushButton>(completion, "continue"), Qt::Key_Escape);
    EXPECT_FALSE(widgets.Window(completion)->isVisible());
    EXPECT_EQ(state.session.TaskName, "zoning");
    // With unsaved task time Escape asks, as the close box does (Cancel drops the task unasked).
    state.promptWindows.ShowTaskWindow();
    state.session.TaskElapsed = 0.001;
    QTest::keyClick(Find<QLineEdit>(task, "taskInfo"), Qt::Key_Escape);
    EXPECT_EQ(state.session.TaskName, "zoning");
    ASSERT_NE(OwnedBox(task), nullptr);
    EXPECT_TRUE(OwnedBox(task)->text().startsWith("You have unsaved Task Time."));
    Answer(task, QMessageBox::Yes);
    EXPECT_TRUE(Task()->isVisible());
    // Completion: Enter saves the task.
    state.promptWindows.ShowCompletionWindow();
    QTest::keyClick(widgets.Window(completion), Qt::Key_Return);
    EXPECT_FALSE(widgets.Window(completion)->isVisible());
    EXPECT_EQ(state.session.TaskName, ""); // written and closed
    EXPECT_EQ(state.session.TaskStart, 0);

    // Activity: Escape only hides the window and the idle period stays pending (Cancel ends it).
    state.session.ActivityStart = clock.Now() - 0.01;
    state.promptWindows.ShowActivityWindow();
    QLineEdit *activityName = Find<QComboBox>(activity, "activityName")->lineEdit();
    QTest::keyClick(activityName, Qt::Key_Escape);
    EXPECT_FALSE(widgets.Window(activity)->isVisible());
    EXPECT_GT(state.session.ActivityStart, 0);
    state.promptWindows.ShowActivityWindow();
    QTest::keyClicks(activityName, "Meeting");
    QTest::keyClick(activityName, Qt::Key_Return);
    EXPECT_EQ(state.session.ActivityStart, 0); // recorded by Finish
    EXPECT_FALSE(widgets.Window(activity)->isVisible());
}

// Messages of a prompt window are owned by it, so they open above it and not under the topmost
// window.
TEST_F(PromptWidgetsTest, MessagesOfAPromptAreOwnedByIt) {
    state.promptWindows.ShowTaskWindow();
    Find<QPushButton>(PromptWindow::Task, "begin")->click();
    QMessageBox *box = OwnedBox(PromptWindow::Task);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Please Enter a Task Name.");
    EXPECT_EQ(box->windowTitle(), "Wendrake - Task Timer");
    EXPECT_EQ(box->window()->parentWidget(), Task());
    Answer(PromptWindow::Task, QMessageBox::Ok);

    state.session.ActivityStart = clock.Now();
    state.promptWindows.ShowActivityWindow();
    Find<QPushButton>(PromptWindow::Activity, "finish")->click();
    box = OwnedBox(PromptWindow::Activity);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Please Enter an Activity.");
    EXPECT_EQ(box->windowTitle(), "Wendrake - Activity Timer");
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(PromptWidgetsTest, DisplayTimerOpensOneBoxAndOkEndsTheRequest) {
    state.promptWindows.ShowTaskWindow();
    Find<QPushButton>(PromptWindow::Task, "displayTimer")->click();
    EXPECT_TRUE(state.session.DisplayTimerRequested);
    state.promptWindows.ShowTimerDisplay();
    state.promptWindows.ShowTimerDisplay();
    QMessageBox *box = widgets.Display();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Wendrake Timer");
    EXPECT_TRUE(box->text().startsWith("No Document"));
    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        boxes += w->objectName() == "TimerDisplay" && w->isVisible();
    EXPECT_EQ(boxes, 1);
    box->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(state.session.DisplayTimerRequested);
}

// Once every window of ours is closed, the prompt gives back its native window and backing store;
// the next show makes a new one, with the typed text and the place as they were. While another
// window of ours (the timer display) is open nothing is given back.
TEST_F(PromptWidgetsTest, AClosedPromptGivesBackItsNativeWindowAndShowsAgainAsItWas) {
    struct Case {
        const char *name;
        bool displayOpen;
        bool released;
    };
    for (const Case &c :
         {Case{"nothing else open", false, true}, Case{"the timer display open", true, false}}) {
        state.promptWindows.ShowTaskWindow();
        QLineEdit *info = Find<QLineEdit>(PromptWindow::Task, "taskInfo");
        info->clear();
        QTest::keyClicks(info, "north wing");
        ASSERT_TRUE(Task()->testAttribute(Qt::WA_WState_Created)) << c.name;
        const QPoint place = Task()->pos();
        if (c.displayOpen) {
            QTest::mouseClick(Find<QPushButton>(PromptWindow::Task, "displayTimer"), Qt::LeftButton);
            state.promptWindows.ShowTimerDisplay();
            ASSERT_NE(widgets.Display(), nullptr) << c.name;
        }
        QTest::keyClick(info, Qt::Key_Escape);
        EXPECT_FALSE(Task()->isVisible()) << c.name;
        QApplication::processEvents();
        EXPECT_EQ(!Task()->testAttribute(Qt::WA_WState_Created), c.released) << c.name;
        EXPECT_EQ(Task()->windowHandle() == nullptr, c.released) << c.name;

        state.promptWindows.ShowTaskWindow();
        EXPECT_TRUE(Task()->isVisible()) << c.name;
        EXPECT_NE(Task()->windowHandle(), nullptr) << c.name;
        EXPECT_EQ(info->text(), "north wing") << c.name;
        EXPECT_EQ(Task()->pos(), place) << c.name;
        if (c.displayOpen)
            widgets.Display()->button(QMessageBox::Ok)->click();
        QTest::keyClick(info, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

} // namespace
} // namespace wd
