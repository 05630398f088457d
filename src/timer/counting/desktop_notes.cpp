/*
 * Tells the user what the desktop cannot report to the timer. SayWhatTheDesktopCannotSee picks one
 * of two texts from the desktop's sight of the front window and adds any advice it offers;
 * SayIdleTimeUnknown uses a fixed text. Each text goes to the journal and the log, and is shown as
 * a notice when prompts exist. Flags in the tick and session state stop repeats.
 */
#include "timer/counting/desktop_notes.h"

#include "platform/log/journal.h"
#include "timer/front/neighbours.h"
#include "timer/state/timer_state.h"

#include <string>

namespace wd {

namespace {

constexpr const char *kIdleUnknown =
    "Wendrake cannot learn from this desktop how long the keyboard and mouse have been idle. Time "
    "in drawings is counted as elapsed time only, without edit time, and the Activity prompt does "
    "not open.";
constexpr const char *kX11Only =
    "Wendrake sees only X11 windows in this Wayland session. Time in programs shown as native "
    "Wayland windows is not charged to any drawing, and programs there are not tracked.";
constexpr const char *kNoFront =
    "Wendrake cannot learn which window is in front on this desktop. No time is charged to any "
    "drawing.";

void SayOnConsoleAndLog(TimerState &s, const std::string &text) {
    ReportToJournal(text);
    Log(s, text);
}

} // namespace

void SayWhatTheDesktopCannotSee(TimerState &s) {
    if (!s.services.desktop || s.tick.FrontUnseenSaid)
        return;
    const FrontSight front = s.services.desktop->Sight().Front;
    if (front == FrontSight::Every)
        return;
    std::string text = front == FrontSight::X11Only ? kX11Only : kNoFront;
    if (const std::string advice = s.services.desktop->FrontAdvice(); !advice.empty())
        text += " " + advice;
    s.tick.FrontUnseenSaid = true;
    SayOnConsoleAndLog(s, text);
    if (s.services.prompts)
        s.services.prompts->ShowNotice(text);
}

void SayIdleTimeUnknown(TimerState &s) {
    if (!s.tick.IdleUnknownSaid) {
        s.tick.IdleUnknownSaid = true;
        SayOnConsoleAndLog(s, kIdleUnknown);
    }
    // The notice has its own session flag, set only when prompts exist, so a later call that has
    // prompts can still show it.
    if (!s.session.IdleUnknownShown && s.services.prompts) {
        s.session.IdleUnknownShown = true;
        s.services.prompts->ShowNotice(kIdleUnknown);
    }
}

} // namespace wd
