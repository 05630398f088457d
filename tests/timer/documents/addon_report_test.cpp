// FreeCAD's add-on report: its parsing and the checks of the file, the process and the document;
// then the timer charging what the reports name, on the fake desktop.
#include "platform/files/file_utils.h"
#include "support/fake_folder_watch.h"
#include "timer/documents/addon_report.h"
#include "timer/documents/addon_views.h"
#include "timer/tick_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace wd::test {
namespace {

TEST(AddonReportTest, ParsesTheThreeFieldsAndRefusesEverythingElse) {
    struct Case {
        std::string text;
        bool valid;
        uint32_t pid = 0;
        uint64_t start = 0;
        std::string document;
    };
    const std::vector<Case> cases = {
        {"pid=4242\nstart=1043101\ndocument=/d/a.FCStd\n", true, 4242, 1043101, "/d/a.FCStd"},
        {"pid=4242\nstart=1043101\ndocument=\n", true, 4242, 1043101, ""},               // the start page
        {"start=7\ndocument=/d/a b=c.FCStd\r\npid=9\r\n", true, 9, 7, "/d/a b=c.FCStd"}, // any order, CRLF
        {"pid=9\nstart=7\nversion=2\ndocument=/d/a.FCStd", true, 9, 7,
         "/d/a.FCStd"},                                           // other keys passed over
        {"pid=9\nstart=7\n", false, 0, 0, ""},                    // no document line
        {"start=7\ndocument=\n", false, 0, 0, ""},                // no pid
        {"pid=9\ndocument=\n", false, 0, 0, ""},                  // no start
        {"pid=9\npid=10\nstart=7\ndocument=\n", false, 0, 0, ""}, // a field twice
        {"pid=9\nstart=7\ndocument=/a.FCStd\ndocument=/b.FCStd\n", false, 0, 0, ""},
        {"pid=0\nstart=7\ndocument=\n", false, 0, 0, ""},
        {"pid=-9\nstart=7\ndocument=\n", false, 0, 0, ""},
        {"pid= 9\nstart=7\ndocument=\n", false, 0, 0, ""},
        {"pid=9x\nstart=7\ndocument=\n", false, 0, 0, ""},
        {"pid=4294967296\nstart=7\ndocument=\n", false, 0, 0, ""}, // beyond a pid
        {"pid=9\nstart=0\ndocument=\n", false, 0, 0, ""},
        {"pid=9\nstart=99999999999999999999\ndocument=\n", false, 0, 0, ""},
        {std::string("pid=9\nstart=7\ndocument=/d/a.FCStd\0/etc/passwd\n", 43), false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        const std::optional<AddonReport> r = ParseAddonReport(c.text);
        ASSERT_EQ(r.has_value(), c.valid) << c.text;
        if (!r)
            continue;
        EXPECT_EQ(r->ProcessId, c.pid) << c.text;
        EXPECT_EQ(r->StartTime, c.start) << c.text;
        EXPECT_EQ(r->Document, c.document) << c.text;
    }
}

TEST(AddonReportTest, OnlyReportNamesGiveAPid) {
    const std::vector<std::pair<std::string, uint32_t>> cases = {{"wendrake-freecad-4242", 4242},
                                                                 {"wendrake-freecad-", 0},
                                                                 {"wendrake-freecad-042", 0},
                                                                 {"wendrake-freecad-42x", 0},
                                                                 {".wendrake-freecad-42", 0},
                                                                 {"wendrake-freecad-99999999999", 0},
                                                                 {"pulse", 0},
                                                                 {"wendrake-freecad-1", 1}};
    for (const auto &[name, pid] : cases)
        EXPECT_EQ(AddonReportPid(name), pid) << name;
}

// The file is read only when it is a regular file of the user's own, not a link, and small.
TEST(AddonReportTest, ReadsOnlyASmallRegularFileOfTheUsersOwn) {
    TempDir dir;
    const std::string text = "pid=9\nstart=7\ndocument=\n";
    WriteTextFile(dir.File("report"), text);
    ASSERT_EQ(symlink(dir.File("report").c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(ForceDirectoryPath(dir.File("folder")));
    WriteTextFile(dir.File("large"), std::string(kAddonReportMaxBytes + 1, 'x'));
    WriteTextFile(dir.File("full"), std::string(kAddonReportMaxBytes, 'x'));
    const uid_t me = getuid();
    struct Case {
        std::string name;
        uid_t owner;
        bool read;
    };
    const std::vector<Case> cases = {
        {"report", me, true},   {"report", me + 1, false}, // another user's
        {"link", me, false},    {"fifo", me, false},       {"folder", me, false},
        {"missing", me, false}, {"large", me, false},      {"full", me, true},
    };
    for (const Case &c : cases) {
        const std::optional<std::string> read = ReadAddonReportFile(dir.File(c.name), c.owner);
        EXPECT_EQ(read.has_value(), c.read) << c.name;
    }
    EXPECT_EQ(ReadAddonReportFile(dir.File("report"), me).value_or(""), text);
}

TEST(AddonReportTest, AReportSpeaksOnlyForTheFreeCadThatWroteIt) {
    const AddonReport report{4242, 1043101, "/d/a.FCStd"};
    struct Case {
        uint64_t start;
        ProcessInfo ids;
        bool live;
    };
    const std::vector<Case> cases = {
        {1043101, {4242, "freecad.exe", "freecad-python3.exe"}, true},
        {1043101, {4242, "FreeCAD.exe", "FreeCAD.exe"}, true},          // an AppImage's
        {1043101, {4242, "fc.exe", "freecad-python3.exe"}, true},       // started through another link
        {0, {4242, {}, {}}, false},                                     // gone
        {1043102, {4242, "freecad.exe", "freecad-python3.exe"}, false}, // another process under the pid
        {1043101, {4242, "bash.exe", "bash.exe"}, false},               // not FreeCAD
    };
    for (const Case &c : cases)
        EXPECT_EQ(StaleAddonReport(report, c.start, c.ids).empty(), c.live)
            << c.start << " " << c.ids.ProgramId;
}

TEST(AddonReportTest, OnlyARegularFileWithAMonitoredExtensionIsCharged) {
    TempDir dir;
    WriteTextFile(dir.File("a.FCStd"), "doc");
    WriteTextFile(dir.File("a.step"), "doc");
    ASSERT_TRUE(ForceDirectoryPath(dir.File("folder.FCStd")));
    ASSERT_EQ(mkfifo(dir.File("fifo.FCStd").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.File("a.FCStd").c_str(), dir.File("link.FCStd").c_str()), 0);
    StringList extensions;
    extensions.Add(".fcstd");
    const std::vector<std::pair<std::string, bool>> cases = {
        {dir.File("a.FCStd"), true},
        {dir.File("link.FCStd"), true}, // a link the user opened names its file
        {dir.File("a.step"), false},    // not monitored
        {dir.File("folder.FCStd"), false},
        {dir.File("fifo.FCStd"), false},
        {dir.File("gone.FCStd"), false},
        {"a.FCStd", false}, // relative
        {dir.File("folder.FCStd/../a.FCStd"), false},
        {dir.File("./a.FCStd"), false},
        {"", false},
    };
    for (const auto &[path, charged] : cases)
        EXPECT_EQ(ChargeableAddonDocument(path, extensions), charged ? path : "") << path;
}

constexpr uint32_t kFreeCadPid = 300;
constexpr uint64_t kFreeCadStart = 5000;

// FreeCAD on the fake desktop: one window titled "FreeCAD 0.20.2" whatever it shows, its reports
// in a runtime folder the watch follows.
class AddonTickTest : public TickTest {
protected:
    AddonTickTest() {
        ForceDirectoryPath(runtime.Path());
        state.common.ExtensionList.Add(".fcstd");
        state.common.ApplicationList.Add("freecad.exe=1");
        procs.Add(kFreeCadPid, "freecad.exe", "freecad-python3.exe");
        procs.SetStartTime(kFreeCadPid, kFreeCadStart);
        main = desk.AddWindow(kFreeCadPid, "FreeCAD 0.20.2", "FreeCAD");
        desk.SetForeground(main);
        state.services.desktop = &views;
        views.Follow(watch);
    }
    // FreeCAD's add-on reports document (empty: none).
    void Report(const std::string &document, uint64_t start = kFreeCadStart) {
        const std::string name = "wendrake-freecad-" + std::to_string(kFreeCadPid);
        WriteTextFile(runtime.File(name), "pid=" + std::to_string(kFreeCadPid) + "\nstart=" +
                                              std::to_string(start) + "\ndocument=" + document + "\n");
        watch.Change(runtime.Path(), name);
    }
    int Seconds(const std::string &path) { return Stored(path).elapsed; }
    // FreeCAD's window closes: what it showed is written.
    void CloseFreeCad() {
        desk.RemoveWindow(main);
        desk.SetForeground(0);
        Tick();
    }

    TempDir runtime;
    FakeFolderWatch watch;
    std::string said; // what the views told the log
    AddonDocumentViews views{desk, procs, state.common.ExtensionList, runtime.Path(),
                             [this](const std::string &line) { said += line + "\n"; }};
    WindowId main = 0;
};

// Each document the reports name gets the seconds it was in front; the start page, a stale
// report and a document the user does not monitor get none.
TEST_F(AddonTickTest, TheReportedDocumentIsChargedAsADocumentWindow) {
    const std::string a = Drawing("bracket.FCStd");
    const std::string b = Drawing("housing.FCStd");
    const std::string step = Drawing("part.step");
    Report("");
    Tick(4); // the start page
    Report(a);
    Tick(6);
    Report(b);
    Tick(5);
    Report(a);
    Tick(3);
    Report(""); // the start page again
    Tick(4);
    Report(step);
    Tick(3);
    Report(b, kFreeCadStart + 1); // written by another process under FreeCAD's pid
    Tick(4);
    Report(b);
    procs.SetStartTime(kFreeCadPid, kFreeCadStart + 7); // FreeCAD ended; its pid is another's now
    Tick(4);
    CloseFreeCad();
    // The second that follows a switch goes to the document shown before it.
    EXPECT_EQ(Seconds(a), 9) << LogText();
    EXPECT_EQ(Seconds(b), 5) << LogText();
    EXPECT_EQ(Seconds(step), -1) << LogText();
    EXPECT_NE(said.find("is stale: process 300 is another one"), std::string::npos) << said;
    EXPECT_NE(said.find("a document that is not charged (" + step + ")"), std::string::npos) << said;
}

// A dialog of FreeCAD's main window in front (its Open dialog): its seconds are those of the
// document the main window shows, as a dialog's are its drawing's in a program whose title names
// the drawing. Before, the dialog had no document child and its seconds went to no document.
TEST_F(AddonTickTest, ADialogOfTheMainWindowCountsForTheDocumentItShows) {
    const std::string a = Drawing("bracket.FCStd");
    Report(""); // the start page
    Tick(3);
    Report(a);
    Tick(5);
    const WindowId dialog = desk.AddOwned(main, "Open document", "QFileDialog");
    desk.SetForeground(dialog);
    Tick(6);
    desk.RemoveWindow(dialog);
    desk.SetForeground(main);
    Tick(4);
    CloseFreeCad();
    EXPECT_EQ(Seconds(a), 15) << LogText();
}

// A link in the runtime folder, or a report naming another pid than its name, is refused.
TEST_F(AddonTickTest, ALinkOrAForeignReportIsRefused) {
    const std::string a = Drawing("bracket.FCStd");
    const std::string name = "wendrake-freecad-" + std::to_string(kFreeCadPid);
    WriteTextFile(runtime.File("elsewhere"), "pid=" + std::to_string(kFreeCadPid) + "\nstart=" +
                                                 std::to_string(kFreeCadStart) + "\ndocument=" + a + "\n");
    ASSERT_EQ(symlink(runtime.File("elsewhere").c_str(), runtime.File(name).c_str()), 0);
    watch.Change(runtime.Path(), name);
    Tick(4);
    EXPECT_TRUE(views.DocumentOf(kFreeCadPid).empty());
    EXPECT_NE(said.find("no report of process 300"), std::string::npos) << said;
    ::unlink(runtime.File(name).c_str());
    const std::string other = "wendrake-freecad-301";
    WriteTextFile(runtime.File(other), test::ReadTextFile(runtime.File("elsewhere")));
    watch.Change(runtime.Path(), other);
    Tick(4);
    CloseFreeCad();
    EXPECT_NE(said.find(runtime.File(other) + " is not a report of process 301"), std::string::npos) << said;
    EXPECT_EQ(Seconds(a), -1) << LogText();
}

// Reports written while the watch had ended (events lost) are read when it is set again.
TEST_F(AddonTickTest, AWatchThatEndedIsSetAgainAndTheReportsReadAnew) {
    const std::string a = Drawing("bracket.FCStd");
    const std::string b = Drawing("housing.FCStd");
    Report(a);
    EXPECT_EQ(views.DocumentOf(kFreeCadPid), a);
    watch.End(runtime.Path());
    Report(b); // unheard
    EXPECT_EQ(views.DocumentOf(kFreeCadPid), a);
    views.Rearm();
    EXPECT_TRUE(watch.Watching(runtime.Path()));
    EXPECT_EQ(views.DocumentOf(kFreeCadPid), b);
}

} // namespace
} // namespace wd::test
