// Document names from window titles: the design's title cases and the POSIX and Wine path forms,
// tool windows of CAD programs, and the document child of a window.
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "timer/documents/identification.h"
#include "timer/front/this_tick.h"
#include "timer/front/title_paths.h"
#include "timer/tick_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace wd::test {
namespace {

std::string Real(const std::string &path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? buffer : "";
}

// A name the recent lists give is looked for in both titles; a recent entry without a base name
// (a path ending in a slash or a bare extension) names no window.
TEST(TitlesHoldTest, NamesInEitherTitle) {
    TickFront tick;
    tick.ThisParentTitle = "librecad - [plan.dxf]";
    tick.ThisChildTitle = "layout 1";
    const std::vector<std::pair<std::string, bool>> cases = {
        {"plan.dxf", true}, {"layout", true}, {"", false}, {"plan.dwg", false}};
    for (const auto &[part, expected] : cases)
        EXPECT_EQ(TitlesHold(tick, part), expected) << part;
}

class TitleTest : public TickTest {
protected:
    std::string Name(const std::string &title) { return FileNameInTitle(state, title, "test").Path; }
};

TEST_F(TitleTest, PosixPathsInTitles) {
    const std::string plan = Drawing("Plan 1.dwg");
    const std::string other = Drawing("other.dwg");
    const std::string notes = Drawing("notes"); // a file without a monitored extension
    ForceDirectoryPath(dir.File("proj/folder.dwg"));
    ::mkfifo(dir.File("proj/pipe.dwg").c_str(), 0600);
    struct Case {
        std::string title, expected;
    };
    const std::vector<Case> cases = {
        {"AutoCAD - [" + plan + "]", plan},
        {plan + " - FreeCAD", plan},
        {"LibreCAD (" + other + ")", other},
        {"LibreCAD \"" + other + "\"", other},
        {"LibreCAD '" + other + "' modified", other},
        {"CAD " + other, other},
        {"CAD x" + other, ""},                             // a slash inside a word starts no path
        {"other.dwg - " + other, ""},                      // the file is named before the path
        {"CAD - [" + dir.File("proj/gone.dwg") + "]", ""}, // no such file
        {"CAD - [" + dir.File("proj/folder.dwg") + "]", ""},
        {"CAD - [" + dir.File("proj/pipe.dwg") + "]", ""},   // a FIFO is never taken
        {"CAD - [" + dir.File("proj/PLAN 1.DWG") + "]", ""}, // case is kept, and differs
        {"CAD - untitled", ""},
        {"CAD - [" + notes + std::string(1, '\0') + "x.dwg]", ""}, // a NUL ends the name early
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Name(c.title), c.expected);
    }
}

TEST_F(TitleTest, WindowsPathsOfWinePrograms) {
    const std::string prefix = dir.File("wine");
    ForceDirectoryPath(prefix + "/dosdevices/unc/server");
    ForceDirectoryPath(dir.File("cdrive/proj"));
    ForceDirectoryPath(dir.File("share"));
    ASSERT_EQ(::symlink(dir.File("cdrive").c_str(), (prefix + "/dosdevices/c:").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("share").c_str(), (prefix + "/dosdevices/unc/server/share").c_str()), 0);
    WriteTextFile(dir.File("cdrive/proj/drawing1.dwg"), "x");
    WriteTextFile(dir.File("share/a.dwg"), "x");
    ::setenv("WINEPREFIX", prefix.c_str(), 1);
    EXPECT_EQ(Name("cad - [c:\\proj\\drawing1.dwg]"), Real(dir.File("cdrive/proj/drawing1.dwg")));
    EXPECT_EQ(Name("CAD - [C:\\PROJ\\Drawing1.dwg]"), ""); // the drive's folders keep their case
    EXPECT_EQ(Name("drawing1.dwg - c:\\proj\\drawing1.dwg"), "");
    EXPECT_EQ(Name("cad - \\\\server\\share\\a.dwg"), Real(dir.File("share/a.dwg")));
    EXPECT_EQ(Name("cad - \\\\server\\share\\..\\share\\a.dwg"), "");
    EXPECT_EQ(Name("cad - [d:\\proj\\drawing1.dwg]"), ""); // no such drive
    ::unsetenv("WINEPREFIX");
}

TEST_F(TitleTest, RecentDocumentsNamedInTitles) {
    const std::string a = Drawing("a.dwg");
    const std::string bak = Drawing("a.dwg.bak");
    const std::string pdf = Drawing("Site.pdf");
    state.records.RecentDocsList.Add(a);
    state.records.RecentDocsList.Add(bak);
    state.records.RecentDocsList.Add(pdf);
    // The longest file name that the title holds.
    EXPECT_EQ(Name("Viewer - a.dwg.bak and a.dwg"), bak);
    // A whole entry in the title, whatever its case there.
    EXPECT_EQ(Name("CAD - " + LowerCase(a)), a);
    // A title without a monitored extension uses base names only for the one program that
    // hides extensions.
    state.apps.ThisAppName = "acad.exe";
    EXPECT_EQ(Name("site - viewer"), "");
    state.apps.ThisAppName = "123D.exe";
    EXPECT_EQ(Name("site - viewer"), pdf);
}

