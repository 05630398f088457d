// The report FreeCAD's add-on writes into the runtime folder: FreeCAD's pid and start time and
// the path of the document in front, one "key=value" line each. Everything in it is checked
// before use: the file, the process it names and the document.
#pragma once

#include "platform/programs/process_source.h"
#include "platform/settings/string_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace wd {

inline constexpr std::string_view kAddonReportPrefix = "wendrake-freecad-";
// A report is a few lines; anything longer is not one.
inline constexpr size_t kAddonReportMaxBytes = 8192;

struct AddonReport {
    uint32_t ProcessId = 0;
    uint64_t StartTime = 0; // clock ticks since boot, as /proc/PID/stat gives it
    std::string Document;   // empty: the view in front shows no document
};

// The pid a report's file name names ("wendrake-freecad-<pid>"), or 0 when it is no report's.
uint32_t AddonReportPid(std::string_view fileName);

// The report in text: the lines "pid=", "start=" and "document=", each once (other keys are
// passed over). Nothing when a line is missing or twice, a number is not one, or the text holds
// a NUL.
std::optional<AddonReport> ParseAddonReport(std::string_view text);

// The text of a report file: a regular file, not a link, owned by owner, of at most
// kAddonReportMaxBytes; nothing otherwise. It is never opened when it is not such a file.
std::optional<std::string> ReadAddonReportFile(const std::string &path, uid_t owner);

// Why the report speaks for no running FreeCAD (its process gone, another start time, another
// program under that pid), or empty when it does. startTime and ids are those of the report's
// pid now (0 and empty ids when it is gone).
std::string StaleAddonReport(const AddonReport &report, uint64_t startTime, const ProcessInfo &ids);

// The document a report names, when it may be charged: an absolute path without "." or ".."
// parts, of a regular file with a monitored extension. Empty otherwise.
std::string ChargeableAddonDocument(const std::string &path, const StringList &extensions);

} // namespace wd
