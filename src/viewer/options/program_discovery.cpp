/*
 * Finds the programs offered on the Applications tab by reading desktop entry files.
 * DefaultDiscoveryPlaces builds the folders, association files, desktop folder and search path
 * from the XDG environment. DiscoverApps runs the sources in a fixed order into one list: entries
 * in the application folders that are shown in menus, then the handlers named in MIME association
 * files, then launchers on the desktop. Every source filters through UsableEntry and adds through
 * AddFound, which skips an id that is already listed, so an earlier source's caption and path win.
 */
#include "viewer/options/program_discovery.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/programs/desktop_entries.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/string_list.h"
#include "platform/text/text.h"
#include "viewer/options/options_values.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace wd {

namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one both give the fallback.
std::string EnvOr(const char *name, const std::string &fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Every "*.desktop" file under folder (sub-folders too, links to folders not followed), sorted;
// each with its desktop-file id ("sub-name.desktop").
std::vector<std::pair<std::string, std::string>> DesktopFiles(const std::string &folder) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    // Errors are reported through codes rather than exceptions. A missing or unreadable folder
    // yields an empty list, and any later iteration error ends the walk but keeps the files found
    // so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path &p = it->path();
        if (p.extension() != ".desktop")
            continue;
        // The relative path becomes the id, with slashes replaced by dashes: "kde/editor.desktop"
        // becomes "kde-editor.desktop".
        std::string rel = fs::relative(p, folder, ec).string();
        if (ec)
            break;
        std::replace(rel.begin(), rel.end(), '/', '-');
        files.emplace_back(rel, p.string());
    }
    // Sorting by id makes the order of discovery the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// The desktop-file ids of the application folders; an earlier folder hides a later one's entry.
std::map<std::string, std::string> ApplicationEntries(const DiscoveryPlaces &places) {
    std::map<std::string, std::string> byId;
    for (const std::string &folder : places.applicationFolders)
        for (auto &[id, path] : DesktopFiles(folder))
            byId.emplace(id, path);
    return byId;
}

struct Found {
    DesktopEntry entry;
    ExecProgram program;
};

// An entry that names a program the timer can watch and the settings file can hold.
std::optional<Found> UsableEntry(const std::string &path, const DiscoveryPlaces &places, bool shownOnly) {
    std::optional<DesktopEntry> e = ReadDesktopEntry(path);
    // Turned away: entries that are not of type Application, entries marked Hidden, entries marked
    // NoDisplay when only shown entries are wanted, and entries without an icon.
    if (!e || e->Type != "Application" || e->Hidden || (shownOnly && e->NoDisplay) || e->Icon.empty())
        return std::nullopt;
    // A TryExec program must be found on the search path, or the entry is skipped.
    if (!e->TryExec.empty() && !FindProgram(e->TryExec, places.searchPath))
        return std::nullopt;
    std::optional<std::vector<std::string>> args = SplitExec(e->Exec);
    if (!args)
        return std::nullopt;
    std::optional<ExecProgram> program = ProgramOfExec(*args, places.searchPath);
    // The name, id and path may end up in the settings file, so each must pass IsStorableName.
    if (!program || e->Name.empty() || !IsStorableName(e->Name) || !IsStorableName(program->Id) ||
        !IsStorableName(program->Path))
        return std::nullopt;
    return Found{std::move(*e), std::move(*program)};
}

void AddFound(const Found &f, std::string caption, std::vector<TListViewApp> &apps) {
    // Whether the id is already present is decided by IsAppListed, so the first source that finds
    // a program fixes its caption.
    if (!IsAppListed(apps, f.program.Id))
        apps.push_back({std::move(caption), f.program.Id, f.program.Path, f.entry.Icon});
}

std::string RegisteredCaption(const Found &f) {
    // For example, Name "Text Editor" with id "gedit" gives "Text Editor\r(gedit)".
    return f.entry.Name + "\r(" + f.program.Id + ")";
}

} // namespace

