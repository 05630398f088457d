// The browser's view states as one text format: the file list's and the folder tree's check marks,
// open folders and selected item, each under its view name. Check lists (".ckl") are this format.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// One view's state; paths are bytes as the file system spells them.
struct ViewState {
    std::vector<std::string> checked;
    std::vector<std::string> expanded;
    std::string selected;
    bool operator==(const ViewState &) const = default;
};
// Named views ("ListView", "TreeView").
using ViewStates = std::map<std::string, ViewState>;

inline constexpr std::string_view kViewStateHeader = "Wendrake view state|1";

// A name as one field of a line: '%', '|', control bytes and bytes that are not UTF-8 as %XX.
std::string EncodeViewField(std::string_view raw);
// The inverse; false on a '%' without two hex digits.
bool DecodeViewField(std::string_view field, std::string &raw);

std::string WriteViewStates(const ViewStates &views);
// False (and out emptied) unless text starts with the header and every line is well formed;
// lines of unknown kinds are skipped so later versions can add kinds.
bool ReadViewStates(std::string_view text, ViewStates &out);

// Files: written atomically; a file that is missing or malformed reads as false.
bool SaveViewStates(const std::string &path, const ViewStates &views);
bool LoadViewStates(const std::string &path, ViewStates &out);

} // namespace wd
