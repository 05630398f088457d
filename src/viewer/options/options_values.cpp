/*
 * Converts between the viewer's stored state and the plain OptionsValues that the options page
 * edits, and holds the small conversions its controls need. LoadOptionsValues reads the timer
 * settings, the name lists and the monitored tables from the context. It clamps the numbers into
 * the control ranges and merges program records that share an id. CheckOptionsValues runs before
 * anything is written and returns the first message that blocks storing. TakeMonitoredExtensions
 * puts an edited extension list back into the context at once. The other helpers are stateless
 * clamps, echo formats and index mappings.
 */
#include "viewer/options/options_values.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "viewer/main/core/viewer_context.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wd {

namespace {

// Indexed by a control's tag minus one, so tag 1 is the first text and tag 21 the last. HintText
// gives an empty string for every other tag, including 0.
const std::array<const char *, 21> kHints = {
    "Removes stored history from a file dated prior to the file creation date.",
    "Recalculates the purged history and applies the user edit/elapsed % to the calculated value",
    "Removes stored history from a file that was recorded under a different file name.",
    "Considers the file path to determine if a purge of previous data occurs. (ex: files copied from a "
    "server)",
    "Amount of idle time that will contribute to edit time.",
    "When the document loses focus Wendrake will ignore this amount of time. This feature is currently "
    "disabled and defaults to 9 seconds.",
    "When checked, delay prompting for a task name until a session is started. When unchecked the prompt is "
    "issued on program start up.",
    "Enable Task recording and prompts.",
    "Wendrake will re-issue the task name prompt after saving the current task.",
    "Add or remove task names the user can select. This can also be used as a project or job timer, add "
    "names "
    "here.",
    "Displays additional information to the user in the timer display.",
    "Enable Activity Prompt. When a document has not had activity for the specified period a prompt will be "
    "displayed.",
    "If checked the time accumulated during the activity timer will increment the document timers. This will "
    "affect the Edit Time percentage.",
    "Amount of time (plus the Idle Timer) until the activity prompt will be issued.",
    "Add or remove activity names the user can select.",
    "When you apply your changes Wendrake will detect the new settings and adjust its operation. There may "
    "be "
    "up to a 15 second delay before the changes take affect.",
    "Add file extensions for Wendrake to monitor (and WendrakeView to display) from the right side window. "
    "Checked items will be activated.",
    "Add applications to monitor from the right side window. Checked applications will attempt logging "
    "document activity. (Add extensions as required)",
    "Controls the number of days to retain file names in the Most Recent list.",
    "Allow the user to display the document timer from the task prompt dialog.",
    "Record the default Activity name when the prompt is cancelled.",
};

// True when any name contains a bar. An empty list gives false.
bool HasBar(const std::vector<std::string> &names) {
    return std::any_of(names.begin(), names.end(),
                       [](const std::string &n) { return n.find('|') != std::string::npos; });
}

} // namespace

OptionsValues LoadOptionsValues(const ViewerContext &ctx) {
    const Settings &s = ctx.common.settings;
    OptionsValues v;
    v.idleTimer = ClampIdleTimer(s.IdleTimer);
    v.latency = ClampLatency(s.Latency);
    v.daysInRecent = ClampDaysInRecent(s.DaysInRecent);
    v.logAlwaysPurge = s.Log_AlwaysPurge;
    v.retainPercents = s.RetainPercents;
    v.logPurgePrevious = s.Log_PurgePrevious;
    v.comparePath = s.ComparePath;
    v.extendedDisplay = s.ExtendedDisplay;
    v.taskPrompt = s.TaskPrompt;
    v.taskRePrompt = s.TaskRePrompt;
    v.taskPromptOnSessionStart = s.TaskPromptOnSessionStart;
    v.allowDisplayTimer = s.AllowDisplayTimer;
    v.activityPrompt = s.ActivityPrompt;
    // The stored flag forbids incrementing, so the page holds its negation: a stored true shows
    // the box unchecked.
    v.incrementTimers = !s.ProhibitActivityIncrementing;
    v.activityUseDefault = s.ActivityUseDefault;
    v.activityDefault = s.ActivityDefault;
    // For example, 1200 stored seconds give 20 minutes, and 90 seconds give 1 minute, which the
    // clamp raises to 5.
    v.activityMinutes = ActivityMinutesFromSeconds(s.ActivityTimer);
    v.taskNames = ctx.common.TaskList.Lines();
    v.activityNames = ctx.common.ActivityList.Lines();
    // The table may list a program twice (its [Applications] line and a path-section key): the
    // page shows it once, with the path when any record has one.
    for (const TAppRecord &r : ctx.AppRecords) {
        // Ids are compared in lower case, so "ACAD.EXE" and "acad.exe" become one entry. The first
        // record keeps its checked flag; a later record only fills in a missing path.
        std::string id = LowerCase(r.Name);
        auto same =
            std::find_if(v.apps.begin(), v.apps.end(), [&](const MonitoredApp &a) { return a.name == id; });
        if (same == v.apps.end())
            v.apps.push_back({id, r.Production, r.Path});
        else if (same->path.empty())
            same->path = r.Path;
    }
    // Extensions are copied in table order, and duplicates are not merged here.
    for (const TExtRecord &e : ctx.ExtRecords)
        v.exts.push_back({e.Ext, e.Enabled});
    return v;
}

