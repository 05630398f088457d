// The script maker: placeholders, the drawings a script runs over, the script text, and the
// backup of logged time around the script's run.
#include "platform/files/file_utils.h"
#include "platform/text/text.h"
#include "shared/stream_store.h"
#include "shared/time_store.h"
#include "support/drawing_fixture.h"
#include "viewer/log_fixture.h"
#include "viewer/main/sheets/script_maker.h"
#include "viewer/main/sheets/script_maker_box.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace wd {
namespace {

// Only a line that is exactly Filename, in any letter case, is a placeholder; text around it or an
// empty line is not. A template has a placeholder if any of its lines is one.
TEST(ScriptMaker, PlaceholderIsAWholeLineInAnyCase) {
    struct Case {
        const char *line;
        bool placeholder;
    } cases[] = {{"Filename", true},        {"FILENAME", true},   {"filename", true},
                 {"_open Filename", false}, {"Filename2", false}, {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsScriptPlaceholder(c.line), c.placeholder) << c.line;
    EXPECT_TRUE(HasScriptPlaceholder(DefaultScriptTemplate()));
    EXPECT_FALSE(HasScriptPlaceholder({"_open", "_close"}));
}

// The list gets b, a and a again, yet the script puts a's block first and has only one for it. Two
// drawings times the six template lines give twelve lines, each ending in \r\n, with the quoted
// path on the line after _open.
TEST(ScriptMaker, DefaultTemplateOverTwoDrawingsGivesTwelveCrLfLines) {
    StringList list(true);
    list.Add("/c/b.dwg");
    list.Add("/c/a.dwg");
    list.Add("/c/a.dwg");
    const std::string text = MakeScriptText(DefaultScriptTemplate(), list);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Splitting on \n leaves an empty piece after the final \r\n, which is dropped before
    // counting.
    std::vector<std::string> lines = SplitFields(text, '\n');
    ASSERT_EQ(lines.back(), "");
    lines.pop_back();
    ASSERT_EQ(lines.size(), 12u);
    for (const auto &l : lines)
        EXPECT_EQ(l.back(), '\r');
    EXPECT_EQ(lines[1], "\"/c/a.dwg\"\r");
    EXPECT_EQ(lines[7], "\"/c/b.dwg\"\r");
    EXPECT_EQ(lines[0], "_open\r");
}

// Blank and whitespace-only lines are dropped, and the repeated b is kept once. Paths that hold a
// double quote or a tab go to leftOut in their input order, while non-ASCII letters stay and sort
// after the plain ones.
TEST(ScriptMaker, ListLinesAreSortedOnceAndUnsafePathsLeftOut) {
    std::vector<std::string> leftOut;
    const StringList list = ScriptListFromLines({"/d/b.dwg", "", "   ", "/d/a.dwg", "/d/b.dwg", "/d/x\".dwg",
                                                 std::string("/d/t\tab.dwg"), "/d/Ünï.dwg"},
                                                leftOut);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"/d/a.dwg", "/d/b.dwg", "/d/Ünï.dwg"}));
    EXPECT_EQ(leftOut, (std::vector<std::string>{"/d/x\".dwg", "/d/t\tab.dwg"}));
}

// Candidates come in the reverse of the check order. With the folder filter on, a file counts when
// its own folder matches after normalising: /p/x/../D matches /p/d despite the capital D, and the
// trailing slash does not matter. sub/b.dwg sits in a subfolder and is left out. ScriptDrawings
// then drops the .dxf and keeps .dwg and .DWT.
TEST(ScriptMaker, CandidatesRunBackwardsAndTheFolderFilterComparesUncForms) {
    StringList checked; // in check order
    for (const char *p : {"/p/d/a.dwg", "/p/d/sub/b.dwg", "/p/x/../D/c.DWT", "/p/d/e.dxf"})
        checked.Add(p);
    EXPECT_EQ(ScriptCandidates(checked, false, "/p/d"),
              (std::vector<std::string>{"/p/d/e.dxf", "/p/x/../D/c.DWT", "/p/d/sub/b.dwg", "/p/d/a.dwg"}));
    const auto here = ScriptCandidates(checked, true, "/p/d/");
    EXPECT_EQ(here, (std::vector<std::string>{"/p/d/e.dxf", "/p/x/../D/c.DWT", "/p/d/a.dwg"}));
    EXPECT_EQ(ScriptDrawings(here), (std::vector<std::string>{"/p/x/../D/c.DWT", "/p/d/a.dwg"}));
}

