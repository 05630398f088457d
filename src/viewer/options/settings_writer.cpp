/*
 * Turns the options page's values into the timer's settings file and its two name-list files, and
 * applies them to the viewer's context. ApplyOptions drives the path: it checks the values,
 * rewrites the settings file through WriteToWendrakeIni, rereads that file into ctx.common, and
 * writes the task and activity lists through WriteNameLists. WriteToWendrakeIni builds the new
 * text with MakeWendrakeIniText from the file's current bytes. The context's ApplicationsChanged
 * and ExtensionsChanged flags choose which sections are rewritten, and ApplyOptions clears them
 * only after the settings file has been written.
 */
#include "viewer/options/settings_writer.h"

#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "platform/settings/ini_file.h"
#include "platform/text/text.h"
#include "shared/common_state.h"
#include "shared/record_file.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/core/viewer_startup.h"

#include <iostream>

namespace wd {

namespace {

// One name per line, each ended by CR LF; empty names are skipped, so an empty list or one of
// empty names gives an empty text.
std::string NameListText(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &n : names) {
        if (n.empty())
            continue;
        text += n;
        text += "\r\n";
    }
    return text;
}

// A shared file of the common folder; its "Session Log" folder is made when missing.
bool WriteWhole(const std::string &path, const std::string &text) {
    // The callback ignores the current contents and returns the whole new text, so the file is
    // replaced, not merged.
    return UpdateSucceeded(UpdateSharedFile(
        path, kDefaultLockWait, [&](const std::optional<std::string> &) { return std::optional(text); }));
}

} // namespace

std::string MakeWendrakeIniText(const std::optional<std::string> &current, const OptionsValues &v,
                                OptionsChanges changes) {
    // Starting from the parsed current text keeps every key the page does not set; with no current
    // file the result holds only the keys written below.
    IniFile ini;
    if (current)
        ini.Parse(*current);
    ini.WriteInteger("Timers", "IdleTimer", v.idleTimer);
    ini.WriteInteger("Timers", "Latency", v.latency);
    ini.WriteBool("Timers", "TaskPrompt", v.taskPrompt);
    ini.WriteBool("Timers", "TaskRePrompt", v.taskRePrompt);
    ini.WriteBool("Timers", "TaskPromptOnSessionStart", v.taskPromptOnSessionStart);
    // The page holds minutes but the file stores seconds: 5 minutes is written as 300.
    ini.WriteInteger("Timers", "ActivityTimer", v.activityMinutes * 60);
    ini.WriteBool("Timers", "ActivityPrompt", v.activityPrompt);
    ini.WriteBool("Timers", "ActivityUseDefault", v.activityUseDefault);
    ini.WriteString("Timers", "ActivityDefault", v.activityDefault);
    // Stored inverted: incrementTimers true writes ProhibitActivityIncrementing false.
    ini.WriteBool("Timers", "ProhibitActivityIncrementing", !v.incrementTimers);
    ini.WriteBool("Timers", "ExtendedDisplay", v.extendedDisplay);
    ini.WriteBool("Timers", "AllowDisplayTimer", v.allowDisplayTimer);
    ini.WriteInteger("Timers", "DaysInRecent", v.daysInRecent);
    ini.WriteBool("Purge", "Log_AlwaysPurge", v.logAlwaysPurge);
    ini.WriteBool("Purge", "RetainPercents", v.retainPercents);
    ini.WriteBool("Purge", "Log_PurgePrevious", v.logPurgePrevious);
    // Both programs read ComparePath from [Purge], so it is written there.
    ini.WriteBool("Purge", "ComparePath", v.comparePath);
    // TriggerUpdate flips on every save: "Yes" becomes "No", and anything else, a missing key
    // included, becomes "Yes", so each write changes its value.
    const bool wasYes = ini.ReadString("FileOperations", "TriggerUpdate", "") == "Yes";
    ini.WriteString("FileOperations", "TriggerUpdate", wasYes ? "No" : "Yes");
    ini.WriteString("Install", "Install_Update", "0");

    if (changes.applications) {
        // Erasing before writing drops programs no longer on the page; names are written
        // lowercased as keys.
        ini.EraseSection("Applications");
        for (const MonitoredApp &a : v.apps)
            ini.WriteBool("Applications", LowerCase(a.name), a.checked);
        // UnawareAppPaths is cleared here and not refilled.
        ini.EraseSection("UnawareAppPaths");
        // Only programs still listed keep their path, so removing one ends its monitoring.
        ini.EraseSection("BrowsedAppPaths");
        for (const MonitoredApp &a : v.apps)
            if (!a.path.empty())
                ini.WriteString("BrowsedAppPaths", LowerCase(a.name), a.path);
    }
    if (changes.extensions) {
        ini.EraseSection("FileExtensions");
        for (const MonitoredExt &e : v.exts)
            ini.WriteBool("FileExtensions", "*" + e.ext, e.checked);
    }
    return ini.Text();
}

