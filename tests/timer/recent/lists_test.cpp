/*
 * Tests the parsers that turn recent-file lists into local paths: file URIs, the XBEL
 * recently-used list, KDE desktop entries, INI and XML settings, and Wine user.reg MRU keys. Each
 * test hands a literal text straight to one parser and checks the paths it returns and their
 * order. Input that should give nothing expects an empty path, an empty list or a false result.
 */
#include "timer/recent/lists.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

TEST(RecentListsTest, FileUrisBecomeLocalPaths) {
    // An empty expected path means the URI is refused: another host, a broken escape, an escaped
    // NUL, or another scheme. A localhost host and an uppercase scheme are accepted, and a query
    // after the path is dropped.
    struct Case {
        const char *uri, *path;
    } cases[] = {
        {"file:///home/u/plan.dxf", "/home/u/plan.dxf"},
        {"file:///home/u/my%20plan%C3%A9.dxf", "/home/u/my plan\xC3\xA9.dxf"},
        {"FILE://localhost/home/u/a.dwg", "/home/u/a.dwg"},
        {"file://server/share/a.dwg", ""}, // another host
        {"file:///home/u/a%2.dwg", ""},    // broken escape
        {"file:///home/u/a%00.dwg", ""},   // a NUL would shorten the name
        {"https://example.org/a.dwg", ""},
        {"file:///home/u/a.dwg?x=1", "/home/u/a.dwg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileUriToPath(c.uri), c.path) << c.uri;
}

TEST(RecentListsTest, TheRecentFilesListIsReadNewestFirst) {
    // The file holds the older bookmark first; the https bookmark is dropped. The newer one has
    // fractional seconds in its modified stamp.
    const std::string xbel = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">
  <bookmark href="file:///p/old.dxf" added="2026-01-01T10:00:00Z" modified="2026-01-01T10:00:00Z" visited="2026-01-01T10:00:00Z">
    <info><metadata owner="http://freedesktop.org"><bookmark:applications>
      <bookmark:application name="librecad" exec="'librecad %u'" modified="2026-01-01T10:00:00Z" count="1"/>
    </bookmark:applications></metadata></info>
  </bookmark>
  <bookmark href="file:///p/new%20one.dxf" added="2026-02-01T10:00:00Z" modified="2026-02-01T10:00:00.123456Z" visited="2026-02-01T10:00:00Z"/>
  <bookmark href="https://example.org/x.dxf" modified="2026-03-01T10:00:00Z"/>
</xbel>)";
    auto entries = ParseRecentlyUsedXbel(xbel);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Path, "/p/new one.dxf");
    EXPECT_EQ(entries[1].Path, "/p/old.dxf");
    // The second bookmark's later modified stamp puts it first, so When orders newest first.
    EXPECT_GT(entries[0].When, entries[1].When);
    ASSERT_EQ(entries[1].Apps.size(), 1u);
    EXPECT_EQ(entries[1].Apps[0], "librecad");
    // Damage after the first bookmark keeps what was read before it.
    auto damaged = ParseRecentlyUsedXbel(xbel.substr(0, xbel.find("<bookmark href=\"file:///p/new")) +
                                         "<bookmark href=");
    // The text is cut just before the second bookmark and an unfinished tag is appended, so only
    // the first bookmark can be read.
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].Path, "/p/old.dxf");
    EXPECT_TRUE(ParseRecentlyUsedXbel("not xml at all").empty());
}

TEST(RecentListsTest, KdeEntriesNameTheirUrl) {
    EXPECT_EQ(
        ParseRecentDesktopEntry("[Desktop Entry]\nName=plan.dxf\nType=Link\nURL[$e]=file:///p/plan.dxf\n"),
        "/p/plan.dxf");
    // A URL without a scheme comes back as written, with its percent escape left undecoded.
    EXPECT_EQ(ParseRecentDesktopEntry("[Desktop Entry]\nURL=/p/a%20b.dxf\n"), "/p/a%20b.dxf");
    // A group other than Desktop Entry, or a scheme other than file, gives no result.
    EXPECT_FALSE(ParseRecentDesktopEntry("[Other]\nURL=file:///p/plan.dxf\n"));
    EXPECT_FALSE(ParseRecentDesktopEntry("[Desktop Entry]\nURL=smb://srv/p/plan.dxf\n"));
}