DiscoveryPlaces DefaultDiscoveryPlaces() {
    DiscoveryPlaces p;
    const std::vector<std::string> dataDirs = XdgDataDirs();
    // The config home comes first, then the entries of XDG_CONFIG_DIRS (defaulting to /etc/xdg).
    // Empty fields such as the middle of "a::b" are dropped.
    std::vector<std::string> configDirs{XdgConfigHome()};
    for (const std::string &d : SplitFields(EnvOr("XDG_CONFIG_DIRS", "/etc/xdg"), ':'))
        if (!d.empty())
            configDirs.push_back(d);
    for (const std::string &d : dataDirs)
        p.applicationFolders.push_back(JoinPath(d, "applications"));
    // The order of these files is the order in which handler ids are collected: config
    // mimeapps.list files first, then each application folder's mimeapps.list, then each
    // mimeinfo.cache.
    for (const std::string &d : configDirs)
        p.mimeListFiles.push_back(JoinPath(d, "mimeapps.list"));
    for (const std::string &d : p.applicationFolders)
        p.mimeListFiles.push_back(JoinPath(d, "mimeapps.list"));
    for (const std::string &d : p.applicationFolders)
        p.mimeListFiles.push_back(JoinPath(d, "mimeinfo.cache"));
    p.desktopFolder = XdgUserDir("DESKTOP");
    p.searchPath = ProgramSearchPath();
    return p;
}

bool IsAppListed(const std::vector<TListViewApp> &apps, const std::string &exeName) {
    return std::any_of(apps.begin(), apps.end(),
                       [&](const TListViewApp &a) { return SameText(a.ExeName, exeName); });
}

void NewGetApps_01(const DiscoveryPlaces &places, std::vector<TListViewApp> &apps) {
    for (const auto &[id, path] : ApplicationEntries(places))
        if (std::optional<Found> f = UsableEntry(path, places, true))
            AddFound(*f, RegisteredCaption(*f), apps);
}

void NewGetApps_02(const DiscoveryPlaces &places, std::vector<TListViewApp> &apps) {
    StringList handlers(true);
    for (const std::string &file : places.mimeListFiles) {
        if (!IsRegularFile(file))
            continue;
        IniFile list(file);
        // Each line's value is split on semicolons, trimmed, and empty pieces are dropped:
        // "text/plain=gedit.desktop;kate.desktop;" yields two ids.
        for (const char *section : {"Default Applications", "Added Associations", "MIME Cache"})
            for (const std::string &line : list.ReadSectionValues(section))
                for (const std::string &id : SplitFields(StringList::ValueOf(line), ';'))
                    if (!Trim(id).empty())
                        handlers.Add(Trim(id));
    }
    const std::map<std::string, std::string> entries = ApplicationEntries(places);
    for (const std::string &id : handlers.Lines()) {
        auto it = entries.find(id);
        // A handler id with no desktop entry in the application folders is skipped.
        if (it == entries.end())
            continue;
        // A handler may be hidden from menus and still open files.
        if (std::optional<Found> f = UsableEntry(it->second, places, false))
            AddFound(*f, RegisteredCaption(*f), apps);
    }
}

// Adds nothing; DiscoverApps still calls it third.
void NewGetApps_03(const DiscoveryPlaces &, std::vector<TListViewApp> &) {}

void NewGetApps_04(const DiscoveryPlaces &places, std::vector<TListViewApp> &apps) {
    // Without a desktop folder, this source adds nothing.
    if (places.desktopFolder.empty())
        return;
    for (const auto &[id, path] : DesktopFiles(places.desktopFolder)) {
        std::optional<Found> f = UsableEntry(path, places, false);
        // Desktop launchers whose name or file name mentions "uninstall", or whose program path or
        // id mentions "installer", are skipped.
        if (!f || FindText(f->entry.Name, "uninstall") != std::string::npos ||
            FindText(ExtractFileName(path), "uninstall") != std::string::npos ||
            FindText(f->program.Path, "installer") != std::string::npos ||
            FindText(f->program.Id, "installer") != std::string::npos)
            continue;
        // The caption is the id without its extension, so "tool.exe" becomes "tool".
        AddFound(*f, ChangeFileExt(f->program.Id, ""), apps);
    }
}

std::vector<TListViewApp> DiscoverApps(const DiscoveryPlaces &places) {
    // The order of the calls sets precedence, because each later source only adds ids not yet in
    // the list.
    std::vector<TListViewApp> apps;
    NewGetApps_01(places, apps);
    NewGetApps_02(places, apps);
    NewGetApps_03(places, apps);
    NewGetApps_04(places, apps);
    return apps;
}

} // namespace wd
