// The check-mark engine: the parent rule, the passes, the counterpart sync with the list,
// expansion, node initialization and the checked documents.
#include "viewer/main/browser/check_marks.h"
#include "viewer/main/browser/check_sync.h"
#include "viewer/main/core/view_state.h"

#include "platform/files/file_utils.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace wd {
namespace {

using S = CheckState;
// Short names for the three states, to keep the case tables readable.
constexpr S U = S::Unchecked, C = S::Checked, M = S::Mixed;

// /r/a holds a1 (with x.dwg, y.dwg) and a2 (with a3), f1.dwg, f2.dwg; /r/b holds g.dwg, a zip
// folder "arch.zip" and a folder "Up.ZIP".
class Marks : public ::testing::Test {
protected:
    // The items of each folder; the synchronizer's enumerator serves them, and a folder not in
    // this map yields no items.
    std::map<std::string, std::vector<CheckItem>> folders{
        {"/r", {{"a", true, true}, {"b", true, true}}},
        {"/r/a", {{"a1", true, false}, {"a2", true, true}, {"f1.dwg"}, {"f2.dwg"}}},
        {"/r/a/a1", {{"x.dwg"}, {"y.dwg"}}},
        {"/r/a/a2", {{"a3", true, false}}},
        {"/r/a/a2/a3", {{"z.dwg"}}},
        {"/r/b", {{"g.dwg"}, {"arch.zip", true, false}, {"Up.ZIP", true, false}}},
    };
    int enumerations = 0;
    // Rooted at /r, so paths outside it get no node.
    TVirtualCheckboxesSynchronizer sync{"/r", [this](const std::string &folder) {
                                            ++enumerations;
                                            auto it = folders.find(folder);
                                            return it == folders.end() ? std::vector<CheckItem>{}
                                                                       : it->second;
                                        }};
    FrozenClock clock{46000};
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    int Node(const std::string &path) { return sync.EnsureNode(path); }
    // A node never created reads as Unchecked.
    S State(const std::string &path) {
        int n = sync.FindNode(path);
        return n < 0 ? U : sync.Node(n).state;
    }
    // Lists the folder's items as full paths and makes that folder the list's root.
    void ShowList(const std::string &folder) {
        std::vector<std::string> paths;
        for (const CheckItem &i : folders[folder])
            paths.push_back(folder + "/" + i.name);
        sync.ListRootChange(folder, paths);
    }
    // A linear search; a path not listed records a failure and returns row 0, so the test goes on.
    size_t ListIndex(const std::string &path) {
        for (size_t i = 0; i < sync.ListItems().size(); ++i)
            if (sync.ListItems()[i].path == path)
                return i;
        ADD_FAILURE() << path << " not listed";
        return 0;
    }
    S ListState(const std::string &path) { return sync.ListItems()[ListIndex(path)].state; }
};

TEST_F(Marks, ParentRule) {
    struct Case {
        std::vector<S> children;
        S parent;
    };
    // An empty folder counts as Checked. All-Unchecked gives U and all-Checked gives C; any mix,
    // or any Mixed child, gives M.
    const Case cases[] = {
        {{}, C},     {{U}, U},       {{C}, C},    {{M}, M},       {{U, U}, U},    {{C, C}, C}, {{C, U}, M},
        {{U, C}, M}, {{C, M, C}, M}, {{U, M}, M}, {{U, U, C}, M}, {{C, C, C}, C}, {{M, M}, M},
    };
    for (const Case &c : cases) {
        std::vector<CheckItem> items;
        for (size_t i = 0; i < c.children.size(); ++i)
            items.push_back({"f" + std::to_string(i)});
        // Each case rebuilds /r/p with children f0, f1 and so on. It appends p to /r and pops it
        // at the end, so cases don't pile up, and a fresh synchronizer keeps marks from carrying
        // over.
        folders["/r/p"] = items;
        folders["/r"].push_back({"p", true, false});
        TVirtualCheckboxesSynchronizer s("/r", [&](const std::string &f) { return folders[f]; });
        const int p = s.EnsureNode("/r/p");
        ASSERT_GT(p, 0);
        s.CreateChildren(p);
        for (size_t i = 0; i < c.children.size(); ++i)
            s.ShowTreeMark(s.FindNode("/r/p/f" + std::to_string(i)), c.children[i]);
        EXPECT_EQ(s.ParentState(p), c.parent) << c.children.size() << " children";
        folders["/r"].pop_back();
    }
}

// File nodes start hidden while HideTreeFiles is set. A folder gets an expand button only if
// something visible lies below, so a2 has one and a1, holding only files, has none.
TEST_F(Marks, NodeInitialization) {
    sync.CreateChildren(Node("/r/a"));
    sync.CreateChildren(Node("/r/b"));
    sync.CreateChildren(Node("/r/a/a1"));
    struct Case {
        const char *path;
        bool visible, expandButton;
    };
    const Case cases[] = {
        {"/r/a/f1.dwg", false, false}, {"/r/a/a1", true, false},
        {"/r/a/a2", true, true},       {"/r/b/arch.zip", false, false}, // a zip archive is a file
        {"/r/b/Up.ZIP", true, false}, // only the lower-case extension makes an archive
        {"/r/b", true, true},         // the visible folder Up.ZIP keeps the button
        {"/r/a/a1", true, false},     // only hidden files below: no button
    };
    for (const Case &c : cases) {
        const int n = sync.FindNode(c.path);
        ASSERT_GE(n, 0) << c.path;
        EXPECT_EQ(sync.Node(n).visible, c.visible) << c.path;
        EXPECT_EQ(sync.Node(n).expandButton, c.expandButton) << c.path;
    }
    // The setting is read when children are created: after clearing it, a3's file comes out
    // visible.
    sync.HideTreeFiles = false;
    sync.CreateChildren(Node("/r/a/a2/a3"));
    EXPECT_TRUE(sync.Node(sync.FindNode("/r/a/a2/a3/z.dwg")).visible);
}

// Checking /r/a marks only the nodes already created; the pass creates no grandchildren and stores
// a2's mark but not a3's. Expanding a2 creates a3, which takes the mark, but not a3's own
// children. Unchecking clears the created nodes and empties the storage.
TEST_F(Marks, CheckingAFolderMarksOnlyLoadedDescendantsUntilExpanded) {
    const int a = Node("/r/a");
    sync.TreeChecked(a, C);
    EXPECT_EQ(State("/r/a/a1"), C);
    EXPECT_EQ(State("/r/a/f2.dwg"), C);
    // The sub-folders' children were never created and the pass created none.
    EXPECT_EQ(sync.FindNode("/r/a/a1/x.dwg"), -1);
    EXPECT_EQ(sync.FindNode("/r/a/a2/a3"), -1);
    EXPECT_TRUE(sync.treeStorage.Has("/r/a/a2"));
    EXPECT_FALSE(sync.treeStorage.Has("/r/a/a2/a3"));
    sync.TreeExpanded(sync.FindNode("/r/a/a2"));
    EXPECT_EQ(State("/r/a/a2/a3"), C);
    EXPECT_EQ(sync.FindNode("/r/a/a2/a3/z.dwg"), -1);
    // Unchecking takes the created nodes back and removes their stored marks.
    sync.TreeChecked(a, U);
    EXPECT_EQ(State("/r/a/a2/a3"), U);
    EXPECT_TRUE(sync.treeStorage.States().empty());
}

// A list mark climbs the ancestors: one of the two files in a1 makes a1 and a Mixed, and the root
// stays U. A second file completes a1, but a stays Mixed.
TEST_F(Marks, FilesOfAFolderDriveItsAncestors) {
    ShowList("/r/a/a1");
    sync.ListChecked(ListIndex("/r/a/a1/x.dwg"), C);
    EXPECT_EQ(State("/r/a/a1/x.dwg"), C);
    EXPECT_EQ(State("/r/a/a1"), M);
    EXPECT_EQ(State("/r/a"), M);
    EXPECT_EQ(sync.treeStorage.Get("/r/a"), M);
    EXPECT_EQ(State("/r"), U) << "the root is never marked";
    sync.ListChecked(ListIndex("/r/a/a1/y.dwg"), C);
    EXPECT_EQ(State("/r/a/a1"), C);
    EXPECT_EQ(State("/r/a"), M) << "a2 and the files of a are unchecked";
    // The other files and folder of a complete it.
    ShowList("/r/a");
    // Showing /r/a's list reads each row's mark from the nodes: a1 Checked, f1 Unchecked.
    EXPECT_EQ(ListState("/r/a/a1"), C);
    EXPECT_EQ(ListState("/r/a/f1.dwg"), U);
    sync.ListChecked(ListIndex("/r/a/f1.dwg"), C);
    sync.ListChecked(ListIndex("/r/a/f2.dwg"), C);
    sync.ListChecked(ListIndex("/r/a/a2"), C);
    EXPECT_EQ(State("/r/a"), C);
    sync.ListChecked(ListIndex("/r/a/a2"), U);
    EXPECT_EQ(State("/r/a"), M);
}

// A tree mark on /r/a reaches the listed files of a1, whose nodes are created for the list.
TEST_F(Marks, TreeMarksReachTheList) {
    ShowList("/r/a/a1");
    EXPECT_EQ(ListState("/r/a/a1/x.dwg"), U);
    sync.TreeChecked(Node("/r/a"), C);
    EXPECT_EQ(ListState("/r/a/a1/x.dwg"), C);
    EXPECT_EQ(ListState("/r/a/a1/y.dwg"), C);
    EXPECT_EQ(State("/r/a/a1/y.dwg"), C) << "the listed folder's files were created for the list";
    // Unchecking a1 clears its rows and leaves a Mixed, since f1, f2 and a2 stay checked.
    sync.TreeChecked(Node("/r/a/a1"), U);
    EXPECT_EQ(ListState("/r/a/a1/x.dwg"), U);
    EXPECT_EQ(State("/r/a"), M);
}

// After switching lists and back, each file shows its own mark, not its folder's Mixed state.
TEST_F(Marks, MixedFolderShowsEachFilesOwnMark) {
    ShowList("/r/a");
    sync.ListChecked(ListIndex("/r/a/f2.dwg"), C);
    ShowList("/r/b");
    EXPECT_EQ(ListState("/r/b/g.dwg"), U);
    ShowList("/r/a");
    EXPECT_EQ(ListState("/r/a/f1.dwg"), U);
    EXPECT_EQ(ListState("/r/a/f2.dwg"), C);
    EXPECT_EQ(ListState("/r/a/a1"), U);
}

TEST_F(Marks, ListMarksAndCheckedFiles) {
    // A stale entry: ExplorerListview1Checked rebuilds CheckedFiles from the marks, so the counts
    // run 1, 2, 1, 0 and the old x.dwg entry doesn't count at the first step.
    ctx.CheckedFiles.Add("/r/a/a1/x.dwg"); // left from before, unchecked now
    ShowList("/r/a/a1");
    struct Step {
        const char *path;
        S state;
        int count;
        S folderShown;
    };
    const Step steps[] = {
        {"/r/a/a1/y.dwg", C, 1, M},
        {"/r/a/a1/x.dwg", C, 2, C},
        {"/r/a/a1/x.dwg", U, 1, M},
        {"/r/a/a1/y.dwg", U, 0, U},
    };
    for (const Step &s : steps) {
        sync.ListChecked(ListIndex(s.path), s.state);
        EXPECT_EQ(ExplorerListview1Checked(ctx, sync), s.count) << s.path;
        EXPECT_EQ(ctx.CheckedFiles.Count(), s.count);
        EXPECT_EQ(State("/r/a/a1"), s.folderShown) << s.path;
    }
}

// Without Most Recent the checked folder /r/b, its file and the list-checked x.dwg are taken,
// while y.dwg is not.
TEST_F(Marks, TreeMarksAndCheckedFiles) {
    ShowList("/r/a/a1");
    sync.TreeChecked(Node("/r/b"), C);
    sync.ListChecked(ListIndex("/r/a/a1/x.dwg"), C);
    ExplorerTreeview1Checked(ctx, sync, false);
    for (const char *p : {"/r/b", "/r/b/g.dwg", "/r/a/a1/x.dwg"})
        EXPECT_GE(ctx.CheckedFiles.IndexOf(p), 0) << p;
    EXPECT_LT(ctx.CheckedFiles.IndexOf("/r/a/a1/y.dwg"), 0);

    // "Most Recent": only the marked recent documents, by their own mark or their folder's.
    for (const char *p : {"/r/a/a1/x.dwg", "/r/a/a1/y.dwg", "/r/a/f1.dwg", "/r/b/deep/n.dwg", "/r/b/g.dwg"})
        ctx.RecentDocsList.Add(p);
    // With Most Recent, only recent documents marked themselves or lying under a checked folder
    // are kept. /r/b/deep/n.dwg is kept through /r/b though no node exists for it, and the result
    // keeps RecentDocsList's order.
    ExplorerTreeview1Checked(ctx, sync, true);
    EXPECT_EQ(ctx.CheckedFiles.Lines(),
              (std::vector<std::string>{"/r/a/a1/x.dwg", "/r/b/deep/n.dwg", "/r/b/g.dwg"}));
}

TEST_F(Marks, RestoredMarksShowOnNodesAndList) {
    ShowList("/r/a/a1");
    sync.CreateChildren(Node("/r/a"));
    // The first list holds the tree marks and the second the list marks. Nodes and rows take the
    // stored marks, and anything not stored, such as f1 or x.dwg, reads Unchecked.
    sync.RestoreMarks({{"/r/a", M}, {"/r/a/a1", M}, {"/r/a/a1/y.dwg", C}}, {{"/r/a/a1/y.dwg", C}});
    EXPECT_EQ(State("/r/a"), M);
    EXPECT_EQ(State("/r/a/f1.dwg"), U);
    EXPECT_EQ(ListState("/r/a/a1/y.dwg"), C);
    EXPECT_EQ(ListState("/r/a/a1/x.dwg"), U);
}

TEST_F(Marks, CheckListRoundTrip) {
    test::TempDir dir;
    ShowList("/r/a/a1");
    sync.ListChecked(ListIndex("/r/a/a1/x.dwg"), C);
    sync.TreeChecked(Node("/r/b"), C);
    const auto tree = sync.treeStorage.States();

    // The first answer cancels the save dialog, so the first call returns false; the second writes
    // the file, asked as a save with ".ckl" as the default extension.
    prompter.fileAnswers = {std::nullopt, dir.File("marks")};
    EXPECT_FALSE(SaveCheckList1Click(ctx, sync)) << "cancelled";
    ASSERT_TRUE(SaveCheckList1Click(ctx, sync));
    EXPECT_TRUE(prompter.fileQuestions.back().save);
    EXPECT_EQ(prompter.fileQuestions.back().defaultExt, ".ckl");

    // A fresh synchronizer that loads the file gets the same tree storage, the list mark on x.dwg,
    // its row checked, and a Mixed. CheckedFiles is rebuilt with /r/b and all its items, and
    // loading shows no message and ends with an empty status.
    TVirtualCheckboxesSynchronizer fresh("/r", [this](const std::string &f) { return folders[f]; });
    fresh.ListRootChange("/r/a/a1", {"/r/a/a1/x.dwg", "/r/a/a1/y.dwg"});
    std::vector<std::string> statuses;
    prompter.fileAnswers = {dir.File("marks")};
    ASSERT_TRUE(LoadCheckList1Click(ctx, fresh, [&](const std::string &s) { statuses.push_back(s); }));
    EXPECT_EQ(fresh.treeStorage.States(), tree);
    EXPECT_EQ(fresh.listStorage.Get("/r/a/a1/x.dwg"), C);
    EXPECT_EQ(fresh.ListItems()[0].state, C);
    EXPECT_EQ(fresh.ListItems()[1].state, U);
    EXPECT_EQ(fresh.Node(fresh.FindNode("/r/a")).state, M);
    EXPECT_EQ(ctx.CheckedFiles.Lines(), (std::vector<std::string>{"/r/a/a1/x.dwg", "/r/b", "/r/b/arch.zip",
                                                                  "/r/b/g.dwg", "/r/b/Up.ZIP"}));
    EXPECT_EQ(statuses.back(), "");
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Marks, BadCheckListChangesNoMark) {
    test::TempDir dir;
    ShowList("/r/a/a1");
    sync.ListChecked(ListIndex("/r/a/a1/x.dwg"), C);
    ctx.CheckedFiles.Add("/r/a/a1/x.dwg");
    const auto tree = sync.treeStorage.States();
    // A header alone is a valid start but holds no views, so it is still rejected.
    const std::string good = std::string(kViewStateHeader) + "\n";
    const std::vector<std::string> bad = {
        "",
        "garbage",
        good, // no views at all
        WriteViewStates({{"TreeView", {{"relative/x.dwg"}, {}, ""}}}),
        WriteViewStates({{"TreeView", {{"/r/b"}, {}, ""}}}) + "C|%zz\n",
    };
    // Each bad file makes the load fail with one error message and leaves the tree storage, the
    // list row and CheckedFiles as they were.
    for (size_t i = 0; i < bad.size(); ++i) {
        const std::string path = dir.File("bad" + std::to_string(i) + ".ckl");
        ASSERT_TRUE(WriteFileAtomic(path, bad[i]));
        prompter.fileAnswers = {path};
        EXPECT_FALSE(LoadCheckList1Click(ctx, sync)) << i;
        EXPECT_EQ(sync.treeStorage.States(), tree) << i;
        EXPECT_EQ(ListState("/r/a/a1/x.dwg"), C);
        EXPECT_EQ(ctx.CheckedFiles.Count(), 1);
        ASSERT_EQ(prompter.shown.size(), i + 1);
        EXPECT_EQ(prompter.shown.back().icon, MessageIcon::Error);
    }
    // A file that does not exist fails too and changes no tree mark.
    prompter.fileAnswers = {dir.File("missing.ckl")};
    EXPECT_FALSE(LoadCheckList1Click(ctx, sync));
    EXPECT_EQ(sync.treeStorage.States(), tree);
}

// The root's list shows /r/b checked from the tree. Checking /r/a there marks a's descendants and
// leaves /r/b alone.
TEST_F(Marks, TheRootsListShowsEachItemsMark) {
    sync.TreeChecked(Node("/r/b"), C);
    ShowList("/r");
    EXPECT_EQ(ListState("/r/b"), C);
    EXPECT_EQ(ListState("/r/a"), U);
    sync.ListChecked(ListIndex("/r/a"), C);
    EXPECT_EQ(State("/r/a/f1.dwg"), C);
    EXPECT_EQ(ListState("/r/b"), C);
}

TEST_F(Marks, ItemsOutsideTheRootAreIgnored) {
    ShowList("/r/a/a1");
    // Index 0, a negative index, a tree index past the end, a list row past the end and a path
    // outside the root are all ignored, so nothing gets stored.
    sync.TreeChecked(0, C);
    sync.TreeChecked(-1, C);
    sync.TreeChecked(999, C);
    sync.ListChecked(99, C);
    EXPECT_EQ(sync.EnsureNode("/elsewhere/x.dwg"), -1);
    EXPECT_TRUE(sync.treeStorage.States().empty());
}

} // namespace
} // namespace wd
