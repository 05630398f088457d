/*
 * Prepares the viewer's context at start and holds the main window's small layout rules.
 * InitViewerGlobals resolves the program folder, runs the common initialisation, and reads
 * SetUp.ini for the log program location, common file location, privacy code and links. It then
 * reads Wendrake.ini from that log program location, so the install file must be read first.
 * Further loaders fill the context from files: recent documents (pruned by file date on a helper
 * thread within a time bound, then turned into tree filter folders), analytics lines kept by
 * privacy code, and the users file, whose default line uses ctx.reg and so follows
 * ReadViewerRegistry. The remaining functions are pure calculations on numbers.
 */
#include "viewer/main/core/viewer_startup.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/session/user.h"
#include "platform/settings/ini_file.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/analytics_lines.h"
#include "shared/line_cipher.h"
#include "viewer/main/core/users.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace wd {

std::string ViewerContext::SetupIniPath() const {
    return JoinPath(JoinPath(ViewerProgramFolder, "Configure"), "SetUp.ini");
}

std::string ViewerContext::SettingsIniPath() const {
    return JoinPath(JoinPath(LogProgramLocation, "Configure"), "Wendrake.ini");
}

std::string ViewerContext::UsersFilePath() const {
    return JoinPath(common.UserDataFolder, "WendrakeUsers.ini");
}

// When WhyUnreadable reports a reason and does not mark the file missing, the message carries that
// reason; otherwise it says the file was not found. Either way start-up stops.
bool ReadSetupSettings(const std::string &path, ViewerContext &ctx) {
    if (!TestMyFileExists(path)) {
        bool missing = true;
        const std::string why = WhyUnreadable(path, missing).value_or("");
        ctx.prompter->ShowMessage("Initialization Error",
                                  missing || why.empty() ? path + " file not found."
                                                         : UnreadableFileText(path, why),
                                  MessageIcon::Error);
        return false;
    }
    IniFile ini(path);
    // The folder defaults are the viewer's own file name, so an install file without them leads
    // to the settings file not being found. There is no built-in privacy code.
    ctx.LogProgramLocation = ini.ReadString("Install", "LogProgramLocation", ctx.ViewerProgramPath);
    ctx.SetupCommonFileLocation = ini.ReadString("Install", "CommonFileLocation", ctx.ViewerProgramPath);
    ctx.common.settings.PrivacyCode = ini.ReadString("Install", "PrivacyCode", "");
    // A privacy code "AB" gives the prefix "ABWD4_", the same prefix LoadAnalytics builds.
    ctx.common.settings.LinePrefix = ctx.common.settings.PrivacyCode + "WD4_";
    ctx.links.WebSite = ini.ReadString("Links", "WebSite", "");
    ctx.links.MakerSite = ini.ReadString("Links", "MakerSite", "");
    ctx.links.SalesMail = ini.ReadString("Links", "SalesMail", "");
    ctx.links.SupportMail = ini.ReadString("Links", "SupportMail", "");
    return true;
}

// Paths already set on the context are kept, so tests can point it anywhere. ProgramFolder is set
// twice: to the viewer's folder for InitCommonOps, then to LogProgramLocation for the settings
// read and what follows.
bool InitViewerGlobals(ViewerContext &ctx) {
    if (ctx.ViewerProgramPath.empty())
        ctx.ViewerProgramPath = ProgramPath();
    if (ctx.ViewerProgramFolder.empty())
        ctx.ViewerProgramFolder = ExtractFileDir(ctx.ViewerProgramPath);
    ctx.common.ProgramFolder = ctx.ViewerProgramFolder;
    if (!InitCommonOps(ctx.common, *ctx.prompter))
        return false;
    if (!ReadSetupSettings(ctx.SetupIniPath(), ctx))
        return false;
    ctx.common.ProgramFolder = ctx.LogProgramLocation;
    const std::string iniPath = ctx.SettingsIniPath();
    IniReadOutcome outcome = ReadIniSettings(iniPath, ctx.common);
    if (ReportIniProblems(iniPath, outcome, *ctx.prompter))
        return false;
    // The log's secret is set only after the privacy code has been read from the install file.
    ctx.common.log.SetSecret(ctx.common.settings.PrivacyCode);
    return true;
}

