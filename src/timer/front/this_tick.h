// The tick's own part of the timer's state: the time of this tick and the last, the windows and
// titles in front, the file names found in them and the input seen.
#pragma once

#include "platform/desktop/desktop.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"
#include "platform/time/datetime.h"

#include <string>

namespace wd {

struct TickFront {
    DateTime TickTime = 0;     // the one clock reading of this tick
    DateTime LastTickTime = 0; // TickTime of the previous tick; 0 before the first

    WindowId ThisParentWnd = 0;                            // the window in front as last seen
    WindowId ThisChildWnd = 0;                             // the document child of ThisParentWnd, 0 when none
    std::string ThisParentTitle, ThisChildTitle;           // lower case, for comparisons
    std::string ThisParentTitleShown, ThisChildTitleShown; // as shown: paths are cut from these
    std::string FileNameInParent, FileNameInChild;         // file names found in the two titles
    std::string FileNameUnderCur;                          // the file taken as the document in front
    std::string CurrentDocument;                           // full path of the document of the window
    bool FileAdded = false;                                // a recent source found a file ...
    std::string SkimmedPath;                               // ... and this is its path
    WindowId RecentWatchWnd = 0; // the window in front when the recent-document watch found SkimmedPath
    bool ExtensionsShownInTitles = true; // programs here show file extensions in their titles

    int IdleSeconds = 0;          // seconds since the last input while a document is current
    double LastInputTick = -1;    // last input time (ms) seen by the tick; -1 before the first
    double SecondsSinceInput = 0; // counted by the input sampler in steps of 0.1
    double LastSampledInputTick = -1;
    bool IdleUnknownSaid = false; // standard error and the log were told the idle time is unknown
    bool FrontUnseenSaid = false; // they were told which windows in front cannot be seen
};

// The tick's time inside a tick (one clock reading per tick), else the clock's.
inline DateTime TickTimeOrNow(const TickFront &tick, const Clock &clock) {
    return tick.TickTime > 0 ? tick.TickTime : clock.Now();
}

// Whether this tick's parent or child title holds the text; an empty text is in neither.
inline bool TitlesHold(const TickFront &tick, const std::string &part) {
    return !part.empty() &&
           (ContainsText(tick.ThisParentTitle, part) || ContainsText(tick.ThisChildTitle, part));
}

} // namespace wd
