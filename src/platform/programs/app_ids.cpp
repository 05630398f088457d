/*
 * Ties a Wayland app id to running processes. AppIdNamesProgram compares the id with a program's
 * names. MatchAppId keeps the matches that run as this user and takes a pid only when exactly one
 * remains. AppIdMatchNote explains for the log why none was taken.
 */
#include "platform/programs/app_ids.h"

#include "platform/text/text.h"

namespace wd {

bool AppIdNamesProgram(std::string_view appId, std::string_view programId, std::string_view executableName) {
    appId = WithoutExeSuffix(appId); // an Xwayland window's class may be a Windows program's name
    if (appId.empty())
        return false;
    const size_t dot = appId.find_last_of('.');
    // Example: "org.freecad.FreeCAD" gives last "FreeCAD", which matches the program id
    // "freecad.exe" once its suffix is removed.
    const std::string_view last = dot == std::string_view::npos ? appId : appId.substr(dot + 1);
    // An empty id is skipped: an app id ending in '.' has an empty last part that would otherwise
    // match it.
    for (std::string_view id : {WithoutExeSuffix(programId), WithoutExeSuffix(executableName)})
        if (!id.empty() && (SameText(appId, id) || SameText(last, id)))
            return true;
    return false;
}

AppIdMatch MatchAppId(std::string_view appId, const std::vector<ProcessInfo> &processes,
                      ProcessSource &source) {
    AppIdMatch match;
    for (const ProcessInfo &p : processes)
        if (AppIdNamesProgram(appId, p.ProgramId, p.ExecutableName) && source.RunsAsThisUser(p.ProcessId))
            match.Candidates.push_back(p.ProcessId);
    if (match.Candidates.size() == 1)
        match.Pid = match.Candidates.front();
    return match;
}

std::string AppIdMatchNote(std::string_view appId, const AppIdMatch &match) {
    const std::string window = "A Wayland window of the app id \"" + std::string(appId) + "\"";
    const std::string tail = ": the compositor does not tell its process, so its program is not monitored.";
    if (appId.empty())
        return "A Wayland window without an app id" + tail;
    if (match.Candidates.empty())
        return window + " names none of this user's running programs" + tail;
    // Example: candidates 812 and 1044 give "(processes 812, 1044)".
    std::string pids;
    for (uint32_t pid : match.Candidates)
        pids += (pids.empty() ? "" : ", ") + std::to_string(pid);
    return window + " names several running programs (processes " + pids + ")" + tail;
}

} // namespace wd
