#include "viewer/main/core/app_tables.h"

#include "platform/files/paths.h"
#include "platform/settings/ini_file.h"
#include "platform/text/text.h"

namespace wd {

std::vector<TExtRecord> CreateExtensions(const StringList &extensionList) {
    std::vector<TExtRecord> exts;
    for (const std::string &line : extensionList.Lines()) {
        size_t dot = line.find('.');
        TExtRecord r;
        if (dot != std::string::npos)
            r.Ext = line.substr(dot, 10);
        exts.push_back(r);
    }
    return exts;
}

std::vector<TAppRecord> CreateApplications(const StringList &applicationList) {
    std::vector<TAppRecord> apps;
    for (const std::string &line : applicationList.Lines())
        apps.push_back({line, {}, false});
    return apps;
}

void SetFromWendrakeIni(const std::string &iniPath, std::vector<TAppRecord> &apps,
                        std::vector<TExtRecord> &exts) {
    IniFile ini(iniPath);
    const std::vector<std::string> unaware = ini.ReadSection("UnawareAppPaths");
    const std::vector<std::string> browsed = ini.ReadSection("BrowsedAppPaths");
    for (TAppRecord &app : apps) {
        std::string text = ReplaceAll("=0", "", ReplaceAll("=1", "", app.Name));
        app.Production = ini.ReadBool("Applications", text, true);
        app.Name = text;
        // Keys of [UnawareAppPaths] are full program paths; a key belongs to the record when its
        // file name is the record's name (cad.exe is not acad.exe).
        for (const std::string &key : unaware) {
            if (SameText(ExtractFileName(key), text)) {
                app.Name = ExtractFileName(text);
                app.Production = ini.ReadBool("UnawareAppPaths", key, true);
                app.Path = ExtractFilePath(key);
            }
        }
        // [BrowsedAppPaths] has the exe name as key and the program's full path as value; the
        // production flag stays the one of [Applications].
        for (const std::string &key : browsed) {
            if (SameText(ExtractFileName(key), text))
                app.Path = ini.ReadString("BrowsedAppPaths", key, "");
        }
    }
    for (TExtRecord &ext : exts)
        ext.Enabled = ini.ReadBool("FileExtensions", "*" + ext.Ext, true);
}

std::string MakeExtFilterText(const std::vector<TExtRecord> &exts) {
    std::string out;
    for (const TExtRecord &e : exts)
        if (e.Enabled)
            out += "|" + e.Ext + "|";
    return out;
}

} // namespace wd
