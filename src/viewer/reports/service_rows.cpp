/*
 * Turns the viewer's weekly score and application records into the statements the analytics
 * service upload runs, and turns the service's query rows back into plain structs. ColumnStem
 * makes a column stem from each program name, and AppColumnStems keeps only the stems of programs
 * that some analytics line holds. Those same stems name the ALTER, UPDATE and INSERT columns, so
 * the stem rules must match wherever a column is named. MatchVarnRecords and BuildAppLists compare
 * the local records with the rows the query statements read back, and decide for each record
 * whether to update, insert or skip it. Values always travel as bound parameters; only stems enter
 * statement text.
 */
#include "viewer/reports/service_rows.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/analytics_lines.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace wd {

// Copies the prefix into an owned string, so the result outlives s; the header's default limit
// applies wherever a text column is filled.
std::string CutUtf8(std::string_view s, size_t maxBytes) {
    return std::string(Utf8Prefix(s, maxBytes));
}

std::string GeneralFloatText(double v) {
    char buf[64];
    // %.15G keeps at most 15 significant digits and drops trailing zeros, so 1.5 and
    // 1.5000000000000002 both read "1.5"; MatchVarnRecords relies on this to ignore float noise
    // between stored and local scores.
    std::snprintf(buf, sizeof buf, "%.15G", v);
    std::string s = buf;
    // Negative zero would print "-0"; folding it makes -0.0 and 0.0 compare equal as text.
    if (s == "-0")
        s = "0";
    return s;
}

std::string ColumnStem(std::string_view programName) {
    // The removals run on the lowered name, so ".EXE" goes too, and they apply anywhere in the
    // name, not only at its end.
    std::string name = ReplaceAll("=0", "", ReplaceAll(".exe", "", LowerCase(programName)));
    std::string stem;
    // Each byte outside [a-z0-9_] becomes one '_', so "Foo Bar.exe" yields "foo_bar" and a
    // two-byte UTF-8 letter yields "__"; different names can thus share a stem, which
    // AppColumnStems counts once.
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        stem += plain ? c : '_';
    }
    // 55 bytes plus "_engaged" (8) is 63; cutting by bytes cannot split a character because only
    // ASCII is left.
    if (stem.size() > 55)
        stem.resize(55);
    return stem;
}

std::string StemColumn(std::string_view stem, std::string_view suffix) {
    // Every column name built from a stem goes through here, so ColumnStem's [a-z0-9_] rule is
    // what keeps the backquotes closed.
    return "`" + std::string(stem) + std::string(suffix) + "`";
}

namespace {

// The items of an application line start after its "YYYY-WW=" key end; user names may hold '='.
std::string_view LineItems(std::string_view line) {
    // Tries each '=' in turn and takes the first one preceded by seven characters shaped DDDD-DD:
    // in "a=b1234-05=prog" the '=' at index 1 is skipped as too early and the one at 10 yields
    // "prog".
    for (size_t p = line.find('='); p != std::string_view::npos; p = line.find('=', p + 1)) {
        if (p < 7)
            continue;
        std::string_view week = line.substr(p - 7, 7);
        if (IsDigits(week.substr(0, 4)) && week[4] == '-' && IsDigits(week.substr(5, 2)))
            return line.substr(p + 1);
    }
    // A line without a week key gives an empty view, which holds no program.
    return {};
}

} // namespace

bool LineHoldsProgram(std::string_view line, std::string_view programName) {
    // An empty name never counts as held.
    if (programName.empty())
        return false;
    // Both sides are lowered before ParseCountPair looks for the name among the items; any result
    // it returns means the program is present.
    return ParseCountPair(LowerCase(programName), LowerCase(LineItems(line))).has_value();
}

