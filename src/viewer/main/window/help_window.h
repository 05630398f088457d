// The viewer's help window: the HTML topics of the Help folder beside the program in a text
// browser, the contents page's topics listed at the side, and Back, Forward and Home. Links
// between topics stay in the window; web and mail addresses go to the desktop's programs through
// the context's opener.
#pragma once

#include <QWidget>

#include <string>

class QListWidget;
class QTextBrowser;
class QToolButton;
class QUrl;

namespace wd {

struct ViewerContext;

// The page Home shows and whose links make the side list.
inline constexpr char kHelpHomeTopic[] = "Contents.htm";

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(ViewerContext &ctx, QWidget *parent = nullptr);

    // Shows the window on topic ("Options05.htm" or "::/Options05.htm") and brings it to the front.
    void ShowTopic(const std::string &topic);
    // The file name of the page on show ("Navigation01.htm"); empty before the first.
    std::string CurrentTopic() const;
    QTextBrowser *Browser() const { return browser_; }
    QListWidget *Contents() const { return contents_; }

private:
    std::string HelpFolder() const;
    void FollowLink(const QUrl &link);
    void FillContents();
    void MarkContents(const QString &page);

    ViewerContext &ctx_;
    QTextBrowser *browser_ = nullptr;
    QListWidget *contents_ = nullptr;
    QToolButton *back_ = nullptr, *forward_ = nullptr, *home_ = nullptr;
};

} // namespace wd
