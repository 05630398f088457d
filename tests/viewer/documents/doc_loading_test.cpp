// Loading documents into the viewer's cache from stores written by the store writer, and the
// drawing release read from byte-built headers.
#include "viewer/main/documents/doc_loading.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "support/drawing_fixture.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "viewer/main/thumbnails/dwg_release.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace wd {
namespace {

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
        a = dir.File("Plan A.DWG");
        b = dir.File("b.dwg");
        c = dir.File("notes.txt");
        ASSERT_TRUE(test::WriteDrawing(
            a, "AC1018 rest of drawing",
            {{"Ann", 600, 1200, {"46000=(.3750-.4000)|"}}, {"Bob", 300, 300, {"46001=(.5000-.5100)|"}}},
            kCode));
        ASSERT_TRUE(test::WriteDrawing(b, "AC1024", {}, kCode));
        ASSERT_TRUE(test::WriteDrawing(c, "text", {}, kCode));
    }
    const TDocAndUsers &Entry(const std::string &path) {
        int i = FindDocIndex(ctx.cache, path);
        EXPECT_GE(i, 0) << path;
        return ctx.cache.AllDocsArray.at(static_cast<size_t>(i));
    }

    test::TempDir dir;
    FrozenClock clock{46002.5};
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    std::string a, b, c;
};

TEST_F(DocLoading, FolderLoadReadsEachMonitoredFileOnce) {
    EXPECT_EQ(LoadFolderDocuments(ctx, {{a, true}, {b, false}, {c, true}}), 2);
    ASSERT_EQ(ctx.cache.AllDocsArray.size(), 2u);
    const TDocAndUsers &ea = Entry(a);
    EXPECT_EQ(ea.Doc.FullPath, a); // case kept
    EXPECT_EQ(ea.EditSeconds, 900);
    EXPECT_EQ(ea.ElapsedSeconds, 1500);
    EXPECT_EQ(ea.DwgVersion, "Release 2004..2006");
    const TDocAndUsers &eb = Entry(b);
    EXPECT_EQ(eb.EditSeconds, 0);
    EXPECT_EQ(eb.ElapsedSeconds, 0);
    EXPECT_EQ(eb.DwgVersion, "Release 2010..2012");
    EXPECT_EQ(ctx.CheckedFiles.Lines(), (std::vector<std::string>{c, a}));

    // A second load finds the entry: the store is not read again.
    std::filesystem::remove_all(dir.File(".wendrake"));
    LoadThisFile(ctx, a);
    EXPECT_EQ(ctx.cache.AllDocsArray.size(), 2u);
    EXPECT_EQ(ctx.cache.CurrentDocIndex, FindDocIndex(ctx.cache, a));
    EXPECT_EQ(Entry(a).EditSeconds, 900);
    const std::string p = ctx.common.settings.LinePrefix;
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
    explicit OpenCounts(const std::string &folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE), 0);
    }
    ~OpenCounts() { close(fd_); }
    std::map<std::string, int> Take() {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buf[65536];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
            for (char *at = buf; at < buf + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(at);
                if (e->mask & IN_OPEN)
                    ++opens[e->len > 0 ? std::string(e->name) : std::string(".")];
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
    EXPECT_EQ(count(".wendrake"), 1);
    // What the one opening gave: the figures, the date and checksum of the store's read, the release.
    EXPECT_EQ(Entry(a).EditSeconds, 900);
    EXPECT_EQ(Entry(a).DwgVersion, "Release 2004..2006");
    EXPECT_EQ(Entry(d).ElapsedSeconds, 120);
    EXPECT_EQ(Entry(d).DwgVersion, "Release 2013..2015");
    EXPECT_EQ(Entry(b).DwgVersion, "Release 2010..2012");
    EXPECT_EQ(Entry(d).Doc.ModifiedDate, GetFileModifiedDate(d));
    EXPECT_NE(GetCheckSum(d), 0u);
    EXPECT_EQ(Entry(d).Doc.DocLastChecksum, GetCheckSum(d));

    // Held only during the load: a store written since is read by the next load of the folder.
    const std::string e = dir.File("e.dwg");
    ASSERT_TRUE(test::WriteDrawing(e, "AC1027", {{"Bob", 30, 90, {"46001=(.3750-.3760)|"}}}, kCode));
    EXPECT_EQ(LoadFolderDocuments(ctx, {{e, false}}), 1);
    EXPECT_EQ(Entry(e).ElapsedSeconds, 90);
}

TEST_F(DocLoading, NoRegularFileNeverBlocksTheLoad) {
    const std::string fifo = dir.File("pipe.dwg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadFolderDocuments(ctx, {{fifo, false}, {a, false}, {dir.File("gone.dwg"), false}}), 3);
    EXPECT_EQ(Entry(fifo).ElapsedSeconds, 0);
    EXPECT_EQ(Entry(fifo).DwgVersion, "");
    EXPECT_EQ(Entry(a).ElapsedSeconds, 1500);
    EXPECT_EQ(Entry(dir.File("gone.dwg")).EditSeconds, 0);
}

TEST_F(DocLoading, DummyEntryHasZeroFiguresAndOneEmptyUser) {
    CreateDummy(ctx, b);
    const TDocAndUsers &e = Entry(b);
    EXPECT_EQ(e.Users.size(), 1u);
    EXPECT_EQ(e.DayLines.size(), 1u);
    EXPECT_EQ(e.Doc.FileName, "b.dwg");
    EXPECT_EQ(ctx.cache.CurrentDocIndex, 0);
    BuildDocLines(ctx, 0);
    EXPECT_GE(ctx.CurrentDocLines.IndexOf(ctx.common.settings.LinePrefix + "02?=0|0***"), 0);
    BuildDocLines(ctx, 5); // out of range: empty, no crash
    EXPECT_TRUE(ctx.CurrentDocLines.Empty());
}

} // namespace
} // namespace wd
