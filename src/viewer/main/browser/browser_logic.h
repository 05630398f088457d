// The file browser's decisions as plain functions over the context: which files and folders are
// listed, the virtual tops, the guarded folder load, the filter mask and F5.
#pragma once

#include "viewer/main/core/viewer_context.h"
#include "viewer/main/documents/doc_loading.h"

#include <string>
#include <string_view>
#include <vector>

namespace wd {

// The browser's own switches (the filter controls and " Explorer View ").
struct BrowserState {
    bool mostRecent = false;     // " Explorer View " = "Most Recent"
    bool applyFilter = false;    // "Apply Filter:"
    bool timedFilesOnly = false; // "Timed Files Only"
    std::string mask = "*.dwg";  // the filter edit
};

// The tree's virtual tops and what a click on each may do.
enum class VirtualTop { None, Desktop, Computer, MyDocuments, Network, NetworkServer, Home };
struct VirtualTopRule {
    VirtualTop top;
    const char *name;  // shown text; empty: the folder's own name
    bool loadsOnClick; // a click lists and loads its files
};
const std::vector<VirtualTopRule> &VirtualTops();
// The rule of a node by its own top kind (None for a plain folder, which loads).
bool ClickLoadsFolder(VirtualTop top);

// The sidecar folder of the time stores, never shown.
bool IsHiddenFromBrowser(std::string_view name);

struct ListedFile {
    std::string path; // case kept
    std::string name;
    bool isFolder = false;
};
// Whether the file list shows the item (both file lists use it).
bool ExplorerListview1EnumFolder(const ViewerContext &ctx, const BrowserState &b, const ListedFile &item);
// Whether the folder tree shows a folder in "Most Recent" mode (all folders otherwise, and all
// while the recent folders are unknown).
bool ExplorerTreeview1EnumFolder(const ViewerContext &ctx, const BrowserState &b, const std::string &folder);

// Loads each folder once per choice: a load that the load itself causes (a list refresh firing the
// tree's click again) is ignored, and choosing the same folder again while nothing changed does
// not read it again.
class FolderLoader {
public:
    // Returns false when the load was skipped.
    bool loadFolder(ViewerContext &ctx, const std::string &folder, const std::vector<FolderFile> &files);
    // The next choice of any folder loads again (a new click, F5).
    void NewChoice() { lastFolder_.clear(); }
    int Loads() const { return loads_; }

private:
    bool loading_ = false;
    std::string lastFolder_;
    int loads_ = 0;
};

// F5: the cache is emptied with its current document, user and lines.
void RefreshCache(ViewerContext &ctx, FolderLoader &loader);
// "Apply Filter:" on: ExtFilterText is the mask; off: the enabled extensions.
void CheckBox7Click(ViewerContext &ctx, const BrowserState &b);
// The mask changed: with "Apply Filter:" on ExtFilterText becomes the mask (once, not growing).
void Edit1Change(ViewerContext &ctx, const BrowserState &b);

} // namespace wd
