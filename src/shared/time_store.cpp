#include "shared/time_store.h"

#include "platform/file_utils.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/string_list.h"
#include "platform/text.h"

#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace wd {

namespace {

constexpr size_t npos = std::string_view::npos;

// The line kinds, each behind the line prefix P.
struct LineKinds {
    explicit LineKinds(const std::string &prefix)
        : P(prefix), location(P + "00="), bareLocation(P + "00"), origin(P + "01?OrigName"),
          oldTotals(P + "02"), totals(P + "02?"), day(P + "03?"), end(P + "99") {}
    std::string P, location, bareLocation, origin, oldTotals, totals, day, end;

    bool IsTotals(std::string_view line) const { return line.find(totals) != npos; }
    bool IsDay(std::string_view line) const { return line.find(day) != npos; }
    bool IsOrigin(std::string_view line) const { return line.find(origin) != npos; }
    bool IsLocationOrOrigin(std::string_view line) const {
        return line.find(location) != npos || IsOrigin(line);
    }
    bool IsKnown(std::string_view line) const {
        return line.find(location) != npos || IsOrigin(line) || IsTotals(line) || IsDay(line) ||
               line.find(end) != npos;
    }
    // "P03?" + user + day + "=", or empty when the line has none.
    std::string DayKey(std::string_view line) const {
        size_t at = line.find(day);
        size_t eq = at == npos ? npos : line.find('=', at);
        return eq == npos ? std::string() : std::string(line.substr(at, eq - at + 1));
    }
    // The user of a totals line (between "02?" and "=") or of a day line (between "03?" and the
    // five day digits); nullopt for other lines.
    std::optional<std::string> UserOf(std::string_view line) const {
        for (const std::string *kind : {&totals, &day}) {
            size_t at = line.find(*kind);
            size_t eq = at == npos ? npos : line.find('=', at);
            if (eq == npos)
                continue;
            size_t from = at + kind->size();
            size_t to = kind == &day ? eq - std::min<size_t>(5, eq - from) : eq;
            return std::string(line.substr(from, to - from));
        }
        return std::nullopt;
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

// The deciphered lines of a store, old totals lines converted and lines of no known kind
// dropped (logged). ComparePath drops location and origin lines of another path.
std::vector<std::string> KnownLines(CommonState &common, const LineKinds &k, const std::string &bytes,
                                    const std::string &expandedPath, bool logDrops) {
    StringList list;
    list.SetText(bytes);
    DecipherLines(list, common.settings.PrivacyCode, false);
    std::vector<std::string> lines = list.Lines();
    std::vector<char> dropped(lines.size(), 0);
    for (size_t i = lines.size(); i-- > 0;) {
        std::string &line = lines[i];
        size_t old = line.find(k.oldTotals);
        if (old != npos && line.find('?') == npos)
            line.insert(old + k.oldTotals.size(), "?");
        bool keep = k.IsKnown(line);
        if (keep && k.IsLocationOrOrigin(line) && FindText(line, expandedPath) == npos &&
            common.settings.ComparePath && !SameText(UncForm(AfterEquals(line)), expandedPath))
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
std::optional<int> CreationDay(const std::string &path) {
    DateTime created = GetFileCreationDate(path);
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

bool ReadStore(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path) {
    const Settings &settings = common.settings;
    const LineKinds k(settings.LinePrefix);
    const std::string expanded = UncForm(path);

    cache.CurrentDoc.ModifiedDate = GetFileModifiedDate(path);
    if (uint32_t sum = GetCheckSum(path))
        cache.CurrentDoc.DocLastChecksum = sum;
    std::optional<std::string> bytes = store.Read(path);
    if (!bytes)
        return false;
    std::vector<std::string> read = KnownLines(common, k, *bytes, expanded, true);
    if (read.empty() && SplitLines(*bytes).empty())
        return false;
    KeepLongerDayLines(k.P, read);

    StringList lines(true); // identical lines collapse
    for (std::string &line : read)
        lines.Add(std::move(line));
    const std::string locationLine = k.location + expanded;
    if (lines.IndexOf(locationLine) < 0) {
        int bare = lines.IndexOf(k.bareLocation);
        if (bare >= 0)
            lines.Delete(bare);
        lines.Add(locationLine);
    }
    if (lines.IndexOf(k.end) < 0)
        lines.Add(k.end);

    // Purge pass between the location and the end line.
    const bool alwaysPurge = AlwaysPurge(settings, cache);
    const std::optional<int> creationDay = CreationDay(path);
    for (int i = lines.IndexOf(k.end) - 1; i > lines.IndexOf(locationLine); --i) {
        const std::string &line = lines[i];
        TUserData totals;
        if (k.IsTotals(line) && !ReadUserTotals(line, totals)) {
            continue;
        } else if (k.IsTotals(line) && totals.EditSeconds == 0 && totals.ElapsedSeconds == 0) {
            lines.Delete(i);
        } else if (PurgePrevious(settings, cache) && k.IsOrigin(line) && FindText(line, expanded) == npos) {
            cache.PurgeApplied = true;
            lines.Delete(i);
        } else if (alwaysPurge && k.IsDay(line)) {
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
    const std::string todayKey = k.day + common.CurrentUser + DaySerialText(DaySerial(now)) + "=";
    bool hasTodayLine = false;
    for (const std::string &line : lines.Lines())
        hasTodayLine = hasTodayLine || SameText(k.DayKey(line), todayKey);
    cache.DocXData.Users.assign(1, TUserData{});
    std::vector<std::string> dayLines(1);
    const int end = lines.IndexOf(k.end);
    for (int i = lines.IndexOf(locationLine) + 1; i < end; ++i) {
        const std::string &line = lines[i];
        if (settings.Log_PurgePrevious && k.IsOrigin(line) && !SameText(AfterEquals(line), expanded)) {
            cache.DocXData.Users.clear();
            return false; // another file's history: the next write starts a new one
        }
        if (k.IsTotals(line)) {
            TUserData user;
            ParseUserTotalsLine(line, user, cache, common.CurrentUser);
            FindOrAddUser(cache, user, common.CurrentUser);
        } else if (k.IsDay(line) && line.find('=', line.find(k.day)) != npos) {
            dayLines.push_back(line);
            if (timer)
                FeedTodaySpans(common, cache, k, line, now, todayKey, hasTodayLine);
        }
    }

    TDocData doc = cache.CurrentDoc;
    std::vector<TUserData> users = cache.DocXData.Users;
    int index = StoreDocEntry(cache, doc, users, dayLines);
    if (index < 0)
        return false;
    const TDocAndUsers &entry = cache.AllDocsArray[static_cast<size_t>(index)];
    cache.CurrentDocEditSeconds = entry.EditSeconds;
    cache.CurrentDocElapsedSeconds = entry.ElapsedSeconds;
    return true;
}

// The plain lines of the entry's store, sorted, without the end line.
StringList BuildStoreLines(CommonState &common, DocCache &cache, TDocAndUsers &entry,
                           const std::optional<std::string> &current, bool keepOthers) {
    const Settings &settings = common.settings;
    const LineKinds k(settings.LinePrefix);
    const std::string &currentUser = common.CurrentUser;
    const std::string expanded = UncForm(entry.Doc.FullPath);
    // Whose lines come from the entry; in the timer the others' lines come from the store.
    // Users are found ignoring case, so the current user's lines are those of any case of the name.
    auto fromEntry = [&](const std::string &name) { return !keepOthers || SameText(name, currentUser); };

    StringList list(true);
    list.Add(k.location + expanded);
    list.Add(k.origin + "=" + expanded);
    std::string replacedKey; // the current user's day line that today's spans replace
    for (const TUserData &user : entry.Users) {
        if (user.Name.empty() || !fromEntry(user.Name))
            continue;
        list.Add(TotalsLine(k, user));
        if (user.TodaySpans.empty())
            continue;
        std::string spans = NormalizeDayLine(user.TodaySpans, settings.Latency);
        std::string line =
            k.day + user.Name + spans.substr(0, 5) + "=" + spans.substr(std::min<size_t>(5, spans.size()));
        list.Add(line);
        if (SameText(user.Name, currentUser))
            replacedKey = k.DayKey(line);
    }

    const bool alwaysPurge = AlwaysPurge(settings, cache);
    const std::optional<int> creationDay = CreationDay(entry.Doc.FullPath);
    int purged = 0;
    for (std::string &line : entry.DayLines) {
        if (line.empty() || !fromEntry(k.UserOf(line).value_or(std::string())))
            continue;
        if (alwaysPurge) {
            std::optional<int> serial = DaySerialOf(line);
            if (!serial || (creationDay && *serial < *creationDay)) {
                line.clear();
                ++purged;
                continue;
            }
        }
        if (replacedKey.empty() || !SameText(k.DayKey(line), replacedKey))
            list.Add(line);
    }

    if (keepOthers && current) {
        for (std::string &line : KnownLines(common, k, *current, expanded, false)) {
            std::optional<std::string> user = k.UserOf(line);
            if (user && !SameText(*user, currentUser))
                list.Add(std::move(line));
        }
    }

    if (alwaysPurge && purged > 0) {
        // Totals from the day lines that are written.
        entry.EditSeconds = 0;
        entry.ElapsedSeconds = 0;
        for (TUserData &user : entry.Users) {
            if (user.Name.empty())
                continue;
            int totalsAt = list.IndexOf(TotalsLine(k, user));
            if (user.EditSeconds > 0 && user.ElapsedSeconds > 0 && totalsAt >= 0 && fromEntry(user.Name)) {
                double ratio = settings.RetainPercents ? double(user.EditSeconds) / user.ElapsedSeconds : 1.0;
                long long elapsed = 0;
                for (const std::string &line : list.Lines())
                    if (k.IsDay(line) && k.UserOf(line) == user.Name)
                        elapsed += Round(SumDaySpans(line) * 86400);
                user.ElapsedSeconds = static_cast<int32_t>(elapsed);
                user.EditSeconds = static_cast<int32_t>(Round(static_cast<double>(elapsed) * ratio));
                list.Delete(totalsAt);
                list.Add(TotalsLine(k, user));
            }
            entry.EditSeconds += user.EditSeconds;
            entry.ElapsedSeconds += user.ElapsedSeconds;
        }
        Log(common, "    Removing time values before " +
                        FormatDateTime("mm/dd/yy", GetFileCreationDate(entry.Doc.FullPath)));
    }
    return list;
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
            byKey[k.DayKey(lines[i])].push_back(i);
    }
    for (size_t i = lines.size(); i-- > 0;) {
        if (!k.IsDay(lines[i]))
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
            if (auto it = byKey.find(k.DayKey(lines[i])); it != byKey.end())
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

bool ReadProps(CommonState &common, StreamStore &store, DocCache &cache, const std::string &path) {
    cache.PurgeApplied = false;
    cache.CurrentTodaySpans.clear();
    cache.CurrentUserData.TodaySpans.clear();
    cache.DocXData.Users.clear();
    TDocData doc;
    SetDocPathFields(path, doc);
    cache.DocXData.Doc = doc;
    cache.CurrentDoc = doc;
    if (!TestMyFileExists(path))
        return false;
    try {
        return ReadStore(common, store, cache, path);
    } catch (const std::exception &) {
        return false;
    }
}

bool WriteProps(CommonState &common, StreamStore &store, SaltSource &salts, DocCache &cache, int index) {
    if (index < 0 || static_cast<size_t>(index) >= cache.AllDocsArray.size())
        return false;
    TDocAndUsers &entry = cache.AllDocsArray[static_cast<size_t>(index)];
    if (entry.Doc.FileName == kUnnamedDocument)
        return true;
    Log(common, "  Saving Time Values for " + entry.Doc.FullPath);
    const bool keepOthers = common.program == ProgramKind::Timer;
    bool written = false;
    try {
        written = store.Update(entry.Doc.FullPath, [&](const std::optional<std::string> &current) {
            StringList list = BuildStoreLines(common, cache, entry, current, keepOthers);
            list.Add(LineKinds(common.settings.LinePrefix).end);
            EncipherLines(list, common.settings.PrivacyCode, salts);
            return std::optional<std::string>(list.Text());
        });
    } catch (const std::exception &) {
        written = false;
    }
    if (written)
        Log(common, "    Save succeeded - A\r\n\r\n");
    return written;
}

} // namespace wd
