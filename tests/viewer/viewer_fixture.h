// A viewer installation in a temporary folder: the program folder with Configure/SetUp.ini, the
// timer's folder with Configure/Wendrake.ini, a common folder, and the user's config and data
// folders; and a context pointed at it.
#pragma once

#include "platform/log/prompter.h"
#include "platform/time/clock.h"
#include "shared/history_line.h"
#include "support/test_support.h"
#include "viewer/main/core/viewer_context.h"

#include <functional>
#include <memory>
#include <string>

namespace wd::test {

struct ViewerInstall {
    ViewerInstall();
    void WriteSetup(const std::string &body);    // [Install] lines of SetUp.ini
    void WriteSettings(const std::string &body); // whole Wendrake.ini
    // A context for this installation (XDG folders of this process pointed here too).
    std::unique_ptr<ViewerContext> MakeContext(const Clock &clock, Prompter &prompter) const;

    TempDir dir;
    std::string bin, timer, common, config, data;
};

// A context that reads drawings' stores enciphered with privacyCode and lists ".dwg" files.
void UseDrawingsOf(ViewerContext &ctx, const std::string &privacyCode);

// Runs the event loop until done() holds or ten seconds have passed.
void SpinUntil(const std::function<bool()> &done);

// One user's spans on one day, as the history and session displays get them.
THistory HistoryItem(const std::string &user, int day, std::vector<std::string> spans);

} // namespace wd::test
