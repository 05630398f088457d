/*
 * Builds the main window's Information menu and a window-wide F1 action. Each handler captures ctx
 * by reference, so the context must outlive the window and its menus. Help goes through
 * ctx.openHelp, and web and mail items go through ctx.openUrl via OpenAddress and SendMail. Mail
 * and web items appear only when the install links give an address, and the mail submenu hides
 * when it ends up empty.
 */
#include "viewer/main/window/information_menu.h"

#include "viewer/main/core/viewer_context.h"
#include "viewer/main/window/help_links.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace wd {

namespace {

// A menu item that opens url; left out when the install file names no address for it, so no
// item on show is dead.
void AddLink(QMenu *menu, const QString &caption, ViewerContext &ctx, std::function<std::string()> url) {
    // url is called here only to decide whether the item exists; the click calls it again, so the
    // address opened is the one current at that moment.
    if (url().empty())
        return;
    QAction *a = menu->addAction(caption);
    // With menu as the context object, the connection goes when the menu is destroyed; caption and
    // url are copied into the handler.
    QObject::connect(a, &QAction::triggered, menu,
                     [&ctx, caption, url] { OpenAddress(ctx, caption.toStdString(), url()); });
}

// subject is captured as a bare pointer, which is sound for the string literals passed below
// because they last for the whole program.
void AddMail(QMenu *menu, ViewerContext &ctx, const std::string &address, const char *subject) {
    if (address.empty())
        return;
    QAction *a = menu->addAction(QString::fromStdString(address));
    QObject::connect(a, &QAction::triggered, menu, [&ctx, address, subject] {
        MailMessage m;
        m.Subject = subject;
        m.Recipients = {address};
        // Any nonzero result from SendMail counts as failure and gets an error box that names the
        // address.
        if (SendMail(m, ctx.openUrl) != 0)
            ctx.prompter->ShowMessage("E-Mail Vendor",
                                      "No mail program could open a message to " + address + ".",
                                      MessageIcon::Error);
    });
}

} // namespace

void AddInformationMenu(QMainWindow &window, ViewerContext &ctx, std::function<std::string()> topicForF1) {
    QMenu *info = window.menuBar()->addMenu(QObject::tr("&Information"));
    QAction *about = info->addAction(QObject::tr("About..."));
    QObject::connect(about, &QAction::triggered, &window, [&ctx] {
        ctx.prompter->ShowMessage("About WendrakeView",
                                  std::string("WendrakeView ") + WENDRAKE_VERSION +
                                      "\rTime tracking for drawings and documents",
                                  MessageIcon::Information);
    });
    QAction *contents = info->addAction(QObject::tr("Help Contents"));
    QObject::connect(contents, &QAction::triggered, &window, [&ctx] {
        // openHelp may be unset, and then the item does nothing.
        if (ctx.openHelp)
            ctx.openHelp(kContentsTopic);
    });
    QMenu *mail = info->addMenu(QObject::tr("E-Mail Vendor"));
    AddMail(mail, ctx, ctx.links.SalesMail, "Wendrake Sales Inquiry");
    AddMail(mail, ctx, ctx.links.SupportMail, "Wendrake Support Inquiry");
    // Hidden when both addresses were empty, so the menu never shows an empty "E-Mail Vendor"
    // submenu.
    mail->menuAction()->setVisible(!mail->isEmpty());
    // The user count is read when the link is followed.
    AddLink(info, QObject::tr("Visit Wendrake Web Site"), ctx,
            [&ctx] { return WebSiteUrl(ctx.links, ctx.UserLines.Count()); });
    AddLink(info, QObject::tr("Visit Wendrake Support Forum"), ctx,
            [&ctx] { return SupportForumUrl(ctx.links, ctx.UserLines.Count()); });

    // The action has no menu entry; adding it to the window with WindowShortcut makes F1 fire
    // while any widget in the window has focus.
    auto *f1 = new QAction(&window);
    f1->setObjectName("HelpKey");
    f1->setShortcut(Qt::Key_F1);
    f1->setShortcutContext(Qt::WindowShortcut);
    window.addAction(f1);
    // topicForF1 is asked at each press, so F1 follows whichever section is on show then.
    QObject::connect(f1, &QAction::triggered, &window, [&ctx, topicForF1] {
        const std::string topic = topicForF1();
        if (!topic.empty() && ctx.openHelp)
            ctx.openHelp(topic);
    });
}

} // namespace wd
