// The Applications tab's logic: adding discovered and browsed programs.
#include "viewer/options/applications.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace wd {
namespace {

// AddDiscoveredApps takes each entry's second field as the name, not its caption. It appends new
// names unchecked and skips "Notepad.exe" because "notepad.exe" is already listed in another
// letter case. The test expects it to return false for Gimp, and true once ACAD.EXE is added,
// which is the same call after which ScriptMakerAvailable turns true.
TEST(Applications, AddingDiscoveredProgramsListsEachOnceUnchecked) {
    std::vector<MonitoredApp> apps = {{"notepad.exe", true, ""}};
    EXPECT_FALSE(AddDiscoveredApps(apps, {{"Gimp\r(gimp.exe)", "gimp.exe", "/usr/bin/gimp", "gimp"},
                                          {"Notes", "Notepad.exe", "/x", "n"}}));
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[1].name, "gimp.exe");
    EXPECT_FALSE(apps[1].checked);
    EXPECT_FALSE(ScriptMakerAvailable(apps));
    EXPECT_TRUE(AddDiscoveredApps(apps, {{"AutoCAD", "ACAD.EXE", "/w/wine", "a"}}));
    EXPECT_TRUE(ScriptMakerAvailable(apps));
}

TEST(Applications, BrowsedProgramsGetTheTimersIdAndKeepTheirPath) {
    test::TempDir dir;
    const std::string bin = dir.File("My Bin");
    std::filesystem::create_directories(bin);
    for (const char *name : {"FreeCAD-real", "Acad.EXE", "data.txt", "bad=name"})
        test::WriteTextFile(bin + "/" + name, "x");
    // Only FreeCAD-real and bad=name get the execute bit. Acad.EXE is still expected to be
    // accepted, while data.txt is refused.
    chmod((bin + "/FreeCAD-real").c_str(), 0755);
    chmod((bin + "/bad=name").c_str(), 0755);
    // The id comes from the link's own name, lowercased with ".exe" added ("FreeCAD" gives
    // "freecad.exe"), not from the target "FreeCAD-real". The stored path is the link path as
    // given.
    std::filesystem::create_symlink("FreeCAD-real", bin + "/FreeCAD");
    const struct {
        std::string path;
        const char *id; // empty: refused
    } cases[] = {
        {bin + "/FreeCAD", "freecad.exe"},
        {bin + "/Acad.EXE", "acad.exe"},
        {bin + "/data.txt", ""},
        {bin + "/bad=name", ""},
        {bin, ""},
        {"relative/x.exe", ""},
        {bin + "/missing.exe", ""},
    };
    for (const auto &c : cases) {
        std::optional<MonitoredApp> app = BrowsedProgram(c.path);
        EXPECT_EQ(app ? app->name : "", c.id) << c.path;
        if (app) {
            EXPECT_EQ(app->path, c.path); // case kept
            EXPECT_TRUE(app->checked);
        }
    }
    std::vector<MonitoredApp> apps;
    EXPECT_TRUE(AddBrowsedApp(apps, *BrowsedProgram(bin + "/FreeCAD")));
    // A second add of the same browsed program returns false, so the list keeps one copy.
    EXPECT_FALSE(AddBrowsedApp(apps, *BrowsedProgram(bin + "/FreeCAD")));
}

} // namespace
} // namespace wd