bool WriteToWendrakeIni(const std::string &path, const OptionsValues &v, OptionsChanges changes) {
    // The new text is built inside the update from the bytes just read, so it starts from the file
    // as it stands at write time.
    UpdateResult r = LockedUpdate(path, kDefaultLockWait, [&](const std::optional<std::string> &current) {
        return std::optional(MakeWendrakeIniText(current, v, changes));
    });
    return UpdateSucceeded(r);
}

std::optional<std::string> WriteNameLists(const std::string &commonFileLocation, const OptionsValues &v) {
    const std::string folder = NameListFolder(commonFileLocation);
    const std::string tasks = JoinPath(folder, "TaskList.txt");
    // The task list goes first; when it fails, the activity list is not tried and the task list's
    // path is returned.
    if (!WriteWhole(tasks, NameListText(v.taskNames)))
        return tasks;
    const std::string activities = JoinPath(folder, "ActivityList.txt");
    if (!WriteWhole(activities, NameListText(v.activityNames)))
        return activities;
    return std::nullopt;
}

bool ApplyOptions(ViewerContext &ctx, const OptionsValues &v) {
    // A refusal is shown as a warning and nothing is written; the change flags stay set.
    if (std::optional<std::string> problem = CheckOptionsValues(v)) {
        ctx.prompter->ShowMessage("WendrakeView", *problem, MessageIcon::Warning);
        return false;
    }
    // The settings file first: when it cannot be written nothing else is.
    const std::string path = ctx.SettingsIniPath();
    if (!WriteToWendrakeIni(path, v, {ctx.ApplicationsChanged, ctx.ExtensionsChanged})) {
        ctx.prompter->ShowMessage(kWriteDeniedCaption,
                                  "Unable to save changes to " + path + "\rPlease see your IT Specialist.",
                                  MessageIcon::Error);
        return false;
    }
    // What the file now holds is what the programs read: the viewer takes it the same way,
    // keeping its own purge switches.
    ReadIniSettings(path, ctx.common);
    ctx.common.settings.View_AlwaysPurge = ctx.reg.View_AlwaysPurge;
    ctx.common.settings.View_PurgePrevious = ctx.reg.View_PurgePrevious;
    // The name lists go beside the common folder the file names; a list that cannot be written
    // does not undo the settings, and standard error and the log say which.
    const std::string &common = ctx.common.settings.CommonFileLocation;
    std::optional<std::string> listFault;
    // The common folder comes from the settings file just reread, not from the page's values.
    if (common.empty())
        listFault = "Name lists not written: no common folder in " + path;
    else if (std::optional<std::string> failed = WriteNameLists(common, v))
        listFault = "Unable to write " + *failed;
    if (listFault) {
        std::cerr << "WendrakeView: " << *listFault << "\n";
        ctx.common.log.AppendLogLine(*listFault);
    }
    // The app tables and the extension filter text are rebuilt only when a section they come from
    // was rewritten.
    if (ctx.ApplicationsChanged || ctx.ExtensionsChanged) {
        BuildAppTables(ctx);
        ctx.ExtFilterText = MakeExtFilterText(ctx.ExtRecords);
    }
    // Reached even when a name list failed; every earlier return leaves the flags set, so a later
    // apply rewrites the same sections again.
    ctx.SettingsChanged = false;
    ctx.ApplicationsChanged = false;
    ctx.ExtensionsChanged = false;
    return true;
}

} // namespace wd