TEST(RecentListsTest, IniListsGiveTheirFilesInOrder) {
    // Each case pairs a settings text with the files expected in order. A group such as Paths
    // gives nothing even with File1, while a Recent group's single key is read.
    struct Case {
        const char *text;
        std::vector<std::string> files;
    } cases[] = {
        // LibreCAD style: a group of numbered keys.
        {"[Appearance]\nLanguage=en\n[RecentFiles]\nFile1=/p/b/plan.dxf\nFile2=/p/a/plan.dxf\n",
         {"/p/b/plan.dxf", "/p/a/plan.dxf"}},
        // QCAD style: one string list, quoted.
        {"[RecentFiles]\nFiles=\"/p/x.dxf, /p/y.dxf\"\n", {"/p/x.dxf", "/p/y.dxf"}},
        // Key names that say MRU, file URIs; relative paths and other groups are left out.
        {"[General]\nMRU0=file:///p/z.dwg\nlastDir=/p\nMRU1=rel.dwg\n", {"/p/z.dwg"}},
        {"[Paths]\nFile1=/p/q.dxf\n", {}},
        // A single path with a comma stays whole.
        {"[Recent]\nf=/p/a,b.dxf\n", {"/p/a,b.dxf"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseIniRecentList(c.text), c.files) << c.text;
}

TEST(RecentListsTest, XmlParameterListsGiveTheRecentGroupsTexts) {
    // Only FCText entries inside the RecentFiles group are expected, in document order. The FCInt
    // of that name and the General group's text are left out.
    const std::string cfg = R"(<?xml version="1.0" encoding="utf-8"?>
<FCParameters><FCParamGroup Name="Root"><FCParamGroup Name="BaseApp">
  <FCParamGroup Name="Preferences"><FCParamGroup Name="RecentFiles">
    <FCText Name="MRU0">/p/b/part.FCStd</FCText>
    <FCText Name="MRU1">/p/a/part.FCStd</FCText>
    <FCInt Name="RecentFiles" Value="4"/>
  </FCParamGroup>
  <FCParamGroup Name="General"><FCText Name="FileOpenSavePath">/p/other.FCStd</FCText></FCParamGroup>
  </FCParamGroup></FCParamGroup></FCParamGroup></FCParameters>)";
    EXPECT_EQ(ParseXmlRecentList(cfg), (std::vector<std::string>{"/p/b/part.FCStd", "/p/a/part.FCStd"}));
    // Unfinished XML gives an empty list.
    EXPECT_TRUE(ParseXmlRecentList("<a><b").empty());
}

TEST(RecentListsTest, UserRegListsFollowTheirMruOrder) {
    // The OpenSaveMRU key's MRUList value "ba" puts b's file before a's. The Recent File List
    // key's typed str(2) value counts, but its Setting value does not. The Settings key and the
    // unterminated last line add nothing. Doubled backslashes in the file read back as single
    // ones.
    const std::string reg = "WINE REGISTRY Version 2\n"
                            ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
                            "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\ComDlg32\\\\O"
                            "penSaveMRU\\\\dwg] 1700000000\n"
                            "#time=1d9\n"
                            "\"a\"=\"C:\\\\users\\\\u\\\\old.dwg\"\n"
                            "\"b\"=\"C:\\\\users\\\\u\\\\new.dwg\"\n"
                            "\"MRUList\"=\"ba\"\n\n"
                            "[Software\\\\Vendor\\\\Cad\\\\Recent File List] 1700000000\n"
                            "\"File1\"=str(2):\"D:\\\\work\\\\plan.dwg\"\n"
                            "\"Setting\"=\"C:\\\\not\\\\this.dwg\"\n\n"
                            "[Software\\\\Vendor\\\\Cad\\\\Settings] 1700000000\n"
                            "\"File1\"=\"C:\\\\neither.dwg\"\n"
                            "\"broken=\"C:\\\\x.dwg\n";
    EXPECT_EQ(
        ParseUserRegMru(reg),
        (std::vector<std::string>{"C:\\users\\u\\new.dwg", "C:\\users\\u\\old.dwg", "D:\\work\\plan.dwg"}));
}

} // namespace
} // namespace wd
