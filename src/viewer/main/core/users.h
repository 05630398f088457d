// The viewer's users: one record per user name found in the data, with a status, standard hours
// and a colour, kept in the users file WendrakeUsers.ini (plain lines, no sections).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

struct ViewerContext;

struct TUsers {
    std::string Name;   // as stored in the data; compared case-sensitively
    std::string Status; // "Active", "Inactive" or "Removed"
    double DayHours = 8;
    double WeekHours = 40;
    uint32_t Color = 0;
};

// Hours as the users file writes them ("0.00", '.'), and read back with '.' or ','; a text that is
// no finite number above 0 gives nullopt.
std::string UserHoursText(double hours);
std::optional<double> ParseUserHours(std::string_view text);

// A user line: name, "=", status, colour, day and week hours, each followed by "|". A line without
// the final "|" is the older form without hours (8 and 40). A colour or hours text that does not
// convert takes defaultColor or 8/40 hours. nullopt: not a user line (no "|", "=" missing or first).
std::optional<TUsers> ParseUserLine(std::string_view line, uint32_t defaultColor);
std::string UserLine(const TUsers &user);
// Sample users and "Non Active User" never reach the users file.
bool IsWrittenUser(const std::string &name);
// The name before the first "=" of a users-file line.
std::string UserLineName(std::string_view line);

// Active users, then Inactive, then Removed, each in table order; any other status is dropped.
void SortUsers(std::vector<TUsers> &table);
// Table and owner fields from ctx.UserLines, then sorted.
void GetUserProps(ViewerContext &ctx);
// The table again from UserLines (which hold every edit), keeping the owner fields, which the
// reports page may have changed since: what the window's close writes.
void RebuildUserTable(ViewerContext &ctx);
// "Owner=", "OwnerEmail=" and the written users in table order.
std::vector<std::string> UsersFileLines(const ViewerContext &ctx);
// The same of lines as the users file holds them (what UsersFileLines would give after reading them).
std::vector<std::string> UsersFileLinesOf(const std::vector<std::string> &lines, uint32_t defaultColor);
// Writes this viewer's changes into the users file, under its lock: each line of UsersFileLines
// that is not in UsersRead replaces the file's line of that user (or owner field) or is added;
// every other line stays as the file on disk has it (another viewer may have changed it). The
// result is written in the file's form: "Owner=", "OwnerEmail=", then the users in this viewer's
// table order (those only the file holds after them), by status group, without the users the
// table drops. Nothing is written when that is the file's text already. True when written or
// nothing was to write.
bool SetUserProps(const ViewerContext &ctx, const std::string &path);

// Appends an Active user with the default colour (or color; $C48861 for "Sample User" names) and
// hours unless the name is known.
void AddUser(ViewerContext &ctx, const std::string &name, std::optional<uint32_t> color = {});
// A user found in data: added to the table and to UserLines unless empty or already in UserLines.
// True when added (its tile is then due).
bool AddShapeXUser(ViewerContext &ctx, const std::string &name);

std::string FindUserStatusInArray(const ViewerContext &ctx, const std::string &name);
// Finds an Active user by exact name and keeps it as the found user; Inactive and Removed users
// are never found.
bool FindUserInArray(ViewerContext &ctx, const std::string &name);
// The user's index in the table, -1 when none (any status).
int UserIndex(const ViewerContext &ctx, const std::string &name);

// The user menu's status commands: the status, the sort, the users file, UserLines reloaded from
// it. False (and UserLines untouched) when the file could not be written.
bool ChangeUserStatus(ViewerContext &ctx, const std::string &name, const std::string &status);
// Colour and hours edits, by name, into the table and UserLines at once.
void ChangeUserColor(ViewerContext &ctx, const std::string &name, uint32_t color);
void ChangeUserHours(ViewerContext &ctx, const std::string &name, bool week, double hours);

// The per-user controls' cells on the options page.
struct UserTile {
    int row = 0, column = 0;
    int boxLeft = 0, boxTop = 0;     // 32 x 22 colour box
    int labelLeft = 0, labelTop = 0; // name label
};
int UserTileColumns(int panelWidth);
UserTile UserTileAt(int index, int columns, double scale);

// The hour editors' ranges: a day of 0.25 to 24 hours, a week of 0.25 to 168, step 0.25.
inline constexpr double kHoursStep = 0.25;
inline constexpr double kMinHours = 0.25;
inline constexpr double kMaxDayHours = 24;
inline constexpr double kMaxWeekHours = 168;

} // namespace wd