TEST(ScriptMaker, RestoreWritesOnlyStoresThatAreGone) {
    test::LogFixture f;
    const std::string gone = f.dir.File("gone.dwg"), kept = f.dir.File("kept.dwg");
    for (const auto &p : {gone, kept})
        ASSERT_TRUE(
            test::WriteDrawing(p, "AC1018", {{"Ann", 600, 1200, {"46000=(.3750-.4000)|"}}}, test::kLogCode));
    StringList list(true);
    list.Add(gone);
    list.Add(kept);
    list.Add(f.dir.File("nostore.dwg"));
    ASSERT_TRUE(test::WriteDrawing(f.dir.File("nostore.dwg"), "AC1018", {}, test::kLogCode));
    // Backup counts only drawings that have a sidecar store, 2 of 3 here; nostore.dwg is written
    // before the backup, so it exists without one.
    EXPECT_EQ(BackupScriptDrawings(f.ctx, list), 2);

    // The script's run: one store lost, the other got newer time.
    ASSERT_TRUE(std::filesystem::remove(SidecarStorePath(gone)));
    ASSERT_TRUE(
        test::WriteDrawing(kept, "AC1018", {{"Ann", 900, 1500, {"46000=(.3750-.4100)|"}}}, test::kLogCode));
    const std::string newer = *ReadFileBytes(SidecarStorePath(kept));
    // Restore puts back only the lost store and leaves kept's newer bytes in place.
    EXPECT_EQ(RestoreScriptDrawings(f.ctx, f.salts, list), 1);
    EXPECT_EQ(*ReadFileBytes(SidecarStorePath(kept)), newer);
    ASSERT_TRUE(ReadFileBytes(SidecarStorePath(gone)));
    // The cache is cleared so that ReadProps reads the restored store, where Ann's 600 edit
    // seconds from before the run appear exactly once.
    ClearDocCache(f.ctx.cache);
    ASSERT_TRUE(ReadProps(f.ctx.common, *f.ctx.streamStore, f.ctx.cache, gone));
    int ann = 0;
    for (const TUserData &u : f.ctx.cache.AllDocsArray.back().Users)
        ann += u.Name == "Ann" && u.EditSeconds == 600;
    EXPECT_EQ(ann, 1);
}

