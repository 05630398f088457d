/*
 * Keeps the viewer's user records in two linked forms, the text lines of ctx.UserLines and the
 * parsed ctx.UserTable, and converts between them and the users file. GetUserProps parses
 * UserLines into the table and sorts it by status. The edit functions change a TUsers record and
 * at once rewrite its line through PutUserLine, so UserLines carries the latest edits.
 * SetUserProps pushes the lines that differ from UsersRead into the file under its lock, merged
 * with whatever the file holds now, and ChangeUserStatus chains these steps and then reloads
 * UserLines from the file. The tile functions compute the grid cells where the options page places
 * its controls.
 */
#include "viewer/main/core/users.h"

#include "platform/files/file_utils.h"
#include "platform/files/locked_file.h"
#include "platform/files/paths.h"
#include "platform/settings/string_list.h"
#include "platform/text/color.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "shared/day_spans.h"
#include "shared/history_line.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/core/viewer_startup.h"

#include <algorithm>
#include <cmath>

namespace wd {

namespace {
constexpr uint32_t kSampleUserColor = 0x00C48861;

// The line of UserLines that names this user exactly, -1 when none.
int UserLineIndex(const ViewerContext &ctx, const std::string &name) {
    // Lines without '=' are skipped because UserLineName would return the whole line as the name,
    // which could then match a bare name by accident.
    for (int i = 0; i < ctx.UserLines.Count(); ++i)
        if (ctx.UserLines[i].find('=') != std::string::npos && UserLineName(ctx.UserLines[i]) == name)
            return i;
    return -1;
}

void PutUserLine(ViewerContext &ctx, const TUsers &user) {
    // The old line is deleted and the new one appended, so an edited user's line moves to the end
    // of UserLines. A later GetUserProps therefore puts that user last within its status group.
    const int i = UserLineIndex(ctx, user.Name);
    if (i >= 0)
        ctx.UserLines.Delete(i);
    ctx.UserLines.Add(UserLine(user));
}

// The pointer points into ctx.UserTable. A push_back or SortUsers on the table can invalidate it,
// so callers look the user up again after such a change.
TUsers *UserNamed(ViewerContext &ctx, const std::string &name) {
    for (TUsers &u : ctx.UserTable)
        if (u.Name == name)
            return &u;
    return nullptr;
}

TUsers NewUser(const ViewerContext &ctx, const std::string &name, std::optional<uint32_t> color) {
    TUsers u;
    u.Name = name;
    u.Status = "Active";
    // Sample users take their own colour whoever adds them first.
    const bool sample = name.find("Sample User") != std::string::npos;
    // An explicit colour wins. Otherwise a name containing "Sample User" gets kSampleUserColor and
    // any other name gets the registry default.
    u.Color = color.value_or(sample ? kSampleUserColor : ctx.reg.DefaultUserColor);
    // A default hours text that is not a positive number falls back to 8 per day and 40 per week,
    // the same defaults ParseUserLine uses.
    u.DayHours = ParseUserHours(ctx.reg.DefaultDayHoursText).value_or(8);
    u.WeekHours = ParseUserHours(ctx.reg.DefaultWeekHoursText).value_or(40);
    return u;
}

std::string RemoveAll(std::string text, const std::string &what) {
    return ReplaceAll(what, "", std::move(text));
}
} // namespace

std::string UserHoursText(double hours) {
    // Fixed two-decimal form from the "0.00" pattern, so 7.5 is written as 7.50 and 8 as 8.00.
    return FormatFloat("0.00", hours);
}

std::optional<double> ParseUserHours(std::string_view text) {
    std::string t(text);
    // Commas become points first, so "7,5" and "7.5" both give 7.5. Zero and negative values such
    // as "0" or "-2" give nullopt.
    std::replace(t.begin(), t.end(), ',', '.');
    const std::optional<double> v = ParseFloat(t);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

std::string UserLineName(std::string_view line) {
    return std::string(line.substr(0, line.find('=')));
}

std::optional<TUsers> ParseUserLine(std::string_view line, uint32_t defaultColor) {
    const size_t eq = line.find('=');
    if (line.find('|') == std::string_view::npos || eq == std::string_view::npos || eq == 0)
        return std::nullopt;
    std::string text(line);
    // An older line ends right after the colour, as in "Ann=Active|123". Appending "|8|40|" turns
    // it into "Ann=Active|123|8|40|", whose day and week fields then read as 8 and 40. text holds
    // at least the '|' found above, so it is never empty at back().
    if (text.back() != '|')
        text += "|8|40|";
    TUsers u;
    u.Name = text.substr(0, eq);
    // text starts with the same characters as line, so eq is valid in it too. The fields after '='
    // are read in the order status, colour, day hours, week hours.
    std::string_view rest = std::string_view(text).substr(eq + 1);
    u.Status = std::string(CutNextField(rest));
    // A colour text that StringToColor cannot convert takes defaultColor instead of rejecting the
    // whole line.
    u.Color = StringToColor(CutNextField(rest)).value_or(defaultColor);
    u.DayHours = ParseUserHours(CutNextField(rest)).value_or(8);
    u.WeekHours = ParseUserHours(CutNextField(rest)).value_or(40);
    return u;
}

std::string UserLine(const TUsers &user) {
    // For example, Ann, Active, with 7.5 day and 40 week hours, gives
    // "Ann=Active|<colour>|7.50|40.00|", with the colour as ColorToString writes it. ParseUserLine
    // reads this form back.
    return user.Name + "=" + user.Status + "|" + ColorToString(user.Color) + "|" +
           UserHoursText(user.DayHours) + "|" + UserHoursText(user.WeekHours) + "|";
}

bool IsWrittenUser(const std::string &name) {
    // Empty names are also kept out, since their line would start with '=' and ParseUserLine would
    // reject it.
    return !name.empty() && name.find("Sample User") == std::string::npos && name != "Non Active User";
}

void SortUsers(std::vector<TUsers> &table) {
    std::vector<TUsers> sorted;
    sorted.reserve(table.size());
    // Three passes over the table, one per status, keep the table's order inside each group. A
    // record with any other status, such as an empty one, is left out of the result.
    for (const char *status : {"Active", "Inactive", "Removed"})
        for (const TUsers &u : table)
            if (u.Status == status)
                sorted.push_back(u);
    table = std::move(sorted);
}

namespace {

// The users (in line order, unsorted) and owner fields of the users file's lines; an owner field
// without its line stays.
void ParseUsersLines(const std::vector<std::string> &lines, uint32_t defaultColor, std::vector<TUsers> &table,
                     std::string &owner, std::string &email) {
    // The table is rebuilt from nothing, but owner and email are assigned only when their lines
    // occur.
    table.clear();
    for (const std::string &line : lines) {
        // Any line with '|' counts as a user line. If it does not parse, it is dropped and never
        // read as an owner field.
        if (line.find('|') != std::string::npos) {
            if (std::optional<TUsers> u = ParseUserLine(line, defaultColor))
                table.push_back(std::move(*u));
            continue;
        }
        // RemoveAll strips every "Owner=" in the line, not just a leading one. An "OwnerEmail="
        // line does not contain "Owner=", so the two checks do not both fire for it.
        if (line.find("Owner=") != std::string::npos)
            owner = RemoveAll(line, "Owner=");
        if (line.find("OwnerEmail=") != std::string::npos)
            email = RemoveAll(line, "OwnerEmail=");
    }
}

std::vector<std::string> FileLines(const std::vector<TUsers> &table, const std::string &owner,
                                   const std::string &email) {
    // The two owner lines always come first, even when empty, giving just "Owner=" with nothing
    // after it.
    std::vector<std::string> lines{"Owner=" + owner, "OwnerEmail=" + email};
    for (const TUsers &u : table)
        if (IsWrittenUser(u.Name))
            lines.push_back(UserLine(u));
    return lines;
}

// The users file's lines merged from this viewer's changes and the file as another viewer may have
// left it, in the file's own form: the owner fields, then the users of this viewer's table in its
// order, then those only the file holds, each status group in turn; statuses the table drops and
// users never written are gone.
std::vector<std::string> MergedFileLines(const ViewerContext &ctx, const std::vector<std::string> &merged) {
    // file holds the merged text's users in line order, and ordered collects each name once. For
    // example, table order B, A and file order A, C, B give ordered B, A, C before the status
    // sort. A table user that the file lacks is not added, since take copies only from file.
    std::vector<TUsers> file, ordered;
    std::string owner, email;
    ParseUsersLines(merged, ctx.reg.DefaultUserColor, file, owner, email);
    const auto take = [&](const std::string &name) {
        // The first line of a name only.
        const auto named = [&name](const TUsers &u) { return u.Name == name; };
        const auto first = std::find_if(file.begin(), file.end(), named);
        // Only the first file entry for a name is taken, and a name already in ordered is skipped,
        // so duplicate lines in the file collapse to one.
        if (first != file.end() && std::none_of(ordered.begin(), ordered.end(), named))
            ordered.push_back(*first);
    };
    for (const TUsers &u : ctx.UserTable)
        take(u.Name);
    for (const TUsers &u : file)
        take(u.Name);
    // Sorting after the merge groups users by status while keeping the B, A, C order inside each
    // group. Users whose status is none of the three are lost here.
    SortUsers(ordered);
    return FileLines(ordered, owner, email);
}

} // namespace

void GetUserProps(ViewerContext &ctx) {
    // The owner fields are overwritten only where UserLines holds their lines.
    ParseUsersLines(ctx.UserLines.Lines(), ctx.reg.DefaultUserColor, ctx.UserTable, ctx.OwnerName,
                    ctx.OwnerEmail);
    SortUsers(ctx.UserTable);
}

void RebuildUserTable(ViewerContext &ctx) {
    // GetUserProps would replace the owner fields with those in UserLines, so they are saved first
    // and restored after.
    std::string owner = ctx.OwnerName, email = ctx.OwnerEmail;
    GetUserProps(ctx);
    ctx.OwnerName = std::move(owner);
    ctx.OwnerEmail = std::move(email);
}

std::vector<std::string> UsersFileLines(const ViewerContext &ctx) {
    return FileLines(ctx.UserTable, ctx.OwnerName, ctx.OwnerEmail);
}

std::vector<std::string> UsersFileLinesOf(const std::vector<std::string> &lines, uint32_t defaultColor) {
    std::vector<TUsers> table;
    std::string owner, email;
    ParseUsersLines(lines, defaultColor, table, owner, email);
    SortUsers(table);
    // Parsing, sorting and writing back gives lines read from disk the same form UsersFileLines
    // produces for the context.
    return FileLines(table, owner, email);
}

bool SetUserProps(const ViewerContext &ctx, const std::string &path) {
    // With an empty table there is nothing to write, and the function reports success without
    // touching the file or its folder.
    if (ctx.UserTable.empty())
        return true;
    std::vector<std::string> changes;
    // Only lines absent from ctx.UsersRead count as changes. Unchanged lines are left for the file
    // on disk to supply, so another viewer's edits to them survive.
    for (std::string &line : UsersFileLines(ctx))
        if (std::find(ctx.UsersRead.begin(), ctx.UsersRead.end(), line) == ctx.UsersRead.end())
            changes.push_back(std::move(line));
    // The per-user data folder: closed to others, also when an older version made it open.
    if (!ForcePrivateFolder(ExtractFilePath(path)))
        return false;
    const UpdateResult result = LockedUpdate(
        path, kDefaultLockWait,
        [&](const std::optional<std::string> &current) -> std::optional<std::string> {
            StringList file;
            if (current)
                file.SetText(*current);
            for (const std::string &change : changes) {
                // The key is the text before '=', so the "Owner" and "OwnerEmail" lines are
                // matched like user names. Only the first matching file line is replaced; later
                // ones with that key are dropped by MergedFileLines.
                const std::string key = UserLineName(change);
                auto &lines = file.Lines();
                auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string &line) {
                    return line.find('=') != std::string::npos && UserLineName(line) == key;
                });
                if (at == lines.end())
                    file.Add(change);
                else
                    file.Set(static_cast<int>(at - lines.begin()), change);
            }
            StringList written;
            written.AddAll(MergedFileLines(ctx, file.Lines()));
            // Returning nullopt for an identical text avoids a rewrite, and the result check below
            // counts Unchanged as success.
            if (current && written.Text() == *current)
                return std::nullopt;
            return written.Text();
        },
        FileAccess::Private);
    return result == UpdateResult::Written || result == UpdateResult::Unchanged;
}

