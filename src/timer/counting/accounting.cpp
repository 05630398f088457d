// AccumulateDocumentTime: the second that has passed goes to the document and user of the
// previous tick, and the user's open span of today ends at this tick.
#include "timer/counting/accounting.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/day_spans.h"
#include "timer/counting/desktop_notes.h"
#include "timer/front/last_input.h"
#include "timer/front/neighbours.h"
#include "timer/records/analytics.h"
#include "timer/state/timer_state.h"
#include "timer/store/entries.h"

#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

namespace wd {

namespace {

// Start fraction of the last span of a span text ("...(.3750-.4167)|"), or -1.
double OpenSpanStart(const std::string &spans) {
    size_t open = spans.rfind('(');
    if (open == std::string::npos || open + 6 > spans.size())
        return -1;
    auto value = ParseFloat(spans.substr(open + 1, 5));
    return value ? *value : -1;
}

// The user's spans after this second: the open span ends now; a new day line, a new span after
// a pause of ticks or a clock set back; at the first tick of a new day the open span ends with
// the old day.
std::string NextTodaySpans(const TickFront &tick, std::string spans) {
    const DateTime now = tick.TickTime;
    const bool hadTick = tick.LastTickTime > 0;
    const bool dayChanged = hadTick && DaySerial(now) != DaySerial(tick.LastTickTime);
    if (spans.empty())
        return NewIntervalText(now);
    spans = ReplaceAll("1.0000", ".9999", spans);
    if (spans.size() < 7 + 5)
        return NewIntervalText(now);
    const std::string nowText = DayFractionText(Frac(now));
    const bool gap = hadTick && std::fabs(now - tick.LastTickTime) * 86400.0 > kTickGapSeconds;
    // The old day's span ends with that day, or at its last tick after a pause or when the clock
    // went back into the day before.
    if (dayChanged)
        return gap || now < tick.LastTickTime ? spans : spans.substr(0, spans.size() - 7) + ".9999)|";
    if (!StartsWithText(spans, DaySerialText(DaySerial(now))))
        return NewIntervalText(now); // the old day's line was retired; a new one starts
    // Fractions have four decimals: a start rounded up may stand up to half a unit after now.
    const double start = OpenSpanStart(spans);
    const bool backwards = start < 0 || Frac(now) < start - 0.00006;
    if (gap || backwards)
        return spans + "(" + nowText + "-" + nowText + ")|";
    return spans.substr(0, spans.size() - 7) + nowText + ")|";
}

// How the second counts: as elapsed time (unless the activity prompt holds it back) and as edit
// time (when input came recently enough).
struct SecondKind {
    bool elapsed = true;
    bool edit = false;
};

// The idle count of this tick: one more second, or none since an input the desktop reported.
void CountIdleSecond(TickFront &tick, double lastInputMs) {
    tick.IdleSeconds += 1;
    if (IsNewInput(lastInputMs, tick.LastInputTick)) {
        tick.LastInputTick = lastInputMs;
        tick.IdleSeconds = 0;
    }
}

// A second whose idle time the desktop cannot tell: elapsed time only, unless the activity prompt
// already holds elapsed time back; the idle count and the activity clock stand still.
SecondKind CountUnknownIdle(const SessionState &session, const Settings &set) {
    SecondKind kind;
    const bool prohibit = set.ActivityPrompt && set.ProhibitActivityIncrementing;
    kind.elapsed = !(prohibit && session.ActivityElapsed * 86400.0 > set.ActivityTimer);
    return kind;
}

// The activity prompt's clock after this second, and how the second counts. While the prompt
// forbids counting, a pending activity stops the elapsed time and an open prompt the edit time.
SecondKind CountActivity(SessionState &session, const Settings &set, DateTime now, int idleSeconds,
                         bool activityWindowVisible) {
    SecondKind kind;
    const bool prohibit = set.ActivityPrompt && set.ProhibitActivityIncrementing;
    if (prohibit && session.ActivityElapsed * 86400.0 > set.ActivityTimer)
        kind.elapsed = false;
    if (idleSeconds <= set.IdleTimer) {
        if (set.ActivityPrompt && (session.ActivityElapsed == 0 || !activityWindowVisible))
            session.ActivityStart = now;
        session.ActivityElapsed = 0;
        kind.edit = !(prohibit && activityWindowVisible);
    }
    if (set.ActivityPrompt)
        session.ActivityElapsed = now - session.ActivityStart;
    return kind;
}

// The user charged in entry docIndex: userIndex when it still names the current user, else that
// user found again (a user index lost with a removal or left from another entry); -1 when absent.
int ChargedUser(DocCache &c, int docIndex, int userIndex, const std::string &currentUser) {
    if (!ValidDocIndex(c, docIndex))
        throw std::out_of_range("document index");
    const TDocAndUsers &entry = DocEntry(c, docIndex);
    if (userIndex >= 0 && userIndex < static_cast<int>(entry.Users.size()) &&
        SameText(entry.Users[static_cast<size_t>(userIndex)].Name, currentUser))
        return userIndex;
    return FindUserInDoc(c, docIndex, currentUser);
}

// Adds the second to the entry and its user and stretches the user's open span of today. The
// working totals are those of the entry being charged, whatever was current before.
void ChargeSecond(DocCache &c, int docIndex, int userIndex, const TickFront &tick, const Settings &set,
                  SecondKind kind) {
    const DateTime now = tick.TickTime;
    TDocAndUsers &entry = DocEntry(c, docIndex);
    TUserData &user = entry.Users[static_cast<size_t>(userIndex)];
    const bool dayChanged = tick.LastTickTime > 0 && DaySerial(now) != DaySerial(tick.LastTickTime);
    // A day line kept from an earlier day is stored, not extended.
    if (!dayChanged && !user.TodaySpans.empty() &&
        !StartsWithText(user.TodaySpans, DaySerialText(DaySerial(now))))
        RetireStaleTodaySpans(entry, now, set);
    const int elapsed = kind.elapsed ? 1 : 0;
    const int edit = kind.edit ? 1 : 0;
    c.CurrentUserElapsedSeconds = AddSeconds(user.ElapsedSeconds, elapsed);
    c.CurrentDocElapsedSeconds = AddSeconds(entry.ElapsedSeconds, elapsed);
    c.CurrentUserEditSeconds = AddSeconds(user.EditSeconds, edit);
    c.CurrentDocEditSeconds = AddSeconds(entry.EditSeconds, edit);
    user.EditSeconds = c.CurrentUserEditSeconds;
    user.ElapsedSeconds = c.CurrentUserElapsedSeconds;
    entry.EditSeconds = c.CurrentDocEditSeconds;
    entry.ElapsedSeconds = c.CurrentDocElapsedSeconds;
    c.CurrentTodaySpans = NextTodaySpans(tick, user.TodaySpans);
    user.TodaySpans = c.CurrentTodaySpans;
    c.CurrentUserData = user;
}

} // namespace

// The second's stages, each changing its own part: the task clock (session), the idle count
// (tick), the activity clock (session), the usage counters (records) and the charge (cache).
void AccumulateDocumentTime(TimerState &s, int docIndex, int userIndex) {
    TimerPrompts &prompts = *s.services.prompts;
    prompts.RefreshDisplays();
    const DateTime now = s.tick.TickTime;
    if (s.session.TaskStart > 0)
        s.session.TaskElapsed = now - s.session.TaskStart;
    if (docIndex == -1)
        return; // no document is current
    const Settings &set = s.common.settings;
    try {
        userIndex = ChargedUser(s.cache, docIndex, userIndex, s.common.CurrentUser);
        if (userIndex < 0) {
            // The timer counts under another name since the entry was made ("Perform Task As"):
            // the name counts beside the one before in the same entry.
            AddCurrentUserToEntry(s.cache, docIndex, s.common.CurrentUser, now);
            userIndex = FindUserInDoc(s.cache, docIndex, s.common.CurrentUser);
            if (userIndex < 0)
                return;
        }
        const std::optional<uint64_t> idle = s.services.desktop->IdleMilliseconds();
        if (!idle) {
            SayIdleTimeUnknown(s);
            s.records.UsageAnalytics.Mq4b += 1;
            ChargeSecond(s.cache, docIndex, userIndex, s.tick, set, CountUnknownIdle(s.session, set));
            return;
        }
        CountIdleSecond(s.tick, LastInputMs(now, *idle));
        const SecondKind kind =
            CountActivity(s.session, set, now, s.tick.IdleSeconds, prompts.ActivityWindowVisible());
        s.records.UsageAnalytics.Mq4b += 1;
        if (s.tick.IdleSeconds < 15)
            s.records.UsageAnalytics.Mq4a += 1;
        ChargeSecond(s.cache, docIndex, userIndex, s.tick, set, kind);
        if (set.ActivityPrompt && s.tick.IdleSeconds > set.IdleTimer + set.ActivityTimer)
            prompts.ShowActivityWindow();
    } catch (const std::exception &) {
        DocCache &c = s.cache;
        Log(s, "FindDocNameInArray D");
        c.CurrentDocIndex = FindDocNameInArray(c, s.tick.CurrentDocument);
        c.CurrentUserIndex = FindUserInDoc(c, c.CurrentDocIndex, s.common.CurrentUser);
    }
}

} // namespace wd
