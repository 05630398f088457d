/*
 * Prepares the session display's data: offers sample sessions when nothing is recorded and nothing
 * failed to read, drops lines without '=', builds the items of the calendar days and collects
 * their users. Users not active in the table are handed to addUser.
 */
#include "viewer/main/history/session_display.h"

#include "platform/settings/string_list.h"
#include "viewer/main/core/viewer_context.h"
#include "viewer/main/documents/history_logic.h"

namespace wd {

SessionData PrepareSessions(ViewerContext &ctx, int firstDay, int lastDay,
                            const std::function<double()> &random,
                            const std::function<void(const std::string &)> &addUser) {
    SessionData d;
    // Samples stand in for sessions not recorded yet, never for records that do not read (the
    // Session Report says which file failed).
    if (ctx.SessionLines.Empty() && ctx.SessionLinesUnreadable.empty()) {
        const MessageAnswer a = ctx.prompter->Ask(
            "Recorded data not found.", "Would you like to populate with sample data?\r"
                                        "Actual data will be available after a recorded session has closed.");
        if (a == MessageAnswer::Yes) {
            // Samples go into ctx.SessionLines, so later calls find lines and do not ask again.
            for (std::string &line : SampleSessionLines(firstDay, lastDay, ctx.common.CurrentUser, random))
                ctx.SessionLines.Add(std::move(line));
            d.samples = true;
        }
    }
    // Deleting from the end keeps the indexes still to visit valid.
    for (int i = ctx.SessionLines.Count() - 1; i >= 0; --i)
        if (ctx.SessionLines[i].find('=') == std::string::npos)
            ctx.SessionLines.Delete(i);
    d.items = SessionItems(ctx.SessionLines, firstDay, lastDay);
    d.users = HistoryUsers(d.items);
    for (const std::string &user : d.users)
        if (!user.empty() && !IsUserActive(ctx, user) && addUser)
            addUser(user);
    return d;
}

} // namespace wd
