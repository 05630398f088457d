// AccumulateDocumentTime: the second that has passed goes to the document and user of the
// previous tick, and the user's open span of today ends at this tick.
#include "timer/time_accounting.h"
#include "platform/format.h"
#include "platform/text.h"
#include "shared/day_spans.h"
#include "timer/analytics_writer.h"
#include "timer/doc_entries.h"
#include "timer/last_input.h"
#include "timer/timer_services.h"
#include "timer/timer_state.h"

#include <cmath>
#include <exception>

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

} // namespace

void AccumulateDocumentTime(TimerState &s, int docIndex, int userIndex) {
    TimerPrompts &prompts = *s.services.prompts;
    prompts.RefreshDisplays();
    const DateTime now = s.tick.TickTime;
    if (s.session.TaskStart > 0)
        s.session.TaskElapsed = now - s.session.TaskStart;
    if (docIndex == -1)
        return; // no document is current
    DocCache &c = s.cache;
    const Settings &set = s.common.settings;
    try {
        if (!ValidDocIndex(s.cache, docIndex))
            throw std::out_of_range("document index");
        TDocAndUsers &entry = DocEntry(s.cache, docIndex);
        // A user index lost with a removal or left from another entry: the user is found again.
        if (userIndex < 0 || userIndex >= static_cast<int>(entry.Users.size()) ||
            !SameText(entry.Users[static_cast<size_t>(userIndex)].Name, s.common.CurrentUser)) {
            userIndex = FindUserInDoc(c, docIndex, s.common.CurrentUser);
            if (userIndex < 0)
                return;
        }
        TUserData &user = entry.Users[static_cast<size_t>(userIndex)];
        const bool dayChanged = s.tick.LastTickTime > 0 && DaySerial(now) != DaySerial(s.tick.LastTickTime);
        if (!dayChanged && !user.TodaySpans.empty() &&
            !StartsWithText(user.TodaySpans, DaySerialText(DaySerial(now))))
            RetireStaleTodaySpans(entry, now,
                                  set); // a day line kept from an earlier day is stored, not extended
        // The working totals are those of the entry being charged, whatever was current before.
        c.CurrentUserEditSeconds = user.EditSeconds;
        c.CurrentUserElapsedSeconds = user.ElapsedSeconds;
        c.CurrentDocEditSeconds = entry.EditSeconds;
        c.CurrentDocElapsedSeconds = entry.ElapsedSeconds;
        c.CurrentTodaySpans = user.TodaySpans;

        const bool prohibit = set.ActivityPrompt && set.ProhibitActivityIncrementing;
        s.tick.IdleSeconds += 1;
        c.CurrentUserElapsedSeconds += 1;
        c.CurrentDocElapsedSeconds += 1;
        if (prohibit && s.session.ActivityElapsed * 86400.0 > set.ActivityTimer) {
            c.CurrentUserElapsedSeconds -= 1;
            c.CurrentDocElapsedSeconds -= 1;
        }
        const double lastInput = LastInputMs(now, s.services.desktop->IdleMilliseconds());
        if (IsNewInput(lastInput, s.tick.LastInputTick)) {
            s.tick.LastInputTick = lastInput;
            s.tick.IdleSeconds = 0;
        }
        s.records.UsageAnalytics.Mq4b += 1;
        if (s.tick.IdleSeconds < 15)
            s.records.UsageAnalytics.Mq4a += 1;
        if (s.tick.IdleSeconds <= set.IdleTimer) {
            if (set.ActivityPrompt && (s.session.ActivityElapsed == 0 || !prompts.ActivityWindowVisible()))
                s.session.ActivityStart = now;
            s.session.ActivityElapsed = 0;
            c.CurrentUserEditSeconds += 1;
            c.CurrentDocEditSeconds += 1;
            if (prohibit && prompts.ActivityWindowVisible()) {
                c.CurrentUserEditSeconds -= 1;
                c.CurrentDocEditSeconds -= 1;
            }
        }
        if (set.ActivityPrompt)
            s.session.ActivityElapsed = now - s.session.ActivityStart;

        user.EditSeconds = c.CurrentUserEditSeconds;
        user.ElapsedSeconds = c.CurrentUserElapsedSeconds;
        entry.EditSeconds = c.CurrentDocEditSeconds;
        entry.ElapsedSeconds = c.CurrentDocElapsedSeconds;

        c.CurrentTodaySpans = NextTodaySpans(s.tick, c.CurrentTodaySpans);
        user.TodaySpans = c.CurrentTodaySpans;
        c.CurrentUserData = user;

        if (set.ActivityPrompt && s.tick.IdleSeconds > set.IdleTimer + set.ActivityTimer)
            prompts.ShowActivityWindow();
    } catch (const std::exception &) {
        Log(s, "FindDocNameInArray D");
        c.CurrentDocIndex = FindDocNameInArray(c, s.tick.CurrentDocument);
        c.CurrentUserIndex = FindUserInDoc(c, c.CurrentDocIndex, s.common.CurrentUser);
    }
}

} // namespace wd
