// The spans of a day in text: a document user's day line ("ddddd(.ssss-.eeee)|...") and a session
// record's spans, written, joined, added up and merged in one place.
#pragma once

#include "platform/time/datetime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// The text before the next "|" (all of rest when there is none); rest loses it and the bar.
std::string_view CutNextField(std::string_view &rest);

// Day serial of now + an open span from now to now, "1.0000" written ".9999".
std::string NewIntervalText(DateTime now);
// Joins spans within latency seconds, drops empty and short spans (never the last two).
std::string NormalizeDayLine(std::string_view line, int latency);
// The spans of two texts of one day ("ddddd(.ssss-.eeee)|...") as one, overlapping spans joined;
// b when the days differ.
std::string UniteDaySpans(const std::string &a, const std::string &b);
// Sum of (end - start) over the spans after the first "=", in days.
double SumDaySpans(std::string_view line);

// user + day serial of now + "=" + "(" start fraction "-" end fraction ")|"
std::string SessionRecordText(std::string_view user, DateTime now, DateTime sessionStart,
                              DateTime sessionEnd);

// One line of Sessions.dat: user, day and the span texts "(.3750-.4167)|" in stored order.
struct SessionDayLine {
    std::string User;
    int DayNo = 0;
    std::vector<std::string> Spans;
};
std::optional<SessionDayLine> ParseSessionDayLine(std::string_view line);
// Adds the record's span to the day line of its user and day; a span that is already there is not
// added again. Returns the changed line, or nullopt when nothing changes.
std::optional<std::string> MergeSessionSpan(std::string_view dayLine, std::string_view record);

} // namespace wd
