/*
 * Tests how the application and extension tables are built. Each is first made from the lines the
 * settings reader returns, then completed from an ini file. Build writes the ini text to a
 * temporary folder and runs both creation steps. It then applies SetFromWendrakeIni to the
 * results. The cases cover production flags, unaware and browsed program paths, a missing file,
 * extension enabling, name cutting and the filter text.
 */
#include "viewer/main/core/app_tables.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

// Holds both tables so that Build can return them together.
struct Tables {
    std::vector<TAppRecord> apps;
    std::vector<TExtRecord> exts;
};

// Builds both tables the way start-up does: from the lists the settings reader made, then
// completed from the same file.
Tables Build(const std::vector<std::string> &appLines, const std::vector<std::string> &extLines,
             const std::string &ini) {
    // The folder lives until Build returns, and the ini is read before then.
    test::TempDir dir;
    test::WriteTextFile(dir.File("Wendrake.ini"), ini);
    StringList apps, exts;
    for (const std::string &l : appLines)
        apps.Add(l);
    for (const std::string &l : extLines)
        exts.Add(l);
    Tables t{CreateApplications(apps), CreateExtensions(exts)};
    SetFromWendrakeIni(dir.File("Wendrake.ini"), t.apps, t.exts);
    return t;
}

TEST(AppTables, Applications) {
    // Each case gives the list lines, the ini text and the records expected, in order. An empty
    // ini stands for a missing file, in which every program reads as production.
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        std::string ini;
        std::vector<TAppRecord> want;
    } cases[] = {
        {"production flags",
         {"acad.exe=1", "notepad.exe=0"},
         "[Applications]\r\nacad.exe=1\r\nnotepad.exe=0\r\n",
         {{"acad.exe", "", true}, {"notepad.exe", "", false}}},
        {"other value keeps its text and reads as production",
         {"acad.exe=2"},
         "[Applications]\r\nacad.exe=2\r\n",
         {{"acad.exe=2", "", true}}},
        {"listed and a path key: two records",
         {"acad.exe", "acad.exe=0"},
         "[Applications]\r\nacad.exe=0\r\n[UnawareAppPaths]\r\n/opt/cad/acad.exe=1\r\n",
         {{"acad.exe", "/opt/cad/", true}, {"acad.exe", "/opt/cad/", true}}},
        {"unaware path matched by file name only",
         {"cad.exe=1"},
         "[Applications]\r\ncad.exe=1\r\n[UnawareAppPaths]\r\n/opt/x/acad.exe=0\r\n",
         {{"cad.exe", "", true}}},
        {"unaware path flag, later key wins",
         {"tool.exe"},
         "[UnawareAppPaths]\r\n/a/tool.exe=1\r\n/b/Tool.exe=0\r\n",
         {{"tool.exe", "/b/", false}}},
        {"browsed program keeps its full path and the list's flag",
         {"mycad.exe", "mycad.exe=0"},
         "[Applications]\r\nmycad.exe=0\r\n[BrowsedAppPaths]\r\nmycad.exe=/opt/my cad/bin/mycad.exe\r\n",
         {{"mycad.exe", "/opt/my cad/bin/mycad.exe", false},
          {"mycad.exe", "/opt/my cad/bin/mycad.exe", false}}},
        {"missing file: all production", {"acad.exe=0"}, "", {{"acad.exe", "", true}}},
    };
    for (const Case &c : cases) {
        Tables t = Build(c.lines, {}, c.ini);
        // The size is checked first so that indexing never goes past either vector. A failing
        // assert ends the whole test, so later cases do not run.
        ASSERT_EQ(t.apps.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(t.apps[i].Name, c.want[i].Name) << c.what;
            EXPECT_EQ(t.apps[i].Path, c.want[i].Path) << c.what;
            EXPECT_EQ(t.apps[i].Production, c.want[i].Production) << c.what;
        }
    }
}

// The ini enables .dwg and .sldprt and disables .dxf. The fourth pattern has no key and stays
// enabled. Its 14-character name ".abcdefghijklm" is cut to its first 10 characters, ".abcdefghi".
TEST(AppTables, Extensions) {
    Tables t = Build({}, {"*.dwg", "*.dxf", "*.sldprt", "*.abcdefghijklm"},
                     "[FileExtensions]\r\n*.dwg=1\r\n*.dxf=0\r\n*.sldprt=1\r\n");
    ASSERT_EQ(t.exts.size(), 4u);
    EXPECT_EQ(t.exts[0].Ext, ".dwg");
    EXPECT_TRUE(t.exts[0].Enabled);
    EXPECT_EQ(t.exts[1].Ext, ".dxf");
    EXPECT_FALSE(t.exts[1].Enabled); // stays in the table
    EXPECT_EQ(t.exts[2].Ext, ".sldprt");
    EXPECT_EQ(t.exts[3].Ext, ".abcdefghi"); // cut to 10 characters
    EXPECT_TRUE(t.exts[3].Enabled);         // its key is not in the file
    // Only enabled extensions appear, each between a pair of bars, so .dxf is absent.
    EXPECT_EQ(MakeExtFilterText(t.exts), "|.dwg||.sldprt||.abcdefghi|");
}

} // namespace
} // namespace wd
