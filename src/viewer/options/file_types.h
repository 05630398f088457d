// The File Types tab's logic: the extensions the system knows (the shared MIME database), the
// letter filter, adding, removing and browsing monitored extensions.
#pragma once

#include "viewer/options/options_values.h"

#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct ViewerContext;

// "." + each suffix, lower case, once, sorted.
std::vector<std::string> KnownExtensionsFrom(const std::vector<std::string> &suffixes);
// The suffixes of every type of the shared MIME database.
std::vector<std::string> SystemKnownExtensions();
bool IsKnownExtension(const std::vector<std::string> &known, std::string_view ext);

// The filter's letter for the spin value (26: none, 0: "z" .. 25: "a").
std::string FilterLetter(int spinValue);
// Every known extension holding "." + letter; all of them for no letter.
std::vector<std::string> FilterKnownExtensions(const std::vector<std::string> &known,
                                               std::string_view letter);

// The monitored list as the tab first shows it: the main window's table, sorted.
std::vector<MonitoredExt> MonitoredExtensionsOf(const ViewerContext &ctx);
// "<--": the picked extensions added checked, the list sorted; the viewer takes them at once.
void AddMonitoredExtensions(ViewerContext &ctx, std::vector<MonitoredExt> &exts,
                            const std::vector<std::string> &picked);

enum class BrowseOutcome { Added, IsProgram, AlreadyKnown, Refused };
struct BrowsedExtension {
    BrowseOutcome outcome;
    std::string ext;     // lower case, with its dot
    std::string message; // what to tell the user; empty when added
};
// "Browse...": the extension of a chosen file. A file without one (or with a name the settings
// file cannot hold) is refused, so no key "*" is ever written.
BrowsedExtension BrowseExtension(std::string_view fileName, const std::vector<std::string> &known);

} // namespace wd
