// Loading documents into the viewer's cache from stores written by the store writer, and the
// drawing release read from byte-built headers.
#include "viewer/main/documents/doc_loading.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "support/drawing_fixture.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "viewer/main/browser/file_columns.h"
#include "viewer/main/thumbnails/dwg_release.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace wd {
namespace {

// The same code serves as the context's privacy code and as the code the drawings' stores are
// written with, so the loader accepts their lines.
const std::string kCode = "7654321";

TEST(DwgRelease, ReadAcadVerOnByteBuiltHeaders) {
    test::TempDir dir;
    struct Case {
        std::string name, bytes, release;
    };
    const std::vector<Case> cases = {
        {"a.dwg", std::string("AC1015\0\0\0\x01", 10), "Release 2000..2002"},
        {"b.DWG", "AC1027xxxx", "Release 2013..2015"}, // extension in any case
        {"c.dwt", "AC1012", "Release 13"},
        {"d.bak", "AC1013", "Release 13"},
        {"e.dwg", "AC1032more", "AC1032"}, // a newer code shows as it is
        {"f.dwg", "AC10", ""},             // too short
        {"g.dwg", "", ""},
        {"h.dwg", std::string("AC\0\n15", 6), ""}, // no code
        {"i.dxf", "AC1015", ""},                   // not a drawing extension
        {"j.dwg.txt", "AC1015", ""},
    };
    for (const Case &c : cases) {
        test::WriteTextFile(dir.File(c.name), c.bytes);
        EXPECT_EQ(ReadAcadVer(dir.File(c.name)), c.release) << c.name;
    }
    // Nothing that is no regular file is opened: a FIFO never blocks, a folder gives nothing.
    ASSERT_EQ(mkfifo(dir.File("fifo.dwg").c_str(), 0600), 0);
    EXPECT_EQ(ReadAcadVer(dir.File("fifo.dwg")), "");
    std::filesystem::create_directory(dir.File("folder.dwg"));
    EXPECT_EQ(ReadAcadVer(dir.File("folder.dwg")), "");
    EXPECT_EQ(ReadAcadVer(dir.File("missing.dwg")), "");
}

class DocLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.common.settings.PrivacyCode = kCode;
        ctx.common.settings.LinePrefix = kCode + "WD4_";
        ctx.common.ExtensionList.Add("*.dwg");
        ctx.common.ExtensionList.Add("*.dxf");
        // A capital extension and a space in the name check that paths keep their case and spacing
        // through the load.
        a = dir.File("Plan A.DWG");
        b = dir.File("b.dwg");
        // A .txt file falls outside the extension list, so it is not loaded even when it is
        // listed.
        c = dir.File("notes.txt");
        ASSERT_TRUE(test::WriteDrawing(
            a, "AC1018 rest of drawing",
            {{"Ann", 600, 1200, {"46000=(.3750-.4000)|"}}, {"Bob", 300, 300, {"46001=(.5000-.5100)|"}}},
            kCode));
        ASSERT_TRUE(test::WriteDrawing(b, "AC1024", {}, kCode));
        ASSERT_TRUE(test::WriteDrawing(c, "text", {}, kCode));
    }
    // Looks an entry up by path. A missing path fails the expectation, and .at then throws on the
    // converted −1, which stops the test.
    const TDocAndUsers &Entry(const std::string &path) {
        int i = FindDocIndex(ctx.cache, path);
        EXPECT_GE(i, 0) << path;
        return ctx.cache.AllDocsArray.at(static_cast<size_t>(i));
    }

    test::TempDir dir;
    // A frozen clock keeps every load in a test at the same moment, so entries can be compared.
    FrozenClock clock{46002.5};
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    std::string a, b, c;
};