// Replaces rather than merges: both lists are emptied first, so a removed extension disappears.
// Each entry is added with a star, so ".dwg" becomes "*.dwg". The filter text is rebuilt only
// after the loop, from the finished table.
void TakeMonitoredExtensions(ViewerContext &ctx, const std::vector<MonitoredExt> &exts) {
    ctx.ExtRecords.clear();
    ctx.common.ExtensionList.Clear();
    for (const MonitoredExt &e : exts) {
        ctx.ExtRecords.push_back({e.ext, e.checked});
        ctx.common.ExtensionList.Add("*" + e.ext);
    }
    ctx.ExtFilterText = MakeExtFilterText(ctx.ExtRecords);
}

// Only a floor applies: 10 becomes 30, and 5000 stays 5000.
int ClampIdleTimer(int seconds) {
    return std::max(seconds, kMinIdleTimer);
}

// For example, 5 becomes 9 and 400 becomes 300.
int ClampLatency(int seconds) {
    return std::clamp(seconds, kMinLatency, kMaxLatency);
}

int ClampDaysInRecent(int days) {
    return std::clamp(days, kMinDaysInRecent, kMaxDaysInRecent);
}

// Integer division truncates: 359 seconds give 5 minutes, 0 gives 0 and is raised to 5, and 20000
// gives 333 and is lowered to 300.
int ActivityMinutesFromSeconds(int seconds) {
    return std::clamp(seconds / 60, kMinActivityMinutes, kMaxActivityMinutes);
}

std::string IdleTimerEcho(int seconds) {
    // The seconds become a fraction of a day so that a time format can show them: 300 / 86400
    // formats as "00:05:00".
    return "  (" + FormatDateTime("hh:nn:ss", seconds / 86400.0) + ")";
}

std::string LatencyEcho(int seconds) {
    return "  (" + FormatDateTime("nn:ss", seconds / 86400.0) + ")";
}

// Reads hours text as hundredths. "8" gives 800 and "8.257" gives 825.7, truncated to 825. Empty
// or unreadable text gives 25, "0.1" gives 10 and is raised to 25, and "30" against the day
// maximum gives 3000, lowered to 2400. Infinite and NaN values are turned away before the clamp
// and the int cast.
int HoursPosition(std::string_view hoursText, int maxPosition) {
    std::optional<double> hours = ParseFloat(Trim(hoursText));
    if (!hours || !std::isfinite(*hours))
        return kMinHoursPosition;
    double position = std::trunc(*hours * 100.0);
    return static_cast<int>(std::clamp(position, double(kMinHoursPosition), double(maxPosition)));
}

std::string HoursPositionText(int position) {
    // For example, 800 gives "8.00" and 25 gives "0.25".
    return FormatFloat("0.00", position / 100.0);
}

// The combo lists Sunday first, while the calendar counts from Monday. Item 0 (Sunday) gives 6,
// item 1 (Monday) gives 0, and item 6 (Saturday) gives 5. An index of -1 (no selection) or above 6
// gives nothing.
std::optional<int> CalendarFirstDay(int itemIndex) {
    if (itemIndex < 0 || itemIndex > 6)
        return std::nullopt;
    return itemIndex == 0 ? 6 : itemIndex - 1;
}

std::string HintText(int tag) {
    if (tag < 1 || tag > static_cast<int>(kHints.size()))
        return {};
    return kHints[static_cast<size_t>(tag - 1)];
}

// An empty name passes, so callers that need a name must test for emptiness themselves. "a=b" and
// "[x" are refused, but "x[" passes.
bool IsStorableName(std::string_view name) {
    if (name.find_first_of("\r\n=") != std::string_view::npos)
        return false;
    return name.empty() || (name.front() != '[' && name.front() != ';');
}

std::optional<std::string> CheckOptionsValues(const OptionsValues &v) {
    // The checks run in a fixed order, and the first failure is the message returned: bars in any
    // list, then the default activity, then programs, then extensions. Task and activity names are
    // checked here only for bars.
    if (HasBar(v.taskNames) || HasBar(v.activityNames) || v.activityDefault.find('|') != std::string::npos)
        return std::string(kBarNotAllowed);
    // The default activity is written into activity records, whose lines end the name at "=".
    if (v.activityDefault.find('=') != std::string::npos)
        return "The default activity \"" + v.activityDefault +
               "\" cannot be stored: the equals sign (=) is not allowed in activity names.";
    if (!IsStorableName(v.activityDefault))
        return "The default activity \"" + v.activityDefault + "\" cannot be stored.";
    // A program needs a non-empty id, but its path may be empty because IsStorableName accepts an
    // empty string.
    for (const MonitoredApp &a : v.apps)
        if (a.name.empty() || !IsStorableName(a.name) || !IsStorableName(a.path))
            return "The program \"" + a.name + "\" cannot be stored.";
    // An extension needs a leading dot and at least one more character: ".dwg" passes, while "."
    // and "dwg" fail.
    for (const MonitoredExt &e : v.exts)
        if (e.ext.size() < 2 || e.ext.front() != '.' || !IsStorableName(e.ext))
            return "The file type \"" + e.ext + "\" cannot be stored.";
    return std::nullopt;
}

} // namespace wd