// When the key cannot be opened, MainFormKeyRead holds an empty RegistryKey at the key's path, and
// the read takes every row's keyMissing default.
void ReadViewerRegistry(ViewerContext &ctx, const ScreenRect &workArea) {
    const std::optional<RegistryKey> key = ctx.keyStore.OpenKeyReadOnly(kMainFormKey);
    ctx.MainFormKeyRead = key ? *key : RegistryKey(ctx.keyStore.KeyPath(kMainFormKey));
    ReadFromWendrakeReg_Size(key, ctx.common.settings, workArea, ctx.reg);
    // ReadProps reads the settings, not the key's values.
    ctx.common.settings.View_AlwaysPurge = ctx.reg.View_AlwaysPurge;
    ctx.common.settings.View_PurgePrevious = ctx.reg.View_PurgePrevious;
}

void ApplyPurgeSwitchesAtStart(ViewerContext &ctx) {
    ctx.PurgePromptEnabled = true;
    ctx.cache.ForcePurge = ctx.reg.View_AlwaysPurge;
}

// SetFromWendrakeIni runs after both tables are created, since it adjusts their records.
void BuildAppTables(ViewerContext &ctx) {
    ctx.ExtRecords = CreateExtensions(ctx.common.ExtensionList);
    ctx.AppRecords = CreateApplications(ctx.common.ApplicationList);
    SetFromWendrakeIni(ctx.SettingsIniPath(), ctx.AppRecords, ctx.ExtRecords);
}

// For "/a/b/c.dwg" this adds "/", then "/a/b" and each shorter ancestor until the root or until
// ExtractFileDir stops shortening. When the parent is already listed, its ancestors are skipped on
// the assumption that they were added with it.
void BuildTreeFilterFolders(const StringList &recentDocs, StringList &folders) {
    for (const std::string &line : recentDocs.Lines()) {
        if (line.empty())
            continue;
        const std::string drive = line[0] == '/' ? "/" : "";
        if (!drive.empty())
            folders.Add(drive);
        std::string parent = ExtractFileDir(line);
        if (parent.empty() || folders.IndexOf(parent) >= 0)
            continue;
        // Ends at the root, and as soon as a step gives no shorter text.
        while (!parent.empty() && parent != drive) {
            folders.Add(parent);
            std::string up = ExtractFileDir(parent);
            if (up.size() >= parent.size())
                break;
            parent = up;
        }
    }
}

// A missing file leaves the list as it was, and it is still rechecked.
void LoadRecentDocs(ViewerContext &ctx) {
    const std::string path = JoinPath(ctx.SetupCommonFileLocation, "RecentDocs.txt");
    if (TestMyFileExists(path))
        ctx.RecentDocsList.LoadFromFile(path);
    RecheckRecentDocs(ctx, RegularFileDate);
}

// With DaysInRecent 30, entries whose file date is more than 30 days before now are dropped.
void RecheckRecentDocs(ViewerContext &ctx, const FileDateProbe &probe) {
    const DateTime oldest = ctx.clock->Now() - ctx.common.settings.DaysInRecent;
    PurgeRecentDocs(ctx.RecentDocsList, oldest, probe, kRecentDocsCheckBound);
    BuildTreeFilterFolders(ctx.RecentDocsList, ctx.TreeFilterFolders);
}

// A path that is not a regular file gives nullopt, and PurgeRecentDocs then deletes its entry.
std::optional<DateTime> RegularFileDate(const std::string &path) {
    // Entries come from other programs' windows: stat only, and keep regular files alone.
    if (!IsRegularFile(path))
        return std::nullopt;
    return GetFileModifiedDate(path);
}