void AddUser(ViewerContext &ctx, const std::string &name, std::optional<uint32_t> color) {
    // A name already in the table, with any status, is not added again.
    if (!UserNamed(ctx, name))
        ctx.UserTable.push_back(NewUser(ctx, name, color));
}

bool AddShapeXUser(ViewerContext &ctx, const std::string &name) {
    // Presence is checked in UserLines, not in the table, so a user known only to the table still
    // gets its line.
    if (name.empty() || UserLineIndex(ctx, name) >= 0)
        return false;
    AddUser(ctx, name);
    // UserNamed cannot return null here, since AddUser has just ensured the name is in the table.
    // It is looked up again because push_back may have moved the records.
    PutUserLine(ctx, *UserNamed(ctx, name));
    return true;
}

std::string FindUserStatusInArray(const ViewerContext &ctx, const std::string &name) {
    // An empty name reads as Removed, and a name absent from the table reads as Active.
    if (name.empty())
        return "Removed";
    for (const TUsers &u : ctx.UserTable)
        if (u.Name == name)
            return u.Status;
    return "Active";
}

bool FindUserInArray(ViewerContext &ctx, const std::string &name) {
    // The found state is reset first, so after a failed search SelectedUserIndex is -1 and
    // FoundUserName is empty. The hour fields keep their last values.
    ctx.SelectedUserIndex = -1;
    ctx.FoundUserName.clear();
    for (size_t i = 0; i < ctx.UserTable.size(); ++i) {
        const TUsers &u = ctx.UserTable[i];
        if (u.Name == name && u.Status == "Active") {
            ctx.SelectedUserIndex = static_cast<int>(i);
            ctx.FoundUserName = u.Name;
            ctx.FoundUserDayHours = u.DayHours;
            ctx.FoundUserWeekHours = u.WeekHours;
            return true;
        }
    }
    return false;
}