TEST_F(DocLoading, FolderLoadReadsEachMonitoredFileOnce) {
    // The bool marks a file to be added to CheckedFiles. c is marked, but its extension keeps it
    // out of the count of 2.
    EXPECT_EQ(LoadFolderDocuments(ctx, {{a, true}, {b, false}, {c, true}}), 2);
    ASSERT_EQ(ctx.cache.AllDocsArray.size(), 2u);
    const TDocAndUsers &ea = Entry(a);
    EXPECT_EQ(ea.Doc.FullPath, a); // case kept
    // Ann's 600 plus Bob's 300 edit seconds make 900; 1200 plus 300 elapsed make 1500.
    EXPECT_EQ(ea.EditSeconds, 900);
    EXPECT_EQ(ea.ElapsedSeconds, 1500);
    EXPECT_EQ(ea.DwgVersion, "Release 2004..2006");
    const TDocAndUsers &eb = Entry(b);
    EXPECT_EQ(eb.EditSeconds, 0);
    EXPECT_EQ(eb.ElapsedSeconds, 0);
    EXPECT_EQ(eb.DwgVersion, "Release 2010..2012");
    // CheckedFiles lists the marked paths, including c, which was not loaded.
    EXPECT_EQ(ctx.CheckedFiles.Lines(), (std::vector<std::string>{c, a}));

    // A second load finds the entry: the store is not read again.
    std::filesystem::remove_all(dir.File(".wendrake"));
    LoadThisFile(ctx, a);
    EXPECT_EQ(ctx.cache.AllDocsArray.size(), 2u);
    EXPECT_EQ(ctx.cache.CurrentDocIndex, FindDocIndex(ctx.cache, a));
    EXPECT_EQ(Entry(a).EditSeconds, 900);
    const std::string p = ctx.common.settings.LinePrefix;
    // CurrentDocLines is rebuilt from the cached entry under LinePrefix.
    EXPECT_GE(ctx.CurrentDocLines.IndexOf(p + "03?Ann46000=(.3750-.4000)|"), 0);
    EXPECT_GE(ctx.CurrentDocLines.IndexOf(p + "02?Bob=300|300***"), 0);
    EXPECT_GE(ctx.CurrentDocLines.IndexOf(p + "00=" + a), 0);
    EXPECT_GE(ctx.CurrentDocLines.IndexOf(p + "99"), 0);
    EXPECT_EQ(ctx.HistoryDocPath, a);
}

// How often each item of a folder was opened, as the kernel tells (inotify). Closes are watched
// too, so two opens in a row are never merged into one event.
class OpenCounts {
public:
    // The watch covers both opens and closes. The kernel merges identical consecutive events, so
    // watching closes keeps back-to-back opens counted separately.
    explicit OpenCounts(const std::string &folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE), 0);
    }
    ~OpenCounts() { close(fd_); }
    std::map<std::string, int> Take() {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buf[65536];
        // The descriptor is nonblocking, so the loop ends once no events are left and read fails.
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
            for (char *at = buf; at < buf + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(at);
                if (e->mask & IN_OPEN)
                    ++opens[e->len > 0 ? std::string(e->name) : std::string(".")];
                // Records vary in length: each one is followed by its name bytes.
                at += sizeof(inotify_event) + e->len;
            }
        return opens;
    }

private:
    int fd_;
};

