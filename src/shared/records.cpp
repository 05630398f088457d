/*
 * Builds the pipe-separated lines of the task and activity record files, chooses where each record
 * file lies and how its readers break lines, and reads those lines back for the viewer. Writers
 * call TaskRecordLine or ActivityRecordLine, which store the start day as a day serial.
 * LoadRecordLines uses IsRecordLine to keep only deciphered lines that are records, sorted.
 * ParseTaskLine and ParseActivityLine read the leading text fields and hand the rest to
 * ReadLineTail. ReadLineTail also accepts older date forms through NormalizeLogDate and rounds
 * hours with RoundUpHours.
 */
#include "shared/records.h"

#include "platform/files/file_utils.h"
#include "platform/files/paths.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/history_line.h"
#include "shared/record_file.h"

#include <cmath>

namespace wd {

namespace {

// Bars plus one: "a|b|c" gives 3 and an empty text gives 1, so IsRecordLine compares the count
// with the fields the line builders write.
size_t CountFields(std::string_view s) {
    size_t n = 1;
    for (char c : s)
        n += c == '|';
    return n;
}

// Reads the next "|" field of rest and drops it with its "|".
std::string NextField(std::string_view &rest) {
    // Without a bar the whole rest is the field and rest becomes empty, so later calls return
    // empty fields.
    size_t bar = rest.find('|');
    std::string field(rest.substr(0, bar));
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return field;
}

// 31 December 9999: a larger day serial is no date.
constexpr long long kLastDaySerial = 2958465;

// Turns the marker that PrepareLogLine puts into empty fields back into an empty string.
std::string EmptyMark(std::string field) {
    return field == "*-*" ? std::string() : field;
}

// The fields after the leading text fields of a task or activity line.
template <typename Record> void ReadLineTail(std::string_view rest, int roundUpMinutes, Record &r) {
    // An empty first field (the marker) means the date is taken from the next field.
    std::string dateField = NextField(rest);
    if (dateField == "*-*")
        dateField = NextField(rest);
    // If a marker is still left, everything up to it is skipped. The 4 covers the three marker
    // characters and their bar, and the field after the marker is used as the date.
    if (size_t mark = rest.find("*-*"); mark != std::string_view::npos) {
        rest = mark + 4 <= rest.size() ? rest.substr(mark + 4) : std::string_view();
        dateField = NextField(rest);
    }
    long long serial = 0;
    // A digits-only field no larger than kLastDaySerial is a day serial as TaskRecordLine writes
    // it (for example "45000"). Any other text, such as "06/13/12", is read as an older date form
    // and may end up empty.
    if (IsDigits(dateField) && TryStrToInt(dateField, serial) && serial <= kLastDaySerial)
        r.Date = ShortDateText(static_cast<DateTime>(serial));
    else
        r.Date = NormalizeLogDate(dateField);
    // The begin time is the next field; everything left, bars included, is the elapsed text.
    r.BeginTime = NextField(rest);
    r.Elapsed = std::string(rest);
    auto elapsed = ParseShortTime(r.Elapsed);
    // An elapsed text that cannot be read leaves Hours and BeginDateTime at 0.
    if (!elapsed)
        return;
    // Elapsed is in days: "01:10:00" is about 0.0486 days, or 1.1667 hours, which rounds to 1.25
    // with 15 minutes.
    r.Hours = RoundUpHours(*elapsed * 24.0, roundUpMinutes);
    if (auto begin = ParseShortDateTime(r.Date + " " + r.BeginTime))
        r.BeginDateTime = *begin;
}

std::string PrepareLogLine(std::string_view line) {
    // An empty field "||" becomes "|*-*|", so EmptyMark and ReadLineTail can tell an empty field
    // apart.
    return ReplaceAll("||", "|*-*|", ReplaceAll("1.0000", ".9999", std::string(line)));
}

} // namespace

double RoundUpHours(double hours, int roundUpMinutes) {
    // Rounding to zero or negative minutes, and hours that are not positive, return the hours
    // unchanged.
    if (roundUpMinutes <= 0 || hours <= 0)
        return hours;
    double whole = std::trunc(hours);
    double fraction = hours - whole;
    double step = roundUpMinutes / 60.0;
    double up = 0;
    // The tolerance keeps a fraction that is a multiple already (1:15 with 15 minutes) from moving up.
    while (up < fraction - 1e-9)
        up += step;
    return whole + up;
}

// The top is used only when a regular file is there now; otherwise the path in "Session Log" is
// returned whether or not that file exists.
std::string RecordFilePath(std::string_view commonFileLocation, std::string_view fileName) {
    std::string top = JoinPath(commonFileLocation, fileName);
    if (IsRegularFile(top))
        return top;
    return JoinPath(JoinPath(commonFileLocation, kSessionLogFolder), fileName);
}

std::string RecordFilePath(std::string_view commonFileLocation, RecordKind kind) {
    switch (kind) {
    case RecordKind::Task:
        return RecordFilePath(commonFileLocation, kTasksFile);
    case RecordKind::Activity:
        return RecordFilePath(commonFileLocation, kActivityFile);
    case RecordKind::Session:
        break;
    }
    // Reached for Session through the break, and for any value outside the enum.
    return RecordFilePath(commonFileLocation, kSessionsFile);
}

std::string RecentDocsPath(std::string_view commonFileLocation) {
    return JoinPath(commonFileLocation, kRecentDocsFile);
}

std::string ElapsedText(double days) {
    // A negative or zero duration is shown as zero.
    return FormatDateTime("hh:nn:ss", days > 0 ? days : 0.0);
}

std::string TaskRecordLine(std::string_view performAs, std::string_view taskName, std::string_view taskInfo,
                           DateTime taskStart, double taskElapsed) {
    std::string line;
    // Any bar inside the arguments becomes one more field separator; a task line has six fields,
    // the minimum IsRecordLine asks of a task.
    line.append(performAs).append("|").append(taskName).append("|").append(taskInfo).append("|");
    line +=
        DaySerialText(DaySerial(taskStart)) + "|" + ShortTimeText(taskStart) + "|" + ElapsedText(taskElapsed);
    return line;
}

std::string ActivityRecordLine(std::string_view user, std::string_view activityText,
                               std::string_view activityInfo, DateTime activityStart,
                               double activityElapsed) {
    std::string line;
    // activityText carries its own "file|activity" bar, which gives the seven fields IsRecordLine
    // asks of an activity.
    line.append(user).append("|").append(activityText).append("|").append(activityInfo).append("|");
    line += DaySerialText(DaySerial(activityStart)) + "|" + ShortTimeText(activityStart) + "|" +
            ElapsedText(activityElapsed);
    return line;
}

LineBreaks RecordFileBreaks(RecordKind kind) {
    // Sessions.dat keeps CR LF because the viewer's StringList reader also ends lines at CR; the
    // other files end lines at LF only.
    return kind == RecordKind::Session ? LineBreaks::CrLf : LineBreaks::Lf;
}

bool IsRecordLine(RecordKind kind, std::string_view plain) {
    // Empty text, or text with control bytes, is never a record of any kind.
    if (plain.empty() || !IsPrintableText(plain))
        return false;
    switch (kind) {
    case RecordKind::Task:
        return CountFields(plain) >= 6;
    case RecordKind::Activity:
        return CountFields(plain) >= 7;
    case RecordKind::Session: {
        size_t eq = plain.find('=');
        // Five digits must come right before the first "=": "ab12345=x" passes, while "1234=x"
        // fails because eq is below 5.
        return eq != std::string_view::npos && eq >= 5 && IsDigits(plain.substr(eq - 5, 5));
    }
    }
    // Reached only for a value outside the enum.
    return false;
}

TTaskHistoryData ParseTaskLine(std::string_view line, int roundUpMinutes) {
    std::string prepared = PrepareLogLine(line);
    std::string_view rest = prepared;
    TTaskHistoryData r;
    r.User = EmptyMark(NextField(rest));
    r.Task = EmptyMark(NextField(rest));
    r.Info = EmptyMark(NextField(rest));
    ReadLineTail(rest, roundUpMinutes, r);
    return r;
}

TActivityHistoryData ParseActivityLine(std::string_view line, int roundUpMinutes) {
    std::string prepared = PrepareLogLine(line);
    std::string_view rest = prepared;
    TActivityHistoryData r;
    r.User = EmptyMark(NextField(rest));
    r.FileName = EmptyMark(NextField(rest));
    r.Activity = EmptyMark(NextField(rest));
    r.Info = EmptyMark(NextField(rest));
    ReadLineTail(rest, roundUpMinutes, r);
    return r;
}

std::string NormalizeLogDate(std::string_view text) {
    // Splits the trimmed text at "-", "/" or "." into exactly three digit parts of at most four
    // characters.
    std::string s = Trim(text);
    std::vector<std::string> parts;
    std::string part;
    for (char c : s) {
        if (c == '-' || c == '/' || c == '.') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    if (parts.size() != 3)
        return {};
    for (const auto &p : parts)
        if (!IsDigits(p) || p.size() > 4)
            return {};
    int year, month, day;
    // A four-digit first part means year-month-day; otherwise the order is month-day-year.
    if (parts[0].size() == 4) {
        year = std::stoi(parts[0]);
        month = std::stoi(parts[1]);
        day = std::stoi(parts[2]);
    } else {
        month = std::stoi(parts[0]);
        day = std::stoi(parts[1]);
        year = std::stoi(parts[2]);
        // A two-digit year below 50 falls in the 2000s ("06/13/12" gives 2012) and any other falls
        // in the 1900s ("1/2/75" gives 1975). A three-digit year is refused.
        if (parts[2].size() <= 2)
            year += year < 50 ? 2000 : 1900;
        else if (parts[2].size() != 4)
            return {};
    }
    // The day is checked against its month, so "2013-02-29" gives an empty result.
    if (month < 1 || month > 12 || day < 1 || year < 1 || year > 9999 || day > DaysInMonth(year, month))
        return {};
    return ShortDateText(EncodeDate(year, month, day));
}

StringList LoadRecordLines(const std::string &path, std::string_view privacyCode, RecordKind kind) {
    return LoadOwnLines(
        path, privacyCode, [kind](std::string_view plain) { return IsRecordLine(kind, plain); }, true);
}

StringList PruneRecentDocs(const StringList &fromFile, const StringList &recentDocsList,
                           DateTime oldestKept) {
    // Both lists are merged into one list, which is then pruned against the disk.
    StringList kept(true);
    for (const auto &path : fromFile.Lines())
        kept.Add(path);
    for (const auto &path : recentDocsList.Lines())
        kept.Add(path);
    // Walks backward so Delete(i) does not shift the entries still to be checked.
    for (int i = kept.Count() - 1; i >= 0; --i) {
        const std::string &path = kept[i];
        if (!TestMyFileExists(path) || GetFileModifiedDate(path) < oldestKept)
            kept.Delete(i);
    }
    return kept;
}

} // namespace wd