// Entries with no date, an older date, or no answer within bound are deleted. With 10 paths and 4
// answers in time, entries 4 to 9 go. The detached helper gets its own copies of paths and probe
// plus shared ownership of Answers, so a probe still running after return touches nothing of the
// caller's.
void PurgeRecentDocs(StringList &list, DateTime oldest, const FileDateProbe &probe,
                     std::chrono::milliseconds bound) {
    if (list.Empty())
        return;
    // The helper may outlive this call (a stat that never returns): it owns what it touches.
    struct Answers {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::optional<DateTime>> dates;
        size_t done = 0;
    };
    auto answers = std::make_shared<Answers>();
    const std::vector<std::string> paths = list.Lines();
    answers->dates.resize(paths.size());
    std::thread([answers, paths, probe] {
        for (size_t i = 0; i < paths.size(); ++i) {
            std::optional<DateTime> date = probe(paths[i]);
            std::lock_guard<std::mutex> hold(answers->lock);
            answers->dates[i] = date;
            answers->done = i + 1;
            answers->changed.notify_all();
        }
    }).detach();
    std::unique_lock<std::mutex> hold(answers->lock);
    answers->changed.wait_for(hold, bound, [&] { return answers->done == paths.size(); });
    // Copies the answered prefix while holding the lock; later writes by the helper reach only the
    // shared object.
    const std::vector<std::optional<DateTime>> dates(
        answers->dates.begin(), answers->dates.begin() + static_cast<long>(answers->done));
    hold.unlock();
    // Deleting from the back keeps the indices still to be checked aligned with dates.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const size_t at = static_cast<size_t>(i);
        if (at >= dates.size() || !dates[at] || *dates[at] < oldest)
            list.Delete(i);
    }
}

void LoadAnalytics(ViewerContext &ctx) {
    // Only this installation's lines reach the analytics: another privacy code's lines decipher
    // to noise that the parsers would read as users and programs.
    const std::string &code = ctx.common.settings.PrivacyCode;
    const std::string prefix = code + "WD4_";
    const std::string app = AppAnalyticsPath(ctx.SetupCommonFileLocation);
    const std::string varn = VarnAnalyticsPath(ctx.SetupCommonFileLocation);
    ctx.AppAnalyticsLines = LoadAnalyticsLines(app, code, prefix);
    ctx.VarnAnalyticsLines = LoadAnalyticsLines(varn, code, prefix);
    // A file that does not read is said in the charts, not shown as weeks without work.
    ctx.AppAnalyticsUnreadable = UnreadableFileNote(app);
    ctx.VarnAnalyticsUnreadable = UnreadableFileNote(varn);
}

// A missing file leaves the list empty, which then gets the default line for the current user.
void LoadUserLines(ViewerContext &ctx) {
    const std::string path = ctx.UsersFilePath();
    if (TestMyFileExists(path))
        ctx.UserLines.LoadFromFile(path);
    // A blank line names no user; a file of none is no better than a missing one, and the
    // viewer needs at least its own user.
    for (int i = ctx.UserLines.Count() - 1; i >= 0; --i)
        if (Trim(ctx.UserLines[i]).empty())
            ctx.UserLines.Delete(i);
    // What the close compares with: a line of this viewer that differs is its change.
    ctx.UsersRead = UsersFileLinesOf(ctx.UserLines.Lines(), ctx.reg.DefaultUserColor);
    if (ctx.UserLines.Empty())
        ctx.UserLines.Add(GetCurrentUserName() + "=Active|" + std::to_string(ctx.reg.DefaultUserColor) + "|" +
                          ctx.reg.DefaultDayHoursText + "|" + ctx.reg.DefaultWeekHoursText + "|");
}

// Without "+e" as the first argument, the log's enabled state is left as it was.
void SetupViewerLog(ViewerContext &ctx, const std::vector<std::string> &args) {
    ctx.common.log.SetPath(JoinPath(ctx.common.UserDataFolder, "ViewErrorLog.log"));
    // Before the timer's first run the data folder may not exist yet; the first line would then
    // fail and turn the log off for the whole run.
    if (!args.empty() && args[0] == "+e")
        ctx.common.log.SetLoggingEnabled(ForcePrivateFolder(ctx.common.UserDataFolder));
}

