// The one path helper. The separator is '/'; paths keep their case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

std::string JoinPath(std::string_view folder, std::string_view name);
std::string ExtractFileName(std::string_view path); // after the last '/'
std::string ExtractFilePath(std::string_view path); // up to and including the last '/'
std::string ExtractFileDir(std::string_view path);  // up to the last '/', without it ("/" for the root)
std::string ExtractFileExt(std::string_view path);  // ".dwg", or empty
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingSlash(std::string_view path);
std::string ExcludeTrailingSlash(std::string_view path);
// Absolute form with "." and ".." removed (the design's UNC form); relative paths are taken
// from the current folder.
std::string UncForm(std::string_view path);

std::string ProgramPath();   // the running executable
std::string ProgramFolder(); // its folder, without trailing '/'
std::string HomeFolder();
std::string XdgDataHome();   // $XDG_DATA_HOME or ~/.local/share
std::string XdgConfigHome(); // $XDG_CONFIG_HOME or ~/.config
std::string XdgCacheHome();  // $XDG_CACHE_HOME or ~/.cache
// XdgDataHome(), then the absolute folders of $XDG_DATA_DIRS (default /usr/local/share:/usr/share),
// in the order a search goes.
std::vector<std::string> XdgDataDirs();
// $XDG_RUNTIME_DIR, else XdgCacheHome()/Ostra/Wendrake/runtime-<host>, made 0700 (ForcePrivateFolder);
// nullopt when that folder cannot be made private to this user.
std::optional<std::string> XdgRuntimeDir();
// XdgRuntimeDir(), also put into XDG_RUNTIME_DIR when that is not set, before Qt starts: Qt then
// takes this folder instead of warning about the variable and making one of its own.
std::optional<std::string> ProvideXdgRuntimeDir();
// XdgDataHome()/Ostra/Wendrake
std::string UserDataFolderPath();
// XDG user dirs: "DESKTOP", "DOCUMENTS".
std::string XdgUserDir(std::string_view kind);

} // namespace wd
