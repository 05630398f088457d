// The recent-document sources on fixture files: a fake /proc, a recent-files list, KDE entries,
// programs' settings and a Wine user.reg, all in the test's own folder.
#include "platform/text/text.h"
#include "support/fake_folder_watch.h"
#include "timer/documents/recent_watch.h"
#include "timer/recent/matched_files.h"
#include "timer/recent/sources.h"
#include "timer/tick_fixture.h"

#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace wd::test {
namespace {

constexpr uint32_t kLibrePid = 300;

class RecentSourcesTest : public TickTest {
protected:
    RecentSourcesTest() {
        state.common.ExtensionList.Add(".dxf");
        state.common.ApplicationList.Add("librecad.exe=1");
        for (const char *f : {"data", "config", "home", "proc", "proj-a", "proj-b"})
            ForceDirectoryPath(dir.File(f));
        bootUnix = static_cast<int64_t>(UnixFromDateTime(clock.Now())) - 3600;
        WriteTextFile(dir.File("proc/stat"), "cpu 1 2 3\nbtime " + std::to_string(bootUnix) + "\n");
        state.services.recent = &sources;
        planA = File("proj-a/plan.dxf");
        planB = File("proj-b/plan.dxf");
    }
    ~RecentSourcesTest() override { state.services.recent = &state.recentListSources; }

    std::string File(const std::string &name) {
        WriteTextFile(dir.File(name), "drawing");
        return dir.File(name);
    }
    // A process of librecad in cwd with these arguments, started secondsAfterBoot after boot.
    void Process(uint32_t pid, const std::string &cwd, std::vector<std::string> args,
                 int secondsAfterBoot = 60) {
        std::string p = dir.File("proc/" + std::to_string(pid));
        ForceDirectoryPath(p);
        std::string cmdline;
        for (const std::string &a : args)
            cmdline += a + '\0';
        WriteTextFile(p + "/cmdline", cmdline);
        unlink((p + "/cwd").c_str());
        ASSERT_EQ(symlink(cwd.c_str(), (p + "/cwd").c_str()), 0);
        std::string stat = std::to_string(pid) + " (librecad) S";
        for (int i = 0; i < 18; ++i)
            stat += " 0";
        stat +=
            " " + std::to_string(static_cast<long long>(secondsAfterBoot) * sysconf(_SC_CLK_TCK)) + " 0 0\n";
        WriteTextFile(p + "/stat", stat);
        WriteTextFile(p + "/environ", std::string("HOME=/h") + '\0');
    }
    WindowId OpenLibre(uint32_t pid, const std::string &title = "LibreCAD - [plan.dxf]") {
        procs.Add(pid, "librecad.exe");
        WindowId w = desk.AddWindow(pid, title, "LibreCAD");
        desk.SetForeground(w);
        return w;
    }
    // The program's own settings as LibreCAD writes them (oldest first), changed at unix time when.
    void OwnList(const std::vector<std::string> &files, int64_t when) {
        std::string text = "[Appearance]\nLanguage=en\n[RecentFiles]\n";
        for (size_t i = 0; i < files.size(); ++i)
            text += "File" + std::to_string(i + 1) + "=" + files[i] + "\n";
        ForceDirectoryPath(dir.File("config/LibreCAD"));
        WriteTextFile(dir.File("config/LibreCAD/LibreCAD.conf"), text);
        SetFileModifiedDate(dir.File("config/LibreCAD/LibreCAD.conf"), DateTimeFromUnix(when));
    }
    void RecentlyUsed(const std::vector<std::string> &files) {
        std::string xml = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n";
        int day = 1;
        for (const std::string &f : files)
            xml += "<bookmark href=\"file://" + ReplaceAll(" ", "%20", f) + "\" modified=\"2026-01-0" +
                   std::to_string(day++) + "T10:00:00Z\"/>\n";
        WriteTextFile(dir.File("data/recently-used.xbel"), xml + "</xbel>\n");
    }

    // A file the watch finds for the window in front takes that window at the next tick, though
    // its title stays the same. before: the file charged until the change; empty: an unnamed one.
    void ExpectWatchedFileTakesTheWindow(const std::vector<std::string> &args, const std::string &cwd,
                                         const std::function<void(FakeFolderWatch &)> &change,
                                         const std::string &before) {
        ForceDirectoryPath(dir.File("config/LibreCAD"));
        FakeFolderWatch fake;
        RecentWatch watch(state, sources, fake);
        watch.Rearm();
        Process(kLibrePid, dir.File(cwd), args);
        OpenLibre(kLibrePid);
        Tick(3);
        EXPECT_EQ(EntriesOf(planB), 0);
        const int beforeSeconds = before.empty() ? 0 : Cached(before).elapsed;
        if (!before.empty()) {
            EXPECT_GE(beforeSeconds, 1);
        }
        change(fake);
        Tick(3);
        EXPECT_GE(Cached(planB).elapsed, 2);
        if (!before.empty()) {
            EXPECT_LE(Cached(before).elapsed, beforeSeconds + 1);
        }
    }

