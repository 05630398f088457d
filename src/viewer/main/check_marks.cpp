/*
 * Rebuilds ctx.CheckedFiles from the tree and list check storages. ExplorerTreeview1Checked either
 * filters the recent documents through inherited marks or copies every checked name of both
 * storages. ExplorerListview1Checked syncs the list's items into CheckedFiles and shows the
 * folder's tri-state mark on its tree node.
 */
#include "viewer/main/check_marks.h"

#include "platform/paths.h"

namespace wd {

namespace {

// The nearest stored mark of the path or a folder above it decides.
bool IsMarked(const TVirtualCheckboxesSynchronizer &sync, const std::string &path) {
    // For "/a/b/c.dwg" the walk tests "/a/b/c.dwg", then "/a/b", then "/a". At each level the tree
    // storage is tested before the list storage.
    for (std::string p = path; !p.empty();) {
        for (const CheckStorage *s : {&sync.treeStorage, &sync.listStorage})
            if (s->Has(p))
                return s->Get(p) == CheckState::Checked;
        const std::string up = ExtractFileDir(p);
        // At the root the parent equals the path, so the walk ends here.
        if (up == p)
            break;
        p = up;
    }
    return false;
}

} // namespace

void ExplorerTreeview1Checked(ViewerContext &ctx, const TVirtualCheckboxesSynchronizer &sync,
                              bool mostRecent) {
    // Cleared first, so marks removed since the last call do not remain.
    ctx.CheckedFiles.Clear();
    if (mostRecent) {
        // Unchecked drawings never count, so totals and the script maker see only marked ones.
        for (const std::string &doc : ctx.RecentDocsList.Lines())
            if (IsMarked(sync, doc))
                ctx.CheckedFiles.Add(doc);
        return;
    }
    for (const CheckStorage *s : {&sync.treeStorage, &sync.listStorage})
        for (const std::string &p : s->CheckedFileNames())
            ctx.CheckedFiles.Add(p);
}

int ExplorerListview1Checked(ViewerContext &ctx, TVirtualCheckboxesSynchronizer &sync) {
    int count = 0;
    for (const ListEntry &e : sync.ListItems()) {
        if (e.state == CheckState::Checked) {
            ctx.CheckedFiles.Add(e.path);
            ++count;
        } else if (int i = ctx.CheckedFiles.IndexOf(e.path); i >= 0) {
            ctx.CheckedFiles.Delete(i);
        }
    }
    const int visible = static_cast<int>(sync.ListItems().size());
    // Out of 5 items, 0 checked gives Unchecked, 5 gives Checked and 2 gives Mixed. With no items
    // both counts are 0, so the second test sets Checked.
    CheckState shown = CheckState::Mixed;
    if (count == 0)
        shown = CheckState::Unchecked;
    if (count == visible)
        shown = CheckState::Checked;
    sync.ShowTreeMark(sync.FindNode(sync.ListFolder()), shown);
    return count;
}

} // namespace wd
