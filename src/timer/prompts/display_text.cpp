#include "timer/prompts/display_text.h"

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "shared/common_state.h"
#include "shared/doc_cache.h"
#include "shared/records.h"
#include "timer/front/this_tick.h"
#include "timer/state/session_state.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace wd {

namespace {
constexpr size_t kLongestShownPath = 72;

std::string TimesLines(long long edit, long long elapsed) {
    return "    Edit Time: " + FormatDaysTime(edit) + "    (" +
           FormatFloat("00", static_cast<double>(edit) / static_cast<double>(elapsed) * 100.0) + "%)\n" +
           "    Elapsed Time: " + FormatDaysTime(elapsed);
}

// The current document's part, else the last one shown (the second is set when it is new).
std::pair<std::string, std::optional<std::string>>
DocumentPart(const CommonState &common, const SessionState &session, const DocCache &c) {
    std::string part = session.LastDisplayText;
    if (part.empty())
        part = "No Document\n   Edit Time: \n   Elapsed Time: \n\n" + common.CurrentUser +
               "\n   Edit Time: \n   Elapsed Time: ";
    const bool current = c.CurrentDocIndex > -1 && c.CurrentUserIndex > -1 &&
                         c.CurrentDocIndex < static_cast<int>(c.AllDocsArray.size());
    if (!current || c.CurrentDocEditSeconds <= 0 || c.CurrentDocElapsedSeconds <= 0 ||
        c.CurrentUserEditSeconds <= 0 || c.CurrentUserElapsedSeconds <= 0)
        return {part, std::nullopt};
    const TDocData &doc = c.AllDocsArray[static_cast<size_t>(c.CurrentDocIndex)].Doc;
    const std::string docLine = FindText(doc.FullPath, "NoDocName - in Title") != std::string_view::npos
                                    ? "No Document"
                                    : ShortDisplayPath(doc.FullPath, doc.FileName);
    part = docLine + "\n" + TimesLines(c.CurrentDocEditSeconds, c.CurrentDocElapsedSeconds) + "\n\n" +
           common.CurrentUser + "\n" + TimesLines(c.CurrentUserEditSeconds, c.CurrentUserElapsedSeconds);
    return {part, part};
}

std::string DaySecondsText(double seconds) {
    return ElapsedText(seconds / 86400.0);
}
} // namespace

std::string ShortDisplayPath(const std::string &path, const std::string &fileName) {
    if (path.size() <= kLongestShownPath)
        return path;
    const size_t folderLength = path.size() >= fileName.size() ? path.size() - fileName.size() : 0;
    if (fileName.size() > kLongestShownPath)
        return path.substr(0, std::min<size_t>(30, folderLength)) + "..." + fileName.substr(0, 50);
    return path.substr(0, folderLength > 10 ? folderLength - 10 : 0) + "..." + fileName;
}

TimerDisplayText BuildTimerDisplayText(const CommonState &common, const SessionState &session,
                                       const DocCache &cache, const TickFront &tick) {
    const Settings &set = common.settings;
    auto [part, kept] = DocumentPart(common, session, cache);
    std::string text = part + "\n" + std::string(86, '_') +
                       "\n\nCurrent Session Elapsed Time:  " + ElapsedText(session.SessionLength);
    text = Trim(text);
    if (set.TaskPrompt) {
        if (session.TaskStart > 0)
            text += "\nCurrent Task: " + session.TaskName + "   (" + session.PerformAs + ") " +
                    ElapsedText(session.TaskElapsed);
        else
            text += "\nCurrent Task: None";
    }
    if (set.ExtendedDisplay) {
        text += "\nCurrent Idle Time:  " + DaySecondsText(tick.IdleSeconds);
        if (set.ActivityPrompt)
            text += "\nCurrent Activity Time:  " + ElapsedText(session.ActivityElapsed);
        else
            text += "\nActivity recording disabled";
    }
    return {std::move(text), std::move(kept)};
}

} // namespace wd
