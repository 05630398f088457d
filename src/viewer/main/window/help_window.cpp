/*
 * Shows the HTML pages of the Help folder in a separate top-level window, with a contents list
 * beside a text browser and Back, Forward and Home buttons. The constructor fills the contents
 * list once from the links on the home topic. ShowTopic and FollowLink load a page only after
 * IsHelpPage places it in the Help folder itself, while web and mail links are passed to
 * OpenAddress. Each page load emits sourceChanged, which retitles the window and selects the
 * matching entry through MarkContents; that call blocks the list's signals so the selection does
 * not load the page again. Picking an entry by hand calls ShowTopic with the page stored in the
 * item.
 */
#include "viewer/main/window/help_window.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "viewer/main/core/custom_message_box.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/window/help_links.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>
#include <vector>

namespace wd {

namespace {

constexpr char kHelpCaption[] = "WendrakeView Help";

QToolButton *NavButton(QWidget *parent, const char *name, const QString &text, QStyle::StandardPixmap icon) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    // The icon comes from the parent's style, so the parent must already exist; auto-raise draws
    // the button flat until it is hovered.
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

// The pages a contents page links to, with their link texts, in their order.
std::vector<std::pair<QString, QString>> LinkedPages(const QTextDocument &doc) {
    std::vector<std::pair<QString, QString>> pages;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QUrl href(f.anchorHref());
            // Only relative links with a path and no "#" fragment count, so jumps within a page
            // and absolute web addresses are left out; a page linked twice is listed twice.
            if (f.isAnchor() && href.isRelative() && !href.path().isEmpty() && !href.hasFragment())
                pages.emplace_back(it.fragment().text().trimmed(), href.path());
        }
    return pages;
}

// A page of the Help folder itself: a regular file whose real folder is the Help folder (a link
// out of it leads nowhere). Topics, the contents list and links between pages all ask this.
bool IsHelpPage(const QString &file, const std::string &helpFolder) {
    const QFileInfo page(file);
    // The canonical path resolves symbolic links and "..", so a link inside the folder that points
    // elsewhere compares unequal; it is empty for a missing folder, which the isEmpty test turns
    // into false.
    const QString folder = QFileInfo(QString::fromStdString(helpFolder)).canonicalFilePath();
    return page.isFile() && !folder.isEmpty() && page.canonicalPath() == folder;
}

} // namespace

HelpWindow::HelpWindow(ViewerContext &ctx, QWidget *parent) : QWidget(parent, Qt::Window), ctx_(ctx) {
    setObjectName("HelpWindow");
    setWindowTitle(kHelpCaption);
    back_ = NavButton(this, "HelpBack", tr("Back"), QStyle::SP_ArrowBack);
    forward_ = NavButton(this, "HelpForward", tr("Forward"), QStyle::SP_ArrowForward);
    home_ = NavButton(this, "HelpHome", tr("Home"), QStyle::SP_DirHomeIcon);
    contents_ = new QListWidget(this);
    contents_->setObjectName("HelpContents");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("HelpBrowser");
    // Links are followed here: a topic stays in the window, an address outside goes to the desktop.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addWidget(home_);
    buttons->addStretch();
    auto *split = new QSplitter(this);
    split->addWidget(contents_);
    split->addWidget(browser_);
    split->setStretchFactor(1, 1);
    // Starting widths in pixels; the stretch factor of 1 gives any extra width to the browser
    // alone.
    split->setSizes({190, 770});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    resize(960, 600);

    // Both buttons start disabled; from then on, backwardAvailable and forwardAvailable keep them
    // in step with the browser's history.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home_, &QToolButton::clicked, this, [this] { ShowTopic(kHelpHomeTopic); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    // Because setOpenLinks is false, the browser loads nothing by itself, and every click arrives
    // here instead.
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
    // Sent before source() gives the new page.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl &page) {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QString(kHelpCaption) : QString(kHelpCaption) + " - " + title);
        // Matched against the page paths stored in the items; a page with no entry clears the
        // selection.
        MarkContents(page.fileName());
    });
    // The list's own signals are blocked during MarkContents, so only a selection made by hand
    // gets here and loads a page.
    connect(contents_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            ShowTopic(item->data(Qt::UserRole).toString().toStdString());
    });
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // Filled once here, so pages added to the Help folder later are not listed in this window.
    FillContents();
}

