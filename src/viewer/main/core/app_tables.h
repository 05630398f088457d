// The tables of monitored programs and file extensions the viewer shows and edits, built from the
// settings reader's lists and completed from the settings file.
#pragma once

#include "platform/settings/string_list.h"

#include <string>
#include <vector>

namespace wd {

struct TAppRecord {
    std::string Name; // exe file name as listed, e.g. acad.exe
    std::string Path; // where a program of a path section lives; empty otherwise
    bool Production = false;
};

struct TExtRecord {
    std::string Ext; // with its dot, at most 10 characters
    bool Enabled = false;
};

std::vector<TExtRecord> CreateExtensions(const StringList &extensionList);
std::vector<TAppRecord> CreateApplications(const StringList &applicationList);
// Completes both tables from the settings file; a missing file reads as empty.
void SetFromWendrakeIni(const std::string &iniPath, std::vector<TAppRecord> &apps,
                        std::vector<TExtRecord> &exts);
// "|.dwg||.dxf|": every enabled extension between bars.
std::string MakeExtFilterText(const std::vector<TExtRecord> &exts);

} // namespace wd