// A timer added a kept copy of its time to the store (the store records the copy's id) but ended
// before the copy left its pending file. The script's run loses the store and the restore writes
// it back: the record of the copy comes back too, so the timer's next start adds the copy no more.
TEST(ScriptMaker, RestoreKeepsTheRecordOfKeptCopiesAlreadyAdded) {
    test::LogFixture f;
    const std::string drawing = f.dir.File("copied.dwg");
    ASSERT_TRUE(test::WriteDrawing(drawing, "AC1018", {{"Ann", 600, 1200, {"46000=(.3750-.4000)|"}}},
                                   test::kLogCode));
    CommonState timer(ProgramKind::Timer, f.clock);
    timer.settings = f.ctx.common.settings;
    timer.CurrentUser = "Ann";
    StoreDelta copy{"copy-1", "Ann", 60, 60, {"46001(.5000-.5007)|"}};
    const PendingSource pending = [&] { return PendingDeltas{{copy}, {copy.Id}, {}}; };
    // Each call adds with a fresh cache, and the pending source offers the same copy every time.
    // Only the store's record of the copy's id keeps a second start from adding it again.
    auto timersStart = [&] {
        DocCache cache;
        return AddToStore(timer, *f.ctx.streamStore, f.salts, cache, drawing, -1, pending).written;
    };
    // Returns Ann's elapsed seconds from the store, or -1 when the read fails or she is missing.
    auto storedAnn = [&] {
        DocCache cache;
        int elapsed = -1;
        if (ReadProps(f.ctx.common, *f.ctx.streamStore, cache, drawing))
            for (const TUserData &u : cache.AllDocsArray.back().Users)
                elapsed = u.Name == "Ann" ? u.ElapsedSeconds : elapsed;
        return elapsed;
    };
    ASSERT_TRUE(timersStart());
    // 1260 is Ann's stored 1200 elapsed seconds plus the copy's 60.
    ASSERT_EQ(storedAnn(), 1260);
    StringList list(true);
    list.Add(drawing);
    ASSERT_EQ(BackupScriptDrawings(f.ctx, list), 1);
    ASSERT_TRUE(std::filesystem::remove(SidecarStorePath(drawing)));
    ASSERT_EQ(RestoreScriptDrawings(f.ctx, f.salts, list), 1);
    ASSERT_TRUE(timersStart());
    // The value is still 1260 after the restore and a second start, because the copy's id came
    // back with the store.
    EXPECT_EQ(storedAnn(), 1260);
}

// LogFixture is built first, so ctx exists when box takes it, and the folder callback returns the
// fixture's folder. askList is swapped for a stub that records the offered paths and returns
// answer, which stays nullopt, a cancel, unless a test sets it. Both a.dwg and b.dxf are written
// with a store and checked.
struct BoxFixture : test::LogFixture {
    BoxFixture()
        : box(
              ctx, nullptr, [this] { return dir.Path(); }, nullptr) {
        box.askList =
            [this](const std::vector<std::string> &paths) -> std::optional<std::vector<std::string>> {
            offered = paths;
            return answer;
        };
        for (const char *name : {"a.dwg", "b.dxf"}) {
            EXPECT_TRUE(test::WriteDrawing(dir.File(name), "AC1018", {{"Ann", 60, 60, {}}}, test::kLogCode));
            ctx.CheckedFiles.Add(dir.File(name));
        }
    }
    ScriptMakerBox box;
    std::vector<std::string> offered;
    std::optional<std::vector<std::string>> answer;
};

TEST(ScriptMakerBox, CreateListsTheDrawingsSavesTheScriptAndBacksUp) {
    BoxFixture f;
    f.answer = std::vector<std::string>{f.dir.File("a.dwg"), "", f.dir.File("a.dwg")};
    f.prompter.fileAnswers = {f.dir.File("run.scr")};
    f.box.Button18Click();
    // The answer repeats a.dwg and has a blank line, yet the script holds one block. Only a.dwg is
    // offered, because b.dxf is not a drawing.
    EXPECT_EQ(f.offered, (std::vector<std::string>{f.dir.File("a.dwg")}));
    ASSERT_EQ(f.prompter.fileQuestions.size(), 1u);
    EXPECT_EQ(f.prompter.fileQuestions[0].defaultExt, ".scr");
    EXPECT_EQ(f.prompter.fileQuestions[0].initialFolder, f.dir.Path());
    EXPECT_EQ(f.prompter.fileQuestions[0].filter, "AutoCAD Script files (*.scr)|*.scr");
    EXPECT_EQ(*ReadFileBytes(f.dir.File("run.scr")),
              "_open\r\n\"" + f.dir.File("a.dwg") + "\"\r\n_zoom\r\n_all\r\n_qsave\r\n_close\r\n");
    // Saving also backs up the drawings: this enables Restore, loads a.dwg into the cache and
    // shows a warning.
    EXPECT_TRUE(f.box.RestoreButton()->isEnabled());
    EXPECT_EQ(f.prompter.shown.back().caption, "Warning");
    EXPECT_EQ(FindDocIndex(f.ctx.cache, f.dir.File("a.dwg")) >= 0, true);
    EXPECT_EQ(f.box.ScriptSaveFolder(), f.dir.Path());
    // Button20Click drops the backup, so Restore is disabled and the file list is gone.
    f.box.Button20Click();
    EXPECT_FALSE(f.box.RestoreButton()->isEnabled());
    EXPECT_FALSE(f.box.ScriptFileList());
}