std::vector<std::string> AppColumnStems(const std::vector<std::string> &appNames,
                                        const std::vector<std::string> &analyticsLines) {
    std::vector<std::string> stems;
    for (const std::string &name : appNames) {
        std::string stem = ColumnStem(name);
        // Empty stems cannot name a column, and a stem already taken keeps the first program's
        // place, so the output follows appNames' order.
        if (stem.empty() || std::find(stems.begin(), stems.end(), stem) != stems.end())
            continue;
        // The break stops at the first line holding the program; one is enough.
        for (const std::string &line : analyticsLines) {
            if (LineHoldsProgram(line, name)) {
                stems.push_back(stem);
                break;
            }
        }
    }
    return stems;
}

int32_t RowMemberId(const ServiceMember &member, std::string_view user) {
    // Both names are cut the same way, so a name longer than the text limit still matches the
    // member whose name was cut to the same prefix.
    return CutUtf8(member.MemberUserName) == CutUtf8(user) ? member.MemberId : 0;
}

std::string OwnerNameText(const ServiceMember &member) {
    // The cut applies to the joined text, so with a very long user name it is the trailing " - id"
    // that gets dropped.
    return CutUtf8(member.MemberUserName + " - " + std::to_string(member.MemberId));
}

std::vector<VarnPair> MatchVarnRecords(ThisVarnRecordList &records, const std::vector<TVarnDBData> &rows,
                                       const ServiceMember &member) {
    std::vector<VarnPair> pairs;
    // Index 0 is the placeholder and is skipped; records is written to, hence the non-const
    // reference.
    for (int i = 1; i < records.size(); ++i) {
        TThisVarnRecord &r = records[i];
        const std::string user = CutUtf8(r.User.toStdString());
        // MemberId is set on every record, so a later insert carries it whatever the outcome
        // below.
        r.MemberId = RowMemberId(member, user);
        // The first stored row with the same week, year and cut user name wins; later duplicates
        // are ignored.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const TVarnDBData &d) {
            return d.week == r.Week && d.year == r.Year && d.cad_username == user;
        });
        // No stored row: rowId 0 marks the record for insertion.
        if (row == rows.end()) {
            pairs.push_back({i, 0});
            continue;
        }
        // Compared as %.15G text; an unchanged record gets no pair, so it is neither updated nor
        // inserted.
        if (GeneralFloatText(row->score) == GeneralFloatText(r.Score))
            continue;
        // Only updates get ChangeText, e.g. "from 1.500 to 1.750", both scores formatted with the
        // "0.000" pattern.
        r.ChangeText = QString::fromStdString("from " + FormatFloat("0.000", row->score) + " to " +
                                              FormatFloat("0.000", r.Score));
        pairs.push_back({i, row->id});
    }
    return pairs;
}

namespace {

// Callers use this to keep the first counts of a stem and drop later rows that repeat it within
// one entry.
bool HoldsApp(const TAddToDB &entry, const std::string &app) {
    return std::any_of(entry.Apps.begin(), entry.Apps.end(),
                       [&](const AppCounts &a) { return a.App == app; });
}

// A filtered copy of one input record; Elapsed doubles as a used flag, set to 0 once the row has
// been placed in an entry.
struct WorkRow {
    std::string User, App;
    int32_t Week, Year;
    int64_t Engaged, Elapsed;
};

} // namespace

void KeepLatestFourWeeks(std::vector<TAddToDB> &entries) {
    // Keys per user are (Year, Week, Id); sorted descending, the latest year, then week, then id
    // come first.
    std::map<std::string, std::vector<std::tuple<int32_t, int32_t, int32_t>>> byUser;
    for (const TAddToDB &e : entries)
        byUser[e.User].push_back({e.Year, e.Week, e.Id});
    for (auto &[user, keys] : byUser) {
        std::sort(keys.begin(), keys.end(), std::greater<>());
        // E.g. a user with five stored weeks keeps the four latest, so the oldest entry's tuple is
        // missing below and erase_if removes it.
        if (keys.size() > 4)
            keys.resize(4);
    }
    // Removal keeps the others' order; entries with equal tuples are kept or removed together.
    std::erase_if(entries, [&](const TAddToDB &e) {
        // Every user was added in the first loop, so operator[] only looks up here.
        const auto &keys = byUser[e.User];
        return std::find(keys.begin(), keys.end(), std::make_tuple(e.Year, e.Week, e.Id)) == keys.end();
    });
}

