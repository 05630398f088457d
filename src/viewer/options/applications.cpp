/*
 * Edits the monitored-program list, using Listed (SameText on names) so that each program appears
 * once. Picked programs come in lower case, unchecked and without a path. A browsed file must
 * first pass BrowsedProgram, which makes a checked entry carrying its path, before AddBrowsedApp
 * adds it.
 */
#include "viewer/options/applications.h"

#include "platform/files/paths.h"
#include "platform/programs/process_source.h"
#include "platform/text/text.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace wd {

namespace {

bool Listed(const std::vector<MonitoredApp> &apps, const std::string &id) {
    return std::any_of(apps.begin(), apps.end(), [&](const MonitoredApp &a) { return SameText(a.name, id); });
}

} // namespace

bool AddDiscoveredApps(std::vector<MonitoredApp> &apps, const std::vector<TListViewApp> &picked) {
    bool autocad = false;
    for (const TListViewApp &p : picked) {
        const std::string id = LowerCase(p.ExeName);
        // The flag is set even when the program is already listed and not added again. For
        // example, picking ACAD.EXE while acad.exe is listed still returns true.
        autocad = autocad || id == "acad.exe" || id == "aclt.exe";
        if (!Listed(apps, id))
            apps.push_back({id, false, ""});
    }
    return autocad;
}

bool ScriptMakerAvailable(const std::vector<MonitoredApp> &apps) {
    return Listed(apps, "acad.exe") || Listed(apps, "aclt.exe");
}

std::optional<MonitoredApp> BrowsedProgram(const std::string &path) {
    struct stat st {};
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string id;
    if (EndsWithText(path, ".exe")) {
        id = ExtractFileName(path);
    } else {
        // Any one of the owner, group or other execute bits will do. canonical then resolves links
        // before ProgramIdFrom sees the real path.
        if ((st.st_mode & 0111) == 0)
            return std::nullopt;
        std::error_code ec;
        const std::string real = std::filesystem::canonical(path, ec).string();
        if (ec)
            return std::nullopt;
        id = ProgramIdFrom(real, path, true);
    }
    id = LowerCase(id);
    // The id is compared after lower-casing: "x.exe" (5 characters) passes this length test, while
    // ".exe" (4) is refused.
    if (id.size() <= 4 || !IsStorableName(id) || !IsStorableName(path))
        return std::nullopt;
    return MonitoredApp{id, true, path};
}

bool AddBrowsedApp(std::vector<MonitoredApp> &apps, const MonitoredApp &app) {
    if (Listed(apps, app.name))
        return false;
    apps.push_back(app);
    return true;
}

} // namespace wd
