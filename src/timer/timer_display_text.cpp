/*
 * Builds the timer display text from the current document's and user's totals, the session, the
 * task and, when extended, the idle and activity times. The document part falls back to the last
 * text shown whenever no positive totals are current.
 */
#include "timer/timer_display_text.h"

#include "platform/format.h"
#include "platform/text.h"
#include "shared/records.h"
#include "timer/timer_state.h"

#include <algorithm>

namespace wd {

namespace {
constexpr size_t kLongestShownPath = 72;

// Two lines of edit and elapsed time, with edit as a share of elapsed: 30 s of 120 s gives 25%.
// The only caller passes positive elapsed values.
std::string TimesLines(long long edit, long long elapsed) {
    return "    Edit Time: " + FormatDaysTime(edit) + "    (" +
           FormatFloat("00", static_cast<double>(edit) / static_cast<double>(elapsed) * 100.0) + "%)\n" +
           "    Elapsed Time: " + FormatDaysTime(elapsed);
}

// Returns LastDisplayText, or a blank template when nothing was shown yet, unless a document and
// user are current with all four totals above zero. In that case the part is rebuilt and kept in
// LastDisplayText for the ticks that follow.
std::string DocumentPart(TimerState &s) {
    std::string part = s.session.LastDisplayText;
    if (part.empty())
        part = "No Document\n   Edit Time: \n   Elapsed Time: \n\n" + s.common.CurrentUser +
               "\n   Edit Time: \n   Elapsed Time: ";
    const DocCache &c = s.cache;
    const bool current = c.CurrentDocIndex > -1 && c.CurrentUserIndex > -1 &&
                         c.CurrentDocIndex < static_cast<int>(c.AllDocsArray.size());
    if (!current || c.CurrentDocEditSeconds <= 0 || c.CurrentDocElapsedSeconds <= 0 ||
        c.CurrentUserEditSeconds <= 0 || c.CurrentUserElapsedSeconds <= 0)
        return part;
    const TDocData &doc = c.AllDocsArray[static_cast<size_t>(c.CurrentDocIndex)].Doc;
    // A path carrying this marker is shown as No Document instead of a shortened path.
    const std::string docLine = FindText(doc.FullPath, "NoDocName - in Title") != std::string_view::npos
                                    ? "No Document"
                                    : ShortDisplayPath(doc.FullPath, doc.FileName);
    part = docLine + "\n" + TimesLines(c.CurrentDocEditSeconds, c.CurrentDocElapsedSeconds) + "\n\n" +
           s.common.CurrentUser + "\n" + TimesLines(c.CurrentUserEditSeconds, c.CurrentUserElapsedSeconds);
    s.session.LastDisplayText = part;
    return part;
}

std::string DaySecondsText(double seconds) {
    return ElapsedText(seconds / 86400.0);
}
} // namespace

// Example: an 80-character path with a 20-character file name keeps the first 50 of its 60 folder
// characters, then "..." and the name. A file name over 72 characters keeps at most 30 folder
// characters and the name's first 50.
std::string ShortDisplayPath(const std::string &path, const std::string &fileName) {
    if (path.size() <= kLongestShownPath)
        return path;
    const size_t folderLength = path.size() >= fileName.size() ? path.size() - fileName.size() : 0;
    if (fileName.size() > kLongestShownPath)
        return path.substr(0, std::min<size_t>(30, folderLength)) + "..." + fileName.substr(0, 50);
    return path.substr(0, folderLength > 10 ? folderLength - 10 : 0) + "..." + fileName;
}

std::string BuildTimerDisplayText(TimerState &s) {
    const Settings &set = s.common.settings;
    std::string text = DocumentPart(s) + "\n" + std::string(86, '_') +
                       "\n\nCurrent Session Elapsed Time:  " + ElapsedText(s.session.SessionLength);
    text = Trim(text);
    if (set.TaskPrompt) {
        if (s.session.TaskStart > 0)
            text += "\nCurrent Task: " + s.session.TaskName + "   (" + s.session.PerformAs + ") " +
                    ElapsedText(s.session.TaskElapsed);
        else
            text += "\nCurrent Task: None";
    }
    if (set.ExtendedDisplay) {
        // Idle time is counted in seconds and converted to days for ElapsedText.
        text += "\nCurrent Idle Time:  " + DaySecondsText(s.tick.IdleSeconds);
        if (set.ActivityPrompt)
            text += "\nCurrent Activity Time:  " + ElapsedText(s.session.ActivityElapsed);
        else
            text += "\nActivity recording disabled";
    }
    return text;
}

} // namespace wd