AppLists BuildAppLists(ThisAppRecordList input, const std::vector<std::string> &stems,
                       const std::vector<TAppDBData> &stored) {
    std::vector<WorkRow> rows;
    for (const TThisAppRecord &a : input) {
        std::string stem = ColumnStem(a.App.toStdString());
        // Records whose stem is not among the chosen stems are dropped, so no row names a column
        // that was not added.
        if (stem.empty() || std::find(stems.begin(), stems.end(), stem) == stems.end())
            continue;
        // User is cut as the stored rows hold it, so the name comparisons below match.
        rows.push_back({CutUtf8(a.User.toStdString()), stem, a.Week, a.Year, a.Engaged, a.Elapsed});
    }
    AppLists lists;
    // Stored weeks take their rows first; a week stored twice leaves its second entry empty.
    for (const TAppDBData &d : stored) {
        // Each stored row gets an entry even when no local row matches; its empty Apps makes
        // AppUpdateStatement return nullopt.
        TAddToDB entry{d.cad_username, d.id, d.week, d.year, {}};
        for (WorkRow &w : rows) {
            // Rows with Elapsed 0, whether used by an earlier entry or zero from the start, are
            // never placed.
            if (w.Elapsed == 0 || w.Year != d.year || w.Week != d.week || w.User != d.cad_username)
                continue;
            if (!HoldsApp(entry, w.App))
                entry.Apps.push_back({w.App, w.Engaged, w.Elapsed});
            // Marking the row used keeps it out of later stored entries and out of the add list.
            w.Elapsed = 0;
        }
        lists.AppUpdateList.push_back(std::move(entry));
    }
    // Row i opens a new entry for its user, week and year, and the inner loop gathers every later
    // unused row with that key; e.g. (ann,5,foo), (ann,5,bar), (bob,5,foo) with ann's week 5
    // stored give one update [foo, bar] and one add for bob [foo].
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Elapsed == 0)
            continue;
        TAddToDB entry{rows[i].User, 0, rows[i].Week, rows[i].Year, {}};
        for (size_t p = i; p < rows.size(); ++p) {
            WorkRow &w = rows[p];
            if (w.Elapsed == 0 || w.Year != entry.Year || w.Week != entry.Week || w.User != entry.User)
                continue;
            if (!HoldsApp(entry, w.App))
                entry.Apps.push_back({w.App, w.Engaged, w.Elapsed});
            w.Elapsed = 0;
        }
        lists.AppAddList.push_back(std::move(entry));
    }
    // Only the update list is trimmed to four weeks per user; every new week is added.
    KeepLatestFourWeeks(lists.AppUpdateList);
    return lists;
}

SqlValue ServiceIdValue(const std::string &serviceId) {
    long long v = 0;
    // An id that does not parse binds as 0 rather than failing the statement.
    return SqlValue::Int(TryStrToInt(serviceId, v) ? v : 0);
}

SqlStatement VarnQueryStatement(const std::string &serviceId) {
    // Column order here is what VarnRowsFrom reads by index and VarnQueryColumns types; all three
    // change together.
    return {"SELECT id, user_id, yuxo_ownername, yuxo_username, cad_username, year, week, score FROM "
            "yuxo_wendrake_varn_data WHERE privacy_code = ?",
            {ServiceIdValue(serviceId)}};
}

SqlStatement AppQueryStatement(const std::string &serviceId) {
    // Tied the same way to AppRowsFrom and AppQueryColumns; the score query only adds score at the
    // end.
    return {"SELECT id, user_id, yuxo_ownername, yuxo_username, cad_username, year, week FROM "
            "yuxo_wendrake_app_data WHERE privacy_code = ?",
            {ServiceIdValue(serviceId)}};
}

std::vector<SqlType> AppQueryColumns() {
    using T = SqlType;
    return {T::Int, T::Int, T::Text, T::Text, T::Text, T::Int, T::Int};
}

