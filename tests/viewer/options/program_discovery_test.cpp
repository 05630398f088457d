// Program discovery on a fixture XDG tree: application folders, MIME associations and desktop
// launchers, with programs in a private PATH folder.
#include "viewer/options/program_discovery.h"

#include "platform/programs/desktop_entries.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace wd {
namespace {

using test::WriteTextFile;

// A temporary XDG-like tree: bin holds the executables and is the search path, home and system
// application folders hold launchers (system with a subfolder), and Desktop holds desktop
// launchers.
class ProgramDiscovery : public ::testing::Test {
protected:
    ProgramDiscovery() {
        bin = dir.File("bin");
        home = dir.File("home/applications");
        system = dir.File("usr/applications");
        desktop = dir.File("Desktop");
        for (const std::string &f : {bin, home, system + "/sub", desktop})
            std::filesystem::create_directories(f);
        for (const char *name : {"freecad-python3", "wine", "gimp", "xed", "viewer", "blender",
                                 "fooinstaller", "foo", "my prog", "handler"})
            Program(name);
        // freecad resolves through two links to freecad-python3, yet the expected name is
        // freecad.exe, taken from the command as written in Exec.
        std::filesystem::create_symlink("freecad-python3", bin + "/freecad-3");
        std::filesystem::create_symlink("freecad-3", bin + "/freecad");
        // home comes first, and for the same desktop-file id its entry wins over the system one.
        places.applicationFolders = {home, system};
        places.mimeListFiles = {dir.File("home/mimeapps.list"), system + "/mimeinfo.cache"};
        places.desktopFolder = desktop;
        places.searchPath = bin;
    }
    void Program(const std::string &name) {
        WriteTextFile(bin + "/" + name, "#!/bin/sh\n");
        // Mode 0755 makes each script executable.
        chmod((bin + "/" + name).c_str(), 0755);
    }
    static void Entry(const std::string &path, const std::string &body,
                      const std::string &icon = "Icon=x\n") {
        WriteTextFile(path, "[Desktop Entry]\nType=Application\n" + icon + body);
    }
    std::vector<std::pair<std::string, std::string>> Found(const std::vector<TListViewApp> &apps) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const TListViewApp &a : apps)
            out.emplace_back(a.ExeName, a.Caption);
        return out;
    }

    test::TempDir dir;
    std::string bin, home, system, desktop;
    DiscoveryPlaces places;
};

TEST_F(ProgramDiscovery, FindsEachProgramOnceUnderItsTimerId) {
    Entry(system + "/freecad.desktop", "Name=FreeCAD\nExec=freecad %F\n");
    Entry(home + "/freecad.desktop", "Name=FreeCAD Mine\nExec=freecad -u %F\n"); // hides the system one
    // The backslashes are doubled twice because the desktop-entry format unescapes Exec twice,
    // leaving single separators in the Windows path; discovery names the program acad.exe and
    // keeps wine as its path.
    Entry(system + "/sub/acad.desktop", "Name=AutoCAD\nExec=env WINEPREFIX=\"/h/.wine\" wine "
                                        "\"C:\\\\\\\\Program Files\\\\\\\\ACAD\\\\\\\\acad.exe\"\n");
    Entry(system + "/quoted.desktop", "Name=My Prog\nExec=\"" + bin + "/my prog\" %U\n");
    Entry(system + "/gimp.desktop", "Name=GIMP\nExec=env LANG=C gimp %U\n");
    Entry(system + "/gimp2.desktop", "Name=GIMP Again\nExec=gimp\n");
    Entry(system + "/xed.desktop", "Name=Xed\nTryExec=not-there\nExec=xed\n");
    Entry(system + "/noicon.desktop", "Name=No Icon\nExec=viewer\n", "");
    Entry(system + "/hidden.desktop", "Name=Handler\nNoDisplay=true\nExec=handler %f\n");
    Entry(system + "/gone.desktop", "Name=Gone\nHidden=true\nExec=foo\n");
    Entry(system + "/bad-name.desktop", "Name=A=B\nExec=foo\n");
    Entry(system + "/bracket.desktop", "Name=[Install]\nExec=foo\n");
    Entry(system + "/quote.desktop", "Name=Open\nExec=\"foo\n");
    WriteTextFile(system + "/binary.desktop",
                  std::string("[Desktop Entry]\nType=Application\0Exec=foo\n", 42));
    WriteTextFile(system + "/huge.desktop",
                  "[Desktop Entry]\nType=Application\nIcon=x\nName=Huge\nExec=foo\n" +
                      std::string(kMaxDesktopEntryBytes, '#'));
    // A FIFO named like a launcher; the call must still return, and the FIFO gives no entry.
    ASSERT_EQ(mkfifo((system + "/fifo.desktop").c_str(), 0600), 0);
    WriteTextFile(dir.File("home/mimeapps.list"),
                  "[Default Applications]\ntext/x-a=hidden.desktop;gimp.desktop;\n");
    WriteTextFile(system + "/mimeinfo.cache", "[MIME Cache]\nimage/png=gone.desktop;missing.desktop;\n");
    Entry(desktop + "/Blender.desktop", "Name=Blender\nExec=blender\n");
    Entry(desktop + "/Remove Foo.desktop", "Name=UnInstall Foo\nExec=foo\n");
    Entry(desktop + "/Setup.desktop", "Name=Setup\nExec=fooinstaller\n");
    Entry(desktop + "/Again.desktop", "Name=Again\nExec=freecad\n");

    // Traced against the expected list: the TryExec miss, the icon-less entry, Hidden entries,
    // names with '=' or a leading '[', the unbalanced quote, the NUL file, the oversized file,
    // duplicates of gimp and freecad, and the uninstall and setup launchers are all left out. The
    // NoDisplay handler appears only after the application folders, through the MIME list, and the
    // desktop launcher's caption is the bare lower-case name.
    const std::vector<TListViewApp> apps = DiscoverApps(places);
    const std::vector<std::pair<std::string, std::string>> expected = {
        // by desktop-file id: "sub/acad.desktop" is "sub-acad.desktop"
        {"freecad.exe", "FreeCAD Mine\r(freecad.exe)"}, {"gimp.exe", "GIMP\r(gimp.exe)"},
        {"my prog.exe", "My Prog\r(my prog.exe)"},      {"acad.exe", "AutoCAD\r(acad.exe)"},
        {"handler.exe", "Handler\r(handler.exe)"},      {"blender.exe", "blender"},
    };
    EXPECT_EQ(Found(apps), expected);
    // Quotes let the path keep its space, and for the wine entry ExePath is the wine program found
    // in bin.
    EXPECT_EQ(apps[2].ExePath, bin + "/my prog");
    EXPECT_EQ(apps[3].ExePath, bin + "/wine");
}

TEST_F(ProgramDiscovery, MissingPlacesGiveNothing) {
    // Missing folders, a missing list file and an empty desktop folder give an empty list.
    places.applicationFolders = {dir.File("none")};
    places.mimeListFiles = {dir.File("none/mimeapps.list")};
    places.desktopFolder = "";
    EXPECT_TRUE(DiscoverApps(places).empty());
}

} // namespace
} // namespace wd