TEST_F(DocLoading, AFolderLoadOpensEachDrawingAndTheStoreFolderOnce) {
    const std::string d = dir.File("d.dwg");
    ASSERT_TRUE(test::WriteDrawing(d, "AC1027" + std::string(400, 'q'),
                                   {{"Ann", 60, 120, {"46000=(.3750-.3760)|"}}}, kCode));
    // Watching starts after the drawings are written, so only the load's opens are counted.
    OpenCounts counts(dir.Path());
    EXPECT_EQ(LoadFolderDocuments(ctx, {{a, false}, {b, false}, {c, false}, {d, false}}), 3);
    const std::map<std::string, int> opens = counts.Take();
    auto count = [&](const std::string &name) {
        const auto it = opens.find(name);
        return it == opens.end() ? 0 : it->second;
    };
    EXPECT_EQ(count("Plan A.DWG"), 1);
    EXPECT_EQ(count("b.dwg"), 1);
    EXPECT_EQ(count("d.dwg"), 1);
    EXPECT_EQ(count("notes.txt"), 0) << "not monitored";
    // The store folder is opened once for the whole load, not once per drawing.
    EXPECT_EQ(count(".wendrake"), 1);
    EXPECT_LE(count("."), 2) << "the folder is opened for the load, not for each drawing";
    // What the one opening gave: the figures, the date and checksum of the store's read, the release.
    EXPECT_EQ(Entry(a).EditSeconds, 900);
    EXPECT_EQ(Entry(a).DwgVersion, "Release 2004..2006");
    EXPECT_EQ(Entry(d).ElapsedSeconds, 120);
    EXPECT_EQ(Entry(d).DwgVersion, "Release 2013..2015");
    EXPECT_EQ(Entry(b).DwgVersion, "Release 2010..2012");
    // The date, the checksum and the release all come from the single opening counted above.
    EXPECT_EQ(Entry(d).Doc.ModifiedDate, GetFileModifiedDate(d));
    EXPECT_NE(GetCheckSum(d), 0u);
    EXPECT_EQ(Entry(d).Doc.DocLastChecksum, GetCheckSum(d));

    // Held only during the load: a store written since is read by the next load of the folder.
    const std::string e = dir.File("e.dwg");
    ASSERT_TRUE(test::WriteDrawing(e, "AC1027", {{"Bob", 30, 90, {"46001=(.3750-.3760)|"}}}, kCode));
    EXPECT_EQ(LoadFolderDocuments(ctx, {{e, false}}), 1);
    EXPECT_EQ(Entry(e).ElapsedSeconds, 90);
}