std::vector<SqlType> VarnQueryColumns() {
    std::vector<SqlType> c = AppQueryColumns();
    // score is the eighth column, read as r[7].d.
    c.push_back(SqlType::Double);
    return c;
}

namespace {

int32_t Int32Of(const SqlValue &v) {
    // Values outside the int32 range saturate at its ends instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(v.i, INT32_MIN, INT32_MAX));
}

} // namespace

std::vector<TAppDBData> AppRowsFrom(const std::vector<SqlRow> &rows) {
    std::vector<TAppDBData> out;
    for (const SqlRow &r : rows) {
        // Short rows are dropped rather than read past their end.
        if (r.size() < 7)
            continue;
        // Indexes follow the query: 0 id, 1 user_id, 5 year, 6 week, 2 to 4 the names, placed in
        // the struct's field order.
        out.push_back({Int32Of(r[0]), Int32Of(r[1]), Int32Of(r[5]), Int32Of(r[6]), r[2].s, r[3].s, r[4].s});
    }
    return out;
}

std::vector<TVarnDBData> VarnRowsFrom(const std::vector<SqlRow> &rows) {
    std::vector<TVarnDBData> out;
    for (const SqlRow &r : rows) {
        if (r.size() < 8)
            continue;
        out.push_back(
            {r[7].d, Int32Of(r[0]), Int32Of(r[1]), Int32Of(r[5]), Int32Of(r[6]), r[2].s, r[3].s, r[4].s});
    }
    return out;
}

namespace {

std::vector<SqlValue> VarnMeasures(const TThisVarnRecord &r) {
    // Eight integers in the order of the mq2_0 to mq5_1 columns, used by both the update and the
    // insert.
    return {SqlValue::Int(r.Mq2A), SqlValue::Int(r.Mq2B), SqlValue::Int(r.Mq3A), SqlValue::Int(r.Mq3B),
            SqlValue::Int(r.Mq4A), SqlValue::Int(r.Mq4B), SqlValue::Int(r.Mq5A), SqlValue::Int(r.Mq5B)};
}

} // namespace

SqlStatement VarnUpdateStatement(int32_t rowId, const TThisVarnRecord &r, const std::string &serviceId) {
    // Params must follow the marks: four doubles, then the eight measures, then id and
    // privacy_code, 14 in all.
    SqlStatement s{"UPDATE yuxo_wendrake_varn_data SET score=?, running_score=?, mq1_0_week_total_session=?, "
                   "mq1_1_week_default_session=?, mq2_0_non_mon_app_engaged=?, mq2_1_non_mon_app_elapsed=?, "
                   "mq3_0_mon_app_engaged=?, mq3_1_mon_app_elapsed=?, mq4_0_document_engaged=?, "
                   "mq4_1_document_elapsed=?, mq5_0_mon_app_ratio_val=?, mq5_1_non_mon_app_ratio_val=? "
                   "WHERE id=? AND privacy_code=?",
                   {SqlValue::Double(r.Score), SqlValue::Double(r.RunningScore),
                    SqlValue::Double(r.SessionHours), SqlValue::Double(r.DefaultHours)}};
    for (SqlValue &v : VarnMeasures(r))
        s.params.push_back(std::move(v));
    // The id is only matched together with privacy_code, so only this installation's rows can
    // change.
    s.params.push_back(SqlValue::Int(rowId));
    s.params.push_back(ServiceIdValue(serviceId));
    return s;
}

