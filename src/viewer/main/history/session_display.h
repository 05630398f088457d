// The session display's data: the sample offer when nothing was recorded, the lines of the
// calendar's days (through the day after the last) and the users met in them.
#pragma once

#include "shared/history_line.h"

#include <functional>
#include <string>
#include <vector>

namespace wd {

struct ViewerContext;

struct SessionData {
    std::vector<THistory> items;
    std::vector<std::string> users; // sorted, no repeats
    bool samples = false;           // sample lines were added now
};

inline constexpr const char *kSampleDataCaption = "No recorded data - viewing sample data";

// With SessionLines empty and Sessions.dat not unreadable, asks whether to fill them with samples
// (kept in memory only). Users met that are not Active users of the table are handed to addUser
// once each.
SessionData PrepareSessions(ViewerContext &ctx, int firstDay, int lastDay,
                            const std::function<double()> &random,
                            const std::function<void(const std::string &)> &addUser);

} // namespace wd
