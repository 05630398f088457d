// Reading Configure/Wendrake.ini into the shared state, and the name lists beside the records.
#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/settings/ini_file.h"
#include "platform/text/text.h"
#include "shared/common_state.h"

#include <exception>

namespace wd {

namespace {

// The file-name part of a key that may be a Windows or a POSIX path, lower case.
std::string BareAppName(const std::string &key) {
    // Takes the part after the last slash or backslash, so both "C:\Apps\Foo.EXE" and
    // "/usr/bin/foo" lose their folders. A key that ends in a separator gives an empty name.
    size_t p = key.find_last_of("/\\");
    return LowerCase(p == std::string::npos ? key : key.substr(p + 1));
}

void ReadSwitches(const IniFile &ini, Settings &s) {
    // The third argument applies only when the key is missing from the file; most switches default
    // to true.
    s.RetainPercents = ini.ReadBool("Purge", "RetainPercents", true);
    s.View_AlwaysPurge = ini.ReadBool("Purge", "View_AlwaysPurge", true);
    s.View_PurgePrevious = ini.ReadBool("Purge", "View_PurgePrevious", true);
    s.Log_AlwaysPurge = ini.ReadBool("Purge", "Log_AlwaysPurge", true);
    s.Log_PurgePrevious = ini.ReadBool("Purge", "Log_PurgePrevious", true);
    s.ComparePath = ini.ReadBool("Purge", "ComparePath", true);
    s.Latency = static_cast<int>(ini.ReadInteger("Timers", "Latency", 9));
    s.IdleTimer = static_cast<int>(ini.ReadInteger("Timers", "IdleTimer", 300));
    s.ActivityTimer = static_cast<int>(ini.ReadInteger("Timers", "ActivityTimer", 1200));
    s.DaysInRecent = static_cast<int>(ini.ReadInteger("Timers", "DaysInRecent", 14));
    s.TaskPrompt = ini.ReadBool("Timers", "TaskPrompt", true);
    s.TaskRePrompt = ini.ReadBool("Timers", "TaskRePrompt", true);
    s.TaskPromptOnSessionStart = ini.ReadBool("Timers", "TaskPromptOnSessionStart", true);
    s.ActivityPrompt = ini.ReadBool("Timers", "ActivityPrompt", true);
    // The default follows the ActivityPrompt value just read, so this line must stay after it.
    s.ActivityUseDefault = ini.ReadBool("Timers", "ActivityUseDefault", s.ActivityPrompt);
    s.ActivityDefault = ini.ReadString("Timers", "ActivityDefault", "Dismissed");
    s.ProhibitActivityIncrementing = ini.ReadBool("Timers", "ProhibitActivityIncrementing", true);
    s.ExtendedDisplay = ini.ReadBool("Timers", "ExtendedDisplay", true);
    s.AllowDisplayTimer = ini.ReadBool("Timers", "AllowDisplayTimer", true);
}

void ReadLists(const IniFile &ini, CommonState &state) {
    // The lists are unsorted while the sections are read and rewritten by index. Sorting resumes
    // before the application path names are added.
    state.ApplicationList.SetSorted(false);
    state.ExtensionList.SetSorted(false);
    state.ApplicationList.Clear();
    state.ExtensionList.Clear();
    for (auto &line : ini.ReadSectionValues("Applications"))
        state.ApplicationList.Add(std::move(line));
    for (auto &line : ini.ReadSectionValues("FileExtensions"))
        state.ExtensionList.Add(std::move(line));

    // "*.dwg=1": the timer keeps the checked ones as ".dwg", the viewer keeps all as "*.dwg".
    StringList &ext = state.ExtensionList;
    // Walks backward so Delete(i) leaves the remaining indexes valid.
    for (int i = ext.Count() - 1; i >= 0; --i) {
        const std::string &line = ext[i];
        if (state.program == ProgramKind::Timer) {
            // For the timer, lines containing "=0" or shorter than three characters are dropped.
            // The first character and the last two are cut from the others, so "*.dwg=1" becomes
            // ".dwg".
            if (line.find("=0") != std::string::npos || line.size() < 3)
                ext.Delete(i);
            else
                ext.Set(i, line.substr(1, line.size() - 3));
        } else {
            // For the viewer, only the last two characters are cut ("*.dwg=0" becomes "*.dwg"); a
            // line shorter than two becomes empty.
            ext.Set(i, line.size() < 2 ? std::string() : line.substr(0, line.size() - 2));
        }
    }

    state.ApplicationList.SetSorted(true);
    state.ExtensionList.SetSorted(true);
    // Only the keys of these sections are read, and each adds its lower-case file name.
    for (const auto &key : ini.ReadSection("BrowsedAppPaths"))
        state.ApplicationList.Add(BareAppName(key));
    for (const auto &key : ini.ReadSection("UnawareAppPaths"))
        state.ApplicationList.Add(BareAppName(key));
}

} // namespace

void LoadNameList(StringList &list, const std::string &path) {
    // Emptied first so no name from an earlier read remains.
    list.Clear();
    list.LoadFromFile(path);
}

std::string NameListFolder(const std::string &commonFileLocation, std::string_view placedBy) {
    // The lists lie at the top when a file named placedBy is there, and otherwise in "Session
    // Log".
    if (TestMyFileExists(JoinPath(commonFileLocation, placedBy)))
        return commonFileLocation;
    return JoinPath(commonFileLocation, "Session Log");
}

IniReadOutcome ReadIniSettings(const std::string &path, CommonState &state) {
    IniReadOutcome outcome;
    // A file that is not there is reported as unreadable only when WhyUnreadable gives a reason
    // and does not call it missing.
    if (!TestMyFileExists(path)) {
        bool missing = true;
        outcome.unreadable = WhyUnreadable(path, missing).value_or("");
        outcome.fileMissing = missing || outcome.unreadable.empty();
        if (outcome.fileMissing)
            outcome.unreadable.clear();
        return outcome;
    }
    Settings &s = state.settings;
    try {
        IniFile ini(path);
        if (!ini.Load()) {
            // A failed load leaves the earlier settings in place, and the missing location is
            // judged by what they hold.
            outcome.readError = true;
            outcome.commonLocationMissing = s.CommonFileLocation.empty();
            return outcome;
        }
        s.CommonFileLocation = ini.ReadString("Install", "CommonFileLocation", "");
        s.PrivacyCode = ini.ReadString("Install", "PrivacyCode", "");
        s.LinePrefix = s.PrivacyCode + "WD4_";
        // The log gets the privacy code before its first line below is written.
        state.log.SetSecret(s.PrivacyCode);
        s.InstallUpdate = ini.ReadString("Install", "Install_Update", "0");
        if (s.InstallUpdate == "Install") {
            // The timer queues its own end; every other setting is still read.
            outcome.installRequested = true;
            state.log.AppendLogLine("Ini file sends WM_CLOSE message");
        }
        ReadSwitches(ini, s);
        ReadLists(ini, state);
        // With no common location there is no folder for the name lists, so both are emptied.
        if (s.CommonFileLocation.empty()) {
            state.TaskList.Clear();
            state.ActivityList.Clear();
        } else {
            std::string folder = NameListFolder(s.CommonFileLocation);
            LoadNameList(state.TaskList, JoinPath(folder, "TaskList.txt"));
            LoadNameList(state.ActivityList, JoinPath(folder, "ActivityList.txt"));
        }
    } catch (const std::exception &) {
        // Whatever was read before the exception stays, and the location check below still runs.
        outcome.readError = true;
    }
    outcome.commonLocationMissing = s.CommonFileLocation.empty();
    return outcome;
}

std::string UnreadableFileText(const std::string &path, const std::string &why) {
    return path + " cannot be read: " + why + ".";
}

std::string UnreadableFileNote(const std::string &path) {
    bool missing = true;
    const std::optional<std::string> why = WhyUnreadable(path, missing);
    return why && !missing ? UnreadableFileText(path, *why) : std::string();
}

// Shows only the first problem found, in the order missing, unreadable, then no common location,
// and returns true when it showed one. readError and installRequested are not reported here.
bool ReportIniProblems(const std::string &path, const IniReadOutcome &outcome, Prompter &prompter) {
    if (outcome.fileMissing) {
        prompter.ShowMessage("Wendrake Error", path + " file not found.", MessageIcon::Error);
        return true;
    }
    if (!outcome.unreadable.empty()) {
        prompter.ShowMessage("Wendrake Error", UnreadableFileText(path, outcome.unreadable),
                             MessageIcon::Error);
        return true;
    }
    if (outcome.commonLocationMissing) {
        prompter.ShowMessage("Wendrake Message", "Unable to find the common log location in Wendrake.ini.",
                             MessageIcon::Error);
        return true;
    }
    return false;
}

} // namespace wd
