// The viewer's process-wide state: what the design kept in the main form unit's globals. One
// object per viewer, passed explicitly, so tests build as many as they like.
#pragma once

#include "components/workbook.h"
#include "platform/log/prompter.h"
#include "platform/settings/key_store.h"
#include "platform/settings/string_list.h"
#include "platform/time/clock.h"
#include "platform/time/datetime.h"
#include "shared/common_state.h"
#include "shared/doc_cache.h"
#include "shared/history_line.h"
#include "shared/records.h"
#include "shared/stream_store.h"
#include "viewer/main/core/app_tables.h"
#include "viewer/main/core/users.h"
#include "viewer/main/core/viewer_registry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wd {

// The sections of the main window's side column, top to bottom. Exactly one is open.
enum class Section { Files = 0, Session, Reports, Charts, Options };
inline constexpr size_t kSectionCount = 5;

// Opens a URL (web page or mailto:) in the desktop's program for it; false when nothing opened it.
using UrlOpener = std::function<bool(const std::string &url)>;

// The maker's addresses from the install file's [Links]; an empty one leaves its menu item out.
struct LinkSettings {
    std::string WebSite, MakerSite, SalesMail, SupportMail;
};

struct ViewerContext {
    ViewerContext(const Clock &clock, Prompter &prompter, KeyStore keyStore = KeyStore())
        : clock(&clock), common(ProgramKind::Viewer, clock), prompter(&prompter),
          keyStore(std::move(keyStore)) {}

    const Clock *clock;
    CommonState common;
    Prompter *prompter;
    KeyStore keyStore;
    // The key "Main Form" as this viewer read it at start: its close writes only what differs.
    RegistryKey MainFormKeyRead;
    HelpOpener openHelp; // opens a help topic; set by the program, captured by tests
    UrlOpener openUrl;   // web links and mail; set by the program, captured by tests
    LinkSettings links;

    // The documents whose stores were read for display, and where the stores live.
    DocCache cache;
    std::shared_ptr<StreamStore> streamStore = std::make_shared<SidecarStreamStore>();
    std::string HistoryDocPath; // the document the history display shows

    // Where WendrakeView itself lives (Configure/SetUp.ini is beside it).
    std::string ViewerProgramPath;
    std::string ViewerProgramFolder;

    std::string TempFolder; // private to this run, with trailing '/'
    std::string LogProgramLocation;
    std::string SetupCommonFileLocation;

    StringList VarnAnalyticsLines;
    StringList AppAnalyticsLines;
    // "<path> cannot be read: <reason>." while an analytics file is there but does not read.
    std::string VarnAnalyticsUnreadable;
    std::string AppAnalyticsUnreadable;
    StringList CurrentDocLines;
    StringList SessionLines;
    // "<path> cannot be read: <reason>." while Sessions.dat is there but does not read.
    std::string SessionLinesUnreadable;
    StringList RecentDocsList{true};
    StringList TaskLogLines;
    StringList ActivityLogLines;
    // One record per log line, parsed when a report needs them.
    std::vector<TTaskHistoryData> TaskRecords;
    std::vector<TActivityHistoryData> ActivityRecords;
    StringList TreeFilterFolders{true};
    StringList CheckedFiles{true};
    StringList UserLines{true};
    // The users file as this viewer last read it, in the form it writes (UsersFileLines): a line
    // of its own that differs is a change of this viewer.
    std::vector<std::string> UsersRead;

    // The users table and what the users file keeps besides it.
    std::vector<TUsers> UserTable;
    std::string OwnerName;  // "Owner=" line, for the reports page
    std::string OwnerEmail; // "OwnerEmail=" line
    int SelectedUserIndex = -1;
    std::string FoundUserName;
    double FoundUserDayHours = 0;
    double FoundUserWeekHours = 0;
    // " on " + the latest access day of the summary's users, for the chart's footnote.
    std::string LastAccessSuffix;

    int ScreenDpi = 96;
    double ScreenScale = 1.0;
    int scaled(int n) const { return static_cast<int>(Round(n * ScreenScale)); }

    std::vector<TAppRecord> AppRecords;
    std::vector<TExtRecord> ExtRecords;
    std::string ExtFilterText;

    ViewerRegValues reg;

    Section OpenSection = Section::Files;
    bool FilesViewActive = false;
    bool SessionViewActive = false;
    bool SessionReportMade = false;
    // The reports page's session days of the calendar range (entry 0 a placeholder).
    std::vector<THistory> ReportSessionDays;
    int DetailsReportCount = 0;  // File Details sheets made this run
    int FolderContentsCount = 0; // Folder Contents sheets made this run
    bool SettingsChanged = false;
    bool ApplicationsChanged = false;
    bool ExtensionsChanged = false;
    bool PurgePromptEnabled = false;
    // The file list's hover selection is on (see HotTrack); a purge pauses it.
    bool HotTrackActive = false;
    // The workbook pane's sheets; report builders add to it.
    Workbook ShadowWorkbook = NewPaneWorkbook();
    // "Save Formulas": HTML saves show formulas; off until the options page shows it.
    bool SaveFormulas = false;
    // The purge flag is the document cache's own (cache.ForcePurge): one flag for the reads.
    // Documents whose read dropped outdated data (the status bar says so) and documents whose
    // purge could not be written (not offered again this run).
    StringList PurgedOnLoad{true};
    StringList PurgeFailed{true};

    std::string SetupIniPath() const;    // ViewerProgramFolder/Configure/SetUp.ini
    std::string SettingsIniPath() const; // LogProgramLocation/Configure/Wendrake.ini
    std::string UsersFilePath() const;   // UserDataFolder/WendrakeUsers.ini
};

} // namespace wd
