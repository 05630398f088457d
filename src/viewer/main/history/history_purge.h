// The history display's offer to purge a document's history older than the file, and the purge:
// the entry written back with the purge forced, then read again.
#pragma once

#include "viewer/main/core/viewer_context.h"

#include <string>

namespace wd {

inline constexpr const char *kPurgeCaption = "Wendrake Message";
inline constexpr const char *kPurgeCheckBox = "Do not ask again.";
inline constexpr const char *kPurgeHelpTopic = "::/Options01.htm";

struct PurgeOfferState {
    bool boxOpen = false;       // a "Wendrake Message" box is showing
    bool fileFocused = false;   // a file is focused in the file list
    bool olderThanFile = false; // the first day lies before the file's creation day
    bool failedBefore = false;  // a purge of this document could not be written this run
    bool promptEnabled = false; // PurgePromptEnabled
    bool allFilesView = false;  // the explorer view is "All Files"
    bool forcePurge = false;    // ForcePurge
    bool purgeOutdated = false; // the options page's "Purge Outdated Data"
};
enum class PurgeOffer { None, Ask, Purge };
// Ask while the prompt is enabled; else purge without asking only in "All Files" and when a purge
// was asked for. A document whose purge failed is not offered again: the reload would ask anew.
PurgeOffer DecidePurgeOffer(const PurgeOfferState &s);

std::string PurgeQuestionText(const std::string &fileName);
// The status bar's note for a document whose read dropped outdated data.
std::string PurgedOnLoadText(const std::string &fileName);
std::string PurgeFailedText(const std::string &path);

// Writes the document's entry back with the purge forced, drops the entry and loads the document
// again. False when it has no entry or the write failed: the entry stays, the failure is shown
// and the document joins PurgeFailed. The cache's purge flag is as before in every case.
bool PurgeDocument(ViewerContext &ctx, const std::string &path);

} // namespace wd
