// The viewer's question box: a warning or information question with an optional check box and
// an optional Help button, and where help topics live.
#pragma once

#include "viewer/main/core/viewer_context.h"

#include <string>

namespace wd {

// The caption of the viewer's own messages (reports, sheets, scripts, text exports).
inline constexpr const char *kViewerMessageCaption = "Wendrake Viewer Message.";

struct CustomBoxResult {
    bool result = false;  // OK or Yes
    bool checked = false; // the check box, when there is one
};

// With CheckBoxText "Username and Email are Correct" the box has OK only and the result is the
// check box's state. Callers decide what the answer and the check box change.
CustomBoxResult MakeCustomMessageBox(ViewerContext &ctx, const std::string &caption, const std::string &text,
                                     const std::string &checkBoxText, const std::string &helpTopic);

// The Help folder beside the program.
std::string HelpFolderPath(const std::string &programFolder);
// The page of a help topic ("Options05.htm" or "::/Options05.htm") in the Help folder beside
// the program.
std::string HelpTopicPath(const std::string &programFolder, const std::string &topic);

} // namespace wd
