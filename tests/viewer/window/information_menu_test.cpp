// The Information menu and F1 on a started main window, with the openers captured.
#include "viewer/main/window/wendrake_form.h"

#include "support/fake_clock.h"
#include "support/fake_prompter.h"
#include "viewer/main/core/viewer_startup.h"
#include "viewer/options/options_form.h"
#include "viewer/viewer_fixture.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace wd {
namespace {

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
    ASSERT_TRUE(InitViewerGlobals(*ctx));
    std::vector<std::string> topics, urls;
    ctx->openHelp = [&](const std::string &t) { topics.push_back(t); };
    ctx->openUrl = [&](const std::string &u) {
        urls.push_back(u);
        return true;
    };
    ctx->UserLines.Add("Ann=Active|1|8.00|40.00|");
    TWendrakeForm form(*ctx);
    form.FormCreate({});
    TOptionsForm options(*ctx);
    form.AttachPages(&options, nullptr, nullptr);

    FindAction(form, "HelpKey")->trigger();
    FindAction(form, "Help Contents")->trigger();
    form.SpeedButton1Click(Section::Options);
    options.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(3);
    FindAction(form, "HelpKey")->trigger();
    EXPECT_EQ(topics, (std::vector<std::string>{"Navigation01.htm", "Introduction.htm", "Options04.htm"}));

    FindAction(form, "Visit Wendrake Web Site")->trigger();
    EXPECT_FALSE(FindAction(form, "Visit Wendrake Support Forum")->isEnabled());
    FindAction(form, "sales@m.example")->trigger();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "https://w.example/?U1");
    EXPECT_EQ(urls[1], "mailto:sales@m.example?subject=Wendrake%20Sales%20Inquiry");
}

} // namespace
} // namespace wd

namespace wd {
namespace {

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
