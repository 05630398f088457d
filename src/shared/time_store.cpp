#include "shared/time_store.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/settings/string_list.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/day_spans.h"
#include "shared/record_file.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace wd {

namespace {

constexpr size_t npos = std::string_view::npos;

// The line kinds, each behind the line prefix P. A line is of the kind whose mark comes first in
// it, so reader and writer agree on a damaged line that holds several marks.
enum class LineKind { Unknown, Location, Origin, Totals, Day, Mark, End };

struct LineKinds {
    explicit LineKinds(const std::string &prefix)
        : P(prefix), location(P + "00="), bareLocation(P + "00"), origin(P + "01?OrigName"),
          oldTotals(P + "02"), totals(P + "02?"), day(P + "03?"), mark(P + "98?"), end(P + "99") {}
    std::string P, location, bareLocation, origin, oldTotals, totals, day, mark, end;

    // The kind and where its mark starts. Every mark starts with P, so one walk over the places
    // where P occurs finds the first mark (no two marks match at one place); this runs for
    // every line of every store a folder load reads.
    std::pair<LineKind, size_t> KindAt(std::string_view line) const {
        const std::pair<LineKind, std::string_view> marks[] = {
            {LineKind::Location, Tail(location)}, {LineKind::Origin, Tail(origin)},
            {LineKind::Totals, Tail(totals)},     {LineKind::Day, Tail(day)},
            {LineKind::Mark, Tail(mark)},         {LineKind::End, Tail(end)}};
        for (size_t at = line.find(P); at != npos; at = line.find(P, at + 1)) {
            const std::string_view rest = line.substr(at + P.size());
            for (const auto &[kind, tail] : marks)
                if (rest.starts_with(tail))
                    return {kind, at};
            if (at == line.size())
                break;
        }
        return {LineKind::Unknown, npos};
    }
    std::string_view Tail(const std::string &markText) const {
        return std::string_view(markText).substr(P.size());
    }
    LineKind KindOf(std::string_view line) const { return KindAt(line).first; }
    // The line from its kind's mark on: what is read of it.
    std::string_view FromMark(std::string_view line) const {
        size_t at = KindAt(line).second;
        return at == npos ? line : line.substr(at);
    }
    bool IsTotals(std::string_view line) const { return KindOf(line) == LineKind::Totals; }
    bool IsDay(std::string_view line) const { return KindOf(line) == LineKind::Day; }
    bool IsOrigin(std::string_view line) const { return KindOf(line) == LineKind::Origin; }
    bool IsLocationOrOrigin(std::string_view line) const {
        LineKind kind = KindOf(line);
        return kind == LineKind::Location || kind == LineKind::Origin;
    }
    bool IsKnown(std::string_view line) const { return KindOf(line) != LineKind::Unknown; }
    // The day lines' collapse reads as the design's loop: any "03?" and the text to its "=".
    bool HoldsDayMark(std::string_view line) const { return line.find(day) != npos; }
    std::string FirstDayKey(std::string_view line) const {
        size_t at = line.find(day);
        size_t eq = at == npos ? npos : line.find('=', at);
        return eq == npos ? std::string() : std::string(line.substr(at, eq - at + 1));
    }
    // "P03?" + user + day + "=" of a day line, or empty.
    std::string DayKey(std::string_view line) const {
        auto [kind, at] = KindAt(line);
        size_t eq = kind != LineKind::Day ? npos : line.find('=', at);
        return eq == npos ? std::string() : std::string(line.substr(at, eq - at + 1));
    }
    // The user of a totals line (between "02?" and "="), of a day line (between "03?" and the
    // five day digits) or of a pending mark (between "98?" and "="); nullopt for other lines.
    std::optional<std::string> UserOf(std::string_view line) const {
        auto [kind, at] = KindAt(line);
        const std::string *text = kind == LineKind::Totals ? &totals
                                  : kind == LineKind::Day  ? &day
                                  : kind == LineKind::Mark ? &mark
                                                           : nullptr;
        size_t eq = text == nullptr ? npos : line.find('=', at);
        if (eq == npos)
            return std::nullopt;
        size_t from = at + text->size();
        size_t to = kind == LineKind::Day ? eq - std::min<size_t>(5, eq - from) : eq;
        return std::string(line.substr(from, to - from));
    }
};

// The five characters before "=" when they are all digits.
std::optional<int> DaySerialOf(std::string_view line) {
    size_t eq = line.find('=');
    if (eq == npos || eq < 5)
        return std::nullopt;
    int serial = 0;
    for (char c : line.substr(eq - 5, 5)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        serial = serial * 10 + (c - '0');
    }
    return serial;
}

std::string AfterEquals(std::string_view line) {
    size_t eq = line.find('=');
    return eq == npos ? std::string() : std::string(line.substr(eq + 1));
}

std::string TotalsLine(const LineKinds &k, const TUserData &u) {
    return k.totals + u.Name + "=" + std::to_string(u.EditSeconds) + "|" + std::to_string(u.ElapsedSeconds) +
           "***";
}

void Log(CommonState &common, const std::string &text) {
    if (!common.log.LoggingEnabled())
        return;
    common.log.SetSecret(common.settings.PrivacyCode); // the code is written "<P>"
    common.log.AppendLogLine(text);
}

// A store as stored. Our lines are those that decipher with the privacy code to a text holding
// the line prefix; every other line (another installation's over the same folder, a damaged one)
// is no line of ours to read or drop, and a write keeps it byte for byte.
StoredLines LoadStore(const Settings &settings, std::string_view bytes) {
    StoredLines store(settings.PrivacyCode, nullptr);
    store.Load(bytes, [&](std::string_view plain) { return plain.find(settings.LinePrefix) != npos; });
    return store;
}

bool HoldsOwnLines(const StoredLines &store) {
    return std::any_of(store.Lines().begin(), store.Lines().end(),
                       [](const StoredLine &line) { return line.plain.has_value(); });
}

// The new content of a store: our new stored lines where the first of our old ones stood (after
// the other lines when there was none), every other line where it was.
std::string PlaceOwnLines(const StoredLines &old, const std::vector<std::string> &own) {
    std::string out;
    bool placed = false;
    auto addOwn = [&] {
        for (const std::string &line : own)
            out += line + "\r\n";
        placed = true;
    };
    for (const StoredLine &line : old.Lines()) {
        if (!line.plain)
            out += line.stored + "\r\n";
        else if (!placed)
            addOwn();
    }
    if (!placed)
        addOwn();
    return out;
}

// Our deciphered lines of a store, old totals lines converted and lines of no known kind
// dropped (logged). ComparePath drops location and origin lines of another path.
std::vector<std::string> KnownLines(CommonState &common, const LineKinds &k, const std::string &bytes,
                                    const std::string &expandedPath, bool logDrops) {
    const std::string &prefix = common.settings.LinePrefix;
    std::vector<std::string> lines =
        OwnRecords(bytes, common.settings.PrivacyCode,
                   [&](std::string_view plain) { return plain.find(prefix) != npos; });
    std::vector<char> dropped(lines.size(), 0);
    for (size_t i = lines.size(); i-- > 0;) {
        std::string &line = lines[i];
        size_t old = line.find(k.oldTotals);
        if (old != npos && line.find('?') == npos)
            line.insert(old + k.oldTotals.size(), "?");
        const LineKind kind = k.KindOf(line);
        bool keep = kind != LineKind::Unknown;
        if (keep && (kind == LineKind::Location || kind == LineKind::Origin) &&
            FindText(line, expandedPath) == npos && common.settings.ComparePath &&
            !SameText(UncForm(AfterEquals(line)), expandedPath))
            keep = false;
        if (!keep) {
            if (logDrops)
                Log(common, "     >> Delete Line From InProps " + line);
            dropped[i] = 1;
        }
    }
    // Removed in one pass: a store of many foreign lines costs no quadratic time.
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        if (!dropped[i])
            kept.push_back(std::move(lines[i]));
    return kept;
}

bool AlwaysPurge(const Settings &s, const DocCache &cache) {
    return s.Log_AlwaysPurge || s.View_AlwaysPurge || cache.ForcePurge;
}
bool PurgePrevious(const Settings &s, const DocCache &cache) {
    return s.Log_PurgePrevious || s.View_PurgePrevious || cache.ForcePurge;
}

// The day of the file's creation; unknown here, and an unknown day purges nothing.
DateTime CreatedAt(const CommonState &common, const std::string &path) {
    return common.FileCreated ? common.FileCreated(path) : 0;
}
std::optional<int> CreationDay(const CommonState &common, const std::string &path) {
    DateTime created = CreatedAt(common, path);
    return created > 0 ? std::optional<int>(DaySerial(created)) : std::nullopt;
}

// Today's spans in the timer: the current user's line of today gets an open span at now.
void FeedTodaySpans(CommonState &common, DocCache &cache, const LineKinds &k, std::string line, DateTime now,
                    const std::string &todayKey, bool hasTodayLine) {
    const std::string &currentUser = common.CurrentUser;
    size_t at = line.find(k.day);
    size_t eq = line.find('=', at);
    size_t firstEnd = line.find(")|", eq);
    if (firstEnd != eq + 13) // a damaged first span
        line.erase(eq + 1, firstEnd == npos ? npos : firstEnd + 2 - (eq + 1));
    TUserData data;
    data.Name = k.UserOf(line).value_or(std::string());
    std::string day = eq >= 5 ? line.substr(eq - 5, 5) : std::string();
    data.TodaySpans = day + line.substr(eq + 1);
    if (SameText(data.Name, currentUser) && SameText(k.DayKey(line), todayKey))
        data.TodaySpans += NewIntervalText(now).substr(5);
    data.TodaySpans = ReplaceAll("1.0000", ".9999", data.TodaySpans);
    if (!hasTodayLine) {
        data = TUserData{};
        data.Name = currentUser;
        data.TodaySpans = NewIntervalText(now);
    }
    cache.CurrentTodaySpans = data.TodaySpans;
    cache.CurrentUserData = data;
    int index = FindOrAddUser(cache, data, currentUser);
    cache.DocXData.Users[static_cast<size_t>(index)].TodaySpans = cache.CurrentTodaySpans;
}

bool ReadStore(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path,
               const FileStamp *stamp) {
    const Settings &settings = common.settings;
    const LineKinds k(settings.LinePrefix);
    const std::string expanded = UncForm(path);

    if (stamp) {
        cache.CurrentDoc.ModifiedDate = stamp->modified;
        if (stamp->checksum)
            cache.CurrentDoc.DocLastChecksum = stamp->checksum;
    }
    std::optional<std::string> bytes = store.Read(path);
    if (!bytes)
        return false;
    std::vector<std::string> read = KnownLines(common, k, *bytes, expanded, true);
    if (read.empty() && SplitLines(*bytes).empty())
        return false;
    KeepLongerDayLines(k.P, read);

    StringList lines(true); // identical lines collapse
    lines.AddAll(std::move(read));
    const std::string locationLine = k.location + expanded;
    if (lines.IndexOf(locationLine) < 0) {
        int bare = lines.IndexOf(k.bareLocation);
        if (bare >= 0)
            lines.Delete(bare);
        lines.Add(locationLine);
    }
    if (lines.IndexOf(k.end) < 0)
        lines.Add(k.end);

    // Purge pass between the location and the end line; a deletion leaves the location line where it is.
    const bool alwaysPurge = AlwaysPurge(settings, cache);
    const bool purgePrevious = PurgePrevious(settings, cache);
    const std::optional<int> creationDay = alwaysPurge ? CreationDay(common, path) : std::nullopt;
    const int location = lines.IndexOf(locationLine);
    for (int i = lines.IndexOf(k.end) - 1; i > location; --i) {
        const std::string &line = lines[i];
        const auto [kind, at] = k.KindAt(line);
        TUserData totals;
        if (kind == LineKind::Totals && !ReadUserTotals(std::string_view(line).substr(at), totals)) {
            continue;
        } else if (kind == LineKind::Totals && totals.EditSeconds == 0 && totals.ElapsedSeconds == 0) {
            lines.Delete(i);
        } else if (purgePrevious && kind == LineKind::Origin && FindText(line, expanded) == npos) {
            cache.PurgeApplied = true;
            lines.Delete(i);
        } else if (alwaysPurge && kind == LineKind::Day) {
            std::optional<int> serial = DaySerialOf(line);
            if (!serial)
                lines.Delete(i);
            else if (creationDay && *serial < *creationDay)
                cache.PurgeApplied = true; // WriteProps leaves it out
        }
    }

    // The entry: users and day lines start with an empty element.
    const bool timer = common.program == ProgramKind::Timer;
    const DateTime now = common.clock->Now();
    const std::string todayKey =
        timer ? k.day + common.CurrentUser + DaySerialText(DaySerial(now)) + "=" : std::string();
    bool hasTodayLine = false;
    if (timer)
        for (const std::string &line : lines.Lines())
            hasTodayLine = hasTodayLine || SameText(k.DayKey(line), todayKey);
    cache.DocXData.Users.assign(1, TUserData{});
    std::vector<std::string> dayLines(1);
    std::vector<std::string> marks;
    const int end = lines.IndexOf(k.end);
    for (int i = lines.IndexOf(locationLine) + 1; i < end; ++i) {
        const std::string &line = lines[i];
        const auto [kind, at] = k.KindAt(line);
        if (settings.Log_PurgePrevious && kind == LineKind::Origin &&
            !SameText(AfterEquals(line), expanded)) {
            cache.DocXData.Users.clear();
            return false; // another file's history: the next write starts a new one
        }
        if (kind == LineKind::Totals) {
            TUserData user;
            ParseUserTotalsLine(std::string_view(line).substr(at), user, cache, common.CurrentUser);
            FindOrAddUser(cache, user, common.CurrentUser);
        } else if (kind == LineKind::Day && line.find('=', at) != npos) { // a day line has a key
            dayLines.push_back(line);
            if (timer)
                FeedTodaySpans(common, cache, k, line, now, todayKey, hasTodayLine);
        } else if (kind == LineKind::Mark) {
            marks.push_back(line);
        }
    }

    TDocData doc = cache.CurrentDoc;
    std::vector<TUserData> users = cache.DocXData.Users;
    for (TUserData &u : users) { // what the timer counts from here on is the difference to these
        u.ReadEditSeconds = u.EditSeconds;
        u.ReadElapsedSeconds = u.ElapsedSeconds;
    }
    int index = StoreDocEntry(cache, doc, std::move(users), std::move(dayLines));
    if (index < 0)
        return false;
    TDocAndUsers &entry = cache.AllDocsArray[static_cast<size_t>(index)];
    entry.MarkLines = std::move(marks);
    cache.CurrentDocEditSeconds = entry.EditSeconds;
    cache.CurrentDocElapsedSeconds = entry.ElapsedSeconds;
    return true;
}

// The day's spans of a day line, "ddddd(.ssss-.eeee)|...".
std::string SpansOfDayLine(const std::string &line) {
    size_t eq = line.find('=');
    return eq == npos || eq < 5 ? std::string() : line.substr(eq - 5, 5) + line.substr(eq + 1);
}

std::string DayLineOf(const LineKinds &k, const std::string &user, const std::string &spans, int latency) {
    std::string text = NormalizeDayLine(spans, latency);
    return k.day + user + text.substr(0, 5) + "=" + text.substr(std::min<size_t>(5, text.size()));
}

// Recomputes a user's totals from the day lines that are written, after always purge dropped some.
void RecountFromDays(const Settings &settings, const std::vector<std::string> &dayLines, int64_t &edit,
                     int64_t &elapsed) {
    if (edit <= 0 || elapsed <= 0)
        return;
    double ratio = settings.RetainPercents ? double(edit) / double(elapsed) : 1.0;
    int64_t days = 0;
    for (const std::string &line : dayLines)
        days += Round(SumDaySpans(line) * 86400);
    elapsed = days;
    edit = Round(static_cast<double>(days) * ratio);
}

// The viewer: the plain lines of the entry's store, sorted, without the end line. Always purge
// empties the purged day lines in the entry and recounts the totals from the rest.
StringList BuildStoreLines(CommonState &common, DocCache &cache, TDocAndUsers &entry) {
    const Settings &settings = common.settings;
    const LineKinds k(settings.LinePrefix);
    const std::string expanded = UncForm(entry.Doc.FullPath);

    StringList list(true);
    list.Add(k.location + expanded);
    list.Add(k.origin + "=" + expanded);
    for (const TUserData &user : entry.Users)
        if (!user.Name.empty())
            list.Add(TotalsLine(k, user));

    const bool alwaysPurge = AlwaysPurge(settings, cache);
    const std::optional<int> creationDay = CreationDay(common, entry.Doc.FullPath);
    int purged = 0;
    for (std::string &line : entry.DayLines) {
        if (line.empty())
            continue;
        if (alwaysPurge) {
            std::optional<int> serial = DaySerialOf(line);
            if (!serial || (creationDay && *serial < *creationDay)) {
                line.clear();
                ++purged;
                continue;
            }
        }
        list.Add(line);
    }

    if (alwaysPurge && purged > 0) {
        entry.EditSeconds = 0;
        entry.ElapsedSeconds = 0;
        for (TUserData &user : entry.Users) {
            if (user.Name.empty())
                continue;
            int totalsAt = list.IndexOf(TotalsLine(k, user));
            if (totalsAt >= 0) {
                int64_t edit = user.EditSeconds, elapsed = user.ElapsedSeconds;
                std::vector<std::string> days;
                for (const std::string &line : list.Lines())
                    if (k.IsDay(line) && k.UserOf(line) == user.Name)
                        days.push_back(line);
                RecountFromDays(settings, days, edit, elapsed);
                user.EditSeconds = ClampSeconds(edit);
                user.ElapsedSeconds = ClampSeconds(elapsed);
                list.Delete(totalsAt);
                list.Add(TotalsLine(k, user));
            }
            entry.EditSeconds = AddSeconds(entry.EditSeconds, user.EditSeconds);
            entry.ElapsedSeconds = AddSeconds(entry.ElapsedSeconds, user.ElapsedSeconds);
        }
        Log(common, "    Removing time values before " +
                        FormatDateTime("mm/dd/yy", CreatedAt(common, entry.Doc.FullPath)));
    }
    return list;
}

// The viewer's write starts from the store as it is under the lock (a timer may have written it
// since the viewer read it): its users and day lines replace the entry's, then the purge runs.
StringList ViewerStoreLines(CommonState &common, DocCache &cache, TDocAndUsers &entry,
                            const std::optional<std::string> &current) {
    if (!current) {
        StringList list = BuildStoreLines(common, cache, entry);
        for (const std::string &mark : entry.MarkLines)
            list.Add(mark);
        return list;
    }
    const LineKinds k(common.settings.LinePrefix);
    std::vector<std::string> marks;
    entry.Users.assign(1, TUserData{});
    entry.DayLines.assign(1, std::string());
    for (std::string &line : KnownLines(common, k, *current, UncForm(entry.Doc.FullPath), false)) {
        switch (k.KindOf(line)) {
        case LineKind::Totals: {
            TUserData user;
            if (ReadUserTotals(k.FromMark(line), user) || !user.Name.empty())
                entry.Users.push_back(user);
            break;
        }
        case LineKind::Day:
            entry.DayLines.push_back(std::move(line));
            break;
        case LineKind::Mark:
            marks.push_back(std::move(line));
            break;
        default:
            break;
        }
    }
    SumUserTotals(entry);
    StringList list = BuildStoreLines(common, cache, entry);
    for (std::string &mark : marks)
        list.Add(std::move(mark));
    return list;
}

// One user whose lines a timer's write changes.
struct OwnedUser {
    std::string name;
    int64_t edit = 0, elapsed = 0;
    std::map<std::string, std::string> days; // day serial text -> united spans, of the days counted
};

OwnedUser &OwnerOf(std::vector<OwnedUser> &owned, const std::string &name) {
    for (OwnedUser &o : owned)
        if (SameText(o.name, name))
            return o;
    owned.push_back(OwnedUser{name, 0, 0, {}});
    return owned.back();
}
OwnedUser *FindOwner(std::vector<OwnedUser> &owned, const std::string &name) {
    for (OwnedUser &o : owned)
        if (SameText(o.name, name))
            return &o;
    return nullptr;
}

void AddSpans(std::map<std::string, std::string> &days, const std::string &spans) {
    if (spans.size() < 5)
        return;
    std::string &united = days[spans.substr(0, 5)];
    united = united.empty() ? spans : UniteDaySpans(united, spans);
}

// The timer's write: the store as it is under the lock, with the deltas added. Other users'
// lines stay as they are; the totals of a user with deltas are the stored ones plus the deltas;
// the day lines of the days a delta counted are the union of the stored and the counted spans.
// A pending delta whose id the store already records was added before and is skipped.
StringList MergeTimerLines(CommonState &common, const std::string &docPath,
                           const std::optional<std::string> &current, const std::vector<StoreDelta> &deltas,
                           const PendingDeltas &pending, bool alwaysPurge, StoreMerge &out) {
    const Settings &settings = common.settings;
    const LineKinds k(settings.LinePrefix);
    const std::string expanded = UncForm(docPath);
    std::vector<std::string> stored;
    if (current)
        stored = KnownLines(common, k, *current, expanded, false);

    std::vector<OwnedUser> owned;
    for (const StoreDelta &d : deltas)
        OwnerOf(owned, d.User);
    for (const StoreDelta &d : pending.Deltas)
        OwnerOf(owned, d.User);
    std::set<std::string> recorded; // pending ids the store holds, of the users written
    for (const std::string &line : stored)
        if (k.KindOf(line) == LineKind::Mark && FindOwner(owned, k.UserOf(line).value_or(std::string())))
            recorded.insert(AfterEquals(line));

    std::vector<std::string> newMarks;
    auto add = [&](const StoreDelta &d) {
        OwnedUser &o = OwnerOf(owned, d.User);
        o.edit += d.EditSeconds;
        o.elapsed += d.ElapsedSeconds;
        for (const std::string &spans : d.DaySpans)
            AddSpans(o.days, spans);
    };
    for (const StoreDelta &d : deltas)
        add(d);
    for (const StoreDelta &d : pending.Deltas) {
        out.storedIds.push_back(d.Id);
        if (recorded.count(d.Id))
            continue;
        add(d);
        newMarks.push_back(k.mark + d.User + "=" + d.Id);
    }
    for (const StoreDelta &d : pending.Included) {
        out.storedIds.push_back(d.Id);
        if (!recorded.count(d.Id) && FindOwner(owned, d.User))
            newMarks.push_back(k.mark + d.User + "=" + d.Id);
    }

    std::vector<std::string> written; // sorted once at the end
    written.push_back(k.location + expanded);
    written.push_back(k.origin + "=" + expanded);
    for (std::string &mark : newMarks)
        written.push_back(std::move(mark));
    const std::optional<int> creationDay = CreationDay(common, docPath);
    int purged = 0;
    std::map<std::string, std::vector<std::string>> ownedDays; // owner -> day lines written
    for (std::string &line : stored) {
        const LineKind kind = k.KindOf(line);
        std::optional<std::string> user = k.UserOf(line);
        if (!user)
            continue; // location, origin and end are written anew; a line without its "=" goes
        OwnedUser *o = FindOwner(owned, *user);
        if (o == nullptr) {
            written.push_back(std::move(line));
        } else if (kind == LineKind::Totals) {
            TUserData totals;
            ReadUserTotals(k.FromMark(line), totals);
            o->edit += totals.EditSeconds;
            o->elapsed += totals.ElapsedSeconds;
        } else if (kind == LineKind::Mark) {
            const std::string id = AfterEquals(line);
            if (pending.LiveIds.count(id)) // else its pending entry is gone: the mark has done its work
                written.push_back(std::move(line));
        } else if (std::optional<int> serial = DaySerialOf(line);
                   alwaysPurge && (!serial || (creationDay && *serial < *creationDay))) {
            ++purged;
        } else if (serial && o->days.count(line.substr(line.find('=') - 5, 5))) {
            AddSpans(o->days, SpansOfDayLine(line));
        } else {
            ownedDays[o->name].push_back(line);
            written.push_back(std::move(line));
        }
    }
    for (OwnedUser &o : owned) {
        std::vector<std::string> &lines = ownedDays[o.name];
        for (const auto &[day, spans] : o.days) {
            lines.push_back(DayLineOf(k, o.name, spans, settings.Latency));
            written.push_back(lines.back());
        }
        if (purged > 0)
            RecountFromDays(settings, lines, o.edit, o.elapsed);
        TUserData totals;
        totals.Name = o.name;
        totals.EditSeconds = ClampSeconds(o.edit);
        totals.ElapsedSeconds = ClampSeconds(o.elapsed);
        written.push_back(TotalsLine(k, totals));
        out.totals.push_back(totals);
    }
    if (purged > 0)
        Log(common,
            "    Removing time values before " + FormatDateTime("mm/dd/yy", CreatedAt(common, docPath)));
    StringList list(true);
    list.AddAll(std::move(written));
    return list;
}

// True when every line holding "P03?" holds it once, its first "=" comes after it and no two such
// lines share a day key: then no line holds another's key, and nothing collapses (most stores).
bool EachDayKeyOnce(const std::string &day, const std::vector<std::string> &lines) {
    std::vector<std::string_view> keys;
    for (const std::string &line : lines) {
        const size_t at = line.find(day);
        if (at == npos)
            continue;
        const size_t eq = line.find('=');
        if (eq == npos || eq < at + day.size() || line.find(day, at + 1) != npos)
            return false;
        keys.push_back(std::string_view(line).substr(at, eq - at + 1));
    }
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

} // namespace

// Every day line i (last to first) takes the last of the lines j (last to first) that contain
// its key (its text up to and including the first "=") and are at least as long as it was, i.e.
// the first such line of the list other than itself, else the first such line after it. When the
// key holds "P03?", a line can only contain it at an occurrence of "P03?", and a line with one
// occurrence contains it only when its own day key (from "P03?" to the next "=") is the key's; so
// the candidates are the lines with that day key and the few with more than one occurrence. A
// damaged line whose first "=" comes before "P03?" is compared with every line.
void KeepLongerDayLines(const std::string &prefix, std::vector<std::string> &lines) {
    const LineKinds k(prefix);
    if (EachDayKeyOnce(k.day, lines))
        return;
    auto occurrences = [&k](const std::string &line) {
        int n = 0;
        for (size_t at = line.find(k.day); at != npos && n < 2; at = line.find(k.day, at + 1))
            ++n;
        return n;
    };
    std::unordered_map<std::string, std::vector<size_t>> byKey; // lines with one occurrence
    std::set<size_t> several; // lines with more, and lines whose text changed to another key
    for (size_t i = 0; i < lines.size(); ++i) {
        int n = occurrences(lines[i]);
        if (n > 1)
            several.insert(i);
        else if (n == 1)
            byKey[k.FirstDayKey(lines[i])].push_back(i);
    }
    for (size_t i = lines.size(); i-- > 0;) {
        if (!k.HoldsDayMark(lines[i]))
            continue;
        const size_t eq = lines[i].find('=');
        if (eq == npos)
            continue; // an empty key is found nowhere
        const std::string key = lines[i].substr(0, eq + 1);
        const bool indexed = key.find(k.day) != npos;
        const size_t length = lines[i].size();
        std::optional<size_t> before, after;
        auto consider = [&](size_t j) {
            if (j == i || lines[j].size() < length || lines[j].find(key) == npos)
                return;
            std::optional<size_t> &slot = j < i ? before : after;
            if (!slot || j < *slot)
                slot = j;
        };
        if (!indexed) {
            for (size_t j = 0; j < lines.size(); ++j)
                consider(j);
        } else {
            if (auto it = byKey.find(k.FirstDayKey(lines[i])); it != byKey.end())
                for (size_t j : it->second)
                    consider(j);
            for (size_t j : several)
                consider(j);
        }
        std::optional<size_t> from = before ? before : after;
        if (!from)
            continue;
        lines[i] = lines[*from];
        if (!indexed || several.count(*from))
            several.insert(i);
    }
}

namespace {

// stamp: the document as opened for this read; none for a read that does not open it.
bool ReadPropsOf(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path,
                 bool exists, const FileStamp *stamp) {
    cache.PurgeApplied = false;
    cache.CurrentTodaySpans.clear();
    cache.CurrentUserData.TodaySpans.clear();
    cache.DocXData.Users.clear();
    TDocData doc;
    SetDocPathFields(path, doc);
    cache.DocXData.Doc = doc;
    cache.CurrentDoc = doc;
    if (!exists)
        return false;
    try {
        return ReadStore(common, store, cache, path, stamp);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

bool ReadProps(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path) {
    return ReadProps(common, store, cache, path, ReadFileStamp(path, 0));
}

bool ReadProps(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path,
               const std::optional<FileStamp> &stamp) {
    return ReadPropsOf(common, store, cache, path, stamp.has_value(), stamp ? &*stamp : nullptr);
}

bool ReadStoredProps(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path) {
    return ReadPropsOf(common, store, cache, path, TestMyFileExists(path), nullptr);
}

namespace {

// The current user, and a user of the entry whose seconds the timer counted under a name it no
// longer counts under ("Perform Task As" another name): every other user's totals are the store's.
bool CountedFor(const TUserData &u, const std::string &currentUser) {
    return !u.Name.empty() && (SameText(u.Name, currentUser) || u.EditSeconds != u.ReadEditSeconds ||
                               u.ElapsedSeconds != u.ReadElapsedSeconds);
}

} // namespace

std::vector<StoreDelta> EntryDeltas(const TDocAndUsers &entry, const std::string &currentUser) {
    std::vector<StoreDelta> deltas;
    for (const TUserData &u : entry.Users) {
        if (!CountedFor(u, currentUser))
            continue;
        StoreDelta d;
        d.User = u.Name;
        d.EditSeconds = int64_t(u.EditSeconds) - u.ReadEditSeconds;
        d.ElapsedSeconds = int64_t(u.ElapsedSeconds) - u.ReadElapsedSeconds;
        d.DaySpans = u.CountedDays;
        if (!u.TodaySpans.empty())
            d.DaySpans.push_back(u.TodaySpans);
        deltas.push_back(std::move(d));
    }
    return deltas;
}

void TakeEntryDeltas(TDocAndUsers &entry, const std::string &currentUser) {
    for (TUserData &u : entry.Users) {
        if (!CountedFor(u, currentUser))
            continue;
        u.ReadEditSeconds = u.EditSeconds;
        u.ReadElapsedSeconds = u.ElapsedSeconds;
        u.CountedDays.clear();
    }
}

bool HoldsTime(const StoreDelta &delta) {
    return delta.EditSeconds != 0 || delta.ElapsedSeconds != 0;
}

namespace {

// After a write, the entry's users hold what was written, and count on from there.
void TakeWrittenTotals(TDocAndUsers &entry, const std::vector<TUserData> &written) {
    entry.AwaitingStore = false; // a read under way is older than this write
    for (TUserData &u : entry.Users) {
        for (const TUserData &w : written) {
            if (u.Name.empty() || !SameText(u.Name, w.Name))
                continue;
            entry.EditSeconds = AddSeconds(entry.EditSeconds, int64_t{w.EditSeconds} - u.EditSeconds);
            entry.ElapsedSeconds =
                AddSeconds(entry.ElapsedSeconds, int64_t{w.ElapsedSeconds} - u.ElapsedSeconds);
            u.EditSeconds = u.ReadEditSeconds = w.EditSeconds;
            u.ElapsedSeconds = u.ReadElapsedSeconds = w.ElapsedSeconds;
            u.CountedDays.clear();
        }
    }
}

bool WriteLines(CommonState &common, StreamStore &store, SaltSource &salts, const std::string &docPath,
                const std::function<StringList(const std::optional<std::string> &)> &build) {
    Log(common, "  Saving Time Values for " + docPath);
    bool written = false;
    try {
        written = store.Update(docPath, [&](const std::optional<std::string> &current) {
            const StoredLines old = LoadStore(common.settings, current.value_or(std::string()));
            StringList list = build(HoldsOwnLines(old) ? current : std::nullopt);
            list.Add(LineKinds(common.settings.LinePrefix).end);
            EncipherLines(list, common.settings.PrivacyCode, salts);
            return std::optional<std::string>(PlaceOwnLines(old, list.Lines()));
        });
    } catch (const std::exception &) {
        written = false;
    }
    if (written)
        Log(common, "    Save succeeded - A\r\n\r\n");
    return written;
}

} // namespace

StoreMerge AddToStore(CommonState &common, StreamStore &store, SaltSource &salts, DocCache &cache,
                      const std::string &docPath, int index, const PendingSource &pending) {
    StoreMerge result;
    TDocAndUsers *entry = index >= 0 && static_cast<size_t>(index) < cache.AllDocsArray.size()
                              ? &cache.AllDocsArray[static_cast<size_t>(index)]
                              : nullptr;
    const std::vector<StoreDelta> deltas =
        entry ? EntryDeltas(*entry, common.CurrentUser) : std::vector<StoreDelta>();
    const bool alwaysPurge = AlwaysPurge(common.settings, cache);
    result.written =
        WriteLines(common, store, salts, docPath, [&](const std::optional<std::string> &current) {
            result = StoreMerge{};
            PendingDeltas held = pending ? pending() : PendingDeltas{};
            if (held.Abandoned)
                throw std::runtime_error("write given up"); // leaves the store as it was
            return MergeTimerLines(common, docPath, current, deltas, held, alwaysPurge, result);
        });
    if (result.written && entry)
        TakeWrittenTotals(*entry, result.totals);
    return result;
}

bool WriteProps(CommonState &common, StreamStore &store, SaltSource &salts, DocCache &cache, int index) {
    if (index < 0 || static_cast<size_t>(index) >= cache.AllDocsArray.size())
        return false;
    TDocAndUsers &entry = cache.AllDocsArray[static_cast<size_t>(index)];
    if (entry.Doc.FileName == kUnnamedDocument)
        return true;
    if (common.program == ProgramKind::Timer)
        return AddToStore(common, store, salts, cache, entry.Doc.FullPath, index, nullptr).written;
    return WriteLines(common, store, salts, entry.Doc.FullPath,
                      [&](const std::optional<std::string> &current) {
                          return ViewerStoreLines(common, cache, entry, current);
                      });
}

} // namespace wd