SqlStatement VarnInsertStatement(const TThisVarnRecord &r, const ServiceMember &member,
                                 const std::string &serviceId) {
    // The same cut name fills both yuxo_username and cad_username.
    const std::string user = CutUtf8(r.User.toStdString());
    // 19 columns, 19 marks: the 11 values listed here plus the 8 measures appended below, in
    // column order.
    SqlStatement s{
        "INSERT INTO "
        "yuxo_wendrake_varn_data(user_id,yuxo_ownername,yuxo_username,cad_username,privacy_code,year,"
        "week,mq1_0_week_total_session,mq1_1_week_default_session,score,running_score,mq2_0_non_mon_app_"
        "engaged,"
        "mq2_1_non_mon_app_elapsed,mq3_0_mon_app_engaged,mq3_1_mon_app_elapsed,mq4_0_document_engaged,"
        "mq4_1_document_elapsed,mq5_0_mon_app_ratio_val,mq5_1_non_mon_app_ratio_val) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {SqlValue::Int(r.MemberId), SqlValue::Text(OwnerNameText(member)), SqlValue::Text(user),
         SqlValue::Text(user), ServiceIdValue(serviceId), SqlValue::Int(r.Year), SqlValue::Int(r.Week),
         SqlValue::Double(r.SessionHours), SqlValue::Double(r.DefaultHours), SqlValue::Double(r.Score),
         SqlValue::Double(r.RunningScore)}};
    for (SqlValue &v : VarnMeasures(r))
        s.params.push_back(std::move(v));
    return s;
}

// Each column defaults to 0, so existing rows read zero for a program they never reported.
std::vector<std::string> AddColumnStatements(const std::string &stem) {
    std::vector<std::string> out;
    for (const char *suffix : {"_engaged", "_elapsed"})
        out.push_back("ALTER TABLE yuxo_wendrake_app_data ADD " + StemColumn(stem, suffix) +
                      " INT NOT NULL DEFAULT 0");
    return out;
}

std::optional<SqlStatement> AppUpdateStatement(const TAddToDB &entry, const std::string &serviceId) {
    SqlStatement s;
    std::string set;
    // For stems foo and bar the SET reads "`foo_engaged`=?, `foo_elapsed`=?, `bar_engaged`=?,
    // `bar_elapsed`=?", params pushed in the same order.
    for (const AppCounts &a : entry.Apps) {
        if (a.App.empty())
            continue;
        set += (set.empty() ? "" : ", ") + StemColumn(a.App, "_engaged") + "=?, " +
               StemColumn(a.App, "_elapsed") + "=?";
        s.params.push_back(SqlValue::Int(a.Engaged));
        s.params.push_back(SqlValue::Int(a.Elapsed));
    }
    if (set.empty())
        return std::nullopt;
    s.text = "UPDATE yuxo_wendrake_app_data SET " + set + " WHERE id=? AND privacy_code=?";
    // id and privacy_code come last, matching the WHERE clause's marks.
    s.params.push_back(SqlValue::Int(entry.Id));
    s.params.push_back(ServiceIdValue(serviceId));
    return s;
}

SqlStatement AppInsertStatement(const TAddToDB &entry, const ServiceMember &member,
                                const std::string &serviceId) {
    std::string columns = "user_id,yuxo_ownername,yuxo_username,cad_username,privacy_code,year,week";
    // The seven fixed values match the seven fixed columns; text is set once the column list is
    // complete.
    SqlStatement s{{},
                   {SqlValue::Int(RowMemberId(member, entry.User)), SqlValue::Text(OwnerNameText(member)),
                    SqlValue::Text(entry.User), SqlValue::Text(entry.User), ServiceIdValue(serviceId),
                    SqlValue::Int(entry.Year), SqlValue::Int(entry.Week)}};
    for (const AppCounts &a : entry.Apps) {
        if (a.App.empty())
            continue;
        columns += "," + StemColumn(a.App, "_engaged") + "," + StemColumn(a.App, "_elapsed");
        s.params.push_back(SqlValue::Int(a.Engaged));
        s.params.push_back(SqlValue::Int(a.Elapsed));
    }
    std::string marks;
    // One mark per bound value: 7 plus 2 per app, e.g. 11 for two apps.
    for (size_t n = 0; n < s.params.size(); ++n)
        marks += n ? ",?" : "?";
    s.text = "INSERT INTO yuxo_wendrake_app_data (" + columns + ") VALUES (" + marks + ")";
    return s;
}

} // namespace wd