    int64_t bootUnix = 0;
    std::string planA, planB;
    DesktopRecentSources sources{
        RecentFolders{dir.File("data"), dir.File("config"), dir.File("home"), dir.File("proc")},
        &state.common.log};
};

TEST_F(RecentSourcesTest, ANameOnlyTitleIsChargedToTheFileTheCommandLineNames) {
    state.records.RecentDocsList.Add(planA); // another folder's file of the same name, seen before
    Process(kLibrePid, dir.File("proj-b"), {"librecad", "plan.dxf"});
    OpenLibre(kLibrePid);
    Tick(4);
    EXPECT_GT(Cached(planB).elapsed, 0);
    EXPECT_EQ(EntriesOf(planA), 0);
}

TEST_F(RecentSourcesTest, TwoProcessesOfOneNameEachGetTheirOwnFile) {
    Process(kLibrePid, dir.File("proj-a"), {"librecad", "plan.dxf"});
    Process(kLibrePid + 1, dir.File("home"), {"librecad", planB});
    WindowId a = OpenLibre(kLibrePid);
    Tick(3);
    WindowId b = OpenLibre(kLibrePid + 1);
    Tick(5);
    desk.SetForeground(a);
    Tick(3);
    UserTime ta = Cached(planA), tb = Cached(planB);
    EXPECT_GE(ta.elapsed, 4);
    EXPECT_GE(tb.elapsed, 4);
    EXPECT_EQ(ta.elapsed + tb.elapsed, 10); // the first second of a window goes to no document
    (void)b;
}

TEST_F(RecentSourcesTest, TheOwnListsNewerHeadWinsOverTheCommandLine) {
    Process(kLibrePid, dir.File("proj-a"), {"librecad", "plan.dxf"}, 60);
    OwnList({planB, planA}, bootUnix + 30); // as the timer read it before the start
    sources.Files().OwnProgramList("librecad.exe");
    OwnList({planA, planB}, bootUnix + 120); // opened through the program's dialog after its start
    OpenLibre(kLibrePid);
    Tick(3);
    EXPECT_GT(Cached(planB).elapsed, 0);
    EXPECT_EQ(EntriesOf(planA), 0);
    // A list older than the process says nothing about what it shows now.
    state.services.recent = &state.recentListSources;
    DesktopRecentSources fresh{sources.Files().Folders(), &state.common.log};
    OwnList({planA, planB}, bootUnix + 30);
    state.apps.ThisProcessId = kLibrePid;
    state.apps.ThisAppName = "librecad.exe";
    EXPECT_EQ(fresh.PreferredFiles(RecentViewOf(state)), std::vector<std::string>{planA});
}

TEST_F(RecentSourcesTest, TheRecentFilesListAttachesANameOnlyTitle) {
    Process(kLibrePid, dir.File("home"), {"librecad"});
    RecentlyUsed({File("proj-b/other.dxf"), planB});
    OpenLibre(kLibrePid);
    Tick(3);
    EXPECT_GT(Cached(planB).elapsed, 0);
}

TEST_F(RecentSourcesTest, ProgramListsAreSearchedWhenNothingElseKnowsTheName) {
    Process(kLibrePid, dir.File("home"), {"librecad"});
    ForceDirectoryPath(dir.File("config/SomeCad"));
    WriteTextFile(dir.File("config/SomeCad/recent.xml"),
                  "<Params><Group Name=\"RecentFiles\"><Text Name=\"MRU0\">" + planB +
                      "</Text></Group></Params>");
    OpenLibre(kLibrePid);
    Tick(3);
    EXPECT_GT(Cached(planB).elapsed, 0);
}

// The source that names the window's file says so in the log, each with its own line.
class RecentSourceLogTest : public RecentSourcesTest, public ::testing::WithParamInterface<int> {};

TEST_P(RecentSourceLogTest, EachSourceLogsItsAddingLine) {
    Process(kLibrePid, dir.File("home"), {"librecad"});
    std::string line;
    switch (GetParam()) {
    case 0: // the recent-files list
        RecentlyUsed({planB});
        line = " ~~~ Adding Loc - AAA ~~~ GetRecentDocsList - Set FileAdded to true" + planB;
        break;
    case 1: // the program's own list, written before the program started
        OwnList({planB}, bootUnix + 30);
        line = " ~~~ Adding Loc - EEE ~~~ GetRegMru - Set FileAdded to trueplan.dxf";
        break;
    default: // another program's list
        ForceDirectoryPath(dir.File("config/SomeCad"));
        WriteTextFile(dir.File("config/SomeCad/recent.xml"),
                      "<Params><Group Name=\"RecentFiles\"><Text Name=\"MRU0\">" + planB +
                          "</Text></Group></Params>");
        line = " ~~~ Adding Loc - GGG ~~~ SearchRegDocsList - Set FileAdded to true" + planB;
        break;
    }
    OpenLibre(kLibrePid);
    Tick(3);
    EXPECT_GT(Cached(planB).elapsed, 0);
    EXPECT_NE(LogText().find(line + "\r\n"), std::string::npos) << LogText();
}

INSTANTIATE_TEST_SUITE_P(Sources, RecentSourceLogTest, ::testing::Range(0, 3));

TEST_F(RecentSourcesTest, TheStartFillTakesOnlyExistingRegularFilesWithAMonitoredExtension) {
    std::string notes = File("proj-a/notes.txt");
    std::string fifo = dir.File("proj-a/pipe.dxf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string kde = File("proj-b/kde one.dxf");
    RecentlyUsed({planA, notes, fifo, dir.File("proj-a/gone.dxf")});
    ForceDirectoryPath(dir.File("data/RecentDocuments"));
    WriteTextFile(dir.File("data/RecentDocuments/kde one.dxf.desktop"),
                  "[Desktop Entry]\nType=Link\nURL[$e]=file://" + ReplaceAll(" ", "%20", kde) + "\n");
    OwnList({planB}, bootUnix);
    // A Wine prefix's dialog history, through its drive link.
    ForceDirectoryPath(dir.File("home/.wine/dosdevices"));
    ASSERT_EQ(symlink(dir.File("proj-a").c_str(), dir.File("home/.wine/dosdevices/d:").c_str()), 0);
    std::string wineFile = File("proj-a/wine.dwg");
    WriteTextFile(
        dir.File("home/.wine/user.reg"),
        "WINE REGISTRY Version 2\n\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\"
        "ComDlg32\\\\OpenSaveMRU\\\\dwg] 1\n\"a\"=\"D:\\\\wine.dwg\"\n\"MRUList\"=\"a\"\n");
    sources.LoadAtStart(RecentViewOf(state), state.records.RecentDocsList);
    std::vector<std::string> expected{planA, planB, kde, wineFile};
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got = state.records.RecentDocsList.Lines();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

// A source's report names only the flags its rules set; the others stay as the tick had them.
TEST_F(RecentSourcesTest, AReportSetsOnlyTheFlagsItNames) {
    ForceDirectoryPath(dir.File("config/SomeCad"));
    WriteTextFile(dir.File("config/SomeCad/recent.xml"),
                  "<Params><Group Name=\"RecentFiles\"><Text Name=\"MRU0\">" + planB +
                      "</Text></Group></Params>");
    using Call = std::function<RecentReport(DesktopRecentSources &, const RecentView &, StringList &)>;
    struct Row {
        const char *what;
        const char *title;
        bool addedBefore;
        Call call;
        bool added;
        std::string skimmed, current;
    };
    const std::string before = "/before.dxf", kept = "/kept.dxf";
    const Row rows[] = {
        {"a skim that names nothing", "somecad - [gone.dxf]", false,
         [](DesktopRecentSources &r, const RecentView &v, StringList &l) {
             return r.GetRecentDocsList(v, l, "gone.dxf", "t").Report;
         },
         false, before, kept},
        {"a hit in the dialog lists", "somecad - [plan.dxf]", false,
         [](DesktopRecentSources &r, const RecentView &v, StringList &l) { return r.GetRegMru(v, l); }, true,
         planB, kept},
        {"a failed search after a hit", "somecad - [gone.dxf]", true,
         [](DesktopRecentSources &r, const RecentView &v, StringList &l) {
             return r.Find(v, l, "gone.dxf", "t").Report;
         },
         false, before, kept},
        {"a search that the dialog lists answer", "somecad - [plan.dxf]", true,
         [](DesktopRecentSources &r, const RecentView &v, StringList &l) {
             return r.Find(v, l, "plan.dxf", "t").Report;
         },
         true, planB, planB},
        {"a file found for the list", "somecad - [plan.dxf]", false,
         [this](DesktopRecentSources &r, const RecentView &v, StringList &l) {
             return r.FindInRecentDocsList(v, l, planA, "t", [] { return std::string(); }).Report;
         },
         false, before, planA},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        DesktopRecentSources fresh{sources.Files().Folders(), &state.common.log};
        state.records.RecentDocsList.Clear();
        state.tick.ThisParentTitle = row.title;
        state.tick.FileAdded = row.addedBefore;
        state.tick.SkimmedPath = before;
        state.tick.CurrentDocument = kept;
        ApplyRecentReport(state.tick, row.call(fresh, RecentViewOf(state), state.records.RecentDocsList));
        EXPECT_EQ(state.tick.FileAdded, row.added);
        EXPECT_EQ(state.tick.SkimmedPath, row.skimmed);
        EXPECT_EQ(state.tick.CurrentDocument, row.current);
    }
}

TEST_F(RecentSourcesTest, AHugeListIsSkippedWithALogLine) {
    std::string xml =
        "<xbel><bookmark href=\"file://" + planA + "\"/>" + std::string(300 * 1024, ' ') + "</xbel>";
    WriteTextFile(dir.File("data/recently-used.xbel"), xml);
    EXPECT_TRUE(sources.Files().RecentlyUsed().empty());
    EXPECT_NE(LogText().find("Recent list skipped, larger than its bound"), std::string::npos);
}

TEST(RecentFilesTest, OneRecordPerPath) {
    StringList exts;
    exts.Add(".dxf");
    StringList list(true);
    TRecentFiles files;
    files.Add("/a/plan.dxf", "t", "", exts, list);
    files.Add("/b/plan.dxf", "t", "", exts, list);
    files.Add("/a/plan.dxf", "t", "", exts, list);
    ASSERT_EQ(files.AllRecentDocs().size(), 2u);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(files.FindRecord("plan.dxf", "t", "", exts, {}), "/b/plan.dxf"); // newest first
    EXPECT_EQ(files.FindRecord("plan.dxf", "t", "", exts, {"/a/plan.dxf"}), "/a/plan.dxf");
    EXPECT_EQ(files.FindRecord("plan.dxf", "other", "", exts, {}), "");
}

TEST(RecentFilesTest, TheListsRulesInOrder) {
    StringList exts;
    exts.Add(".dxf");
    StringList list(true);
    for (const char *p : {"/a/plan.dxf", "/b/plan.dxf", "/c/site.dxf", "/d/x-site.dxf"})
        list.Add(p);
    std::map<std::string, int64_t> times{{"/a/plan.dxf", 50}, {"/b/plan.dxf", 70}};
    auto time = [&](const std::string &p) { return times.count(p) ? times[p] : 0; };
    struct Case {
        std::string name;
        std::vector<std::string> preferred;
        std::string inTitle, path, rule;
    } cases[] = {
        {"/A/PLAN.DXF", {}, "", "/a/plan.dxf", "-2"},
        {"plan.dxf", {}, "", "/b/plan.dxf", "-3"},              // the later time
        {"plan.dxf", {"/a/plan.dxf"}, "", "/a/plan.dxf", "-3"}, // the front process's file
        {"old x-site.dxf", {}, "x-site.dxf", "/d/x-site.dxf", "-4"},
        {"old site.dxf v2", {}, "", "/c/site.dxf", "-5"},
        {"site.dxf", {}, "", "", ""}, // the name only from its first character on
    };
    for (const Case &c : cases) {
        RecentListMatch m = MatchRecentDocs(list, c.name, exts, c.preferred, time, [&] { return c.inTitle; });
        EXPECT_EQ(m.Path, c.path) << c.name;
        EXPECT_EQ(m.Rule, c.rule) << c.name;
    }
}

TEST_F(RecentSourcesTest, TheWatchSetsOnlyExistingFoldersAndSetsALaterOneAtTheNextCheck) {
    FakeFolderWatch fake;
    RecentWatch watch(state, sources, fake);
    watch.Rearm();
    EXPECT_EQ(fake.folders, std::vector<std::string>{dir.File("data")});
    ForceDirectoryPath(dir.File("config/LibreCAD"));
    ForceDirectoryPath(dir.File("config/Unrelated"));
    ForceDirectoryPath(dir.File("data/RecentDocuments"));
    fake.End(dir.File("data")); // as after a lost batch
    watch.Rearm();
    std::sort(fake.folders.begin(), fake.folders.end());
    EXPECT_EQ(fake.folders, (std::vector<std::string>{dir.File("config/LibreCAD"), dir.File("data"),
                                                      dir.File("data/RecentDocuments")}));
}

TEST_F(RecentSourcesTest, AChangedRecentFilesListAttachesTheDocumentInFrontAtOnce) {
    struct Case {
        const char *what;
        std::function<void(TimerState &)> before;
        bool attached;
    };
    const std::vector<Case> cases = {
        {"plain", nullptr, true},
        {"no session", [](TimerState &t) { t.session.SessionActive = false; }, false},
        {"already found",
         [](TimerState &t) {
             t.tick.FileAdded = true;
             t.tick.SkimmedPath.clear();
         },
         false},
        {"other title", [](TimerState &t) { t.tick.ThisParentTitle = "librecad - [other.dxf]"; }, false},
        {"not monitored", [](TimerState &t) { t.apps.CurrentAppMonitored = false; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecentlyUsed({File("proj-a/old.dxf")}); // seen before the change: not offered again
        FakeFolderWatch fake;
        DesktopRecentSources own{sources.Files().Folders(), &state.common.log};
        RecentWatch watch(state, own, fake);
        watch.Rearm();
        Process(kLibrePid, dir.File("home"), {"librecad"});
        OpenLibre(kLibrePid);
        Tick(2);
        ASSERT_TRUE(state.session.SessionActive);
        state.tick.FileAdded = false;
        state.tick.SkimmedPath.clear();
        if (c.before)
            c.before(state);
        RecentlyUsed({File("proj-a/old.dxf"), planB});
        const size_t logged = LogText().size();
        fake.Change(dir.File("data"), "recently-used.xbel");
        EXPECT_EQ(state.tick.SkimmedPath == UncForm(planB), c.attached);
        const std::string said =
            "~~~ Adding Loc - BBB ~~~ RecentFolderThread - Set FileAdded to trueplan.dxf  " +
            state.tick.ThisParentTitle + "  " + state.tick.ThisChildTitle + "\r\n";
        EXPECT_EQ(LogText().find(said, logged) != std::string::npos, c.attached) << LogText();
        if (c.attached) {
            EXPECT_TRUE(state.tick.FileAdded);
        }
    }
}

// A drawing opened through the program's dialog: its own list gains a newer head.
TEST_F(RecentSourcesTest, ANewerHeadOfTheOwnListTakesTheWindowAtTheNextTick) {
    ExpectWatchedFileTakesTheWindow(
        {"librecad", "plan.dxf"}, "proj-a",
        [&](FakeFolderWatch &fake) {
            OwnList({planA, planB}, static_cast<int64_t>(UnixFromDateTime(clock.Now())));
            fake.Change(dir.File("config/LibreCAD"), "LibreCAD.conf");
        },
        planA);
}

// An "Unnamed Document" whose file the recent-files list now names.
TEST_F(RecentSourcesTest, AChangedRecentFilesListNamesTheUnnamedDocumentAtTheNextTick) {
    ExpectWatchedFileTakesTheWindow(
        {"librecad"}, "home",
        [&](FakeFolderWatch &fake) {
            RecentlyUsed({planB});
            fake.Change(dir.File("data"), "recently-used.xbel");
        },
        "");
}

// LibreCAD appends to its list while its menu shows the newest first: the list is read that way.
TEST_F(RecentSourcesTest, LibreCadsListIsReadNewestFirst) {
    OwnList({planA, planB}, bootUnix);
    std::vector<std::string> got;
    for (const RecentEntry &e : sources.Files().OwnProgramList("librecad.exe"))
        got.push_back(e.Path);
    EXPECT_EQ(got, (std::vector<std::string>{planB, planA}));
}

// Two known drawings of one name and a title naming the name only: nothing tells which one the
// program shows, so neither is charged (the first of the two was, though the user never opened
// it) and the log says why.
TEST_F(RecentSourcesTest, ANameOfTwoKnownFilesWithoutEvidenceChargesNeither) {
    state.records.RecentDocsList.Add(planA);
    state.records.RecentDocsList.Add(planB);
    Process(kLibrePid, dir.File("home"), {"librecad"});
    OpenLibre(kLibrePid);
    Tick(4);
    EXPECT_EQ(EntriesOf(planA), 0);
    EXPECT_EQ(EntriesOf(planB), 0);
    EXPECT_NE(LogText().find("Unnamed Document: plan.dxf names 2 files"), std::string::npos) << LogText();
}

// A case's name for the test's: the letters and digits of what it is.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case> &info) {
    std::string name;
    for (const char *p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

// Among two known drawings of one name, the one the evidence points at is charged: the file the
// program read while in front, the folder its own settings or a file dialog noted at the open
// (Qt, KDE), the file GTK's dialog noted. Old or conflicting evidence charges neither.
struct EvidenceCase {
    const char *what;
    char charged; // 'a', 'b', or '-' for an unnamed document
};
void PrintTo(const EvidenceCase &c, std::ostream *os) {
    *os << c.what;
}

class SameNameEvidenceTest : public RecentSourcesTest, public ::testing::WithParamInterface<EvidenceCase> {
protected:
    void QtDialog(const std::string &folder, int64_t when) {
        WriteTextFile(dir.File("config/QtProject.conf"), "[FileDialog]\nhistory=file://" +
                                                             dir.File("proj-a") + "\nlastVisited=file://" +
                                                             folder + "\nqtVersion=5.15.8\n");
        SetFileModifiedDate(dir.File("config/QtProject.conf"), DateTimeFromUnix(when));
    }
    // The settings as the timer read them before, then as the program wrote them at the open.
    void ProgramsOpenFolder(const std::string &folder, int64_t when) {
        ForceDirectoryPath(dir.File("config/LibreCAD"));
        for (const std::string &open : {dir.File("home"), folder}) {
            WriteTextFile(dir.File("config/LibreCAD/LibreCAD.conf"), "[Paths]\nOpen=" + open + "\n");
            SetFileModifiedDate(dir.File("config/LibreCAD/LibreCAD.conf"),
                                DateTimeFromUnix(open == folder ? when : when - 600));
            sources.Files().OwnProgramFolders("librecad.exe");
        }
    }
    void Evidence(const std::string &what, int64_t now) {
        const double at = static_cast<double>(now);
        if (what == "read by the program")
            sources.NoteOpened(planB, at, kLibrePid);
        else if (what == "read while another program was in front")
            sources.NoteOpened(planB, at, kLibrePid + 7);
        else if (what == "read long ago")
            sources.NoteOpened(planB, at - 600, kLibrePid);
        else if (what == "Qt dialog")
            QtDialog(dir.File("proj-b"), now);
        else if (what == "Qt dialog long ago")
            QtDialog(dir.File("proj-b"), now - 600);
        else if (what == "KDE dialog") {
            WriteTextFile(dir.File("config/kdeglobals"), "[KFileDialog Settings]\nRecent URLs[$e]=file://" +
                                                             dir.File("proj-a") + "/,file://" +
                                                             dir.File("proj-b") + "/\n");
            SetFileModifiedDate(dir.File("config/kdeglobals"), DateTimeFromUnix(now));
        } else if (what == "the program's own open folder")
            ProgramsOpenFolder(dir.File("proj-a"), now);
        else if (what == "GTK dialog") {
            const std::string when =
                QDateTime::fromSecsSinceEpoch(now).toUTC().toString(Qt::ISODate).toStdString();
            WriteTextFile(dir.File("data/recently-used.xbel"),
                          "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n<bookmark href=\"file://" +
                              planB + "\" modified=\"" + when + "\"/>\n</xbel>\n");
        } else if (what == "dialog and program disagree") {
            QtDialog(dir.File("proj-a"), now);
            ProgramsOpenFolder(dir.File("proj-b"), now);
        } else
            FAIL() << "no such case " << what;
    }
};

TEST_P(SameNameEvidenceTest, TheFileTheEvidencePointsAtIsCharged) {
    const EvidenceCase c = GetParam();
    state.records.RecentDocsList.Add(planA);
    state.records.RecentDocsList.Add(planB);
    Process(kLibrePid, dir.File("home"), {"librecad"});
    Evidence(c.what, static_cast<int64_t>(UnixFromDateTime(clock.Now())) + 1);
    OpenLibre(kLibrePid);
    Tick(4);
    EXPECT_EQ(EntriesOf(planA) > 0 ? 'a' : EntriesOf(planB) > 0 ? 'b' : '-', c.charged) << LogText();
    EXPECT_FALSE(EntriesOf(planA) > 0 && EntriesOf(planB) > 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SameNameEvidenceTest,
                         ::testing::Values(EvidenceCase{"read by the program", 'b'},
                                           EvidenceCase{"read while another program was in front", '-'},
                                           EvidenceCase{"read long ago", '-'}, EvidenceCase{"Qt dialog", 'b'},
                                           EvidenceCase{"Qt dialog long ago", '-'},
                                           EvidenceCase{"KDE dialog", 'a'},
                                           EvidenceCase{"the program's own open folder", 'a'},
                                           EvidenceCase{"GTK dialog", 'b'},
                                           EvidenceCase{"dialog and program disagree", '-'}),
                         CaseName<EvidenceCase>);

// Which of the files of one name is charged, as each source tells it. The program started five
// seconds ago; before its start its settings named proj-b last (LibreCAD rewrites them at every
// start, the list unchanged). 'a' proj-a, 'b' proj-b, 'c' proj-c, '-' an unnamed document.
struct SourceCase {
    const char *what;
    char charged;
};
void PrintTo(const SourceCase &c, std::ostream *os) {
    *os << c.what;
}

class SameNameSourcesTest : public RecentSourcesTest, public ::testing::WithParamInterface<SourceCase> {
protected:
    // LibreCAD's settings as it writes them: the list oldest first and the folder it opened last.
    void Settings(const std::vector<std::string> &files, const std::string &openFolder, int64_t when) {
        std::string text = "[Paths]\nOpen=" + openFolder + "\n[RecentFiles]\n";
        for (size_t i = 0; i < files.size(); ++i)
            text += "File" + std::to_string(i + 1) + "=" + files[i] + "\n";
        ForceDirectoryPath(dir.File("config/LibreCAD"));
        WriteTextFile(dir.File("config/LibreCAD/LibreCAD.conf"), text);
        SetFileModifiedDate(dir.File("config/LibreCAD/LibreCAD.conf"), DateTimeFromUnix(when));
    }
    int64_t Now() { return static_cast<int64_t>(UnixFromDateTime(clock.Now())); }
    char Charged() {
        const int a = EntriesOf(planA), b = EntriesOf(planB), c = EntriesOf(dir.File("proj-c/plan.dxf"));
        EXPECT_LE((a > 0) + (b > 0) + (c > 0), 1) << LogText();
        return a > 0 ? 'a' : b > 0 ? 'b' : c > 0 ? 'c' : '-';
    }
};

TEST_P(SameNameSourcesTest, TheFileTheSourcesPointAtIsCharged) {
    const SourceCase c = GetParam();
    const std::string what = c.what;
    const int started = static_cast<int>(Now() - bootUnix) - 5;
    // The timer read the settings a previous session of the program left (for a list changed since
    // the start, one that named proj-a last).
    const bool changed = what.find("changed") != std::string::npos;
    if (changed)
        Settings({planB, planA}, dir.File("proj-a"), Now() - 600);
    else
        Settings({planA, planB}, dir.File("proj-b"), Now() - 600);
    sources.LoadAtStart(RecentViewOf(state), state.records.RecentDocsList);
    if (what.rfind("command line", 0) == 0 || what.rfind("own list", 0) == 0) {
        if (what.find("absolute") != std::string::npos)
            Process(kLibrePid, dir.File("home"), {"librecad", planA}, started);
        else
            Process(kLibrePid, dir.File("proj-a"), {"librecad", "plan.dxf"}, started);
        // The start rewrites the settings: the same list, or one the program changed since.
        Settings({planA, planB}, dir.File("proj-b"), Now() - 4);
        OpenLibre(kLibrePid);
        Tick(4);
    } else if (what.rfind("watched open", 0) == 0) {
        Process(kLibrePid, dir.File("proj-a"), {"librecad", "plan.dxf"}, started);
        const WindowId w = OpenLibre(kLibrePid);
        Tick(4);
        const int first = Cached(planA).elapsed;
        EXPECT_GE(first, 2) << LogText();
        // File > Close, then File > Recent Files of the other drawing: the same window and title.
        desk.SetTitle(w, "LibreCAD - [Unnamed document 2]");
        Tick(2);
        const std::string opened = what.find("first") != std::string::npos ? planA : planB;
        sources.NoteOpened(opened, static_cast<double>(Now()) + 0.5, kLibrePid);
        desk.SetTitle(w, "LibreCAD - [plan.dxf]");
        Tick(4);
        EXPECT_LE(Cached(planA).elapsed, opened == planA ? first + 7 : first + 1) << LogText();
        if (opened == planB) {
            EXPECT_GE(Cached(planB).elapsed, 3) << LogText();
            EXPECT_EQ(Cached(planB).elapsed, 6) << "the window's seconds without a drawing go with it";
        }
        EXPECT_GE(EntriesOf(opened), 1) << LogText();
        EXPECT_EQ(EntriesOf(opened == planA ? planB : planA), opened == planA ? 0 : 1);
        return;
    } else if (what.rfind("title path", 0) == 0) {
        // A new drawing of the name in a folder no source knows, its path in the title.
        const std::string planC = File("proj-c/plan.dxf");
        RecentlyUsed({planB});
        Process(kLibrePid, dir.File("home"), {"librecad"}, started);
        OpenLibre(kLibrePid, "LibreCAD - [" + planC + "]");
        Tick(4);
    } else
        FAIL() << "no such case " << what;
    EXPECT_EQ(Charged(), c.charged) << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameNameSourcesTest,
    ::testing::Values(SourceCase{"command line, settings rewritten at the start", 'a'},
                      SourceCase{"command line absolute, settings rewritten at the start", 'a'},
                      SourceCase{"own list changed since the start, command line of the other", 'b'},
                      SourceCase{"watched open of the other file in a window that showed the first", 'b'},
                      SourceCase{"watched open of the first file again", 'a'},
                      SourceCase{"title path in no source beside a same-named recent file", 'c'}),
    CaseName<SourceCase>);

// One window, two drawings of one name: the program opens the second while the window shows the
// first under the same title (LibreCAD's Drawings menu switches between them), seen as the file it
// read or as the folder its dialog noted. The first keeps the time it had; from then the window is
// an unnamed document, and neither drawing is charged for it.
TEST_F(RecentSourcesTest, ASecondDrawingOfTheNameInTheSameWindowChargesNeither) {
    for (const char *how : {"read", "dialog"}) {
        SCOPED_TRACE(how);
        TempDir other;
        ForceDirectoryPath(other.File("x"));
        WriteTextFile(other.File("x/plan.dxf"), "drawing");
        const std::string second = std::string(how) == "read" ? planA : other.File("x/plan.dxf");
        DesktopRecentSources own{sources.Files().Folders(), &state.common.log};
        state.records.RecentDocsList.Add(planA);
        state.records.RecentDocsList.Add(planB);
        state.services.recent = &own;
        const uint32_t pid = kLibrePid + (std::string(how) == "read" ? 0 : 1);
        Process(pid, dir.File("home"), {"librecad"});
        auto now = [&] { return static_cast<double>(UnixFromDateTime(clock.Now())); };
        own.NoteOpened(planB, now() + 1, pid);
        const WindowId w = OpenLibre(pid);
        Tick(4);
        const int shown = Cached(planB).elapsed;
        EXPECT_GE(shown, 2);
        if (std::string(how) == "read") {
            own.NoteOpened(second, now() + 0.5, pid);
        } else {
            WriteTextFile(dir.File("config/QtProject.conf"),
                          "[FileDialog]\nlastVisited=file://" + other.File("x") + "\n");
            SetFileModifiedDate(dir.File("config/QtProject.conf"), DateTimeFromUnix(now() + 1));
        }
        Tick(5);
        EXPECT_EQ(EntriesOf(second), 0) << LogText();
        EXPECT_EQ(EntriesOf(planB), 0);
        EXPECT_LE(Stored(planB).elapsed, shown + 1);
        EXPECT_GE(Stored(planB).elapsed, shown);
        EXPECT_NE(LogText().find("Unnamed Document: the window's program opened " + second),
                  std::string::npos)
            << LogText();
        desk.RemoveWindow(w);
        Tick(2);
        state.services.recent = &sources;
    }
}

// A drawing never opened before, opened through a file dialog: the folder the dialog noted holds
// the file the title names.
TEST_F(RecentSourcesTest, ADrawingOpenedThroughAFileDialogIsFoundInTheFolderItNoted) {
    const std::string schnitt = File("proj-b/schnitt.dxf");
    File("proj-a/schnitt.dxf.bak");
    WriteTextFile(dir.File("config/QtProject.conf"), "[FileDialog]\nhistory=file://" + dir.File("proj-a") +
                                                         ", file://" + dir.File("proj-b") +
                                                         "\nlastVisited=file://" + dir.File("proj-b") + "\n");
    Process(kLibrePid, dir.File("home"), {"librecad"});
    OpenLibre(kLibrePid, "LibreCAD - [schnitt.dxf]");
    Tick(4);
    EXPECT_GE(Cached(schnitt).elapsed, 1) << LogText();
}

} // namespace
} // namespace wd::test
