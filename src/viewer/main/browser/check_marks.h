// The main window's handlers around the check marks: the checked documents after a tree or list
// mark, and the check lists the File menu saves and loads.
#pragma once

#include "viewer/main/browser/check_sync.h"
#include "viewer/main/core/viewer_context.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wd {

// After a tree mark: CheckedFiles from both views' stored marks. In the "Most Recent" view only
// the recent documents that are marked count (a document is marked by its own stored mark or, when
// it has none, by the nearest folder above it that has one).
void ExplorerTreeview1Checked(ViewerContext &ctx, const TVirtualCheckboxesSynchronizer &sync,
                              bool mostRecent);

// After a list mark: each listed document joins or leaves CheckedFiles; the listed folder's tree
// node shows mixed, unchecked or checked by the count (shown only). Returns the number checked.
int ExplorerListview1Checked(ViewerContext &ctx, TVirtualCheckboxesSynchronizer &sync);

// File > "Save Check List...": both views' checked items as the view states "ListView" and
// "TreeView" in the chosen ".ckl" file. False when cancelled or not written (an error is shown).
bool SaveCheckList1Click(ViewerContext &ctx, const TVirtualCheckboxesSynchronizer &sync);
// File > "Load Check List...": the whole file is read and checked before any mark changes; a file
// that is no check list shows an error and changes nothing. Folders above checked items show
// mixed. CheckedFiles becomes the tree's checked items. status shows the progress texts.
bool LoadCheckList1Click(ViewerContext &ctx, TVirtualCheckboxesSynchronizer &sync,
                         const std::function<void(const std::string &)> &status = {});

// Checked paths as stored marks: each path checked, every folder above one (up to, not including,
// "/") that is not checked itself mixed. False when a path is not absolute.
bool CheckMarksOf(const std::vector<std::string> &checked, std::map<std::string, CheckState> &out);

// The caption the "Clear Checked" button takes after any mark (the undo of the filter expires).
inline constexpr const char *kClearCheckedCaption = "Clear Checked";

} // namespace wd
