// The Information menu and F1 on a started main window, with the openers captured.
#include "viewer/main/window/wendrake_form.h"

#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/options/options_form.h"
#include "viewer/started_viewer.h"
#include "viewer/user_input.h"
#include "viewer/viewer_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace wd {
namespace {

// Searches every QAction anywhere under w and matches either the shown text or the objectName. It
// returns the first match in findChildren order, or nullptr when nothing matches, so a caller that
// triggers the result straight away dereferences null on a missing action.
QAction *FindAction(QWidget &w, const QString &text) {
    for (QAction *a : w.findChildren<QAction *>())
        if (a->text() == text || a->objectName() == text)
            return a;
    return nullptr;
}

TEST(InformationMenu, HelpAndLinksGoThroughTheOpeners) {
    test::ViewerInstall inst;
    inst.WriteSetup(
        "LogProgramLocation=" + inst.timer + "\r\nCommonFileLocation=" + inst.common +
        "\r\nPrivacyCode=1\r\n[Links]\r\nWebSite=https://w.example/\r\nSalesMail=sales@m.example\r\n");
    FakeClock clock{46000.5};
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    // Stops the test at once if the globals cannot be set up from the setup file written above,
    // since every later step reads them.
    ASSERT_TRUE(InitViewerGlobals(*ctx));
    std::vector<std::string> topics, urls;
    // Both openers only record their argument into locals that live to the end of the test.
    // openUrl returns true, so the form takes each address as opened and shows no message.
    ctx->openHelp = [&](const std::string &t) { topics.push_back(t); };
    ctx->openUrl = [&](const std::string &u) {
        urls.push_back(u);
        return true;
    };
    ctx->UserLines.Add("Ann=Active|1|8.00|40.00|");
    TWendrakeForm form(*ctx);
    form.FormCreate({});
    TOptionsForm options(*ctx);
    // Gives the form the options page so that F1 can follow which of its tabs is current; the
    // other two pages are left null.
    form.AttachPages(&options, nullptr, nullptr);

    FindAction(form, "HelpKey")->trigger();
    FindAction(form, "Help Contents")->trigger();
    form.SpeedButton1Click(Section::Options);
    options.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(3);
    FindAction(form, "HelpKey")->trigger();
    // The topics come in trigger order: the starting section's topic, the contents page, then the
    // Options topic for tab index 3, which comes out as page 04.
    EXPECT_EQ(topics, (std::vector<std::string>{"Navigation01.htm", "Introduction.htm", "Options04.htm"}));

    FindAction(form, "Visit Wendrake Web Site")->trigger();
    // Without MakerSite in [Links] no forum action exists at all, under either its text or its
    // object name.
    EXPECT_EQ(FindAction(form, "Visit Wendrake Support Forum"), nullptr); // no MakerSite
    FindAction(form, "sales@m.example")->trigger();
    ASSERT_EQ(urls.size(), 2u);
    // Each web address gets "?U1" appended, and the mailto subject is percent-encoded with %20 for
    // its spaces.
    EXPECT_EQ(urls[0], "https://w.example/?U1");
    EXPECT_EQ(urls[1], "mailto:sales@m.example?subject=Wendrake%20Sales%20Inquiry");
}

using Texts = std::vector<std::string>;

// The Information menu as the user opens it: a click on its title in the menu bar.
QMenu *OpenInformation(QMainWindow &window) {
    // The '&' is stripped so that an accelerator marker in the title still matches. The click
    // lands on the centre of the title, and the wait allows up to 2000 ms for the popup. Returns
    // nullptr if no title matches or the popup never shows.
    for (QAction *top : window.menuBar()->actions())
        if (top->text().remove('&') == "Information") {
            QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                              window.menuBar()->actionGeometry(top).center());
            QMenu *popup = top->menu();
            return QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000) ? popup : nullptr;
        }
    return nullptr;
}

// The items a user sees in an open menu: shown and with room on it.
Texts ItemsOnShow(QMenu &menu) {
    // An action counts only if it is visible and the open menu gave it a non-empty rectangle. The
    // order follows menu.actions().
    Texts items;
    for (QAction *a : menu.actions())
        if (a->isVisible() && !menu.actionGeometry(a).isEmpty())
            items.push_back(a->text().toStdString());
    return items;
}

// Exact text only, with no objectName, and only this menu's direct actions, whether hidden or not.
// It therefore finds "E-Mail Vendor" even in cases where the menu does not show it.
QAction *Item(QMenu &menu, const QString &text) {
    for (QAction *a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Starts a viewer whose context gets the given links and an opener that records each URL and
// returns the current value of opens. A test can flip opens between clicks to make opening fail.
struct LinksWindow {
    explicit LinksWindow(const LinkSettings &links)
        : viewer({}, {}, [&](test::ViewerInstall &, ViewerContext &ctx) {
              ctx.links = links;
              ctx.openUrl = [this](const std::string &url) {
                  opened.push_back(url);
                  return opens;
              };
          }) {
        // The window must be exposed before QTest mouse clicks on its menu bar can reach it.
        viewer.form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.form.get()));
    }
    // Opens "E-Mail Vendor" from the Information menu and clicks address in it.
    void MailTo(const QString &address) {
        QMenu *info = OpenInformation(*viewer.form);
        ASSERT_NE(info, nullptr);
        QAction *vendor = Item(*info, "E-Mail Vendor");
        ASSERT_NE(vendor, nullptr);
        QTest::mouseClick(info, Qt::LeftButton, {}, info->actionGeometry(vendor).center());
        QMenu *mail = vendor->menu();
        ASSERT_TRUE(QTest::qWaitFor([mail] { return mail->isVisible(); }, 2000));
        QAction *a = Item(*mail, address);
        ASSERT_NE(a, nullptr);
        QTest::mouseClick(mail, Qt::LeftButton, {}, mail->actionGeometry(a).center());
        // Lets pending events be handled before the caller reads opened or the prompter.
        QApplication::processEvents();
    }
    // Joins caption and text so that each prompt compares as a single string.
    Texts Shown() const {
        Texts texts;
        for (const FakePrompter::Shown &s : viewer.prompter.shown)
            texts.push_back(s.caption + ": " + s.text);
        return texts;
    }

    Texts opened;
    bool opens = true;
    // Declared after opened and opens, so it is constructed last and both already exist when its
    // hook installs the opener that uses them.
    test::StartedViewer viewer;
};

