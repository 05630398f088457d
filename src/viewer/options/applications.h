// The Applications tab's logic: monitored programs added from discovery or by browsing.
#pragma once

#include "viewer/options/options_values.h"
#include "viewer/options/program_discovery.h"

#include <optional>
#include <string>
#include <vector>

namespace wd {

// "<--": each picked program joins the monitored list unchecked, once. True when one of them is
// AutoCAD (acad.exe or aclt.exe), which makes "Show Script Maker" available.
bool AddDiscoveredApps(std::vector<MonitoredApp> &apps, const std::vector<TListViewApp> &picked);
// acad.exe or aclt.exe is monitored.
bool ScriptMakerAvailable(const std::vector<MonitoredApp> &apps);
// "Browse...": a picked program file as a monitored program, checked, with its full path: a
// Windows program by its file name, a native one by the timer's rule. Nothing for a file that is
// no program or whose name the settings file cannot hold.
std::optional<MonitoredApp> BrowsedProgram(const std::string &path);
// Adds a browsed program unless it is listed; true when added.
bool AddBrowsedApp(std::vector<MonitoredApp> &apps, const MonitoredApp &app);

} // namespace wd
