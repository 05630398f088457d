// The browser's filters, the guarded folder load, F5 and the filter mask.
#include "viewer/main/browser/browser_logic.h"

#include "support/drawing_fixture.h"
#include "support/fake_prompter.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace wd {
namespace {

class Browser : public ::testing::Test {
protected:
    // Only .dwg is enabled in the extension records. One cache entry, /p/zero.dwg, holds a blank
    // user record, so the timed-only filter has a stored document without time to hide.
    void SetUp() override {
        ctx.ExtRecords = {{".dwg", true}, {".dxf", false}};
        ctx.ExtFilterText = "|.dwg|";
        ctx.common.ExtensionList.Add("*.dwg");
        TDocData d;
        SetDocPathFields("/p/zero.dwg", d);
        StoreDocEntry(ctx.cache, d, {TUserData{}}, {""});
    }
    // The item sits under /p, with the name as both the path tail and the shown name.
    bool Shows(const std::string &name, bool folder = false) {
        return ExplorerListview1EnumFolder(ctx, b, {"/p/" + name, name, folder});
    }
    FrozenClock clock{46000};
    FakePrompter prompter;
    ViewerContext ctx{clock, prompter};
    BrowserState b;
};

TEST_F(Browser, FileListFilter) {
    struct Case {
        const char *name;
        bool applyFilter, timedOnly;
        const char *mask;
        bool shown;
    };
    // Without applyFilter the extension records decide, case-blind. With it the mask decides, and
    // "*.*" also takes names without an extension, but ".wendrake" stays hidden. A name holding
    // '|' and line breaks still counts by its .dwg ending.
    const Case cases[] = {
        {"a.dwg", false, false, "", true},        {"A.DWG", false, false, "", true},
        {"a.dxf", false, false, "", false},       {"ntldr", false, false, "*.*", false},
        {"ntldr", true, false, "*.*", true},      {"noext", true, false, "*.*", true},
        {"a.dxf", true, false, "*.dxf", true},    {"a.dwg", true, false, "*.dxf", false},
        {"zero.dwg", false, true, "", false}, // in the cache without time
        {"never.dwg", false, true, "", true}, // not loaded yet: stays
        {".wendrake", true, false, "*.*", false}, {"a|b\r\n.dwg", false, false, "", true},
    };
    for (const Case &c : cases) {
        b.applyFilter = c.applyFilter;
        b.timedFilesOnly = c.timedOnly;
        b.mask = c.mask;
        EXPECT_EQ(Shows(c.name), c.shown) << c.name << " " << c.mask;
    }
    EXPECT_FALSE(Shows("sub", true)); // folders are the tree's
}

TEST_F(Browser, TreeFilter) {
    // ".git" shows in the tree, the ".wendrake" store folder never does.
    EXPECT_TRUE(ExplorerTreeview1EnumFolder(ctx, b, "/p/.git"));
    EXPECT_FALSE(ExplorerTreeview1EnumFolder(ctx, b, "/p/.wendrake"));
    b.mostRecent = true;
    // In Most Recent mode an empty TreeFilterFolders hides nothing. Once /p is listed, "/P/"
    // matches despite the case and the trailing slash, and /q drops out.
    EXPECT_TRUE(ExplorerTreeview1EnumFolder(ctx, b, "/q")); // no recent folders: everything
    ctx.TreeFilterFolders.Add("/p");
    EXPECT_TRUE(ExplorerTreeview1EnumFolder(ctx, b, "/P/"));
    EXPECT_FALSE(ExplorerTreeview1EnumFolder(ctx, b, "/q"));
    // A click on the Desktop, Network or server tops loads no folder; only a real folder does.
    EXPECT_FALSE(ClickLoadsFolder(VirtualTop::Desktop));
    EXPECT_FALSE(ClickLoadsFolder(VirtualTop::Network));
    EXPECT_FALSE(ClickLoadsFolder(VirtualTop::NetworkServer));
    EXPECT_TRUE(ClickLoadsFolder(VirtualTop::None));
}

// loadFolder returns true only for a choice not yet loaded, and a repeat of the same folder and
// files is refused until NewChoice. Loads therefore counts 2, not 3.
TEST_F(Browser, EachFolderLoadsOncePerChoice) {
    test::TempDir dir;
    const std::string a = dir.File("a.dwg");
    ASSERT_TRUE(test::WriteDrawing(a, "AC1015", {}, "1"));
    FolderLoader loader;
    EXPECT_TRUE(loader.loadFolder(ctx, dir.Path(), {{a, true}}));
    EXPECT_FALSE(loader.loadFolder(ctx, dir.Path(), {{a, true}})); // the list's echo of the click
    loader.NewChoice();
    EXPECT_TRUE(loader.loadFolder(ctx, dir.Path(), {{a, true}}));
    EXPECT_EQ(loader.Loads(), 2);
    EXPECT_GE(FindDocIndex(ctx.cache, a), 0);

    // These are set away from their defaults so that the reset done by RefreshCache shows: the
    // cache is emptied, both indices become -1, the lines are cleared, and the loader takes the
    // same folder again.
    ctx.cache.CurrentUserIndex = 2;
    ctx.CurrentDocLines.Add("x");
    RefreshCache(ctx, loader);
    EXPECT_TRUE(ctx.cache.AllDocsArray.empty());
    EXPECT_EQ(ctx.cache.CurrentDocIndex, -1);
    EXPECT_EQ(ctx.cache.CurrentUserIndex, -1);
    EXPECT_TRUE(ctx.CurrentDocLines.Empty());
    EXPECT_EQ(FindDocIndex(ctx.cache, a), -1);
    EXPECT_TRUE(loader.loadFolder(ctx, dir.Path(), {{a, true}}));
}

TEST_F(Browser, MaskSetsTheFilterTextOnce) {
    b.applyFilter = true;
    b.mask = "*.dw?";
    // Repeated changes with the same mask leave the mask as the filter text. Once applyFilter is
    // off, a change keeps it, and only CheckBox7Click brings back "|.dwg|".
    for (int key = 0; key < 3; ++key)
        Edit1Change(ctx, b);
    EXPECT_EQ(ctx.ExtFilterText, "*.dw?");
    b.applyFilter = false;
    Edit1Change(ctx, b);
    EXPECT_EQ(ctx.ExtFilterText, "*.dw?");
    CheckBox7Click(ctx, b);
    EXPECT_EQ(ctx.ExtFilterText, "|.dwg|");
}

} // namespace
} // namespace wd
