// The viewer's start-up steps that need no window: the install file, the settings sources in
// their order, the tables, the recent-documents list, the analytics files and the users file.
#pragma once

#include "viewer/main/core/viewer_context.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wd {

// Reads Configure/SetUp.ini into LogProgramLocation, SetupCommonFileLocation and the privacy
// code. False (after its message) when the file is missing.
bool ReadSetupSettings(const std::string &path, ViewerContext &ctx);

// The unit start-up: shared start-up, install file, settings file. False when the program must
// end; the one message of the first fatal problem has been shown then.
bool InitViewerGlobals(ViewerContext &ctx);

// The viewer's key "Main Form" into reg (workArea: the primary screen's work area). Its purge
// choices replace the settings file's, so every document read from here on goes by them.
void ReadViewerRegistry(ViewerContext &ctx, const ScreenRect &workArea);
// The purge switches at the end of start-up: the purge question is asked again, and the document
// cache's one purge flag takes the viewer's "Purge Outdated Data".
void ApplyPurgeSwitchesAtStart(ViewerContext &ctx);

// The table building of the main window's creation (extensions, applications, settings file).
void BuildAppTables(ViewerContext &ctx);
// RecentDocs.txt from the install file's common folder, purged of missing and old entries
// (the file itself is not rewritten); TreeFilterFolders built from what is kept.
void LoadRecentDocs(ViewerContext &ctx);

// What the purge asks of one listed path: its last-write date when it is a regular file.
using FileDateProbe = std::function<std::optional<DateTime>(const std::string &path)>;
std::optional<DateTime> RegularFileDate(const std::string &path);
// Drops, from the last line to the first, each line whose file is not a regular file or was last
// written before oldest. The files are asked on a helper thread: one on a dead mount whose answer
// has not come within the bound counts as missing (and so do the lines after it), so the start
// never hangs on it.
void PurgeRecentDocs(StringList &list, DateTime oldest, const FileDateProbe &probe,
                     std::chrono::milliseconds bound);
inline constexpr std::chrono::milliseconds kRecentDocsCheckBound{2000};
// The purge above with the settings' age, and TreeFilterFolders again: at start and whenever the
// recent documents are about to be used.
void RecheckRecentDocs(ViewerContext &ctx, const FileDateProbe &probe);
// Every ancestor folder of each path, up to "/".
void BuildTreeFilterFolders(const StringList &recentDocs, StringList &folders);
void LoadAnalytics(ViewerContext &ctx);
// The users file, or one Active line for the logged-on user when it is missing or empty.
void LoadUserLines(ViewerContext &ctx);
// "+e" as the first argument switches the diagnostic log on; the log goes to ViewErrorLog.log.
void SetupViewerLog(ViewerContext &ctx, const std::vector<std::string> &args);
// Writes the users file atomically; false on failure.
bool SaveUserLines(const ViewerContext &ctx);

// First and last day of the week holding now that starts on firstDay (0 Sunday .. 6 Saturday).
std::pair<int, int> CurrentWeekRange(DateTime now, int firstDay);

// The one rule for the thumbnail list: active when the preview bar is wider than 1 pixel, sized
// (width less 40 scaled) only from 65 pixels on.
struct ThumbnailState {
    bool active = false;
    int size = 0; // 0: keep the size it has
};
ThumbnailState ThumbnailRule(int previewBarWidth, double screenScale);

// A drag of the thumbnail splitter is refused when it leaves the file pane's middle part
// narrower than 650 pixels and narrower than before; widening is always taken.
bool AcceptThumbSplitterMove(int middleBefore, int middleAfter);

// The widths of the folder tree, the file pane and the thumbnail pane in room pixels: the kept
// widths while the file pane has fileNeed beside them; otherwise the side panes give way, each in
// proportion to what it has above its floor and never below it (a closed thumbnail pane stays
// closed), and the file pane takes the rest.
std::array<int, 3> SqueezeSidePanes(const std::array<int, 3> &kept, int room, int treeFloor, int thumbFloor,
                                    int fileNeed);

// Months shown by the calendar pane: rows x columns and the calendar's size.
struct CalendarGrid {
    int rows = 1, columns = 1, width = 197, height = 153;
};
CalendarGrid CalendarPaneLayout(int paneWidth, int paneHeight, int calendarTop);

// Colour of the progress bar at pos: silver at 1 blending to $004E29F1 at max.
uint32_t ProgressBarColor(int pos, int max);

} // namespace wd
