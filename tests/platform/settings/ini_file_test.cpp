/*
 * Tests IniFile, which reads INI text in the Windows style. Section and key lookups ignore case,
 * values are trimmed and stripped of surrounding quotes, and integers may be hexadecimal. When an
 * entry is duplicated, the first one counts. Writes change only the lines they touch: a new key
 * goes after the last line of its section and a new section goes at the end. Save and Text write
 * CRLF line ends. Values are read back from memory after writes, and again after a fresh load of
 * the saved file.
 */
#include "platform/settings/ini_file.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

const char *const kIni = "; written by hand\n"
                         "[Install]\n"
                         "CommonFileLocation = /srv/wendrake \n"
                         "PrivacyCode=\"se cret\"\n"
                         "\n"
                         "[timers]\n"
                         "IdleTimer=0x1E\n"
                         "Latency=nine\n"
                         "odd line without equals\n"
                         "; comment in a section\n"
                         "\n"
                         "[Applications]\n"
                         "acad.exe=1\n"
                         "ACAD.EXE=0\n"
                         "notepad.exe=0\n";

TEST(IniFile, ReadsLikeWindows) {
    IniFile ini;
    ini.Parse(kIni);
    // The section and key match despite different case, and the value's trailing space is trimmed.
    EXPECT_EQ(ini.ReadString("INSTALL", "commonfilelocation", ""), "/srv/wendrake");
    // Surrounding quotes are removed while the inner space is kept.
    EXPECT_EQ(ini.ReadString("Install", "PrivacyCode", ""), "se cret");
    EXPECT_EQ(ini.ReadString("Install", "Missing", "dflt"), "dflt");
    // "0x1E" is read as hexadecimal: 30.
    EXPECT_EQ(ini.ReadInteger("Timers", "IdleTimer", 300), 30);
    // "nine" is not a number, so the default 9 is returned.
    EXPECT_EQ(ini.ReadInteger("Timers", "Latency", 9), 9);
    EXPECT_TRUE(ini.ReadBool("Timers", "Latency", true));
    // A line without '=' does not become a key.
    EXPECT_FALSE(ini.ValueExists("Timers", "odd line without equals"));
    EXPECT_TRUE(ini.SectionExists("TIMERS"));
    // "ACAD.EXE=0" repeats "acad.exe" when case is ignored, so only the first entry is listed.
    EXPECT_EQ(ini.ReadSectionValues("Applications"),
              (std::vector<std::string>{"acad.exe=1", "notepad.exe=0"}));
    // Sections are listed in file order with the case they were written in.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Install", "timers", "Applications"}));
}

TEST(IniFile, RewriteKeepsUntouchedLinesAndWritesCrLf) {
    test::TempDir dir;
    test::WriteTextFile(dir.File("Wendrake.ini"), kIni);
    IniFile ini(dir.File("Wendrake.ini"));
    ini.WriteInteger("Timers", "IdleTimer", 600);
    ini.WriteBool("Timers", "TaskPrompt", false);
    ini.WriteString("Purge", "ComparePath", "1");
    ini.EraseSection("Applications");
    ini.WriteString("Applications", "acad.exe", "1");
    ASSERT_TRUE(ini.Save());
    // Untouched lines keep their spacing. IdleTimer is rewritten in decimal, and the false bool is
    // written as "0". TaskPrompt goes after the section's comment line but before its blank line.
    // Because Applications was erased and then written again, the new Purge section comes before
    // it at the end.
    EXPECT_EQ(test::ReadTextFile(dir.File("Wendrake.ini")), "; written by hand\r\n"
                                                            "[Install]\r\n"
                                                            "CommonFileLocation = /srv/wendrake \r\n"
                                                            "PrivacyCode=\"se cret\"\r\n"
                                                            "\r\n"
                                                            "[timers]\r\n"
                                                            "IdleTimer=600\r\n"
                                                            "Latency=nine\r\n"
                                                            "odd line without equals\r\n"
                                                            "; comment in a section\r\n"
                                                            "TaskPrompt=0\r\n"
                                                            "\r\n"
                                                            "[Purge]\r\n"
                                                            "ComparePath=1\r\n"
                                                            "[Applications]\r\n"
                                                            "acad.exe=1\r\n");
    IniFile again(dir.File("Wendrake.ini"));
    EXPECT_EQ(again.ReadInteger("timers", "idletimer", 0), 600);
    EXPECT_FALSE(again.ReadBool("Timers", "TaskPrompt", true));
}

TEST(IniFile, MissingFileIsEmptyAndDeleteKeyWorks) {
    test::TempDir dir;
    IniFile ini(dir.File("none.ini"));
    EXPECT_FALSE(ini.Load());
    EXPECT_TRUE(ini.ReadSections().empty());
    ini.WriteString("A", "k", " v ");
    // The value is stored as " v " but read back trimmed.
    EXPECT_EQ(ini.ReadString("a", "K", ""), "v");
    ini.DeleteKey("A", "K");
    EXPECT_FALSE(ini.ValueExists("A", "k"));
    // Deleting the only key leaves the empty section header.
    EXPECT_EQ(ini.Text(), "[A]\r\n");
}

} // namespace
} // namespace wd
