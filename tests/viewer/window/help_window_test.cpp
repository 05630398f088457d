// The help window on the started main window: F1 in each section, "Help Contents" through its
// menu, links between topics, Back, Forward, Home and the contents list clicked, addresses outside
// handed to the opener; and the shipped topics checked page by page.
#include "viewer/main/window/help_window.h"

#include "platform/files/paths.h"
#include "platform/ui/qt_prompter.h"
#include "viewer/main/window/help_links.h"
#include "viewer/started_viewer.h"
#include "viewer/text_fit.h"
#include "viewer/user_input.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>

namespace wd {
namespace {

using Texts = std::vector<std::string>;

// The shipped help pages, copied beside the test program by the build.
std::string ShippedHelp() {
    return JoinPath(ProgramFolder(), "Help");
}

// A started, shown viewer whose program folder has the help folder helpFolder (the shipped one
// unless given).
struct HelpViewer {
    explicit HelpViewer(const std::string &helpFolder = ShippedHelp())
        : v({}, {}, [&](test::ViewerInstall &inst, ViewerContext &ctx) {
              std::filesystem::create_directory_symlink(helpFolder, inst.bin + "/Help");
              ctx.openUrl = [this](const std::string &url) {
                  opened.push_back(url);
                  return opens;
              };
          }) {
        v.form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v.form.get()));
    }
    // F1 pressed where the keyboard focus is in the main window.
    void PressF1() {
        v.form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v.form.get()));
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == v.form.get() ? focus : v.form.get(), Qt::Key_F1);
        QApplication::processEvents();
    }
    // The topic the help window shows; empty while it is not on show.
    std::string Shown() const {
        HelpWindow *help = v.form->Help();
        return help && help->isVisible() ? help->CurrentTopic() : std::string();
    }

    Texts opened;
    bool opens = true;
    test::StartedViewer v;
};

// Clicks the link to href in the page on show; false when the page has none.
bool ClickLink(QTextBrowser *browser, const QString &href) {
    QTextDocument *doc = browser->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isAnchor() || f.charFormat().anchorHref() != href)
                continue;
            QTextCursor c(doc);
            c.setPosition(f.position() + f.length() / 2);
            browser->setTextCursor(c);
            browser->ensureCursorVisible();
            const QPoint at = browser->cursorRect(c).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            return true;
        }
    return false;
}

TEST(HelpWindow, F1ShowsTheTopicOfTheOpenSection) {
    HelpViewer h;
    TWendrakeForm &form = *h.v.form;
    const struct {
        Section section;
        const char *tab; // the options page's tab clicked first
        const char *topic;
    } cases[] = {
        {Section::Charts, nullptr, ""}, // no topic: no window
        {Section::Files, nullptr, "Navigation01.htm"},
        {Section::Session, nullptr, "Navigation02.htm"},
        {Section::Reports, nullptr, "Navigation03.htm"},
        {Section::Options, "All Users", "Options01.htm"},
        {Section::Options, "File Types", "Options02.htm"},
        {Section::Options, "Applications", "Options03.htm"},
        {Section::Options, "Settings", "Options04.htm"},
        {Section::Files, nullptr, "Navigation01.htm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.topic);
        if (HelpWindow *help = form.Help())
            help->close();
        QTest::mouseClick(form.SectionButton(c.section), Qt::LeftButton);
        test::SpinUntil([&] { return form.SizeMoveSettled(); });
        if (c.tab) {
            ASSERT_TRUE(test::ClickTab(h.v.options->findChild<QTabWidget *>("PageControl1"), c.tab));
        }
        h.PressF1();
        EXPECT_EQ(h.Shown(), c.topic);
        if (*c.topic) {
            ASSERT_NE(form.Help(), nullptr);
            EXPECT_FALSE(form.Help()->Browser()->toPlainText().isEmpty());
            QListWidgetItem *marked = form.Help()->Contents()->currentItem();
            ASSERT_NE(marked, nullptr) << form.Help()->Contents()->count();
            EXPECT_EQ(marked->data(Qt::UserRole).toString().toStdString(), c.topic);
        }
    }
}

TEST(HelpWindow, HelpContentsOpensTheIntroduction) {
    HelpViewer h;
    ASSERT_TRUE(test::ClickMenuItem(*h.v.form, "Information", "Help Contents"));
    EXPECT_EQ(h.Shown(), kContentsTopic);
    EXPECT_TRUE(h.v.form->Help()->windowTitle().startsWith("WendrakeView Help"));
}

TEST(HelpWindow, LinksBackForwardHomeAndTheContentsList) {
    HelpViewer h;
    ASSERT_TRUE(test::ClickMenuItem(*h.v.form, "Information", "Help Contents"));
    HelpWindow *help = h.v.form->Help();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    auto *back = help->findChild<QToolButton *>("HelpBack");
    auto *forward = help->findChild<QToolButton *>("HelpForward");
    auto *home = help->findChild<QToolButton *>("HelpHome");
    EXPECT_FALSE(back->isEnabled());

    ASSERT_TRUE(ClickLink(help->Browser(), "Navigation02.htm"));
    EXPECT_EQ(h.Shown(), "Navigation02.htm");
    ASSERT_TRUE(ClickLink(help->Browser(), "Contents.htm"));
    EXPECT_EQ(h.Shown(), "Contents.htm");
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(h.Shown(), "Navigation02.htm");
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(h.Shown(), "Introduction.htm");
    ASSERT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(h.Shown(), "Navigation02.htm");
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(h.Shown(), kHelpHomeTopic);

    // The side list: every topic of the contents page, each opening its page when clicked.
    QListWidget *list = help->Contents();
    ASSERT_GE(list->count(), 10);
    for (int row : {list->count() - 1, 1, 0}) {
        const std::string page = list->item(row)->data(Qt::UserRole).toString().toStdString();
        test::ClickRow(list, list->model()->index(row, 0));
        EXPECT_EQ(h.Shown(), page) << row;
    }
    // Its texts fit the window at its first size.
    for (const test::TextMisfit &m : test::TextMisfits(help))
        ADD_FAILURE() << m.where << " \"" << m.text << "\" needs " << m.need << ", has " << m.have;
    for (int row = 0; row < list->count(); ++row) {
        const QString text = list->item(row)->text();
        EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + 8, list->viewport()->width())
            << text.toStdString();
    }
}

