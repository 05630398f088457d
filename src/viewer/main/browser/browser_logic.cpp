/*
 * Decides what the file browser shows and when it reloads, as free functions over the viewer
 * context and the browser's own switches. VirtualTops and ClickLoadsFolder tell whether a tree
 * node's click loads files. The two EnumFolder predicates filter the file list and the folder tree
 * by the recent-documents list, the extension or mask filter and the cache's timings. FolderLoader
 * guards the folder load against re-entry and repeats, and RefreshCache re-arms it after emptying
 * the cache. The filter handlers set ExtFilterText, which the file list's extension test reads.
 */
#include "viewer/main/browser/browser_logic.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "viewer/main/core/app_tables.h"

namespace wd {

const std::vector<VirtualTopRule> &VirtualTops() {
    // In the order the desktop's file managers show them; the home folder is a plain folder.
    static const std::vector<VirtualTopRule> rules = {
        {VirtualTop::Home, "", true},
        {VirtualTop::Desktop, "", false},
        {VirtualTop::MyDocuments, "", true},
        {VirtualTop::Computer, "File System", false},
        {VirtualTop::Network, "Network", false},
        {VirtualTop::NetworkServer, "", false},
    };
    return rules;
}

// A plain folder (None) always loads; a top takes its rule's flag, so Home and MyDocuments load
// and Computer or Network only open; a kind with no rule does not load.
bool ClickLoadsFolder(VirtualTop top) {
    if (top == VirtualTop::None)
        return true;
    for (const VirtualTopRule &r : VirtualTops())
        if (r.top == top)
            return r.loadsOnClick;
    return false;
}

bool IsHiddenFromBrowser(std::string_view name) {
    return name == ".wendrake";
}

bool ExplorerListview1EnumFolder(const ViewerContext &ctx, const BrowserState &b, const ListedFile &item) {
    if (IsHiddenFromBrowser(item.name))
        return false;
    // In "Most Recent" mode an item passes only when its path, as given or in UNC form, is in the
    // recent list; otherwise every folder is refused here and every file goes on to the extension
    // test.
    bool allowed = b.mostRecent ? ctx.RecentDocsList.IndexOf(item.path) >= 0 ||
                                      ctx.RecentDocsList.IndexOf(UncForm(item.path)) >= 0
                                : !item.isFolder;
    if (allowed && !item.isFolder) {
        const std::string ext = LowerCase(ExtractFileExt(item.name));
        // The lower-case extension, wrapped in '|', must occur in ExtFilterText, so a file without
        // an extension never passes this test.
        allowed = !SameText(item.name, "ntldr") && !ext.empty() &&
                  FindText(ctx.ExtFilterText, "|" + ext + "|") != std::string::npos;
        // With "Apply Filter:" on, the mask alone decides and replaces the extension result.
        if (b.applyFilter)
            allowed = MatchesMask(item.name, b.mask);
    }
    // Only a document the cache knows is judged: it is dropped when both its edit and elapsed
    // seconds are zero; a file missing from the cache keeps its result.
    if (allowed && b.timedFilesOnly) {
        const int i = FindDocIndex(ctx.cache, item.path);
        if (i >= 0) {
            const TDocAndUsers &e = ctx.cache.AllDocsArray[static_cast<size_t>(i)];
            allowed = e.EditSeconds != 0 || e.ElapsedSeconds != 0;
        }
    }
    return allowed;
}

bool ExplorerTreeview1EnumFolder(const ViewerContext &ctx, const BrowserState &b, const std::string &folder) {
    if (IsHiddenFromBrowser(ExtractFileName(ExcludeTrailingSlash(folder))))
        return false;
    // Outside "Most Recent", or while no recent folders are known, every folder except the hidden
    // one is shown.
    if (!b.mostRecent || ctx.TreeFilterFolders.Empty())
        return true;
    // The folder is looked up as given, without its trailing slash and in UNC form without the
    // slash, since the list may hold any of these spellings.
    return ctx.TreeFilterFolders.IndexOf(folder) >= 0 ||
           ctx.TreeFilterFolders.IndexOf(ExcludeTrailingSlash(folder)) >= 0 ||
           ctx.TreeFilterFolders.IndexOf(ExcludeTrailingSlash(UncForm(folder))) >= 0;
}

bool FolderLoader::loadFolder(ViewerContext &ctx, const std::string &folder,
                              const std::vector<FolderFile> &files) {
    // loading_ refuses a load started while one is running, and a case-insensitive match with
    // lastFolder_ refuses a repeat until NewChoice clears it.
    if (loading_ || SameText(folder, lastFolder_))
        return false;
    loading_ = true;
    try {
        // The current document index is reset before the files load, so no index from the previous
        // folder survives.
        ctx.cache.CurrentDocIndex = -1;
        LoadFolderDocuments(ctx, files);
    } catch (const std::exception &) {
        // A folder that cannot be read entirely still shows what was loaded.
    }
    // The folder counts as loaded even when the load threw, so a failing folder is not read again
    // on every click.
    lastFolder_ = folder;
    ++loads_;
    loading_ = false;
    return true;
}

void RefreshCache(ViewerContext &ctx, FolderLoader &loader) {
    ClearDocCache(ctx.cache);
    ctx.CurrentDocLines.Clear();
    // Clearing lastFolder_ lets the next BrowseTo of the same folder read it again instead of
    // being skipped.
    loader.NewChoice();
}

void CheckBox7Click(ViewerContext &ctx, const BrowserState &b) {
    // Off, the filter text is rebuilt from the enabled extension records.
    ctx.ExtFilterText = b.applyFilter ? b.mask : MakeExtFilterText(ctx.ExtRecords);
}

void Edit1Change(ViewerContext &ctx, const BrowserState &b) {
    if (b.applyFilter)
        ctx.ExtFilterText = b.mask;
}

} // namespace wd