std::string HelpWindow::HelpFolder() const {
    return HelpFolderPath(ctx_.ViewerProgramFolder);
}

void HelpWindow::ShowTopic(const std::string &topic) {
    const std::string path = HelpTopicPath(ctx_.ViewerProgramFolder, topic);
    // A missing topic, or one outside the Help folder, gets an inline note instead; both names are
    // HTML-escaped so a "<" in them shows as text.
    if (IsHelpPage(QString::fromStdString(path), HelpFolder())) {
        browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    } else {
        browser_->setHtml(tr("<p>The help page <b>%1</b> is not in %2.</p>")
                              .arg(QString::fromStdString(ExtractFileName(path)).toHtmlEscaped(),
                                   QString::fromStdString(HelpFolder()).toHtmlEscaped()));
        // Clears the selection, since no contents entry belongs to the note.
        MarkContents({});
    }
    // The size is clipped to the screen's free area only while the window is hidden, so a size the
    // user set on a shown window is kept; for example, 960×600 on a free area of 800×600 becomes
    // 800×600.
    if (!isVisible()) {
        if (const QScreen *screen = this->screen())
            resize(size().boundedTo(screen->availableGeometry().size()));
        show();
    }
    // Help asked for from a modal box (the question box's Help button) belongs to the box while
    // it waits, so both take clicks: the window is not blocked by the box and blocks nothing.
    QWidget *modal = QApplication::activeModalWidget();
    QWidget *owner = modal && modal != this ? modal : parentWidget();
    // Set again on each call so the owner follows whichever modal box or parent is asking now;
    // both native handles are needed, and this window has one once shown.
    if (windowHandle() && owner && owner->window()->windowHandle())
        windowHandle()->setTransientParent(owner->window()->windowHandle());
    raise();
    activateWindow();
}

std::string HelpWindow::CurrentTopic() const {
    const QUrl source = browser_->source();
    // A source that is not a local file gives an empty topic.
    return source.isLocalFile() ? ExtractFileName(source.toLocalFile().toStdString()) : std::string();
}

void HelpWindow::FollowLink(const QUrl &link) {
    // Resolved against the page shown, so a relative link such as "Options02.htm" from
    // Options01.htm becomes the full file path of its sibling in the same folder.
    const QUrl target = browser_->source().resolved(link);
    // Lower-cased so that "HTTP:" or "MailTo:" is handled the same way.
    const QString scheme = target.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        OpenAddress(ctx_, kHelpCaption, target.toString(QUrl::FullyEncoded).toStdString());
        return;
    }
    // Other schemes are ignored without a message, as are local files outside the Help folder.
    if (!target.isLocalFile())
        return;
    if (IsHelpPage(target.toLocalFile(), HelpFolder()))
        browser_->setSource(target);
}

void HelpWindow::FillContents() {
    QFile file(QString::fromStdString(HelpTopicPath(ctx_.ViewerProgramFolder, kHelpHomeTopic)));
    // Without a readable home topic the contents list stays empty, with no message.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // This document is never shown; it is used only to read the title and links of the home topic.
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    auto add = [this](const QString &text, const QString &page) {
        auto *item = new QListWidgetItem(text, contents_);
        item->setData(Qt::UserRole, page);
    };
    // The home topic is listed first, under its page title; a page without a title gives an entry
    // with empty text.
    add(doc.metaInformation(QTextDocument::DocumentTitle), kHelpHomeTopic);
    for (const auto &[text, page] : LinkedPages(doc))
        add(text, page);
}

void HelpWindow::MarkContents(const QString &page) {
    // Blocked so that setting the row does not emit currentItemChanged, which would call ShowTopic
    // and reload the page.
    const QSignalBlocker block(contents_);
    for (int i = 0; i < contents_->count(); ++i)
        if (contents_->item(i)->data(Qt::UserRole).toString().compare(page, Qt::CaseInsensitive) == 0) {
            contents_->setCurrentRow(i);
            return;
        }
    contents_->setCurrentRow(-1);
}

} // namespace wd