// A large folder's drawings are opened on a few threads ahead of the load: each drawing is still
// opened once, and every entry holds what a load of that drawing alone gives (figures, day lines,
// release, date, checksum), also for a drawing gone since the listing and a FIFO.
TEST_F(DocLoading, ALargeFolderLoadsAsEachDrawingAlone) {
    std::vector<FolderFile> files{{a, false, true}, {b, false, true}, {c, false, true}};
    for (int i = 0; i < 300; ++i) {
        const std::string path = dir.File("p" + std::to_string(i) + ".dwg");
        std::vector<test::DrawingUser> users;
        // One drawing in three has no users, and day serials vary with i, so the entries differ.
        if (i % 3 != 0)
            users.push_back(
                {"Ann", 60 + i, 120 + i, {"460" + std::to_string(10 + i % 90) + "=(.3750-.3760)|"}});
        ASSERT_TRUE(test::WriteDrawing(
            path, (i % 2 ? "AC1027" : "AC1015") + std::string(static_cast<size_t>(i), 'q'), users, kCode));
        files.push_back({path, false, true});
    }
    files.push_back({dir.File("gone.dwg"), false, true}); // listed, removed since
    const std::string fifo = dir.File("pipe.dwg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    files.push_back({fifo, false, false});
    OpenCounts counts(dir.Path());
    // 304 covers a, b, the 300 drawings, the vanished file and the FIFO; c is excluded by its
    // extension.
    EXPECT_EQ(LoadFolderDocuments(ctx, files), 304);
    const std::map<std::string, int> opens = counts.Take();
    for (int i = 0; i < 300; ++i) {
        const auto it = opens.find("p" + std::to_string(i) + ".dwg");
        EXPECT_EQ(it == opens.end() ? 0 : it->second, 1) << i;
    }

    // A second context with the same settings loads each file on its own, giving the expected
    // entry to compare.
    ViewerContext alone{clock, prompter};
    alone.common.settings = ctx.common.settings;
    alone.common.ExtensionList = ctx.common.ExtensionList;
    for (const FolderFile &f : files) {
        if (f.path == c)
            continue;
        LoadThisFile(alone, f.path);
        const TDocAndUsers &want =
            alone.cache.AllDocsArray.at(static_cast<size_t>(FindDocIndex(alone.cache, f.path)));
        const TDocAndUsers &got = Entry(f.path);
        EXPECT_EQ(got.EditSeconds, want.EditSeconds) << f.path;
        EXPECT_EQ(got.ElapsedSeconds, want.ElapsedSeconds) << f.path;
        EXPECT_EQ(got.DayLines, want.DayLines) << f.path;
        EXPECT_EQ(got.DwgVersion, want.DwgVersion) << f.path;
        EXPECT_EQ(got.Doc.ModifiedDate, want.Doc.ModifiedDate) << f.path;
        EXPECT_EQ(got.Doc.DocLastChecksum, want.Doc.DocLastChecksum) << f.path;
        ASSERT_EQ(got.Users.size(), want.Users.size()) << f.path;
        for (size_t u = 0; u < got.Users.size(); ++u)
            EXPECT_EQ(got.Users[u].Name, want.Users[u].Name) << f.path;
    }
    // For p1, 120 + 1 gives 121, and an odd index means the "AC1027" code.
    EXPECT_EQ(Entry(dir.File("p1.dwg")).ElapsedSeconds, 121);
    EXPECT_EQ(Entry(dir.File("p1.dwg")).DwgVersion, "Release 2013..2015");
    EXPECT_EQ(Entry(dir.File("gone.dwg")).EditSeconds, 0);
    EXPECT_EQ(Entry(fifo).DwgVersion, "");
}

TEST_F(DocLoading, NoRegularFileNeverBlocksTheLoad) {
    const std::string fifo = dir.File("pipe.dwg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The FIFO and the vanished file still get entries, so all three are counted.
    EXPECT_EQ(LoadFolderDocuments(ctx, {{fifo, false}, {a, false}, {dir.File("gone.dwg"), false}}), 3);
    EXPECT_EQ(Entry(fifo).ElapsedSeconds, 0);
    EXPECT_EQ(Entry(fifo).DwgVersion, "");
    EXPECT_EQ(Entry(a).ElapsedSeconds, 1500);
    EXPECT_EQ(Entry(dir.File("gone.dwg")).EditSeconds, 0);
}

// A sample folder's cells and orders after a folder load, as the list shows them: the texts of
// every custom column in both formats and each column's ascending order.
TEST_F(DocLoading, ASampleFolderListsAndSortsItsColumnsAsKnown) {
    const std::string big = std::string(3000, 'z');
    struct Drawing {
        std::string name, bytes;
        std::vector<test::DrawingUser> users;
    };
    const std::vector<Drawing> drawings = {
        {"c2.dwg", "AC1015" + big, {{"Ann", 900, 1200, {"46003=(.1000-.2000)|"}}}},
        {"d.dwg",
         "AC1032",
         {{"Cy", 3600, 7200, {"46005=(.1000-.2000)|"}},
          {"Dee", 7200, 90000, {"46004=(.1000-.2000)|"}},
          {"bob", 10, 20, {"46002=(.1000-.1001)|"}}}},
        {"e.dwg", "AC1009", {}},
        {"f.dwg", "AC1021", {{"Bob", 100000, 200000, {"46001=(.1000-.9000)|", "46002=(.1000-.9000)|"}}}},
        {"g.DXF", "AC1018", {{"Ann", 59, 61, {"46000=(.1000-.1001)|"}}}},
    };
    std::vector<FolderFile> files{{a, false}, {b, false}};
    for (const Drawing &d : drawings) {
        ASSERT_TRUE(test::WriteDrawing(dir.File(d.name), d.bytes, d.users, kCode));
        files.push_back({dir.File(d.name), false});
    }
    EXPECT_EQ(LoadFolderDocuments(ctx, files), 7);
    // The extension string yields the five custom columns checked below.
    const std::vector<CustomColumn> columns = ExplorerListview1HeaderRebuild("|.dwg|.dxf|");
    ASSERT_EQ(columns.size(), 5u);
    std::string cells;
    for (int format : {0, 1}) {
        CellSettings s;
        s.format = format;
        s.precision = 2 + format;
        // Only the exact name "Bob" counts as inactive, so d's "bob" is active.
        s.isActiveUser = [](const std::string &name) { return name != "Bob"; };
        for (const FolderFile &f : files) {
            cells += ExtractFileName(f.path);
            for (const CustomColumn &c : columns)
                cells += "|" + ExplorerListview1GetVETText(ctx.cache, f.path, c.role, s);
            cells += "\n";
        }
    }
    // Worked rows: Plan A's 900/1500 is 60%, and its last user is Bob (day 46001 is after Ann's
    // 46000), who is inactive. d has 3600+7200+10 = 10810 s, i.e. 3.00 h and 0 days 03:00:10, and
    // 10810/97220 rounds to 11%. g.DXF shows no release because .dxf is not read for one.
    EXPECT_EQ(cells, "Plan A.DWG|0.25 Hrs.|0.42 Hrs.|60 %|Release 2004..2006|Non Active User\n"
                     "b.dwg||||Release 2010..2012|\n"
                     "c2.dwg|0.25 Hrs.|0.33 Hrs.|75 %|Release 2000..2002|Ann\n"
                     "d.dwg|3.00 Hrs.|27.01 Hrs.|11 %|AC1032|Cy\n"
                     "e.dwg||||Release 11, 12|\n"
                     "f.dwg|27.78 Hrs.|55.56 Hrs.|50 %|Release 2007..2009|Non Active User\n"
                     "g.DXF|0.02 Hrs.|0.02 Hrs.|97 %||Ann\n"
                     "Plan A.DWG|0 days, 00:15:00|0 days, 00:25:00|60 %|Release 2004..2006|Non Active User\n"
                     "b.dwg||||Release 2010..2012|\n"
                     "c2.dwg|0 days, 00:15:00|0 days, 00:20:00|75 %|Release 2000..2002|Ann\n"
                     "d.dwg|0 days, 03:00:10|1 days, 03:00:20|11 %|AC1032|Cy\n"
                     "e.dwg||||Release 11, 12|\n"
                     "f.dwg|1 days, 03:46:40|2 days, 07:33:20|50 %|Release 2007..2009|Non Active User\n"
                     "g.DXF|0 days, 00:00:59|0 days, 00:01:01|97 %||Ann\n");
    std::string orders;
    for (const CustomColumn &c : columns) {
        std::vector<std::string> rows;
        for (const FolderFile &f : files)
            rows.push_back(f.path);
        // A stable sort keeps list order among ties, such as b and e, which both have empty cells.
        std::stable_sort(rows.begin(), rows.end(), [&](const std::string &x, const std::string &y) {
            return ExplorerListview1CustomColumnCompare(ctx.cache, c.role, x, ExtractFileName(x), y,
                                                        ExtractFileName(y)) < 0;
        });
        orders += c.title;
        for (const std::string &r : rows)
            orders += " " + ExtractFileName(r);
        orders += "\n";
    }
    // In the time and user columns, empty cells sort first; in Percent they sort last, after the
    // highest value.
    EXPECT_EQ(orders, "Edit Time b.dwg e.dwg g.DXF c2.dwg Plan A.DWG d.dwg f.dwg\n"
                      "Elapsed Time b.dwg e.dwg g.DXF c2.dwg Plan A.DWG d.dwg f.dwg\n"
                      "Percent d.dwg f.dwg Plan A.DWG c2.dwg g.DXF b.dwg e.dwg\n"
                      "Dwg Version g.DXF d.dwg e.dwg c2.dwg Plan A.DWG f.dwg b.dwg\n"
                      "Last User b.dwg e.dwg c2.dwg g.DXF f.dwg Plan A.DWG d.dwg\n");
}

TEST_F(DocLoading, DummyEntryHasZeroFiguresAndOneEmptyUser) {
    // A dummy entry becomes the current document, at index 0 in the empty cache.
    CreateDummy(ctx, b);
    const TDocAndUsers &e = Entry(b);
    EXPECT_EQ(e.Users.size(), 1u);
    EXPECT_EQ(e.DayLines.size(), 1u);
    EXPECT_EQ(e.Doc.FileName, "b.dwg");
    EXPECT_EQ(ctx.cache.CurrentDocIndex, 0);
    BuildDocLines(ctx, 0);
    EXPECT_GE(ctx.CurrentDocLines.IndexOf(ctx.common.settings.LinePrefix + "02?=0|0***"), 0);
    // An index past the cache's end leaves the lines empty instead of building from a missing
    // entry.
    BuildDocLines(ctx, 5); // out of range: empty, no crash
    EXPECT_TRUE(ctx.CurrentDocLines.Empty());
}

} // namespace
} // namespace wd
