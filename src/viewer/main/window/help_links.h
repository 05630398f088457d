// Help topics, web links and mail to the maker: which page F1 opens, the URLs the Information
// menu opens and the mailto: it hands the desktop's mail program. Opening goes through one
// injectable opener, so tests see every URL.
#pragma once

#include "viewer/main/core/viewer_context.h"

#include <string>
#include <vector>

class QUrl;

namespace wd {

// The help page for F1 in the open section (and the options page's tab); empty for none.
std::string HelpTopicFor(Section open, int optionsTab);
inline constexpr char kContentsTopic[] = "Introduction.htm";

// Opens url through the context's opener; when nothing opens it, a message under caption says so.
bool OpenAddress(ViewerContext &ctx, const std::string &caption, const std::string &url);

// "?U" + user count on the product site; the forum lies under "/supportbb/". Empty without a site.
std::string WebSiteUrl(const LinkSettings &links, int userCount);
std::string SupportForumUrl(const LinkSettings &links, int userCount);

// A mail to send through the desktop's mail program.
struct MailMessage {
    std::string Subject, Body;
    std::vector<std::string> Recipients; // "CC:" and "BCC:" prefixes in any case
    std::vector<std::string> Attachments;
    bool ResolveNames = false;
    bool RequestReceipt = false;
};
// The mailto: URL of a message (only recipients, subject and body travel in one).
QUrl MailtoUrl(const MailMessage &m);
inline constexpr int kMailNotSupported = 26;
// 0 when the mail program was opened; kMailNotSupported for what a mailto: cannot carry
// (attachments, receipts, resolving) or when no mail program opens it.
int SendMail(const MailMessage &m, const UrlOpener &openUrl);
std::string MapiErrorText(int code);

} // namespace wd
