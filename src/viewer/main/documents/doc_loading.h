// Loading a document's stored time into the viewer's cache and making it current, and the folder
// load that does it for every monitored file of a folder.
#pragma once

#include "viewer/main/core/viewer_context.h"

#include <string>
#include <vector>

namespace wd {

// Makes the document at path current: read once per run (ReadProps; a dummy entry when it has no
// store), its lines rebuilt into CurrentDocLines. Paths keep their case.
void LoadThisFile(ViewerContext &ctx, const std::string &path);
// Rebuilds CurrentDocLines from the cache entry at row.
void BuildDocLines(ViewerContext &ctx, int row);
// An empty entry (no user, no time) for a document without stored data.
void CreateDummy(ViewerContext &ctx, const std::string &path);

struct FolderFile {
    std::string path; // as listed, case kept
    bool checked = false;
    bool listed = false; // a regular file of the folder's listing (not stat'ed again)
};
// Loads every listed file whose extension is among the timer's extensions; checked files join
// CheckedFiles. Returns the number of files loaded.
int LoadFolderDocuments(ViewerContext &ctx, const std::vector<FolderFile> &files);

} // namespace wd