int UserIndex(const ViewerContext &ctx, const std::string &name) {
    for (size_t i = 0; i < ctx.UserTable.size(); ++i)
        if (ctx.UserTable[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

bool ChangeUserStatus(ViewerContext &ctx, const std::string &name, const std::string &status) {
    TUsers *u = UserNamed(ctx, name);
    // An unknown name changes nothing and is reported as success, so no write failure is raised
    // for it.
    if (!u)
        return true;
    u->Status = status;
    PutUserLine(ctx, *u);
    // SortUsers replaces the table, so u is not used past this point.
    SortUsers(ctx.UserTable);
    if (!SetUserProps(ctx, ctx.UsersFilePath()))
        return false;
    // Users met in data live only in memory; the reload must not drop them.
    const std::vector<std::string> kept = ctx.UserLines.Lines();
    ctx.UserLines.Clear();
    LoadUserLines(ctx);
    for (const std::string &line : kept)
        if (line.find('|') != std::string::npos && UserLineIndex(ctx, UserLineName(line)) < 0)
            ctx.UserLines.Add(line);
    return true;
}

void ChangeUserColor(ViewerContext &ctx, const std::string &name, uint32_t color) {
    if (TUsers *u = UserNamed(ctx, name)) {
        u->Color = color;
        PutUserLine(ctx, *u);
    }
}

void ChangeUserHours(ViewerContext &ctx, const std::string &name, bool week, double hours) {
    TUsers *u = UserNamed(ctx, name);
    if (!u)
        return;
    // A week of 200 becomes 168, a day of 30 becomes 24, and 0 becomes 0.25 in both.
    hours = std::clamp(hours, kMinHours, week ? kMaxWeekHours : kMaxDayHours);
    (week ? u->WeekHours : u->DayHours) = hours;
    PutUserLine(ctx, *u);
}

int UserTileColumns(int panelWidth) {
    // 185 pixels are kept aside and each column takes 140. A width of 465 gives (465 - 185) / 140
    // = 2 columns, and any width below 465, including a negative one, gives 1.
    return std::max(1, (panelWidth - 185) / 140);
}

UserTile UserTileAt(int index, int columns, double scale) {
    UserTile t;
    // columns must be above 0, which UserTileColumns guarantees, and cells fill row by row. Index
    // 5 with 2 columns is row 2, column 1, with its box at 135, 137 before scaling. A scale of 1.5
    // makes that 202, 205, since Trunc drops the fractions.
    t.row = index / columns;
    t.column = index % columns;
    const auto at = [scale](int v) { return static_cast<int>(Trunc(v * scale)); };
    t.boxLeft = at(t.column * 125 + 10);
    t.boxTop = at(t.row * 65 + 7);
    t.labelLeft = at(t.column * 125 + 48);
    t.labelTop = at(t.row * 65 + 11);
    return t;
}

} // namespace wd
