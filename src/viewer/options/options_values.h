// What the options page edits, as plain values: loaded from the viewer's state, checked, and the
// small conversions its controls show (echoes, clamps, hint texts).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct ViewerContext;

struct MonitoredApp {
    std::string name; // program id, lower case ("acad.exe")
    bool checked = false;
    std::string path; // full path of a program added by browsing; empty otherwise
};

struct MonitoredExt {
    std::string ext; // with its dot (".dwg")
    bool checked = false;
};

// The Settings tab and the two monitored lists, as the timer's settings file holds them.
struct OptionsValues {
    int idleTimer = 300; // seconds
    int latency = 9;     // seconds
    int daysInRecent = 14;
    bool logAlwaysPurge = true;
    bool retainPercents = true;
    bool logPurgePrevious = true;
    bool comparePath = true;
    bool extendedDisplay = true;
    bool taskPrompt = true;
    bool taskRePrompt = true;
    bool taskPromptOnSessionStart = true;
    bool allowDisplayTimer = true;
    bool activityPrompt = true;
    bool incrementTimers = false; // not ProhibitActivityIncrementing
    bool activityUseDefault = true;
    std::string activityDefault = "Dismissed";
    int activityMinutes = 20;
    std::vector<std::string> taskNames;
    std::vector<std::string> activityNames;
    std::vector<MonitoredApp> apps;
    std::vector<MonitoredExt> exts;
};

// The page's starting values: timer settings, name lists and the monitored tables of ctx.
OptionsValues LoadOptionsValues(const ViewerContext &ctx);

// The monitored extensions take effect in the viewer at once: its table, the "Look Under" list
// ("*.dwg" lines) and the file filter.
void TakeMonitoredExtensions(ViewerContext &ctx, const std::vector<MonitoredExt> &exts);

// Control ranges and the values the handlers force.
inline constexpr int kMinIdleTimer = 30;
inline constexpr int kMinLatency = 9;
inline constexpr int kMaxLatency = 300;
inline constexpr int kMinDaysInRecent = 1;
inline constexpr int kMaxDaysInRecent = 178;
inline constexpr int kMinActivityMinutes = 5;
inline constexpr int kMaxActivityMinutes = 300;
int ClampIdleTimer(int seconds);
int ClampLatency(int seconds);
int ClampDaysInRecent(int days);
// Stored seconds as whole minutes within the spin edit's range.
int ActivityMinutesFromSeconds(int seconds);

// "  (00:05:00)": the idle timer as a time of day; "  (00:09)": the latency as minutes and seconds.
std::string IdleTimerEcho(int seconds);
std::string LatencyEcho(int seconds);

// Default hours in hundredths, as the up-downs hold them (25..2400 for a day, 25..16800 a week).
inline constexpr int kMinHoursPosition = 25;
inline constexpr int kMaxDayHoursPosition = 2400;
inline constexpr int kMaxWeekHoursPosition = 16800;
int HoursPosition(std::string_view hoursText, int maxPosition);
std::string HoursPositionText(int position); // "8.00"

// The calendar's first day (0 Monday .. 6 Sunday) for a "Calendar Start" item (0 Sunday ..);
// nothing for no selection.
std::optional<int> CalendarFirstDay(int itemIndex);

// The text the hint memo shows for a control's tag; empty outside 1..21.
std::string HintText(int tag);

// A name that may become an ini key or value, or a line of a name list: no CR, LF or "=", not
// starting with "[" or ";".
bool IsStorableName(std::string_view name);

// The first problem that keeps the values from being written, as the message to show; nothing
// when they can be written.
std::optional<std::string> CheckOptionsValues(const OptionsValues &v);

inline constexpr char kBarNotAllowed[] = "| Character not allowed";

} // namespace wd
