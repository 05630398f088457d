// The program of a window known only by its app id (a native Wayland window whose compositor tells
// no process): a plain name ("foot", "librecad") or a reverse-DNS one ("org.freecad.FreeCAD").
#pragma once

#include "platform/programs/process_source.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// True when the app id, whole or its last dot-separated part, is either id of the program, each
// without ".exe", ignoring case: "org.librecad.librecad" and "LibreCAD" name librecad.exe.
bool AppIdNamesProgram(std::string_view appId, std::string_view programId, std::string_view executableName);

struct AppIdMatch {
    uint32_t Pid = 0;                 // the one process the app id names, else 0
    std::vector<uint32_t> Candidates; // every process of this user it names
};

// The processes among these that run as this user and that the app id names; the pid only when
// exactly one does.
AppIdMatch MatchAppId(std::string_view appId, const std::vector<ProcessInfo> &processes,
                      ProcessSource &source);

// Why no process was taken, for the log.
std::string AppIdMatchNote(std::string_view appId, const AppIdMatch &match);

} // namespace wd
