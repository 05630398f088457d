/*
 * Reads freedesktop desktop entries and turns their Exec lines into a program file and a program
 * id. ReadDesktopEntry checks the file's type and size before it hands the bytes to
 * ParseDesktopEntry, which keeps only the keys of the group asked for. SplitExec turns an Exec
 * value into arguments. ProgramOfExec then skips an env prefix, finds the program with FindProgram
 * on a search path such as the one ProgramSearchPath gives, and derives its id through
 * ProgramIdFrom.
 */
#include "platform/programs/desktop_entries.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/programs/process_source.h"
#include "platform/text/text.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace wd {

namespace {

// The entry rules' escapes of string values.
std::string UnescapeValue(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char c = v[++i];
        // Any other escaped character stands for itself, so "\\" gives one backslash and "\;"
        // gives ';'.
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

bool IsTrue(std::string_view v) {
    // Only the exact word "true" counts after trimming; "True" or "1" is false.
    return Trim(v) == "true";
}

bool IsFieldCode(char c) {
    // SplitExec drops these codes when fields holds no value for them; any other letter makes the
    // whole Exec value invalid.
    return std::string_view("fFuUdDnNickvm").find(c) != std::string_view::npos;
}

bool IsExecutableFile(const std::string &path) {
    struct stat st {};
    // Any one of the three execute bits is enough, and stat follows links.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

} // namespace

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, std::string_view group) {
    // A NUL byte marks binary text, which is never parsed.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    DesktopEntry e;
    const std::string header = "[" + std::string(group) + "]";
    bool inGroup = false, found = false;
    for (const std::string &raw : SplitLines(text)) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Every header switches the group, so a later header ends it. A repeated header enters
            // it again: its keys merge, later values overwrite earlier ones, and MimeType keeps
            // growing.
            inGroup = line == header;
            found = found || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, eq));
        // The value is trimmed before it is unescaped, so a trailing "\s" survives as a blank.
        std::string value = UnescapeValue(Trim(line.substr(eq + 1)));
        // Localised keys (Name[de]) are left to the desktop; the plain key names the program.
        if (key == "Type")
            e.Type = value;
        else if (key == "Name")
            e.Name = value;
        else if (key == "Exec")
            e.Exec = value;
        else if (key == "TryExec")
            e.TryExec = value;
        else if (key == "Icon")
            e.Icon = value;
        else if (key == "NoDisplay")
            e.NoDisplay = IsTrue(value);
        else if (key == "Hidden")
            e.Hidden = IsTrue(value);
        else if (key == "MimeType")
            for (const std::string &type : SplitFields(value, ';'))
                if (!Trim(type).empty())
                    e.MimeType.push_back(Trim(type));
    }
    // A matching header alone is enough, so an empty group still gives an entry with default
    // values.
    if (!found)
        return std::nullopt;
    return e;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string &path, std::string_view group) {
    struct stat st {};
    // stat runs before any read, so a FIFO or device is never opened and an oversized file is
    // never read.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > off_t(kMaxDesktopEntryBytes))
        return std::nullopt;
    // One byte past the limit is read so that a file that grew after stat is still rejected.
    std::optional<std::string> bytes = ReadFileBytes(path, kMaxDesktopEntryBytes + 1);
    if (!bytes || bytes->size() > kMaxDesktopEntryBytes)
        return std::nullopt;
    return ParseDesktopEntry(*bytes, group);
}

std::optional<std::vector<std::string>> SplitExec(std::string_view exec, const ExecFields &fields) {
    std::vector<std::string> args;
    std::string arg;
    // onlyField marks an argument built only from field codes; if those codes gave nothing, finish
    // drops it. For example, "app %U" with no U value gives ["app"], while "app \"\"" gives
    // ["app", ""] because the quote clears onlyField.
    bool inArg = false, quoted = false, onlyField = false;
    auto finish = [&] {
        if (inArg && !(onlyField && arg.empty()))
            args.push_back(arg);
        arg.clear();
        inArg = onlyField = false;
    };
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            // Inside quotes, a backslash escapes only '"', '`', '$' and '\'; before any other
            // character it is kept literally.
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                arg += exec[++i];
            } else {
                arg += c;
            }
            continue;
        }
        // Runs of blanks make no empty arguments, because finish pushes only when an argument has
        // been started.
        if (c == ' ' || c == '\t' || c == '\n') {
            finish();
            continue;
        }
        if (!inArg)
            onlyField = true;
        inArg = true;
        if (c == '"') {
            quoted = true;
            onlyField = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            char code = exec[++i];
            if (code == '%') {
                arg += '%';
                onlyField = false;
            } else if (auto value = fields.find(code); value != fields.end()) {
                arg += value->second;
                onlyField = false;
            } else if (!IsFieldCode(code)) {
                return std::nullopt; // not a field code the rules know
            }
        } else {
            arg += c;
            onlyField = false;
        }
    }
    if (quoted)
        return std::nullopt;
    finish();
    if (args.empty())
        return std::nullopt;
    return args;
}

std::string ProgramSearchPath() {
    const char *path = std::getenv("PATH");
    return path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
}

std::optional<std::string> FindProgram(std::string_view name, std::string_view searchPath) {
    if (name.empty())
        return std::nullopt;
    // A name with '/' is never searched for; only an absolute path is accepted, so "./app" gives
    // nothing.
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        if (path[0] == '/' && IsExecutableFile(path))
            return path;
        return std::nullopt;
    }
    for (const std::string &folder : SplitFields(searchPath, ':')) {
        if (folder.empty() || folder[0] != '/')
            continue; // a relative PATH folder depends on where the desktop starts it
        std::string path = JoinPath(folder, name);
        if (IsExecutableFile(path))
            return path;
    }
    return std::nullopt;
}

std::optional<ExecProgram> ProgramOfExec(const std::vector<std::string> &args, std::string_view searchPath) {
    size_t first = 0;
    // Words that hold '=' but do not start with it count as assignments. For example, ["env",
    // "LANG=C", "app", "%f"] gives first = 2, and "=x" would be taken as the program.
    if (first < args.size() && args[first] == "env") {
        ++first;
        while (first < args.size() && args[first].find('=') != std::string::npos && args[first][0] != '=')
            ++first;
    }
    if (first >= args.size())
        return std::nullopt;
    std::optional<std::string> path = FindProgram(args[first], searchPath);
    if (!path)
        return std::nullopt;
    std::error_code ec;
    const std::string real = std::filesystem::canonical(*path, ec).string();
    if (ec)
        return std::nullopt;
    // Both the resolved file and the named file are checked, so a link to a loader counts as a
    // loader, and so does a loader's own name that links elsewhere.
    if (IsWineLoader(ExtractFileName(real)) || IsWineLoader(ExtractFileName(*path))) {
        for (size_t i = first + 1; i < args.size(); ++i)
            if (EndsWithText(args[i], ".exe"))
                return ExecProgram{*path, ProgramIdFrom("wine", args[i])};
        return std::nullopt; // a loader without a program is no program of its own
    }
    // With argv0IsCommand true, the id is the base name of the command word. For example,
    // "firefox" gives "firefox.exe" even when the real file has another name.
    return ExecProgram{*path, ProgramIdFrom(real, args[first], true)};
}

} // namespace wd
