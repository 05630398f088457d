// freedesktop desktop entries (installed programs and launchers, and the thumbnailers' entries of
// the same format): a group of keys, the Exec line split by the entry rules, and the program a
// command starts with its program id.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct DesktopEntry {
    std::string Type, Name, Exec, TryExec, Icon;
    std::vector<std::string> MimeType;
    bool NoDisplay = false, Hidden = false;
};

// Entries larger than this are not read (no desktop entry comes near it).
inline constexpr size_t kMaxDesktopEntryBytes = 64 * 1024;

inline constexpr std::string_view kDesktopEntryGroup = "Desktop Entry";

// The group (by default [Desktop Entry]) of an entry's text; nothing for binary text or no such
// group.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text,
                                              std::string_view group = kDesktopEntryGroup);
// Reads a regular file (never a FIFO or device) of at most kMaxDesktopEntryBytes.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string &path,
                                             std::string_view group = kDesktopEntryGroup);

// Values of field codes, by their letter.
using ExecFields = std::map<char, std::string>;

// The arguments of an Exec value: string escapes, double quotes with their backslash escapes,
// a field code of fields replaced by its value, other field codes (%f %U ...) dropped and "%%"
// kept as "%". Values go in after the split, so whatever a value holds (blanks, quotes, ';') stays
// inside its own argument. Nothing for an open quote, an unknown code or an empty command.
std::optional<std::vector<std::string>> SplitExec(std::string_view exec, const ExecFields &fields = {});

// The first executable regular file of that name on searchPath (':' separated), or the file
// itself when the name holds a '/'; links followed.
std::optional<std::string> FindProgram(std::string_view name, std::string_view searchPath);
// This process's $PATH; /usr/local/bin:/usr/bin:/bin when it is unset or empty.
std::string ProgramSearchPath();

struct ExecProgram {
    std::string Path; // the program file found (as named, not resolved)
    std::string Id;   // the program id the timer gives the running process
};

// The program of a command: the first word after "env" and its VAR=value words, found on
// searchPath. Its id is what the timer sees on /proc: the command's name for a native program
// (also through a chain of links), the Windows file name of the first ".exe" argument for Wine.
std::optional<ExecProgram> ProgramOfExec(const std::vector<std::string> &args, std::string_view searchPath);

} // namespace wd