// False when the folder cannot be made private or the atomic write fails.
bool SaveUserLines(const ViewerContext &ctx) {
    // The folder and the file are the user's own, closed to others.
    return ForcePrivateFolder(ctx.common.UserDataFolder) &&
           WriteFileAtomic(ctx.UsersFilePath(), ctx.UserLines.Text(), FileAccess::Private);
}

// Gives whole day numbers from Trunc. For example, firstDay 0 with DayOfWeek 4 gives today−3 to
// today+3, and firstDay 1 with DayOfWeek 1 gives today−6 to today.
std::pair<int, int> CurrentWeekRange(DateTime now, int firstDay) {
    const int d = DayOfWeek(now);
    const int t = firstDay;
    const int first = static_cast<int>(t < d ? Trunc(now + 1) + t - d : Trunc(now - 6) + t - d);
    return {first, first + 6};
}

// A width of 1 or less turns thumbnails off. Widths 2 to 64 leave size at its default. From 65
// upward, a width of 200 at scale 1.5 gives 200 − 60 = 140.
ThumbnailState ThumbnailRule(int previewBarWidth, double screenScale) {
    ThumbnailState s;
    s.active = previewBarWidth > 1;
    if (s.active && previewBarWidth >= 65)
        s.size = std::max(0, previewBarWidth - static_cast<int>(Trunc(40 * screenScale)));
    return s;
}

// Before 700 and after 600 is rejected; before 500 and after 550 is accepted.
bool AcceptThumbSplitterMove(int middleBefore, int middleAfter) {
    return middleAfter >= 650 || middleAfter >= middleBefore;
}

// kept[1] is not read; the middle pane takes whatever room is left, at least 1. With room 1000,
// tree and thumb 300, floors 100 and fileNeed 600, the shortage of 200 is split by what each can
// give: tree 200, middle 600, thumb 200. A thumb pane of 1 or less gives nothing, and the product
// is taken in 64 bits.
std::array<int, 3> SqueezeSidePanes(const std::array<int, 3> &kept, int room, int treeFloor, int thumbFloor,
                                    int fileNeed) {
    int tree = kept[0], thumb = kept[2];
    const int shortBy = fileNeed - (room - tree - thumb);
    const int give0 = std::max(0, tree - treeFloor);
    const int give2 = thumb <= 1 ? 0 : std::max(0, thumb - thumbFloor);
    if (shortBy > 0 && give0 + give2 > 0) {
        const int take = std::min(shortBy, give0 + give2);
        const int take0 = static_cast<int>(static_cast<int64_t>(take) * give0 / (give0 + give2));
        tree -= take0;
        thumb -= take - take0;
    }
    return {tree, std::max(1, room - tree - thumb), thumb};
}

// Each month cell is 197×153. A 420×500 pane with calendarTop 40 gives 3 rows by 2 columns, 394
// wide and 459 high; a smaller pane still gets one cell.
CalendarGrid CalendarPaneLayout(int paneWidth, int paneHeight, int calendarTop) {
    CalendarGrid g;
    const int down = static_cast<int>(Trunc((paneHeight - calendarTop) / 153.0));
    const int across = paneWidth / 197;
    g.rows = std::max(1, down);
    g.columns = std::max(1, across);
    g.height = down >= 2 ? 153 * down : 153;
    g.width = across >= 2 ? 197 * across : 197;
    return g;
}

// Each of the low three bytes is blended from grey toward the target by f = (pos−1)/(max−1).
// Positions below 1 and pos 1 give grey, and pos ≥ max gives the target. Pos 2 of 3 gives the
// midpoint: the top byte blends 0xC0 and 0x4E to 135.
uint32_t ProgressBarColor(int pos, int max) {
    constexpr uint32_t from = 0x00C0C0C0, to = 0x004E29F1;
    if (pos < 1)
        return from;
    const double f = max <= 1 ? 1.0 : std::min(1.0, (pos - 1) / static_cast<double>(max - 1));
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        out |= static_cast<uint32_t>(Round(a + (b - a) * f)) << shift;
    }
    return out;
}

} // namespace wd
