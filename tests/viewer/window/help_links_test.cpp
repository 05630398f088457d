// Help topics by section, the web links' URLs, mailto: messages and the mail error texts.
#include "viewer/main/window/help_links.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "viewer/main/core/custom_message_box.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace wd {
namespace {

// Each case pairs a section and an options tab with the topic F1 should open, where an empty topic
// means no page at all. Charts has none, and Options tabs outside 0..3 (4 and -1) get none either.
// Session with tab 3 still gives its one page.
TEST(HelpLinks, F1OpensThePageOfTheOpenSection) {
    const struct {
        Section open;
        int tab;
        const char *topic;
    } cases[] = {
        {Section::Files, 0, "Navigation01.htm"},
        {Section::Session, 3, "Navigation02.htm"},
        {Section::Reports, 0, "Navigation03.htm"},
        {Section::Charts, 0, ""},
        {Section::Options, 0, "Options01.htm"},
        {Section::Options, 3, "Options04.htm"},
        {Section::Options, 4, ""},
        {Section::Options, -1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HelpTopicFor(c.open, c.tab), c.topic) << int(c.open) << " " << c.tab;
}

// Options05.htm is added by hand because no section and tab pair returns it. Each collected name
// must be a regular file under ProgramFolder, so a topic renamed without its page fails here.
TEST(HelpLinks, EveryTopicHasItsPageBesideTheProgram) {
    std::vector<std::string> topics = {kContentsTopic, "Options05.htm"};
    for (Section s : {Section::Files, Section::Session, Section::Reports, Section::Options})
        for (int tab = 0; tab < 4; ++tab)
            if (!HelpTopicFor(s, tab).empty())
                topics.push_back(HelpTopicFor(s, tab));
    for (const std::string &t : topics)
        EXPECT_TRUE(IsRegularFile(HelpTopicPath(ProgramFolder(), t))) << t;
}

// A non-empty link base gets "?U" plus the user count appended, and the support forum adds
// "supportbb/?U" to the second field. Empty settings yield an empty URL rather than a bare "?U3".
TEST(HelpLinks, WebLinksCarryTheUserCount) {
    LinkSettings links{"https://wendrake.example/", "https://maker.example/", "", ""};
    EXPECT_EQ(WebSiteUrl(links, 3), "https://wendrake.example/?U3");
    EXPECT_EQ(SupportForumUrl(links, 0), "https://maker.example/supportbb/?U0");
    EXPECT_EQ(WebSiteUrl(LinkSettings{}, 3), "");
    // The installation's own page on this machine is opened as it stands.
    EXPECT_EQ(WebSiteUrl({"file:///usr/share/doc/wendrake/README.md", "", "", ""}, 3),
              "file:///usr/share/doc/wendrake/README.md");
    EXPECT_EQ(SupportForumUrl(LinkSettings{}, 3), "");
}

// The subject's "&bcc=" and the body's "&" and CRLF must come back unchanged from the decoded
// query. Recipients prefixed "cc:" or "Bcc:", in any case and with or without a space, go to their
// own query items. Every other recipient, even one with a comma, joins the path.
TEST(HelpLinks, MailtoKeepsEveryFieldApart) {
    MailMessage m;
    m.Subject = "Wendrake Sales Inquiry &bcc=spy@x.example";
    m.Body = "Line 1\r\nLine 2 & more";
    m.Recipients = {"sales@maker.example", "cc: boss@maker.example", "Bcc:audit@maker.example",
                    "odd,name@x.example"};
    std::string sent;
    // The opener records the URL instead of opening it, and returning true makes SendMail report
    // 0.
    EXPECT_EQ(SendMail(m,
                       [&](const std::string &url) {
                           sent = url;
                           return true;
                       }),
              0);
    // StrictMode rejects the URL if any character that needs encoding was left raw.
    QUrl url(QString::fromStdString(sent), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << sent;
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(QUrl::FullyDecoded).toStdString(), "sales@maker.example,odd,name@x.example");
    QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), m.Subject);
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded).toStdString(), m.Body);
    EXPECT_EQ(q.queryItemValue("cc", QUrl::FullyDecoded), "boss@maker.example");
    EXPECT_EQ(q.allQueryItemValues("bcc", QUrl::FullyDecoded), QStringList{"audit@maker.example"});
    // The raw URL lacking "&bcc=spy" shows the subject's ampersand was percent-encoded, so no
    // second bcc item was smuggled in.
    EXPECT_EQ(sent.find("&bcc=spy"), std::string::npos);
}

// Attachments, a receipt request and name resolution are each refused with kMailNotSupported
// before the opener runs, as opened staying 0 shows. An opener that fails, or none at all, gets
// the same code.
TEST(HelpLinks, WhatAMailtoCannotCarryIsNotSupported) {
    int opened = 0;
    UrlOpener opener = [&](const std::string &) { return ++opened, true; };
    MailMessage m;
    m.Recipients = {"a@b.example"};
    m.Attachments = {"/tmp/x"};
    EXPECT_EQ(SendMail(m, opener), kMailNotSupported);
    m.Attachments.clear();
    m.RequestReceipt = true;
    EXPECT_EQ(SendMail(m, opener), kMailNotSupported);
    m.RequestReceipt = false;
    m.ResolveNames = true;
    EXPECT_EQ(SendMail(m, opener), kMailNotSupported);
    EXPECT_EQ(opened, 0);
    m.ResolveNames = false;
    EXPECT_EQ(SendMail(m, [](const std::string &) { return false; }), kMailNotSupported); // no mail program
    EXPECT_EQ(SendMail(m, nullptr), kMailNotSupported);
}

TEST(HelpLinks, MapiErrorTexts) {
    // Only codes 1, 3, 18 and 26 are checked to have texts. 0, 7, 27 and -2 fall back to "Unknown
    // Error Code: " plus the number.
    EXPECT_EQ(MapiErrorText(1), "User cancelled request");
    EXPECT_EQ(MapiErrorText(3), "Logon failure");
    EXPECT_EQ(MapiErrorText(18), "Text too large.");
    EXPECT_EQ(MapiErrorText(26), "Not supported");
    EXPECT_EQ(MapiErrorText(7), "Unknown Error Code: 7");
    EXPECT_EQ(MapiErrorText(0), "Unknown Error Code: 0");
    EXPECT_EQ(MapiErrorText(27), "Unknown Error Code: 27");
    EXPECT_EQ(MapiErrorText(-2), "Unknown Error Code: -2");
}

} // namespace
} // namespace wd
