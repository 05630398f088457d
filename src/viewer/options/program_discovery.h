// The Applications tab's discovered programs: installed programs from the desktop entries of the
// XDG application folders, the handlers the MIME associations name, and launchers on the desktop.
#pragma once

#include <string>
#include <vector>

namespace wd {

struct TListViewApp {
    std::string Caption; // name, CR, "(" + id + ")"; a launcher's id without ".exe"
    std::string ExeName; // program id, as the timer gives it
    std::string ExePath; // the program file the command starts
    std::string Icon;    // the entry's icon name or path
};

// Where discovery looks; the defaults come from the XDG variables.
struct DiscoveryPlaces {
    std::vector<std::string> applicationFolders; // data-home first, then the data dirs, + "/applications"
    std::vector<std::string> mimeListFiles;      // mimeapps.list files, then mimeinfo.cache files
    std::string desktopFolder;                   // the user's desktop
    std::string searchPath;                      // PATH
};
DiscoveryPlaces DefaultDiscoveryPlaces();

// Adds a program unless its id is listed already (the first source that finds one keeps it).
bool IsAppListed(const std::vector<TListViewApp> &apps, const std::string &exeName);

void NewGetApps_01(const DiscoveryPlaces &places, std::vector<TListViewApp> &apps);
void NewGetApps_02(const DiscoveryPlaces &places, std::vector<TListViewApp> &apps);
void NewGetApps_03(const DiscoveryPlaces &places, std::vector<TListViewApp> &apps); // no such source here
void NewGetApps_04(const DiscoveryPlaces &places, std::vector<TListViewApp> &apps);
// The four in order, into an emptied list.
std::vector<TListViewApp> DiscoverApps(const DiscoveryPlaces &places);

} // namespace wd