// A template round-trips through a .scr-tmp file as \r\n lines. Loading replaces the default set
// put in just before, and the letter case of FILENAME is kept.
TEST(ScriptMakerBox, TemplatesAreSavedAndLoadedAsCrLfText) {
    BoxFixture f;
    f.box.SetTemplateLines({"_open", "FILENAME", "_close"});
    f.prompter.fileAnswers = {f.dir.File("t.scr-tmp")};
    f.box.Button19Click();
    ASSERT_EQ(f.prompter.fileQuestions.size(), 1u);
    EXPECT_EQ(f.prompter.fileQuestions[0].filter, "Script Template files (*.scr-tmp)|*.scr-tmp");
    EXPECT_EQ(f.prompter.fileQuestions[0].defaultExt, ".scr-tmp");
    EXPECT_EQ(*ReadFileBytes(f.dir.File("t.scr-tmp")), "_open\r\nFILENAME\r\n_close\r\n");
    f.box.SetTemplateLines(DefaultScriptTemplate());
    f.prompter.fileAnswers = {f.dir.File("t.scr-tmp")};
    f.box.Button14Click();
    EXPECT_EQ(f.box.TemplateLines(), (std::vector<std::string>{"_open", "FILENAME", "_close"}));
}

TEST(ScriptMakerBox, CancelFewFilesAndNoPlaceholderStopBeforeTheSaveDialog) {
    {
        // answer stays nullopt, so the list is left empty but present, nothing is backed up, and
        // the cache stays empty.
        BoxFixture f; // cancelled list
        f.box.Button18Click();
        EXPECT_TRUE(f.prompter.fileQuestions.empty());
        ASSERT_TRUE(f.box.ScriptFileList());
        EXPECT_TRUE(f.box.ScriptFileList()->Empty());
        EXPECT_FALSE(f.box.RestoreButton()->isEnabled());
        EXPECT_TRUE(f.ctx.cache.AllDocsArray.empty());
    }
    {
        // With this-folder-only set and one checked file left, the message comes before the list
        // is offered.
        BoxFixture f;
        f.box.ThisFolderOnly()->setChecked(true);
        f.ctx.CheckedFiles.Delete(0);
        f.box.Button18Click();
        EXPECT_EQ(f.prompter.shown.back().text, "Check multiple files.");
        EXPECT_TRUE(f.offered.empty());
    }
    {
        // Filename inside a line is not a placeholder, so creating the script and saving the
        // template both refuse, each with its own message.
        BoxFixture f;
        f.box.SetTemplateLines({"_open", "_open Filename"});
        f.box.Button18Click();
        EXPECT_EQ(f.prompter.shown.back().text, "\"Filename\" Identifier not found");
        f.box.Button19Click();
        EXPECT_EQ(f.prompter.shown.back().text, "\"Filename\" Identifier not specified.");
        EXPECT_TRUE(f.prompter.fileQuestions.empty());
    }
    {
        BoxFixture f; // a path that cannot stand quoted is named
        f.answer = std::vector<std::string>{"/x/a\".dwg"};
        f.box.Button18Click();
        EXPECT_NE(f.prompter.shown.back().text.find("/x/a\".dwg"), std::string::npos);
        EXPECT_TRUE(f.prompter.fileQuestions.empty());
    }
}

} // namespace
} // namespace wd