// A path in the title names its file even when a recent entry of another folder has the same
// name, or is the tail of that path.
TEST_F(TitleTest, APathInTheTitleComesBeforeRecentEntries) {
    const std::string docs2 = dir.File("docs2/Pump.dwg");
    const std::string docsY = dir.File("docsY/Pump.dwg");
    const std::string tail = dir.File("proj/Clock.dwg");
    const std::string longer = dir.File("deep") + tail; // ends with the whole of tail
    for (const std::string &path : {docs2, docsY, tail, longer}) {
        ForceDirectoryPath(ExtractFileDir(path));
        WriteTextFile(path, "x");
    }
    state.records.RecentDocsList.Add(docs2);
    state.records.RecentDocsList.Add(tail);
    struct Case {
        std::string title, expected;
    };
    const std::vector<Case> cases = {
        {"AutoCAD 2024 - [" + docsY + "]", docsY},
        {"AutoCAD 2024 - [" + longer + "]", longer},
        {"AutoCAD 2024 - [" + docs2 + "]", docs2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Name(c.title), c.expected);
    }
}

TEST_F(TitleTest, AnEmptyTitleLeavesTheCurrentDocument) {
    state.cache.CurrentDocIndex = 5;
    EXPECT_EQ(Name(""), "");
    EXPECT_EQ(state.cache.CurrentDocIndex, 5);
}

TEST_F(TitleTest, ExtensionsAndBaseNames) {
    state.common.ExtensionList.Add(".dxf");
    EXPECT_EQ(FindWatchedExtension(state.common.ExtensionList, "a.dxf b.dwg"), 7); // list order decides
    EXPECT_EQ(FindWatchedExtension(state.common.ExtensionList, "A.DXF"), 1);
    EXPECT_EQ(FindWatchedExtension(state.common.ExtensionList, "notes.txt"), -1);
    EXPECT_EQ(DocBaseName(state.common.ExtensionList, "/p/Plan.dwg"), "Plan.dwg");
    EXPECT_EQ(DocBaseName(state.common.ExtensionList, "/p/Plan.pdf"), "Plan");
}

TEST_F(TitleTest, ToolWindowsKeepThePreviousDocumentOfTheProcess) {
    const std::string plan = Drawing("plan.dwg");
    OpenCad("AutoCAD - [" + plan + "]");
    Tick(2);
    ASSERT_EQ(state.cache.PreviousDocIndex, 0);
    struct Case {
        std::string parent, child;
        uint32_t pid;
        int expected;
    };
    const std::vector<Case> cases = {
        {"autocad", "command line", kCadPid, 0},
        {"autocad", "mounttam", kCadPid, 0},
        {"autocad text window", "", kCadPid, 0},
        {"aerial view", "", kCadPid, 0},
        {"dwg trueview 2024 - text window", "", kCadPid, 0},
        {"autocad", "command line", kCadPid + 5, -1}, // another process
        {"autocad", "command line 2", kCadPid, -1},
        {"dwg trueview 2024", "", kCadPid, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parent + " / " + c.child);
        state.cache.CurrentDocIndex = -1;
        state.tick.ThisParentTitle = c.parent;
        state.tick.ThisChildTitle = c.child;
        state.apps.ThisProcessId = c.pid;
        EXPECT_EQ(
            IsAuxiliaryCadWindow(state.cache, FrontWindow(state.tick, state.apps), state.common.CurrentUser),
            c.expected);
        EXPECT_EQ(state.cache.CurrentDocIndex, c.expected);
    }
}

TEST_F(TitleTest, TheDocumentChildOfAWindow) {
    WindowId frame = OpenCad("CAD - [a.dwg]");
    WindowId mdi = desk.AddChild(frame, "", "MDIClient");
    WindowId top = desk.AddChild(mdi, "A.dwg", "Doc");
    desk.AddChild(mdi, "b.dwg", "Doc");
    state.tick.ThisParentTitle = "cad - [a.dwg]";
    EXPECT_EQ(GetActiveMdiChild(desk, state.tick, state.common.ExtensionList, frame), top);
    state.tick.ThisChildTitle = "b.dwg"; // the top window changed
    EXPECT_EQ(GetActiveMdiChild(desk, state.tick, state.common.ExtensionList, frame), 0u);

    WindowId plain = OpenCad("Viewer - b.dwg");
    desk.AddChild(plain, "  ", "Pane");
    desk.AddChild(plain, "c.dwg", "Tab");
    WindowId b = desk.AddChild(plain, "b.dwg", "Tab");
    state.tick.ThisChildTitle.clear();
    state.tick.ThisParentTitle = "viewer - b.dwg";
    EXPECT_EQ(GetActiveMdiChild(desk, state.tick, state.common.ExtensionList, plain),
              b); // the child named in the title
    state.tick.ThisParentTitle = "viewer";
    EXPECT_NE(GetActiveMdiChild(desk, state.tick, state.common.ExtensionList, plain),
              0u); // the first child with a document
    state.tick.ThisChildTitle = "z.dwg";
    EXPECT_EQ(GetActiveMdiChild(desk, state.tick, state.common.ExtensionList, plain), 0u);
}

} // namespace
} // namespace wd::test