// Each LinkSettings is given as web site, maker site, sales mail, support mail. A mail address of
// either kind shows "E-Mail Vendor" with that address, WebSite adds the site item and MakerSite
// adds the forum item. The vendor action exists in every case, even when it is hidden.
TEST(InformationMenu, ItemsWithoutAnAddressAreLeftOut) {
    const struct {
        LinkSettings links;
        Texts items, mail;
    } cases[] = {
        {{}, {"About...", "Help Contents"}, {}},
        {{"", "", "", "help@m.example"}, {"About...", "Help Contents", "E-Mail Vendor"}, {"help@m.example"}},
        {{"https://w.example/", "", "sales@m.example", ""},
         {"About...", "Help Contents", "E-Mail Vendor", "Visit Wendrake Web Site"},
         {"sales@m.example"}},
        {{"", "https://m.example", "", ""},
         {"About...", "Help Contents", "Visit Wendrake Support Forum"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "web " << c.links.WebSite << ", maker " << c.links.MakerSite << ", sales "
                     << c.links.SalesMail << ", support " << c.links.SupportMail);
        // A fresh window for each case, so no links carry over from the previous one.
        LinksWindow w(c.links);
        QMenu *info = OpenInformation(*w.viewer.form);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(ItemsOnShow(*info), c.items);
        QAction *vendor = Item(*info, "E-Mail Vendor");
        ASSERT_NE(vendor, nullptr);
        Texts mail;
        // The submenu is never opened, so only visibility is read here, not geometry.
        for (QAction *a : vendor->menu()->actions())
            if (a->isVisible())
                mail.push_back(a->text().toStdString());
        EXPECT_EQ(mail, c.mail);
        info->close();
    }
}

// Every address is still recorded when opening fails, because the recorder pushes before it
// returns. The maker site gains "supportbb/?U1", a mail failure names the address rather than the
// URL, and each caption is the clicked item's text.
TEST(InformationMenu, AnAddressThatDoesNotOpenIsReported) {
    LinksWindow w({"https://w.example/", "https://m.example/", "sales@m.example", "help@m.example"});
    w.opens = false;
    ASSERT_TRUE(test::ClickMenuItem(*w.viewer.form, "Information", "Visit Wendrake Web Site"));
    ASSERT_TRUE(test::ClickMenuItem(*w.viewer.form, "Information", "Visit Wendrake Support Forum"));
    w.MailTo("help@m.example");
    EXPECT_EQ(w.opened, (Texts{"https://w.example/?U1", "https://m.example/supportbb/?U1",
                               "mailto:help@m.example?subject=Wendrake%20Support%20Inquiry"}));
    EXPECT_EQ(w.Shown(),
              (Texts{"Visit Wendrake Web Site: The address could not be opened: https://w.example/?U1",
                     "Visit Wendrake Support Forum: The address could not be opened: "
                     "https://m.example/supportbb/?U1",
                     "E-Mail Vendor: No mail program could open a message to help@m.example."}));

    w.opens = true; // opened: nothing to say
    w.viewer.prompter.shown.clear();
    ASSERT_TRUE(test::ClickMenuItem(*w.viewer.form, "Information", "Visit Wendrake Web Site"));
    w.MailTo("sales@m.example");
    // Two more recorded addresses bring the total to five.
    EXPECT_EQ(w.opened.size(), 5u);
    EXPECT_EQ(w.Shown(), Texts{});
}

} // namespace
} // namespace wd

namespace wd {
namespace {

// Widths run through 300 + (i×37) mod 1400 and heights through 200 + (i×53) mod 900; for example,
// i = 1 gives 337×253. Each size is checked after its events are handled, and the deferred startup
// must have finished by the end.
TEST(MainWindowResize, AHundredResizesKeepTheMinimumSizes) {
    test::ViewerInstall inst;
    FakeClock clock{46000.5};
    FakePrompter prompter;
    auto ctx = inst.MakeContext(clock, prompter);
    ASSERT_TRUE(InitViewerGlobals(*ctx));
    TWendrakeForm form(*ctx);
    form.FormCreate({});
    form.show();
    QApplication::processEvents();
    // The calendar's rows and columns follow the pane, so the minimum may shrink; it never
    // grows, and the window is never smaller than it.
    const QSize first = form.minimumSize();
    for (int i = 0; i < 100; ++i) {
        form.resize(300 + (i * 37) % 1400, 200 + (i * 53) % 900);
        QApplication::processEvents();
        ASSERT_GE(form.width(), form.minimumWidth()) << i;
        ASSERT_GE(form.height(), form.minimumHeight()) << i;
        ASSERT_LE(form.minimumHeight(), first.height()) << i;
        ASSERT_LE(form.minimumWidth(), first.width()) << i;
    }
    EXPECT_TRUE(form.DeferredStartupDone());
}

} // namespace
} // namespace wd