// The question at close about options not applied: its Help button opens the topic in a help
// window that takes clicks while the box waits, and the box is still there to answer.
TEST(HelpWindow, TheQuestionBoxsHelpButtonOpensAWindowThatCanBeUsed) {
    HelpViewer h;
    QtPrompter boxes;
    h.v.ctx->prompter = &boxes;
    h.v.ctx->SettingsChanged = true;
    Texts shown;
    bool answered = false;
    QTimer::singleShot(200, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QAbstractButton *help = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "Help")
                help = b;
        ASSERT_NE(help, nullptr);
        QTest::mouseClick(help, Qt::LeftButton);
        QApplication::processEvents();
        shown.push_back(h.Shown());
        HelpWindow *window = h.v.form->Help();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(ClickLink(window->Browser(), "Options04.htm"));
        shown.push_back(h.Shown());
        // The box is answered while the help window stays open.
        ASSERT_TRUE(box->isVisible());
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        answered = true;
    });
    h.v.form->close();
    EXPECT_TRUE(answered);
    EXPECT_EQ(shown, (Texts{"Options05.htm", "Options04.htm"}));
    // The main window's close takes the help window with it, so the program can end.
    EXPECT_FALSE(h.v.form->Help()->isVisible());
}

TEST(HelpWindow, AddressesOutsideGoToTheDesktopAndFilesOutsideAreNotShown) {
    test::TempDir help;
    test::WriteTextFile(help.File("Contents.htm"),
                        "<html><body><a href=\"Links.htm\">Links</a></body></html>");
    test::WriteTextFile(help.File("Links.htm"), "<html><head><title>Links</title></head><body>"
                                                "<p><a href=\"https://w.example/page?a=1\">site</a></p>"
                                                "<p><a href=\"mailto:help@m.example\">mail</a></p>"
                                                "<p><a href=\"file:///etc/passwd\">outside</a></p>"
                                                "<p><a href=\"../Configure/SetUp.ini\">up</a></p>"
                                                "<p><a href=\"Missing.htm\">missing</a></p></body></html>");
    HelpViewer h(help.Path());
    h.v.form->ShowHelp("Links.htm");
    HelpWindow *w = h.v.form->Help();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (const char *href : {"https://w.example/page?a=1", "mailto:help@m.example", "file:///etc/passwd",
                             "../Configure/SetUp.ini", "Missing.htm"}) {
        ASSERT_TRUE(ClickLink(w->Browser(), href)) << href;
        EXPECT_EQ(h.Shown(), "Links.htm") << href;
    }
    EXPECT_EQ(h.opened, (Texts{"https://w.example/page?a=1", "mailto:help@m.example"}));
    EXPECT_TRUE(h.v.prompter.shown.empty());

    h.opens = false;
    ASSERT_TRUE(ClickLink(w->Browser(), "https://w.example/page?a=1"));
    ASSERT_EQ(h.v.prompter.shown.size(), 1u);
    EXPECT_EQ(h.v.prompter.shown[0].caption + ": " + h.v.prompter.shown[0].text,
              "WendrakeView Help: The address could not be opened: https://w.example/page?a=1");

    // A topic that is not installed says so instead of an empty page.
    h.v.form->ShowHelp("::/Navigation01.htm");
    EXPECT_TRUE(w->Browser()->toPlainText().contains("Navigation01.htm"));
}

