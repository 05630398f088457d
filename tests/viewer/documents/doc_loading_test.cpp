// Loading documents into the viewer's cache from stores written by the store writer, and the
// drawing release read from byte-built headers.
#include "viewer/main/documents/doc_loading.h"

#include "platform/files/paths.h"
#include "support/drawing_fixture.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"
#include "viewer/main/thumbnails/dwg_release.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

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
