/*
 * Builds the text and addresses the help and Information commands hand out: the F1 topic for the
 * open section, the product site and forum URLs with a user-count query, and mailto: links, plus
 * the texts for mail error codes. MailtoUrl sorts each recipient line by its prefix and
 * percent-encodes every part. SendMail checks what a mailto: can carry before passing the URL to
 * the injected opener. OpenAddress is where a failed open becomes an error box shown through the
 * context's prompter.
 */
#include "viewer/main/window/help_links.h"

#include "platform/text/text.h"

#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace wd {

namespace {

// Adds "?U" and the count without looking for an existing query; for example ("site", 3) gives
// "site?U3".
std::string WithQuery(std::string url, int userCount) {
    return url + "?U" + std::to_string(userCount);
}

// A query value with every delimiter escaped, so "&bcc=" in a subject stays text.
QString Encoded(const std::string &value, const QByteArray &keep = {}) {
    // With keep empty, everything except letters, digits and "-._~" is escaped, so spaces, "&",
    // "=", "?" and "," all become "%xx", and the result is pure ASCII, which makes fromLatin1
    // exact.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value), keep));
}

// An address keeps its "@"; every other delimiter is escaped.
QString Address(const std::string &line) {
    return Encoded(Trim(line), "@");
}

} // namespace

std::string HelpTopicFor(Section open, int optionsTab) {
    switch (open) {
    case Section::Files:
        return "Navigation01.htm";
    case Section::Session:
        return "Navigation02.htm";
    case Section::Reports:
        return "Navigation03.htm";
    case Section::Options:
        // Tabs 0 to 3 map to Options01.htm through Options04.htm; for example, tab 2 gives
        // "Options03.htm". Any other tab gets no topic.
        if (optionsTab >= 0 && optionsTab <= 3)
            return "Options0" + std::to_string(optionsTab + 1) + ".htm";
        return {};
    case Section::Charts:
        return {};
    }
    // Reached only for a Section value outside the five enumerators.
    return {};
}

bool OpenAddress(ViewerContext &ctx, const std::string &caption, const std::string &url) {
    // An unset opener and an opener that returns false both fall through to the error box, which
    // names the address that was tried.
    if (ctx.openUrl && ctx.openUrl(url))
        return true;
    ctx.prompter->ShowMessage(caption, "The address could not be opened: " + url, MessageIcon::Error);
    return false;
}

std::string WebSiteUrl(const LinkSettings &links, int userCount) {
    if (links.WebSite.empty())
        return {};
    // A page on this machine (the installed README) has no server to count users, and a file
    // address with a query names no file for some desktops' openers.
    if (StartsWithText(links.WebSite, "file:"))
        return links.WebSite;
    return WithQuery(links.WebSite, userCount);
}

std::string SupportForumUrl(const LinkSettings &links, int userCount) {
    if (links.MakerSite.empty())
        return {};
    std::string site = links.MakerSite;
    // Trailing slashes are removed so the forum path joins with exactly one; for example, "site//"
    // with 3 users gives "site/supportbb/?U3".
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return WithQuery(site + "/supportbb/", userCount);
}

QUrl MailtoUrl(const MailMessage &m) {
    QStringList to, cc, bcc;
    for (const std::string &line : m.Recipients) {
        // "BCC:" does not start with "CC:", so the order of these tests is harmless; the 3 or 4
        // prefix characters are cut off before the address is trimmed and encoded, and any other
        // line is a To address.
        if (StartsWithText(line, "CC:"))
            cc << Address(line.substr(3));
        else if (StartsWithText(line, "BCC:"))
            bcc << Address(line.substr(4));
        else
            to << Address(line);
    }
    // Each address is encoded before the commas are joined in, so a comma inside an address is
    // escaped and only the joining commas separate addresses.
    QUrlQuery query;
    if (!cc.empty())
        query.addQueryItem("cc", cc.join(','));
    if (!bcc.empty())
        query.addQueryItem("bcc", bcc.join(','));
    if (!m.Subject.empty())
        query.addQueryItem("subject", Encoded(m.Subject));
    if (!m.Body.empty())
        query.addQueryItem("body", Encoded(m.Body));
    QUrl url;
    url.setScheme("mailto");
    // The joined addresses are already percent-encoded, and TolerantMode reads their "%xx"
    // sequences as escapes instead of escaping the "%" again.
    url.setPath(to.join(','), QUrl::TolerantMode);
    url.setQuery(query);
    return url;
}

int SendMail(const MailMessage &m, const UrlOpener &openUrl) {
    // Checked before any URL is built, so a message the opener cannot carry never reaches it.
    if (!m.Attachments.empty() || m.ResolveNames || m.RequestReceipt || !openUrl)
        return kMailNotSupported;
    // A false result from the opener gives the same code as an unsupported field, so a caller
    // cannot tell the two cases apart.
    return openUrl(MailtoUrl(m).toString(QUrl::FullyEncoded).toStdString()) ? 0 : kMailNotSupported;
}

std::string MapiErrorText(int code) {
    // The index is the code itself; entries 0 and 7 are null and have no text.
    static const std::array<const char *, 27> texts = {
        nullptr,
        "User cancelled request",
        "General MAPI failure",
        "Logon failure",
        "Disk full",
        "Insufficient memory",
        "Access denied",
        nullptr,
        "Too many sessions",
        "Too many files open",
        "Too many recipients",
        "Attachment not found",
        "Failed to open attachment",
        "Failed to write attachment",
        "Unknown recipient",
        "Invalid recipient type",
        "No messages",
        "Invalid message",
        "Text too large.",
        "Invalid session",
        "Type not supported",
        "Ambiguous recipient",
        "Message in use",
        "Network failure",
        "Invalid edit fields",
        "Invalid recipients",
        "Not supported",
    };
    // Codes of 0 or below, 7, and 27 or above get the generic text; for example, 26
    // (kMailNotSupported) gives "Not supported", and 7 gives "Unknown Error Code: 7".
    if (code > 0 && code < static_cast<int>(texts.size()) && texts[static_cast<size_t>(code)])
        return texts[static_cast<size_t>(code)];
    return "Unknown Error Code: " + std::to_string(code);
}

} // namespace wd
