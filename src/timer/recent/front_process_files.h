// The files the program in front was handed on its command line (as a file manager starts it),
// relative ones taken from the process's working folder, Windows ones through its Wine prefix.
#pragma once

#include "platform/settings/string_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wd {

struct FrontProcess {
    uint32_t Pid = 0;
    int64_t StartTime = 0; // Unix seconds; 0 when unknown
    std::string Cwd;       // the process's working folder
    std::vector<std::string> Args;
    std::string WinePrefix; // its WINEPREFIX, else home/.wine
};

// Reads procRoot/PID/{cmdline,cwd,environ,stat}; Pid stays 0 when the process is gone.
FrontProcess ReadFrontProcess(const std::string &procRoot, uint32_t pid, const std::string &homeFolder);

// The arguments after argv[0] that name a regular file with a monitored extension, in order.
std::vector<std::string> CommandLineFiles(const FrontProcess &process, const StringList &extensions);

} // namespace wd