// A page of the Help folder that is a link to a file outside it is shown neither from the contents
// list nor from a link in a page: one rule for both.
TEST(HelpWindow, TheContentsListAndThePagesKeepToTheHelpFolder) {
    test::TempDir help, outside;
    test::WriteTextFile(outside.File("secret.txt"), "SECRET-LINE");
    std::filesystem::create_symlink(outside.File("secret.txt"), help.File("Secret.htm"));
    test::WriteTextFile(help.File("Contents.htm"), "<html><head><title>Contents</title></head><body>"
                                                   "<p><a href=\"Secret.htm\">Secret</a></p>"
                                                   "<p><a href=\"Plain.htm\">Plain</a></p></body></html>");
    test::WriteTextFile(help.File("Plain.htm"),
                        "<html><head><title>Plain</title></head><body>"
                        "<p>PLAIN-LINE <a href=\"Secret.htm\">on</a></p></body></html>");
    HelpViewer h(help.Path());
    ASSERT_TRUE(test::ClickMenuItem(*h.v.form, "Information", "Help Contents"));
    HelpWindow *w = h.v.form->Help();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QListWidget *list = w->Contents();
    ASSERT_EQ(list->count(), 3);
    struct Case {
        const char *how;
        std::function<void()> click;
    } cases[] = {
        {"contents list", [&] { test::ClickRow(list, list->model()->index(1, 0)); }},
        {"link in a page",
         [&] {
             test::ClickRow(list, list->model()->index(2, 0));
             ASSERT_EQ(h.Shown(), "Plain.htm");
             ASSERT_TRUE(ClickLink(w->Browser(), "Secret.htm"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        c.click();
        EXPECT_FALSE(w->Browser()->toPlainText().contains("SECRET-LINE"));
        EXPECT_NE(h.Shown(), "Secret.htm");
    }
}

// Every topic the viewer asks for, and every page of the Help folder: it is there, each picture it
// shows is a picture that loads, and each link between pages leads to a page that is there.
TEST(HelpWindow, EveryTopicItsPicturesAndItsLinksAreThere) {
    const QDir folder(QString::fromStdString(ShippedHelp()));
    QStringList pages = folder.entryList({"*.htm"}, QDir::Files);
    for (const char *topic : {kContentsTopic, kHelpHomeTopic, "Options05.htm"})
        pages << topic;
    for (Section s : {Section::Files, Section::Session, Section::Reports, Section::Options, Section::Charts})
        for (int tab = 0; tab < 4; ++tab)
            if (!HelpTopicFor(s, tab).empty())
                pages << QString::fromStdString(HelpTopicFor(s, tab));
    pages.removeDuplicates();
    ASSERT_GE(pages.size(), 10);
    for (const QString &page : pages) {
        SCOPED_TRACE(page.toStdString());
        QFile file(folder.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(file.readAll()));
        EXPECT_FALSE(doc.metaInformation(QTextDocument::DocumentTitle).isEmpty());
        int pictures = 0, links = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.isImageFormat()) {
                    ++pictures;
                    const QString name = f.toImageFormat().name();
                    EXPECT_FALSE(QImage(folder.filePath(name)).isNull()) << name.toStdString();
                }
                if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                    const QUrl href(f.anchorHref());
                    if (!href.isRelative())
                        continue;
                    ++links;
                    EXPECT_TRUE(folder.exists(href.path())) << f.anchorHref().toStdString();
                }
            }
        // Every topic shows its part of the window and leads back to the contents.
        if (page != kHelpHomeTopic) {
            EXPECT_GE(pictures, 1);
        }
        EXPECT_GE(links, 1);
    }
}

} // namespace
} // namespace wd
