// What the analytics service upload sends, worked out on copies of the weekly rows: cut texts,
// application column stems, the matching of stored score rows, and the application update and
// add lists. Plain functions; the statements run elsewhere.
#pragma once

#include "viewer/reports/analytics_records.h"
#include "viewer/reports/sql_client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// At most maxBytes bytes of s, never ending inside a UTF-8 sequence.
std::string CutUtf8(std::string_view s, size_t maxBytes = kSqlTextBytes);

// The general conversion to text: 15 significant digits, no trailing zeros, '.' separator.
std::string GeneralFloatText(double v);

// A program's column stem: ".exe" and "=0" removed, lower case, any byte outside [a-z0-9_] made
// "_", at most 55 bytes (a column name "<stem>_engaged" stays within the server's 64). Empty
// when nothing is left.
std::string ColumnStem(std::string_view programName);
// "`<stem><suffix>`"; a stem holds only [a-z0-9_], so the quoting cannot be left.
std::string StemColumn(std::string_view stem, std::string_view suffix);

// The analytics line holds programName (ignoring case) as a whole item of its list.
bool LineHoldsProgram(std::string_view line, std::string_view programName);
// One stem per monitored program that some line holds, in table order; a program whose stem an
// earlier one already gave adds nothing.
std::vector<std::string> AppColumnStems(const std::vector<std::string> &appNames,
                                        const std::vector<std::string> &analyticsLines);

// Who the service knows the uploader as.
struct ServiceMember {
    int32_t MemberId = 0;
    std::string MemberUserName;
    std::string MemberEmail;
};
// The member id a new row of user gets: MemberId when the member's name is user's, else 0.
int32_t RowMemberId(const ServiceMember &member, std::string_view user);
// MemberUserName + " - " + MemberId, cut.
std::string OwnerNameText(const ServiceMember &member);

struct TVarnDBData {
    double score = 0;
    int32_t id = 0, user_id = 0, year = 0, week = 0;
    std::string yuxo_ownername, yuxo_username, cad_username;
};
struct TAppDBData {
    int32_t id = 0, user_id = 0, year = 0, week = 0;
    std::string yuxo_ownername, yuxo_username, cad_username;
};

// One score record to write: an update of the stored row rowId, or an insert when rowId is 0.
struct VarnPair {
    int record = 0; // index into the records
    int32_t rowId = 0;
};
// Matches records 1.. (0 is the placeholder) with the stored rows by week, year and the cut user
// name; the first matching row counts. A record whose score reads the same as the stored one is
// left out. Sets each record's MemberId and, for updates, its ChangeText.
std::vector<VarnPair> MatchVarnRecords(ThisVarnRecordList &records, const std::vector<TVarnDBData> &rows,
                                       const ServiceMember &member);

struct AppCounts {
    std::string App; // a stem
    int64_t Engaged = 0;
    int64_t Elapsed = 0;
};
struct TAddToDB {
    std::string User; // cut
    int32_t Id = 0;   // the stored row, for updates
    int32_t Week = 0;
    int32_t Year = 0;
    std::vector<AppCounts> Apps;
};
struct AppLists {
    std::vector<TAddToDB> AppUpdateList; // each user's four latest stored weeks only
    std::vector<TAddToDB> AppAddList;    // one entry per new user and week
};
AppLists BuildAppLists(ThisAppRecordList rows, const std::vector<std::string> &stems,
                       const std::vector<TAppDBData> &stored);

// Keeps, per user, the entries of the four greatest (year, week, id); the order stays.
void KeepLatestFourWeeks(std::vector<TAddToDB> &entries);

struct SqlStatement {
    std::string text;
    std::vector<SqlValue> params;
};
// The installation id as the privacy_code column (BIGINT) takes it: a number, so the server
// compares it exactly and never as a floating-point value.
SqlValue ServiceIdValue(const std::string &serviceId);
SqlStatement VarnQueryStatement(const std::string &serviceId);
SqlStatement AppQueryStatement(const std::string &serviceId);
SqlStatement VarnUpdateStatement(int32_t rowId, const TThisVarnRecord &r, const std::string &serviceId);
SqlStatement VarnInsertStatement(const TThisVarnRecord &r, const ServiceMember &member,
                                 const std::string &serviceId);
// Two ALTERs per stem: "<stem>_engaged" and "<stem>_elapsed".
std::vector<std::string> AddColumnStatements(const std::string &stem);
// nullopt when the entry has no application to set.
std::optional<SqlStatement> AppUpdateStatement(const TAddToDB &entry, const std::string &serviceId);
SqlStatement AppInsertStatement(const TAddToDB &entry, const ServiceMember &member,
                                const std::string &serviceId);

std::vector<TVarnDBData> VarnRowsFrom(const std::vector<SqlRow> &rows);
std::vector<TAppDBData> AppRowsFrom(const std::vector<SqlRow> &rows);
std::vector<SqlType> VarnQueryColumns();
std::vector<SqlType> AppQueryColumns();

} // namespace wd
