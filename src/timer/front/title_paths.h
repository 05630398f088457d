// Paths written inside window titles: the drive, network and absolute POSIX forms that a
// program shows, cut from the title as shown and accepted only when they name a regular file.
#pragma once

#include "platform/settings/string_list.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

// The name a window gets whose title names no file: this, then the child window's title.
inline constexpr std::string_view kNoDocNamePrefix = "NoDocName - in Title ";

// A monitored extension found in a text: its position and the extension itself.
struct ExtensionHit {
    size_t pos = 0;
    std::string ext;
};

// The first extension of the list, taken in list order, that occurs in the text (ignoring case).
std::optional<ExtensionHit> FindExtensionHit(const StringList &extensions, std::string_view text);

// Position of the first extension of the list (in list order) that occurs in the text, or -1.
int FindWatchedExtension(const StringList &extensions, std::string_view text);
// The file name of the path; without its extension unless it holds a monitored extension.
std::string DocBaseName(const StringList &extensions, std::string_view path);

// A Windows path seen in the title of a program run under Wine ("x:\a\b.dwg", "\\srv\share\b.dwg")
// as a local path, through the drive links of the Wine prefix ($WINEPREFIX, else ~/.wine);
// empty when the prefix has no such drive.
std::string WinePathToLocal(std::string_view windowsPath);
// The same through the drive links of the given prefix (another process's WINEPREFIX).
std::string WinePathToLocal(std::string_view windowsPath, const std::string &prefix);

// The drive-path step: a Windows drive path ("x:\...") when ":\" stands before the extension, else
// an absolute POSIX path that starts with "/" at the start of the title or after a blank, "[", "("
// or a quote, each up to the last character of the extension. Only a regular file is accepted.
std::optional<std::string> DrivePathInTitle(std::string_view title, const ExtensionHit &hit);

// The network-path step: "\\server\share\..." up to the extension, for titles without ":\".
std::optional<std::string> NetworkPathInTitle(std::string_view title, const ExtensionHit &hit);

} // namespace wd
