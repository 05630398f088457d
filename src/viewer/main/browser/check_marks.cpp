/*
 * Keeps the viewer's CheckedFiles list in step with the tree and list check marks and saves or
 * loads those marks as check-list files. The handlers read the synchronizer's two CheckStorage
 * maps: after a tree mark CheckedFiles is rebuilt from them, after a list mark the listed
 * documents are added or removed one by one. Saving writes the checked paths of both storages as
 * the view states "ListView" and "TreeView"; loading turns them back into stored marks through
 * CheckMarksOf, checks the whole file first and only then calls RestoreMarks and rebuilds
 * CheckedFiles. The prompter supplies the file dialogs and error messages.
 */
#include "viewer/main/browser/check_marks.h"

#include "platform/files/paths.h"
#include "viewer/main/core/view_state.h"

#include <set>

namespace wd {

namespace {

// The nearest stored mark of the path or a folder above it decides.
bool IsMarked(const TVirtualCheckboxesSynchronizer &sync, const std::string &path) {
    // Walks from the path up through its folders; the first stored mark found, tree storage before
    // list storage, decides. E.g. "/a/b/c.dwg" with no own mark and "/a" stored as checked is
    // marked. The walk stops once ExtractFileDir no longer shortens the path.
    for (std::string p = path; !p.empty();) {
        for (const CheckStorage *s : {&sync.treeStorage, &sync.listStorage})
            if (s->Has(p))
                return s->Get(p) == CheckState::Checked;
        const std::string up = ExtractFileDir(p);
        if (up == p)
            break;
        p = up;
    }
    return false;
}

constexpr const char *kCheckListFilter = "Checked files (*.ckl)|*.ckl";

} // namespace

bool CheckMarksOf(const std::vector<std::string> &checked, std::map<std::string, CheckState> &out) {
    // The set of all checked paths lets the second loop stop at a folder that is itself checked,
    // so a checked folder is never overwritten with Mixed.
    const std::set<std::string> all(checked.begin(), checked.end());
    for (const std::string &p : checked) {
        // Any relative or empty path rejects the whole list; entries already written to out stay,
        // so callers build into a fresh map.
        if (p.empty() || p.front() != '/')
            return false;
        out[p] = CheckState::Checked;
    }
    // E.g. {"/a/b/c.dwg"} gives "/a/b" and "/a" Mixed; with "/a" also checked, "/a" stays Checked
    // and the walk stops there.
    for (const std::string &p : checked)
        for (std::string up = ExtractFileDir(p); up != "/" && !up.empty() && !all.count(up);
             up = ExtractFileDir(up))
            out[up] = CheckState::Mixed;
    return true;
}

void ExplorerTreeview1Checked(ViewerContext &ctx, const TVirtualCheckboxesSynchronizer &sync,
                              bool mostRecent) {
    ctx.CheckedFiles.Clear();
    if (mostRecent) {
        // Unchecked drawings never count, so totals and the script maker see only marked ones.
        for (const std::string &doc : ctx.RecentDocsList.Lines())
            if (IsMarked(sync, doc))
                ctx.CheckedFiles.Add(doc);
        return;
    }
    // Outside "Most Recent" both storages' checked paths are added, so a path checked in both
    // appears twice unless Add itself skips duplicates.
    for (const CheckStorage *s : {&sync.treeStorage, &sync.listStorage})
        for (const std::string &p : s->CheckedFileNames())
            ctx.CheckedFiles.Add(p);
}

int ExplorerListview1Checked(ViewerContext &ctx, TVirtualCheckboxesSynchronizer &sync) {
    int count = 0;
    // Only the entries of the shown list are touched; checked documents of other folders stay in
    // CheckedFiles.
    for (const ListEntry &e : sync.ListItems()) {
        if (e.state == CheckState::Checked) {
            ctx.CheckedFiles.Add(e.path);
            ++count;
        } else if (int i = ctx.CheckedFiles.IndexOf(e.path); i >= 0) {
            ctx.CheckedFiles.Delete(i);
        }
    }
    // Checked when every listed entry is checked, Unchecked when none is, Mixed otherwise;
    // ShowTreeMark only paints the folder's node and leaves the stored marks as they are.
    const int visible = static_cast<int>(sync.ListItems().size());
    CheckState shown = CheckState::Mixed;
    if (count == 0)
        shown = CheckState::Unchecked;
    if (count == visible)
        shown = CheckState::Checked;
    sync.ShowTreeMark(sync.FindNode(sync.ListFolder()), shown);
    return count;
}

bool SaveCheckList1Click(ViewerContext &ctx, const TVirtualCheckboxesSynchronizer &sync) {
    const auto path = ctx.prompter->AskFileName({.caption = "Save Check List",
                                                 .initialFolder = UserDataFolderPath(),
                                                 .defaultExt = ".ckl",
                                                 .filter = "*.ckl|*.ckl",
                                                 .save = true});
    if (!path)
        return false;
    // The list storage's checked paths go in "ListView" and the tree storage's in "TreeView";
    // mixed and unchecked marks are not saved, since LoadCheckList1Click rebuilds the mixed ones.
    ViewStates views;
    views["ListView"].checked = sync.listStorage.CheckedFileNames();
    views["TreeView"].checked = sync.treeStorage.CheckedFileNames();
    if (SaveViewStates(*path, views))
        return true;
    ctx.prompter->ShowMessage("Save Check List", "The check list could not be written to " + *path + ".",
                              MessageIcon::Error);
    return false;
}

bool LoadCheckList1Click(ViewerContext &ctx, TVirtualCheckboxesSynchronizer &sync,
                         const std::function<void(const std::string &)> &status) {
    const auto path = ctx.prompter->AskFileName({.caption = "Load Check List",
                                                 .initialFolder = UserDataFolderPath(),
                                                 .defaultExt = ".ckl",
                                                 .filter = kCheckListFilter,
                                                 .save = false});
    if (!path)
        return false;
    auto show = [&](const std::string &text) {
        if (status)
            status(text);
    };
    show("Loading View State...");
    ViewStates views;
    std::map<std::string, CheckState> tree, list;
    // A file that reads but holds neither view state is refused; operator[] then gives an empty
    // list for a missing view, which converts to no marks.
    const bool valid = LoadViewStates(*path, views) && (views.count("ListView") || views.count("TreeView")) &&
                       CheckMarksOf(views["TreeView"].checked, tree) &&
                       CheckMarksOf(views["ListView"].checked, list);
    if (!valid) {
        show("");
        ctx.prompter->ShowMessage("Load Check List", *path + " is not a check list.", MessageIcon::Error);
        return false;
    }
    show("Loading View State...please wait");
    // The maps were filled before any mark changed, so a bad file leaves the current marks
    // untouched; RestoreMarks then replaces both storages whole.
    sync.RestoreMarks(std::move(tree), std::move(list));
    ctx.CheckedFiles.Clear();
    // CheckedFiles is rebuilt from the tree storage only, the same source as the "TreeView" state
    // saved.
    for (const std::string &p : sync.treeStorage.CheckedFileNames())
        ctx.CheckedFiles.Add(p);
    show("");
    return true;
}

} // namespace wd
